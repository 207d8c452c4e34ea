// The leave records' rules without widgets: the day count kept consistent with the first
// and last day, and the statements of the leave list.
#pragma once

#include <QDate>
#include <QString>

namespace plat {
class ClientDataSet;
}
namespace keskar {
class RecordRules;
}

namespace arnolt {

// Whole days from the first to the last day of leave, both counted.
int leaveDays(const QDate &first, const QDate &last);
// The last day of a leave of that many days; a fractional count is cut to whole days and
// a leave is at least one day long.
QDate leaveLastDay(const QDate &first, double days);

// Keeps Days, FDate1 and Fdate2 of the current Leavelst record consistent after field
// changed: a date change recounts the days, a day-count change moves the last day, and a
// first day moved past the last takes the last day along, the count kept.
void applyLeaveChange(plat::ClientDataSet &ds, const QString &field);
// The leave's record rules: the last day (Fdate2) not before the first (FDate1), "结束日期不能早于
// 开始日期!" (the last day's box refuses it; the first day takes the last along instead), and the
// day the leave was closed (DisDate) not before its first day either, "销假日期不能早于开始日期!"
// (refused in either box, and when a leave is closed from the work reminders).
const keskar::RecordRules &leaveRules();
// Registers leaveRules and applyLeaveChange as the data set's rules for those fields, once per
// data set (later calls do nothing). The rules refer to the data set alone, so whichever window
// edits it may come and go.
void addLeaveFieldRules(plat::ClientDataSet *ds);

// The list's radio group: all leave, leave not closed yet, closed leave.
enum class LeaveFilter { All = 0, Open = 1, Closed = 2 };
QString leaveListSql(LeaveFilter filter);

} // namespace arnolt
