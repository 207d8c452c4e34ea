// TFmIncmExpQ: the register finder. Conditions on dates, customer, drawer, direction and
// category; the detail action opens the register at the chosen row.
#pragma once

#include "BaseQuery.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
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
    QButtonGroup *RgFlag = nullptr; // 0 收入, 1 支出, 2 全部
    plat::DataGrid *DbgResult = nullptr;

    QString querySql() const;

    void ActQueryDataExecute() override;
    void ActViewDetailExecute() override;

protected:
    void onShow() override;
};
