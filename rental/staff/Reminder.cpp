/*
 * Shows work reminders: a tree with one node per reminder list, each list read into its own data
 * set in m_lists, and a grid showing the list picked. readAll reads every list on one clock value
 * kept in m_now and writes each count on its node; showList reads the chosen list again and
 * rebuilds the grid's columns for it. The context menu enables each action only on its own list,
 * and every action works on that list's current or marked rows and then reads the shown list
 * again.
 */
#include "Reminder.h"

#include "EmployeeGrid.h"
#include "LeaveRules.h"
#include "StaffRules.h"

#include "billing/IncmEd.h"
#include "fleet/BxAdd.h"
#include "fleet/NsAdd.h"
#include "fleet/WearStatus.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "ReportGridPrinter.h"
#include "ReportLayout.h"

#include "SaveChecks.h"
#include "SqlText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

namespace {
const QString kSection = QStringLiteral("TFmReminder");
} // namespace

TFmReminder::TFmReminder(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmReminder"));
    setWindowTitle(QStringLiteral("工作提醒"));

    auto *cond = new QHBoxLayout(PanelBDS);
    cond->addWidget(new QLabel(QStringLiteral("日期:"), PanelBDS));
    const QDate today = QDate::currentDate();
    Fdate1 = plat::newDateEdit(PanelBDS, QDate(today.year(), today.month(), 1));
    // The range opens on the whole current month, its first day to its last.
    Fdate2 = plat::newDateEdit(PanelBDS, QDate(today.year(), today.month(), today.daysInMonth()));
    cond->addWidget(Fdate1);
    cond->addWidget(new QLabel(QStringLiteral("到"), PanelBDS));
    cond->addWidget(Fdate2);
    CkStart = new QCheckBox(QStringLiteral("系统启动时显示人事提醒"), PanelBDS);
    cond->addWidget(CkStart);
    cond->addStretch(1);

    tvLists = new QTreeWidget(this);
    tvLists->setHeaderHidden(true);
    DbgList = new plat::DataGrid(this);
    DbgList->setReadOnly(true);
    DbgList->setContextMenuPolicy(Qt::CustomContextMenu);
    arnolt::allowMarkedRows(DbgList); // probations are confirmed for all marked employees
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvLists);
    split->addWidget(DbgList);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 600});
    ResultLayout->addWidget(split);
    for (auto &ds : m_lists)
        ds = new plat::ClientDataSet(this);
    // Due parts are the fitted parts' own wear rule, on the same clock.
    arnolt::addDaysInUse(m_lists[4], [this] { return m_now; });
    // Both closures read m_now when called, so they follow each later readAll or showList clock.
    arnolt::keepDueParts(m_lists[4], [this] { return m_now; });

    PopupMenu = new QMenu(this);
    ActCloseLeave = PopupMenu->addAction(QStringLiteral("&1.员工销假"), this, [this] { plat::guarded([this] { CloseLeaveExecute(); }); });
    ActConfirm = PopupMenu->addAction(QStringLiteral("&2.员工转正"), this, [this] {
        plat::guarded([this] {
            // The chosen day starts as today on the window's clock; ConfirmExecute runs only when
            // a day is accepted.
            TDateTime d = plat::Variant::fromDate(clock().date()).toDateTimeValue();
            // A day before the hire date of anyone confirmed is refused by the employees' rules.
            if (selectDateByRules(d, QStringLiteral("选择转正日期"), true,
                                  [this](const plat::Variant &day) { return confirmingDayRefusal(day); }))
                ConfirmExecute(plat::Variant::fromDateTime(d).toDateTime().date());
        });
    });
    ActUpkeep = PopupMenu->addAction(QStringLiteral("&3.车辆保养"), this, [this] { plat::guarded([this] { UpkeepExecute(); }); });
    ActCollect = PopupMenu->addAction(QStringLiteral("&4.客户收款"), this, [this] { plat::guarded([this] { CollectExecute(); }); });
    ActInsurance = PopupMenu->addAction(QStringLiteral("&5.购买保险"), this, [this] { plat::guarded([this] { InsuranceExecute(); }); });
    ActInspection = PopupMenu->addAction(QStringLiteral("&6.车辆年审"), this, [this] { plat::guarded([this] { InspectionExecute(); }); });

    ActPrint = addWindowAction(QStringLiteral("打印"), QStringLiteral("打印"), [this] { PrintExecute(); });
    ActPrint->setObjectName(QStringLiteral("ActPrint"));
    if (auto *buttons = qobject_cast<QVBoxLayout *>(PanelButton->layout())) {
        auto *b = new QToolButton(PanelButton);
        b->setDefaultAction(ActPrint);
        buttons->insertWidget(1, b); // under the query button
    }

    connect(tvLists, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        plat::guarded([this, it] {
            // The node's position in the tree is the list index, since readAll adds one node per
            // list in order.
            if (it)
                showList(tvLists->indexOfTopLevelItem(it));
        });
    });
    connect(DbgList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The actions are enabled for the current list before the menu appears.
        PopupMenuPopup();
        PopupMenu->popup(DbgList->viewport()->mapToGlobal(pos));
    });
    // Each date change reads every list again; changing both dates reads them twice.
    connect(Fdate1, &QDateEdit::dateChanged, this, [this] { plat::guarded([this] { readAll(); }); });
    connect(Fdate2, &QDateEdit::dateChanged, this, [this] { plat::guarded([this] { readAll(); }); });
    // clicked is not emitted by setChecked, so the value loaded in onCreate is not written back.
    connect(CkStart, &QCheckBox::clicked, this, [this](bool on) {
        if (ICommonFunction *cf = CommonFunction())
            cf->SaveRunInfo(kSection, QStringLiteral("Start"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void TFmReminder::onCreate()
{
    TBaseQueryFrm::onCreate();
    const StatusShown status(FMainForm, QStringLiteral("正在进入系统,请稍候..."));
    readAll();
    if (ICommonFunction *cf = CommonFunction()) {
        QString start;
        cf->ReadRunInfo(kSection, QStringLiteral("Start"), start);
        const QSignalBlocker quiet(CkStart);
        // Only the saved text "1" checks the box; a missing or other value leaves it unchecked.
        CkStart->setChecked(start == QLatin1String("1"));
    }
}

plat::ReportDocument TFmReminder::printDocument() const
{
    plat::GridPrinter printer;
    printer.page = keskar::loadPageLayout(FMainForm, windowTitle());
    printer.options |= plat::GridPrinter::RowAutoStretch;
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // Three title lines: the window title with the shown node's text, a blank line and the date
    // range.
    printer.titleLines = {QStringLiteral("工作提醒(") + m_nodeText + QLatin1Char(')'), QString(),
                          QStringLiteral("日期:") + Fdate1->date().toString(fmt) + QStringLiteral("到")
                              + Fdate2->date().toString(fmt)};
    // The grid is printed as it stands, so the print shows whichever list is on screen.
    return printer.layout(*DbgList, windowTitle());
}

void TFmReminder::PrintExecute()
{
    QCoreApplication::processEvents();
    const plat::ReportDocument doc = printDocument();
    plat::previewDocument(doc, this);
}

void TFmReminder::ActQueryDataExecute()
{
    readAll();
}

void TFmReminder::readAll()
{
    // One clock value for all lists, so every count on the tree is taken at the same moment.
    m_now = clock();
    tvLists->clear();
    for (int i = 0; i < arnolt::kReminderLists; ++i) {
        // The node is added before readList, which writes its text through topLevelItem(index).
        tvLists->addTopLevelItem(new QTreeWidgetItem);
        readList(i);
    }
    // showList reads list 0 again, on a fresh clock.
    showList(0);
}

void TFmReminder::readList(int index)
{
    plat::ClientDataSet *ds = m_lists[size_t(index)];
    FetchData(ds, arnolt::reminderSql(index, Fdate1->date(), Fdate2->date(), m_now));
    // A failed read counts as zero rows and leaves the node uncoloured.
    const int n = ds->isActive() ? ds->recordCount() : 0;
    if (QTreeWidgetItem *item = tvLists->topLevelItem(index)) {
        item->setText(0, arnolt::reminderNodeText(index, n));
        item->setForeground(0, n > 0 ? QBrush(Qt::red) : QBrush());
    }
}

void TFmReminder::showList(int index)
{
    // Out-of-range indexes leave the shown list as it was.
    if (index < 0 || index >= arnolt::kReminderLists)
        return;
    m_current = index;
    m_now = clock();
    // The list is read again on a new clock, so the grid shows the current rows rather than those
    // counted by readAll.
    readList(index);
    QTreeWidgetItem *item = tvLists->topLevelItem(index);
    // Kept for the print title.
    m_nodeText = item ? item->text(0) : QString();
    if (item) {
        // The selection moves without tree signals.
        const QSignalBlocker quiet(tvLists);
        tvLists->setCurrentItem(item);
    }
    plat::ClientDataSet *ds = m_lists[size_t(index)];
    // Only captions whose field the list has are set; the others are skipped.
    for (const auto &[field, caption] : arnolt::reminderCaptions(index))
        if (plat::Field *f = ds->findField(field))
            f->setDisplayLabel(caption);
    if (index == 7 || index == 9)
        loadCaptions({QStringLiteral("customer")}, {ds});
    // Each list has columns of its own: the grid takes them from the list shown.
    DbgList->setDataSet(ds);
    DbgList->buildColumnsFromFields();
    setDbgrid({DbgList}, {QStringLiteral("工作提醒")});
    // Each list keeps its own saved layout: list 3 is saved under the key ending in 4.
    LoadFieldLayout(QStringLiteral("人事提醒") + QString::number(index + 1));
    // The first four lists, 0 to 3, get the count footer over employee columns; the rest hide the
    // footer.
    if (index <= 3)
        CalcTotalAmt(DbgList, {QStringLiteral("empNo"), QStringLiteral("empcName")}, {FooterStaticText, FooterCount});
    else
        DbgList->setFooterVisible(false);
}

void TFmReminder::PopupMenuPopup()
{
    // rows is false when the shown list failed to read or is empty, which disables every action.
    const bool rows = list(m_current)->isActive() && !list(m_current)->isEmpty();
    // Closing leave is a right of the leave window.
    ActCloseLeave->setEnabled(m_current == 3 && rows
                              && (CheckUserPriv(RightNew, QStringLiteral("TFmLeavelst")) || CheckUserPriv(RightEdit, QStringLiteral("TFmLeavelst"))));
    ActConfirm->setEnabled(m_current == 0 && rows
                           && (CheckUserPriv(RightNew, QStringLiteral("TFmEmployee")) || CheckUserPriv(RightEdit, QStringLiteral("TFmEmployee"))));
    ActUpkeep->setEnabled(m_current == 4 && rows);
    // Taking money asks the one collection right, as in every other window that takes it.
    ActCollect->setEnabled((m_current == 7 || m_current == 9) && rows && mayCollect(*this));
    ActInsurance->setEnabled(m_current == 5 && rows);
    ActInspection->setEnabled(m_current == 6 && rows);
}

void TFmReminder::UpkeepExecute()
{
    plat::ClientDataSet *ds = list(4);
    // Checked again here, since the list shown may have changed after the menu was enabled.
    if (m_current != 4 || !ds->isActive() || ds->isEmpty())
        return;
    // The due part in the fitted-parts window, where it is looked after.
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmPjaz"), QStringLiteral("tbno"),
                           ds->fieldByName(QStringLiteral("tbno")).asString(), QString());
}

void TFmReminder::CollectExecute()
{
    plat::ClientDataSet *ds = list(m_current);
    if ((m_current != 7 && m_current != 9) || !ds->isActive() || ds->isEmpty() || !mayCollect(*this))
        return;
    // The receipt editor gets the customer number and name of the current row; the list is read
    // again only when it returns true.
    if (DoIncmEdit(QString(), QString(), ds->fieldByName(QStringLiteral("custno")).asString(),
                   ds->fieldByName(QStringLiteral("custname")).asString()))
        rereadShownList();
}

void TFmReminder::InsuranceExecute()
{
    truckEntry(5, doBxAdd);
}

void TFmReminder::InspectionExecute()
{
    truckEntry(6, doNsAdd);
}

void TFmReminder::truckEntry(int index, bool (*entry)(int CarId, const QString &CarNo))
{
    plat::ClientDataSet *ds = list(index);
    if (m_current != index || !ds->isActive() || ds->isEmpty())
        return;
    // entry gets the row's car id and number; a true result reads the list again.
    if (entry(int(ds->fieldByName(QStringLiteral("carid")).asInteger()), ds->fieldByName(QStringLiteral("carno")).asString()))
        rereadShownList();
}

void TFmReminder::CloseLeaveExecute()
{
    plat::ClientDataSet *ds = list(3);
    if (m_current != 3 || !ds->isActive() || ds->isEmpty())
        return;
    TDateTime d = plat::Variant::fromDate(clock().date()).toDateTimeValue();
    // A day before the leave began is refused by the leave's rules.
    if (!selectDateByRules(d, QStringLiteral("选择销假日期"), false, [ds](const plat::Variant &day) {
            return arnolt::leaveRules().refusalOf(*ds, QStringLiteral("DisDate"), day);
        }))
        return;
    int changed = 0;
    // Written straight to the table by leno, outside the data set; changed receives the number of
    // rows updated.
    FMainForm->RunSQLEx(QStringLiteral("update Leavelst set DisDate=%1,bDis=1 where leno=%2")
                            .arg(QuotedStr(plat::Variant::fromDateTime(d).toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"))))
                            .arg(ds->fieldByName(QStringLiteral("leno")).asInteger()),
                        changed);
    // The success message appears only when a row was changed.
    if (changed > 0)
        MsginfoBox(QStringLiteral("销假成功!"));
    // Read again in every case, so the list follows the table.
    showList(3);
}

QStringList TFmReminder::confirmedIds()
{
    plat::ClientDataSet *ds = list(0);
    if (m_current != 0 || !ds->isActive() || ds->isEmpty())
        return {};
    // Marked rows win; with none marked, the current row alone is confirmed.
    QStringList ids = arnolt::markedValues(DbgList, QStringLiteral("empid"));
    if (ids.isEmpty())
        ids << ds->fieldByName(QStringLiteral("empid")).asString();
    return ids;
}

keskar::SaveRefusal TFmReminder::confirmingDayRefusal(const plat::Variant &day)
{
    const QStringList ids = confirmedIds();
    if (ids.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &id : ids)
        quoted << QuotedStr(id);
    plat::ClientDataSet hired;
    // A failed read gives no refusal.
    if (!FetchData(&hired, QStringLiteral("select EmpId,EmpcName,PYRQ,ZZRQ from employees where EmpId in (%1) order by EmpNo")
                               .arg(quoted.join(QLatin1Char(',')))))
        return {};
    for (hired.first(); !hired.eof(); hired.next()) {
        // The first employee, in work-number order, whose rules refuse the day decides the
        // refusal.
        keskar::SaveRefusal refusal = arnolt::employeeDayRules().refusalOf(hired, QStringLiteral("ZZRQ"), day);
        // With two or more employees the refusal names the one it is about, in brackets before the
        // message.
        if (refusal.refused()) {
            // Among several, the one it is about is named.
            if (ids.size() > 1)
                refusal.message = QStringLiteral("[%1]").arg(hired.fieldByName(QStringLiteral("EmpcName")).asString()) + refusal.message;
            return refusal;
        }
    }
    return {};
}

void TFmReminder::ConfirmExecute(const QDate &date)
{
    // The marked employees in turn, else the current one; a refusal stops the rest.
    const QStringList ids = confirmedIds();
    if (ids.isEmpty())
        return;
    for (const QString &id : std::as_const(ids)) {
        QString err;
        // Each employee is updated by its own statement; with no logon the user id is written as
        // an empty quoted text.
        if (!ExecMySql(QStringLiteral("update employees set modidate=getdate(),zzrq=%1,modier=%2,zzf=1 where empid=%3")
                           .arg(QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd"))),
                                QuotedStr(Logon() ? Logon()->UserId : QString()), QuotedStr(id)),
                       err, true)) {
            MsgErrBox(err);
            // Employees before the failing one stay confirmed; those after it are not tried.
            break;
        }
    }
    // Marks are cleared so a later confirmation does not reuse them, then list 0 is read again.
    DbgList->clearSelection();
    showList(0);
}
