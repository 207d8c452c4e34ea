// The roads of one document: stored, audited (a refusal the document was not made for is a
// fault), its books read and held against what it shows, unaudited and audited again, edited,
// or deleted and entered again; and what each step changed in the layers and the journal.
#include "DocumentBooksFixture.h"


#include "Abort.h"
#include "ClientDataSet.h"
#include "GridReading.h"
#include "sql/SqlEngine.h"

#include <QScopeGuard>

namespace stockbooks {

namespace {

// Joins the messages with " / " and turns each run of CR and LF into one space, so all of them fit
// on one line of a fault: {"a\r\nb", "c"} gives "a b / c".
QString oneLine(const QStringList &said)
{
    return said.join(u" / "_s).replace(QRegularExpression(u"[\r\n]+"_s), u" "_s);
}

// The outward kinds whose audit takes from the layers. Before the audit their lines are held
// against what the warehouse holds, and after it their journal cost is held against the document's
// GoodsAmt.
bool costed(Kind k)
{
    return k == Kind::Issue || k == Kind::SupplierReturn;
}

// The kinds whose positive lines make new layers. A count is left out even though booksOf marks it
// inward: its gains may touch layers that already exist, and checkLayerChanges judges it apart.
bool bringsIn(Kind k)
{
    return k == Kind::Receipt || k == Kind::OrderReceipt || k == Kind::DepartmentReturn;
}

} // namespace

// ---- the roads ----------------------------------------------------------------------------------------

void DocumentBooksTest::document(DocumentSpec spec)
{
    // Only a spec with no date is given one. The generator only moves forward, so documents come
    // in date order. A document entered again keeps its first date.
    if (!spec.date.isValid())
        spec.date = m_gen->date();
    if (spec.warehouse.isEmpty())
        spec.warehouse = u"T9"_s;
    // A receipt of an order needs its purchase order stored first, and comes in through order() in
    // one or more parts.
    if (spec.kind == Kind::OrderReceipt) {
        order(spec);
        return;
    }
    // The messages said so far are dropped and the count of messages is taken before storing.
    // afterStore can then tell whether the store said anything at all and what it said.
    m_clerk->take();
    const int told = m_clerk->told();
    afterStore(spec, store(spec), told);
}

// Stores the purchase order, then one receipt for each part and a last receipt for the rest. With
// no parts the loop runs once and gives one receipt that is not partial. With two parts there are
// receipts 第1批, 第2批 and 第3批(其余).
void DocumentBooksTest::order(DocumentSpec spec)
{
    m_clerk->take();
    int told = m_clerk->told();
    const QString orderNo = storeOrder(spec);
    // The order was refused. afterStore counts the refusal and stops there, because no wire road
    // is tried for OrderReceipt.
    if (orderNo.isEmpty()) {
        afterStore(spec, QString(), told);
        return;
    }
    m_orders << orderNo;
    spec.orderNo = orderNo;
    const QString name = spec.name;
    for (int i = 0; i <= spec.parts.size(); ++i) {
        DocumentSpec receipt = spec;
        // A receipt is partial whenever the order has parts, even the last one: none of them
        // carries the order's amounts whole.
        receipt.partial = !spec.parts.isEmpty();
        if (receipt.partial)
            receipt.name = QStringLiteral("%1 第%2批%3").arg(name).arg(i + 1).arg(i == spec.parts.size() ? u"(其余)"_s : QString());
        // The first receipt keeps the order's date; each later one is dated further on.
        if (i > 0)
            receipt.date = m_gen->date();
        m_clerk->take();
        told = m_clerk->told();
        // Only the receipts before the last get the quantities the clerk types; the last gets
        // nullptr and takes what the import proposes.
        afterStore(receipt, receiveOrder(receipt, i < spec.parts.size() ? &spec.parts[i] : nullptr), told);
    }
}

// Builds a count of one warehouse. `choose` turns each line the window proposes into what the
// clerk types on it.
void DocumentBooksTest::count(const QString &name, const QString &warehouse, bool keys,
                              const std::function<LineSpec(int, const CountLine &)> &choose)
{
    DocumentSpec spec{Kind::Count, name, warehouse, m_gen->date(), {}};
    spec.byKeys = keys;
    m_clerk->take();
    const int told = m_clerk->told();
    const QString billNo = storeCount(spec, choose);
    afterStore(spec, billNo, told);
    // Receipts are unaudited here only after the count has booked, because only then can its
    // losses have emptied layers those receipts made.
    if (!billNo.isEmpty() && audited(Kind::Count, billNo))
        unauditReceiptsBeside(billNo);
}

// A document typed and saved (or refused with a word), then audited now or after the month-end.
// One the window refused is written by the wire as it was typed and audited now: its audit
// refuses it with a word too, or books it as shown. A refusal the document was not made for is
// a fault.
void DocumentBooksTest::afterStore(const DocumentSpec &spec, const QString &billNo, int told)
{
    // An empty bill number means the window did not store the document. It is a fault when nothing
    // was said, or when the document broke no rule and so had no reason to be refused.
    if (billNo.isEmpty()) {
        ++m_refused[spec.kind];
        const QStringList said = m_clerk->take();
        if (m_clerk->told() == told)
            faults.add(u"单据被拒绝却没有提示"_s, u"没有保存,也没有说为什么"_s, unsavedText(spec));
        else if (spec.breaks.isEmpty())
            faults.add(u"窗口拒绝了没有违反规则的单据"_s, u"没有保存: "_s + oneLine(said), unsavedText(spec));
        // A count or an order receipt has no second road, so it ends at the refusal.
        if (spec.kind == Kind::Count || spec.kind == Kind::OrderReceipt)
            return;
        // A refused document is written as it was typed, field by field, and audited at once
        // without taking the layers' prices. Its audit must then refuse it for the rule it breaks,
        // or book it as shown.
        DocumentSpec older = spec;
        older.name += u" (窗口拒绝,由网络写入)"_s;
        older.byKeys = false;
        const QString no = storeByAnotherRoad(older);
        keep(older, no);
        auditAndCheck(no, false);
        return;
    }
    // A stored document is first checked against what was typed. A deferred one waits in
    // m_deferred, unaudited, for the month-end and the repairs.
    ++m_stored[spec.kind];
    checkTypedKept(spec, keep(spec, billNo));
    if (spec.deferred)
        m_deferred << billNo;
    else
        auditAndCheck(billNo, spec.takeLayerPrices);
}

// Records the spec and the document as saved, together with the messages said since the caller
// last took them. It returns the saved document held for that bill.
DocumentBooksTest::Document &DocumentBooksTest::keep(const DocumentSpec &spec, const QString &billNo)
{
    Kept &k = m_docs[billNo];
    k.spec = spec;
    k.saved = read(spec.kind, billNo);
    k.saved.said = m_clerk->take();
    return k.saved;
}

// Shows the bill in its window, sets how the clerk answers the price question, and clears
// `repriced` so that it holds only this audit's lines. It then audits and lets the events run. The
// result comes from the master table's bTrans, not from the window.
bool DocumentBooksTest::audit(Kind k, const QString &billNo, bool takeLayerPrices, std::map<int, QString> *shown)
{
    TFmStockBill *w = billWindow(k);
    if (!show(w, billNo))
        return false;
    m_clerk->takeLayerPrices = takeLayerPrices;
    m_clerk->repriced.clear();
    w->ActAudit->execute();
    flushEvents();
    // The grid is read only if the window still shows this bill. Item numbers and amounts are
    // paired by row position, and reading stops at the shorter column; a count paints its amount
    // in loAmt.
    if (shown && w->AdsMaster->fieldByName(u"BillNo"_s).asString() == billNo) {
        const QString amount = k == Kind::Count ? u"loAmt"_s : u"Amount"_s;
        const QStringList items = testsupport::shownColumn(w->DbgDetail, u"ItemNo"_s);
        const QStringList amounts = testsupport::shownColumn(w->DbgDetail, amount);
        for (int i = 0; i < items.size() && i < amounts.size(); ++i)
            (*shown)[items[i].toInt()] = amounts[i];
    }
    return audited(k, billNo);
}

bool DocumentBooksTest::audited(Kind k, const QString &billNo)
{
    // bTrans is read back as text and may come as "True" or as "1", so both spellings count as
    // audited.
    const QString t = scalar(QStringLiteral("select bTrans from %1 where BillNo=%2").arg(QLatin1String(booksOf(k).master), QuotedStr(billNo)));
    return t == u"True"_s || t == u"1"_s;
}

bool DocumentBooksTest::auditAndCheck(const QString &billNo, bool takeLayerPrices)
{
    Kept &kept = m_docs[billNo];
    const Kind k = kept.spec.kind;
    DocumentSpec judged = kept.spec;
    // For each goods, the quantities of all lines are summed and held against what GoodsStock
    // holds for the warehouse, with a tolerance of half a millionth. If lines want 10.00 and 9.99
    // is held, the audit's refusal becomes expected because 库存不足 is added to the rules broken.
    if (costed(k)) {
        // The books an outward document needs: a goods its lines take more of than the
        // warehouse holds makes its audit's refusal the expected one.
        QMap<QString, double> wanted;
        for (const LineRow &l : kept.saved.lines)
            wanted[l.goods] += keskar::getMyVal(l.qty, 2);
        for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
            if (it.value() > scalar(QStringLiteral("select isnull(sum(Qty),0) from GoodsStock where Deptid=%1 and Goodsid=%2")
                                        .arg(QuotedStr(kept.saved.warehouse), QuotedStr(it.key())))
                                     .toDouble()
                                 + 0.0000005)
                judged.breaks = judged.breaks.isEmpty() ? u"库存不足"_s : judged.breaks + u"|库存不足"_s;
    }
    // The layers and the totals of every other bill's journal rows are taken before the audit.
    // Rows with no pBillNo count among the others.
    const Layers before = readLayers();
    const QStringList othersBefore = rows(QStringLiteral("select count(*),round(sum(Qty),2),round(sum(Amount),6),round(sum(CostAmt),6) "
                                                         "from GoodsInout where isnull(pBillNo,'')<>%1")
                                              .arg(QuotedStr(billNo)));
    // The messages are dropped and the count taken right before the audit, so that `said` holds
    // this audit's messages only. The document's `said` then lists the save's messages followed by
    // the audit's.
    m_clerk->take();
    const int told = m_clerk->told();
    std::map<int, QString> shown;
    const bool ok = audit(k, billNo, takeLayerPrices, &shown);
    Document d = read(k, billNo);
    d.shown = shown;
    const QStringList said = m_clerk->take();
    d.said = kept.saved.said + said;
    // A bill that was not booked is listed as not booked. Its refusal is a fault only if it was
    // silent, or if it names neither the broken line nor a word of an expected rule. A bill number
    // starting JL is reported as one the wire wrote.
    if (!ok) {
        m_notBooked << std::pair{k, billNo};
        if (m_clerk->told() == told)
            faults.add(u"审核没有记帐却没有提示"_s, u"审核没有记帐,也没有说为什么"_s, dump(d));
        else if (!refusalExpected(judged, oneLine(said)))
            faults.add(billNo.startsWith(u"JL"_s) ? u"审核拒绝了由网络写入的单据,不是因为它违反的规则"_s : u"审核拒绝了窗口保存的单据"_s,
                       QStringLiteral("审核被拒绝: %1%2")
                           .arg(oneLine(said), judged.breaks.isEmpty() ? QString() : QStringLiteral(" (预期的拒绝: %1)").arg(judged.breaks)),
                       dump(d));
        return false;
    }
    // A booked document breaks only rules whose auditMustRefuse is false. Each other rule it
    // breaks is one fault. With no rules broken, SkipEmptyParts makes the loop run zero times.
    for (const QString &rule : judged.breaks.split(u'|', Qt::SkipEmptyParts))
        if (const Rule *r = ruleNamed(rule); r && r->auditMustRefuse)
            faults.add(QStringLiteral("违反[%1]的单据却记了帐").arg(rule),
                       QStringLiteral("违反[%1]%2,审核却记了帐").arg(rule, judged.brokenItem ? QStringLiteral("(第%1项)").arg(judged.brokenItem) : QString()),
                       dump(d));
    // Only booked documents go into m_audited, which unauditable() draws on. checkBooked is given
    // this audit's repriced lines.
    ++m_booked[k];
    m_audited << std::pair{k, billNo};
    checkBooked(d, kept.saved, m_clerk->repriced);
    // A line written with a quantity and no amount is booked at the amount the line rule gives
    // it, shown on the line.
    for (const LineSpec &l : kept.spec.lines)
        if (l.noAmount)
            for (const LineRow &r : d.lines)
                if (r.goods == l.goods && same(r.qty, l.qty)
                    && (r.noAmount || !same(r.amount, keskar::roundEx(keskar::getMyVal(r.qty, 2) * r.price, 2))))
                    faults.add(u"有数量没有金额的行记了帐"_s,
                               QStringLiteral("第%1项数量%2,单价%3,金额%4,记帐%5")
                                   .arg(r.item)
                                   .arg(money(r.qty), money(r.price), r.noAmount ? u"(空)"_s : money(r.amount),
                                        d.journal.isEmpty() ? u"-"_s : money(d.journal.first().amount)),
                               dump(d));
    // The layers' diff is checked and kept for a later unaudit. After that, the totals of the
    // journal rows of every other bill must be unchanged.
    checkLayerChanges(d, diffOf(before, readLayers()));
    const QStringList othersAfter = rows(QStringLiteral("select count(*),round(sum(Qty),2),round(sum(Amount),6),round(sum(CostAmt),6) "
                                                        "from GoodsInout where isnull(pBillNo,'')<>%1")
                                             .arg(QuotedStr(billNo)));
    if (othersBefore != othersAfter)
        faults.add(u"审核改动了别的单据的流水"_s,
                   QStringLiteral("别的流水(行数,数量,金额,成本) %1 → %2").arg(othersBefore.join(u' '), othersAfter.join(u' ')), dump(d));
    return true;
}

// The booked documents an unaudit road may take, in audit order: no counts, no bill written by the
// wire (JL), and none made to break a rule.
QStringList DocumentBooksTest::unauditable() const
{
    QStringList out;
    for (const auto &[k, no] : m_audited)
        if (k != Kind::Count && !no.startsWith(u"JL"_s) && m_docs.value(no).spec.breaks.isEmpty())
            out << no;
    return out;
}

void DocumentBooksTest::walkEveryUnaudit()
{
    // Catches the procedure name after "exec" in a window's unaudit template, whatever its case.
    static const QRegularExpression call(u"(?i)exec\\s+(\\w+)"_s);
    // Each unaudit procedure not yet walked gets one road through the newest open document whose
    // window calls it, with the road chosen at random from 0 to 2. The list is built again for
    // each procedure because a road changes which documents are audited.
    for (const QString &p : zentor::SqlEngine::procedureNames()) {
        if (!p.startsWith(u"proc_unaudit"_s) || m_unauditsWalked.contains(p))
            continue;
        const QStringList open = unauditable();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            if (call.match(billWindow(m_docs.value(*it).spec.kind)->Kind.unAuditTemplate).captured(1).toLower() == p) {
                unauditRoad(*it, m_gen->pick(3));
                break;
            }
    }
}

// After a count, unaudits each receipt or department return that made a new layer of a goods the
// count emptied in its warehouse. Road 0 is used, and only while no booked document has taken from
// any layer that receipt made.
void DocumentBooksTest::unauditReceiptsBeside(const QString &countNo)
{
    // The goods the count lost a layer of whole.
    QSet<QString> goods;
    const QString warehouse = m_docs.value(countNo).saved.warehouse;
    for (const LineRow &l : read(Kind::Count, countNo).lines)
        if (l.qty < 0 && same(l.counted, 0))
            goods << l.goods.toUpper();
    if (goods.isEmpty())
        return;
    for (const QString &no : unauditable()) {
        const auto it = m_auditDiff.find(no);
        if (!bringsIn(m_docs.value(no).spec.kind) || it == m_auditDiff.end())
            continue;
        bool beside = false, taken = false;
        for (const auto &[stk, c] : it->second)
            if (!c.was && c.now) {
                beside = beside || (c.now->warehouse.compare(warehouse, Qt::CaseInsensitive) == 0 && goods.contains(c.now->goods.toUpper()));
                taken = taken || !m_takenBy[stk].isEmpty();
            }
        if (beside && !taken)
            unauditRoad(no, 0);
    }
}

// Unaudits one booked document, checks that the books return to how they were before its audit,
// then takes a road. Road 0 audits it again as it is, road 1 edits its first line and audits it,
// and any other road deletes it and enters it again.
void DocumentBooksTest::unauditRoad(const QString &billNo, int road)
{
    // The kept entry is copied because road 2 removes it from m_docs and still needs its spec
    // afterwards.
    const Kept kept = m_docs.value(billNo);
    const Kind k = kept.spec.kind;
    TFmStockBill *w = billWindow(k);
    if (!show(w, billNo))
        return;
    // The books let it go unless a document still booked took from a layer it made.
    QStringList takers;
    // These are the layers this document's audit created and the documents that took from them
    // since. The unaudit is expected to go through only when there are no such takers.
    const LayerDiff booked = m_auditDiff[billNo];
    for (const auto &[stk, c] : booked)
        if (!c.was)
            for (const QString &t : m_takenBy[stk])
                if (!takers.contains(t))
                    takers << t;
    const bool allowed = takers.isEmpty();
    const Layers before = readLayers();
    const QStringList journalBefore = journalFigures();
    m_clerk->take();
    w->ActUnAudit->execute();
    flushEvents();
    const QStringList said = m_clerk->take();
    Document d = read(k, billNo);
    d.said = said;
    const QString head = QStringLiteral("反审核(%1): ").arg(road == 0 ? u"原样再审核"_s : road == 1 ? u"修改后再审核"_s : u"删除后重新输入"_s);
    // The bill is still audited, so the unaudit was refused. That is a fault only when no taker
    // holds its layers.
    if (d.audited) {
        if (allowed)
            faults.add(u"反审核被拒绝"_s,
                       head + QStringLiteral("它的库存批次没有被别的单据取用,反审核却被拒绝: %1").arg(oneLine(said)) + u"\n  审核时的库存批次变动:\n"_s
                           + diffText(booked),
                       dump(d));
        return;
    }
    ++m_unaudits;
    // Audited again, it books what it holds now (an issue's prices taken from the layers).
    m_docs[billNo].saved = d;
    if (!allowed)
        faults.add(u"反审核了库存批次已被取用的单据"_s, head + u"已被 "_s + takers.join(u", "_s) + u" 取用", dump(d));
    static const QRegularExpression call(u"(?i)exec\\s+(\\w+)"_s);
    // The procedure is marked as walked only once an unaudit of its window has gone through.
    m_unauditsWalked << call.match(w->Kind.unAuditTemplate).captured(1).toLower();
    // Everything its audit recorded is forgotten: the audit, its layer diff, and its place among
    // the takers of every layer.
    m_audited.removeAll(std::pair{k, billNo});
    m_auditDiff.erase(billNo);
    for (auto &[stk, docs] : m_takenBy)
        docs.removeAll(billNo);

    // The books as before its audit: its journal rows gone, every other row as it was, and
    // every layer its audit changed changed back by as much, no other.
    if (!d.journal.isEmpty())
        faults.add(u"反审核后流水还在"_s, head + QStringLiteral("还有%1行流水").arg(d.journal.size()), dump(d));
    const QStringList journalAfter = journalFigures();
    // journalFigures puts pBillNo first, so dropping the rows that start with "billNo|" leaves the
    // other bills' rows, which must match the journal after the unaudit exactly.
    QStringList othersBefore;
    for (const QString &r : journalBefore)
        if (!r.startsWith(billNo + u'|'))
            othersBefore << r;
    if (othersBefore != journalAfter)
        faults.add(u"反审核改动了别的单据的流水"_s, head + u"\n"_s + setApart(othersBefore, journalAfter, u"反审核前"_s, u"反审核后"_s), dump(d));
    const LayerDiff undone = diffOf(before, readLayers());
    // Every layer the unaudit changed must be one the audit changed, and must move back by as
    // much. If the audit added 5 in quantity and 12.5 in value, the unaudit must move -5 and
    // -12.5.
    QStringList apart;
    for (const auto &[stk, c] : undone) {
        const auto it = booked.find(stk);
        if (it == booked.end())
            apart << u"    审核没有改动它: "_s + c.text(stk);
    }
    for (const auto &[stk, c] : booked) {
        const auto it = undone.find(stk);
        const double q = it == undone.end() ? 0 : it->second.qtyMoved(), v = it == undone.end() ? 0 : it->second.valueMoved();
        if (!same(q, -c.qtyMoved()) || !same(v, -c.valueMoved()))
            apart << QStringLiteral("    审核: %1; 反审核: %2").arg(c.text(stk), it == undone.end() ? u"没有变动"_s : it->second.text(stk));
    }
    if (!apart.isEmpty())
        faults.add(u"反审核没有恢复审核前的库存批次"_s, head + u"\n"_s + apart.join(u'\n'), dump(d));

    // `before` and journalBefore were taken right after the first audit. Auditing again as it is
    // must give exactly those layers and that journal again.
    if (road == 0) {
        if (!auditAndCheck(billNo, false))
            return;
        const QStringList layersOnce = layerFigures(before), layersAgain = layerFigures(readLayers());
        const QStringList journalAgain = journalFigures();
        if (layersOnce != layersAgain || journalBefore != journalAgain)
            faults.add(u"反审核后原样再审核,帐与只审核一次不同"_s,
                       head + u"\n"_s + setApart(layersOnce, layersAgain, u"只审核一次的库存批次"_s, u"再审核后的库存批次"_s)
                           + setApart(journalBefore, journalAgain, u"只审核一次的流水"_s, u"再审核后的流水"_s),
                       dump(read(k, billNo)));
        return;
    }
    // Road 1. The first line's quantity becomes a part of what it was. For a line with a typed
    // amount, not on an order receipt, there is an even chance its amount is typed anew to scale:
    // quantity 10 becoming 3.5 with amount 100 gives 35.
    if (road == 1) {
        // The first line's quantity typed smaller; its amount, where one was typed, typed anew.
        ++m_edited;
        DocumentSpec spec = kept.spec;
        spec.name += u" (反审核后修改)"_s;
        spec.byKeys = true;
        // The edit must open in modify state with detail rows; otherwise the typing is dropped and
        // the road ends.
        if (!w->ActEdit->execute() || w->FBillState != EmModify || w->AdsDetail->isEmpty()) {
            faults.add(u"反审核后不能修改"_s, head + oneLine(m_clerk->take()), dump(d));
            dropTyped(w);
            return;
        }
        // m_typing points at the local spec only while the cells are typed. The guard clears it on
        // every way out of this block.
        m_typing = &spec;
        const auto done = qScopeGuard([this] { m_typing = nullptr; });
        w->AdsDetail->first();
        const double was = w->AdsDetail->fieldByName(u"Qty"_s).asFloat();
        const double now = m_gen->part(was);
        const bool retyped = k != Kind::OrderReceipt && !spec.lines.isEmpty() && spec.lines[0].amount && m_gen->pick(2) == 0;
        const double amount = retyped ? keskar::roundEx(d.lines.value(0).amount * now / was, 2) : 0;
        typeCell(w, 0, u"Qty"_s, money(now));
        if (retyped)
            typeCell(w, 0, u"Amount"_s, money(amount));
        // An edited order receipt is partial, so its amounts are not held against the order's. The
        // rest of the order arrives in a receipt of its own further down.
        if (k == Kind::OrderReceipt) {
            spec.partial = true;
        } else {
            // The other lines stand as the document holds them (an issue's prices may have been
            // taken from the layers at its first audit).
            spec.lines.clear();
            for (const LineRow &l : d.lines)
                spec.lines << LineSpec{l.goods, l.qty, l.price, l.amount};
            if (!spec.lines.isEmpty()) {
                spec.lines[0].qty = now;
                spec.lines[0].amount = retyped ? std::optional<double>(amount) : std::nullopt;
            }
        }
        save(w, true);
        checkSaveTookTheCells(w, spec);
        // The save failed, so the typing is dropped. The document is still read and audited as it
        // now stands.
        if (w->FBillState != EmBrowse) {
            faults.add(u"反审核后修改的单据不能保存"_s, head + oneLine(m_clerk->take()), unsavedText(spec));
            dropTyped(w);
        }
        checkTypedKept(spec, keep(spec, billNo));
        auditAndCheck(billNo, false);
        if (k == Kind::OrderReceipt) {
            // The rest of the order comes in a receipt of its own.
            DocumentSpec rest = spec;
            rest.name = kept.spec.name + u" (修改后其余到货)"_s;
            rest.date = m_gen->date();
            m_clerk->take();
            const int told = m_clerk->told();
            afterStore(rest, receiveOrder(rest, nullptr), told);
        }
        return;
    }
    // Deleted, and entered again as the clerk first typed it (an order's receipt: imported again).
    ++m_reentered;
    m_clerk->take();
    w->ActDelete->execute();
    flushEvents();
    const QString master = QLatin1String(booksOf(k).master), detail = QLatin1String(booksOf(k).detail);
    const int left = scalar(QStringLiteral("select count(*) from %1 where BillNo=%2").arg(master, QuotedStr(billNo))).toInt()
                     + scalar(QStringLiteral("select count(*) from %1 where BillNo=%2").arg(detail, QuotedStr(billNo))).toInt()
                     + scalar(QStringLiteral("select count(*) from GoodsInout where pBillNo=%1").arg(QuotedStr(billNo))).toInt();
    if (left != 0) {
        faults.add(u"反审核后删除的单据还在"_s, head + QStringLiteral("删除后还有%1行: %2").arg(left).arg(oneLine(m_clerk->take())), dump(d));
        return;
    }
    m_docs.remove(billNo);
    DocumentSpec again = kept.spec;
    again.name += u" (删除后重新输入)"_s;
    // An order receipt is imported again as partial and takes what the import proposes. Any other
    // document goes through document() with its first date and warehouse.
    if (k == Kind::OrderReceipt) {
        again.partial = true;
        m_clerk->take();
        const int told = m_clerk->told();
        afterStore(again, receiveOrder(again, nullptr), told);
    } else {
        document(again);
    }
}

// ---- reading the books ---------------------------------------------------------------------------------

QList<DocumentBooksTest::LineRow> DocumentBooksTest::readLines(const QString &detail, const QString &billNo)
{
    // For a count, the line's quantity is LoQty (the difference), its price FactPrice and its
    // amount loAmt, and AcPrice, FactQty and stkno fill the count's own fields. Other kinds read
    // Qty, Price and Amount and set those fields to zero. The last column tells that an amount
    // read as 0 was really empty.
    QList<LineRow> out;
    const QString sql = detail == u"StockCheckDtl"_s
        ? QStringLiteral("select ItemNo,Goodsid,isnull(LoQty,0),isnull(FactPrice,0),isnull(loAmt,0),isnull(AcPrice,0),"
                         "isnull(FactQty,0),isnull(stkno,0),case when loAmt is null then 1 else 0 end "
                         "from StockCheckDtl where BillNo=%1 order by ItemNo")
              .arg(QuotedStr(billNo))
        : QStringLiteral("select ItemNo,Goodsid,isnull(Qty,0),isnull(Price,0),isnull(Amount,0),0,0,0,"
                         "case when Amount is null then 1 else 0 end from %2 where BillNo=%1 order by ItemNo")
              .arg(QuotedStr(billNo), detail);
    for (const QString &r : rows(sql)) {
        const QStringList c = r.split(u'|');
        out << LineRow{c[0].toInt(), c[1], c[2].toDouble(), c[3].toDouble(), c[4].toDouble(), c[5].toDouble(), c[6].toDouble(),
                       c[7].toLongLong(), c[8] == u"1"_s};
    }
    return out;
}

// Reads one document from the books. If no master row is found, the figures, state, date and
// warehouse stay as the defaults.
DocumentBooksTest::Document DocumentBooksTest::read(Kind k, const QString &billNo)
{
    const Books b = booksOf(k);
    Document d;
    d.kind = k;
    d.billNo = billNo;
    d.name = m_docs.value(billNo).spec.name;
    d.typed = typedText(m_docs.value(billNo).spec);
    const bool count = k == Kind::Count;
    const QString master = QLatin1String(b.master), detail = QLatin1String(b.detail);
    for (const QString &r : rows(QStringLiteral("select %1, isnull(bTrans,0), FDate, Deptid from %2 where BillNo=%3")
                                     .arg(count ? u"0"_s : u"isnull(GoodsAmt,0)"_s, master, QuotedStr(billNo)))) {
        const QStringList c = r.split(u'|');
        d.goodsAmt = c[0].toDouble();
        d.audited = c[1] == u"True"_s || c[1] == u"1"_s;
        d.date = c[2];
        d.warehouse = c[3];
    }
    d.lines = readLines(detail, billNo);
    QStringList kinds;
    for (int j : b.journalKinds)
        kinds << QString::number(j);
    // Only this bill's journal rows of its kind's journal kinds are read, in recno order, which is
    // the order paired() walks them in.
    for (const QString &r : rows(QStringLiteral("select Goodsid,InoutId,Qty,Amount,CostAmt,FDate,Deptid from GoodsInout "
                                                "where pBillNo=%1 and InoutId in (%2) order by recno")
                                     .arg(QuotedStr(billNo), kinds.join(u',')))) {
        const QStringList c = r.split(u'|');
        d.journal << JournalRow{c[0], c[1].toInt(), c[2].toDouble(), c[3].toDouble(), c[4].toDouble(), c[5], c[6]};
    }
    // The audit log is summed per line, with rows marked bCreated going to `gained` and the others
    // to `lost`.
    for (const QString &r : rows(QStringLiteral("select ItemNo,bCreated,sum(Amount) from StockAuditLog where BillKind=%1 "
                                                "and BillNo=%2 group by ItemNo,bCreated")
                                     .arg(QuotedStr(QLatin1String(b.auditLogKind)), QuotedStr(billNo)))) {
        const QStringList c = r.split(u'|');
        const bool created = c[1] == u"1"_s || c[1] == u"True"_s;
        (created ? d.gained : d.lost)[c[0].toInt()] = c[2].toDouble();
    }
    return d;
}

// The document as a fault prints it: its header and typed text, then each line with what it gained
// and lost in the layers, the journal rows, and at most 12 messages.
QString DocumentBooksTest::dump(const Document &d)
{
    QString out = QStringLiteral("%1 %2 [%3] %4 仓库%5 金额合计 %6%7\n")
                      .arg(QString::fromUtf8(kindName(d.kind)), d.billNo, d.name, d.date, d.warehouse, money(d.goodsAmt),
                           d.audited ? u" 已审核"_s : u" 未审核"_s);
    out += d.typed;
    for (const LineRow &l : d.lines)
        out += QStringLiteral("  第%1项 %2 %3 %4 × %5 = %6%7%8  层增%9 层减%10\n")
                   .arg(l.item)
                   .arg(l.goods, d.kind == Kind::Count ? u"盈亏"_s : u"数量"_s, money(l.qty), money(l.price),
                        l.noAmount ? u"(空)"_s : money(l.amount),
                        d.kind == Kind::Count ? QStringLiteral(" (实盘%1 帐面单价%2 批次%3)").arg(money(l.counted), money(l.bookPrice)).arg(l.layer)
                                              : QString(),
                        d.shown.count(l.item) ? QStringLiteral(" 窗口显示“%1”").arg(d.shown.at(l.item)) : QString())
                   .arg(d.gained.count(l.item) ? money(d.gained.at(l.item)) : u"-"_s,
                        d.lost.count(l.item) ? money(d.lost.at(l.item)) : u"-"_s);
    for (const JournalRow &j : d.journal)
        out += QStringLiteral("  流水 %1 %2 仓库%3 类别%4 数量%5 Amount %6 CostAmt %7\n")
                   .arg(j.goods, j.date, j.warehouse)
                   .arg(j.kind)
                   .arg(money(j.qty), money(j.amount), money(j.cost));
    for (const QString &s : d.said.mid(0, 12))
        out += u"  提示: "_s + QString(s).replace(QRegularExpression(u"[\r\n]+"_s), u" "_s) + u'\n';
    if (d.said.size() > 12)
        out += QStringLiteral("  …另有%1条提示\n").arg(d.said.size() - 12);
    return out;
}

// The lines that book (a non-zero quantity or difference) paired with their journal rows, in
// line order; empty and a fault when they do not pair.
QList<std::pair<DocumentBooksTest::LineRow, DocumentBooksTest::JournalRow>> DocumentBooksTest::paired(const Document &d, Faults *faults)
{
    // The journal holds quantities without sign, so a count line of -2 pairs with a journal row of
    // 2. Lines and journal rows are walked in step, and the first mismatch stops the walk with an
    // empty result.
    QList<std::pair<LineRow, JournalRow>> out;
    int j = 0;
    for (const LineRow &l : d.lines) {
        // A zero line books nothing. Amounts are checked only when a Faults is given.
        if (same(l.qty, 0)) {
            if (!same(l.amount, 0) && faults)
                faults->add(u"数量为零的行存了金额,流水中没有它"_s, QStringLiteral("第%1项数量为零,金额%2,流水中没有").arg(l.item).arg(money(l.amount)),
                            dump(d));
            continue;
        }
        if (j >= d.journal.size() || d.journal[j].goods != l.goods || !same(d.journal[j].qty, std::abs(l.qty))) {
            if (faults)
                faults->add(u"单据行与流水对不上"_s, QStringLiteral("第%1项与流水对不上").arg(l.item), dump(d));
            return {};
        }
        out << std::pair{l, d.journal[j++]};
    }
    if (j != d.journal.size() && faults)
        faults->add(u"单据行与流水对不上"_s, u"流水行多于单据行"_s, dump(d));
    return out;
}

// Every journal row as text, with the quantity at 2 places and price, amount and cost at 6, then
// sorted so that comparing two readings does not depend on row order. `without` leaves out one
// bill's rows.
QStringList DocumentBooksTest::journalFigures(const QString &without)
{
    QStringList out;
    for (const QString &r : rows(u"select isnull(pBillNo,''),InoutId,Goodsid,Deptid,isnull(Unit,''),FDate,isnull(Qty,0),"
                                 "isnull(Price,0),isnull(Amount,0),isnull(CostAmt,0) from GoodsInout"_s)) {
        QStringList c = r.split(u'|');
        if (!without.isEmpty() && c[0] == without)
            continue;
        c[6] = QString::number(c[6].toDouble(), 'f', 2);
        for (int i = 7; i < 10; ++i)
            c[i] = QString::number(c[i].toDouble(), 'f', 6);
        out << c.join(u'|');
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ---- checks of one document ------------------------------------------------------------------------------

// What the clerk typed is what the saved document keeps: the lines typed, each typed amount on
// its line; an order's typed amounts on the order and on a receipt that imported it whole. No
// saved line holds a negative quantity or amount: its audit could book neither as shown.
void DocumentBooksTest::checkTypedKept(const DocumentSpec &spec, const Document &saved)
{
    for (const LineRow &l : saved.lines) {
        // A count's difference may be negative, so for a count only the counted quantity must not
        // be; other kinds need both quantity and amount non-negative.
        const bool negative = spec.kind == Kind::Count ? l.counted < 0 : l.qty < 0 || l.amount < 0;
        if (negative)
            faults.add(u"保存了数量或金额为负的行"_s,
                       spec.kind == Kind::Count ? QStringLiteral("第%1项实盘数量%2").arg(l.item).arg(money(l.counted))
                                                : QStringLiteral("第%1项数量%2,金额%3").arg(l.item).arg(money(l.qty), money(l.amount)),
                       dump(saved));
    }
    if (spec.kind == Kind::Count)
        return;
    // Lines are compared by position. When the line counts differ the amounts are not compared,
    // and a line typed with no amount is not checked.
    const auto compare = [&](const QString &what, const QList<LineRow> &lines, const QString &shown) {
        if (lines.size() != spec.lines.size()) {
            faults.add(what + u"保存的行数不是输入的行数"_s, QStringLiteral("输入%1行,保存了%2行").arg(spec.lines.size()).arg(lines.size()), shown);
            return;
        }
        for (int i = 0; i < lines.size(); ++i)
            if (spec.lines[i].amount && !same(*spec.lines[i].amount, lines[i].amount))
                faults.add(what + u"输入的金额没有保存"_s,
                           QStringLiteral("%1第%2项输入金额%3,保存为%4").arg(what).arg(lines[i].item).arg(money(*spec.lines[i].amount), money(lines[i].amount)),
                           shown);
    };
    // An order receipt's typed amounts live on the order. A partial receipt is checked only there,
    // because its own amounts are not the order's.
    if (spec.kind == Kind::OrderReceipt) {
        const QList<LineRow> order = readLines(u"PurchaseDtl"_s, spec.orderNo);
        QString shown = dump(saved) + QStringLiteral("  采购单%1:").arg(spec.orderNo);
        for (const LineRow &l : order)
            shown += QStringLiteral(" 第%1项 %2 %3 × %4 = %5;").arg(l.item).arg(l.goods, money(l.qty), money(l.price), money(l.amount));
        compare(u"采购单"_s, order, shown + u'\n');
        if (spec.partial)
            return;
    }
    compare(QString::fromUtf8(kindName(spec.kind)), saved.lines, dump(saved));
}

// The property for one audited document. `saved` is the document as the clerk saved it;
// `repriced` the lines whose price the clerk let the issue's price question change.
void DocumentBooksTest::checkBooked(const Document &d, const Document &saved, const QSet<int> &repriced)
{
    // Each booked line must keep the amount it was saved with, unless the clerk let the price
    // question reprice it. A line missing from the saved document counts as changed.
    const bool count = d.kind == Kind::Count;
    double cost = 0;
    for (const LineRow &l : d.lines) {
        const auto was = std::find_if(saved.lines.begin(), saved.lines.end(), [&](const LineRow &s) { return s.item == l.item; });
        if (!repriced.contains(l.item) && (was == saved.lines.end() || !same(was->amount, l.amount)))
            faults.add(repriced.isEmpty() ? u"记帐的金额不是保存的金额"_s : u"出库审核前改单价,没有改价的行金额也被改写"_s,
                       QStringLiteral("第%1项保存时金额%2,审核时%3").arg(l.item).arg(was == saved.lines.end() ? u"-"_s : money(was->amount), money(l.amount)),
                       dump(d));
    }
    // Only lines that pair with a journal row are checked below. When they do not pair, paired()
    // has already reported it and the loop runs zero times.
    for (const auto &[l, j] : paired(d, &faults)) {
        if (!same(l.amount, signedAmount(l, j)))
            faults.add(u"行金额不是流水的Amount(带符号)"_s,
                       QStringLiteral("第%1项金额%2,流水Amount %3").arg(l.item).arg(money(l.amount), money(signedAmount(l, j))), dump(d));
        // What the window paints on the line is what the books took.
        if (d.shown.count(l.item)) {
            // A painted figure is read back without commas or spaces; one that cannot be read is a
            // fault.
            const std::optional<double> shown = shownFigure(d.shown.at(l.item));
            if (!shown || !same(*shown, signedAmount(l, j)))
                faults.add(u"窗口显示的金额不是记帐的金额"_s,
                           QStringLiteral("第%1项窗口显示“%2”,记帐%3").arg(l.item).arg(d.shown.at(l.item), money(signedAmount(l, j))), dump(d));
        }
        if (j.date != d.date || j.warehouse != d.warehouse)
            faults.add(u"流水的日期或仓库不是单据的"_s,
                       QStringLiteral("第%1项流水 %2 仓库%3,单据 %4 仓库%5").arg(l.item).arg(j.date, j.warehouse, d.date, d.warehouse), dump(d));
        // A count's difference carries its sign: a loss shows a negative amount, a gain a
        // positive one (a loss line written with a positive amount is no loss the books take).
        if (count && ((l.qty < 0 && l.amount > 0) || (l.qty > 0 && l.amount < 0)))
            faults.add(u"盘点盈亏金额的符号与盈亏数量不同"_s,
                       QStringLiteral("第%1项盈亏数量%2,盈亏金额%3,记帐").arg(l.item).arg(money(l.qty), money(l.amount)), dump(d));
        // For an inward line, what the layers gained minus what they lost is the moved value; an
        // outward or loss line counts the other way. A receipt line of 12.5 that makes a layer of
        // 12.5 moves 12.5, which must be the journal's CostAmt and the line's amount.
        const bool into = booksOf(d.kind).inward && l.qty > 0;
        const double gained = d.gained.count(l.item) ? d.gained.at(l.item) : 0;
        const double lost = d.lost.count(l.item) ? d.lost.at(l.item) : 0;
        const double moved = into ? gained - lost : lost - gained;
        if (!same(moved, j.cost))
            faults.add(u"库存批次的变动不是流水的CostAmt"_s,
                       QStringLiteral("第%1项库存批次变动%2,流水CostAmt %3").arg(l.item).arg(money(moved), money(j.cost)), dump(d));
        if (into && !same(moved, l.amount))
            faults.add(QStringLiteral("%1记入库存的价值不是单据金额").arg(QString::fromUtf8(kindName(d.kind))),
                       QStringLiteral("第%1项单据金额%2,库存批次增加%3").arg(l.item).arg(money(l.amount), money(moved)), dump(d));
        // A loss leaves its layer: the line, the journal and the layers tell one figure; a
        // layer lost whole leaves all its value, of which the line shows the four decimals it
        // holds (the further digits stay on the journal's cost of the line).
        const bool whole = same(l.counted, 0);
        if (count && !into && !same(whole ? keskar::roundEx(moved, 4) : moved, -l.amount))
            faults.add(u"盘亏金额、流水与库存批次的减少不是同一个数"_s,
                       QStringLiteral("第%1项盘亏金额%2,流水Amount %3 CostAmt %4,库存批次减少%5")
                           .arg(l.item)
                           .arg(money(l.amount), money(j.amount), money(j.cost), money(moved)),
                       dump(d));
        cost += j.cost;
    }
    // The journal's cost and GoodsAmt are each rounded to 2 places. The window must say 按库存批次计算的
    // exactly when they differ: 10.004 against 10.00 is not a difference.
    if (costed(d.kind)) {
        const bool differs = keskar::roundEx(cost, 2) != keskar::roundEx(d.goodsAmt, 2);
        const bool told = std::any_of(d.said.begin(), d.said.end(), [](const QString &s) { return s.contains(u"按库存批次计算的"_s); });
        if (differs != told)
            faults.add(u"出库成本与单据金额的差异没有如实提示"_s,
                       QStringLiteral("成本%1与单据金额%2%3").arg(money(cost), money(d.goodsAmt), differs ? u"不同却没有提示"_s : u"相同却提示不同"_s),
                       dump(d));
    }
}

void DocumentBooksTest::checkLayerChanges(const Document &d, const LayerDiff &changed)
{
    QSet<QString> goods;
    QSet<qint64> lossLayers;
    // Loss layers are the layers a count names on its negative lines; only these may it change
    // among the layers that already existed.
    for (const LineRow &l : d.lines) {
        goods << l.goods.toUpper();
        if (d.kind == Kind::Count && l.qty < 0)
            lossLayers << l.layer;
    }
    QStringList outside, touched;
    // Any changed layer of another warehouse or goods lies outside the document. A layer that
    // existed before the audit must not be touched by an inward document, nor by a count unless it
    // names it. Any other touch is a take, recorded in m_takenBy for unauditRoad.
    for (const auto &[stk, c] : changed) {
        const Layer &l = c.any();
        if (l.warehouse.compare(d.warehouse, Qt::CaseInsensitive) != 0 || !goods.contains(l.goods.toUpper()))
            outside << u"    "_s + c.text(stk);
        if (!c.was)
            continue;
        if (bringsIn(d.kind))
            touched << u"    "_s + c.text(stk);
        else if (d.kind == Kind::Count && !lossLayers.contains(stk))
            touched << u"    "_s + c.text(stk);
        else
            m_takenBy[stk] << d.billNo;
    }
    if (!outside.isEmpty())
        faults.add(u"审核改动了单据以外的库存批次"_s, u"审核改动了别的仓库或物品的库存批次:\n"_s + outside.join(u'\n'), dump(d));
    if (!touched.isEmpty())
        faults.add(d.kind == Kind::Count ? u"盘点改动了它没有盘亏的库存批次"_s : u"入库审核改动了已有的库存批次"_s,
                   u"审核改动了不是它记帐的库存批次:\n"_s + touched.join(u'\n') + u"\n  审核的全部变动:\n"_s + diffText(changed), dump(d));
    // The diff is kept under the bill number so an unaudit can check it is undone and can find the
    // layers the audit made.
    m_auditDiff[d.billNo] = changed;
}

} // namespace stockbooks
