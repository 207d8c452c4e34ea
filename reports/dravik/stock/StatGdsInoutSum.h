// TFmStatGdsInoutSum: the in/out summary. Opening, receipts, issues and closing per
// goods of a period (from the server's per-connection work table), and the same by
// goods category.
#pragma once

#include "common/StatWindow.h"
#include "LedgerQueries.h"

class CategoryLevelBox;
class CodeNameBox;
class GoodsNumbersBox;

class TFmStatGdsInoutSum : public TFmStatBase
{
    Q_OBJECT
public:
    explicit TFmStatGdsInoutSum(QWidget *parent = nullptr);

    CodeNameBox *Warehouse = nullptr, *Category = nullptr; // the category box is hidden
    GoodsNumbersBox *Goods = nullptr;
    CategoryLevelBox *Level = nullptr;
    plat::ClientDataSet *Ads1 = nullptr;
    plat::DataGrid *DbgGoodsInout = nullptr, *dbg1 = nullptr;
    plat::Action *ActRepair = nullptr; // "&R修复数据"

    dravik::SummaryFilter filter() const;
    void ActQueryDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActExportDataExecute() override;

protected:
    void onCreate() override;

private:
    void readSummary();
    void addReportVariables();
};
