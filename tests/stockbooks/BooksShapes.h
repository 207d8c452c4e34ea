// The documents the books property types: the stock document kinds with their tables and
// journal kinds, what a clerk types on a document and its lines, the rules a document may be
// made to break (so that the refusal of that very rule is the one expected), the faults found,
// and the seeded generator of the mix.
#pragma once

#include "DataHelpers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>
#include <random>
#include <utility>

namespace stockbooks {

using namespace Qt::StringLiterals;

enum class Kind { Receipt, OrderReceipt, Issue, SupplierReturn, DepartmentReturn, Count };
constexpr Kind kKinds[] = {Kind::Receipt, Kind::OrderReceipt, Kind::Issue, Kind::SupplierReturn, Kind::DepartmentReturn, Kind::Count};

inline const char *kindName(Kind k)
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

// The windows a clerk types the document into.
inline QStringList windowsOf(Kind k)
{
    switch (k) {
    case Kind::Receipt: return {u"TFmStockIn"_s};
    case Kind::OrderReceipt: return {u"TFmPurchase"_s, u"TFmStockIn"_s};
    case Kind::Issue: return {u"TFmStockOut"_s};
    case Kind::SupplierReturn: return {u"TFmStockRtn"_s};
    case Kind::DepartmentReturn: return {u"TFmStockBack"_s};
    case Kind::Count: break;
    }
    return {u"TFmStockCheck"_s};
}

// The tables and journal kinds of a document.
struct Books
{
    const char *master, *detail, *auditLogKind;
    QList<int> journalKinds;
    bool inward; // books its amount into the layers (a count: its gains)
};

inline Books booksOf(Kind k)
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

// Movement kinds of the journal that no document window books, and why. Read against the
// journal's kinds table and the journal itself, so an entry that no longer holds fails.
struct NotADocument
{
    int kind;
    const char *name;
    bool valueChange; // a change of the layers' value without quantity, made by no document
};
constexpr NotADocument kNotDocuments[] = {
    {5, "调拨入库", false}, {6, "退库入库", false}, {7, "其它入库", false}, {23, "其它出库", false},
    {25, "调拨出库", false}, {9, "库存调价增值", true}, {24, "库存调价减值", true},
};

// What the clerk types on one line; what is not given the window proposes. A count line: the
// counted quantity and the counted price typed (none: the window's book price).
struct LineSpec
{
    QString goods;
    double qty = 0;
    std::optional<double> price;
    std::optional<double> amount; // typed apart from quantity × price
    bool priceFirst = false;      // the price cell typed before the quantity cell
    bool noAmount = false;        // written by the wire with no amount at all
};

// A rule a document can be made to break, and the words its refusal says it with.
struct Rule
{
    const char *name;
    QStringList words;
    bool auditMustRefuse; // booked all the same is a fault (else: refused, or booked as shown)
};
inline const QList<Rule> &rules()
{
    static const QList<Rule> all = {
        {"数量小于零", {u"小于零"_s, u"负数"_s, u"为负"_s}, false},
        {"金额小于零", {u"小于零"_s, u"负数"_s, u"为负"_s}, false},
        {"盘点数量小于零", {u"小于零"_s, u"负数"_s, u"为负"_s}, true},
        {"库存不足", {u"库存不足"_s}, true},
        {"数量为零却有金额", {u"数量为零"_s}, true},
        {"盘亏单价不是帐面单价", {u"帐面单价"_s}, true},
        {"盘亏金额为正", {}, true},
        {"盘盈金额为负", {}, true},
        {"有数量没有金额", {u"金额"_s}, false},
    };
    return all;
}
inline const Rule *ruleNamed(const QString &name)
{
    for (const Rule &r : rules())
        if (name == QString::fromUtf8(r.name))
            return &r;
    return nullptr;
}

struct DocumentSpec
{
    Kind kind = Kind::Receipt;
    QString name; // the shape it stands for
    QString warehouse;
    QDateTime date;
    QList<LineSpec> lines;
    bool takeLayerPrices = false; // the issue's price question before the audit answered 是
    bool byKeys = false;          // typed into the cells key by key; else set field by field
    bool deferred = false;        // left unaudited through the month-end and the repairs
    // The rules the document was made to break, "|" between them (none: every refusal of it
    // is a fault), and the line that breaks them (0: the document as a whole).
    QString breaks{};
    int brokenItem = 0;
    // An order received in parts: per receipt before the last, the quantity the clerk types
    // on each of the order's lines (none: the line as the import proposes it); the last
    // receipt takes what the import proposes.
    QList<QList<std::optional<double>>> parts{};
    QString orderNo{};    // a receipt of an order: the order it imports
    bool partial = false; // a receipt of an order's part: its amounts are not the order's
};

// Whether a refusal is the one the document was made for: it names the broken line, or it
// says the rule's words.
inline bool refusalExpected(const DocumentSpec &d, const QString &said)
{
    if (d.breaks.isEmpty())
        return false;
    if (d.brokenItem > 0 && said.contains(QStringLiteral("第%1项").arg(d.brokenItem)))
        return true;
    for (const QString &name : d.breaks.split(u'|')) {
        const Rule *r = ruleNamed(name);
        if (r && std::any_of(r->words.begin(), r->words.end(), [&](const QString &w) { return said.contains(w); }))
            return true;
    }
    return false;
}

// One line of a count as the window made it.
struct CountLine
{
    QString goods;
    double book = 0, bookPrice = 0;
};

// The books cover two months of a year gone by: once the month-end has closed the first, the
// clerk working today may still audit what is dated in the second.
constexpr int kYear = 2020;
inline const QDate kFirstDay(kYear, 3, 1);

inline bool same(double a, double b)
{
    return std::abs(a - b) < 0.0000005;
}

// A figure as a clerk types it and as a fault names it: no trailing zeros.
inline QString money(double v)
{
    return QString::number(v, 'f', 6).remove(QRegularExpression(u"0+$"_s)).remove(QRegularExpression(u"\\.$"_s));
}

// A figure as a grid paints it, read back ("1,234.56" is 1234.56; empty is none).
inline std::optional<double> shownFigure(QString text)
{
    text.remove(u',').remove(u' ');
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The lines as the clerk typed them, for the report of a fault.
inline QString typedText(const DocumentSpec &d)
{
    QString out = QStringLiteral("  输入(%1)%2%3:")
                      .arg(d.byKeys ? u"按键"_s : u"字段"_s, d.deferred ? u", 月结与修复后审核"_s : QString(),
                           d.breaks.isEmpty() ? QString() : QStringLiteral(", 违反[%1]").arg(d.breaks));
    int item = 0;
    for (const LineSpec &l : d.lines) {
        out += QStringLiteral(" 第%1项 %2 %3 %4").arg(++item).arg(l.goods, d.kind == Kind::Count ? u"实盘"_s : u"数量"_s, money(l.qty));
        if (l.price)
            out += (l.priceFirst ? u" 先输单价"_s : u" 单价"_s) + money(*l.price);
        if (l.amount)
            out += u" 金额"_s + money(*l.amount);
        out += u';';
    }
    if (!d.orderNo.isEmpty())
        out += QStringLiteral(" 采购单%1%2").arg(d.orderNo, d.partial ? u"(部分到货)"_s : QString());
    return out + u'\n';
}

// A document the window did not store, as a fault names it.
inline QString unsavedText(const DocumentSpec &d)
{
    return QStringLiteral("%1 (未保存) [%2]\n").arg(QString::fromUtf8(kindName(d.kind)), d.name) + typedText(d);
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
            if (!m_firstText.contains(rule))
                m_firstText.insert(rule, why);
            m_text << why;
            return;
        }
        const QString head = document.section(u'\n', 0, 0);
        if (!m_byDocument.contains(head))
            m_order << head;
        if (!m_firstOf.contains(rule))
            m_firstOf.insert(rule, head);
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
    // The first document of each rule broken, then the next ones up to `documents`, with what
    // is wrong in each; then the first fault of each rule not tied to a document, and more.
    QString report(int documents) const
    {
        QStringList heads;
        for (const QString &head : m_firstOf)
            if (!heads.contains(head))
                heads << head;
        for (const QString &head : m_order)
            if (heads.size() < documents && !heads.contains(head))
                heads << head;
        QString out;
        for (const QString &head : heads) {
            // A few of what is wrong with it, each cut short: a cell that keeps refusing says
            // the same a hundred times.
            const QStringList &why = m_byDocument[head].first;
            QStringList shown;
            for (const QString &w : why.mid(0, 6))
                shown << (w.size() > 600 ? w.left(600) + u"…"_s : w);
            if (why.size() > 6)
                shown << QStringLiteral("…另有%1处").arg(why.size() - 6);
            out += shown.join(u"; "_s) + u"\n"_s + m_byDocument[head].second + u'\n';
        }
        if (m_order.size() > heads.size())
            out += QStringLiteral("... 另有%1张单据\n").arg(m_order.size() - heads.size());
        QStringList text = m_firstText.values();
        for (const QString &t : m_text)
            if (text.size() < 12 && !text.contains(t))
                text << t;
        return out + text.join(u'\n');
    }

private:
    QMap<QString, int> m_rules;
    QMap<QString, QString> m_firstOf;   // rule -> the first document that broke it
    QMap<QString, QString> m_firstText; // rule -> its first fault tied to no document
    QStringList m_order;
    QHash<QString, std::pair<QStringList, QString>> m_byDocument;
    QStringList m_text;
};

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
        // A few cents apart, never below nothing: a negative amount is a rule of its own.
        case 1: return std::max(0.0, keskar::roundEx(product + double(pick(7) - 3) / 100.0, 2));
        default: return keskar::roundEx(product * (0.9 + double(pick(20)) / 100.0), 2);
        }
    }
    // A part of a quantity: at least a hundredth, less than the whole.
    double part(double qty)
    {
        const double p = keskar::roundEx(qty * double(15 + pick(70)) / 100.0, 2);
        return std::clamp(p, 0.01, std::max(0.01, keskar::roundEx(qty - 0.01, 2)));
    }
    QDateTime date()
    {
        // Forward in time: two months of work, a few documents a day.
        m_minutes += 60 + pick(420);
        return QDateTime(kFirstDay, QTime(8, 0)).addSecs(qint64(m_minutes) * 60);
    }

    std::mt19937 rng;

private:
    int m_minutes = 0;
};

} // namespace stockbooks
