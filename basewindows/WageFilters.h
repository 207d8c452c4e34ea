// Filter fragments of the payroll report windows. Every text a user can type
// or pick reaches the SQL only as a quoted literal with its quotes doubled.
#pragma once

#include "KeskarExport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace plat {
class ClientDataSet;
}

namespace keskar {

// "12,,15," -> '12','15' (entries trimmed, empty ones skipped).
KESKAR_EXPORT QString quotedCommaList(const QString &commaText);
// Each entry quoted, joined by ",".
KESKAR_EXPORT QString quotedJoin(const QStringList &values);
// A picked or typed value as one literal ('' doubled), empty when there is no text.
KESKAR_EXPORT QString quotedOrEmpty(const QString &text);
// "," + prefix + column for every column.
KESKAR_EXPORT QString wageStr(const QString &prefix, const QStringList &columns);
// "," + prefix + column + suffix + " as " + column for every column.
KESKAR_EXPORT QString wageStr1(const QString &prefix, const QString &suffix, const QStringList &columns);
// The numeric pay items of the item dictionary in display order that are real columns of
// table wage: the dictionary is editable data and its names go into statements as column
// names, so a name that is no identifier or no column of wage is left out. `fetch` reads a
// statement's rows.
KESKAR_EXPORT QStringList payItemColumns(const std::function<bool(plat::ClientDataSet &, const QString &)> &fetch);
// Grade list: split at commas, empty parts skipped.
KESKAR_EXPORT QStringList gradeEntries(const QString &columnVals);
// Pay methods: an empty first entry, then every part of the trimmed text (empty parts kept).
KESKAR_EXPORT QStringList payMethodEntries(const QString &columnVals);

// A department node of the tick tree.
struct DeptNode
{
    QString code, name;
    int level = 0;
    int parent = -1; // index into the list, -1 for a top node
};

// Rows ordered by code length then code; a code's parent is the code less its
// last three characters when such a node exists, else it is a top node.
KESKAR_EXPORT QList<DeptNode> buildDeptTree(const QList<QPair<QString, QString>> &codeAndName);

} // namespace keskar
