// The statements of the batch editor, one per employee: a typed value put into, added to,
// taken from, multiplied with or divided into an entered item, or a monthly figure fetched
// from the business data (pumped volume or shifts shared among a bill's operators, loans,
// leave days, commissions). The item column and the value are checked before they go into
// a statement; every other value goes in quoted.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace wage {

enum class BatchOp { Set, Add, Subtract, Multiply, Divide };
enum class Figure { PumpedVolume, Shifts, Loans, LeaveDays, Commissions };

// The first and the day after the last day of month Y/M.
struct MonthRange
{
    QDate first;
    QDate next;
    static MonthRange of(int year, int month) { return {QDate(year, month, 1), QDate(year, month, 1).addMonths(1)}; }
};

// "update wage set C=<new value>  where  wageym='M' and empid='E'"; none, with the reason,
// when the column is no item column or the value no number.
std::optional<QString> customStatement(const QString &column, BatchOp op, const QString &value, const QString &month,
                                       const QString &empid, QString *error);

// The fetch of one figure for employee E's row of the pay month. truckType narrows the
// pumping figures to one pump type (empty: every truck).
std::optional<QString> fetchStatement(Figure figure, const QString &column, const MonthRange &range, const QString &truckType,
                                      const QString &month, const QString &empid, QString *error);

} // namespace wage
