// Payroll report filter fragments.
#include "WageFilters.h"
#include "ModuleLookup.h"

#include "interfaces/CodeLevels.h"

#include "ClientDataSet.h"

#include <QRegularExpression>

#include <algorithm>

namespace keskar {

QString quotedCommaList(const QString &commaText)
{
    QStringList parts;
    for (const QString &p : commaText.split(QLatin1Char(','))) {
        const QString t = p.trimmed();
        // A text of only commas or blanks yields an empty string.
        if (!t.isEmpty())
            parts << sqlLiteral(t);
    }
    return parts.join(QLatin1Char(','));
}

QString quotedJoin(const QStringList &values)
{
    QStringList parts;
    for (const QString &v : values)
        parts << sqlLiteral(v);
    return parts.join(QLatin1Char(','));
}

QString quotedOrEmpty(const QString &text)
{
    return text.isEmpty() ? QString() : sqlLiteral(text);
}

// Each part brings its own leading comma, so the result goes straight after a first column: prefix
// "a." with Pay1,Pay2 gives ",a.Pay1,a.Pay2"; no columns give an empty text.
QString wageStr(const QString &prefix, const QStringList &columns)
{
    QString s;
    for (const QString &c : columns)
        s += QLatin1Char(',') + prefix + c;
    return s;
}

// Prefix "sum(" and suffix ")" with Pay1 give ",sum(Pay1) as Pay1", keeping the column's name on
// the computed value.
QString wageStr1(const QString &prefix, const QString &suffix, const QStringList &columns)
{
    QString s;
    for (const QString &c : columns)
        s += QLatin1Char(',') + prefix + c + suffix + QStringLiteral(" as ") + c;
    return s;
}

QStringList payItemColumns(const std::function<bool(plat::ClientDataSet &, const QString &)> &fetch)
{
    QStringList out;
    plat::ClientDataSet dict, table;
    // Either read failing gives an empty list; the second statement returns no rows, only the
    // columns of wage to check names against.
    if (!fetch(dict, QStringLiteral("select ColumnEName from sysFields where TableEName='Wage' and ColumnType='N' order by DispEQNo"))
        || !fetch(table, QStringLiteral("select * from wage where 1=0")))
        return out;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (dict.first(); !dict.eof(); dict.next()) {
        const QString name = dict.field(0).asString().trimmed();
        // The case-insensitive check keeps the first spelling of a name the dictionary lists
        // twice.
        if (identifier.match(name).hasMatch() && table.findField(name) && !out.contains(name, Qt::CaseInsensitive))
            out << name;
    }
    return out;
}

QStringList gradeEntries(const QString &columnVals)
{
    QStringList out;
    for (const QString &p : columnVals.split(QLatin1Char(',')))
        if (!p.isEmpty())
            out << p;
    return out;
}

QStringList payMethodEntries(const QString &columnVals)
{
    // The leading empty entry stands for no pay method; "a,,b" gives "", "a", "", "b".
    QStringList out{QString()};
    out << columnVals.trimmed().split(QLatin1Char(','));
    return out;
}

QList<DeptNode> buildDeptTree(const QList<QPair<QString, QString>> &rows)
{
    QList<QPair<QString, QString>> sorted = rows;
    // Shorter codes first puts every parent before its children, so the search below only has to
    // look at nodes already added: "001" comes before "001002".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.first.size() != b.first.size())
            return a.first.size() < b.first.size();
        return a.first < b.first;
    });
    QList<DeptNode> nodes;
    for (const auto &r : sorted) {
        DeptNode n;
        n.code = r.first;
        n.name = r.second;
        const QString parentCode = codes::parentCode(n.code);
        if (!parentCode.isEmpty()) {
            // A linear search over the nodes so far; with duplicate codes the first match becomes
            // the parent.
            for (qsizetype i = 0; i < nodes.size(); ++i)
                if (nodes.at(i).code == parentCode) {
                    n.parent = int(i);
                    n.level = nodes.at(i).level + 1;
                    break;
                }
        }
        // A code whose parent is absent stays a top node at level 0; parent indices always point
        // earlier in the list.
        nodes << n;
    }
    return nodes;
}

} // namespace keskar
