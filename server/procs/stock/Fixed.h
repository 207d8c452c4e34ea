// Fixed-point quantities, prices and amounts of the stock books. A quantity has 2 decimals and
// a price 4, so a quantity times a price is an amount with 6 decimals exactly: layers, issue
// costs and balances add up to the last digit, and a reversed booking restores exactly.
#pragma once

#include "sql/SqlEngine.h"

#include <QString>

#include <cmath>
#include <cstdint>

namespace zentor::stock {

struct Quantity
{
    qint64 hundredths = 0;
    static Quantity fromDouble(double v) { return {qint64(std::llround(v * 100.0))}; }
    double toDouble() const { return double(hundredths) / 100.0; }
    bool operator==(const Quantity &) const = default;
    auto operator<=>(const Quantity &) const = default;
    Quantity operator+(Quantity o) const { return {hundredths + o.hundredths}; }
    Quantity operator-(Quantity o) const { return {hundredths - o.hundredths}; }
    Quantity &operator+=(Quantity o) { hundredths += o.hundredths; return *this; }
    Quantity &operator-=(Quantity o) { hundredths -= o.hundredths; return *this; }
    bool isZero() const { return hundredths == 0; }
    bool isNegative() const { return hundredths < 0; }
    QString toText() const { return QString::number(toDouble(), 'f', 2); }
};

struct UnitPrice
{
    qint64 tenThousandths = 0;
    static UnitPrice fromDouble(double v) { return {qint64(std::llround(v * 10000.0))}; }
    double toDouble() const { return double(tenThousandths) / 10000.0; }
    bool operator==(const UnitPrice &) const = default;
};

struct Money
{
    qint64 millionths = 0;
    static Money fromDouble(double v) { return {qint64(std::llround(v * 1000000.0))}; }
    double toDouble() const { return double(millionths) / 1000000.0; }
    bool operator==(const Money &) const = default;
    auto operator<=>(const Money &) const = default;
    Money operator+(Money o) const { return {millionths + o.millionths}; }
    Money operator-(Money o) const { return {millionths - o.millionths}; }
    Money &operator+=(Money o) { millionths += o.millionths; return *this; }
    Money &operator-=(Money o) { millionths -= o.millionths; return *this; }
    bool isZero() const { return millionths == 0; }
};

// Largest amount the amount columns hold (numeric(18,6)).
constexpr qint64 kMaxMillionths = 999999999999999999LL;

inline Money operator*(Quantity q, UnitPrice p)
{
    const __int128 m = __int128(q.hundredths) * __int128(p.tenThousandths);
    if (m > kMaxMillionths || m < -kMaxMillionths)
        throw SqlError(QStringLiteral("金额超出范围: 数量%1 × 单价%2").arg(q.toText()).arg(p.toDouble(), 0, 'f', 4));
    return {qint64(m)};
}

// An amount as a document line holds it: four decimals, a half rounded away from zero.
inline Money toLineDecimals(Money m)
{
    const qint64 step = 100; // millionths in a ten-thousandth
    const qint64 units = ((m.millionths < 0 ? -m.millionths : m.millionths) + step / 2) / step;
    return {m.millionths < 0 ? -units * step : units * step};
}

// Unit price of an amount over a quantity, rounded half away from zero to 4 decimals;
// 0 for a zero quantity.
inline UnitPrice priceOf(Money amount, Quantity qty)
{
    if (qty.hundredths == 0)
        return {};
    // amount (1e-6) / qty (1e-2) = price in 1e-4 units.
    const __int128 num = __int128(amount.millionths);
    const __int128 den = __int128(qty.hundredths);
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 absR = r < 0 ? -r : r;
    const __int128 absDen = den < 0 ? -den : den;
    if (2 * absR >= absDen)
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return {qint64(q)};
}

} // namespace zentor::stock
