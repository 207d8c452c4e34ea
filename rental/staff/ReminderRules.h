// The work reminders' eleven lists without widgets: each list's statement for a date range
// and a clock the caller gives (so a test can pin "today"), and the texts of the tree nodes.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace arnolt {

inline constexpr int kReminderLists = 11;

// The node text of a list with its row count ("本月试用到期(3人)").
QString reminderNodeText(int index, int rows);

// The days of the month of today and of the next `days` days, in order, without repeats.
QList<int> payDaysWithin(const QDate &today, int days);

// Insurance and annual inspection fall due 335 days after the last purchase or inspection;
// an item is listed from the month it falls due on, also in the months after (the months
// are counted across the year end). Items dated before the returned day are due.
QDate dueBefore(const QDate &today);

// The statement of list `index` (0..10): lists 0 to 3 take the date range from..to (both
// days included), the others are relative to `now`.
QString reminderSql(int index, const QDate &from, const QDate &to, const QDateTime &now);

} // namespace arnolt
