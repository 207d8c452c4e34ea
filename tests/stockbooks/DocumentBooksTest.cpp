// A stock document equals its books. One property over every stock document kind (stock-in
// typed and imported from a purchase order, stock-out, return to a supplier, 领用退回, the
// count) and every line shape a window stores (amounts typed apart from quantity × price,
// prices of 5 and 6 decimals, an order line whose price came from its amount, count lines at
// 0, at the book price and at another price), each document typed into its own window, saved
// and audited there as a clerk does, on the stand-in server:
//  - every line's stored amount is the journal's Amount for it;
//  - what receipts, returns from departments and count lines put into or take out of the
//    layers is the document's amount; issues and returns to suppliers take the layers' cost,
//    kept beside the amount in the journal and announced when it differs;
//  - the ledger's receipts and issues pages of the period add up to the in/out summary;
//  - the month-end (trial and real) and the data repairs leave every audited document and its
//    journal rows as they were, or change both alike.
// The documents are the named shapes and a seeded random mix; a fault prints its document.
#include "ModuleWindowTest.h"

#include "bills/NewStockCheck.h"
#include "bills/Purchase.h"
#include "bills/StockCheck.h"
#include "bills/StockIn.h"
#include "bills/StockOut.h"
#include "bills/StockReturns.h"
#include "maint/MonthFoot.h"
#include "stock/LedgerQueries.h"
#include "stock/RepairDb.h"

#include "ClientDataSet.h"
#include "DataHelpers.h"
#include "Dialogs.h"
#include "PickerSql.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <map>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { Receipt, OrderReceipt, Issue, SupplierReturn, DepartmentReturn, Count };

const char *kindName(Kind k)
{
    switch (k) {
    case Kind::Receipt: return "入库单";
    case Kind::OrderReceipt: return "入库单(采购单导入)";
    case Kind::Issue: return "出库单";
    case Kind::SupplierReturn: return "退货单";
    case Kind::DepartmentReturn: return "领用退回单";
    case Kind::Count: return "盘点单";
    }
    return "";
}

// The tables and journal kinds of a document.
struct Books
{
    const char *master, *detail, *auditLogKind;
    QList<int> journalKinds;
    bool inward; // books its amount into the layers (a count: its gains)
};

Books booksOf(Kind k)
{
    switch (k) {
    case Kind::Receipt:
    case Kind::OrderReceipt: return {"StockIn", "StockInDtl", "StockIn", {4}, true};
    case Kind::Issue: return {"StockOut", "StockOutDtl", "StockOut", {29}, false};
    case Kind::SupplierReturn: return {"StockReturn", "StockReturnDtl", "StockReturn", {32}, false};
    case Kind::DepartmentReturn: return {"StockBack", "StockBackDtl", "StockBack", {8}, true};
    case Kind::Count: break;
    }
    return {"StockCheck", "StockCheckDtl", "StockCheck", {2, 21}, true};
}

// What the clerk types on one line; what is not given the window proposes.
struct LineSpec
{
    QString goods;
    double qty = 0;
    std::optional<double> price;
    std::optional<double> amount; // typed apart from quantity × price
};

struct DocumentSpec
{
    Kind kind = Kind::Receipt;
    QString name; // the shape it stands for
    QString warehouse;
    QDateTime date;
    QList<LineSpec> lines;
    bool takeLayerPrices = false; // the issue's price question before the audit answered 是
};

// How a count line is counted: its difference and the price typed for it.
struct CountChoice
{
    enum Diff { Same, Gain, Loss } diff = Same;
    enum Price { Book, Zero, Other } price = Book;
};

bool same(double a, double b)
{
    return std::abs(a - b) < 0.0000005;
}

QString money(double v)
{
    return QString::number(v, 'f', 6).remove(QRegularExpression(u"0+$"_s)).remove(QRegularExpression(u"\\.$"_s));
}

// What the property found: per rule broken, how often; per document, why, with the document
// printed once.
class Faults
{
public:
    void add(const QString &rule, const QString &why, const QString &document = QString())
    {
        ++m_rules[rule];
        if (document.isEmpty()) {
            m_text << why;
            return;
        }
        const QString head = document.section(u'\n', 0, 0);
        if (!m_byDocument.contains(head))
            m_order << head;
        m_byDocument[head].first << why;
        m_byDocument[head].second = document;
    }
    bool isEmpty() const { return m_rules.isEmpty(); }
    QString tally() const
    {
        QStringList out;
        for (auto it = m_rules.constBegin(); it != m_rules.constEnd(); ++it)
            out << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        return out.join(u'\n');
    }
    // The first documents with what is wrong in each, then the other faults.
    QString report(int documents) const
    {
        QString out;
        for (const QString &head : m_order.mid(0, documents))
            out += m_byDocument[head].first.join(u"; "_s) + u"\n"_s + m_byDocument[head].second + u'\n';
        if (m_order.size() > documents)
            out += QStringLiteral("... 另有%1张单据\n").arg(m_order.size() - documents);
        return out + m_text.mid(0, 10).join(u'\n');
    }

private:
    QMap<QString, int> m_rules;
    QStringList m_order;
    QHash<QString, std::pair<QStringList, QString>> m_byDocument;
    QStringList m_text;
};

// The messages and dialogs of the windows, answered as a clerk who goes on with the work does;
// every message text is kept for the document it came with.
class Clerk
{
public:
    Clerk()
    {
        m_previous = plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *) { return answer(r); });
    }
    ~Clerk() { plat::setModalHandler(m_previous); }

    QStringList take()
    {
        QStringList out;
        out.swap(m_said);
        return out;
    }
    bool takeLayerPrices = false;
    QString countWarehouse;
    QStringList unexpected;

private:
    int answer(const plat::ModalRequest &r)
    {
        if (r.kind == plat::ModalRequest::Dialog) {
            if (auto *d = qobject_cast<TFmNewStockCheck *>(r.dialog)) {
                d->EdDeptId->setText(countWarehouse);
                d->RbStock->setChecked(true);
                d->BtnOk->click();
                return d->modalResult();
            }
            unexpected << u"dialog "_s + r.className;
            return plat::mrCancel;
        }
        m_said << r.text;
        const QString &t = r.text;
        if (t.contains(u"是否更新单价"_s))
            return takeLayerPrices ? plat::IdYes : plat::IdNo;
        if (t.contains(u"入库数量大于等于采购数量"_s))
            return plat::IdNo;
        for (const char *yes : {"是否审核当前单据", "是否继续审核", "没有完成的盘点单据", "确定取消吗", "月结吗?", "继续吗?"})
            if (t.contains(QString::fromUtf8(yes)))
                return plat::IdYes;
        return plat::IdOk;
    }

    plat::ModalHandler m_previous;
    QStringList m_said;
};

class DocumentBooksTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        logOnStartedStockSystem();
        // Books of their own: no document, layer, journal row or closed month of the demo.
        QStringList sql;
        for (const char *t : {"StockIn", "StockOut", "StockReturn", "StockBack", "StockCheck", "Purchase"})
            sql << QStringLiteral("delete from %1Dtl").arg(QLatin1String(t)) << QStringLiteral("delete from %1").arg(QLatin1String(t));
        sql << u"delete from GoodsStock"_s << u"delete from GoodsInout"_s << u"delete from StockAuditLog"_s
            << u"delete from MonthGoods"_s
            << u"update sysSetting set YearMth=null, StartDate='2030-03-01', ChkOutDay=0, PriceMode=0, pointlen=2"_s
            << u"delete from Depart where DepartId in ('T8','T9')"_s
            << u"insert into Depart(DepartId,CName,bStock,bSys) values('T9','测试仓',1,0)"_s
            << u"insert into Depart(DepartId,CName,bStock,bSys) values('T8','测试二仓',1,0)"_s
            << u"delete from Goods where Goodsid like 'TG%'"_s;
        const char *units[] = {"个", "条", "件"};
        for (int i = 0; i < 3; ++i)
            sql << QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,bUse,bPasuePur) "
                                  "values('TG0%1','001001','测试物品%1','CS%1','','%2',12.5,1,0)")
                       .arg(i + 1)
                       .arg(QString::fromUtf8(units[i]));
        execAll(sql);
    }

    static void set(plat::ClientDataSet *ds, const QString &field, const plat::Variant &value)
    {
        if (ds->state() == plat::DataSetState::Browse)
            ds->edit();
        ds->fieldByName(field).setValue(value);
    }

    template <class T>
    T *window(const char *className)
    {
        const QString name = QString::fromLatin1(className);
        if (!m_windows.contains(name))
            m_windows.insert(name, open<T>(name));
        return qobject_cast<T *>(m_windows.value(name));
    }

    TFmStockBill *billWindow(Kind k)
    {
        switch (k) {
        case Kind::Receipt:
        case Kind::OrderReceipt: return window<TFmStockIn>("TFmStockIn");
        case Kind::Issue: return window<TFmStockOut>("TFmStockOut");
        case Kind::SupplierReturn: return window<TFmStockRtn>("TFmStockRtn");
        case Kind::DepartmentReturn: return window<TFmStockBack>("TFmStockBack");
        case Kind::Count: break;
        }
        return window<TFmStockCheck>("TFmStockCheck");
    }

    // A document the window did not store leaves it as it was.
    void dropTyped(TFmStockBill *w)
    {
        if (w->FBillState != EmBrowse)
            w->ActCancel->execute();
    }

    // Types the document into its window and saves it; its number, or empty when the
    // window refused it (the clerk then gives it up).
    QString store(const DocumentSpec &d)
    {
        if (d.kind == Kind::OrderReceipt)
            return storeOrderReceipt(d);
        TFmStockBill *w = billWindow(d.kind);
        if (!w->ActNew->execute() || w->FBillState != EmInsert)
            return {};
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(w->AdsMaster, w->Kind.dateField, plat::Variant::fromDateTime(d.date));
        set(w->AdsMaster, w->Kind.warehouseField, d.warehouse);
        if (!typeLinesAndSave(w, d.lines))
            return {};
        return billNo;
    }

    // Types the lines as a clerk does (each line posted through the window's own line rules)
    // and saves; false, with the typing dropped, when the window refused the save.
    bool typeLinesAndSave(TFmStockBill *w, const QList<LineSpec> &lines)
    {
        for (const LineSpec &l : lines) {
            w->ActInsertSub->execute();
            set(w->AdsDetail, u"Goodsid"_s, l.goods);
            set(w->AdsDetail, u"Qty"_s, l.qty);
            if (l.price)
                set(w->AdsDetail, u"Price"_s, *l.price);
            if (l.amount)
                set(w->AdsDetail, u"Amount"_s, *l.amount);
            w->AdsDetail->post();
        }
        w->ActSave->execute();
        if (w->FBillState != EmBrowse) {
            dropTyped(w);
            return false;
        }
        return true;
    }

    // A purchase order typed with its amounts (the window derives each price from its amount
    // as the line is posted), imported whole into a receipt.
    QString storeOrderReceipt(const DocumentSpec &d)
    {
        auto *po = window<TFmPurchase>("TFmPurchase");
        if (!po->ActNew->execute() || po->FBillState != EmInsert)
            return {};
        const QString orderNo = po->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(po->AdsMaster, u"Deptid"_s, d.warehouse);
        if (!typeLinesAndSave(po, d.lines))
            return {};
        auto *w = window<TFmStockIn>("TFmStockIn");
        if (!w->ActNew->execute() || w->FBillState != EmInsert)
            return {};
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(w->AdsMaster, u"FDate"_s, plat::Variant::fromDateTime(d.date));
        plat::ClientDataSet lines;
        EXPECT_TRUE(calls->getData(ormalt::purchaseLinesSql(orderNo), lines));
        w->ImportPurchase(orderNo, d.warehouse, QString(), QString(), QString(), true, lines, {},
                          po->AdsMaster->fieldByName(u"GoodsQty"_s).asFloat());
        w->ActSave->execute();
        if (w->FBillState != EmBrowse) {
            dropTyped(w);
            return {};
        }
        return billNo;
    }

    // A count of the warehouse made by the count window, each line counted as `choose` says
    // for it, saved. When the save refuses, the clerk puts the book price on the loss lines
    // and saves again. Its number, or empty.
    QString storeCount(const QString &warehouse, const QDateTime &date,
                       const std::function<CountChoice(int line, double book)> &choose, std::mt19937 &rng)
    {
        auto *w = qobject_cast<TFmStockCheck *>(billWindow(Kind::Count));
        m_clerk->countWarehouse = warehouse;
        if (!w->ActNew->execute() || w->FBillState != EmBrowse)
            return {};
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        if (billNo.isEmpty() || !w->ActEdit->execute() || w->FBillState != EmModify)
            return {};
        set(w->AdsMaster, u"FDate"_s, plat::Variant::fromDateTime(date));
        int line = 0;
        for (w->AdsDetail->first(); !w->AdsDetail->eof(); w->AdsDetail->next(), ++line) {
            const double book = w->AdsDetail->fieldByName(u"AcQty"_s).asFloat();
            const double bookPrice = w->AdsDetail->fieldByName(u"AcPrice"_s).asFloat();
            const CountChoice c = choose(line, book);
            double counted = book;
            if (c.diff == CountChoice::Gain)
                counted = book + double(1 + rng() % 500) / 100.0;
            else if (c.diff == CountChoice::Loss && book > 0)
                counted = keskar::roundEx(book * double(rng() % 100) / 100.0, 2);
            set(w->AdsDetail, u"FactQty"_s, counted);
            if (c.price == CountChoice::Zero)
                set(w->AdsDetail, u"FactPrice"_s, 0.0);
            else if (c.price == CountChoice::Other)
                set(w->AdsDetail, u"FactPrice"_s, keskar::roundEx(bookPrice * 0.8 + 0.37, 4));
            w->AdsDetail->post();
        }
        w->ActSave->execute();
        if (w->FBillState != EmBrowse) {
            for (w->AdsDetail->first(); !w->AdsDetail->eof(); w->AdsDetail->next())
                if (w->AdsDetail->fieldByName(u"LoQty"_s).asFloat() < 0) {
                    set(w->AdsDetail, u"FactPrice"_s, w->AdsDetail->fieldByName(u"AcPrice"_s).value());
                    w->AdsDetail->post();
                }
            w->ActSave->execute();
        }
        if (w->FBillState != EmBrowse) {
            dropTyped(w);
            return {};
        }
        return billNo;
    }

    // Audits the document shown in its window through the window's 审核; whether it was booked.
    bool audit(Kind k, const QString &billNo, bool takeLayerPrices)
    {
        TFmStockBill *w = billWindow(k);
        if (w->AdsMaster->fieldByName(u"BillNo"_s).asString() != billNo
            && !w->AdsMaster->locate(u"BillNo"_s, plat::Variant(billNo)))
            return false;
        m_clerk->takeLayerPrices = takeLayerPrices;
        w->ActAudit->execute();
        return scalar(QStringLiteral("select bTrans from %1 where BillNo='%2'").arg(QLatin1String(booksOf(k).master), billNo))
               == u"True"_s;
    }

    // ---- reading the books ------------------------------------------------------------------

    struct LineRow
    {
        int item = 0;
        QString goods;
        double qty = 0, price = 0, amount = 0; // a count: the difference, the counted price, its amount
        double bookPrice = 0;                  // a count only
    };
    struct JournalRow
    {
        QString goods;
        int kind = 0;
        double qty = 0, amount = 0, cost = 0;
    };
    struct Document
    {
        Kind kind = Kind::Receipt;
        QString billNo, name;
        double goodsAmt = 0;
        bool audited = false;
        QList<LineRow> lines;
        QList<JournalRow> journal;
        std::map<int, double> gained, lost; // per line: the value its layers gained and lost
        QStringList said;
    };

    Document read(Kind k, const QString &billNo)
    {
        const Books b = booksOf(k);
        Document d;
        d.kind = k;
        d.billNo = billNo;
        const bool count = k == Kind::Count;
        const QString master = QLatin1String(b.master), detail = QLatin1String(b.detail);
        for (const QString &r : rows(QStringLiteral("select %1, isnull(bTrans,0) from %2 where BillNo='%3'")
                                         .arg(count ? u"0"_s : u"isnull(GoodsAmt,0)"_s, master, billNo))) {
            d.goodsAmt = r.section(u'|', 0, 0).toDouble();
            d.audited = r.section(u'|', 1, 1) == u"True"_s || r.section(u'|', 1, 1) == u"1"_s;
        }
        const QString lineSql = count
            ? QStringLiteral("select ItemNo,Goodsid,isnull(LoQty,0),isnull(FactPrice,0),isnull(loAmt,0),isnull(AcPrice,0) "
                             "from StockCheckDtl where BillNo='%1' order by ItemNo")
                  .arg(billNo)
            : QStringLiteral("select ItemNo,Goodsid,isnull(Qty,0),isnull(Price,0),isnull(Amount,0),0 from %2 where BillNo='%1' "
                             "order by ItemNo")
                  .arg(billNo, detail);
        for (const QString &r : rows(lineSql)) {
            const QStringList c = r.split(u'|');
            d.lines << LineRow{c[0].toInt(), c[1], c[2].toDouble(), c[3].toDouble(), c[4].toDouble(), c[5].toDouble()};
        }
        QStringList kinds;
        for (int j : b.journalKinds)
            kinds << QString::number(j);
        for (const QString &r : rows(QStringLiteral("select Goodsid,InoutId,Qty,Amount,CostAmt from GoodsInout where pBillNo='%1' "
                                                    "and InoutId in (%2) order by recno")
                                         .arg(billNo, kinds.join(u',')))) {
            const QStringList c = r.split(u'|');
            d.journal << JournalRow{c[0], c[1].toInt(), c[2].toDouble(), c[3].toDouble(), c[4].toDouble()};
        }
        for (const QString &r : rows(QStringLiteral("select ItemNo,bCreated,sum(Amount) from StockAuditLog where BillKind='%1' "
                                                    "and BillNo='%2' group by ItemNo,bCreated")
                                         .arg(QLatin1String(b.auditLogKind), billNo))) {
            const QStringList c = r.split(u'|');
            const bool created = c[1] == u"1"_s || c[1] == u"True"_s;
            (created ? d.gained : d.lost)[c[0].toInt()] = c[2].toDouble();
        }
        return d;
    }

    static QString dump(const Document &d)
    {
        QString out = QStringLiteral("%1 %2 [%3] 金额合计 %4%5\n")
                          .arg(QString::fromUtf8(kindName(d.kind)), d.billNo, d.name, money(d.goodsAmt),
                               d.audited ? u" 已审核"_s : u" 未审核"_s);
        for (const LineRow &l : d.lines)
            out += QStringLiteral("  第%1项 %2 %3 %4 × %5 = %6%7  层增%8 层减%9\n")
                       .arg(l.item)
                       .arg(l.goods, d.kind == Kind::Count ? u"盈亏"_s : u"数量"_s, money(l.qty), money(l.price), money(l.amount),
                            d.kind == Kind::Count ? QStringLiteral(" (帐面单价%1)").arg(money(l.bookPrice)) : QString())
                       .arg(d.gained.count(l.item) ? money(d.gained.at(l.item)) : u"-"_s,
                            d.lost.count(l.item) ? money(d.lost.at(l.item)) : u"-"_s);
        for (const JournalRow &j : d.journal)
            out += QStringLiteral("  流水 %1 类别%2 数量%3 Amount %4 CostAmt %5\n")
                       .arg(j.goods)
                       .arg(j.kind)
                       .arg(money(j.qty), money(j.amount), money(j.cost));
        for (const QString &s : d.said)
            out += u"  提示: "_s + QString(s).replace(u'\r', u' ') + u'\n';
        return out;
    }

    // The lines that book (a non-zero quantity or difference) paired with their journal rows,
    // in line order; empty and a fault when they do not pair.
    QList<std::pair<LineRow, JournalRow>> paired(const Document &d, Faults &faults)
    {
        QList<std::pair<LineRow, JournalRow>> out;
        int j = 0;
        for (const LineRow &l : d.lines) {
            if (same(l.qty, 0)) {
                if (!same(l.amount, 0))
                    faults.add(u"数量为零的行存了金额,流水中没有它"_s,
                               QStringLiteral("第%1项数量为零,金额%2,流水中没有").arg(l.item).arg(money(l.amount)), dump(d));
                continue;
            }
            if (j >= d.journal.size() || d.journal[j].goods != l.goods || !same(d.journal[j].qty, std::abs(l.qty))) {
                faults.add(u"单据行与流水对不上"_s, QStringLiteral("第%1项与流水对不上").arg(l.item), dump(d));
                return {};
            }
            out << std::pair{l, d.journal[j++]};
        }
        if (j != d.journal.size())
            faults.add(u"单据行与流水对不上"_s, u"流水行多于单据行"_s, dump(d));
        return out;
    }

    // The property for one audited document.
    void checkBooked(const Document &d, Faults &faults)
    {
        const bool count = d.kind == Kind::Count;
        const bool costed = d.kind == Kind::Issue || d.kind == Kind::SupplierReturn;
        double cost = 0;
        for (const auto &[l, j] : paired(d, faults)) {
            if (!same(std::abs(l.amount), j.amount))
                faults.add(u"行金额不是流水的Amount"_s,
                           QStringLiteral("第%1项金额%2,流水Amount %3").arg(l.item).arg(money(l.amount), money(j.amount)), dump(d));
            const bool into = booksOf(d.kind).inward && l.qty > 0;
            const double gained = d.gained.count(l.item) ? d.gained.at(l.item) : 0;
            const double lost = d.lost.count(l.item) ? d.lost.at(l.item) : 0;
            const double moved = into ? gained - lost : lost - gained;
            if (!same(moved, j.cost))
                faults.add(u"库存批次的变动不是流水的CostAmt"_s,
                           QStringLiteral("第%1项库存批次变动%2,流水CostAmt %3").arg(l.item).arg(money(moved), money(j.cost)), dump(d));
            if (into && !same(moved, std::abs(l.amount)))
                faults.add(QStringLiteral("%1记入库存的价值不是单据金额").arg(QString::fromUtf8(kindName(d.kind))),
                           QStringLiteral("第%1项单据金额%2,库存批次增加%3").arg(l.item).arg(money(l.amount), money(moved)), dump(d));
            // A loss leaves its layer: the line shows that value at the company's decimals.
            if (count && !into && keskar::roundEx(moved, 2) != keskar::roundEx(std::abs(l.amount), 2))
                faults.add(l.price == l.bookPrice ? u"盘亏(帐面单价)减少的库存价值不是盘亏金额"_s
                                                  : u"盘亏(非帐面单价)减少的库存价值不是盘亏金额"_s,
                           QStringLiteral("第%1项盘亏金额%2,库存批次减少%3").arg(l.item).arg(money(l.amount), money(moved)), dump(d));
            cost += j.cost;
        }
        if (costed) {
            const bool differs = keskar::roundEx(cost, 2) != keskar::roundEx(d.goodsAmt, 2);
            const bool told = std::any_of(d.said.begin(), d.said.end(),
                                          [](const QString &s) { return s.contains(u"按库存批次计算的"_s); });
            if (differs != told)
                faults.add(u"出库成本与单据金额的差异没有如实提示"_s,
                           QStringLiteral("成本%1与单据金额%2%3")
                               .arg(money(cost), money(d.goodsAmt), differs ? u"不同却没有提示"_s : u"相同却提示不同"_s),
                           dump(d));
        }
    }

    // ---- the period's ledger against the in/out summary -----------------------------------------

    void checkLedger(const QString &when, Faults &faults)
    {
        dravik::LedgerFilter f;
        f.from = QDate(2030, 3, 1);
        f.to = QDate(2030, 4, 30);
        struct Sums
        {
            double inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
        };
        std::map<QString, Sums> ledger, summary;
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(dravik::receiptsSql(f), ds));
        for (ds.first(); !ds.eof(); ds.next()) {
            Sums &s = ledger[ds.fieldByName(u"Goodsid"_s).asString()];
            s.inQty += ds.fieldByName(u"inQty"_s).asFloat();
            s.inAmt += ds.fieldByName(u"inAmt"_s).asFloat();
        }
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
        EXPECT_TRUE(calls->execMySQL(dravik::summaryProcSql(sf), err, true)) << err.toStdString();
        EXPECT_TRUE(calls->getData(dravik::summaryRowsSql(), ds));
        for (ds.first(); !ds.eof(); ds.next()) {
            Sums &s = summary[ds.fieldByName(u"Goodsid"_s).asString()];
            s.inQty += ds.fieldByName(u"InQty"_s).asFloat();
            s.inAmt += ds.fieldByName(u"InAmount"_s).asFloat();
            s.outQty += ds.fieldByName(u"OutQty"_s).asFloat();
            s.outAmt += ds.fieldByName(u"OutAmount"_s).asFloat();
        }
        for (auto &[goods, l] : ledger) {
            const Sums s = summary[goods];
            const auto near = [](double a, double b) { return std::abs(a - b) < 0.00005; };
            if (!near(l.inQty, s.inQty) || !near(l.inAmt, s.inAmt) || !near(l.outQty, s.outQty) || !near(l.outAmt, s.outAmt))
                faults.add(u"物品进销存帐(明细)与(汇总)不符"_s,
                           QStringLiteral("%1: 物品[%2] 物品进销存帐(明细) 入库%3/%4 出库%5/成本%6, 物品进销存帐(汇总) 入库%7/%8 出库%9/%10")
                              .arg(when, goods, money(l.inQty), money(l.inAmt), money(l.outQty), money(l.outAmt), money(s.inQty),
                                   money(s.inAmt), money(s.outQty))
                              .arg(money(s.outAmt)));
        }
    }

    // ---- what a month-end or a repair may do to audited documents ------------------------------------

    struct Booked
    {
        Document doc;
        double sumOfLines = 0;
    };

    std::map<QString, Booked> auditedBooks(const QList<std::pair<Kind, QString>> &audited)
    {
        std::map<QString, Booked> out;
        for (const auto &[k, no] : audited) {
            Booked b{read(k, no), 0};
            b.doc.name = m_names.value(no);
            for (const LineRow &l : b.doc.lines)
                b.sumOfLines += l.amount;
            out[no] = b;
        }
        return out;
    }

    // An audited document and its journal rows as they were, or changed both alike; its
    // header the sum of its lines.
    void checkKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after,
                   Faults &faults)
    {
        for (const auto &[no, b] : before) {
            const Booked &a = after.at(no);
            Faults ignored;
            const auto was = paired(b.doc, ignored);
            const auto now = paired(a.doc, ignored);
            bool apart = was.size() != now.size() || a.doc.lines.size() != b.doc.lines.size();
            for (int i = 0; !apart && i < now.size(); ++i) {
                const bool lineMoved = !same(was[i].first.amount, now[i].first.amount);
                const bool journalMoved = !same(was[i].second.amount, now[i].second.amount);
                apart = lineMoved != journalMoved || !same(std::abs(now[i].first.amount), now[i].second.amount);
            }
            const bool totalsApart = b.doc.kind != Kind::Count && !same(a.doc.goodsAmt, a.sumOfLines);
            if (apart || totalsApart)
                faults.add(step + u"后已审核单据与流水不符"_s, step + u"之前:\n"_s + dump(b.doc) + u"之后:"_s, dump(a.doc));
        }
    }

    QHash<QString, QPointer<plat::Form>> m_windows;
    QHash<QString, QString> m_names; // bill number -> the shape it stands for
    std::unique_ptr<Clerk> m_clerk;
};

// ---- the documents -------------------------------------------------------------------------------------

class Generator
{
public:
    explicit Generator(unsigned seed) : rng(seed) {}

    int pick(int n) { return int(rng() % unsigned(n)); }
    QString goods() { return QStringLiteral("TG0%1").arg(1 + pick(3)); }
    QString warehouse() { return pick(4) == 0 ? u"T8"_s : u"T9"_s; }
    double quantity()
    {
        // Now and then three decimals typed: the window takes two for the amount.
        if (pick(12) == 0)
            return double(1 + pick(20000)) / 1000.0;
        return double(1 + pick(5000)) / 100.0;
    }
    double price()
    {
        switch (pick(8)) {
        case 0: return double(pick(3000000)) / 100000.0;   // 5 decimals
        case 1: return double(pick(30000000)) / 1000000.0; // 6 decimals
        case 2: return double(1 + pick(3000)) / 100.0;
        default: return double(1 + pick(300000)) / 10000.0;
        }
    }
    // An amount typed apart from quantity × price: the supplier's figure.
    std::optional<double> amountApart(double qty, double price)
    {
        if (pick(4) != 0)
            return std::nullopt;
        const double product = keskar::roundEx(keskar::getMyVal(qty, 2) * price, 2);
        switch (pick(3)) {
        case 0: return std::round(product);
        case 1: return keskar::roundEx(product + double(pick(7) - 3) / 100.0, 2);
        default: return keskar::roundEx(product * (0.9 + double(pick(20)) / 100.0), 2);
        }
    }
    QDateTime date()
    {
        // Forward in time: two months of work, a few documents a day.
        m_minutes += 60 + pick(420);
        return QDateTime(QDate(2030, 3, 1), QTime(8, 0)).addSecs(qint64(m_minutes) * 60);
    }

    std::mt19937 rng;

private:
    int m_minutes = 0;
};

TEST_F(DocumentBooksTest, EveryDocumentEqualsItsBooks)
{
    QElapsedTimer clock;
    clock.start();
    m_clerk = std::make_unique<Clerk>();
    Generator gen(20301);
    Faults faults;
    QList<std::pair<Kind, QString>> audited;
    QList<std::pair<Kind, QString>> unaudited;
    QMap<Kind, int> stored, booked;

    // Stores, audits and checks one document.
    const auto book = [&](Kind k, const QString &billNo, const QString &name, bool takeLayerPrices) {
        m_clerk->take();
        if (billNo.isEmpty())
            return;
        ++stored[k];
        const bool ok = audit(k, billNo, takeLayerPrices);
        m_names.insert(billNo, name);
        Document d = read(k, billNo);
        d.name = name;
        d.said = m_clerk->take();
        if (!ok) {
            unaudited << std::pair{k, billNo};
            return;
        }
        ++booked[k];
        audited << std::pair{k, billNo};
        checkBooked(d, faults);
    };
    const auto document = [&](DocumentSpec spec) {
        if (!spec.date.isValid())
            spec.date = gen.date();
        if (spec.warehouse.isEmpty())
            spec.warehouse = u"T9"_s;
        book(spec.kind, store(spec), spec.name, spec.takeLayerPrices);
    };
    const auto count = [&](const QString &name, const QString &warehouse, const std::function<CountChoice(int, double)> &choose) {
        book(Kind::Count, storeCount(warehouse, gen.date(), choose, gen.rng), name, false);
    };

    // The named shapes.
    document({Kind::Receipt, u"金额另输: 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
    document({Kind::OrderReceipt, u"采购单导入: 3件 金额10.00, 单价由金额得出"_s, {}, {}, {{u"TG01"_s, 3, {}, 10.0}}});
    document({Kind::Receipt, u"5位与6位小数的单价"_s, {}, {}, {{u"TG01"_s, 1000, 1.23456, {}}, {u"TG02"_s, 2.5, 0.123456, {}}}});
    document({Kind::Receipt, u"数量为零,金额另输"_s, {}, {}, {{u"TG01"_s, 0, 2, 10.0}}});
    document({Kind::DepartmentReturn, u"领用退回: 3 × 3.3333, 5位小数单价"_s, {}, {}, {{u"TG01"_s, 3, 3.3333, {}}, {u"TG02"_s, 1000, 1.23456, {}}}});
    document({Kind::Issue, u"出库 1000 × 1.23456 = 1,234.56"_s, {}, {}, {{u"TG01"_s, 1000, 1.23456, {}}}});
    document({Kind::Issue, u"出库金额另输"_s, {}, {}, {{u"TG02"_s, 2, {}, 7.77}}});
    document({Kind::SupplierReturn, u"退货 6位小数单价"_s, {}, {}, {{u"TG02"_s, 3, 0.123456, {}}}});
    {
        // At least five layers in T9, then one line of each count shape.
        const CountChoice shapes[] = {{CountChoice::Gain, CountChoice::Zero}, {CountChoice::Gain, CountChoice::Book},
                                      {CountChoice::Loss, CountChoice::Book}, {CountChoice::Loss, CountChoice::Other},
                                      {CountChoice::Loss, CountChoice::Zero}, {CountChoice::Gain, CountChoice::Other}};
        document({Kind::Receipt, u"盘点前入库"_s, {}, {}, {{u"TG03"_s, 10, 15, {}}, {u"TG03"_s, 8, 12.5, {}}, {u"TG03"_s, 4, 2.25, {}}}});
        count(u"盘点: 盘盈按0,按帐面单价,按他价;盘亏按帐面单价,按他价,按0"_s, u"T9"_s,
              [&](int line, double) { return shapes[line % 6]; });
    }

    // The seeded mix.
    for (int n = 0; n < 280; ++n) {
        const int roll = gen.pick(100);
        const QString name = QStringLiteral("随机第%1张").arg(n + 1);
        const QString warehouse = gen.warehouse();
        if (roll < 5) {
            count(name, warehouse, [&](int, double book) {
                CountChoice c;
                const int d = gen.pick(10);
                c.diff = d < 5 ? CountChoice::Same : d < 7 ? CountChoice::Gain : CountChoice::Loss;
                if (book <= 0 && c.diff == CountChoice::Loss)
                    c.diff = CountChoice::Same;
                const int p = gen.pick(10);
                c.price = p < 6 ? CountChoice::Book : p < 8 ? CountChoice::Zero : CountChoice::Other;
                return c;
            });
            continue;
        }
        DocumentSpec spec;
        spec.name = name;
        spec.warehouse = warehouse;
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
            spec.lines << l;
        }
        spec.takeLayerPrices = gen.pick(2) == 0;
        document(spec);
    }
    const qint64 documentsTook = clock.elapsed();

    // The period's ledger and summary; then the month-end and the repairs, as run from their
    // windows, keep what the audited documents booked. Documents the audit refused are given up
    // first (a real closing refuses to run over them).
    checkLedger(u"审核后"_s, faults);
    for (const auto &[k, no] : unaudited)
        exec(QStringLiteral("delete from %1 where BillNo='%3' delete from %2 where BillNo='%3'")
                 .arg(QLatin1String(booksOf(k).detail), QLatin1String(booksOf(k).master), no));
    std::map<QString, Booked> before = auditedBooks(audited);
    auto *monthEnd = window<TFmMonthFoot>("TFmMonthFoot");
    const struct
    {
        QString name;
        std::function<void()> run;
    } steps[] = {
        {u"月结预算"_s, [&] { monthEnd->runClosing(false); }},
        {u"月结"_s, [&] { monthEnd->runClosing(true); }},
        {u"&C 修复进出库单据"_s, [&] { window<TFmRepairDb>("TFmRepairDb")->repairDocuments(); }},
        {u"&B 修复库存金额"_s, [&] { window<TFmRepairDb>("TFmRepairDb")->repair(0); }},
        {u"&F/&H 修复数量为零的数据"_s, [&] {
             window<TFmRepairDb>("TFmRepairDb")->repair(1);
             window<TFmRepairDb>("TFmRepairDb")->repair(2);
         }},
    };
    for (const auto &step : steps) {
        step.run();
        const QStringList said = m_clerk->take();
        const std::map<QString, Booked> after = auditedBooks(audited);
        checkKept(step.name, before, after, faults);
        before = after;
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
    checkLedger(u"月结与修复后"_s, faults);
    EXPECT_EQ(scalar(u"select YearMth from sysSetting"_s), u"203003"_s);
    for (const QString &u : m_clerk->unexpected)
        faults.add(u"意外的对话框"_s, u);

    QStringList tally;
    for (Kind k : {Kind::Receipt, Kind::OrderReceipt, Kind::Issue, Kind::SupplierReturn, Kind::DepartmentReturn, Kind::Count})
        tally << QStringLiteral("%1 %2/%3").arg(QString::fromUtf8(kindName(k))).arg(booked.value(k)).arg(stored.value(k));
    std::cout << "documents audited/stored: " << tally.join(u", "_s).toStdString() << "; " << documentsTook << " ms for the documents, "
              << clock.elapsed() << " ms in all\n";
    for (Kind k : {Kind::Receipt, Kind::OrderReceipt, Kind::Issue, Kind::SupplierReturn, Kind::DepartmentReturn, Kind::Count})
        EXPECT_GT(booked.value(k), 0) << kindName(k) << " never booked";
    EXPECT_GT(audited.size(), 200);
    if (!faults.isEmpty())
        std::cout << "faults by rule:\n" << faults.tally().toStdString() << "\n";
    EXPECT_TRUE(faults.isEmpty()) << faults.report(8).toStdString();
}

} // namespace
