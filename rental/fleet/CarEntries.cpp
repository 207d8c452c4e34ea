/*
 * Builds the insurance and annual-inspection entry windows on a shared base that owns an empty
 * bxlst data set, a truck label with a chooser, navigation buttons over the rows entered so far,
 * and New/Save/Cancel/Return buttons. The base appends a row stamped with truck, creator and time,
 * and then the subclass adds its own defaults. On save the base commits the editors, asks the
 * subclass to validate the row and to build the SQL, runs that SQL through the main form, and
 * posts the row locally only after the SQL succeeds. newEntry and the field writes in setTruck do
 * nothing until onCreate has opened the data set. doBxAdd and doNsAdd keep one window of each kind
 * and report whether anything was saved.
 */
#include "CarEntries.h"

#include "CarRules.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using plat::DataSetState;

TFmCarEntry::TFmCarEntry(QWidget *parent)
    : TBaseFm(parent)
{
    resize(420, 320);
    auto *outer = new QVBoxLayout(this);
    auto *truck = new QHBoxLayout;
    LabCarNo = new QLabel(this);
    LabCarNo->setObjectName(QStringLiteral("LabCarNo"));
    BtnCar = new QToolButton(this);
    BtnCar->setObjectName(QStringLiteral("BtnCar"));
    BtnCar->setText(QStringLiteral("..."));
    BtnCar->setToolTip(QStringLiteral("选择车辆"));
    truck->addWidget(new QLabel(QStringLiteral("车号:"), this));
    truck->addWidget(LabCarNo, 1);
    truck->addWidget(BtnCar);
    outer->addLayout(truck);
    FieldsLayout = new QVBoxLayout;
    outer->addLayout(FieldsLayout, 1);
    auto *nav = new QHBoxLayout;
    // Helper that makes a button for one row; autoDefault is off so that no button becomes a
    // default that Enter in a field would press.
    auto button = [&](QHBoxLayout *row, const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    BtnFirst = button(nav, QStringLiteral("|<"), "BtnFirst");
    BtnPrior = button(nav, QStringLiteral("<"), "BtnPrior");
    BtnNext = button(nav, QStringLiteral(">"), "BtnNext");
    BtnLast = button(nav, QStringLiteral(">|"), "BtnLast");
    nav->addStretch(1);
    outer->addLayout(nav);
    auto *buttons = new QHBoxLayout;
    BtnNew = button(buttons, QStringLiteral("&N新增"), "BtnNew");
    BtnSave = button(buttons, QStringLiteral("&S保存"), "BtnSave");
    BtnCancel = button(buttons, QStringLiteral("&C放弃"), "BtnCancel");
    BtnReturn = button(buttons, QStringLiteral("返回(ESC)"), "BtnReturn");
    outer->addLayout(buttons);

    m_entries = new plat::ClientDataSet(this);
    // Each action runs inside plat::guarded; the four navigation buttons move straight through the
    // rows already entered in this window.
    connect(BtnNew, &QPushButton::clicked, this, [this] { plat::guarded([this] { newEntry(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { plat::guarded([this] { saveEntry(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { plat::guarded([this] { cancelEntry(); }); });
    // Return closes with mrOk once any entry has been saved in this window, even if the later ones
    // were abandoned; otherwise it closes with mrCancel.
    connect(BtnReturn, &QPushButton::clicked, this, [this] { setModalResult(m_saved ? plat::mrOk : plat::mrCancel); });
    connect(BtnCar, &QToolButton::clicked, this, [this] { plat::guarded([this] { chooseTruck(); }); });
    connect(BtnFirst, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->first(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->prior(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->next(); }); });
    connect(BtnLast, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->last(); }); });
    // Keeps the buttons in step with the edit state: append puts the data set in insert, which
    // turns New off and Save and Cancel on.
    connect(m_entries, &plat::ClientDataSet::stateChanged, this, [this] { updateButtons(); });
}

void TFmCarEntry::onCreate()
{
    TBaseFm::onCreate();
    // The 1=0 condition fetches bxlst's columns with no rows, so append has a structure to fill
    // without loading any history.
    FetchData(m_entries, QStringLiteral("select * from bxlst where 1=0"));
    // Binding comes after the fetch so that the named fields already exist.
    bindFields();
}

// The truck is stored for later newEntry calls; if a row is being edited it is also retargeted,
// while rows already saved keep their truck.
void TFmCarEntry::setTruck(int carId, const QString &carNo)
{
    m_carId = carId;
    m_carNo = carNo;
    LabCarNo->setText(carNo);
    if (m_entries->isActive() && m_entries->state() != DataSetState::Browse) {
        m_entries->setValue(QStringLiteral("carid"), plat::Variant(carId));
        m_entries->setValue(QStringLiteral("carno"), plat::Variant(carNo));
    }
}

void TFmCarEntry::updateButtons()
{
    const bool editing = m_entries->isActive() && m_entries->state() != DataSetState::Browse;
    BtnNew->setEnabled(!editing);
    BtnSave->setEnabled(editing);
    BtnCancel->setEnabled(editing);
}

// Does nothing while the data set is closed; the subclass defaults come last so they may overwrite
// the base's fields.
void TFmCarEntry::newEntry()
{
    if (!m_entries->isActive())
        return;
    m_entries->append();
    m_entries->setValue(QStringLiteral("carid"), plat::Variant(m_carId));
    m_entries->setValue(QStringLiteral("carno"), plat::Variant(m_carNo));
    // The creator is the logged-on user's id, or empty when there is no logon.
    m_entries->setValue(QStringLiteral("creater"), plat::Variant(Logon() ? Logon()->UserId : QString()));
    m_entries->setValue(QStringLiteral("createtime"), plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    entryDefaults();
}

bool TFmCarEntry::saveEntry()
{
    if (!m_entries->isActive() || m_entries->state() == DataSetState::Browse)
        return false;
    // Pushes what is typed in the editors into the fields before the checks below read them.
    plat::commitEditors(this);
    if (!entryValid())
        return false;
    // The entry reaches the truck row by its id: without one it would be saved to no truck.
    if (m_entries->fieldByName(QStringLiteral("carid")).asInteger() <= 0) {
        MsgErrBox(QStringLiteral("车辆编号为空,请先保存车辆档案或选择车辆."));
        return false;
    }
    // Only Yes continues, and any other answer leaves the row in insert state unchanged.
    if (MsgYesnoBox(QStringLiteral("是否存盘?")) != plat::IdYes)
        return false;
    // The entry and the truck's copy of it are saved together or not at all.
    QString err;
    if (!FMainForm->ExecMySQL(entrySql(), err, true)) {
        MsgErrBox(err.isEmpty() ? QStringLiteral("保存失败.") : err);
        return false;
    }
    // The row is posted only after the server accepted the SQL; on failure it stays in insert
    // state so the user can correct it and save again.
    m_entries->post();
    // Clears the change log, so the posted row no longer counts as a pending change in the local
    // data set.
    m_entries->mergeChangeLog();
    m_saved = true;
    // Written as well as m_saved because the caller's flag outlives the window.
    if (m_savedOut)
        *m_savedOut = true;
    MsginfoBox(savedText());
    return true;
}

void TFmCarEntry::cancelEntry()
{
    if (m_entries->state() == DataSetState::Browse)
        return;
    // Unlike the save prompt, only an explicit No keeps the entry here; any other answer cancels
    // it.
    if (MsgYesnoBox(QStringLiteral("是否放弃?")) == plat::IdNo)
        return;
    m_entries->cancel();
}

void TFmCarEntry::chooseTruck()
{
    // selectcar fills eight strings, and only the id and number are used. An id that is not
    // numeric becomes 0, which saveEntry then refuses.
    QString id, no, o1, o2, o3, o4, o5, pumps;
    ICommonFunction *cf = CommonFunction();
    if (cf && cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps))
        setTruck(id.toInt(), no);
}

bool TFmCarEntry::onKeyDown(QKeyEvent *event)
{
    // Esc ends the window with the same result as Return.
    if (event->key() == Qt::Key_Escape) {
        setModalResult(m_saved ? plat::mrOk : plat::mrCancel);
        return true;
    }
    return TBaseFm::onKeyDown(event);
}

// ---- insurance ---------------------------------------------------------------

TFmbxAdd::TFmbxAdd(QWidget *parent)
    : TFmCarEntry(parent)
{
    setObjectName(QStringLiteral("FmbxAdd"));
    setWindowTitle(QStringLiteral("购买保险"));
    auto *form = new QFormLayout;
    EdInsAgent = new plat::DbEdit(this);
    EdInsAgent->setObjectName(QStringLiteral("EdInsAgent"));
    RgKind = new plat::DbRadioGroup(QStringLiteral("险种"), this);
    RgKind->setObjectName(QStringLiteral("RgKind"));
    // 交险 stores 0 in iFlag and 商险 stores 1.
    RgKind->setItems({QStringLiteral("交险"), QStringLiteral("商险")}, {plat::Variant(0), plat::Variant(1)});
    RgKind->setColumns(2);
    EdAmt = new plat::DbNumberEdit(this);
    EdAmt->setObjectName(QStringLiteral("EdAmt"));
    EdFdate = new plat::DbDateEdit(this);
    EdFdate->setObjectName(QStringLiteral("EdFdate"));
    EdRemark = new plat::DbEdit(this);
    EdRemark->setObjectName(QStringLiteral("EdRemark"));
    form->addRow(QStringLiteral("保险公司:"), EdInsAgent);
    form->addRow(RgKind);
    form->addRow(QStringLiteral("保    费:"), EdAmt);
    form->addRow(QStringLiteral("购买日期:"), EdFdate);
    form->addRow(QStringLiteral("备    注:"), EdRemark);
    FieldsLayout->addLayout(form);
}

void TFmbxAdd::bindFields()
{
    plat::ClientDataSet *ds = entries();
    EdInsAgent->setDataField(ds, QStringLiteral("insAgent"));
    RgKind->setDataField(ds, QStringLiteral("iFlag"));
    EdAmt->setDataField(ds, QStringLiteral("Amt"));
    EdFdate->setDataField(ds, QStringLiteral("Fdate"));
    EdRemark->setDataField(ds, QStringLiteral("remark"));
}

void TFmbxAdd::entryDefaults()
{
    // A new purchase defaults to today at midnight, as compulsory insurance (iFlag 0).
    entries()->setValue(QStringLiteral("Fdate"), plat::Variant::fromDateTime(QDate::currentDate().startOfDay()));
    entries()->setValue(QStringLiteral("iFlag"), plat::Variant(0));
}

// Stops at the first failed check and moves focus to that editor: the insurer must not be blank
// after trimming, and the premium must be above zero, so 0 or -5 is refused.
bool TFmbxAdd::entryValid()
{
    plat::ClientDataSet *ds = entries();
    if (ds->fieldByName(QStringLiteral("insAgent")).asString().trimmed().isEmpty()) {
        MsgErrBox(QStringLiteral("保险公司不能为空"));
        EdInsAgent->setFocus();
        return false;
    }
    if (ds->fieldByName(QStringLiteral("Amt")).asFloat() <= 0) {
        MsgErrBox(QStringLiteral("保险费不能小于等于零"));
        EdAmt->setFocus();
        return false;
    }
    return true;
}

QString TFmbxAdd::entrySql() const
{
    const plat::ClientDataSet *ds = entries();
    fleet::InsuranceEntry e;
    // Any iFlag other than 0 is sent as kind 1.
    e.kind = int(ds->fieldByName(QStringLiteral("iFlag")).asInteger()) == 0 ? 0 : 1;
    e.carId = int(ds->fieldByName(QStringLiteral("carid")).asInteger());
    e.carNo = ds->fieldByName(QStringLiteral("carno")).asString();
    e.premium = ds->fieldByName(QStringLiteral("Amt")).asFloat();
    e.insurer = ds->fieldByName(QStringLiteral("insAgent")).asString();
    // Only the date part of the purchase time is saved.
    e.bought = ds->fieldByName(QStringLiteral("Fdate")).value().toDateTime().date();
    e.remark = ds->fieldByName(QStringLiteral("remark")).asString();
    e.creater = ds->fieldByName(QStringLiteral("creater")).asString();
    return fleet::insuranceSql(e);
}

// ---- annual inspection ----------------------------------------------------------

TFmNsAdd::TFmNsAdd(QWidget *parent)
    : TFmCarEntry(parent)
{
    setObjectName(QStringLiteral("FmNsAdd"));
    setWindowTitle(QStringLiteral("车辆年审"));
    auto *form = new QFormLayout;
    EdNfAmt = new plat::DbNumberEdit(this);
    EdNfAmt->setObjectName(QStringLiteral("EdNfAmt"));
    EdCcfAmt = new plat::DbNumberEdit(this);
    EdCcfAmt->setObjectName(QStringLiteral("EdCcfAmt"));
    EdNckDate = new plat::DbDateEdit(this);
    EdNckDate->setObjectName(QStringLiteral("EdNckDate"));
    EdRemark = new plat::DbEdit(this);
    EdRemark->setObjectName(QStringLiteral("EdRemark"));
    form->addRow(QStringLiteral("年    费:"), EdNfAmt);
    form->addRow(QStringLiteral("车船费:"), EdCcfAmt);
    form->addRow(QStringLiteral("年审日期:"), EdNckDate);
    form->addRow(QStringLiteral("备    注:"), EdRemark);
    FieldsLayout->addLayout(form);
}

void TFmNsAdd::bindFields()
{
    plat::ClientDataSet *ds = entries();
    EdNfAmt->setDataField(ds, QStringLiteral("nfAmt"));
    EdCcfAmt->setDataField(ds, QStringLiteral("ccfAmt"));
    EdNckDate->setDataField(ds, QStringLiteral("nCkDate"));
    EdRemark->setDataField(ds, QStringLiteral("remark"));
}

void TFmNsAdd::entryDefaults()
{
    entries()->setValue(QStringLiteral("nCkDate"), plat::Variant::fromDateTime(QDate::currentDate().startOfDay()));
    // Inspection rows get iFlag 2, apart from the 0 and 1 of the insurance kinds.
    entries()->setValue(QStringLiteral("iFlag"), plat::Variant(2));
}

// With no entryValid override the base check passes every row, so zero or empty fees are saved as
// they stand.
QString TFmNsAdd::entrySql() const
{
    const plat::ClientDataSet *ds = entries();
    fleet::InspectionEntry e;
    e.carId = int(ds->fieldByName(QStringLiteral("carid")).asInteger());
    e.carNo = ds->fieldByName(QStringLiteral("carno")).asString();
    e.annualFee = ds->fieldByName(QStringLiteral("nfAmt")).asFloat();
    e.vesselTax = ds->fieldByName(QStringLiteral("ccfAmt")).asFloat();
    e.inspected = ds->fieldByName(QStringLiteral("nCkDate")).value().toDateTime().date();
    e.remark = ds->fieldByName(QStringLiteral("remark")).asString();
    e.creater = ds->fieldByName(QStringLiteral("creater")).asString();
    return fleet::inspectionSql(e);
}

namespace {
// QPointer clears itself if its window is deleted, and showEntry then creates a new one.
QPointer<TFmbxAdd> g_bxAdd;
QPointer<TFmNsAdd> g_nsAdd;

// Reuses or creates the window, initializes it, points it at the truck and opens it on a blank
// entry before showing it modally. It returns true if any save in that session set the local flag.
template <class T>
bool showEntry(QPointer<T> &window, int carId, const QString &carNo)
{
    if (!window)
        window = new T;
    window->initialize();
    window->setTruck(carId, carNo);
    window->newEntry();
    bool saved = false; // the window may be gone when showModal returns
    window->reportSavesTo(&saved);
    window->showModal();
    return saved;
}
} // namespace

bool doBxAdd(int CarId, const QString &CarNo)
{
    return showEntry(g_bxAdd, CarId, CarNo);
}

bool doNsAdd(int CarId, const QString &CarNo)
{
    return showEntry(g_nsAdd, CarId, CarNo);
}
