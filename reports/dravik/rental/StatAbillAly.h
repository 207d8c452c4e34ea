// TFmStatAbillAly: the pumping statistics. Volume and working shifts of confirmed
// pumping bills by operator and pump type, by operator, by salesman and by truck.
#pragma once

#include "common/StatWindow.h"
#include "PumpingQueries.h"

class ClearableCombo;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFmStatAbillAly : public TFmStatBase
{
    Q_OBJECT
public:
    explicit TFmStatAbillAly(QWidget *parent = nullptr);

    QLineEdit *edBillno = nullptr, *edCustName = nullptr, *edCarno = nullptr;
    QPushButton *BtnBillno = nullptr, *BtnCarno = nullptr;
    ClearableCombo *cmbop = nullptr, *cmbEmp = nullptr;
    QComboBox *cmbpumps = nullptr;
    plat::ClientDataSet *Ads2 = nullptr, *Ads3 = nullptr, *Ads4 = nullptr;
    plat::DataGrid *DbgMain = nullptr, *Dbg2 = nullptr, *Dbg3 = nullptr, *Dbg4 = nullptr;

    dravik::PumpingFilter filter() const;
    void ActQueryDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;

protected:
    void onShow() override;

private:
    void fillEmployees();
    void fillPumpTypes();
    void chooseContract();
    void chooseTruck();
    void addPeriodVariables();
    bool m_titlesApplied = false;
};
