// The books as a whole: the ledger against the in/out summary, the layers against the journal,
// the month's rows against the journal, an order's receipts against the order, the document
// kinds against the product (the journal's kinds, the menu's windows, the server's audit
// procedures), an audited document against a plain update by the wire, and what a month-end
// or a repair may do to the documents.
#include "DocumentBooksFixture.h"

#include "ClassRegistry.h"
#include "ClientDataSet.h"
#include "stock/LedgerQueries.h"
#include "sql/SqlEngine.h"

namespace stockbooks {

// Compares, per goods, the detail ledger's receipts and issues over two months from kFirstDay with
// the summary procedure's rows, adding a fault for each goods whose four sums differ by 0.00005 or
// more.
void DocumentBooksTest::checkLedger(const QString &when)
{
    dravik::LedgerFilter f;
    f.from = kFirstDay;
    // The window ends on the last day of the second month: were kFirstDay 2030-03-01, addMonths(2)
    // gives 2030-05-01 and addDays(-1) gives 2030-04-30.
    f.to = kFirstDay.addMonths(2).addDays(-1);
    struct Sums
    {
        double inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
    };
    std::map<QString, Sums> ledger, summary;
    // One data set serves all three queries; each getData refills it before its loop walks it from
    // the first row.
    plat::ClientDataSet ds;
    EXPECT_TRUE(calls->getData(dravik::receiptsSql(f), ds));
    for (ds.first(); !ds.eof(); ds.next()) {
        Sums &s = ledger[ds.fieldByName(u"Goodsid"_s).asString()];
        s.inQty += ds.fieldByName(u"inQty"_s).asFloat();
        s.inAmt += ds.fieldByName(u"inAmt"_s).asFloat();
    }
    // Issues are summed at their cost amount, outCostAmt, which is what the summary's OutAmount is
    // compared with.
    EXPECT_TRUE(calls->getData(dravik::issuesSql(f, false), ds));
    for (ds.first(); !ds.eof(); ds.next()) {
        Sums &s = ledger[ds.fieldByName(u"Goodsid"_s).asString()];
        s.outQty += ds.fieldByName(u"outQty"_s).asFloat();
        s.outAmt += ds.fieldByName(u"outCostAmt"_s).asFloat();
    }
    dravik::SummaryFilter sf;
    sf.from = f.from;
    sf.to = f.to;
    QString err;
    // The summary procedure runs for the same dates as the ledger before summaryRowsSql reads its
    // rows; err carries the server's message into the failure.
    EXPECT_TRUE(calls->execMySQL(dravik::summaryProcSql(sf), err, true)) << err.toStdString();
    EXPECT_TRUE(calls->getData(dravik::summaryRowsSql(), ds));
    for (ds.first(); !ds.eof(); ds.next()) {
        Sums &s = summary[ds.fieldByName(u"Goodsid"_s).asString()];
        s.inQty += ds.fieldByName(u"InQty"_s).asFloat();
        s.inAmt += ds.fieldByName(u"InAmount"_s).asFloat();
        s.outQty += ds.fieldByName(u"OutQty"_s).asFloat();
        s.outAmt += ds.fieldByName(u"OutAmount"_s).asFloat();
    }
    // Only goods the ledger has are compared; summary[goods] on the non-const map yields zero sums
    // for a goods the summary lacks, so its ledger figures are compared against zeros.
    for (auto &[goods, l] : ledger) {
        const Sums s = summary[goods];
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.00005; };
        if (!near(l.inQty, s.inQty) || !near(l.inAmt, s.inAmt) || !near(l.outQty, s.outQty) || !near(l.outAmt, s.outAmt))
            faults.add(u"物品进销存帐(明细)与(汇总)不符"_s,
                       QStringLiteral("%1: 物品[%2] 物品进销存帐(明细) 入库%3/%4 出库%5/成本%6, 物品进销存帐(汇总) 入库%7/%8 出库%9/%10")
                           .arg(when, goods, money(l.inQty), money(l.inAmt), money(l.outQty), money(l.outAmt), money(s.inQty), money(s.inAmt),
                                money(s.outQty))
                           .arg(money(s.outAmt)));
    }
}

// What the layers hold per warehouse and goods is what the journal has moved there, in quantity
// and value, each movement in the direction its kind gives it.
void DocumentBooksTest::checkLayers(const QString &when)
{
    struct Held
    {
        double qty = 0, value = 0;
    };
    // Both sides share one map keyed by warehouse and goods, so a key seen on one side only keeps
    // a zero Held on the other and is reported unless that side is zero too.
    std::map<QString, std::pair<Held, Held>> held; // warehouse|goods -> layers, journal
    for (const QString &r : rows(u"select Deptid,Goodsid,sum(Qty),sum(Amount) from GoodsStock group by Deptid,Goodsid"_s)) {
        const QStringList c = r.split(u'|');
        held[c[0] + u'|' + c[1]].first = {c[2].toDouble(), c[3].toDouble()};
    }
    // iDir gives each kind its direction, so a receipt of 10 and an issue of 4 sum to 6, the
    // quantity the layers should hold; value is taken from CostAmt, not Amount.
    for (const QString &r : rows(u"select g.Deptid,g.Goodsid,sum(k.iDir*g.Qty),sum(k.iDir*g.CostAmt) from GoodsInout g "
                                 "join Inoutkinds k on k.Inoutid=g.InoutId group by g.Deptid,g.Goodsid"_s)) {
        const QStringList c = r.split(u'|');
        held[c[0] + u'|' + c[1]].second = {c[2].toDouble(), c[3].toDouble()};
    }
    // Quantity and value must each agree within 0.000001.
    for (const auto &[key, h] : held)
        if (std::abs(h.first.qty - h.second.qty) >= 0.000001 || std::abs(h.first.value - h.second.value) >= 0.000001)
            faults.add(u"库存批次不是流水的累计"_s,
                       QStringLiteral("%1: 仓库|物品 %2 库存批次 %3/%4, 流水累计 %5/%6")
                           .arg(when, key, money(h.first.qty), money(h.first.value), money(h.second.qty), money(h.second.value)));
}

// The month's rows (opening, receipts, issues, closing, each in quantity and value) are the
// journal's, movement by movement in the direction its kind gives it, value rows included.
void DocumentBooksTest::checkMonthRows(const QString &step, const QString &month)
{
    // A month such as "203003" gives first = 2030-03-01 and, below, to = 2030-04-01, the exclusive
    // end of the month.
    const QDate first(month.left(4).toInt(), month.mid(4, 2).toInt(), 1);
    const QString from = QuotedStr(first.toString(u"yyyy-MM-dd"_s)), to = QuotedStr(first.addMonths(1).toString(u"yyyy-MM-dd"_s));
    constexpr int kFigures = 8; // QcQty QcAmount InQty InAmount OutQty OutAmount QmQty QmAmount
    // Per key: the month row's eight figures, empty when MonthGoods has no row for it, and the
    // journal's eight figures.
    std::map<QString, std::pair<std::optional<QList<double>>, QList<double>>> byKey;
    // Skips Deptid, Goodsid and Unit, the first three columns, leaving the figures in the order
    // kFigures lists them.
    const auto figures = [](const QStringList &c) {
        QList<double> out;
        for (int i = 3; i < c.size(); ++i)
            out << c[i].toDouble();
        return out;
    };
    for (const QString &r : rows(QStringLiteral("select Deptid,Goodsid,isnull(Unit,''),QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,"
                                                "QmQty,QmAmount from MonthGoods where YearMth=%1")
                                     .arg(QuotedStr(month)))) {
        const QStringList c = r.split(u'|');
        // Keys are upper-cased so codes differing only in case meet in one entry.
        byKey[(c[0] + u'|' + c[1] + u'|' + c[2]).toUpper()].first = figures(c);
    }
    const QString before = QStringLiteral("g.FDate<%1").arg(from), within = QStringLiteral("g.FDate>=%1").arg(from);
    // Opening sums signed movements before the month; receipts and issues split the month's rows
    // by the sign of iDir with unsigned Qty and CostAmt; closing sums every signed movement before
    // the month's end.
    for (const QString &r : rows(QStringLiteral("select g.Deptid,g.Goodsid,isnull(g.Unit,''),"
                                                "sum(case when %1 then k.iDir*g.Qty else 0 end),sum(case when %1 then k.iDir*g.CostAmt else 0 end),"
                                                "sum(case when %2 and k.iDir>0 then g.Qty else 0 end),sum(case when %2 and k.iDir>0 then g.CostAmt else 0 end),"
                                                "sum(case when %2 and k.iDir<0 then g.Qty else 0 end),sum(case when %2 and k.iDir<0 then g.CostAmt else 0 end),"
                                                "sum(k.iDir*g.Qty),sum(k.iDir*g.CostAmt) "
                                                "from GoodsInout g join Inoutkinds k on k.Inoutid=g.InoutId where g.FDate<%3 "
                                                "group by g.Deptid,g.Goodsid,isnull(g.Unit,'')")
                                     .arg(before, within, to))) {
        const QStringList c = r.split(u'|');
        QList<double> &j = byKey[(c[0] + u'|' + c[1] + u'|' + c[2]).toUpper()].second;
        const QList<double> f = figures(c);
        // Journal groups that upper-case to one key, such as units differing only in case, are
        // added together instead of the later replacing the first.
        if (j.isEmpty())
            j = f;
        else
            for (int i = 0; i < kFigures; ++i)
                j[i] += f[i];
    }
    const auto text = [](const QList<double> &f) {
        return QStringLiteral("期初%1/%2 入%3/%4 出%5/%6 期末%7/%8")
            .arg(money(f.value(0)), money(f.value(1)), money(f.value(2)), money(f.value(3)), money(f.value(4)), money(f.value(5)),
                 money(f.value(6)), money(f.value(7)));
    };
    for (auto &[key, v] : byKey) {
        QList<double> journal = v.second;
        // A key with a month row but no journal rows gets eight zeros here, so its month figures
        // are compared against nothing moved.
        journal.resize(kFigures, 0.0);
        const bool moved = std::any_of(journal.begin(), journal.end(), [](double x) { return std::abs(x) >= 0.0000005; });
        // A journal key without a month row is a fault only when some figure is at least 0.0000005
        // away from zero.
        if (!v.first) {
            if (moved)
                faults.add(step + u"的月结记录缺了流水中的物品"_s, QStringLiteral("%1 %2: 仓库|物品|单位 %3 没有月结记录,流水 %4").arg(step, month, key, text(journal)));
            continue;
        }
        bool apart = false;
        for (int i = 0; i < kFigures; ++i)
            apart = apart || std::abs(v.first->value(i) - journal[i]) >= (i % 2 == 0 ? 0.005 : 0.0000015);
        if (apart)
            faults.add(step + u"的月结记录不是流水的合计"_s,
                       QStringLiteral("%1 %2: 仓库|物品|单位 %3 月结记录 %4, 流水 %5").arg(step, month, key, text(*v.first), text(journal)));
    }
}

// For each recorded purchase order whose audited receipts have brought in every ordered quantity,
// checks that the receipts' amounts add up to the order's per goods and that the order's GoodsAmt
// equals its purAmt.
void DocumentBooksTest::checkOrders()
{
    for (const QString &orderNo : std::as_const(m_orders)) {
        std::map<QString, std::pair<double, double>> ordered, arrived; // goods -> quantity, amount
        for (const QString &r : rows(QStringLiteral("select Goodsid,sum(Qty),sum(Amount) from PurchaseDtl where BillNO=%1 group by Goodsid")
                                         .arg(QuotedStr(orderNo)))) {
            const QStringList c = r.split(u'|');
            ordered[c[0].toUpper()] = {c[1].toDouble(), c[2].toDouble()};
        }
        // shown lists the order's lines and then its receipts; it is used only as the detail
        // passed with a fault.
        QString shown = QStringLiteral("采购单%1:").arg(orderNo);
        for (const LineRow &l : readLines(u"PurchaseDtl"_s, orderNo))
            shown += QStringLiteral(" 第%1项 %2 %3件 × %4 金额%5;").arg(l.item).arg(l.goods, money(l.qty), money(l.price), money(l.amount));
        shown += u'\n';
        // Only audited receipts (bTrans=1) tied to the order through pBillNo count as arrived.
        for (const QString &r : rows(QStringLiteral("select h.BillNo,d.Goodsid,d.Qty,d.Amount from StockInDtl d join StockIn h on h.BillNo=d.BillNo "
                                                    "where h.pBillNo=%1 and h.bTrans=1 order by h.FDate,d.ItemNo")
                                         .arg(QuotedStr(orderNo)))) {
            const QStringList c = r.split(u'|');
            auto &a = arrived[c[1].toUpper()];
            a.first += c[2].toDouble();
            a.second += c[3].toDouble();
            shown += QStringLiteral("  入库单%1 [%2] %3 %4件 金额%5\n").arg(c[0], m_docs.value(c[0]).spec.name, c[1], money(c[2].toDouble()), money(c[3].toDouble()));
        }
        // An order with no lines never counts as complete; a goods with nothing received gets zero
        // from arrived[g] and keeps the order incomplete.
        bool complete = !ordered.empty();
        for (const auto &[g, v] : ordered)
            complete = complete && arrived[g].first >= v.first - 0.0000005;
        // A partly delivered order is skipped, since its amounts need not match yet.
        if (!complete)
            continue;
        for (const auto &[g, v] : ordered)
            if (!same(arrived[g].second, v.second))
                faults.add(u"分批到货的金额之和不是采购单上输入的金额"_s,
                           QStringLiteral("物品[%1] 采购%2件 金额%3, 各批到货金额之和%4").arg(g, money(v.first), money(v.second), money(arrived[g].second)),
                           shown);
        // isnull turns missing header amounts into 0; when the order row itself is absent the
        // check is skipped.
        const QStringList order = rows(QStringLiteral("select isnull(GoodsAmt,0),isnull(purAmt,0) from Purchase where BillNo=%1").arg(QuotedStr(orderNo)));
        if (!order.isEmpty() && !same(order.first().section(u'|', 0, 0).toDouble(), order.first().section(u'|', 1).toDouble()))
            faults.add(u"到齐的采购单到货金额不是采购金额"_s,
                       QStringLiteral("采购金额%1,到货金额%2").arg(money(order.first().section(u'|', 0, 0).toDouble()), money(order.first().section(u'|', 1).toDouble())),
                       shown);
    }
}

// The kinds the property generates are the product's: every movement kind of the journal's
// kinds table is booked by a generated document or listed with why not, and every document
// window of the stock module's menu is one the documents are typed into. A listed kind that the
// product no longer has, or that a document booked after all, fails the list.
void DocumentBooksTest::checkKindsFromProduct()
{
    // Journal kind id to its Remark, the name each kNotDocuments entry is compared with.
    QMap<int, QString> kinds;
    for (const QString &r : rows(u"select Inoutid,Remark from Inoutkinds order by Inoutid"_s))
        kinds.insert(r.section(u'|', 0, 0).toInt(), r.section(u'|', 1));
    QMap<int, Kind> generated;
    // When two kinds book the same journal kind, the later one in kKinds is the one kept and
    // named.
    for (Kind k : kKinds)
        for (int j : booksOf(k).journalKinds)
            generated.insert(j, k);
    const auto journalRows = [this](int kind, const char *where) {
        return scalar(QStringLiteral("select count(*) from GoodsInout where InoutId=%1%2").arg(kind).arg(QLatin1String(where))).toInt();
    };
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        const bool listed =
            std::any_of(std::begin(kNotDocuments), std::end(kNotDocuments), [&](const NotADocument &n) { return n.kind == it.key(); });
        if (!generated.contains(it.key()) && !listed)
            faults.add(u"流水类别没有单据生成"_s, QStringLiteral("流水类别[%1 %2]没有生成它的单据,也没有列出为什么").arg(it.key()).arg(it.value()));
    }
    // A generated kind the table lacks, or that no journal row ever used, is a fault; the message
    // tells which of the two.
    for (auto it = generated.constBegin(); it != generated.constEnd(); ++it)
        if (!kinds.contains(it.key()) || journalRows(it.key(), "") == 0)
            faults.add(u"生成的流水类别不在帐中"_s, QStringLiteral("%1的流水类别[%2]%3")
                                                     .arg(QString::fromUtf8(kindName(it.value())))
                                                     .arg(it.key())
                                                     .arg(kinds.contains(it.key()) ? u"从未记帐"_s : u"不在Inoutkinds中"_s));
    // A listed kind is stale when the table's name for it differs or is missing, when a
    // value-change kind has a row with a quantity, or when any other listed kind has any row at
    // all.
    for (const NotADocument &n : kNotDocuments) {
        QString stale;
        if (kinds.value(n.kind) != QString::fromUtf8(n.name))
            stale = QStringLiteral("Inoutkinds中是“%1”").arg(kinds.value(n.kind, u"(没有)"_s));
        else if (n.valueChange && journalRows(n.kind, " and Qty<>0") > 0)
            stale = u"却有带数量的流水"_s;
        else if (!n.valueChange && journalRows(n.kind, "") > 0)
            stale = u"却有流水"_s;
        if (!stale.isEmpty())
            faults.add(u"列出的非单据流水类别已过时"_s, QStringLiteral("列为%1的流水类别[%2 %3]%4")
                                                          .arg(n.valueChange ? u"库存金额调整"_s : u"没有单据"_s)
                                                          .arg(n.kind)
                                                          .arg(QString::fromUtf8(n.name), stale));
    }
    QMap<QString, QString> typedInto; // by lower-case class name, as the menu may spell it
    for (Kind k : kKinds)
        for (const QString &w : windowsOf(k))
            typedInto.insert(w.toLower(), w);
    QSet<QString> documents;
    // The stock module's windows are the menu entries sharing TFmStockIn's ModuleBpl.
    for (const QString &r : rows(u"select ModuleName,MenuCName from ModuleList where ModuleBpl="
                                 "(select ModuleBpl from ModuleList where ModuleName='TFmStockIn')"_s)) {
        const QString cls = r.section(u'|', 0, 0), caption = r.section(u'|', 1);
        const TComponentClass c = ClassRegistry::Find(cls);
        // Each class is built only to test whether it is a TFmStockBill; the unique_ptr deletes it
        // again, and a class the registry does not find gives null and is skipped.
        const std::unique_ptr<QWidget> w(c ? c->createInstance(nullptr) : nullptr);
        if (!qobject_cast<TFmStockBill *>(w.get()))
            continue;
        documents.insert(cls.toLower());
        if (!typedInto.contains(cls.toLower()))
            faults.add(u"单据窗口没有单据生成"_s, QStringLiteral("库存模块的单据窗口[%1 %2]没有生成它的单据").arg(caption, cls));
    }
    // The other direction: each window the documents are typed into must be one of the menu's bill
    // windows.
    for (auto it = typedInto.constBegin(); it != typedInto.constEnd(); ++it)
        if (!documents.contains(it.key()))
            faults.add(u"生成单据的窗口不在库存模块的菜单中"_s, QStringLiteral("窗口[%1]不是菜单中库存模块的单据窗口").arg(it.value()));
}

// Matches the server's audit and unaudit procedures against the ones the kinds' command templates
// call, and against the unaudit procedures this run walked.
void DocumentBooksTest::checkKindsFromServer()
{
    // Takes the word after "exec", in any case, as the procedure a template calls.
    static const QRegularExpression call(u"(?i)exec\\s+(\\w+)"_s);
    QMap<QString, QString> audits, unaudits; // procedure (lower case) -> the kind typed for it
    for (Kind k : kKinds) {
        const pellure::StockDocKind &kind = billWindow(k)->Kind;
        audits.insert(call.match(kind.auditTemplate).captured(1).toLower(), QString::fromUtf8(kindName(k)));
        if (!kind.unAuditTemplate.isEmpty())
            unaudits.insert(call.match(kind.unAuditTemplate).captured(1).toLower(), QString::fromUtf8(kindName(k)));
    }
    const QStringList procedures = zentor::SqlEngine::procedureNames();
    // Names are matched against lower-case keys and prefixes; an audit procedure no kind calls,
    // and an unaudit procedure never walked, are both faults, the latter's message telling whether
    // some kind calls it.
    for (const QString &p : procedures) {
        if (p.startsWith(u"proc_audit"_s) && !audits.contains(p))
            faults.add(u"服务器审核的单据类别没有单据生成"_s, QStringLiteral("服务器的审核过程[%1]审核的单据,没有一张是生成的").arg(p));
        if (p.startsWith(u"proc_unaudit"_s) && !m_unauditsWalked.contains(p))
            faults.add(u"服务器的反审核没有走过"_s,
                       QStringLiteral("服务器的反审核过程[%1]%2").arg(p, unaudits.contains(p) ? u"没有反审核过一张" + unaudits.value(p) : u"反审核的单据,没有一张是生成的"_s));
    }
    // Each procedure a kind's audit template calls must exist on the server.
    for (auto it = audits.constBegin(); it != audits.constEnd(); ++it)
        if (!procedures.contains(it.key()))
            faults.add(u"生成的单据不是服务器审核的"_s, QStringLiteral("%1的审核过程[%2]服务器没有").arg(it.value(), it.key()));
}

// Every column of an audited document, header and line, is changed by a plain update of the
// wire in turn (another goods code, another unit, a figure one larger, a day later, text
// added): the server refuses each and the row stays as it was. The keys are left: they name
// the row. A change that went through is put back behind the server's back.
void DocumentBooksTest::checkAuditedDocumentsGuarded()
{
    // Only the first audited document with lines of each master table is probed; later documents
    // of that table would repeat the same columns.
    QSet<QString> tables;
    for (const auto &[k, no] : m_audited) {
        const Books b = booksOf(k);
        if (tables.contains(QLatin1String(b.master)))
            continue;
        const QList<LineRow> lines = readLines(QLatin1String(b.detail), no);
        if (lines.isEmpty())
            continue;
        tables << QLatin1String(b.master);
        const QString line = QStringLiteral(" where BillNo=%1 and ItemNo=%2").arg(QuotedStr(no)).arg(lines.first().item);
        const QString header = QStringLiteral(" where BillNo=%1").arg(QuotedStr(no));
        // The first line is probed by BillNo and its ItemNo, then the header by BillNo alone.
        for (const auto &[table, where] : {std::pair{QLatin1String(b.detail), line}, std::pair{QLatin1String(b.master), header}}) {
            plat::ClientDataSet ds;
            if (!calls->getData(QStringLiteral("select * from %1%2").arg(table, where), ds) || ds.isEmpty())
                continue;
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const QString field = ds.field(i).name();
                // Keys are skipped: changing them would move the update off the row that is read
                // back.
                if (field.compare(u"BillNo"_s, Qt::CaseInsensitive) == 0 || field.compare(u"ItemNo"_s, Qt::CaseInsensitive) == 0)
                    continue;
                const QString was = ds.field(i).asString();
                QString value;
                bool number = false;
                const double n = was.toDouble(&number);
                const QDateTime date = QDateTime::fromString(was.left(19), u"yyyy-MM-dd hh:mm:ss"_s);
                // Goodsid and Unit are toggled between two fixed values before the null test; a
                // null gets '1', a number one more (12.5 becomes 13.5), a datetime a day later,
                // other text its first three characters plus 改.
                if (field.compare(u"Goodsid"_s, Qt::CaseInsensitive) == 0)
                    value = QuotedStr(was.compare(u"TG01"_s, Qt::CaseInsensitive) == 0 ? u"TG02"_s : u"TG01"_s);
                else if (field.compare(u"Unit"_s, Qt::CaseInsensitive) == 0)
                    value = QuotedStr(was == u"个"_s ? u"条"_s : u"个"_s);
                else if (ds.field(i).isNull())
                    value = u"'1'"_s;
                else if (number)
                    value = money(n + 1);
                else if (date.isValid())
                    value = QuotedStr(date.addDays(1).toString(u"yyyy-MM-dd hh:mm:ss"_s));
                else
                    value = QuotedStr(was.left(3) + u"改"_s);
                const QString sql = QStringLiteral("update %1 set %2=%3%4").arg(table, field, value, where);
                QString err;
                // The column is read back whatever the server answered; only a refusal with the
                // value unchanged passes.
                const bool took = calls->execMySQL(sql, err, true);
                plat::ClientDataSet after;
                calls->getData(QStringLiteral("select %1 from %2%3").arg(field, table, where), after);
                const QString now = after.isEmpty() ? QString() : after.field(0).asString();
                if (!took && now == was)
                    continue;
                faults.add(u"已审核的单据可以直接改写"_s,
                           QStringLiteral("已审核的%1 %2 的[%3.%4]由“%5”改为“%6”,服务器%7")
                               .arg(QString::fromUtf8(kindName(k)), no, table, field, was, now, took ? u"接受了"_s : u"拒绝了,值却变了"_s));
                // Put back through exec, restoring null or the old text, so the next column and
                // later checks see the audited row.
                exec(QStringLiteral("update %1 set %2=%3%4").arg(table, field, ds.field(i).isNull() ? u"null"_s : QuotedStr(was), where));
            }
        }
    }
}

// Reads each document and sums its line amounts, keyed by bill number, giving checkKept and
// checkOpenKept the figures they compare between two snapshots.
std::map<QString, DocumentBooksTest::Booked> DocumentBooksTest::snapshot(const QList<std::pair<Kind, QString>> &documents)
{
    std::map<QString, Booked> out;
    for (const auto &[k, no] : documents) {
        Booked b{read(k, no), 0};
        for (const LineRow &l : b.doc.lines)
            b.sumOfLines += l.amount;
        out[no] = b;
    }
    return out;
}

// An audited document and its journal rows as they were, or changed both alike; its header the
// sum of its lines.
void DocumentBooksTest::checkKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after)
{
    for (const auto &[no, b] : before) {
        // after must hold every bill number that before holds; at throws otherwise.
        const Booked &a = after.at(no);
        // Each pair holds a line and its journal row, as the loop below reads .first.amount and
        // .second.amount.
        const auto was = paired(b.doc, nullptr);
        const auto now = paired(a.doc, nullptr);
        // A change in the number of lines or pairs counts as apart without comparing any amount.
        bool apart = was.size() != now.size() || a.doc.lines.size() != b.doc.lines.size();
        for (int i = 0; !apart && i < now.size(); ++i) {
            const bool lineMoved = !same(was[i].first.amount, now[i].first.amount);
            const bool journalMoved = !same(was[i].second.amount, now[i].second.amount);
            // A line booked apart from its journal row is the audit's fault, said once.
            apart = lineMoved != journalMoved || (lineMoved && !same(now[i].first.amount, signedAmount(now[i].first, now[i].second)));
        }
        // Count documents are exempt from the header equalling the sum of lines.
        const bool totalsApart = b.doc.kind != Kind::Count && !same(a.doc.goodsAmt, a.sumOfLines);
        if (apart || totalsApart)
            faults.add(step + u"后已审核单据与流水不符"_s, step + u"之前:\n"_s + dump(b.doc) + u"之后:"_s, dump(a.doc));
    }
}

// An unaudited document keeps the lines the clerk left; only its header follows them.
void DocumentBooksTest::checkOpenKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after)
{
    for (const auto &[no, b] : before) {
        const Booked &a = after.at(no);
        QStringList moved;
        // A change in line count is reported alone, since the loop below then does not run.
        if (a.doc.lines.size() != b.doc.lines.size())
            moved << QStringLiteral("行数%1变为%2").arg(b.doc.lines.size()).arg(a.doc.lines.size());
        // Lines are compared in order until the first difference, so at most one line is reported;
        // an amount becoming empty differs from 0 through noAmount.
        for (int i = 0; moved.isEmpty() && i < a.doc.lines.size(); ++i)
            if (!same(b.doc.lines[i].amount, a.doc.lines[i].amount) || b.doc.lines[i].noAmount != a.doc.lines[i].noAmount)
                moved << QStringLiteral("第%1项金额%2变为%3")
                             .arg(a.doc.lines[i].item)
                             .arg(b.doc.lines[i].noAmount ? u"(空)"_s : money(b.doc.lines[i].amount),
                                  a.doc.lines[i].noAmount ? u"(空)"_s : money(a.doc.lines[i].amount));
        if (a.doc.kind != Kind::Count && !same(a.doc.goodsAmt, a.sumOfLines))
            moved << QStringLiteral("金额合计%1不是各行之和%2").arg(money(a.doc.goodsAmt), money(a.sumOfLines));
        if (!moved.isEmpty())
            faults.add(step + u"后未审核单据的金额被改写"_s, step + u": "_s + moved.join(u"; "_s), dump(a.doc));
    }
}

} // namespace stockbooks
