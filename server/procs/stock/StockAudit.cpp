// Audit and unaudit of the stock documents. Each audit checks, inside the caller's
// transaction, that the document exists, is not audited yet, is dated after the closed stock
// month, has no negative line (quantity, price, or amount but for a count's loss), no line with
// an amount but no quantity or a quantity but no amount, no count line whose amount carries the
// other sign than its difference and no line to book without its goods or unit; then it books every
// line through the costing engine and marks the document audited. What goes into stock goes
// in at the value the document shows: receipts and returns from departments add layers worth
// each line's amount, a count adds its gains worth their amounts; what leaves stock leaves at
// the layers' cost: issues and returns to suppliers take layers by the cost method, a count
// takes each loss from the layer its line was counted on, at that layer's price (a loss priced
// otherwise, or showing another value than the layer loses, is refused). One journal row per
// line keeps the line's price and amount and the cost taken. An unaudit reverses the logged
// changes and removes the journal rows. Any refusal raises an error with a text for the user
// and leaves every table as it was: the engine undoes the failed batch (its transaction, or its
// savepoint inside a caller's transaction). The audit holds no savepoint of its own: one held
// over all its lines would keep every page they change in the statement undo record, and each
// statement's end would walk that record, so a line would cost more the more lines came
// before it. Audit and unaudit write their rows without the tables' triggers (TriggersOff): the
// values are the engine's own fixed-point figures and stored texts, already as the tables
// store them.
#include "StockProcedures.h"

#include "StockLedger.h"
#include "StockSql.h"

#include <sqlite3.h>

namespace zentor::stock {

namespace {

enum class Flow { In, Out, Count };

struct StockDocument
{
    const char *auditProc;
    const char *unauditProc; // nullptr: a count is not unaudited
    const char *billKind;    // master table, also the owner kind in the undo log
    const char *caption;
    const char *detail;
    const char *dateColumn;
    const char *warehouseColumn;
    const char *providerColumn; // nullptr when the document has no supplier
    Flow flow;
    int kind;                 // movement kind of the journal rows (gains of a count)
    int lossKind = 0;         // losses of a count
};

const StockDocument kDocuments[] = {
    {"Proc_AuditInStockBill", "Proc_unAuditInStockBill", "StockIn", "入库单", "StockInDtl", "FDate", "Deptid", "ProvNo",
     Flow::In, 4},
    {"Proc_AuditStockOutBill", "Proc_unAuditOutStockBill", "StockOut", "出库单", "StockOutDtl", "FDate", "Deptid", nullptr,
     Flow::Out, 29},
    {"Proc_AuditStockReturn", "Proc_unAuditStockReturn", "StockReturn", "退货单", "StockReturnDtl", "Fdate", "Deptid",
     "ProvNo", Flow::Out, 32},
    {"Proc_AuditStockBack", "Proc_unAuditStockBack", "StockBack", "领用退回单", "StockBackDtl", "Fdate", "Deptid", nullptr,
     Flow::In, 8},
    {"Proc_AuditStockCheck", nullptr, "StockCheck", "盘点单", "StockCheckDtl", "FDate", "DeptId", nullptr, Flow::Count, 2, 21},
};

struct Master
{
    bool audited = false;
    QString date;
    QString warehouse;
    QString provider;
};

Master readMaster(sqlite3 *db, const StockDocument &doc, const QString &billNo)
{
    const QByteArray sql = QStringLiteral("select bTrans, %1, %2, %3 from %4 where BillNo=?1")
                               .arg(QLatin1String(doc.dateColumn), QLatin1String(doc.warehouseColumn),
                                    doc.providerColumn ? QLatin1String(doc.providerColumn) : QLatin1String("null"),
                                    QLatin1String(doc.billKind))
                               .toUtf8();
    Statement st(db, sql.constData());
    st.bind(1, billNo);
    if (!st.step())
        throw SqlError(QStringLiteral("%1[%2]不存在!").arg(QString::fromUtf8(doc.caption), billNo));
    Master m;
    m.audited = !st.isNull(0) && st.integer(0) != 0;
    m.date = st.text(1);
    m.warehouse = st.text(2).trimmed();
    m.provider = st.text(3).trimmed();
    return m;
}

void checkOpenPeriod(sqlite3 *db, const StockDocument &doc, const QString &billNo, const Master &m, const QString &action)
{
    if (m.date.isEmpty())
        throw SqlError(QStringLiteral("%1[%2]没有单据日期,不能%3!").arg(QString::fromUtf8(doc.caption), billNo, action));
    const QString closed = closedMonth(db);
    if (!closed.isEmpty() && monthOf(m.date) <= closed)
        throw SqlError(QStringLiteral("%1[%2]的日期%3属于已月结的期间(%4),不能%5!")
                           .arg(QString::fromUtf8(doc.caption), billNo, m.date.left(10), closed, action));
}

struct Line
{
    int itemNo = 0;
    QString goodsid;
    QString unit;
    Quantity qty;        // count: the difference (LoQty)
    UnitPrice price;     // count: the counted price (the book price when none was put there)
    Money amount;        // as written on the line (count: the difference's amount, signed)
    bool noAmount = false; // the line has no amount at all
    Quantity counted;    // count only: FactQty
    bool uncounted = false; // count only: FactQty empty, the line was never counted
    Quantity book;       // count only: AcQty
    UnitPrice bookPrice; // count only: AcPrice
    qint64 layer = 0;    // count only: the layer the line was counted on (0: none)
};

QList<Line> readLines(sqlite3 *db, const StockDocument &doc, const QString &billNo)
{
    const QByteArray sql = doc.flow == Flow::Count
        // The difference is booked at the price the line shows it at: the counted price, 0
        // included (the window puts the book price there when a quantity is counted).
        ? QByteArray("select ItemNo, Goodsid, ifnull(Unit,''), LoQty, ifnull(FactPrice,AcPrice), loAmt, FactQty, AcQty,"
                     " AcPrice, ifnull(stkno,0) from StockCheckDtl where BillNo=?1 order by ItemNo")
        : QStringLiteral("select ItemNo, Goodsid, ifnull(Unit,''), Qty, Price, Amount, 0, 0, 0, 0 from %1 where BillNo=?1 order by ItemNo")
              .arg(QLatin1String(doc.detail))
              .toUtf8();
    Statement st(db, sql.constData());
    st.bind(1, billNo);
    QList<Line> lines;
    while (st.step()) {
        Line l;
        l.itemNo = int(st.integer(0));
        l.goodsid = st.text(1).trimmed();
        l.unit = st.text(2);
        l.qty = Quantity::fromDouble(st.real(3));
        l.price = UnitPrice::fromDouble(st.real(4));
        l.amount = Money::fromDouble(st.real(5));
        l.noAmount = st.isNull(5);
        l.counted = Quantity::fromDouble(st.real(6));
        l.uncounted = doc.flow == Flow::Count && st.isNull(6);
        l.book = Quantity::fromDouble(st.real(7));
        l.bookPrice = UnitPrice::fromDouble(st.real(8));
        l.layer = st.integer(9);
        lines << l;
    }
    return lines;
}

// An amount as a refusal names it: the company's two decimals, more where it has them.
QString amountText(Money m)
{
    QString t = QString::number(m.toDouble(), 'f', 4);
    while (t.endsWith(u'0') && t.indexOf(u'.') < t.size() - 3)
        t.chop(1);
    return t;
}

// How many uncounted lines a count's refusal names; the rest are only counted.
constexpr int kUncountedNamed = 10;

void checkLines(const StockDocument &doc, const QString &billNo, const QList<Line> &lines)
{
    // A count line left empty was never counted: booking it as counted zero would write off
    // goods that are there, so the audit names such lines instead. A line whose book holds
    // nothing books nothing either way: it is taken as counted 0.
    QStringList uncounted;
    for (const Line &l : lines)
        if (l.uncounted && !l.book.isZero())
            uncounted << QStringLiteral("第%1项[%2]").arg(l.itemNo).arg(l.goodsid);
    if (!uncounted.isEmpty()) {
        QString named = uncounted.mid(0, kUncountedNamed).join(QStringLiteral(", "));
        if (uncounted.size() > kUncountedNamed)
            named += QStringLiteral(" 等,另有%1项没有列出").arg(uncounted.size() - kUncountedNamed);
        throw SqlError(QStringLiteral("%1[%2]有%3项物品没有盘点实盘数量,不能审核: %4")
                           .arg(QString::fromUtf8(doc.caption), billNo)
                           .arg(uncounted.size())
                           .arg(named));
    }
    const QString caption = QString::fromUtf8(doc.caption);
    for (const Line &l : lines) {
        if (l.price.tenThousandths < 0)
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]单价小于零,不能审核!").arg(caption, billNo).arg(l.itemNo).arg(l.goodsid));
        const bool negative = doc.flow == Flow::Count ? l.counted.isNegative() : l.qty.isNegative();
        if (negative)
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]数量小于零,不能审核!").arg(caption, billNo).arg(l.itemNo).arg(l.goodsid));
        // The journal books lines that move a quantity: an amount on a line without one would
        // stay in the document's total and nowhere in the books.
        if (l.qty.isZero() && !l.amount.isZero())
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]数量为零,金额却为%5,不能审核!")
                               .arg(caption, billNo)
                               .arg(l.itemNo)
                               .arg(l.goodsid)
                               .arg(amountText(l.amount)));
        // A line books the amount it shows: one that moves a quantity and shows no amount at
        // all would be booked at nothing (or at quantity × price once a month-end filled it in),
        // a figure the document does not show.
        if (!l.qty.isZero() && l.noAmount) {
            if (doc.flow == Flow::Count)
                throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]%5%6,没有盈亏金额,不能审核!")
                                   .arg(caption, billNo)
                                   .arg(l.itemNo)
                                   .arg(l.goodsid, l.qty.isNegative() ? QStringLiteral("盘亏") : QStringLiteral("盘盈"),
                                        Quantity{std::abs(l.qty.hundredths)}.toText()));
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]数量为%5,没有金额,不能审核!")
                               .arg(caption, billNo)
                               .arg(l.itemNo)
                               .arg(l.goodsid, l.qty.toText()));
        }
        // A count's difference carries its sign in its quantity and its amount alike: a loss
        // whose amount reads as a gain's (or the other way round) shows one thing and would
        // book the other.
        if (doc.flow == Flow::Count && !l.amount.isZero() && l.qty.isNegative() != (l.amount.millionths < 0))
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]%5%6,盈亏金额却为%7,不能审核!")
                               .arg(caption, billNo)
                               .arg(l.itemNo)
                               .arg(l.goodsid, l.qty.isNegative() ? QStringLiteral("盘亏") : QStringLiteral("盘盈"),
                                    Quantity{std::abs(l.qty.hundredths)}.toText(), amountText(l.amount)));
        // What comes into stock is booked at the amount the line shows, and the journal keeps
        // an issue's or a return's amount as the document shows it: neither is negative. Only
        // a count's loss carries its difference's sign.
        const bool loss = doc.flow == Flow::Count && l.qty.isNegative();
        if (!loss && l.amount.millionths < 0)
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]金额小于零,不能审核!").arg(caption, billNo).arg(l.itemNo).arg(l.goodsid));
        // A loss leaves the layer its line was counted on, at that layer's price: a loss shown
        // at another price would book a value the count does not show.
        if (doc.flow == Flow::Count && l.qty.isNegative() && !(l.price == l.bookPrice))
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]盘亏,实盘单价%5与帐面单价%6不同,不能审核!"
                                          "盘亏按库存批次的帐面单价计算,请把实盘单价改为帐面单价.")
                               .arg(caption, billNo)
                               .arg(l.itemNo)
                               .arg(l.goodsid)
                               .arg(l.price.toDouble(), 0, 'f', 4)
                               .arg(l.bookPrice.toDouble(), 0, 'f', 4));
        if (l.goodsid.isEmpty() && !l.qty.isZero())
            throw SqlError(QStringLiteral("%1[%2]第%3项没有物品编号,不能审核!").arg(caption, billNo).arg(l.itemNo));
        // The windows save no line without the goods' unit; one saved before that rule, or
        // written by another road, would book a layer that matches no other and can never be
        // issued.
        if (l.unit.trimmed().isEmpty() && !l.qty.isZero())
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]没有单位,不能审核!").arg(caption, billNo).arg(l.itemNo).arg(l.goodsid));
    }
}

// A count's lines are the warehouse's layers as they were when the count was made: a loss
// leaves the line's own layer at its book price, so the books lose what the line shows. A
// layer that has changed since (issued from, put back, repriced, gone) no longer holds what
// the line's book says; the audit names the line instead of booking against another layer.
void checkCountedLayers(sqlite3 *db, const StockDocument &doc, const QString &billNo, const QString &warehouse,
                        const QList<Line> &lines)
{
    Statement layer(db, "select Qty, Price from GoodsStock where stkno=?1 and Goodsid=?2 and Deptid=?3"
                        " and ifnull(Unit,'')=?4 collate TCI");
    for (const Line &l : lines) {
        if (l.layer == 0) {
            if (!l.book.isZero())
                throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]没有对应的库存批次,不能审核!")
                                   .arg(QString::fromUtf8(doc.caption), billNo)
                                   .arg(l.itemNo)
                                   .arg(l.goodsid));
            continue;
        }
        layer.bind(1, l.layer).bind(2, l.goodsid).bind(3, warehouse).bind(4, l.unit);
        const bool found = layer.step();
        const Quantity held = found ? Quantity::fromDouble(layer.real(0)) : Quantity{};
        const UnitPrice price = found ? UnitPrice::fromDouble(layer.real(1)) : l.bookPrice;
        layer.reset();
        if (held != l.book || !(price == l.bookPrice))
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]的库存批次在建立盘点单后已变动(盘点单上帐面%5%6,单价%7;"
                                          "现在%8%6,单价%9),请重新建立盘点单,不能审核!")
                               .arg(QString::fromUtf8(doc.caption), billNo)
                               .arg(l.itemNo)
                               .arg(l.goodsid, l.book.toText(), l.unit)
                               .arg(l.bookPrice.toDouble(), 0, 'f', 4)
                               .arg(held.toText())
                               .arg(price.toDouble(), 0, 'f', 4));
    }
}

class Journal
{
public:
    explicit Journal(sqlite3 *db)
        : m_insert(db, "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,"
                       "pBillNo,ProvNo) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)")
    {
    }
    void write(const QString &date, const StockKey &key, int kind, Quantity qty, double price, Money amount, Money cost,
               const QString &billNo, const QString &provider)
    {
        m_insert.bind(1, date).bind(2, key.goodsid).bind(3, key.unit).bind(4, key.deptid).bind(5, kind);
        m_insert.bind(6, qty.toDouble()).bind(7, price).bind(8, amount.toDouble());
        m_insert.bind(9, priceOf(cost, qty).toDouble()).bind(10, cost.toDouble());
        m_insert.bind(11, billNo);
        if (provider.isEmpty())
            m_insert.bindNull(12);
        else
            m_insert.bind(12, provider);
        m_insert.run();
    }

private:
    Statement m_insert;
};

void setAudited(sqlite3 *db, const StockDocument &doc, const QString &billNo, bool audited, const QString &user)
{
    const QByteArray sql = QStringLiteral("update %1 set bTrans=?1, Transfer=?2 where BillNo=?3").arg(QLatin1String(doc.billKind)).toUtf8();
    Statement st(db, sql.constData());
    st.bind(1, audited ? 1 : 0);
    if (user.isEmpty())
        st.bindNull(2);
    else
        st.bind(2, user);
    st.bind(3, billNo).run();
}

ResultSet audit(SqlEngine &engine, const StockDocument &doc, const plat::VariantList &args)
{
    sqlite3 *db = engine.db();
    const TriggersOff ownRows(db);
    const QString billNo = textArg(args, 0).trimmed();
    const QString user = engine.recordedOperator(textArg(args, 1).trimmed());
    const Master m = readMaster(db, doc, billNo);
    if (m.audited)
        throw SqlError(QStringLiteral("%1[%2]已经审核,不能重复审核!").arg(QString::fromUtf8(doc.caption), billNo));
    checkOpenPeriod(db, doc, billNo, m, QStringLiteral("审核"));
    if (m.warehouse.isEmpty())
        throw SqlError(QStringLiteral("%1[%2]没有指定仓库,不能审核!").arg(QString::fromUtf8(doc.caption), billNo));
    const QList<Line> lines = readLines(db, doc, billNo);
    checkLines(doc, billNo, lines);
    if (doc.flow == Flow::Count)
        checkCountedLayers(db, doc, billNo, m.warehouse, lines);

    StockLedger ledger(db, CostMethod(costMethod(db)));
    struct Booked
    {
        int itemNo;
        StockKey key;
        int kind;
        Quantity qty;
        UnitPrice price;
        Money shown, cost;
    };
    QList<Booked> booked;
    for (const Line &l : lines) {
        if (l.qty.isZero())
            continue;
        const StockKey key{m.warehouse, l.goodsid, l.unit};
        const Booking booking{QLatin1String(doc.billKind), billNo, l.itemNo};
        const bool inward = doc.flow == Flow::In || (doc.flow == Flow::Count && !l.qty.isNegative());
        const Quantity qty = l.qty.isNegative() ? Quantity{-l.qty.hundredths} : l.qty;
        const int kind = doc.flow == Flow::Count && !inward ? doc.lossKind : doc.kind;
        const Money shown{std::abs(l.amount.millionths)};
        const Money cost = inward                      ? ledger.receive(booking, key, m.date, qty, shown)
                           : doc.flow == Flow::Count ? ledger.loseFromLayer(booking, key, l.layer, qty)
                                                     : ledger.issue(booking, key, qty);
        // A loss shows what its layer loses, to the four decimals of a line's amount: a line
        // that says otherwise (computed before the count's rule, or written by another road)
        // would book one figure in the journal's amount and another in the layers. The digits
        // beyond the four that a layer lost whole held stay on the line's own journal row, as
        // its cost.
        if (doc.flow == Flow::Count && !inward && toLineDecimals(cost) != shown)
            throw SqlError(QStringLiteral("%1[%2]第%3项物品[%4]盘亏金额%5与库存批次减少的金额%6不同,不能审核!"
                                          "请重新输入该项的实盘数量.")
                               .arg(QString::fromUtf8(doc.caption), billNo)
                               .arg(l.itemNo)
                               .arg(l.goodsid, amountText(Money{-shown.millionths}),
                                    amountText(Money{-toLineDecimals(cost).millionths})));
        booked << Booked{l.itemNo, key, kind, qty, l.price, shown, cost};
    }
    Journal journal(db);
    ResultSet rs;
    for (const Booked &b : std::as_const(booked)) {
        journal.write(m.date, b.key, b.kind, b.qty, b.price.toDouble(), b.shown, b.cost, billNo, m.provider);
        rs.rowsChanged += 2;
    }
    if (doc.flow == Flow::Count) {
        // The lines taken as counted 0 show so.
        Statement zero(db, "update StockCheckDtl set FactQty=0, FactPrice=AcPrice, LoQty=0, loAmt=0"
                           " where BillNo=?1 and FactQty is null and ifnull(AcQty,0)=0");
        zero.bind(1, billNo).run();
    }
    setAudited(db, doc, billNo, true, user);
    rs.rowsChanged += 1;
    return rs;
}

ResultSet unaudit(SqlEngine &engine, const StockDocument &doc, const plat::VariantList &args)
{
    sqlite3 *db = engine.db();
    const TriggersOff ownRows(db);
    const QString billNo = textArg(args, 0).trimmed();
    const QString user = engine.recordedOperator(textArg(args, 1).trimmed());
    const Master m = readMaster(db, doc, billNo);
    if (!m.audited)
        throw SqlError(QStringLiteral("%1[%2]还没有审核,不能反审核!").arg(QString::fromUtf8(doc.caption), billNo));
    checkOpenPeriod(db, doc, billNo, m, QStringLiteral("反审核"));

    Statement journalRows(db, "select count(*) from GoodsInout where pBillNo=?1 and InoutId in (?2,?3)");
    journalRows.bind(1, billNo).bind(2, doc.kind).bind(3, doc.lossKind > 0 ? doc.lossKind : doc.kind);
    journalRows.step();
    const qint64 booked = journalRows.integer(0);
    journalRows.reset();
    StockLedger ledger(db, CostMethod(costMethod(db)));
    if (booked > 0 && !ledger.hasLog(QLatin1String(doc.billKind), billNo))
        throw SqlError(QStringLiteral("%1[%2]没有审核时的库存记录,不能反审核!").arg(QString::fromUtf8(doc.caption), billNo));
    ledger.undo(QLatin1String(doc.billKind), billNo);
    Statement forget(db, "delete from GoodsInout where pBillNo=?1 and InoutId in (?2,?3)");
    forget.bind(1, billNo).bind(2, doc.kind).bind(3, doc.lossKind > 0 ? doc.lossKind : doc.kind).run();
    setAudited(db, doc, billNo, false, user);
    ResultSet rs;
    rs.rowsChanged = booked + 1;
    return rs;
}

} // namespace

void registerAuditProcedures()
{
    for (const StockDocument &doc : kDocuments) {
        SqlEngine::registerProcedure(QLatin1String(doc.auditProc),
                                     [&doc](SqlEngine &e, const plat::VariantList &a) { return audit(e, doc, a); });
        if (doc.unauditProc)
            SqlEngine::registerProcedure(QLatin1String(doc.unauditProc),
                                         [&doc](SqlEngine &e, const plat::VariantList &a) { return unaudit(e, doc, a); });
    }
}

} // namespace zentor::stock
