/*
 * Keeps the stock layers in GoodsStock in step with each booking and records every change in
 * StockAuditLog under the document line, so that undo can reverse a document's changes. A receipt
 * splits its value over at most two layers one ten-thousandth apart in price, so each layer stays
 * worth quantity × price. An issue walks the key's layers oldest or newest first, gathers what it
 * would take and only then consumes it. A count's loss takes from one named layer and re-splits
 * what stays. The free functions settle a key's layer values against the GoodsInout journal and
 * book any value difference there as a row without quantity.
 */
#include "StockLedger.h"

#include "StockSql.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <iterator>

namespace zentor::stock {

namespace {

// Layers of one key that hold stock, in the order they are taken.
constexpr const char *kLayersOldest =
    "select stkno, FDate, Price, Qty, Amount from GoodsStock"
    " where Goodsid=?1 and Deptid=?2 and ifnull(Unit,'')=?3 collate TCI and Qty>0 order by FDate, stkno";
constexpr const char *kLayersNewest =
    "select stkno, FDate, Price, Qty, Amount from GoodsStock"
    " where Goodsid=?1 and Deptid=?2 and ifnull(Unit,'')=?3 collate TCI and Qty>0 order by FDate desc, stkno desc";

// The value qty takes out of a layer: a layer taken whole gives its whole value, so nothing
// is left over by rounding or by a value edited by hand.
Money valueTaken(Quantity layerQty, Money layerAmount, Quantity qty, UnitPrice price)
{
    // Example: a layer of 3 @ 3.3333 holding 10.0000 gives 10.0000 when taken whole, but 2 of it
    // give 6.6666.
    return qty == layerQty ? layerAmount : qty * price;
}

// A quantity worth a value, as layers hold it: a hundredth of quantity at a ten-thousandth of
// price is a millionth of value, so the value over the quantity, cut, leaves fewer millionths
// than the quantity has hundredths, and that many hundredths one ten-thousandth dearer carry
// them. The cheaper part first; either part may be empty.
struct PricedPart
{
    Quantity qty;
    UnitPrice price;
};
// qty must hold at least one hundredth, since the division below is by its hundredths; receive
// checks this, and takeKeepingWorth calls it only with a nonzero rest. The parts always add back
// to value: (h−c)·low + c·(low+1) = h·low + c.
std::array<PricedPart, 2> splitAtPrices(Quantity qty, Money value)
{
    // Example: 3 at 10.00 is 300 hundredths and 10,000,000 millionths, so low is 33333 (3.3333)
    // and carried is 100, giving 2.00 @ 3.3333 and 1.00 @ 3.3334, together 6.6666 + 3.3334.
    // carried is a remainder, so it stays below qty.hundredths and the first part is never
    // negative.
    const qint64 low = value.millionths / qty.hundredths;
    const qint64 carried = value.millionths - low * qty.hundredths;
    return {{{Quantity{qty.hundredths - carried}, UnitPrice{low}}, {Quantity{carried}, UnitPrice{low + 1}}}};
}

} // namespace

void bookValueChange(sqlite3 *db, const StockKey &key, Money difference, const QString &reference, const QString &when)
{
    // A zero difference writes no journal row.
    if (difference.isZero())
        return;
    QString date = when.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : when;
    const QString closed = closedMonth(db);
    // A date in or before the month closedMonth returns is moved to the first day of the month
    // after it, so the row never falls in a closed month.
    if (!closed.isEmpty() && monthOf(date) <= closed)
        date = monthStart(nextMonth(closed));
    // The sign picks the kind, rise or fall, and the row always carries the absolute difference:
    // −0.0004 becomes a fall row of 0.0004.
    const bool rise = difference.millionths > 0;
    // The value moved is the row's amount as well as its cost: a list of the journal's
    // amounts adds up to the balances.
    Statement st(db, "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo)"
                     " values(?1,?2,?3,?4,?5,0,0,?6,0,?6,?7)");
    st.bind(1, date).bind(2, key.goodsid).bind(3, key.unit).bind(4, key.deptid);
    st.bind(5, rise ? kValueRiseKind : kValueFallKind);
    st.bind(6, Money{rise ? difference.millionths : -difference.millionths}.toDouble());
    // Only the first 20 characters of the reference are stored in pBillNo.
    st.bind(7, reference.left(20));
    st.run();
}

bool settleLayers(sqlite3 *db, const StockKey &key, const QString &reference, bool refuseQuantityDifference)
{
    // This is the key's journal balance: the quantity to two decimals and the cost to six, each
    // row signed by STOCK_DIRECTION.
    Statement journal(db, "select round(sum(" STOCK_DIRECTION "*g.Qty),2), round(sum(" STOCK_DIRECTION "*g.CostAmt),6)"
                          " from GoodsInout g" STOCK_KIND_JOIN
                          " where g.Goodsid=?1 and g.Deptid=?2 and ifnull(g.Unit,'')=?3 collate TCI");
    journal.bind(1, key.goodsid).bind(2, key.deptid).bind(3, key.unit);
    // When no row comes back, both the quantity and the value count as zero.
    const bool booked = journal.step();
    const Quantity balance = booked ? Quantity::fromDouble(journal.real(0)) : Quantity{};
    const Money value = booked ? Money::fromDouble(journal.real(1)) : Money{};
    journal.reset();
    // Every layer of the key is read, with no filter on quantity, so held is compared on the same
    // rows the loop below rewrites.
    Statement layers(db, "select stkno, Qty, Price, Amount from GoodsStock"
                         " where Goodsid=?1 and Deptid=?2 and ifnull(Unit,'')=?3 collate TCI");
    layers.bind(1, key.goodsid).bind(2, key.deptid).bind(3, key.unit);
    struct Layer { qint64 stkno; Quantity qty; UnitPrice price; Money amount; };
    QList<Layer> rows;
    Quantity held;
    while (layers.step()) {
        rows << Layer{layers.integer(0), Quantity::fromDouble(layers.real(1)), UnitPrice::fromDouble(layers.real(2)),
                      Money::fromDouble(layers.real(3))};
        held += rows.last().qty;
    }
    layers.reset();
    // Values are settled only when the quantities agree. Otherwise the caller chooses between
    // refusing with the message and skipping the key with false.
    if (held != balance) {
        if (refuseQuantityDifference)
            throw SqlError(QStringLiteral("仓库[%1]物品[%2]的库存数量%3与进销存结存%4不符,请先修复数据!")
                               .arg(key.deptid, key.goodsid, held.toText(), balance.toText()));
        return false;
    }
    Statement upd(db, "update GoodsStock set Amount=?2 where stkno=?1");
    Statement del(db, "delete from GoodsStock where stkno=?1");
    Money total;
    // Each layer is set to quantity × price: an empty layer is deleted, and any other layer is
    // rewritten only when its amount differs. total ends as the layers' new value.
    for (const Layer &l : std::as_const(rows)) {
        const Money worth = l.qty * l.price;
        if (l.qty.isZero())
            del.bind(1, l.stkno).run();
        else if (worth != l.amount)
            upd.bind(1, l.stkno).bind(2, worth.toDouble()).run();
        total += worth;
    }
    // Example: the journal value is 6.6670 and the key has one layer of 2 @ 3.3333 holding 6.6670.
    // The layer becomes 6.6666 and a fall of 0.0004 is booked, so the journal and the layers both
    // read 6.6666.
    bookValueChange(db, key, total - value, reference);
    return true;
}

QList<StockKey> keysWithSpoiledLayers(sqlite3 *db)
{
    // Half a millionth apart: the amounts are held to six decimals.
    Statement st(db, "select Deptid, Goodsid, ifnull(Unit,'') from GoodsStock where Qty=0 or abs(Amount-Qty*Price)>=0.0000005"
                     " group by Deptid collate TCI, Goodsid collate TCI, ifnull(Unit,'') collate TCI");
    // Rows are grouped under the TCI collation, so keys that differ only as that collation ignores
    // come back once.
    QList<StockKey> keys;
    while (st.step())
        keys << StockKey{st.text(0), st.text(1), st.text(2)};
    return keys;
}

// The texts are encoded once per line. The booking is held by reference, so the Booking passed in
// must outlive the LineRows, as it does for the local LineRows in each method.
StockLedger::LineRows::LineRows(const Booking &b, const StockKey &k)
    : booking(b), billKind(b.billKind.toUtf8()), billNo(b.billNo.toUtf8()), deptid(k.deptid.toUtf8()),
      goodsid(k.goodsid.toUtf8()), unit(k.unit.toUtf8())
{
}

StockLedger::StockLedger(sqlite3 *db, CostMethod method) : m_db(db), m_method(method) {}

StockLedger::~StockLedger() = default;

// A statement is prepared on first use and kept for the ledger's life. sql is read only the first
// time, so each slot must always be given the same text; m_insertLayer, m_updateLayer and
// m_deleteLayer are reached from several methods with identical texts. Callers reset a cached
// query after stepping it.
Statement &StockLedger::prepared(std::unique_ptr<Statement> &slot, const char *sql)
{
    if (!slot)
        slot = std::make_unique<Statement>(m_db, sql);
    return *slot;
}

qint64 StockLedger::nextLayerNumber()
{
    // Never a number a logged layer had: a consumed layer comes back under its own number.
    if (m_nextStkno == 0) {
        // The starting number is read once per ledger and counted up in memory after that.
        // Example: a highest stkno of 40 in GoodsStock and 57 in StockAuditLog gives 58, then 59.
        Statement st(m_db, "select max(ifnull((select max(stkno) from GoodsStock),0),"
                           " ifnull((select max(stkno) from StockAuditLog),0))");
        st.step();
        m_nextStkno = st.integer(0) + 1;
    }
    return m_nextStkno++;
}

// created marks a layer this line added; otherwise qty and amount are what was taken out of an
// existing layer. The date, price and key are kept so undo can rebuild a layer that was taken
// whole.
void StockLedger::log(const LineRows &line, qint64 stkno, bool created, const QByteArray &date, UnitPrice price,
                      Quantity qty, Money amount)
{
    Statement &st = prepared(m_insertLog,
                             "insert into StockAuditLog(BillKind,BillNo,ItemNo,stkno,bCreated,FDate,Deptid,Goodsid,Unit,"
                             "Price,Qty,Amount) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
    st.bindUtf8(1, line.billKind).bindUtf8(2, line.billNo).bind(3, line.booking.itemNo).bind(4, stkno).bind(5, created ? 1 : 0);
    // An empty date is stored as NULL.
    if (date.isEmpty())
        st.bindNull(6);
    else
        st.bindUtf8(6, date);
    st.bindUtf8(7, line.deptid).bindUtf8(8, line.goodsid).bindUtf8(9, line.unit);
    st.bind(10, price.toDouble()).bind(11, qty.toDouble()).bind(12, amount.toDouble());
    st.run();
}

// The value is quantity × price, which is the rule settleLayers enforces. The layer is logged as
// created so undo can remove it.
void StockLedger::addLayer(const LineRows &line, const QByteArray &date, Quantity qty, UnitPrice price)
{
    const Money value = qty * price;
    const qint64 stkno = nextLayerNumber();
    Statement &st = prepared(m_insertLayer, "insert into GoodsStock(stkno,FDate,Deptid,Goodsid,Unit,Qty,Price,Amount)"
                                            " values(?1,?2,?3,?4,?5,?6,?7,?8)");
    st.bind(1, stkno).bindUtf8(2, date).bindUtf8(3, line.deptid).bindUtf8(4, line.goodsid).bindUtf8(5, line.unit);
    st.bind(6, qty.toDouble()).bind(7, price.toDouble()).bind(8, value.toDouble());
    st.run();
    log(line, stkno, true, date, price, qty, value);
}

// Example: 3 at 10.00 becomes 2 @ 3.3333 and 1 @ 3.3334. 4 at 10.00 leaves the second part empty
// and gives one layer at 2.5000. A value of zero gives one layer at price 0.
Money StockLedger::receive(const Booking &booking, const StockKey &key, const QString &date, Quantity qty, Money value)
{
    // The quantity must be positive and the value not negative; this also keeps splitAtPrices from
    // dividing by zero.
    if (qty.hundredths <= 0 || value.millionths < 0)
        throw SqlError(QStringLiteral("物品[%1]入库数量%2、金额%3不正确!").arg(key.goodsid, qty.toText()).arg(value.toDouble(), 0, 'f', 4));
    const LineRows line(booking, key);
    const QByteArray day = date.toUtf8();
    for (const PricedPart &p : splitAtPrices(qty, value))
        if (!p.qty.isZero())
            addLayer(line, day, p.qty, p.price);
    return value;
}

// Only layers holding more than zero count. A sum over no rows is NULL and reads as zero.
Quantity StockLedger::available(const StockKey &key)
{
    Statement &st = prepared(m_available, "select sum(Qty) from GoodsStock"
                                          " where Goodsid=?1 and Deptid=?2 and ifnull(Unit,'')=?3 collate TCI and Qty>0");
    st.bind(1, key.goodsid).bind(2, key.deptid).bind(3, key.unit);
    const Quantity q = st.step() && !st.isNull(0) ? Quantity::fromDouble(st.real(0)) : Quantity{};
    st.reset();
    return q;
}

Money StockLedger::issue(const Booking &booking, const StockKey &key, Quantity qty)
{
    struct Taken
    {
        qint64 stkno;
        QByteArray date;
        UnitPrice price;
        Quantity layerQty;
        Money layerAmount;
        Quantity qty;
        Money amount;
    };
    const LineRows line(booking, key);
    QList<Taken> taken;
    Quantity left = qty;
    // NewestFirst walks the layers newest first. Every other method, OldestFirstPricedProposal
    // included, walks them oldest first. Layers with the same date are ordered by stkno.
    Statement &layers = m_method == CostMethod::NewestFirst ? prepared(m_layersNewest, kLayersNewest)
                                                            : prepared(m_layersOldest, kLayersOldest);
    layers.bindUtf8(1, line.goodsid).bindUtf8(2, line.deptid).bindUtf8(3, line.unit);
    // The walk only gathers what each layer would give. No layer changes until the whole qty is
    // found, so a shortage throws with the layers untouched.
    while (left.hundredths > 0 && layers.step()) {
        Taken t;
        t.stkno = layers.integer(0);
        t.date = layers.utf8(1);
        t.price = UnitPrice::fromDouble(layers.real(2));
        t.layerQty = Quantity::fromDouble(layers.real(3));
        t.layerAmount = Money::fromDouble(layers.real(4));
        // Example: 5 are wanted from 3 @ 2.0000 (6.0000), then 4 @ 2.5000. The first layer is
        // taken whole for 6.0000, the second gives 2 for 5.0000, and the cost is 11.0000.
        t.qty = std::min(left, t.layerQty);
        t.amount = valueTaken(t.layerQty, t.layerAmount, t.qty, t.price);
        left -= t.qty;
        taken << t;
    }
    layers.reset();
    if (left.hundredths > 0)
        throw SqlError(QStringLiteral("物品[%1]库存不足: 仓库[%2]现有%3%5,需要%4%5,不能审核!")
                           .arg(key.goodsid, key.deptid, available(key).toText(), qty.toText(), key.unit));
    Money cost;
    for (const Taken &t : std::as_const(taken)) {
        consume(line, t.stkno, t.date, t.price, t.layerQty, t.layerAmount, t.qty, t.amount);
        cost += t.amount;
    }
    return cost;
}

void StockLedger::consume(const LineRows &line, qint64 stkno, const QByteArray &date, UnitPrice price, Quantity layerQty,
                          Money layerAmount, Quantity qty, Money amount)
{
    // Taking the whole quantity deletes the layer; otherwise the quantity and the value both drop
    // by what was taken. Either way, the log row alone tells undo how much to put back.
    if (qty == layerQty) {
        prepared(m_deleteLayer, "delete from GoodsStock where stkno=?1").bind(1, stkno).run();
    } else {
        prepared(m_updateLayer, "update GoodsStock set Qty=?2, Amount=?3 where stkno=?1")
            .bind(1, stkno)
            .bind(2, (layerQty - qty).toDouble())
            .bind(3, (layerAmount - amount).toDouble())
            .run();
    }
    log(line, stkno, false, date, price, qty, amount);
}

std::optional<StockLedger::Layer> StockLedger::layerOf(const LineRows &line, qint64 stkno)
{
    // A layer is found only when it belongs to the line's key; a number belonging to another key
    // reads as none.
    Statement &st = prepared(m_selectLayer, "select FDate, Price, Qty, Amount from GoodsStock where stkno=?1 and Goodsid=?2"
                                            " and Deptid=?3 and ifnull(Unit,'')=?4 collate TCI");
    st.bind(1, stkno).bindUtf8(2, line.goodsid).bindUtf8(3, line.deptid).bindUtf8(4, line.unit);
    std::optional<Layer> layer;
    if (st.step())
        layer = Layer{stkno, st.utf8(0), UnitPrice::fromDouble(st.real(1)), Quantity::fromDouble(st.real(2)),
                      Money::fromDouble(st.real(3))};
    st.reset();
    return layer;
}

void StockLedger::takeKeepingWorth(const LineRows &line, const Layer &layer, Quantity qty, Money value)
{
    const Quantity rest = layer.qty - qty;
    const Money worth = layer.amount - value;
    // When the rest is empty or still worth rest × price, the layer is simply reduced.
    if (rest.isZero() || rest * layer.price == worth) {
        consume(line, layer.stkno, layer.date, layer.price, layer.qty, layer.amount, qty, value);
        return;
    }
    // As a receipt of `worth` for the rest.
    const std::array<PricedPart, 2> parts = splitAtPrices(rest, worth);
    // At most one part can carry the layer's price, because the two parts are one ten-thousandth
    // apart.
    const auto own = std::find_if(std::begin(parts), std::end(parts),
                                  [&](const auto &p) { return p.price == layer.price && !p.qty.isZero(); });
    if (own != std::end(parts)) {
        // The part at the layer's own price stays under its number, so a document that took
        // from the layer before can still put its quantity back at that price.
        consume(line, layer.stkno, layer.date, layer.price, layer.qty, layer.amount, layer.qty - own->qty,
                layer.amount - own->qty * layer.price);
    } else {
        // When no part is at the layer's price, the whole layer is taken and the rest comes back
        // only as new layers.
        consume(line, layer.stkno, layer.date, layer.price, layer.qty, layer.amount, layer.qty, layer.amount);
    }
    // Example: 4 @ 3.3334 (13.3336) losing 0.42 for 1.4000 leaves 3.58 worth 11.9336, split as
    // 3.30 @ 3.3334 and 0.28 @ 3.3335. The layer keeps 3.30, logging 0.70 taken for 2.33338, and
    // 0.28 becomes a new layer at the old date worth 0.93338.
    for (const auto &p : parts)
        if (!p.qty.isZero() && &p != own)
            addLayer(line, layer.date, p.qty, p.price);
}

Money StockLedger::loseFromLayer(const Booking &booking, const StockKey &key, qint64 stkno, Quantity qty)
{
    const LineRows line(booking, key);
    const std::optional<Layer> layer = layerOf(line, stkno);
    // A missing layer, a layer of another key, or a layer holding less than qty is refused before
    // anything changes.
    if (!layer || layer->qty < qty)
        throw SqlError(QStringLiteral("物品[%1]库存不足: 仓库[%2]库存批次[%3]现有%4%6,需要%5%6,不能审核!")
                           .arg(key.goodsid, key.deptid)
                           .arg(stkno)
                           .arg((layer ? layer->qty : Quantity{}).toText(), qty.toText(), key.unit));
    // A layer lost whole goes with its stored amount and all its decimals, not with a rounded line
    // value.
    if (qty == layer->qty) {
        consume(line, stkno, layer->date, layer->price, layer->qty, layer->amount, qty, layer->amount);
        return layer->amount;
    }
    // The value is cut to the line's decimals by toLineDecimals: 0.42 @ 3.3334 is 1.400028 and
    // shows 1.4000.
    const Money shown = toLineDecimals(qty * layer->price);
    // Only a layer at a price of a few ten-thousandths can hold less than its loss rounds up to.
    if (layer->amount < shown)
        throw SqlError(QStringLiteral("物品[%1]库存批次[%2]现值%3,不够盘亏金额%4,不能审核!")
                           .arg(key.goodsid)
                           .arg(stkno)
                           .arg(layer->amount.toDouble(), 0, 'f', 6)
                           .arg(shown.toDouble(), 0, 'f', 4));
    // The layer gives exactly the shown value, and what stays is re-split so it stays worth
    // quantity × price.
    takeKeepingWorth(line, *layer, qty, shown);
    return shown;
}

bool StockLedger::hasLog(const QString &billKind, const QString &billNo)
{
    Statement st(m_db, "select 1 from StockAuditLog where BillKind=?1 and BillNo=?2 limit 1");
    st.bind(1, billKind).bind(2, billNo);
    return st.step();
}

void StockLedger::undo(const QString &billKind, const QString &billNo)
{
    // Entries are read newest first, so each one meets its layer as it stood right after that
    // change. For example, a loss's new side layer is removed before the original layer gets its
    // taken part back.
    Statement entries(m_db, "select stkno, bCreated, FDate, Deptid, Goodsid, Unit, Price, Qty, Amount from StockAuditLog"
                            " where BillKind=?1 and BillNo=?2 order by LogNo desc");
    entries.bind(1, billKind).bind(2, billNo);
    // The layer's current state is read anew for each entry, after the previous entry's writes.
    Statement layer(m_db, "select Goodsid, Qty, Amount, Deptid, ifnull(Unit,''), Price from GoodsStock where stkno=?1");
    while (entries.step()) {
        const qint64 stkno = entries.integer(0);
        const bool created = entries.integer(1) != 0;
        const QString date = entries.text(2);
        const StockKey key{entries.text(3), entries.text(4), entries.text(5)};
        const double price = entries.real(6);
        const Quantity qty = Quantity::fromDouble(entries.real(7));
        const Money amount = Money::fromDouble(entries.real(8));
        layer.bind(1, stkno);
        const bool exists = layer.step();
        const QString layerGoods = exists ? layer.text(0) : QString();
        const Quantity layerQty = exists ? Quantity::fromDouble(layer.real(1)) : Quantity{};
        const Money layerAmount = exists ? Money::fromDouble(layer.real(2)) : Money{};
        const bool repriced = exists && !(UnitPrice::fromDouble(layer.real(5)) == UnitPrice::fromDouble(price));
        // The layer must still belong to the logged key: goods and warehouse are compared without
        // case, and the unit is also trimmed.
        const bool sameKey = exists && layerGoods.compare(key.goodsid, Qt::CaseInsensitive) == 0
            && layer.text(3).compare(key.deptid, Qt::CaseInsensitive) == 0
            && layer.text(4).trimmed().compare(key.unit.trimmed(), Qt::CaseInsensitive) == 0;
        layer.reset();
        if (exists && !sameKey)
            throw SqlError(QStringLiteral("库存批次[%1]已被其他物品[%2]占用,不能反审核!").arg(stkno).arg(layerGoods));
        // The layer's value change is booked in the journal; putting the document's quantity
        // back at the old price would leave the layer's value apart from quantity × price.
        if (repriced)
            throw SqlError(QStringLiteral("物品[%1]的库存批次[%2]已调整过单价,不能反审核!").arg(key.goodsid).arg(stkno));
        // A layer this document created can be removed only while it still holds exactly the
        // logged quantity. Any issue from it since then refuses the undo.
        if (created) {
            if (!exists || layerQty != qty)
                throw SqlError(QStringLiteral("物品[%1]已出库,不能反审核!").arg(key.goodsid));
            prepared(m_deleteLayer, "delete from GoodsStock where stkno=?1").bind(1, stkno).run();
        } else if (exists) {
            prepared(m_updateLayer, "update GoodsStock set Qty=?2, Amount=?3 where stkno=?1")
                .bind(1, stkno)
                .bind(2, (layerQty + qty).toDouble())
                .bind(3, (layerAmount + amount).toDouble())
                .run();
        } else {
            // A layer that was taken whole is rebuilt under its old number, with its logged date
            // (NULL when empty), price, quantity and value.
            Statement &ins = prepared(m_insertLayer, "insert into GoodsStock(stkno,FDate,Deptid,Goodsid,Unit,Qty,Price,Amount)"
                                                     " values(?1,?2,?3,?4,?5,?6,?7,?8)");
            ins.bind(1, stkno);
            if (date.isEmpty())
                ins.bindNull(2);
            else
                ins.bind(2, date);
            ins.bind(3, key.deptid).bind(4, key.goodsid).bind(5, key.unit);
            ins.bind(6, qty.toDouble()).bind(7, price).bind(8, amount.toDouble());
            ins.run();
        }
    }
    entries.reset();
    // The log is cleared only after every entry has been reversed; a throw above leaves it in
    // place.
    Statement forget(m_db, "delete from StockAuditLog where BillKind=?1 and BillNo=?2");
    forget.bind(1, billKind).bind(2, billNo).run();
}

} // namespace zentor::stock
