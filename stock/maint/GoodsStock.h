// TFmGoodsStock: the stock layers by warehouse and goods, summed per goods category.
// A storekeeper with the privileged right adjusts a layer's date or price and has
// layers recalculated; the data check and repair window opens from here.
#pragma once

#include "BaseQuery.h"
#include "GoodsStockRules.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
namespace plat {
class DataGrid;
}

class TFmGoodsStock : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmGoodsStock(QWidget *parent = nullptr);

    QLineEdit *edDeptid = nullptr, *edDeptName = nullptr, *edKindId = nullptr, *edKindName = nullptr,
              *EdGoodsName = nullptr, *EdGoodsId = nullptr;
    QPushButton *BtnDept = nullptr, *BtnKind = nullptr, *BtnGoods = nullptr, *BtnDate = nullptr, *BtnPrice = nullptr;
    QCheckBox *ck = nullptr;
    QButtonGroup *rd = nullptr;
    QTabWidget *Pages = nullptr;
    plat::ClientDataSet *Ads2 = nullptr;
    plat::DataGrid *DbgGoodStock = nullptr, *Dbg2 = nullptr;
    QProgressBar *Progress = nullptr;
    plat::Action *ActReCalc = nullptr, *ActReCalcCur = nullptr, *ActRepair = nullptr;

    pellure::LayerFilter filter() const;
    void ActQueryDataExecute() override;
    void adjustDate();
    void changePrice();
    void reCalcAll();
    void reCalcCurrent();
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActExportDataExecute() override;

protected:
    void onCreate() override;
    void onClose(plat::CloseAction &action) override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    // The corrections change stock values: only with the privileged right.
    bool mayCorrect();
    bool reCalc(const QString &deptId, const QString &goodsId, const QString &unit);
    void addReportVariables();
    void applyZeroFilter();
    int level() const;
};
