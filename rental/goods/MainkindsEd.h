// TFmMainKindsEd: the editor of one goods kind; it saves with the base editor's save
// (table "Mainkinds", key "kindid").
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DbEdit;
class DbCheckBox;
}

class TFmMainKindsEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmMainKindsEd(QWidget *parent = nullptr);

    plat::DbEdit *EdKindId = nullptr;
    plat::DbEdit *EdKindName = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    plat::DbCheckBox *CkUse = nullptr;

    void bindFields();
};

// Shows the kind editor modally on the list's data set (one editor at a time). Returns true.
bool MainkindsEdit(plat::ClientDataSet *DataSet);
