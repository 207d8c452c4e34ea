// TFmReminder: the work reminders. A tree names the eleven to-do lists with their row
// counts (red when a list has rows); the grid shows the chosen list with its own columns;
// the grid's menu closes a leave, confirms a probation, opens a due part, collects from a
// customer or records a truck's insurance or inspection. The shell opens it after logon
// when the start-up box was ticked. "Now" is the server's clock unless a caller pins it
// (so the lists can be checked on a fixed day).
#pragma once

#include "BaseQuery.h"

#include "ReminderRules.h"
#include "SaveChecks.h"
#include "shared/KeyMove.h"

#include "Report.h"

#include <QDateTime>

#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QMenu;
class QTreeWidget;
namespace plat {
class DataGrid;
}

class TFmReminder : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmReminder(QWidget *parent = nullptr);

    QDateEdit *Fdate1 = nullptr;
    QDateEdit *Fdate2 = nullptr;
    QCheckBox *CkStart = nullptr; // "系统启动时显示人事提醒"
    QTreeWidget *tvLists = nullptr;
    plat::DataGrid *DbgList = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *ActCloseLeave = nullptr;   // "&1.员工销假"
    QAction *ActConfirm = nullptr;      // "&2.员工转正"
    QAction *ActUpkeep = nullptr;       // "&3.车辆保养"
    QAction *ActCollect = nullptr;      // "&4.客户收款"
    QAction *ActInsurance = nullptr;    // "&5.购买保险"
    QAction *ActInspection = nullptr;   // "&6.车辆年审"
    QAction *ActPrint = nullptr;        // "打印"

    // "Now" for the lists; the server's clock unless a caller pins it.
    std::function<QDateTime()> clock = [this] { return arnolt::serverNow(this); };

    int currentList() const { return m_current; }
    plat::ClientDataSet *list(int index) const { return m_lists[size_t(index)]; }
    // Reads all eleven lists, rebuilds the tree and shows list 0.
    void readAll();
    // Shows list index, read again.
    void showList(int index);
    // Enables the menu's items for the list shown and the user's rights.
    void PopupMenuPopup();
    void CloseLeaveExecute();
    void UpkeepExecute();
    void CollectExecute();
    void InsuranceExecute();
    void InspectionExecute();
    // Confirms the probation of the shown employee on that date.
    void ConfirmExecute(const QDate &date);
    // The employees a confirmation is for: the marked ones, else the current one (none outside
    // the probation list).
    QStringList confirmedIds();
    // What the employees' day rules say of `day` as the confirmation day of confirmedIds(): the
    // first refusal, naming the employee when there are several.
    keskar::SaveRefusal confirmingDayRefusal(const plat::Variant &day);
    void ActQueryDataExecute() override;
    // The shown list as the grid printer lays it out, under three title lines: the list's
    // node text, an empty line and the date range.
    plat::ReportDocument printDocument() const;
    // Lays the shown list out and opens the print preview.
    void PrintExecute();

protected:
    void onCreate() override;

private:
    // Reads list index and brings its node's count and colour up to date.
    void readList(int index);
    void rereadShownList() { showList(m_current); }
    // The insurance or inspection entry of the current truck of list index.
    void truckEntry(int index, bool (*entry)(int CarId, const QString &CarNo));

    std::array<plat::ClientDataSet *, arnolt::kReminderLists> m_lists{};
    int m_current = 0;
    QString m_nodeText;
    QDateTime m_now; // of the last reading
};
