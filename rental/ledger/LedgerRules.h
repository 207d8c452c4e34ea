// What the income/expense register and its categories decide without a widget: the
// register statement, the direction a category gives a row, the local filter, and the
// reference checks on categories.
#pragma once

#include <QDateTime>
#include <QString>

namespace plat {
class ClientDataSet;
}

namespace arnolt {

// The register rows (collections included) with the category and the drawer's name, newest
// first; `fragment` is appended after " where 1=1 ". A work number that two employees share
// (one left, one hired) names the one in service and never doubles a row.
QString registerSql(const QString &fragment);

// Adds the calculated income and expense amounts (InAmt, OutAmt) to a register data set.
void addRegisterAmounts(plat::ClientDataSet *ds);

// The direction of a register row from its category's type: 1 income (type 0), -1 expense
// (type 1). 0 when the type is neither.
int directionOfCategoryType(int iType);

struct RegisterFilter
{
    QString custName; // equals, trimmed
    QString drawerName; // equals, trimmed
    bool useDates = false; // both dates ticked: from the first day up to the end of the last
    QDate from, to;

    bool isEmpty() const;
    bool passes(const QString &rowCustName, const QString &rowDrawerName, const QDateTime &rowDate) const;
};

// The system category that payroll reads: never deleted.
inline const QString PayrollAdvanceCategory = QStringLiteral("201");

// "select count(*)" of the register rows that use a category code.
QString categoryUseCountSql(const QString &itemNo);

// Deletes a register row, taking back what it paid on bills.
QString deleteRegisterRowSql(const QString &recno);

} // namespace arnolt
