// Text helpers of the common functions; see SqlText.h.
#include "SqlText.h"

#include "platform/core/SqlQuote.h"

#include <QRegularExpression>

QString QuotedStr(const QString& s)
{
    return plat::sqlQuoted(s);
}

QString GetValSql(const QString& tableName, const QStringList& keyFields, const QStringList& keyValues)
{
    // The "1=1" lets each key condition start with "And". Keys T, [A,B] and values [x] give "
    // Select * from T where 1=1  And A='x' And B=" followed by the quoted empty text, because
    // value() yields an empty string for a missing index.
    QString sql = QStringLiteral(" Select * from ") + tableName + QStringLiteral(" where 1=1 ");
    for (qsizetype i = 0; i < keyFields.size(); ++i)
        sql += QStringLiteral(" And ") + keyFields[i] + QLatin1Char('=') + QuotedStr(keyValues.value(i));
    return sql;
}

namespace {

// Position of a keyword at the top level of a statement (outside quotes and parentheses),
// as a whole word, ignoring case; -1 when absent. "group by"/"order by" may have several blanks.
qsizetype findKeyword(const QString& sql, const QString& word, qsizetype from = 0)
{
    // Single quotes switch the quoted state, so a doubled '' inside a literal switches twice and
    // leaves the state as it was.
    int depth = 0;
    bool quoted = false;
    // word is regex text, so kGroupBy and kOrderBy with \s+ also match runs of blanks. The \b
    // requires a word boundary after the word, so "wherever" is not matched.
    const QRegularExpression re(QStringLiteral("^%1\\b").arg(word), QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = from; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // Parentheses are counted only outside quotes, so a sub-select's where at depth 1 is
        // passed over.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))
                 && re.match(QStringView(sql).mid(i)).hasMatch())
            return i;
    }
    return -1;
}

const QString kWhere = QStringLiteral("where");
// Pattern text for findKeyword, not literal words; only kWhere is also matched literally in
// conditionsOf and GetCommandText.
const QString kGroupBy = QStringLiteral("group\\s+by");
const QString kOrderBy = QStringLiteral("order\\s+by");

// The conditions of "where ...", without the word.
QString conditionsOf(const QString& condition)
{
    // " WHERE a=1 " becomes "a=1"; text without a leading where is returned trimmed, and a bare
    // "where" becomes empty.
    const QString c = condition.trimmed();
    if (c.startsWith(kWhere, Qt::CaseInsensitive))
        return c.mid(kWhere.size()).trimmed();
    return c;
}

}  // namespace

QString JoinQueryCondition(const QString& baseSql, const QString& condition)
{
    return GetCommandText(baseSql, condition);
}

QString GetCommandText(const QString& commandText, const QString& condition)
{
    // An empty statement gives an empty result whatever the condition; an empty condition returns
    // the statement as it is.
    if (commandText.isEmpty())
        return QString();
    const QString conds = conditionsOf(condition);
    if (conds.isEmpty())
        return commandText;
    const qsizetype where = findKeyword(commandText, kWhere);
    qsizetype tail = -1;
    for (const QString& kw : {kGroupBy, kOrderBy}) {
        // group by and order by are searched for only after the top-level where, and the earlier
        // of the two marks the tail that stays at the end.
        const qsizetype p = findKeyword(commandText, kw, where < 0 ? 0 : where);
        if (p >= 0 && (tail < 0 || p < tail))
            tail = p;
    }
    if (where < 0 && tail < 0)
        return commandText + QLatin1Char(' ') + condition.trimmed();
    const QString rest = tail < 0 ? QString() : QLatin1Char(' ') + commandText.mid(tail);
    if (where < 0)
        return commandText.left(tail).trimmed() + QStringLiteral(" where ") + conds + rest;
    const qsizetype end = tail < 0 ? commandText.size() : tail;
    const QString existing = commandText.mid(where + kWhere.size(), end - where - kWhere.size()).trimmed();
    // left(where) keeps the blank before the word, and mid() keeps the word in the statement's own
    // case. "select * from t where a=1 order by b" with "where c=2" gives "select * from t where
    // (c=2) and (a=1) order by b".
    QString out = commandText.left(where) + commandText.mid(where, kWhere.size()) + QStringLiteral(" (") + conds
        + QLatin1Char(')');
    if (!existing.isEmpty())
        out += QStringLiteral(" and (") + existing + QLatin1Char(')');
    return out + rest;
}

int SplitByChars(const QString& text, const QString& separators, QStringList* list, bool trim, bool clear)
{
    if (!list)
        return 0;
    if (clear)
        list->clear();
    if (text.isEmpty())
        return 0;
    // An empty separator set falls back to "," and ";", so every character of the set counts as a
    // one-character separator.
    const QString seps = separators.isEmpty() ? QStringLiteral(",;") : separators;
    int added = 0;
    QString item;
    auto add = [&](const QString& s) {
        list->append(trim ? s.trimmed() : s);
        ++added;
    };
    // "a,,b;" gives "a", "" and "b" and returns 3: each separator ends an item, empty ones
    // included, and the trailing ";" adds none.
    for (QChar c : text) {
        if (seps.contains(c)) {
            add(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.isEmpty())
        add(item);
    return added;
}

bool CheckckPrivList(const QString& name, const QString& list)
{
    // Items are compared whole and without case: "bob" is found in "Admin;Bob" but not in "Bobby".
    const QString n = name.toLower();
    QString rest = list;
    for (;;) {
        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
        if (semi < 0)
            return n == rest.toLower();
        if (n == rest.left(semi).toLower())
            return true;
        rest = rest.mid(semi + 1);
    }
}

QString WeekName(const QDate& d, int lang)
{
    static const char* const chinese[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    static const char* const english[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // An invalid date has dayOfWeek 0, which makes i negative and the result empty.
    const int i = d.dayOfWeek() - 1;  // Monday = 1 .. Sunday = 7
    if (i < 0)
        return QString();
    const QString zh = QString::fromUtf8(chinese[i]);
    const QString en = QString::fromLatin1(english[i]);
    if (lang == 1)
        return zh;
    if (lang == 0)
        return en;
    return zh + QLatin1Char('/') + en;
}

void ApplyLayout(std::vector<LayoutColumn>& columns, const QStringList& showFields, const QStringList& widths)
{
    // Which columns are shown, and their place in showFields.
    std::vector<int> position(columns.size(), -1);
    // A column is shown at the position of the first showFields entry equal to its field name,
    // compared without case.
    int visibleCount = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        for (qsizetype p = 0; p < showFields.size(); ++p)
            if (showFields[p].compare(columns[c].fieldName, Qt::CaseInsensitive) == 0) {
                position[c] = int(p);
                break;
            }
        columns[c].visible = position[c] >= 0;
        visibleCount += columns[c].visible;
    }
    // Move the column noted with position k to index k, one after the other.
    for (int k = 0; k < visibleCount; ++k) {
        size_t from = columns.size();
        for (size_t c = 0; c < columns.size(); ++c)
            if (position[c] == k) {
                from = c;
                break;
            }
        if (from == columns.size())
            continue;
        // Width index k matches the k-th shown column: showFields [C,A] with widths ["80",""] puts
        // C at 0 with width 80 and A at 1 with 64.
        const QString w = widths.value(k).trimmed();
        int width = 64;
        if (!w.isEmpty()) {
            bool ok = false;
            width = w.toInt(&ok);
            // Throws before the current column is moved, so the columns of earlier k stay placed
            // and the rest keep their places.
            if (!ok)
                throw std::invalid_argument("the column width \"" + w.toStdString() + "\" is not a whole number");
        }
        // The column is taken out and put back at index k, and the position list moves with it so
        // that both stay index-aligned. Hidden columns keep their widths and end up after the
        // shown ones, in their old relative order.
        LayoutColumn col = columns[from];
        const int pos = position[from];
        col.width = width;
        columns.erase(columns.begin() + long(from));
        position.erase(position.begin() + long(from));
        const size_t to = std::min<size_t>(size_t(k), columns.size());
        columns.insert(columns.begin() + long(to), col);
        position.insert(position.begin() + long(to), pos);
    }
}
