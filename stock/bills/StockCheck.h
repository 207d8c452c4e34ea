// TFmStockCheck: the count of one warehouse. A new count is saved at once and its lines
// are generated on the server from the stock layers (or from every active goods item);
// the user enters counted quantities and prices, the differences follow, and the audit
// books them. Counts cannot be unaudited and lines are not added by hand.
#pragma once

#include "StockBill.h"

class QLineEdit;

class TFmStockCheck : public TFmStockBill
{
    Q_OBJECT
public:
    explicit TFmStockCheck(QWidget *parent = nullptr);

    QLineEdit *EdSearch = nullptr;
    QString FDeptId;
    bool FAllGoods = false;

    void ActNewExecute() override;
    void ActInsertSubExecute() override {}
    bool NewCheckDtl(const QString &billNo, const QString &deptId, bool allGoods);
    void SearchTyped(const QString &text);
    void SearchEntered();
    bool PrepareSave() override;
    void LoadDbgridProperty() override;

protected:
    void NewMaster(plat::ClientDataSet &master) override;
    void countChanged(bool priceFirst);
    // Refuses (told, aborted) a counted quantity and price that make the current line a loss
    // at another price than its book price.
    void refuseLossPrice(double countedQty, double countedPrice);
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The statements that generate a count's lines: one line per stock layer of the
// warehouse, and with allGoods one zero line for each active goods item it does not hold.
QString newCheckDtlSql(const QString &billNo, const QString &deptId, bool allGoods);
