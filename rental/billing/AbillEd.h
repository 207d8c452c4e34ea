// TFmAbillEd: the reservation editor ("编辑") of TFmAbill: no arrival, departure or shift
// fields; the amount follows prices, fees and volume as they are typed.
#pragma once

#include "BillBaseFm.h"

class QLabel;
class QToolButton;
namespace plat {
class DbComboBox;
class DbDateTimeEdit;
class DbEdit;
class DbNumberEdit;
}

class TFmAbillEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmAbillEd(QWidget *parent = nullptr);

    plat::DbEdit *EdAbno = nullptr;
    plat::DbEdit *EdPBillno = nullptr;
    QToolButton *BtnContract = nullptr;
    plat::DbEdit *EdCustname = nullptr;
    plat::DbEdit *EdCustno = nullptr;
    plat::DbDateTimeEdit *EdFdate = nullptr; // date and time of day
    plat::DbComboBox *CbEmpid = nullptr;
    plat::DbComboBox *CbOp[5] = {};
    plat::DbEdit *EdCarno = nullptr;
    QToolButton *BtnCar = nullptr;
    plat::DbEdit *EdPumps = nullptr;
    plat::DbEdit *EdPrjName = nullptr;
    plat::DbEdit *EdPrjAddr = nullptr;
    plat::DbEdit *EdPoint = nullptr;
    plat::DbEdit *EdOCompay = nullptr;
    plat::DbNumberEdit *EdPrfl = nullptr;
    plat::DbNumberEdit *EdPrtb = nullptr;
    plat::DbEdit *EdVisaNo = nullptr;
    plat::DbNumberEdit *EdBsfl = nullptr;
    plat::DbNumberEdit *EdYfamt = nullptr;
    plat::DbNumberEdit *EdSgamt = nullptr;
    plat::DbNumberEdit *EdGlamt = nullptr;
    plat::DbNumberEdit *EdOtamt = nullptr;
    plat::DbNumberEdit *EdAmount = nullptr;
    plat::DbNumberEdit *EdInAmt = nullptr;
    plat::DbNumberEdit *EdOvAmt = nullptr;
    plat::DbEdit *EdPayee = nullptr;
    plat::DbDateTimeEdit *EdCreatetime = nullptr;
    plat::DbEdit *EdCreater = nullptr;
    plat::DbEdit *EdLinkman = nullptr;
    plat::DbEdit *EdLinktel = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    QLabel *LabState = nullptr;

    void bindFields();
    void DisplayInfo() override;
    void BtnContractClick();
    void BtnCarClick();
    // A typed contract number that names no contract is refused; a saved reservation that is
    // no longer a walk-in job takes its walk-in money along, as a saved pumping bill does.
    bool DoSave(QString &Err) override;

protected:
    // The salesman and operator lists.
    void FillLists() override;
};

// Field rule of a reservation data set: the amount follows prices, fees and volume.
void installReservationPricing(plat::ClientDataSet *ds);

// Edits the reservation list's current row modally; true when it closed with OK.
bool doAbillResEdit(plat::ClientDataSet *DataSet);
