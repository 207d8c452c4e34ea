#include "PjazEd.h"
#include "TruckPick.h"

#include "WearStatus.h"
#include "SqlText.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using plat::DataSetState;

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
        if (const auto truck = keskar::pickTruck(CommonFunction()))
            applyTruck(truck->carId, truck->carNo);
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
    const QColor c = arnolt::wearColour(stat);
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
