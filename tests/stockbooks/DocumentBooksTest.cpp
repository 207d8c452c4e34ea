// A stock document equals its books. One property over every stock document kind (stock-in
// typed and imported from a purchase order, whole or in parts, stock-out, return to a supplier,
// 领用退回, the count) and every line shape a window stores (amounts typed apart from quantity
// × price, prices of 5 and 6 decimals, an order line whose price came from its amount, count
// lines at 0, at the book price and at another price, a count that loses a layer whole, a
// count loss on a layer split by its receipt, negative quantities and amounts), each document
// typed into its own window (its cells in a random order, price before quantity too), saved
// and audited there as a clerk does, on the stand-in server:
//  - what the clerk typed is what the document keeps when it is saved (an order's 金额 too,
//    and a receipt that imported it whole), and what the books take when it is audited, as the
//    window shows it; an order's receipts add up to the amounts typed on it;
//  - every document a window saved is audited; a refusal, by a cell, a save or an audit, that
//    the document was not made to raise fails the property (a document made to break a rule is
//    refused for that rule, or booked as shown where the rule allows it);
//  - what a window refuses, and what no window lets through (a count loss with a positive
//    amount, a line with a quantity and no amount), written by the wire, is refused by its audit
//    for that rule or booked as shown; an audited document changes by no plain update;
//  - every line's stored amount, with its sign, is the journal's Amount for it, on the
//    document's date and warehouse; a receipt or a count gain puts its amount into the layers, a
//    count loss takes one figure out of the layer it counted, issues take the layers' cost;
//  - an audit changes only the layers it books (a receipt makes its own; a count touches only
//    the layers it counts a loss on), and nothing of another document's journal;
//  - a share of audited documents is unaudited, then audited again as they were, edited and
//    audited, or deleted and entered again: the unaudit gives the layers back as they were
//    before its audit and drops its journal rows, refused only where a document still booked
//    took from a layer it made (a receipt whose goods were not issued, after a count lost a
//    layer beside it, is one of them), and audited again the books are those booked once;
//  - the layers' value per warehouse and goods is the journal's running value; the month's rows
//    are the journal's; the ledger's pages add up to the in/out summary;
//  - the month-end (trial and real) and the data repairs leave every audited document and its
//    journal rows as they were, or change both alike, and every unaudited document's lines as
//    the clerk left them.
// The kinds are read from the product: every movement kind of the journal, every document
// window of the stock module's menu and every audit and unaudit procedure of the server is
// generated and walked here, or listed with why not. The mix is seeded (STOCKBOOKS_SEED sets
// another seed); a fault prints the seed and its document: kind, number, the lines typed, what
// differed (the first document of each rule broken, and more up to STOCKBOOKS_DOCUMENTS, 8).
#include "DocumentBooksFixture.h"

#include "maint/MonthFoot.h"
#include "stock/RepairDb.h"

#include <QElapsedTimer>

#include <iostream>

namespace stockbooks {
namespace {

TEST_F(DocumentBooksTest, EveryDocumentEqualsItsBooks)
{
    QElapsedTimer clock;
    clock.start();
    const unsigned seed = qEnvironmentVariableIsSet("STOCKBOOKS_SEED") ? unsigned(qEnvironmentVariableIntValue("STOCKBOOKS_SEED")) : 20301u;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    m_clerk = std::make_unique<Clerk>();
    m_gen = std::make_unique<Generator>(seed);
    Generator &gen = *m_gen;

    // A counted quantity for a line: the same, a gain, a loss or the layer lost whole; the
    // price typed for it.
    enum Diff { Same, Gain, Loss, Whole };
    enum Price { Book, Zero, Other };
    const auto counted = [&](const CountLine &l, Diff diff, Price price) {
        LineSpec c{l.goods, l.book, {}, {}, gen.pick(2) == 0};
        if (diff == Gain)
            c.qty = l.book + double(1 + gen.pick(500)) / 100.0;
        else if (diff == Loss && l.book > 0)
            c.qty = keskar::roundEx(l.book * double(gen.pick(100)) / 100.0, 2);
        else if (diff == Whole)
            c.qty = 0;
        if (price == Zero)
            c.price = 0.0;
        else if (price == Other)
            c.price = keskar::roundEx(l.bookPrice * 0.8 + 0.37, 4);
        return c;
    };
    // A layer whose value has digits beyond the four a line's amount holds.
    const auto sixDecimals = [](const CountLine &l) {
        const double v = l.book * l.bookPrice * 10000.0;
        return l.book > 0 && std::abs(v - std::round(v)) > 0.001;
    };

    // ---- the named shapes, typed by keys ----------------------------------------------------------
    byKeys({Kind::Receipt, u"金额另输: 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
    byKeys({Kind::OrderReceipt, u"采购单导入: 3件 金额10.00 (增行), 7件 金额8.64 (保存), 单价由金额得出"_s, {}, {},
            {{u"TG01"_s, 3, {}, 10.0}, {u"TG02"_s, 7, {}, 8.64}}});
    {
        DocumentSpec parts{Kind::OrderReceipt, u"采购单分批到货: 3件 金额10.00 先收2, 7件 金额8.64 先收3"_s, {}, {},
                           {{u"TG01"_s, 3, {}, 10.0}, {u"TG02"_s, 7, {}, 8.64}}};
        parts.parts = {{2.0, 3.0}};
        byKeys(parts);
        // The same goods on three lines, the first two received in part, the last whole: each
        // line's part is its own.
        DocumentSpec thrice{Kind::OrderReceipt, u"采购单分批到货, 同一物品三行: 3件 金额30.00 先收1, 7件 金额8.64 先收3, 2件 金额5.00 一次收齐"_s,
                            {}, {}, {{u"TG01"_s, 3, {}, 30.0}, {u"TG01"_s, 7, {}, 8.64}, {u"TG01"_s, 2, {}, 5.0}}};
        thrice.parts = {{1.0, 3.0, std::nullopt}};
        byKeys(thrice);
    }
    byKeys({Kind::Receipt, u"5位与6位小数的单价"_s, {}, {}, {{u"TG01"_s, 1000, 1.23456, {}}, {u"TG02"_s, 2.5, 0.123456, {}, true}}});
    {
        DocumentSpec zero{Kind::Receipt, u"数量为零,金额另输"_s, {}, {}, {{u"TG01"_s, 0, 2, 10.0}}};
        zero.breaks = u"数量为零却有金额"_s;
        zero.brokenItem = 1;
        byKeys(zero);
    }
    byKeys({Kind::DepartmentReturn, u"领用退回: 3 × 3.3333, 5位小数单价"_s, {}, {}, {{u"TG01"_s, 3, 3.3333, {}}, {u"TG02"_s, 1000, 1.23456, {}}}});
    byKeys({Kind::Issue, u"出库 1000 × 1.23456 = 1,234.56"_s, {}, {}, {{u"TG01"_s, 1000, 1.23456, {}}}});
    byKeys({Kind::Issue, u"出库金额另输"_s, {}, {}, {{u"TG02"_s, 2, {}, 7.77}}});
    byKeys({Kind::SupplierReturn, u"退货 6位小数单价"_s, {}, {}, {{u"TG02"_s, 3, 0.123456, {}}}});
    for (const auto &[kind, name, line, rule] :
         {std::tuple{Kind::SupplierReturn, u"退货金额为负: 1件 金额-860.00"_s, LineSpec{u"TG01"_s, 1, {}, -860.0}, u"金额小于零"_s},
          std::tuple{Kind::Issue, u"出库金额为负: 1件 金额-5.00"_s, LineSpec{u"TG02"_s, 1, {}, -5.0}, u"金额小于零"_s},
          std::tuple{Kind::Receipt, u"入库数量为负"_s, LineSpec{u"TG01"_s, -2, 3, {}}, u"数量小于零"_s}}) {
        DocumentSpec negative{kind, name, {}, {}, {line}};
        negative.breaks = rule;
        negative.brokenItem = 1;
        byKeys(negative);
    }
    {
        // At least five layers in T9, then one line of each count shape, prices typed first and
        // last.
        const std::pair<Diff, Price> shapes[] = {{Gain, Zero}, {Gain, Book}, {Loss, Book}, {Loss, Other}, {Loss, Zero}, {Gain, Other}};
        byKeys({Kind::Receipt, u"盘点前入库"_s, {}, {}, {{u"TG03"_s, 10, 15, {}}, {u"TG03"_s, 8, 12.5, {}}, {u"TG03"_s, 4, 2.25, {}}}});
        count(u"盘点: 盘盈按0,按帐面单价,按他价;盘亏按帐面单价,按他价(先输单价),按0"_s, u"T9"_s, true, [&](int line, const CountLine &l) {
            LineSpec c = counted(l, shapes[line % 6].first, shapes[line % 6].second);
            c.priceFirst = line % 6 == 3 || line % 6 == 4;
            return c;
        });
        // A receipt whose amount splits its quantity into two layers, each counted one short.
        byKeys({Kind::Receipt, u"拆成两个批次的入库: 3 × 3.33 金额10.00"_s, u"T8"_s, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
        count(u"盘亏在拆分的批次上: 2 @ 3.3333 与 1 @ 3.3334 各亏1"_s, u"T8"_s, true,
              [](int, const CountLine &l) { return LineSpec{l.goods, l.book - 1, {}, {}}; });
        count(u"盘点数量为负"_s, u"T8"_s, true,
              [](int line, const CountLine &l) { return LineSpec{l.goods, line == 0 ? -1.0 : l.book, {}, {}}; });
        // A layer of six decimals lost whole beside a receipt nothing was issued from: that
        // receipt can be unaudited afterwards.
        byKeys({Kind::Receipt, u"没有出库的入库: 10 × 2"_s, u"T7"_s, {}, {{u"TG02"_s, 10, 2, {}}}});
        byKeys({Kind::Receipt, u"6位小数的批次: 1.23件 金额1.52"_s, u"T7"_s, {}, {{u"TG02"_s, 1.23, {}, 1.52}}});
        bool first = true;
        count(u"盘亏整批(6位小数)"_s, u"T7"_s, true, [&](int, const CountLine &l) {
            const bool whole = first && sixDecimals(l);
            first = first && !whole;
            return LineSpec{l.goods, whole ? 0.0 : l.book, {}, {}};
        });
    }
    // The issue's price question answered 是 on a layer price of four decimals.
    byKeys({Kind::Receipt, u"4位小数单价的入库: 5 × 10.1234"_s, u"T7"_s, {}, {{u"TG01"_s, 5, 10.1234, {}}}});
    {
        DocumentSpec issue{Kind::Issue, u"出库按库存单价改价: 2 × 10 → 10.1234"_s, u"T7"_s, {}, {{u"TG01"_s, 2, 10.0, {}}}};
        issue.takeLayerPrices = true;
        byKeys(issue);
    }
    // What no window lets through, written by the wire: refused by the audit for its rule, or
    // (a line without an amount) booked at the amount its line rule gives, shown on it.
    for (const auto &[name, loss, sign, rule] : {std::tuple{u"由网络写入: 盘亏1,盘亏金额为正"_s, true, 1, u"盘亏金额为正"_s},
                                                 std::tuple{u"由网络写入: 盘盈1,盘盈金额为负"_s, false, -1, u"盘盈金额为负"_s}}) {
        DocumentSpec wire{Kind::Count, name, u"T9"_s, gen.date(), {}};
        wire.breaks = rule;
        wire.brokenItem = 1;
        const QString no = storeCountByWire(wire, loss, sign);
        keep(wire, no);
        auditAndCheck(no, false);
    }
    {
        DocumentSpec empty{Kind::Receipt, u"由网络写入: 2 × 3.5, 没有金额"_s, u"T9"_s, gen.date(), {{u"TG01"_s, 2, 3.5, {}}}};
        empty.lines[0].noAmount = true;
        empty.breaks = u"有数量没有金额"_s;
        empty.brokenItem = 1;
        const QString no = storeByAnotherRoad(empty);
        keep(empty, no);
        auditAndCheck(no, false);
    }

    // ---- left unaudited through the month-end and the repairs --------------------------------------
    {
        // Dated in the month after the one closed, audited afterwards: the amounts typed are the
        // amounts booked.
        QDateTime april(kFirstDay.addMonths(1).addDays(1), QTime(9, 0));
        const auto later = [&](DocumentSpec spec) {
            spec.date = april = april.addSecs(600);
            spec.deferred = true;
            byKeys(spec);
        };
        later({Kind::Receipt, u"月结后审核: 2 × 880 金额1,750.00"_s, {}, {}, {{u"TG02"_s, 2, 880, 1750.0}}});
        later({Kind::Receipt, u"月结后审核: 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
        later({Kind::Receipt, u"月结后审核: 7 × 1.2345 金额8.64"_s, {}, {}, {{u"TG03"_s, 7, 1.2345, 8.64}}});
        later({Kind::OrderReceipt, u"月结后审核: 采购单导入 3件 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, {}, 10.0}}});
        later({Kind::DepartmentReturn, u"月结后审核: 领用退回 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG03"_s, 3, 3.33, 10.0}}});
        later({Kind::Issue, u"月结后审核: 出库金额另输7.77"_s, {}, {}, {{u"TG01"_s, 2, {}, 7.77}}});
        later({Kind::SupplierReturn, u"月结后审核: 退货 7 × 1.2345"_s, {}, {}, {{u"TG02"_s, 7, 1.2345, {}}}});
        DocumentSpec empty{Kind::Receipt, u"由网络写入, 月结后审核: 3 × 3.3333, 没有金额"_s, u"T9"_s, april.addSecs(600),
                           {{u"TG03"_s, 3, 3.3333, {}}}};
        empty.lines[0].noAmount = true;
        empty.breaks = u"有数量没有金额"_s;
        empty.brokenItem = 1;
        empty.deferred = true;
        const QString no = storeByAnotherRoad(empty);
        keep(empty, no);
        m_deferred << no;
    }

    // ---- the seeded mix -----------------------------------------------------------------------------
    for (int n = 0; n < 240; ++n) {
        const int roll = gen.pick(100);
        const QString name = QStringLiteral("随机第%1张").arg(n + 1);
        const QString warehouse = gen.warehouse();
        if (roll < 5) {
            count(name, warehouse, gen.pick(8) == 0, [&](int, const CountLine &l) {
                const int d = gen.pick(10);
                Diff diff = d < 5 ? Same : d < 7 ? Gain : Loss;
                if (l.book <= 0 && diff == Loss)
                    diff = Same;
                if (sixDecimals(l) && gen.pick(3) == 0)
                    diff = Whole;
                const int p = gen.pick(10);
                LineSpec c = counted(l, diff, diff == Whole ? Book : p < 6 ? Book : p < 8 ? Zero : Other);
                if (gen.pick(60) == 0)
                    c.qty = -1; // refused as the cell is left
                return c;
            });
            continue;
        }
        DocumentSpec spec;
        spec.name = name;
        spec.warehouse = warehouse;
        spec.date = gen.date();
        spec.kind = roll < 35   ? Kind::Receipt
                    : roll < 43 ? Kind::OrderReceipt
                    : roll < 55 ? Kind::DepartmentReturn
                    : roll < 88 ? Kind::Issue
                                : Kind::SupplierReturn;
        const bool outward = spec.kind == Kind::Issue || spec.kind == Kind::SupplierReturn;
        for (int i = 1 + gen.pick(3); i > 0; --i) {
            LineSpec l;
            l.goods = gen.goods();
            l.qty = gen.quantity();
            l.priceFirst = gen.pick(2) == 0;
            if (outward) {
                // Mostly what the warehouse holds; the window proposes the price.
                const double held = scalar(QStringLiteral("select isnull(sum(Qty),0) from GoodsStock where Deptid='%1' and Goodsid='%2'")
                                               .arg(warehouse, l.goods))
                                        .toDouble();
                l.qty = keskar::roundEx(std::max(0.01, held * double(5 + gen.pick(40)) / 100.0), 2);
                if (gen.pick(4) == 0)
                    l.price = gen.price();
            } else if (spec.kind != Kind::OrderReceipt || gen.pick(2)) {
                l.price = gen.price();
            }
            l.amount = spec.kind == Kind::OrderReceipt ? std::optional<double>(keskar::roundEx(l.qty * gen.price(), 2))
                                                       : gen.amountApart(l.qty, l.price.value_or(1));
            // Now and then a negative figure: refused for its rule, or booked as shown.
            if (spec.kind != Kind::OrderReceipt && gen.pick(30) == 0) {
                l.qty = -l.qty;
                spec.breaks = u"数量小于零"_s;
            }
            const double shown = l.amount.value_or(keskar::roundEx(l.qty * l.price.value_or(1), 2));
            if (spec.kind != Kind::OrderReceipt && gen.pick(20) == 0 && std::abs(shown) >= 0.01) {
                l.amount = -std::abs(shown);
                spec.breaks = u"金额小于零"_s;
            }
            spec.lines << l;
        }
        spec.takeLayerPrices = gen.pick(2) == 0;
        spec.byKeys = gen.pick(4) == 0;
        spec.deferred = spec.date.date().month() != kFirstDay.month() && gen.pick(5) == 0;
        if (spec.kind == Kind::OrderReceipt && !spec.deferred && gen.pick(2) == 0) {
            // Received in two parts: on some lines the first receipt brings a part.
            QList<std::optional<double>> first;
            for (const LineSpec &l : spec.lines)
                first << (gen.pick(3) == 0 ? std::nullopt : std::optional<double>(gen.part(l.qty)));
            // A first receipt that brings every line whole is no part: the order is received whole.
            if (std::any_of(first.cbegin(), first.cend(), [](const std::optional<double> &q) { return q.has_value(); }))
                spec.parts = {first};
        }
        document(spec);
        // Now and then one of the last documents booked is unaudited and goes one of its roads.
        const QStringList open = unauditable();
        if (!open.isEmpty() && gen.pick(8) == 0)
            unauditRoad(open[std::max(0, int(open.size()) - 1 - gen.pick(12))], gen.pick(3));
    }
    walkEveryUnaudit();
    const qint64 documentsTook = clock.elapsed();

    // ---- the month-end and the repairs ----------------------------------------------------------------
    // The period's ledger and summary, the layers; then the month-end and the repairs, as run
    // from their windows, keep what the audited documents booked and what the clerk left on the
    // unaudited ones. Documents the audit refused in the month to be closed are given up first
    // (a real closing refuses to run over them); those of the month after stay.
    checkLedger(u"审核后"_s);
    checkLayers(u"审核后"_s);
    QList<std::pair<Kind, QString>> unaudited;
    for (const auto &[k, no] : m_notBooked)
        if (m_docs.value(no).saved.date.left(7) == kFirstDay.toString(u"yyyy-MM"_s))
            exec(QStringLiteral("delete from %1 where BillNo='%3' delete from %2 where BillNo='%3'")
                     .arg(QLatin1String(booksOf(k).detail), QLatin1String(booksOf(k).master), no));
        else if (!audited(k, no) && m_docs.contains(no))
            unaudited << std::pair{k, no};
    for (const QString &no : std::as_const(m_deferred))
        unaudited << std::pair{m_docs.value(no).spec.kind, no};
    std::map<QString, Booked> before = snapshot(m_audited), openBefore = snapshot(unaudited);
    const QString month = kFirstDay.toString(u"yyyyMM"_s);
    auto *monthEnd = window<TFmMonthFoot>("TFmMonthFoot");
    const struct
    {
        QString name;
        std::function<void()> run;
        bool monthRows;
    } steps[] = {
        {u"月结预算"_s, [&] { monthEnd->runClosing(false); }, true},
        {u"月结"_s, [&] { monthEnd->runClosing(true); }, true},
        {u"&C 修复进出库单据"_s, [&] { window<TFmRepairDb>("TFmRepairDb")->repairDocuments(); }, false},
        {u"&B 修复库存金额"_s, [&] { window<TFmRepairDb>("TFmRepairDb")->repair(0); }, false},
        {u"&F/&H 修复数量为零的数据"_s,
         [&] {
             window<TFmRepairDb>("TFmRepairDb")->repair(1);
             window<TFmRepairDb>("TFmRepairDb")->repair(2);
         },
         false},
    };
    for (const auto &step : steps) {
        step.run();
        const QStringList said = m_clerk->take();
        const std::map<QString, Booked> after = snapshot(m_audited), openAfter = snapshot(unaudited);
        checkKept(step.name, before, after);
        checkOpenKept(step.name, openBefore, openAfter);
        before = after;
        openBefore = openAfter;
        if (step.monthRows)
            checkMonthRows(step.name, month);
        // The questions and the words of success; anything else is a step that went wrong.
        const auto failed = [](const QString &s) {
            for (const char *fine : {"月结吗?", "月结成功!", "校验数据完成.", "继续吗?", "修复完毕"})
                if (s.contains(QString::fromUtf8(fine)))
                    return false;
            return true;
        };
        if (std::any_of(said.begin(), said.end(), failed))
            faults.add(step.name + u"报错"_s, step.name + u": "_s + said.join(u" / "_s));
    }
    EXPECT_EQ(scalar(u"select YearMth from sysSetting"_s), month);
    checkMonthRows(u"月结与修复后"_s, month);

    // The documents left for after the month-end are audited now: they book what was typed.
    for (const QString &no : std::as_const(m_deferred))
        auditAndCheck(no, m_docs.value(no).spec.takeLayerPrices);
    checkLedger(u"月结与修复后"_s);
    checkLayers(u"月结与修复后"_s);
    checkOrders();
    checkKindsFromProduct();
    checkKindsFromServer();
    for (const QString &u : m_clerk->unexpected)
        faults.add(u"意外的对话框"_s, u);
    // Last, as it may change what it tries: an audited document against a plain update.
    checkAuditedDocumentsGuarded();

    QStringList tally;
    for (Kind k : kKinds)
        tally << QStringLiteral("%1 %2/%3/%4")
                     .arg(QString::fromUtf8(kindName(k)))
                     .arg(m_booked.value(k))
                     .arg(m_stored.value(k))
                     .arg(m_stored.value(k) + m_refused.value(k));
    std::cout << "seed " << seed << "; documents audited/stored/typed: " << tally.join(u", "_s).toStdString() << "; "
              << m_deferred.size() << " audited after the month-end; " << m_orders.size() << " orders; " << m_unaudits
              << " unaudited (" << m_edited << " edited, " << m_reentered << " entered again); " << m_byAnotherRoad
              << " written by the wire; " << documentsTook << " ms for the documents, " << clock.elapsed() << " ms in all\n";
    for (Kind k : kKinds)
        EXPECT_GT(m_booked.value(k), 0) << kindName(k) << " never booked";
    EXPECT_GT(m_audited.size(), 200);
    EXPECT_GT(m_edited, 0);
    EXPECT_GT(m_reentered, 0);
    if (!faults.isEmpty())
        std::cout << "seed " << seed << "; faults by rule:\n" << faults.tally().toStdString() << "\n";
    EXPECT_TRUE(faults.isEmpty()) << "seed " << seed << "\n" << faults.report(qEnvironmentVariableIsSet("STOCKBOOKS_DOCUMENTS") ? qEnvironmentVariableIntValue("STOCKBOOKS_DOCUMENTS") : 8).toStdString();
}

} // namespace
} // namespace stockbooks
