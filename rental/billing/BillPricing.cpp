/*
 * Works out a pumping bill's money from its price inputs. It derives the shifts and the hourly
 * rate from the hours and the shift price, then picks the amount by the flat or hourly rule and
 * leaves the open amount as the amount less what was received; every result goes through cents. It
 * also trims times to the whole minute and measures the hours between arrival and departure from
 * those trimmed times.
 */
#include "BillPricing.h"

#include "platform/core/Rounding.h"

#include <cmath>

namespace arnolt {

namespace {

double cents(double v)
{
    return plat::roundHalfAway(v, 2);
}

} // namespace

BillPrice priceBill(const BillPrices &p)
{
    BillPrice r;
    const double h = p.hours;
    const double fees = p.yfamt + p.sgamt + p.glamt + p.otamt;
    const double volume = p.prfl * p.bsfl;
    r.shifts = cents(h / 8.0);
    r.hourlyRate = cents(p.prtb / 8.0);
    // The flat prices apply only when hours are above zero, so a job with 0 hours is charged by
    // the hour and adds nothing for time. For example, with 3 hours, prtb2 500, prtb3 800 and prtb
    // 1600: 3 is above 2.5, so the second branch gives fees + 800 + volume. With prtb3 0 it falls
    // to the hourly rule, where the rate is 200 and the amount is fees + volume + 600. The rate is
    // rounded before it is multiplied by the hours.
    if (p.prtb2 != 0 && h > 0 && h <= 2.5)
        r.amount = cents(fees + p.prtb2 + volume);
    else if (p.prtb3 != 0 && h > 2.5 && h <= 4)
        r.amount = cents(fees + p.prtb3 + volume);
    else
        r.amount = cents(fees + volume + r.hourlyRate * h);
    r.open = openAmount(r.amount, p.inAmt);
    return r;
}

BillPrice priceReservation(const BillPrices &p, double shifts)
{
    BillPrice r;
    r.shifts = shifts;
    r.hourlyRate = cents(p.prtb / 8.0);
    // Uses the shift count given, not hours. For example, prtb 1600 and 1.5 shifts add 2400 to the
    // fees and volume.
    r.amount = cents(p.yfamt + p.sgamt + p.glamt + p.prfl * p.bsfl + p.otamt + p.prtb * shifts);
    r.open = openAmount(r.amount, p.inAmt);
    return r;
}

double openAmount(double amount, double inAmt)
{
    return cents(amount - inAmt);
}

QDateTime toTheMinute(const QDateTime &t)
{
    if (!t.isValid())
        return t;
    // Keeps the date and drops the seconds and milliseconds, so 10:00:40 becomes 10:00:00.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), 0));
}

std::optional<double> hoursOnSite(const QDateTime &arrival, const QDateTime &departure)
{
    if (!arrival.isValid() || !departure.isValid())
        return std::nullopt;
    const qint64 ms = toTheMinute(arrival).msecsTo(toTheMinute(departure));
    // fabs makes the order of the two times irrelevant. For example, 10:00:40 and 12:30:10 trim to
    // 10:00 and 12:30, which gives 9000000 ms and 2.5 hours.
    return cents(std::fabs(double(ms)) / 3600000.0);
}

} // namespace arnolt
