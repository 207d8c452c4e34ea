// TFmStatGoodsinoutDtl: the goods movement ledger. The journal rows of a period as
// receipts and issues, and the period balances; a row drills into its document, a
// balance into the goods' own ledger.
#pragma once

#include "common/StatWindow.h"
#include "LedgerQueries.h"

class CodeNameBox;
class GoodsNumbersBox;
class QCheckBox;
class QComboBox;

class TFmStatGoodsinoutDtl : public TFmStatBase
{
    Q_OBJECT
public:
    explicit TFmStatGoodsinoutDtl(QWidget *parent = nullptr);

    CodeNameBox *Supplier = nullptr, *Category = nullptr, *Warehouse = nullptr;
    QComboBox *cmbKind = nullptr;
    GoodsNumbersBox *Goods = nullptr;
    QCheckBox *ckAmt = nullptr, *ckZero = nullptr;
    plat::ClientDataSet *AdsStockOut = nullptr, *AdsStock = nullptr;
    plat::DataGrid *DbgIn = nullptr, *DbgOut = nullptr, *DbgStock = nullptr;

    dravik::LedgerFilter filter() const;
    void ActQueryDataExecute() override; // the page shown
    void readPage(int page);
    // Double click on the current row of a page.
    void drillDown(int page);
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActExportDataExecute() override;

protected:
    void onCreate() override;
    void onShow() override;

private:
    void pageShown(int page);
    void finishPages();
    void addReportVariables();
    bool m_shown = false;
};
