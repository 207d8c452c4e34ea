// TFmProviderEd: the record editor of the supplier file; saves with the base save.
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DbEdit;
class DbCheckBox;
}

class TFmProviderEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmProviderEd(QWidget *parent = nullptr);

    plat::DbEdit *EdProvNo = nullptr;
    plat::DbEdit *EdProvCName = nullptr;
    plat::DbEdit *EdProvEName = nullptr;
    plat::DbEdit *EdBank = nullptr;
    plat::DbEdit *EdAccountNo = nullptr;
    plat::DbEdit *EdLinkMan = nullptr;
    plat::DbEdit *EdMgrName = nullptr;
    plat::DbEdit *EdPostCode = nullptr;
    plat::DbEdit *EdEMail = nullptr;
    plat::DbEdit *EdAddress = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    plat::DbCheckBox *CkUse = nullptr;

    void bindFields();
};

// Shows the supplier editor modally on the list's data set, saving to TableName.
bool ProvidersEdit(plat::ClientDataSet *DataSet, const QString &TableName);
