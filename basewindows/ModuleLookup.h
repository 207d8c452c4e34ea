// Module-id look-up for a module string ("Arnolt.bpl;TFmCustomer").
//
// One rule for every place that opens a window by module string (the shell's
// quick bar and start-up reminder, a window's search action, the drill-down):
// the module file and the window class must both equal the cached row's
// values, ignoring letter case. A prefix match would hand "TFmCustomer" the id
// (and so the rights) of "TFmCustomerQ". Header-only so the shell and the
// common functions can use it without linking anything new.
#pragma once

#include "platform/core/SqlQuote.h"

#include <QList>
#include <QString>

namespace keskar {

// One row of the local module cache (module list joined with the user's rights).
struct ModuleRow
{
    int moduleId = 0;
    QString moduleBpl;
    QString moduleName;
    QString userId;
    int popedom = 0;
};

// Splits "Package;ClassName". Returns false for an empty string.
inline bool splitModuleString(const QString &moduleString, QString *package, QString *className)
{
    if (moduleString.isEmpty())
        return false;
    const qsizetype p = moduleString.indexOf(QLatin1Char(';'));
    *package = p < 0 ? moduleString : moduleString.left(p);
    *className = p < 0 ? QString() : moduleString.mid(p + 1);
    return true;
}

// The id from the cache rows: the first row of the current user (user id
// compared exactly) whose module file and class name equal the given ones
// ignoring case. 0 when no row fits.
inline int moduleIdFromRows(const QList<ModuleRow> &rows, const QString &package,
                            const QString &className, const QString &userId)
{
    for (const ModuleRow &r : rows) {
        if (r.userId == userId
            && r.moduleBpl.compare(package, Qt::CaseInsensitive) == 0
            && r.moduleName.compare(className, Qt::CaseInsensitive) == 0)
            return r.moduleId;
    }
    return 0;
}

// A text as a quoted SQL literal (the program's one quoting rule).
inline QString sqlLiteral(const QString &s)
{
    return plat::sqlQuoted(s);
}

// Server fallback: plain equality (the server compares text ignoring case),
// never LIKE, so '_' or '%' in a class name cannot widen the match.
inline QString moduleIdSql(const QString &package, const QString &className)
{
    return QStringLiteral("select ModuleId from ModuleList where ModuleBpl=%1 and ModuleName=%2")
        .arg(sqlLiteral(package), sqlLiteral(className));
}

} // namespace keskar
