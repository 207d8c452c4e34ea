// BillPricing: the price of a pumping job, as plain functions the bill editors apply.
//
// Hours on site run from arrival to departure (either order); a job of at most 2.5 hours takes
// the 2.5-hour flat price, one of more than 2.5 and at most 4 hours the 4-hour flat price, a
// zero flat price falls through to the next rule, and everything else is paid by the hour at
// one eighth of the shift price. Volume and fees are added in every case. Results are rounded
// to cents, halves away from zero.
#pragma once

#include <QDateTime>

#include <optional>

namespace arnolt {

struct BillPrices
{
    double prfl = 0;  // per cubic metre
    double prtb = 0;  // per 8-hour shift
    double prtb2 = 0; // flat, at most 2.5 hours
    double prtb3 = 0; // flat, more than 2.5 and at most 4 hours
    double yfamt = 0; // oil fee
    double sgamt = 0; // pipe delivery fee
    double glamt = 0; // road toll
    double otamt = 0; // other fees
    double bsfl = 0;  // volume pumped
    double hours = 0; // bstbtim
    double inAmt = 0; // already received
};

struct BillPrice
{
    double shifts = 0;     // bstb = hours / 8
    double hourlyRate = 0; // prtb / 8
    double amount = 0;
    double open = 0;       // ovAmt = amount - inAmt
};

BillPrice priceBill(const BillPrices &p);

// A reservation: fees + volume price + shift price times the shifts it holds (no hours, no flat
// prices), rounded to cents.
BillPrice priceReservation(const BillPrices &p, double shifts);

// Open amount after a typed change of the amount.
double openAmount(double amount, double inAmt);

// Arrival and departure are kept to the whole minute, as the clerk types them: 11:00 is stored
// as 11:00:00 and shows and prints as such (a departure is no longer marked with :01).
QDateTime toTheMinute(const QDateTime &t);

// Hours between the two times taken to the minute, either order, rounded to 2 decimals; none until both
// times are set.
std::optional<double> hoursOnSite(const QDateTime &arrival, const QDateTime &departure);

} // namespace arnolt
