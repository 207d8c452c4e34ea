// The month-end closing's decisions that need no window: which month closes next, the
// days in which unaudited documents block a real closing, the statements it runs, and
// the fix-up of stock values and document totals after every run.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace pellure {

// "YYYYMM" after the last closed month, or the month of startDate when none is closed.
QString monthToClose(const QDate &startDate, const QString &closedMonth);

// The documents checked before a real closing of month "YYYYMM": dated on or after
// `from` and before `to`. closingDay < 0 means the setting is missing (refused); 0 the
// calendar month; otherwise from the month's first day to the closing day of the next.
struct ClosingWindow
{
    QDate from, to;
    QString refusal; // why no closing is possible; empty when the window is valid
};
ClosingWindow closingWindow(const QString &month, int closingDay);

// The first ten unaudited documents of the window (receipts, issues, counts, returns to
// suppliers and returns from departments): columns Fdate and the description.
QString unauditedDocumentsSql(const ClosingWindow &w);
// The box text for the documents found (rows "date  description", newest read last
// shown first) or for a refusal.
QString unauditedMessage(const QStringList &rows);

enum class MonthRows { All, NotEmpty, WithBalance };
QString monthViewSql(const QString &month, const QString &deptId, MonthRows rows);

QString monthFootSql(const QString &month, bool real);
// Line amounts = quantity × price and master totals = sums of the lines, for every
// stock-out, stock-in and return-to-supplier document.
QString documentTotalsFixSql();

} // namespace pellure
