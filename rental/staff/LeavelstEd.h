// TFmLeaveLstEd: the editor of one leave record. The work number comes from the employee
// picker (the name with it, read-only); the first day, the last day and the day count stay
// consistent while any of them is typed. Saves to table "Leavelst", key "leno".
#pragma once

#include "BillBaseFm.h"

class QToolButton;
namespace plat {
class DbEdit;
class DbNumberEdit;
class DbDateEdit;
class DbComboBox;
class DbCheckBox;
}

class TFmLeaveLstEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmLeaveLstEd(QWidget *parent = nullptr);

    plat::DbEdit *EdEmpNo = nullptr;
    QToolButton *BtnEmpNo = nullptr;
    plat::DbEdit *EdEmpName = nullptr;
    plat::DbDateEdit *EdFDate1 = nullptr;
    plat::DbDateEdit *EdFDate2 = nullptr;
    plat::DbNumberEdit *EdDays = nullptr;
    plat::DbComboBox *CbTypeDesc = nullptr;
    plat::DbEdit *EdCause = nullptr;
    plat::DbEdit *EdAccep = nullptr;
    plat::DbDateEdit *EdAccepDate = nullptr;
    plat::DbCheckBox *CkDis = nullptr;
    plat::DbDateEdit *EdDisDate = nullptr;

    void bindFields();
    // The work-number button: the employee picker fills work number and name.
    void BtnEmpNoClick();
    bool DoSave(QString &Err) override;

private:
};

// Shows the leave editor modally on the list's data set (record in insert or edit state).
// True when it closed with OK.
bool doLeaveLstEdit(plat::ClientDataSet *DataSet);
