// TFmCustomerEd: the record editor of the customer list. The balance figures are shown
// only; confirmations and collections keep them. A new customer's number must not exist.
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DbEdit;
class DbComboBox;
}

class TFmCustomerEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmCustomerEd(QWidget *parent = nullptr);

    plat::DbEdit *EdCustNo = nullptr;
    plat::DbEdit *EdCustName = nullptr;
    plat::DbEdit *EdAddr = nullptr;
    plat::DbEdit *EdTelno = nullptr;
    plat::DbEdit *EdFax = nullptr;
    plat::DbEdit *EdLinkMan = nullptr;
    plat::DbEdit *EdEmail = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    plat::DbEdit *EdPayAmt = nullptr;
    plat::DbEdit *EdConAmt = nullptr;
    plat::DbEdit *EdTolAmt = nullptr;
    plat::DbEdit *EdCreateDate = nullptr;
    plat::DbEdit *EdCreater = nullptr;
    plat::DbComboBox *CbPayWay = nullptr;  // 现金 0, 月结 1
    plat::DbEdit *EdPayDay = nullptr;
    plat::DbComboBox *CbCType = nullptr;   // 合同客户 0, 临时客户 1

    void bindFields();
    bool DoSave(QString &Err) override;
    void DisplayInfo() override;
};

// Shows the customer editor modally on the list's data set (one editor, created on first
// use). True when it was closed with OK.
bool doCustomerEd(plat::ClientDataSet *DataSet);
