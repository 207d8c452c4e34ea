// TBaseWageRep: the base of the payroll report windows. It owns the filters
// (pay period, employees, status, pay method, grade, department and employee
// type trees), hands out filter fragments for the descendants' statements, the
// report variables, the run-time report and the spreadsheet export. Every
// fragment built from what a user typed or picked is a quoted literal.
#pragma once

#include "BaseFm.h"
#include "Report.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

class KESKAR_EXPORT TBaseWageRep : public TBaseFm
{
    Q_OBJECT
public:
    explicit TBaseWageRep(QWidget *parent = nullptr);

    QLabel *BaseWageLbdsp = nullptr;
    QComboBox *cmbZq = nullptr, *cmbRylb = nullptr, *CmbGzFs = nullptr, *cmbzj = nullptr;
    QLineEdit *edEmpid = nullptr;
    QPushButton *btnEmp = nullptr, *BtnDefine = nullptr, *Btnother = nullptr, *BtnExit = nullptr;
    QTreeWidget *tvDepartInfo = nullptr, *ckEmpType = nullptr;
    QMenu *PWage = nullptr, *pother = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N8 = nullptr, *Excel1 = nullptr;
    plat::ClientDataSet *AdsWage = nullptr;
    plat::DataGrid *demogrid = nullptr;
    bool FNeedPeriod = true;
    RptInfoEx FLayout;

    // ---- filter fragments ---------------------------------------------------------------
    QString GetYm() const;
    QString GetEmpid() const;                 // '12','15'
    QString GetDept() const;                  // '001','001002'
    QString GetDeptName() const;              // names joined by ";"
    QString GetEmpType(bool AsDisplay) const; // quoted list, or plain texts joined by ";"
    QString GetRylb() const;                  // the status as a quoted literal, empty for none
    QString GetGzFs() const;                  // the pay method as a quoted literal
    QString GetZj() const;                    // the grade as a quoted literal
    QString GetWageStr(const QString &Prefix);
    QString GetWageStr1(const QString &Prefix, const QString &Suffix);
    bool GetBuildCalcField(QStringList &Fields, QList<TFooterValueType> &Kinds);
    // The numeric wage columns in display order (read once).
    QStringList wageColumns();

    // ---- virtual steps -------------------------------------------------------------------
    virtual void OpenDataSet() {}
    virtual void DoPrint() { OpenDataSet(); }
    virtual void DoPreview() { OpenDataSet(); }
    virtual void DoAddother() {}
    virtual void DoDict();
    // A report's own check of the conditions it cannot read its table without (the annual
    // table's item): true when it refused them, said through the refusal step with the keys in
    // the box named. Asked by every command that reads the table, after the period.
    virtual bool conditionsRefused() { return false; }

    // ---- commands ------------------------------------------------------------------------
    // False, said through the refusal step, when a period is needed and none is chosen, or when
    // the report's own check refuses its conditions (conditionsRefused).
    bool PeriodGuard();
    void FillFilters();
    void N2Click();   // report print
    void N1Click();   // report design
    void N3Click();   // preview
    void N4Click();   // print
    void N8Click();   // page setup through the grid-report window
    QString Excel1Click();
    plat::ReportDocument BuildReportDocument();
    void BuildReport(bool Preview);

protected:
    void onCreate() override;
    void onShow() override;

private:
    void fillGrades();
    // The pay periods, newest first and the first chosen; also when the list is opened empty.
    void fillPeriods();
    QStringList checked(const QTreeWidget *t, int role) const;
    QStringList m_wageColumns;
    bool m_wageColumnsRead = false;
};
