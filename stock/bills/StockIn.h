// TFmStockIn: goods received into a warehouse, usually imported from a purchase order. Its
// audit books the receipt on the server and then moves the order to complete (after a yes)
// or partly received and records what arrived.
#pragma once

#include "StockBill.h"

class TFmStockIn : public TFmStockBill
{
    Q_OBJECT
public:
    explicit TFmStockIn(QWidget *parent = nullptr);

    TxAction *ActImportPur = nullptr;
    // The ordered total quantity of the order last imported in this window.
    double FPurQty = 0;

    // Copies the chosen lines of an order (all when all is set) into the receipt in place
    // of its lines, with the order's warehouse and supplier.
    void ImportPurchase(const QString &orderNo, const QString &deptId, const QString &deptName, const QString &provNo,
                        const QString &provName, bool all, plat::ClientDataSet &orderLines, const QStringList &itemNos,
                        double orderQty);
    void ActImportPurExecute();

    bool Audit(const QString &Sql, QString &Err) override;
    bool UnAudit(const QString &Sql, QString &Err) override;
    // The imported order's arrival and state after this receipt's audit or unaudit.
    void OrderFollowsReceipt(bool audited);
    // Writes the order's arrival from its audited receipts and reads back the quantity arrived
    // (PurQty), the order's state and whether every one of its lines has arrived; false, the
    // user told, when the write fails.
    bool RefreshOrderArrival(const QString &order, double &arrivedQty, int &state, bool &everyLineArrived);
    // What is still missing of each line of an order (its lines in *lines when given).
    QList<pellure::Missing> MissingOfOrder(const QString &orderNo, QList<pellure::OrderLine> *lines);
    void Displayinfo() override;

protected:
    void NewMaster(plat::ClientDataSet &master) override;
    void GoodsResolved(const QString &goodsId, plat::ClientDataSet &goodsRow) override;
};
