// The report variables of a window: an ordered name=value list that report
// templates print from (user, company, date, page number ...).
#pragma once

#include "KeskarExport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace keskar {

// The logon fields the standard variables come from.
struct LogonFields
{
    QString userId, userName, cmpName, deptId, deptName, codeNo, areaName, address,
        postCode, tel, fax, web, linkMan, email;
};

class KESKAR_EXPORT ReportVars
{
public:
    // Sets one variable; an empty value is stored as "--"; a name set again
    // keeps its place and takes the new value.
    void add(const QString &name, const QString &value);
    // The standard variables every window holds, as of `now`.
    void addStandard(const LogonFields &logon, const QDateTime &now);

    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    // "name=value" lines in order.
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    qsizetype indexOf(const QString &name) const;
    QStringList m_lines;
};

// Name and value of one "name=value" line.
KESKAR_EXPORT QString varName(const QString &line);
KESKAR_EXPORT QString varValue(const QString &line);

} // namespace keskar
