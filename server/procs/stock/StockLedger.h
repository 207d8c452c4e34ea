// StockLedger: the stock costing engine. Keeps the stock layers (GoodsStock) of each
// warehouse, goods and unit: a receipt adds a layer at its price, an issue takes quantity out
// of the layers in the order of the company's cost method and costs it at their prices. Every
// change is written to an undo log (StockAuditLog) under the booking document, so that undoing
// a document puts back exactly what it changed: consumed layers return with their numbers,
// dates and prices; layers it created go away, unless stock has been issued from them since.
//
// All arithmetic is fixed point (Fixed.h). The ledger runs on the caller's connection and
// transaction; it raises SqlError with a text for the user and leaves undoing a half-done
// booking to the caller's savepoint.
#pragma once

#include "Fixed.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

struct sqlite3;

namespace zentor::stock {

class Statement;

// One warehouse, goods and unit.
struct StockKey
{
    QString deptid;
    QString goodsid;
    QString unit;
};

// The document line a change is booked under (the undo log's owner).
struct Booking
{
    QString billKind;   // "StockIn", "StockOut", ...
    QString billNo;
    int itemNo = 0;
};

enum class CostMethod { OldestFirst = 0, NewestFirst = 1, OldestFirstPricedProposal = 2 };

// Movement kinds of a change of value without a change of quantity (a layer's price changed,
// a repair): a rise books into stock, a fall out of it, each a journal row of quantity 0 with
// the difference as its amount and cost, so that the journal and the layers keep the same value.
constexpr int kValueRiseKind = 9;
constexpr int kValueFallKind = 24;

// Writes the journal row of a value change of the key's layers (nothing for no difference),
// dated `date` (canonical text; now when empty) or, when that lies in a closed month, at the
// start of the first open month.
void bookValueChange(sqlite3 *db, const StockKey &key, Money difference, const QString &reference,
                     const QString &date = QString());

// The one rule for a layer's value, shared by the value repair, the recalculation and the
// month-end: every layer is worth its quantity × price (a layer holding nothing goes), and the
// journal takes the difference between its balance and the layers, so the two agree again.
// A key whose layers hold another quantity than the journal is left untouched (false), or
// refused with SqlError naming it when refuseQuantityDifference is set.
bool settleLayers(sqlite3 *db, const StockKey &key, const QString &reference, bool refuseQuantityDifference);

// The keys with a layer whose value is not quantity × price, or that holds nothing.
QList<StockKey> keysWithSpoiledLayers(sqlite3 *db);

class StockLedger
{
public:
    StockLedger(sqlite3 *db, CostMethod method);
    ~StockLedger();
    StockLedger(const StockLedger &) = delete;
    StockLedger &operator=(const StockLedger &) = delete;

    // Takes qty worth exactly `value` into stock, dated `date` (canonical text): the value a
    // document shows, which need not be qty × a price of 4 decimals (3 at 10.00). Every layer
    // stays worth its quantity × its price: the quantity goes in as one layer at the price
    // the value gives, cut to 4 decimals, and, where that leaves a remainder, the part of it
    // that carries the remainder as a second layer one ten-thousandth dearer
    // (3 at 10.00: 2 at 3.3333 and 1 at 3.3334). Returns the value.
    Money receive(const Booking &booking, const StockKey &key, const QString &date, Quantity qty, Money value);

    // Takes qty out of the key's layers; returns the cost taken. Raises SqlError naming the
    // goods, the warehouse and both quantities when the layers hold less than qty.
    Money issue(const Booking &booking, const StockKey &key, Quantity qty);

    // A count's loss: takes qty out of one layer, the one the count line was counted on,
    // whatever the cost method, worth what the line shows: qty × the layer's price to the four
    // decimals of a line's amount. What stays in the layer stays worth its quantity × its
    // price, as receive() would book its value: the part at the layer's price keeps the
    // layer's number, the rest lies beside it one ten-thousandth apart (4 @ 3.3334 losing 0.42
    // shows 1.4000 and keeps 3.30 @ 3.3334 and 0.28 @ 3.3335). A layer lost whole goes with
    // its whole value, digits beyond the line's four included (0.68 @ 1.9723 is 1.341164): the
    // count changes no layer it does not count, and the line's journal row keeps those digits
    // as its cost. Returns the value the layer lost. Raises SqlError when the layer is not the
    // key's or holds less than qty.
    Money loseFromLayer(const Booking &booking, const StockKey &key, qint64 stkno, Quantity qty);

    // Quantity the key's layers hold.
    Quantity available(const StockKey &key);

    // Whether anything is logged under the document.
    bool hasLog(const QString &billKind, const QString &billNo);

    // Reverses every change logged under the document, newest first, and forgets the log.
    // Raises SqlError "物品[%s]已出库,不能反审核!" when a layer the document created has been
    // issued from since.
    void undo(const QString &billKind, const QString &billNo);

private:
    // The rows one document line writes share its booking and key: their texts are made into
    // the statements' UTF-8 once a line, not once a row.
    struct LineRows
    {
        LineRows(const Booking &b, const StockKey &k);
        const Booking &booking;
        QByteArray billKind, billNo, deptid, goodsid, unit;
    };
    struct Layer
    {
        qint64 stkno = 0;
        QByteArray date;
        UnitPrice price;
        Quantity qty;
        Money amount;
    };
    std::optional<Layer> layerOf(const LineRows &line, qint64 stkno);
    // Takes qty worth `value` out of a layer; what stays is worth the rest, as receive() books it.
    void takeKeepingWorth(const LineRows &line, const Layer &layer, Quantity qty, Money value);
    qint64 nextLayerNumber();
    void addLayer(const LineRows &line, const QByteArray &date, Quantity qty, UnitPrice price);
    // Takes qty (valued amount) out of a layer that held layerQty worth layerAmount, and logs it.
    void consume(const LineRows &line, qint64 stkno, const QByteArray &date, UnitPrice price, Quantity layerQty,
                 Money layerAmount, Quantity qty, Money amount);
    void log(const LineRows &line, qint64 stkno, bool created, const QByteArray &date, UnitPrice price, Quantity qty,
             Money amount);
    Statement &prepared(std::unique_ptr<Statement> &slot, const char *sql);

    sqlite3 *m_db;
    CostMethod m_method;
    qint64 m_nextStkno = 0;
    std::unique_ptr<Statement> m_insertLayer, m_updateLayer, m_deleteLayer, m_selectLayer, m_layersOldest,
        m_layersNewest, m_available, m_insertLog;
};

} // namespace zentor::stock
