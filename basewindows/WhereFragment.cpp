/*
 * Accumulates WHERE conditions as text: each public method trims the typed value, skips it when
 * blank, quotes it or escapes it as a LIKE pattern, and appends one " and ..." part to m_text,
 * returning *this so calls chain. The any-field forms prepare their value first and hand it to the
 * private any, which joins one comparison per field with "or" inside parentheses. The field names
 * go in as given.
 */
#include "WhereFragment.h"

#include "DataHelpers.h"

#include "SqlLike.h"

namespace keskar {

WhereFragment &WhereFragment::equals(const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (!v.isEmpty())
        m_text += QStringLiteral(" and %1=%2").arg(field, sqlLiteral(v));
    return *this;
}

WhereFragment &WhereFragment::contains(const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (!v.isEmpty())
        m_text += QStringLiteral(" and %1 like %2").arg(field, plat::likePattern(v));
    return *this;
}

WhereFragment &WhereFragment::endsWith(const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (!v.isEmpty())
        m_text += QStringLiteral(" and %1 like %2").arg(field, plat::likePattern(v, plat::LikeMatch::EndsWith));
    return *this;
}

// Expects a value already quoted or made a pattern; fields a,b with value 'x' and op "=" give "
// and (a='x' or b='x')". An empty value or field list adds nothing.
WhereFragment &WhereFragment::any(const QStringList &fields, const QString &value, const QString &op)
{
    if (value.isEmpty() || fields.isEmpty())
        return *this;
    QStringList parts;
    for (const QString &f : fields)
        parts << f + op + value;
    m_text += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return *this;
}

WhereFragment &WhereFragment::containsAny(const QStringList &fields, const QString &value)
{
    const QString v = value.trimmed();
    // A blank value becomes an empty text here so that any adds nothing.
    return any(fields, v.isEmpty() ? QString() : plat::likePattern(v), QStringLiteral(" like "));
}

WhereFragment &WhereFragment::startsWithAny(const QStringList &fields, const QString &value)
{
    const QString v = value.trimmed();
    return any(fields, v.isEmpty() ? QString() : plat::likePattern(v, plat::LikeMatch::StartsWith), QStringLiteral(" like "));
}

WhereFragment &WhereFragment::equalsAny(const QStringList &fields, const QString &value)
{
    const QString v = value.trimmed();
    return any(fields, v.isEmpty() ? QString() : sqlLiteral(v), QStringLiteral("="));
}

WhereFragment &WhereFragment::startsWith(const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return *this;
    m_text += QStringLiteral(" and %1 like %2").arg(field, plat::likePattern(v, plat::LikeMatch::StartsWith));
    return *this;
}

WhereFragment &WhereFragment::oneOf(const QString &field, const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        if (const QString v = value.trimmed(); !v.isEmpty())
            quoted << sqlLiteral(v);
    // One code uses "=" rather than a one-element in list; none left adds no condition at all, so
    // the field is not filtered rather than matched against nothing.
    if (quoted.size() == 1)
        m_text += QStringLiteral(" and %1=%2").arg(field, quoted.first());
    else if (quoted.size() > 1)
        m_text += QStringLiteral(" and %1 in (%2)").arg(field, quoted.join(QLatin1Char(',')));
    return *this;
}

WhereFragment &WhereFragment::number(const QString &field, qint64 n)
{
    // The number goes in unquoted; being an integer it needs no escaping.
    m_text += QStringLiteral(" and %1=%2").arg(field).arg(n);
    return *this;
}

WhereFragment &WhereFragment::dateRange(const QString &field, const QDate &from, const QDate &to)
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // The upper bound is exclusive and one day past to: a range ending on the 31st gives "<" the
    // 1st of the next month, so rows stamped late on the 31st still count; %1 puts the field into
    // both comparisons.
    m_text += QStringLiteral(" and %1>=%2 and %1<%3")
                  .arg(field, sqlLiteral(from.toString(fmt)), sqlLiteral(to.addDays(1).toString(fmt)));
    return *this;
}

} // namespace keskar
