// The goods movement ledger: the journal rows of one goods item, optionally for one
// warehouse, one direction and a date range, with the in/out balance.
#pragma once

#include "BaseQuery.h"
#include "interfaces/PickerIntf.h"
#include "PickerSql.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
namespace plat {
class DataGrid;
}

class TFmQryGoodsinoutEx : public TBaseQueryFrm, public IQryGoodsinout
{
    Q_OBJECT
public:
    explicit TFmQryGoodsinoutEx(QWidget *parent = nullptr);

    void QryGoodsinout(const QString &GoodsId, const QString &DeptId) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IQryGoodsinout>(this, iid, out) || TBaseQueryFrm::QueryInterface(iid, out);
    }

    QLineEdit *EdGoods = nullptr, *EdDept = nullptr;
    QPushButton *BtnGoods = nullptr, *BtnDept = nullptr;
    QLabel *LbGoodsName = nullptr, *LbDeptName = nullptr, *LbBalance = nullptr;
    QButtonGroup *RgDir = nullptr;  // 0 全部, 1 入库, 2 出库
    QCheckBox *CkDt1 = nullptr, *CkDt2 = nullptr;
    QDateEdit *Dt1 = nullptr, *Dt2 = nullptr;
    plat::DataGrid *DBGridEh1 = nullptr;

    void ActQueryDataExecute() override;
    void chooseGoods();
    void chooseDept();

protected:
    void onShow() override;

private:
    // Footer rows under the goods name, quantity and amount: receipts, issues, balance.
    void showBalanceFooter(const ormalt::LedgerBalance &b);
};
