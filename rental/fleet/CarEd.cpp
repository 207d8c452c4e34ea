/*
 * Provides the truck record editor. Two tables of field specs drive both the building and the
 * binding of the editors, which are kept in editors keyed by lower-case field name. The basic
 * page, the insurance page with its three history lists, the parts-fitting list and the project
 * list are built once. onShow fills the combo lists before the base shows the record, and
 * DisplayInfo reads the histories and enables the entry buttons only for a stored row. DoSave
 * checks the number, the pump type and duplicate numbers, renumbers references in one transaction
 * when an existing truck's number changes, and fetches the server's id for a new truck.
 */
#include "CarEd.h"
#include "SaveChecks.h"

#include "shared/KeyMove.h"
#include "shared/EmployeeLists.h"

#include "BxAdd.h"
#include "NsAdd.h"
#include "CarRules.h"
#include "WearStatus.h"
#include "billing/AbillEdEx.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::DataSetState;

namespace {
// Text and Shown both become text editors, with Shown disabled so the value can be seen but not
// typed. Check carries its caption on the box itself instead of a label.
enum class Kind { Text, Number, Date, Check, Combo, Shown };
struct FieldSpec
{
    const char *caption;
    const char *field;
    Kind kind;
};

// 36 fields, laid out three per row by fillGrid, which gives 12 rows. The Shown entries are
// displayed but cannot be typed in.
const FieldSpec kBasic[] = {
    {"车号:", "carno", Kind::Text},           {"泵式:", "pumps", Kind::Combo},
    {"车主:", "owner", Kind::Text},           {"银行帐号:", "bankno", Kind::Text},
    {"车牌号:", "carcard", Kind::Text},       {"产品品牌:", "Pnpa", Kind::Text},
    {"底盘品牌:", "dppa", Kind::Text},        {"行驶证发证日期:", "carcert", Kind::Date},
    {"油卡号:", "oilCard", Kind::Text},       {"车架号:", "wmiNo", Kind::Text},
    {"识别代码:", "VINNo", Kind::Text},       {"产品型号:", "proType", Kind::Text},
    {"保险卡号:", "insurecard", Kind::Text},  {"发动机号:", "EngNO", Kind::Text},
    {"车身价:", "carsj", Kind::Text},         {"发动机额定工率(KW):", "Power", Kind::Text},
    {"最大理论输送量(M3/H):", "maxss", Kind::Text}, {"最大理论输出压力(MPA):", "maxyl", Kind::Text},
    {"外形尺寸(长*宽*高):", "extersize", Kind::Text}, {"臂架垂直长度(M):", "armur", Kind::Text},
    {"臂架水平长度(M):", "armpl", Kind::Text}, {"整车总质量(KG):", "weigth1", Kind::Text},
    {"整车装备质量(KG):", "weigth2", Kind::Text}, {"生产日期:", "mfdate", Kind::Text},
    {"出厂编号:", "lfcard", Kind::Text},      {"操作手(1):", "op1", Kind::Combo},
    {"操作手(2):", "op2", Kind::Combo},       {"操作手(3):", "op3", Kind::Combo},
    {"操作手(4):", "op4", Kind::Combo},       {"操作手(5):", "op5", Kind::Combo},
    {"已泵送方量:", "BSFL", Kind::Shown},     {"已泵送台班:", "BSTB", Kind::Shown},
    {"已行驶公里数:", "BSGL", Kind::Shown},   {"建档人:", "creater", Kind::Shown},
    {"建档日期:", "createdate", Kind::Shown}, {"备注:", "remark", Kind::Text},
};

// 11 fields at four per row, which gives 3 rows above the entry buttons.
const FieldSpec kInsurance[] = {
    {"是否购买交险", "bjx", Kind::Check},     {"交险金额:", "jxAmt", Kind::Number},
    {"交险保险公司:", "insAgent1", Kind::Text}, {"交险日期:", "jxFdate", Kind::Date},
    {"是否购买商险", "bsx", Kind::Check},     {"商险金额:", "sxAmt", Kind::Number},
    {"商险保险公司:", "insAgent2", Kind::Text}, {"商险日期:", "sxFdate", Kind::Date},
    {"年费:", "nfAmt", Kind::Number},         {"车船费:", "ccfAmt", Kind::Number},
    {"年审日期:", "nCkDate", Kind::Date},
};

// Makes a read-only grid already bound to its data set.
plat::DataGrid *historyGrid(QWidget *parent, const char *name, plat::ClientDataSet *ds)
{
    auto *g = new plat::DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setReadOnly(true);
    g->setDataSet(ds);
    return g;
}
} // namespace

TFmCarEd::TFmCarEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmCarEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(860, 600);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    BodyLayout->addWidget(Pages, 1);

    auto makeEditor = [this](QWidget *page, const FieldSpec &f) -> QWidget * {
        QWidget *w = nullptr;
        switch (f.kind) {
        case Kind::Text:
            w = new plat::DbEdit(page);
            break;
        case Kind::Shown:
            w = new plat::DbEdit(page);
            w->setEnabled(false);
            break;
        case Kind::Number:
            w = new plat::DbNumberEdit(page);
            break;
        case Kind::Date:
            w = new plat::DbDateEdit(page);
            break;
        case Kind::Check:
            w = new plat::DbCheckBox(QString::fromUtf8(f.caption), page);
            break;
        case Kind::Combo: {
            auto *c = new plat::DbComboBox(page);
            // Only the pump type takes free text besides its list; the operator combos are not
            // editable.
            c->setEditable(QLatin1String(f.field) == QLatin1String("pumps"));
            w = c;
            break;
        }
        }
        w->setObjectName(QStringLiteral("Ed") + QLatin1String(f.field));
        // Keys are lower-cased, so lookups such as "carno", "pumps" and "op1" match whatever case
        // the spec tables use.
        editors.insert(QString::fromLatin1(f.field).toLower(), w);
        return w;
    };
    auto fillGrid = [&](QWidget *page, QGridLayout *grid, const auto &specs, int columns) {
        int n = 0;
        for (const FieldSpec &f : specs) {
            QWidget *w = makeEditor(page, f);
            // Each spec takes two grid columns, label then editor. Example with three columns:
            // spec 4 (车牌号) lands on row 1, with its label in column 2 and its editor in column 3.
            const int row = n / columns, col = (n % columns) * 2;
            // Check boxes show their caption themselves, so their label cell stays empty.
            if (f.kind != Kind::Check)
                grid->addWidget(new QLabel(QString::fromUtf8(f.caption), page), row, col, Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(w, row, col + 1);
            ++n;
        }
        // Returns the rows used, rounded up: 36 specs in 3 columns give 12, and 11 specs in 4
        // columns give 3.
        return (n + columns - 1) / columns;
    };

    auto *basic = new QWidget(Pages);
    auto *bg = new QGridLayout(basic);
    const int basicRows = fillGrid(basic, bg, kBasic, 3);
    // The row after the last field absorbs spare height.
    bg->setRowStretch(basicRows, 1);
    Pages->addTab(basic, QStringLiteral("&1.基本资料"));

    auto *ins = new QWidget(Pages);
    auto *il = new QVBoxLayout(ins);
    auto *ig = new QGridLayout;
    fillGrid(ins, ig, kInsurance, 4);
    il->addLayout(ig);
    auto *ib = new QHBoxLayout;
    BtnBx = new QPushButton(QStringLiteral("购买保险"), ins);
    BtnBx->setObjectName(QStringLiteral("BtnBx"));
    BtnNs = new QPushButton(QStringLiteral("车辆年审"), ins);
    BtnNs->setObjectName(QStringLiteral("BtnNs"));
    ib->addWidget(BtnBx);
    ib->addWidget(BtnNs);
    ib->addStretch(1);
    il->addLayout(ib);
    AdsJx = new plat::ClientDataSet(this);
    AdsSx = new plat::ClientDataSet(this);
    AdsNs = new plat::ClientDataSet(this);
    AdsPjaz = new plat::ClientDataSet(this);
    AdsAbill = new plat::ClientDataSet(this);
    // The wear status of fitted parts is computed against m_serverNow, which opendb3 sets before
    // it reads the parts.
    arnolt::addWearStatus(AdsPjaz, [this] { return m_serverNow; });
    auto *history = new QTabWidget(ins);
    DbgJx = historyGrid(history, "DbgJx", AdsJx);
    DbgSx = historyGrid(history, "DbgSx", AdsSx);
    DbgNs = historyGrid(history, "DbgNs", AdsNs);
    history->addTab(DbgJx, QStringLiteral("交险记录"));
    history->addTab(DbgSx, QStringLiteral("商险记录"));
    history->addTab(DbgNs, QStringLiteral("年审记录"));
    il->addWidget(history, 1);
    Pages->addTab(ins, QStringLiteral("&2.保险资料"));

    DbgPjaz = historyGrid(Pages, "DbgPjaz", AdsPjaz);
    arnolt::colourByWear(DbgPjaz);
    Pages->addTab(DbgPjaz, QStringLiteral("&3.配件装配记录"));
    DbgAbill = historyGrid(Pages, "DbgAbill", AdsAbill);
    Pages->addTab(DbgAbill, QStringLiteral("&4.工程记录"));

    // These casts rely on the spec tables: carno is a Text spec and pumps a Combo spec.
    EdCarNo = static_cast<plat::DbEdit *>(editors.value(QStringLiteral("carno")));
    CbPumps = static_cast<plat::DbComboBox *>(editors.value(QStringLiteral("pumps")));

    // Opens an insurance entry (true) or an inspection entry (false) for the edited truck, and
    // needs a loaded row to do so. After a saved entry, the three history lists are read again.
    auto entry = [this](bool insurance) {
        plat::ClientDataSet *ds = dataSet();
        if (!ds || !ds->isActive() || ds->isEmpty())
            return;
        const int id = int(ds->fieldByName(QStringLiteral("carid")).asInteger());
        const QString no = ds->fieldByName(QStringLiteral("carno")).asString();
        if (insurance ? doBxAdd(id, no) : doNsAdd(id, no)) {
            opendb(id, 0);
            opendb(id, 1);
            opendb(id, 2);
        }
    };
    // Each connection keeps its own copy of entry.
    connect(BtnBx, &QPushButton::clicked, this, [entry] { plat::guarded([&] { entry(true); }); });
    connect(BtnNs, &QPushButton::clicked, this, [entry] { plat::guarded([&] { entry(false); }); });
    connect(DbgAbill, &QAbstractItemView::doubleClicked, this, [this] {
        plat::guarded([this] {
            // A double-click on a project row opens that project by its pabno.
            if (AdsAbill->isActive() && !AdsAbill->isEmpty())
                doAbillEdit2(AdsAbill->fieldByName(QStringLiteral("pabno")).asString());
        });
    });
}

void TFmCarEd::fillLists()
{
    auto op = [this](int i) { return static_cast<QComboBox *>(editors.value(QStringLiteral("op%1").arg(i))); };
    arnolt::fillEmployeeLists(*this, {op(1), op(2), op(3), op(4), op(5)});
    // The pump combo's signals are blocked while it is cleared and refilled. If the type query
    // fails, the list stays empty.
    const QSignalBlocker block(CbPumps);
    CbPumps->clear();
    plat::ClientDataSet types;
    if (FetchData(&types, QStringLiteral("select ctname from cartype order by ctname")))
        for (types.first(); !types.eof(); types.next())
            CbPumps->addItem(types.field(0).asString());
}

void TFmCarEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    auto bind = [&](const FieldSpec &f) {
        QWidget *w = editors.value(QString::fromLatin1(f.field).toLower());
        const QString field = QString::fromLatin1(f.field);
        // The widget type decides the binding, tested in this order: combo boxes, date editors,
        // check boxes. Everything else goes through the DbEdit binding.
        if (auto *c = qobject_cast<QComboBox *>(w))
            static_cast<plat::DbComboBox *>(c)->setDataField(ds, field);
        else if (auto *d = qobject_cast<plat::DbDateEdit *>(w))
            static_cast<plat::DbDateEdit *>(d)->setDataField(ds, field);
        else if (auto *k = qobject_cast<QCheckBox *>(w))
            static_cast<plat::DbCheckBox *>(k)->setDataField(ds, field);
        else
            static_cast<plat::DbEdit *>(w)->setDataField(ds, field);
    };
    for (const FieldSpec &f : kBasic)
        bind(f);
    for (const FieldSpec &f : kInsurance)
        bind(f);
}

void TFmCarEd::onShow()
{
    // The lists are filled before the base shows the record, and every combo's link is refreshed
    // once the base has shown it.
    fillLists();
    TFmBillBaseEd::onShow();
    for (plat::DbComboBox *c : findChildren<plat::DbComboBox *>())
        c->link()->refresh();
    LoadFieldLayout(QString());
}

void TFmCarEd::opendb(int CarId, int Kind)
{
    // Kind 2 reads annual inspections (iFlag=2), newest check date first. Any other Kind reads
    // insurance rows of that iFlag, newest purchase date first: 0 goes into AdsJx and anything
    // else into AdsSx.
    if (Kind == 2)
        FetchData(AdsNs, QStringLiteral("select nckDate,nfAmt,ccfAmt,remark from bxlst where iFlag=2 and Carid=%1 order by nckDate desc")
                             .arg(CarId));
    else
        FetchData(Kind == 0 ? AdsJx : AdsSx,
                  // The kind shows by its name, not its stored 0 / 1.
                  QStringLiteral("select case when iFlag=0 then N'交险' else N'商险' end KindName,Amt,insAgent,Fdate,remark "
                                 "from bxlst where iFlag=%1 and Carid=%2 order by Fdate desc")
                      .arg(Kind)
                      .arg(CarId));
}

void TFmCarEd::opendb2(const QString &CarNo)
{
    FetchData(AdsAbill, QStringLiteral("select * from abillinfo where carno=%1 order by abno").arg(QuotedStr(CarNo)));
}

void TFmCarEd::opendb3(const QString &CarNo)
{
    // The server time is read before the fitted parts, so their wear status uses the server clock
    // at this load.
    m_serverNow = arnolt::serverNow(this);
    FetchData(AdsPjaz, QStringLiteral("select * from tbPjaz where carno=%1 order by Fdate").arg(QuotedStr(CarNo)));
    loadCaptions({QStringLiteral("tbPjaz")}, {AdsPjaz}, ChineseCaptions);
}

void TFmCarEd::loadHistories()
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    const int id = int(ds->fieldByName(QStringLiteral("carid")).asInteger());
    // Histories follow the number stored on the server whenever the field has one, so a number
    // typed but not yet saved does not empty them. A new truck has no stored number and uses the
    // typed one.
    const QString no = ds->fieldByName(QStringLiteral("carno")).oldValue().toString().isEmpty()
                           ? ds->fieldByName(QStringLiteral("carno")).asString()
                           : ds->fieldByName(QStringLiteral("carno")).oldValue().toString();
    opendb(id, 0);
    opendb(id, 1);
    opendb(id, 2);
    opendb2(no);
    opendb3(no);
    // The grid look and the captions of the bxlst and project lists are applied once per editor;
    // the parts captions are loaded on every opendb3.
    if (!m_gridsSetUp) {
        m_gridsSetUp = true;
        setDbgrid({DbgJx, DbgSx, DbgNs, DbgAbill, DbgPjaz},
                  {QStringLiteral("交险"), QStringLiteral("商险"), QStringLiteral("年审"), QStringLiteral("工程记录"),
                   QStringLiteral("配件安装")});
        loadCaptions({QStringLiteral("bxlst"), QStringLiteral("bxlst"), QStringLiteral("bxlst"), QStringLiteral("AbillInfo")},
                     {AdsJx, AdsSx, AdsNs, AdsAbill}, ChineseCaptions);
    }
}

void TFmCarEd::DisplayInfo()
{
    loadHistories();
    plat::ClientDataSet *ds = dataSet();
    // Entries need a stored truck, so the buttons are enabled only while browsing a loaded row,
    // never during insert or edit.
    const bool browsing = ds && ds->isActive() && ds->state() == DataSetState::Browse && !ds->isEmpty();
    BtnBx->setEnabled(browsing);
    BtnNs->setEnabled(browsing);
}

void TFmCarEd::ActCancelExecute()
{
    // After a cancel the record is back to its stored values, so the histories and buttons are
    // read again.
    TFmBillBaseEd::ActCancelExecute();
    DisplayInfo();
}

bool TFmCarEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    const plat::Field &no = ds->fieldByName(QStringLiteral("carno"));
    if (no.asString().trimmed().isEmpty()) {
        refuseSave(*ds, {QStringLiteral("车号不能为空!"), QStringLiteral("carno")});
        return false;
    }
    if (ds->fieldByName(QStringLiteral("pumps")).asString().trimmed().isEmpty()) {
        refuseSave(*ds, {QStringLiteral("泵式不能为空!"), QStringLiteral("pumps")});
        return false;
    }
    const bool inserting = ds->state() == DataSetState::Insert;
    // A new truck uses id 0 here, so it is compared against every row whose carid is not 0.
    // Example: editing carid 7 to number A12 looks for car rows with carno A12 and a carid other
    // than 7.
    const qint64 id = inserting ? 0 : ds->fieldByName(QStringLiteral("carid")).asInteger();
    plat::ClientDataSet same;
    if (!FetchData(&same, QStringLiteral("select * from car where carno=%1 and carid<>%2").arg(QuotedStr(no.asString())).arg(id)))
        return false;
    if (!same.isEmpty()) {
        refuseSave(*ds, {QStringLiteral("车号重复."), QStringLiteral("carno")});
        return false;
    }
    const QString newNo = no.asString();
    const QString oldNo = no.oldValue().toString();
    // Renumbering an existing truck is refused while pumping bills still name the old number.
    // Otherwise saveRecordThen saves the row with the renumber statement built from the old and
    // new numbers, and its result is returned without the base save below.
    if (!inserting && newNo != oldNo) {
        // Pumping bills keep the number they were made out to; every other record that names
        // the truck moves with it, in the transaction that saves the truck.
        const arnolt::TruckReference &bills = arnolt::truckRenumberRefusal();
        plat::ClientDataSet count;
        if (!FetchData(&count, arnolt::truckReferenceCountSql(bills.table, oldNo)) || count.isEmpty())
            return false;
        if (count.field(0).asInteger() > 0) {
            refuseSave(*ds, {bills.refusal, QStringLiteral("carno")});
            return false;
        }
        return arnolt::saveRecordThen(FMainForm, ds, FTableName, FKeyField, arnolt::truckRenumberSql(oldNo, newNo), Err);
    }
    if (!TFmBillBaseEd::DoSave(Err))
        return false;
    // Only a new truck needs its server-given id fetched.
    if (inserting)
        takeNewTruckId(newNo);
    return true;
}

void TFmCarEd::takeNewTruckId(const QString &carNo)
{
    // The server numbers a new truck: its insurance and inspection entries need that number
    // before they can be made, so the saved row takes it at once.
    plat::ClientDataSet found;
    // If the id cannot be read, or the row is not found in the local data set, the saved row is
    // left as it is.
    if (!FetchData(&found, QStringLiteral("select carid from car where carno=%1").arg(QuotedStr(carNo))) || found.isEmpty())
        return;
    plat::ClientDataSet *ds = dataSet();
    if (!ds->locate(QStringLiteral("carno"), plat::Variant(carNo)))
        return;
    // For this write the edit mode is Modify during the edit and Post during the post, and the
    // previous mode is put back afterwards.
    const keskar::Mode before = editMode();
    setEditMode(keskar::Mode::Modify);
    ds->edit();
    ds->setValue(QStringLiteral("carid"), plat::Variant(found.field(0).asInteger()));
    setEditMode(keskar::Mode::Post);
    ds->post();
    ds->mergeChangeLog();
    setEditMode(before);
}

namespace {
// The single truck editor; it turns null again once it is deleted.
QPointer<TFmCarEd> g_carEd;
}

bool doCarEdit(plat::ClientDataSet *DataSet)
{
    if (!g_carEd)
        g_carEd = new TFmCarEd;
    g_carEd->FTableName = QStringLiteral("car");
    g_carEd->FKeyField = QStringLiteral("carid");
    g_carEd->setDataSet(DataSet);
    g_carEd->bindFields();
    // Rebinding on every call ties the editors to the caller's data set. Returns true only when
    // the editor closes with mrOk.
    return g_carEd->showModal() == plat::mrOk;
}
