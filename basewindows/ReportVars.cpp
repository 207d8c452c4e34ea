// Report variables: ordered, one line per name.
#include "ReportVars.h"

namespace keskar {

// Splits at the first '=', so "A=b=c" gives name "A". A line with no '=' is all name.
QString varName(const QString &line)
{
    const qsizetype p = line.indexOf(QLatin1Char('='));
    return p < 0 ? line : line.left(p);
}

// Everything after the first '=', or empty when the line has none.
QString varValue(const QString &line)
{
    const qsizetype p = line.indexOf(QLatin1Char('='));
    return p < 0 ? QString() : line.mid(p + 1);
}

// A linear, case-insensitive search in which the first match wins, so "userid" finds "USERID=…".
qsizetype ReportVars::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (varName(m_lines.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportVars::add(const QString &name, const QString &value)
{
    const QString line = name + QLatin1Char('=') + (value.isEmpty() ? QStringLiteral("--") : value);
    const qsizetype i = indexOf(name);
    // A replacement keeps the old position but takes the new spelling of the name: adding "userid"
    // over "USERID" rewrites that line as "userid=…".
    if (i < 0)
        m_lines << line;
    else
        m_lines[i] = line;
}

QString ReportVars::value(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : varValue(m_lines.at(i));
}

bool ReportVars::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

void ReportVars::addStandard(const LogonFields &l, const QDateTime &now)
{
    // Both names of a pair get the same value, and an empty one becomes "- -" (with a space), not
    // add's "--".
    auto pair = [this](const QString &a, const QString &b, const QString &v) {
        const QString value = v.isEmpty() ? QStringLiteral("- -") : v;
        add(a, value);
        add(b, value);
    };
    // 公司地址 is first stored here as "--". The ADDRESS pair below then overwrites it in place, so it
    // keeps this early position.
    add(QStringLiteral("公司地址"), QString());
    add(QStringLiteral("公司网址"), QString());
    add(QStringLiteral("USERID"), l.userId);
    add(QStringLiteral("USERNAME"), l.userName);
    add(QStringLiteral("操作员"), l.userName);
    add(QStringLiteral("报表日期"), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    add(QStringLiteral("单位名称"), l.cmpName);
    add(QStringLiteral("时间"), now.time().toString(QStringLiteral("HH:mm:ss")));
    // The page tokens are stored as literal text; nothing here substitutes them.
    add(QStringLiteral("页码"), QStringLiteral("[PAGE#]"));
    add(QStringLiteral("总页数"), QStringLiteral("[TOTALPAGES]"));
    pair(QStringLiteral("DEPTID"), QStringLiteral("部门编号"), l.deptId);
    pair(QStringLiteral("DEPTNAME"), QStringLiteral("部门名称"), l.deptName);
    pair(QStringLiteral("CODE"), QStringLiteral("公司编号"), l.codeNo);
    pair(QStringLiteral("CMPNAME"), QStringLiteral("用户单位"), l.cmpName);
    pair(QStringLiteral("AREANAME"), QStringLiteral("区域"), l.areaName);
    pair(QStringLiteral("ADDRESS"), QStringLiteral("公司地址"), l.address);
    pair(QStringLiteral("POSTCODE"), QStringLiteral("邮编"), l.postCode);
    pair(QStringLiteral("TEL"), QStringLiteral("电话"), l.tel);
    pair(QStringLiteral("FAX"), QStringLiteral("传真"), l.fax);
    pair(QStringLiteral("WEB"), QStringLiteral("公司主页"), l.web);
    pair(QStringLiteral("LINKMAN"), QStringLiteral("联系人"), l.linkMan);
    // EMAIL has no second name, so it takes the "- -" fallback directly.
    add(QStringLiteral("EMAIL"), l.email.isEmpty() ? QStringLiteral("- -") : l.email);
}

} // namespace keskar
