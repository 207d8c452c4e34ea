// TFmDepartsEd: the record editor of the department list. It edits the list's current row
// in place and saves with the base editor's save (table "depart", key "departid").
#pragma once

#include "BillBaseFm.h"

class QLabel;
namespace plat {
class DbEdit;
class DbCheckBox;
}

class TFmDepartsEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmDepartsEd(QWidget *parent = nullptr);

    plat::DbEdit *EdDepartId = nullptr;
    plat::DbEdit *EdCName = nullptr;
    plat::DbEdit *EdEName = nullptr;
    plat::DbEdit *EdPrincipal = nullptr;
    plat::DbEdit *EdTel = nullptr;
    plat::DbCheckBox *CkStock = nullptr;
    plat::DbEdit *EdCreater = nullptr;
    plat::DbEdit *EdCreateTime = nullptr;
    QLabel *LabNote = nullptr;

    // Binds the editors to the data set being edited.
    void bindFields();
};

// Shows the department editor modally on the list's data set (one editor at a time,
// created on first use and freed when it closes). Returns true.
bool DepartsEdit(plat::ClientDataSet *DataSet);
