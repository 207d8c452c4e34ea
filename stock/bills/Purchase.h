// TFmPurchase: what is to be bought from a supplier for a warehouse. It has no stock
// effect; each line shows the goods' stock limits, the stock on hand and the three latest
// receipt prices as a buying aid. The order's state is set by receipts or by hand.
#pragma once

#include "StockBill.h"

class QLabel;
class QToolButton;

class TFmPurchase : public TFmStockBill
{
    Q_OBJECT
public:
    explicit TFmPurchase(QWidget *parent = nullptr);

    QLabel *LblState = nullptr;
    plat::DbComboBox *CbState = nullptr; // the state, read only
    QToolButton *BtnState = nullptr;

    // The "<<" button: asks for a state 0..3 (the prompt refuses anything else, "输入不正确") and
    // writes it.
    void ChangeState();
    // Writes the state 0..3 of the order shown.
    void ApplyState(int state);
    void ShowState();

    bool Audit(const QString &Sql, QString &Err) override;
    bool UnAudit(const QString &Sql, QString &Err) override;

protected:
    void NewMaster(plat::ClientDataSet &master) override;
    void NewLine(plat::ClientDataSet &lines) override;
    void GoodsResolved(const QString &goodsId, plat::ClientDataSet &goodsRow) override;
};

// A price as short as it can be written: 155, 7.2, 880.125.
QString shortPrice(double price);
