// TFmExpStructEmpEd: the editor of one wage item. Its save changes the item's column of
// table wage (add, alter or rename) together with the caption row in one server
// transaction, and saves the dictionary row only after that succeeded.
#pragma once

#include "BillBaseFm.h"

class QLabel;
class QPushButton;
namespace plat {
class DbEdit;
class DbNumberEdit;
class DbCheckBox;
class DbRadioGroup;
class DbMemo;
}

class TFmExpStructEmpEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmExpStructEmpEd(QWidget *parent = nullptr);

    plat::DbEdit *EdTableCName = nullptr;
    plat::DbEdit *EdTableEName = nullptr;
    plat::DbEdit *EdColumnEName = nullptr;
    plat::DbEdit *EdColumnCName = nullptr;
    plat::DbNumberEdit *EdColumnLen = nullptr;
    plat::DbNumberEdit *EdColumnPoint = nullptr;
    plat::DbRadioGroup *RgColumnType = nullptr;
    plat::DbEdit *EdColumnVals = nullptr;
    plat::DbEdit *EdFormats = nullptr;
    plat::DbNumberEdit *EdDispEQNo = nullptr;
    plat::DbNumberEdit *EdCalcEqNo = nullptr;
    plat::DbMemo *EdExpress = nullptr;
    plat::DbRadioGroup *RgInputType = nullptr;
    plat::DbCheckBox *CkbeInput = nullptr;
    plat::DbCheckBox *CkBClear = nullptr;
    QPushButton *BtnExpress = nullptr; // "公式编辑"

    void bindFields();
    // Enables length, decimals, format and pick list as the chosen type allows.
    void updateTypeControls();
    void BtnExpressClick();
    bool DoSave(QString &Err) override;

protected:
    void onShow() override;

private:
    // Sends one batch in a server transaction; "保存列失败!\r\n" + the server's text in Err.
    bool sendColumnBatch(const QString &sql, QString &Err);
};

// Shows the item editor modally on the list's data set (table "sysFields", key "fieldid").
bool ExpEdit(plat::ClientDataSet *DataSet);
