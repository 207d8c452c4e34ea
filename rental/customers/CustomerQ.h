// TFmCustomerQ: the customer finder. Conditions on number, name, address, telephone,
// contact, remark and the way of settling; the detail action opens the customer window at
// the chosen customer.
#pragma once

#include "BaseQuery.h"

class QButtonGroup;
class QLineEdit;
namespace plat {
class DataGrid;
}

class TFmCustomerQ : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmCustomerQ(QWidget *parent = nullptr);

    QLineEdit *EdCustNo = nullptr;
    QLineEdit *EdCustName = nullptr;
    QLineEdit *EdAddr = nullptr;
    QLineEdit *EdTelno = nullptr;
    QLineEdit *EdLinkMan = nullptr;
    QLineEdit *EdRemark = nullptr;
    QButtonGroup *RgPayWay = nullptr; // 0=现金, 1=月结, 2=全部
    plat::DataGrid *DbgResult = nullptr;

    // The statement the conditions give.
    QString querySql() const;

    void ActQueryDataExecute() override;
    void ActViewDetailExecute() override;

protected:
    void onShow() override;
};
