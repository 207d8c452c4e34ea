// TFmStockOut: goods issued from a warehouse to a department, optionally for a pump truck.
// Lines are priced from the stock layers the cost method takes first; the window warns
// when the warehouse holds less of the goods than the document's lines ask, checks the truck
// number at save and, before the audit, offers to correct prices that differ from the layers'.
#pragma once

#include "StockBill.h"

class TFmStockOut : public TFmStockBill
{
    Q_OBJECT
public:
    explicit TFmStockOut(QWidget *parent = nullptr);

    // False, with the warning, when the warehouse's layers of the goods (at any price) hold less
    // than qty; a code that names no goods is not checked (true).
    bool CheckGoodsQty(const QString &deptId, const QString &goodsId, double qty, const QString &unit);
    // What the document's lines of the goods and unit ask together (quantities cut to 2 decimals).
    double AskedOf(const QString &goodsId, const QString &unit) const;
    bool CheckCar(const QString &carNo);
    bool PrepareSave() override;
    void ActAuditExecute() override;
    // After the booking: when the cost the layers gave differs from the document's amount,
    // says by how much and why (the issue is costed layer by layer, the line price is a proposal).

protected:
    void GoodsResolved(const QString &goodsId, plat::ClientDataSet &goodsRow) override;
    void AmountChanged() override;
};
