// TFmEmployee: the personnel list (table employees) by department tree and status, with a
// quick finder, status changes, renames and work-number changes from the grid's menu.
// New and edit open the employee editor; deleting an employee deletes the pay rows in the
// same transaction. Status changes and deletes act on every marked row. The grid's column
// layout is kept in Employees.ini, the department panel's width in the run settings.
#pragma once

#include "BillBaseFm.h"

#include "SaveChecks.h"
#include "StaffRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

class TFmEmployee : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmEmployee(QWidget *parent = nullptr);

    QTreeWidget *tvDepart = nullptr;
    QComboBox *CbStatus = nullptr;
    QLabel *LabNode = nullptr;
    QLineEdit *EdFind = nullptr;
    QCheckBox *CkFuzzy = nullptr;
    QPushButton *BtnFind = nullptr;
    QLabel *LabInfo = nullptr;
    QSplitter *SplitDept = nullptr; // department panel | grid
    plat::DataGrid *DbgEmployee = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *ActToLeft = nullptr;  // "员工改为离职"
    QAction *ActToWork = nullptr;  // "员工改为在职"
    QAction *ActRename = nullptr;  // "修改名称"
    QAction *ActChangeNo = nullptr; // "修改工号"

    void FillDeptTree();
    // Reads the list for a node (exact: the department alone) and the status box.
    void doOpenDb(QTreeWidgetItem *node, bool exact);
    // Typing in the finder: moves to the first row whose id, work number, name, identity
    // number or telephone begins with the text.
    void EdFindChange();
    // The find button / Enter: filters the rows on work number, name, identity number or
    // telephone (containing the text, or equal to it when "模糊查找" is off).
    void BtnFindClick();
    // Sets the current employee's status; false when nothing was changed.
    bool ChangeStatus(const QString &empNo, const QString &empId, const QDate &date, const QString &status);
    void ToLeftExecute();
    void ToWorkExecute();
    void RenameExecute();
    void ChangeNoExecute();
    // The EmpIds of the rows marked in the grid (Ctrl/Shift clicks),
    // in grid order; empty when one row or none is marked.
    QStringList markedEmpIds() const;
    // The grid's column layout file (program folder) and its section.
    QString layoutFile() const;
    static QString layoutSection() { return QStringLiteral("TFmEmployee"); }
    // The department panel's width in pixels (RunInfo.ini [TFmEmployee] width).
    void setDeptPanelWidth(int width);

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;
    // The base layout step, then the grid's columns go to Employees.ini.
    void ActLayoutExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;
    bool onKeyDown(QKeyEvent *event) override;
    void onClose(plat::CloseAction &action) override;

private:
    void showInfo();
    void changeStatusOfSelection(const QString &status);
    // What the employees' day rules say of `day` as the leaving day of those of `empIds` not in
    // `status` yet: the first refusal, naming the employee when there are several.
    keskar::SaveRefusal leavingDayRefusal(const QStringList &empIds, const QString &status, const plat::Variant &day);
    // Deletes the employee of one EmpId with the pay rows; false (message shown) on refusal.
    bool deleteEmployee(const QString &empId);

    arnolt::EmployeeFilter m_filter;
    int m_deptWidth = 195;
    bool m_deptWidthShown = false;
};

namespace arnolt {
// Deletes an employee with the pay rows in one transaction of the caller's window; the
// server's message in err when it refused (nothing is deleted then).
QString employeeDeleteSql(const QString &empId);
} // namespace arnolt
