// The statements of the pumping statistics: volume and working shifts of the confirmed
// pumping bills credited to operators (split equally among a bill's operators), to
// salesmen and to trucks. One working shift counts as VolumePerShift cubic metres.
#pragma once

#include <QDate>
#include <QString>

namespace dravik {

inline constexpr int VolumePerShift = 200;

struct PumpingFilter
{
    bool usePeriod = false;
    QDate from, to;
    QString contract;     // pBillno equals
    QString customer;     // custname contains
    QString salesman;     // employee number in empid
    QString pumps;        // pump type equals
    QString carno;        // truck equals
    QString operatorName; // operator pages only: the operator's name equals
};

// " and ..." over the bill's columns, each name preceded by prefix ("a." or empty).
QString pumpingConditions(const PumpingFilter &f, const QString &prefix = QString());

// Page 1: per operator and pump type; page 2: per operator.
QString operatorPumpsSql(const PumpingFilter &f);
QString operatorSql(const PumpingFilter &f);
// Page 3: per salesman. Page 4: per truck, with the bills' fees.
QString salesmanSql(const PumpingFilter &f);
QString truckSql(const PumpingFilter &f);

} // namespace dravik
