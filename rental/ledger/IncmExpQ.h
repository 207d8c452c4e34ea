// TFmIncmExpQ: the register finder. Conditions on dates, customer, drawer, direction and
// category (customer, drawer and category filled by their pickers); the detail action
// opens the register at the chosen row.
#pragma once

#include "BaseQuery.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
namespace plat {
class DataGrid;
}

class TFmIncmExpQ : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmIncmExpQ(QWidget *parent = nullptr);

    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;
    QLineEdit *EdCustName = nullptr;
    QLineEdit *EdDrawer = nullptr;
    QLineEdit *EdItemNo = nullptr;
    QToolButton *BtnCustName = nullptr, *BtnDrawer = nullptr, *BtnItemNo = nullptr;
    QButtonGroup *RgFlag = nullptr; // 0 收入, 1 支出, 2 全部
    plat::DataGrid *DbgResult = nullptr;

    QString querySql() const;

    void ActQueryDataExecute() override;
    void ActViewDetailExecute() override;
    // The pickers: the customer's name, the employee's name, the category's code.
    void pickCustomer();
    void pickDrawer();
    void pickCategory();

protected:
    void onShow() override;
};
