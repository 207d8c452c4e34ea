/*
 * Builds the shared entry window for insurance and inspection records on an empty bxlst data set,
 * with a truck chooser, navigation over the rows entered so far, and New/Save/Cancel/Return
 * buttons. A new row is stamped with the truck, the creator and the time, then given the subclass
 * defaults, and is then snapshotted in m_fresh so that closing can tell whether the user typed
 * anything. Saving commits the editors and stops while one holds text that is not a value, then
 * validates the row, runs the subclass SQL and posts the row locally only after that SQL succeeds.
 * Closing asks before dropping a typed entry, and Cancel discards the editors' text without
 * reading it.
 */
#include "CarEntry.h"
#include "TruckPick.h"
#include "FieldGrid.h"

#include "CarRules.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "RefusedInput.h"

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
    // No box stands before the truck's "...": Ctrl+Enter anywhere in the window presses it.
    BtnCar = keskar::ellipsisButton<QToolButton>(this, "BtnCar");
    BtnCar->setToolTip(QStringLiteral("选择车辆"));
    BtnCar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    truck->addWidget(new QLabel(QStringLiteral("车号:"), this));
    truck->addWidget(LabCarNo, 1);
    truck->addWidget(BtnCar);
    outer->addLayout(truck);
    FieldsLayout = new QVBoxLayout;
    outer->addLayout(FieldsLayout, 1);
    auto *nav = new QHBoxLayout;
    // autoDefault is off so that Enter in a field presses none of these buttons.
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
    connect(BtnNew, &QPushButton::clicked, this, [this] { plat::guarded([this] { newEntry(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { plat::guarded([this] { saveEntry(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { plat::guarded([this] { cancelEntry(); }); });
    // 放弃 asks and drops the entry being typed, a figure or date refused included: it never
    // reads them first.
    plat::setCommitsTyping(BtnCancel, false);
    // Return closes with mrOk once any entry has been saved here, otherwise with mrCancel.
    connect(BtnReturn, &QPushButton::clicked, this, [this] { setModalResult(m_saved ? plat::mrOk : plat::mrCancel); });
    connect(BtnCar, &QToolButton::clicked, this, [this] { plat::guarded([this] { chooseTruck(); }); });
    connect(BtnFirst, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->first(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->prior(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->next(); }); });
    connect(BtnLast, &QPushButton::clicked, this, [this] { plat::guarded([this] { m_entries->last(); }); });
    // An append puts the data set in insert, which turns New off and Save and Cancel on.
    connect(m_entries, &plat::ClientDataSet::stateChanged, this, [this] { updateButtons(); });
    // Esc is 返回: an entry being typed is asked about first, as on every close.
    setProperty("escapeCommand", QVariant::fromValue<QObject *>(BtnReturn));
}

void TFmCarEntry::onCreate()
{
    TBaseFm::onCreate();
    // The 1=0 condition fetches bxlst's columns with no rows, so append has a structure to fill.
    FetchData(m_entries, QStringLiteral("select * from bxlst where 1=0"));
    bindFields();
}

void TFmCarEntry::setTruck(int carId, const QString &carNo)
{
    m_carId = carId;
    m_carNo = carNo;
    LabCarNo->setText(carNo);
    // Retargets only a row being edited; rows already saved keep their truck.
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

void TFmCarEntry::newEntry()
{
    // Does nothing while the data set is closed; the subclass defaults come after the base stamps
    // so they may overwrite them.
    if (!m_entries->isActive())
        return;
    m_entries->append();
    m_entries->setValue(QStringLiteral("carid"), plat::Variant(m_carId));
    m_entries->setValue(QStringLiteral("carno"), plat::Variant(m_carNo));
    m_entries->setValue(QStringLiteral("creater"), plat::Variant(Logon() ? Logon()->UserId : QString()));
    m_entries->setValue(QStringLiteral("createtime"), plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    entryDefaults();
    // The snapshot is taken after the defaults, so a row that holds only the defaults does not
    // count as typed when the window closes.
    m_fresh.take(*m_entries);
}

bool TFmCarEntry::saveEntry()
{
    if (!m_entries->isActive() || m_entries->state() == DataSetState::Browse)
        return false;
    // A premium or date typed that is no value has been named already: the entry waits for it.
    if (!plat::commitEditors(this))
        return false;
    if (!entryValid())
        return false;
    // The entry reaches the truck row by its id: without one it would be saved to no truck.
    if (m_entries->fieldByName(QStringLiteral("carid")).asInteger() <= 0) {
        MsgErrBox(QStringLiteral("车辆编号为空,请先保存车辆档案或选择车辆."));
        return false;
    }
    // Only Yes continues; any other answer leaves the row in insert state.
    if (MsgYesnoBox(QStringLiteral("是否存盘?")) != plat::IdYes)
        return false;
    // The entry and the truck's copy of it are saved together or not at all.
    QString err;
    if (!FMainForm->ExecMySQL(entrySql(), err, true)) {
        MsgErrBox(err.isEmpty() ? QStringLiteral("保存失败.") : err);
        return false;
    }
    // Posted only after the server accepted the SQL; on failure the row stays in insert state for
    // correction.
    m_entries->post();
    // Clears the change log so the posted row no longer counts as a pending change.
    m_entries->mergeChangeLog();
    m_saved = true;
    if (m_savedOut)
        *m_savedOut = true;
    MsginfoBox(savedText());
    return true;
}

void TFmCarEntry::cancelEntry()
{
    if (m_entries->state() == DataSetState::Browse)
        return;
    // Only an explicit No keeps the entry; any other answer drops it.
    if (MsgYesnoBox(QStringLiteral("是否放弃?")) == plat::IdNo)
        return;
    // Editor text is discarded first, then the row itself is cancelled.
    plat::dropEditors(this);
    m_entries->cancel();
}

void TFmCarEntry::chooseTruck()
{
    // Nothing changes when no truck is picked; a car id that is not numeric becomes 0, which
    // saveEntry refuses.
    if (const auto truck = keskar::pickTruck(CommonFunction()))
        setTruck(truck->carId.toInt(), truck->carNo);
}

bool TFmCarEntry::onCloseQuery()
{
    // 否 keeps the window and what was typed; 是 drops the entry (onClose).
    return TBaseFm::onCloseQuery() && (!m_fresh.typed(*m_entries, this) || MsgYesnoBox(QStringLiteral("是否放弃?")) == plat::IdYes);
}

void TFmCarEntry::onClose(plat::CloseAction &action)
{
    // Any row still being edited is cancelled here, so the data set is back in browse state when
    // the window is shown again.
    if (m_entries->isActive() && m_entries->state() != DataSetState::Browse)
        m_entries->cancel();
    TBaseFm::onClose(action);
}
