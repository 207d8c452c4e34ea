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
    if (!v.isEmpty()) // the escaped '%text%' less its leading '%'
        m_text += QStringLiteral(" and %1 like '%2").arg(field, likeContains(v).mid(2));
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
