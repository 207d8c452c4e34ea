// The statements of the pay sheet that are built from values: the item column list, the
// sheet query with its filters, and the check that a column name from the item dictionary
// is a wage-item column before it goes into a statement.
#pragma once

#include <QString>
#include <QStringList>

namespace wage {

// "select columnEName from sysFields where ItemType='G' order by dispEQNo ".
QString itemColumnsSql();
// True for a wage-item column name: a letter and two letters or digits.
bool isItemColumn(const QString &name);
// ",w.A01,w.A02..." of the valid names, in order; ",1" when there is none.
QString itemList(const QStringList &columns);

struct SheetFilter
{
    QString month;       // "YYYYMM"
    QString department;  // empty: every department
    bool exact = false;  // the department alone, else it and its sub-departments
    QString personType;  // empty: every person type
};

// The pay-sheet query for the item list and the filter.
QString sheetSql(const QString &items, const SheetFilter &filter);
// The number of pay rows of a month, whatever a sheet's filter shows of them.
QString monthRowCountSql(const QString &month);

// Pay rows of the month for the employees the condition (an SQL condition on table employees)
// selects, carrying each employee's department, work number and name, as the batch fetches
// match on them, and the user who made them ("建立人").
QString newPayRowsSql(const QString &month, const QString &creator, const QString &condition);

// The pay sheet finder's filter on the loaded rows: the work number, name, employee id or
// certificate number equal to text, or containing it when partial.
QString finderFilter(const QString &text, bool partial);

} // namespace wage
