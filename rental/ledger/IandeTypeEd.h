// TFmIandeTypeEd: the record editor of the income and expense categories. A category in use
// keeps its code; the kind is chosen from the two of the list's tree.
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DbEdit;
class DbRadioGroup;
}

class TFmIandeTypeEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmIandeTypeEd(QWidget *parent = nullptr);

    plat::DbEdit *EdItemNo = nullptr;
    plat::DbEdit *EdTypeName = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    plat::DbRadioGroup *RgType = nullptr;

    void bindFields();
    bool DoSave(QString &Err) override;
};

// Shows the category editor modally on the list's data set; always true.
bool IandeTypeEdit(plat::ClientDataSet *DataSet);
