// TFmNewStockCheck: asks which warehouse a new stock count covers and whether it lists
// only the goods in stock there or every active goods item.
#pragma once

#include "BaseFm.h"

class QLineEdit;
class QRadioButton;
class QToolButton;
class QPushButton;

class TFmNewStockCheck : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmNewStockCheck(QWidget *parent = nullptr);

    QLineEdit *EdDeptId = nullptr;
    QToolButton *BtnDept = nullptr;
    QLineEdit *EdDeptName = nullptr;
    QRadioButton *RbStock = nullptr;
    QRadioButton *RbAllGoods = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // 确定: a warehouse chosen closes the dialog; none is refused, the dialog staying.
    void BtnOkClick();
    void LookUpDept();
};

// True with the warehouse and the option when the user confirmed a warehouse.
bool NewCheck(QString &DeptId, bool &AllGoods);
