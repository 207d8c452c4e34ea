// TFmGoodsEd: the editor of one goods item. New ids come from the bill-number service
// ("BGOODS") while "自动" is ticked; similar names are pointed out (a warning only); a
// taken id stops the save. Changing an existing goods item's id moves every row that names
// it to the new id, and changing its unit gives all its rows the new unit, in one
// transaction after the item's own changes are saved.
#pragma once

#include "BillBaseFm.h"

class QCheckBox;
class QPushButton;
class QToolButton;
class QLabel;
namespace plat {
class DbEdit;
class DbNumberEdit;
class DbComboBox;
class DbCheckBox;
class DbImage;
}

class TFmGoodsEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmGoodsEd(QWidget *parent = nullptr);

    plat::DbEdit *EdGoodsid = nullptr;
    QCheckBox *ckAuto = nullptr;          // "自动"
    plat::DbComboBox *CbUnit = nullptr;
    plat::DbEdit *EdGoodsKind = nullptr;
    QToolButton *BtnKind = nullptr;
    plat::DbEdit *EdKindName = nullptr;
    plat::DbEdit *EdCName = nullptr;
    plat::DbEdit *EdEName = nullptr;
    plat::DbEdit *EdPym = nullptr;
    plat::DbEdit *EdBarCode1 = nullptr;
    plat::DbEdit *EdBarCode2 = nullptr;
    plat::DbEdit *EdSpecs = nullptr;
    plat::DbEdit *EdPdcaddr = nullptr;
    plat::DbComboBox *CbMakeName = nullptr;
    plat::DbNumberEdit *EdMaxPchPrice = nullptr;
    plat::DbNumberEdit *EdMaxStock = nullptr;
    plat::DbNumberEdit *EdMinStock = nullptr;
    plat::DbNumberEdit *EdPeriod1 = nullptr; // hidden
    plat::DbNumberEdit *EdPeriod2 = nullptr;
    plat::DbNumberEdit *EdPeriod3 = nullptr;
    plat::DbCheckBox *CkBoy = nullptr;
    plat::DbCheckBox *CkUse = nullptr;
    plat::DbCheckBox *CkYH = nullptr;
    plat::DbCheckBox *CkPasuePur = nullptr; // hidden
    plat::DbEdit *EdRemark = nullptr;
    plat::DbEdit *EdCreateTime = nullptr;
    plat::DbEdit *EdCreater = nullptr;
    plat::DbImage *ImgGoods = nullptr;
    QPushButton *BtnAddPicture = nullptr;   // "增加图片"
    QPushButton *BtnClearPicture = nullptr; // "清除"

    void bindFields();
    // True with Msg listing them when goods are named Name or end with it.
    bool ExistsGoodsName(const QString &Name, QString &Msg);
    // True with Msg listing it when a goods item has this id.
    bool ExistsGoodsid(const QString &Id, QString &Msg);
    // Leaving the name: points out goods of the same or a similar name.
    void doCheckGoods();
    void FillGoodsUnit(const QString &Unit);
    void BtnKindClick();
    void addPicture();
    void clearPicture();
    bool DoSave(QString &Err) override;

protected:
    void onShow() override;

private:
    void fillUnits();
    void numberNewRecord();

    QMetaObject::Connection m_stateWatch;
    QString m_checkedName;
};

// Shows the goods editor modally on the list's data set (table TableName, key "Goodsid").
bool GoodsEdit(plat::ClientDataSet *DataSet, const QString &TableName);
