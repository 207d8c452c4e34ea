#include "WhereFragment.h"

#include "DataHelpers.h"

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
        m_text += QStringLiteral(" and %1 like %2").arg(field, likeContains(v));
    return *this;
}

WhereFragment &WhereFragment::endsWith(const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (!v.isEmpty()) {
        QString pattern = likeContains(v); // '%v%' with the pattern characters escaped
        pattern.remove(pattern.size() - 2, 1);
        m_text += QStringLiteral(" and %1 like %2").arg(field, pattern);
    }
    return *this;
}

WhereFragment &WhereFragment::containsAny(const QStringList &fields, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || fields.isEmpty())
        return *this;
    const QString pattern = likeContains(v);
    QStringList parts;
    for (const QString &f : fields)
        parts << QStringLiteral("%1 like %2").arg(f, pattern);
    m_text += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return *this;
}

WhereFragment &WhereFragment::startsWith(const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return *this;
    // likeContains gives '%text%' with the text escaped: keep its leading part.
    QString pattern = likeContains(v);
    pattern.remove(1, 1); // the leading %
    m_text += QStringLiteral(" and %1 like %2").arg(field, pattern);
    return *this;
}

WhereFragment &WhereFragment::oneOf(const QString &field, const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        if (const QString v = value.trimmed(); !v.isEmpty())
            quoted << sqlLiteral(v);
    if (quoted.size() == 1)
        m_text += QStringLiteral(" and %1=%2").arg(field, quoted.first());
    else if (quoted.size() > 1)
        m_text += QStringLiteral(" and %1 in (%2)").arg(field, quoted.join(QLatin1Char(',')));
    return *this;
}

WhereFragment &WhereFragment::number(const QString &field, qint64 n)
{
    m_text += QStringLiteral(" and %1=%2").arg(field).arg(n);
    return *this;
}

WhereFragment &WhereFragment::dateRange(const QString &field, const QDate &from, const QDate &to)
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    m_text += QStringLiteral(" and %1>=%2 and %1<%3")
                  .arg(field, sqlLiteral(from.toString(fmt)), sqlLiteral(to.addDays(1).toString(fmt)));
    return *this;
}

} // namespace keskar
