#include "Pjaz.h"

#include "TruckTree.h"
#include "WearStatus.h"

#include "SqlText.h"
#include "WhereFragment.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using plat::DataSetState;

// ---- list ------------------------------------------------------------------------

TFmPjaz::TFmPjaz(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmPjaz"));
    setWindowTitle(QStringLiteral("配件安装"));
    tvCars = new QTreeWidget(this);
    tvCars->setObjectName(QStringLiteral("tvCars"));
    tvCars->setHeaderHidden(true);
    DbgPjaz = new plat::DataGrid(this);
    DbgPjaz->setObjectName(QStringLiteral("DbgPjaz"));
    DbgPjaz->setReadOnly(true);
    fleet::colourByWear(DbgPjaz);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvCars);
    split->addWidget(DbgPjaz);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 720});
    BodyLayout->addWidget(split, 1);
    auto *note = new QLabel(QStringLiteral("提示:配件安装,车辆加油等。用于跟踪配件的损耗情况.泵送的方量数已包含台班换算的方量数。"), this);
    note->setWordWrap(true);
    BodyLayout->addWidget(note);
    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmPjazQ");
    connect(tvCars, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvCarsClick(); }); });
    connect(DbgPjaz, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmPjaz::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = QStringLiteral("select * from tbPjaz order by Fdate ");
    fleet::addWearStatus(AdsMain, [this] { return m_serverNow; });
    AdsMain->onFieldChange(QStringLiteral("Qty;Price"), [this](plat::Field &) {
        const double q = AdsMain->fieldByName(QStringLiteral("Qty")).asFloat();
        const double p = AdsMain->fieldByName(QStringLiteral("Price")).asFloat();
        AdsMain->setValue(QStringLiteral("Amount"), plat::Variant(RoundEx(q * p, 4)));
    });
    DbgPjaz->setDataSet(AdsMain);
}

void TFmPjaz::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("tbPjaz"));
    FTableName = QStringLiteral("tbPjaz");
    FKeyField = QStringLiteral("tbno");
    opendb();
    FillCars();
}

void TFmPjaz::FillCars()
{
    fleet::fillTruckTree(this, tvCars);
}

void TFmPjaz::opendb(const QString &CarNo)
{
    m_serverNow = ServerNow();
    FetchData(AdsMain, CarNo.isEmpty() ? QStringLiteral("select * from tbPjaz order by Fdate ")
                                       : QStringLiteral("select * from tbPjaz where carno=%1 order by Fdate ").arg(QuotedStr(CarNo)));
    if (!m_gridSetUp) {
        m_gridSetUp = true;
        setDbgrid({DbgPjaz}, {QStringLiteral("配件装配")});
        LoadFieldLayout(QString());
    }
    if (ICommonFunction *cf = CommonFunction())
        cf->loadFieldProperty({QStringLiteral("tbPjaz")}, {AdsMain}, 2052);
}

void TFmPjaz::tvCarsClick()
{
    const auto truck = fleet::truckOf(tvCars->currentItem());
    opendb(truck ? truck->carNo : QString());
}

void TFmPjaz::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    AdsMain->setValue(QStringLiteral("tbno"), plat::Variant(cf ? cf->GetBillNo(QStringLiteral("tbPjaz"), QString()) : QString()));
    AdsMain->setValue(QStringLiteral("Qty"), plat::Variant(1.0));
    AdsMain->setValue(QStringLiteral("Fdate"), plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    AdsMain->setValue(QStringLiteral("bBoy"), plat::Variant(false));
    AdsMain->setValue(QStringLiteral("bYH"), plat::Variant(false));
    if (const auto truck = fleet::truckOf(tvCars->currentItem())) {
        AdsMain->setValue(QStringLiteral("pcarid"), plat::Variant(truck->carId.toInt()));
        AdsMain->setValue(QStringLiteral("carno"), plat::Variant(truck->carNo));
    }
}

void TFmPjaz::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doPjazEd(AdsMain);
}

void TFmPjaz::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doPjazEd(AdsMain);
}

// ---- editor ----------------------------------------------------------------------

TFmPjazEd::TFmPjazEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmPjazEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(560, 440);
    auto *grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString &caption, const char *field, QWidget *w) {
        w->setObjectName(QStringLiteral("Ed") + QLatin1String(field));
        editors.insert(QString::fromLatin1(field).toLower(), w);
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, 1);
        ++row;
    };
    auto *goods = new plat::DbButtonEdit(this);
    goods->setButtonHandler([this](plat::ClientDataSet &) {
        QString id, name;
        double p1 = 0, p2 = 0, p3 = 0;
        ICommonFunction *cf = CommonFunction();
        if (cf && cf->SelectGoodsinfo(id, name, p1, p2, p3))
            applyGoods(id, name, p2, p3);
    });
    add(QStringLiteral("配件编号:"), "Goodsid", goods);
    add(QStringLiteral("配件名称:"), "CName", new plat::DbEdit(this));
    auto *truck = new plat::DbButtonEdit(this);
    truck->setReadOnly(true);
    truck->setButtonHandler([this](plat::ClientDataSet &) {
        QString id, no, o1, o2, o3, o4, o5, pumps;
        ICommonFunction *cf = CommonFunction();
        if (cf && cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps))
            applyTruck(id, no);
    });
    add(QStringLiteral("车号:"), "carno", truck);
    add(QStringLiteral("装配日期:"), "Fdate", new plat::DbDateTimeEdit(this));
    add(QStringLiteral("数量:"), "Qty", new plat::DbNumberEdit(this));
    add(QStringLiteral("单价:"), "Price", new plat::DbNumberEdit(this));
    auto *amount = new plat::DbNumberEdit(this);
    amount->setReadOnly(true);
    add(QStringLiteral("金额:"), "Amount", amount);
    add(QStringLiteral("单位:"), "Unit", new plat::DbEdit(this));
    add(QStringLiteral("安装位置:"), "wz", new plat::DbEdit(this));
    auto *fitter = new plat::DbButtonEdit(this);
    fitter->setButtonHandler([this](plat::ClientDataSet &) {
        QString id, no, name;
        ICommonFunction *cf = CommonFunction();
        if (cf && cf->selectEmp(id, no, name))
            applyFitter(name);
    });
    add(QStringLiteral("装配人:"), "zaren", fitter);
    add(QStringLiteral("备注:"), "remark", new plat::DbEdit(this));
    auto *limits = new QGroupBox(QStringLiteral("配件保修期限"), this);
    auto *ll = new QHBoxLayout(limits);
    auto *days = new plat::DbNumberEdit(limits);
    days->setObjectName(QStringLiteral("Edperiod2"));
    auto *volume = new plat::DbNumberEdit(limits);
    volume->setObjectName(QStringLiteral("Edperiod3"));
    editors.insert(QStringLiteral("period2"), days);
    editors.insert(QStringLiteral("period3"), volume);
    ll->addWidget(new QLabel(QStringLiteral("按天数"), limits));
    ll->addWidget(days);
    ll->addWidget(new QLabel(QStringLiteral("按方量"), limits));
    ll->addWidget(volume);
    grid->addWidget(limits, row++, 0, 1, 2);
    LabStat = new QLabel(this);
    LabStat->setObjectName(QStringLiteral("LabStat"));
    grid->addWidget(LabStat, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    BodyLayout->addLayout(grid, 1);
}

void TFmPjazEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        QWidget *w = it.value();
        const QString field = it.key();
        if (auto *dt = dynamic_cast<plat::DbDateTimeEdit *>(w))
            dt->setDataField(ds, field);
        else
            static_cast<plat::DbEdit *>(w)->setDataField(ds, field);
    }
    disconnect(m_rowWatch);
    m_rowWatch = connect(ds, &plat::ClientDataSet::rowChanged, this, [this] { DisplayInfo(); });
}

void TFmPjazEd::DisplayInfo()
{
    plat::ClientDataSet *ds = dataSet();
    const QString stat = ds && ds->isActive() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("statdesc")).asString() : QString();
    LabStat->setText(stat);
    QPalette p = LabStat->palette();
    const QColor c = fleet::wearColour(stat);
    p.setColor(QPalette::WindowText, c.isValid() ? c : palette().color(QPalette::WindowText));
    LabStat->setPalette(p);
}

void TFmPjazEd::applyGoods(const QString &goodsId, const QString &name, double days, double volume)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    ds->setValue(QStringLiteral("Goodsid"), plat::Variant(goodsId));
    ds->setValue(QStringLiteral("CName"), plat::Variant(name));
    ds->setValue(QStringLiteral("period2"), plat::Variant(days));
    ds->setValue(QStringLiteral("period3"), plat::Variant(volume));
    plat::ClientDataSet g;
    if (FetchData(&g, QStringLiteral("select unit,bboy,byh from goods where goodsid=%1").arg(QuotedStr(goodsId))) && !g.isEmpty()) {
        ds->setValue(QStringLiteral("Unit"), plat::Variant(g.field(0).asString()));
        // Only goods marked "no" make the part a non-maintained or non-fuel one; unmarked goods
        // count as both.
        auto flag = [](const plat::Field &f) { return f.isNull() || f.value().toBool(); };
        ds->setValue(QStringLiteral("bBoy"), plat::Variant(flag(g.field(1))));
        ds->setValue(QStringLiteral("bYH"), plat::Variant(flag(g.field(2))));
        // An entry that already has a price follows the goods' current price.
        if (ds->fieldByName(QStringLiteral("Price")).asFloat() != 0)
            ds->setValue(QStringLiteral("Price"), plat::Variant(GetGoodsPrice(goodsId, 2, QString())));
    }
}

void TFmPjazEd::applyTruck(const QString &carId, const QString &carNo)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    ds->setValue(QStringLiteral("pcarid"), plat::Variant(carId.toInt()));
    ds->setValue(QStringLiteral("carno"), plat::Variant(carNo));
}

void TFmPjazEd::applyFitter(const QString &name)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    ds->setValue(QStringLiteral("zaren"), plat::Variant(name));
}

namespace {
QPointer<TFmPjazEd> g_pjazEd;
}

bool doPjazEd(plat::ClientDataSet *DataSet)
{
    if (!g_pjazEd)
        g_pjazEd = new TFmPjazEd;
    g_pjazEd->FTableName = QStringLiteral("tbPjaz");
    g_pjazEd->FKeyField = QStringLiteral("tbno");
    g_pjazEd->setDataSet(DataSet);
    g_pjazEd->bindFields();
    return g_pjazEd->showModal() == plat::mrOk;
}

// ---- query -----------------------------------------------------------------------

TFmPjazQ::TFmPjazQ(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmPjazQ"));
    setWindowTitle(QStringLiteral("配件安装查询"));
    resize(900, 560);
    auto *g = new QGridLayout(PanelBDS);
    auto date = [this](const char *tickName, const char *name, QCheckBox **tick) {
        *tick = new QCheckBox(PanelBDS);
        (*tick)->setObjectName(QLatin1String(tickName));
        auto *d = new QDateEdit(PanelBDS);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    EdFrom = date("CkFrom", "EdFrom", &CkFrom);
    EdTo = date("CkTo", "EdTo", &CkTo);
    g->addWidget(new QLabel(QStringLiteral("装配日期:"), PanelBDS), 0, 0);
    g->addWidget(CkFrom, 0, 1);
    g->addWidget(EdFrom, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("到:"), PanelBDS), 0, 3);
    g->addWidget(CkTo, 0, 4);
    g->addWidget(EdTo, 0, 5);
    int n = 0;
    auto line = [&](const QString &caption, const char *name, std::function<void(QLineEdit *)> pick = {}) {
        auto *e = new QLineEdit(PanelBDS);
        e->setObjectName(QLatin1String(name));
        const int row = 1 + n / 3, col = (n % 3) * 2;
        g->addWidget(new QLabel(caption, PanelBDS), row, col);
        auto *box = new QHBoxLayout;
        box->addWidget(e, 1);
        if (pick) {
            auto *b = new QToolButton(PanelBDS);
            b->setText(QStringLiteral("..."));
            connect(b, &QToolButton::clicked, this, [e, pick] { pick(e); });
            box->addWidget(b);
        }
        g->addLayout(box, row, col + 1);
        connect(e, &QLineEdit::returnPressed, this, [this] { ActQueryData->execute(); });
        ++n;
        return e;
    };
    EdCarNo = line(QStringLiteral("车号:"), "EdCarNo", [this](QLineEdit *e) {
        QString id, no, o1, o2, o3, o4, o5, pumps;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps))
            e->setText(no);
    });
    EdGoodsid = line(QStringLiteral("配件编号:"), "EdGoodsid", [this](QLineEdit *e) {
        QString id, name;
        double p1 = 0, p2 = 0, p3 = 0;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectGoodsinfo(id, name, p1, p2, p3)) {
            e->setText(id);
            EdCName->setText(name);
        }
    });
    EdCName = line(QStringLiteral("配件名称:"), "EdCName");
    EdFitter = line(QStringLiteral("安装人:"), "EdFitter", [this](QLineEdit *e) {
        QString id, no, name;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->selectEmp(id, no, name))
            e->setText(name);
    });
    EdPosition = line(QStringLiteral("安装位置:"), "EdPosition");

    fleet::addWearStatus(AdsQueryData, [this] { return m_serverNow; });
    DbgResult = addResultGrid();
    fleet::colourByWear(DbgResult);
}

void TFmPjazQ::onShow()
{
    TBaseQueryFrm::onShow();
    const QDate today = QDate::currentDate();
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    CkFrom->setChecked(true);
    CkTo->setChecked(true);
    QueryData();
}

QString TFmPjazQ::querySql() const
{
    keskar::WhereFragment w;
    if (CkFrom->isChecked() && CkTo->isChecked())
        w.dateRange(QStringLiteral("Fdate"), EdFrom->date(), EdTo->date());
    w.equals(QStringLiteral("carno"), EdCarNo->text())
        .equals(QStringLiteral("zaren"), EdFitter->text())
        .equals(QStringLiteral("goodsid"), EdGoodsid->text())
        .contains(QStringLiteral("cname"), EdCName->text())
        .contains(QStringLiteral("wz"), EdPosition->text());
    return QStringLiteral("select * from tbPjaz  where 1=1 %1 order by Fdate ").arg(w.text());
}

void TFmPjazQ::QueryData()
{
    m_serverNow = ServerNow();
    if (!FetchData(AdsQueryData, querySql()))
        return;
    if (!m_gridSetUp) {
        m_gridSetUp = true;
        setDbgrid({DbgResult}, {QStringLiteral("查询")});
        LoadFieldLayout(QString());
    }
    if (ICommonFunction *cf = CommonFunction())
        cf->loadFieldProperty({QStringLiteral("tbPjaz")}, {AdsQueryData}, 2052);
}

void TFmPjazQ::ActViewDetailExecute()
{
    TBaseQueryFrm::ActViewDetailExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmPjaz"), QStringLiteral("tbno"),
                           AdsQueryData->fieldByName(QStringLiteral("tbno")).asString(), QString());
}
