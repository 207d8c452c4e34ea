// The price of a pumping job: flat prices for short jobs, the hourly rule, shifts, open
// amount and the hours between arrival and departure.
#include "billing/BillPricing.h"

#include <gtest/gtest.h>

using namespace arnolt;

namespace {

// Checks priceBill and priceReservation against worked cases, along with the hour helpers that
// feed them. job() fixes prfl at 20 and bsfl at 10 for each row. The loop compares shifts, amount
// and open for every case, and hourlyRate is checked on its own. hoursOnSite gives the hours
// between two times cut to the minute, in either order, or nothing when either time is missing.
struct PriceCase
{
    const char *name;
    BillPrices in;
    double shifts, amount, open;
};

BillPrices job(double hours, double prtb2, double prtb3, double prtb = 800)
{
    BillPrices p;
    p.prfl = 20;
    p.bsfl = 10;
    p.prtb = prtb;
    p.prtb2 = prtb2;
    p.prtb3 = prtb3;
    p.hours = hours;
    return p;
}

TEST(BillPricing, AmountFollowsFlatPricesThenTheHourlyRate)
{
    // This is 3 h at 1000/8 = 125 an hour. The amount is 200 + 375 + the four fees of 140 = 715,
    // and open takes inAmt off: 614.5.
    BillPrices fees = job(3, 0, 0, 1000);
    fees.yfamt = 50;
    fees.sgamt = 40;
    fees.glamt = 30;
    fees.otamt = 20;
    fees.inAmt = 100.5;
    BillPrices odd = job(1, 0, 0, 999);
    // bsfl 0 drops the 200 base, so the amount is one hour at the rounded rate: 999/8 = 124.875 →
    // 124.88.
    odd.bsfl = 0;
    // With prfl 20 and bsfl 10 the amount starts at 200, as the 0-hour row shows. The rest is a
    // flat price or hours×prtb/8. For example, 2.51 h at 800 gives 200 + 251 = 451. A zero prtb2
    // makes 2 h hourly rather than taking prtb3. shifts is hours/8 to two places: 9/8 = 1.125 →
    // 1.13.
    const PriceCase cases[] = {
        {"2 h, 2.5-hour price", job(2, 300, 500), 0.25, 500, 500},
        {"2 h, no flat price: hourly", job(2, 0, 500), 0.25, 400, 400},
        {"exactly 2.5 h", job(2.5, 300, 500), 0.31, 500, 500},
        {"2.51 h: 4-hour price", job(2.51, 300, 500), 0.31, 700, 700},
        {"2.51 h without 4-hour price: hourly", job(2.51, 300, 0), 0.31, 451, 451},
        {"exactly 4 h", job(4, 300, 500), 0.5, 700, 700},
        {"4.01 h: hourly", job(4.01, 300, 500), 0.5, 601, 601},
        {"0 h takes no flat price", job(0, 300, 500), 0, 200, 200},
        {"9 h: 1.13 shifts", job(9, 300, 500), 1.13, 1100, 1100},
        {"fees and money received", fees, 0.38, 715, 614.5},
        {"prtb 999: 124.88 an hour", odd, 0.13, 124.88, 124.88},
    };
    for (const PriceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const BillPrice r = priceBill(c.in);
        EXPECT_DOUBLE_EQ(r.shifts, c.shifts);
        EXPECT_DOUBLE_EQ(r.amount, c.amount);
        EXPECT_DOUBLE_EQ(r.open, c.open);
    }
    EXPECT_DOUBLE_EQ(priceBill(job(1, 0, 0, 1000)).hourlyRate, 125);
    EXPECT_DOUBLE_EQ(priceBill(job(1, 0, 0, 999)).hourlyRate, 124.88);
}

TEST(BillPricing, HoursNeedBothTimesAndIgnoreTheirOrder)
{
    const QDateTime arrival(QDate(2024, 5, 10), QTime(8, 0, 37));
    const QDateTime departure(QDate(2024, 5, 10), QTime(14, 30, 12));
    // Seconds are dropped, so 8:00:37 to 14:30:12 counts as exactly 6.5 h.
    EXPECT_EQ(toTheMinute(arrival).time(), QTime(8, 0, 0));
    EXPECT_EQ(toTheMinute(departure).time(), QTime(14, 30, 0));
    EXPECT_DOUBLE_EQ(hoursOnSite(arrival, departure).value(), 6.5);
    EXPECT_DOUBLE_EQ(hoursOnSite(departure, arrival).value(), 6.5);
    EXPECT_DOUBLE_EQ(hoursOnSite(arrival, arrival.addSecs(9 * 3600)).value(), 9);
    // Over midnight.
    EXPECT_DOUBLE_EQ(hoursOnSite(QDateTime(QDate(2024, 5, 10), QTime(22, 0)), QDateTime(QDate(2024, 5, 11), QTime(1, 15))).value(), 3.25);
    // One time missing: no hours at all, not the distance to the zero date.
    EXPECT_FALSE(hoursOnSite(arrival, QDateTime()).has_value());
    EXPECT_FALSE(hoursOnSite(QDateTime(), departure).has_value());
}

} // namespace

namespace {

TEST(BillPricing, ReservationAddsFeesVolumeAndTheShiftsItHolds)
{
    BillPrices p;
    p.prfl = 20;
    p.bsfl = 30;
    p.yfamt = 100;
    // With no shifts the amount is prfl×bsfl + yfamt = 600 + 100. At 0.5 shifts, prtb adds 1400,
    // and inAmt 200 is taken off for open.
    EXPECT_DOUBLE_EQ(priceReservation(p, 0).amount, 700);
    p.prtb = 2800;
    p.inAmt = 200;
    const BillPrice r = priceReservation(p, 0.5);
    EXPECT_DOUBLE_EQ(r.amount, 2100);
    EXPECT_DOUBLE_EQ(r.open, 1900);
}

} // namespace
