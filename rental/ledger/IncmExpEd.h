// TFmIncmExpEd: the editor of one register row. A row's direction follows its category,
// picked or typed: an unknown code is refused rather than saved without a direction.
// Collections and prepayments are changed only by the collection window.
#pragma once

#include "BillBaseFm.h"

class QLabel;
class QWidget;
namespace plat {
class DbEdit;
class DbButtonEdit;
class DbDateTimeEdit;
class DbNumberEdit;
class DbComboBox;
}

class TFmIncmExpEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmIncmExpEd(QWidget *parent = nullptr);

    QWidget *PanelInput = nullptr;
    plat::DbDateTimeEdit *EdFdate = nullptr;
    plat::DbButtonEdit *EdItemNo = nullptr;
    plat::DbEdit *EdTypeName = nullptr;
    plat::DbNumberEdit *EdAmt = nullptr;
    QLabel *LabPayee = nullptr;
    plat::DbComboBox *CbPayee = nullptr;
    QLabel *LabDrawer = nullptr;
    plat::DbComboBox *CbDrawer = nullptr;
    plat::DbEdit *EdRemark = nullptr;

    void bindFields();
    // Shows the payee for income, the drawer for expense.
    void showPerson(int iFlag);
    void pickCategory(plat::ClientDataSet &row);

    bool DoSave(QString &Err) override;
    void DisplayInfo() override;

protected:
    void FillLists() override;

private:
    // Sets TypeName and iFlag from the category the row names; false when there is none.
    bool resolveCategory(plat::ClientDataSet *ds);
};

// Shows the register editor modally on the list's data set (one editor, created on first
// use). True when it was closed with OK.
bool doIncmExpEd(plat::ClientDataSet *DataSet, const QString &TableName);
