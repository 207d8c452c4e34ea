/*
 * Implements the duty rule declared in TaxBrackets.h. Brackets are read by position from the rows
 * of query(), in rid order. find takes the first bracket whose half-open range holds X, and terms
 * parses one call's two numeric arguments. expand rewrites every duty call of an expression, left
 * to right, into the text taxTerm builds. formulaThreshold works on raw formula text and shares
 * only parseDecimal with the rest; numberText and parseDecimal are the number conversions for the
 * two directions.
 */
#include "TaxBrackets.h"

#include "ClientDataSet.h"
#include "Rounding.h"

#include <QLocale>
#include <QRegularExpression>

namespace wage {

namespace {
const QString kDuty = QStringLiteral("duty");
} // namespace

QString numberText(double value)
{
    // The comparison also holds for negative zero, so a zero of either sign is written as plain
    // "0".
    if (value == 0)
        return QStringLiteral("0");
    // With 'f' and FloatingPointShortest the text is the shortest one that reads back to the same
    // double, for example 0.03 gives "0.03" and 1e6 gives "1000000".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parseDecimal(const QString &text)
{
    // Accepts an optional sign and either digits with an optional point and fraction or a point
    // followed by digits, with blanks around them: " -12.5 ", "5." and ".5" pass, while ".", "1e3"
    // and "1,000" give none.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString TaxBrackets::query()
{
    return QStringLiteral("select rid,uLimit,lLimit,Rate,Deduct from TaxRate order by rid");
}

void TaxBrackets::load(const plat::ClientDataSet &rows)
{
    m_brackets.clear();
    if (!rows.isActive())
        return;
    // Fields are taken by position in the column order of query(): rid, uLimit as lower, lLimit as
    // upper, Rate, Deduct. An inactive set leaves no brackets, so every find gives none.
    for (int r = 0; r < rows.recordCount(); ++r)
        m_brackets << TaxBracket{int(rows.valueAt(r, 0).toInt64()), rows.valueAt(r, 1).toDouble(),
                                 rows.valueAt(r, 2).toDouble(), rows.valueAt(r, 3).toDouble(),
                                 rows.valueAt(r, 4).toDouble()};
}

const TaxBracket *TaxBrackets::find(double taxable) const
{
    // The first match in load order wins. With (0,3000] and (3000,12000], X = 3000 falls in the
    // first, because the upper limit is inclusive and the lower one exclusive.
    for (const TaxBracket &b : m_brackets)
        if (taxable > b.lower && taxable <= b.upper)
            return &b;
    return nullptr;
}

std::optional<DutyTerms> TaxBrackets::terms(const QString &callText, QString *error) const
{
    // duty(T,S): T and S each a single number.
    QString inner = callText.toLower();
    // Keeps everything after the first '(' and drops one trailing ')': "DUTY(8000, 5000)" becomes
    // "8000, 5000" after lower-casing.
    inner = inner.mid(inner.indexOf(QLatin1Char('(')) + 1);
    if (inner.endsWith(QLatin1Char(')')))
        inner.chop(1);
    // The split is at the first comma. With no comma both arguments are missing, and the message
    // quotes the whole inner text.
    const int comma = inner.indexOf(QLatin1Char(','));
    auto stripParens = [](QString s) {
        s = s.trimmed();
        // Only enclosing pairs are removed, and repeatedly: "((5000))" becomes "5000".
        while (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
            s = s.mid(1, s.size() - 2).trimmed();
        return s;
    };
    const std::optional<double> pay = comma < 0 ? std::nullopt : parseDecimal(stripParens(inner.left(comma)));
    const std::optional<double> threshold = comma < 0 ? std::nullopt : parseDecimal(stripParens(inner.mid(comma + 1)));
    if (!pay || !threshold) {
        if (error)
            *error = QStringLiteral("'%1' 不是有效的数值\r\n计算所得税有误,公式:%2\r\n公式格式=duty(计税工资,起征点)")
                         .arg(!pay ? (comma < 0 ? inner : inner.left(comma)).trimmed() : inner.mid(comma + 1).trimmed(),
                              callText);
        return std::nullopt;
    }
    DutyTerms t;
    // Example: duty(8000,5000) gives X = 3000.00. With no bracket holding X, rate and deduct stay
    // 0, so the term comes to Tax(3000.00,0)-0.00.
    t.taxable = plat::roundHalfAway(*pay - *threshold, 2);
    if (const TaxBracket *b = find(t.taxable)) {
        t.rate = b->rate;
        t.deduct = b->deduct;
    }
    return t;
}

std::optional<double> TaxBrackets::formulaThreshold(const QStringList &formulas)
{
    for (const QString &f : formulas)
        for (qsizetype p = f.indexOf(kDuty, 0, Qt::CaseInsensitive); p >= 0; p = f.indexOf(kDuty, p + 1, Qt::CaseInsensitive)) {
            const qsizetype open = f.indexOf(QLatin1Char('('), p);
            if (open < 0)
                break;
            // The second argument: from the comma at the call's own level to its closing bracket.
            int depth = 0;
            qsizetype comma = -1;
            for (qsizetype i = open; i < f.size(); ++i) {
                const QChar c = f.at(i);
                if (c == u'(')
                    ++depth;
                else if (c == u')' && --depth == 0) {
                    // A second argument that is not a plain number, such as "工资.起征点", moves the
                    // search on to the next occurrence rather than ending it.
                    if (comma > 0)
                        if (const std::optional<double> t = parseDecimal(f.mid(comma + 1, i - comma - 1).trimmed()))
                            return t;
                    break;
                } else if (c == u',' && depth == 1)
                    comma = i;
            }
        }
    return std::nullopt;
}

// Example: X 3000, rate 0.1 and deduct 210 give "(Tax(3000.00,0.1)-210.00)".
QString TaxBrackets::taxTerm(const DutyTerms &t)
{
    // The rate keeps every decimal it has; the amounts are money (two decimals). In
    // parentheses, so that a call inside a longer formula ("duty(...)*2") stays one term.
    return QStringLiteral("(Tax(%1,%2)-%3)")
        .arg(QString::number(t.taxable, 'f', 2), numberText(t.rate), QString::number(t.deduct, 'f', 2));
}

std::optional<QString> TaxBrackets::expand(const QString &expression, QString *error) const
{
    QString out = expression;
    int from = 0;
    for (;;) {
        // The search starts after the last inserted term, so the text of a replaced call is never
        // scanned again.
        const int p = out.indexOf(kDuty, from, Qt::CaseInsensitive);
        if (p < 0)
            return out;
        const int open = out.indexOf(QLatin1Char('('), p);
        if (open < 0) {
            if (error)
                *error = QStringLiteral("请检查计税公式是否正确,该公式可能少一个左括号");
            return std::nullopt;
        }
        int depth = 0, close = -1;
        // Brackets are balanced from the call's first '(', so nested brackets inside the arguments
        // stay in the call text; duty((a+b),5000) ends at its final ')'.
        for (int i = open; i < out.size(); ++i) {
            if (out[i] == QLatin1Char('('))
                ++depth;
            else if (out[i] == QLatin1Char(')') && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0) {
            if (error)
                *error = QStringLiteral("请检查计税公式是否正确,该公式可能少一个右括号");
            return std::nullopt;
        }
        const QString call = out.mid(p, close - p + 1);
        // A bad argument in any call abandons the whole expression, and the message from terms
        // already names the call.
        const std::optional<DutyTerms> t = terms(call, error);
        if (!t)
            return std::nullopt;
        const QString term = taxTerm(*t);
        out.replace(p, call.size(), term);
        from = p + term.size();
    }
}

} // namespace wage
