#include "LeaveRules.h"

#include "ClientDataSet.h"
#include "SaveChecks.h"

#include <cmath>

namespace arnolt {

int leaveDays(const QDate &first, const QDate &last)
{
    return int(first.daysTo(last)) + 1;
}

QDate leaveLastDay(const QDate &first, double days)
{
    const qint64 whole = std::max<qint64>(1, qint64(std::trunc(days)));
    return first.addDays(whole - 1);
}

void applyLeaveChange(plat::ClientDataSet &ds, const QString &field)
{
    plat::Field &first = ds.fieldByName(QStringLiteral("FDate1"));
    plat::Field &last = ds.fieldByName(QStringLiteral("Fdate2"));
    plat::Field &days = ds.fieldByName(QStringLiteral("Days"));
    if (first.isNull())
        return;
    const QDate from = first.asDateTime().date();
    if (field.compare(QStringLiteral("Days"), Qt::CaseInsensitive) == 0) {
        // The zero count of a reversed span keeps the end as typed (see below).
        if (!days.isNull() && !(days.asFloat() <= 0 && !last.isNull() && last.asDateTime().date() < from))
            last.setValue(plat::Variant::fromDateTime(QDateTime(leaveLastDay(from, days.asFloat()), QTime(0, 0))));
    } else if (!last.isNull()) {
        // A typed fractional count that already ends on this day stays as typed.
        const QDate to = last.asDateTime().date();
        if (!days.isNull() && leaveLastDay(from, days.asFloat()) == to)
            return;
        // A start moved past the end takes the end along, the leave keeping its length (an end
        // typed before the start is refused as its box is left: see leaveRules). A new leave
        // ends today, so a leave that starts next week is typed start first.
        if (to < from) {
            last.setValue(plat::Variant::fromDateTime(
                QDateTime(leaveLastDay(from, days.isNull() ? 1.0 : days.asFloat()), QTime(0, 0))));
            return;
        }
        days.setValue(plat::Variant(double(leaveDays(from, to))));
    }
}

const keskar::RecordRules &leaveRules()
{
    static const keskar::RecordRules rules =
        keskar::RecordRules()
            .endNotBeforeStart("FDate1", QStringLiteral("开始日期"), "Fdate2", QStringLiteral("结束日期"),
                               keskar::RecordRules::OrderKeptBy::EndBox)
            .endNotBeforeStart("FDate1", QStringLiteral("开始日期"), "DisDate", QStringLiteral("销假日期"));
    return rules;
}

void addLeaveFieldRules(plat::ClientDataSet *ds)
{
    static const char *const kMark = "staffLeaveRules";
    if (ds->property(kMark).toBool())
        return;
    ds->setProperty(kMark, true);
    leaveRules().applyTo(*ds);
    ds->onFieldChange(QStringLiteral("FDate1;Fdate2;Days"),
                      [ds](plat::Field &f) { applyLeaveChange(*ds, f.name()); });
}

QString leaveListSql(LeaveFilter filter)
{
    QString where;
    if (filter == LeaveFilter::Open)
        where = QStringLiteral(" where bdis=0");
    else if (filter == LeaveFilter::Closed)
        where = QStringLiteral(" where bdis=1");
    return QStringLiteral("select * from Leavelst") + where + QStringLiteral(" order by Fdate1 desc");
}

} // namespace arnolt
