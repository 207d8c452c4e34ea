// TFmWage: the pay sheet of one pay month (IDowage): one row per employee with the fixed
// employee columns and every wage item, a department tree, a person-type filter, a finder,
// totals and the calculation of the formula items (PayrollEngine). Entered items are typed
// in the grid; the changes stay in the sheet until a calculation saves them, a filter change
// saves them, or closing runs the full calculation. A closed month is read-only.
#pragma once

#include "BillBaseFm.h"
#include "Report.h"
#include "interfaces/OtherIntf.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}
namespace wage {
class PayrollEngine;
}

class TFmWage : public TFmBillBaseFmEx, public virtual IDowage
{
    Q_OBJECT
public:
    explicit TFmWage(QWidget *parent = nullptr);
    ~TFmWage() override;

    bool QueryInterface(const IID &iid, void **out) override;

    // IDowage
    void DoWage(const QString &Month, int Mode, bool Closed) override;
    // The state DoWage sets up, without showing the window (the window shows itself after).
    void prepare(const QString &Month, int Mode, bool Closed);

    QTreeWidget *tvDepartinfo = nullptr;
    QComboBox *cmbRylb = nullptr;
    plat::DataGrid *DbgMain = nullptr;
    QLineEdit *edFind = nullptr;
    QCheckBox *ckFilter = nullptr;
    QPushButton *btnFind = nullptr;
    QSpinBox *splock = nullptr;
    QLabel *lbClosed = nullptr;   // "提示:已封帐,不能做任何改动"
    QLabel *lbHint = nullptr;     // "注意:输入完工资后，请重新计算工资."
    QLabel *lbMonth = nullptr;    // "工资年月:" + month
    QLabel *lbPart = nullptr;     // "只显示本月N人中的M人" while a filter hides some of the month's rows
    QLabel *lbStatus = nullptr;   // "部门:%s,名称:%s"
    QProgressBar *ProgressBar = nullptr;
    QWidget *PanelBottom = nullptr; // month, hint, status and progress
    QMenu *PopupMenu = nullptr;

    plat::Action *ActCalc = nullptr;
    plat::Action *ActCalcAll = nullptr;
    plat::Action *ActAddPer = nullptr;
    plat::Action *ActBatchOp = nullptr;
    plat::Action *ActBank = nullptr;
    plat::Action *ActCalcTaxRat = nullptr;
    plat::Action *ActHelpMe = nullptr;

    const QString &month() const { return m_month; }
    bool closedMonth() const { return m_closed; }
    bool editRight() const { return m_editRight; }
    bool modifiedFlag() const { return m_modified; }
    wage::PayrollEngine &engine();

    // Reopens the sheet for the tree's node and the person type (the tree's click: the
    // department and those below it; double-click: that department alone). Unsaved edits
    // are saved first; a refused save stops the change.
    bool DoOpenDb(bool exact);
    void ActCalcExecute();
    void ActCalcAllExecute();
    // Asks to save typed entries first (Yes saves, No drops them, Cancel keeps the sheet).
    void ActRefreshExecute() override;
    void ActSearchExecute() override;
    void ActReportDesignExecute() override;
    void ActDeleteExecute() override;
    void ActEditExecute() override;
    void ActAddPerExecute();
    void ActBatchOpExecute();
    void ActPrintFromFileExecute() override;
    void Find();

    // The printed sheet: the grid with the month, the unit and the company above, the
    // maker, the checker and the date below.
    plat::ReportDocument printDocument() const;
    // "wageLayout.ini" in the user's settings folder and the sheet's section in it.
    QString layoutFile() const;
    QString layoutSection() const;

protected:
    void onCreate() override;
    void onShow() override;
    bool onCloseQuery() override;
    void onClose(plat::CloseAction &action) override;
    bool onKeyDown(QKeyEvent *event) override;
    void AdsMainBeforeInsert() override;
    void AdsMainBeforeEdit() override;
    void AdsMainBeforePost() override;
    void AdsMainBeforeDelete() override;

private:
    void SetAction();
    void openDataSet(const QString &department, bool exact, const QString &personType);
    void showPart();
    void SetColumnPro();
    void FillDataToTree();
    QString selectedDepartment() const;
    bool saveSheet(QString &error);
    bool saveRows(plat::ClientDataSet &rows, QString &error);
    // Before the sheet is read again: unsaved entries saved, dropped or kept (false).
    bool settleEdits();
    void reload();
    bool runEngine(bool allRows);
    bool needRight();
    void restoreOwnLayout();

    QString m_month;
    int m_accountSet = 0;
    bool m_closed = false;
    bool m_editRight = false;
    bool m_modified = false;
    bool m_running = false;
    QString m_runSummary; // what the last run did, for the status line
    QString m_items;
    std::unique_ptr<wage::PayrollEngine> m_engine;
};
