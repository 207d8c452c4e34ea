// TFmAbillEdEx: the pumping-bill editor. It edits the list's current row in place (doAbillEdit)
// or shows one bill read-only (doAbillEdit2). Prices come from the contract's price line for
// the truck's pump type; the hours, shifts, amount and open amount follow the pricing rules
// on every change (installBillPricing).
#pragma once

#include "BillBaseFm.h"

class QToolButton;
class QRadioButton;
namespace plat {
class DataGrid;
class DbComboBox;
class DbDateEdit;
class DbDateTimeEdit;
class DbEdit;
class DbNumberEdit;
class DbTimeEdit;
}
namespace keskar {
class RecordRules;
}

// Field rules of a bill data set: both times kept to the whole minute, hours once both are
// set, shifts, amount and open amount (see BillPricing).
void installBillPricing(plat::ClientDataSet *ds);
// The bill's record rules: 方量, 台班 and 台班数 not negative, 退场时间 not before 进场时间
// (either box refuses the value that would break it). The bill list gives them to its data set
// as field rules, so a refused value never reaches the hours and the amount; the editor's save
// checks them again.
const keskar::RecordRules &pumpingBillRules();
// The calculated status text "statdesc" ("预约状态", "已确认", "未确认") of a bill list.
void addStateField(plat::ClientDataSet *ds);
// The columns of a bill list in their order, fixed first three, sum footers on money and volume.
void setupBillGrid(plat::DataGrid *grid);

class TFmAbillEdEx : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmAbillEdEx(QWidget *parent = nullptr);

    QWidget *PanelInput = nullptr;
    plat::DbEdit *EdAbno = nullptr;
    plat::DbDateEdit *EdFdate = nullptr;
    plat::DbTimeEdit *EdFtime = nullptr;
    plat::DbEdit *EdPBillno = nullptr;
    QToolButton *BtnContract = nullptr;
    plat::DbComboBox *CbCustname = nullptr;
    plat::DbComboBox *CbEmpid = nullptr;
    plat::DbEdit *EdCarno = nullptr;
    QToolButton *BtnCar = nullptr;
    plat::DbEdit *EdPumps = nullptr;
    plat::DbEdit *EdPrjName = nullptr;
    plat::DbEdit *EdPrjAddr = nullptr;
    plat::DbEdit *EdOCompay = nullptr;
    plat::DbComboBox *CbPoint = nullptr;
    plat::DbNumberEdit *EdPrtb = nullptr;
    plat::DbNumberEdit *EdPrfl = nullptr;
    plat::DbNumberEdit *EdPrtb2 = nullptr;
    plat::DbNumberEdit *EdPrtb3 = nullptr;
    plat::DbEdit *EdVisaNo = nullptr;
    plat::DbDateTimeEdit *EdInTime = nullptr; // blank until set; Delete clears it
    plat::DbDateTimeEdit *EdOutime = nullptr;
    plat::DbNumberEdit *EdBsfl = nullptr;
    plat::DbNumberEdit *EdBstbtim = nullptr;
    plat::DbNumberEdit *EdBstb = nullptr;
    plat::DbNumberEdit *EdYfamt = nullptr;
    plat::DbNumberEdit *EdSgamt = nullptr;
    plat::DbNumberEdit *EdGlamt = nullptr;
    plat::DbNumberEdit *EdOtamt = nullptr;
    plat::DbNumberEdit *EdAmount = nullptr;
    plat::DbNumberEdit *EdInAmt = nullptr;
    plat::DbNumberEdit *EdOvAmt = nullptr;
    plat::DbEdit *EdPayee = nullptr;
    plat::DbEdit *EdLinkman = nullptr;
    plat::DbEdit *EdLinktel = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    plat::DbEdit *EdCreater = nullptr;
    plat::DbComboBox *CbOp[5] = {};
    QRadioButton *RbState[3] = {}; // 预约, 已确认, 未确认

    // Binds the editors to the data set.
    void bindFields();
    void DisplayInfo() override;
    bool DoSave(QString &Err) override;
    // Nothing to save and no new bill in the read-only view.
    void ActSaveAndInsertExecute() override;
    void BtnContractClick();
    void BtnCarClick();

    bool readOnlyView = false;

protected:
    // The salesman and operator lists, the walk-in names and the pouring locations.
    void FillLists() override;
};

// Edits the list's current bill modally; true when it closed with OK.
bool doAbillEdit(plat::ClientDataSet *DataSet);
// Shows bill abno read-only in an editor of its own data set.
bool doAbillEdit2(const QString &abno);
