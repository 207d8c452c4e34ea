// Reading number literals of formulas, shared by the tokenizer (which reads plain decimals
// while it scans them) and the evaluator (which reads whatever else a number token holds).
#pragma once

#include "formula/ExprParser.h"

#include <QByteArrayView>

#include <charconv>
#include <limits>

namespace exprnum {

// Powers of ten that a double holds exactly.
inline constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Most digits of a decimal that plainDecimal reads exactly.
inline constexpr int kMaxPlainDigits = 15;

// A decimal of at most 15 digits, given as its digits read as one integer and the number of
// them after the point: the integer is exact and so is the power of ten, so one division
// gives the correctly rounded value.
inline double plainDecimal(quint64 Digits, int Fraction)
{
    // Below 10^15 the digits fit a signed integer, whose conversion is one instruction (an
    // unsigned one's is several); the value is the same.
    const double d = double(qint64(Digits));
    return Fraction > 0 ? d / kPow10[Fraction] : d;
}

// Decimal digits, or hexadecimal digits after "$"; an optional sign in front.
inline bool parseInteger(QByteArrayView s, qint64 &out)
{
    s = s.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s = s.sliced(1);
    }
    int base = 10;
    if (!s.isEmpty() && s[0] == '$') {
        base = 16;
        s = s.sliced(1);
    }
    if (s.isEmpty())
        return false;
    quint64 v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        if (v > (std::numeric_limits<quint64>::max() - quint64(d)) / quint64(base))
            return false;
        v = v * quint64(base) + quint64(d);
    }
    if (negative) {
        if (v > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        out = qint64(0 - v);
    } else {
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return false;
        out = qint64(v);
    }
    return true;
}

inline bool parseFloat(QByteArrayView s, double &out)
{
    if (s.isEmpty())
        return false;
    {
        const char *p = s.data();
        const char *const end = p + s.size();
        quint64 digits = 0;
        const char *firstDigit = p;
        while (p < end && unsigned(*p - '0') < 10)
            digits = digits * 10 + unsigned(*p++ - '0');
        int count = int(p - firstDigit);
        int fraction = 0;
        if (p < end && *p == '.') {
            const char *f = ++p;
            while (p < end && unsigned(*p - '0') < 10)
                digits = digits * 10 + unsigned(*p++ - '0');
            fraction = int(p - f);
            count += fraction;
        }
        if (p == end && count > 0 && count <= kMaxPlainDigits) {
            out = plainDecimal(digits, fraction);
            return true;
        }
    }
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The value of a number literal of the given kind from its text: an integer token that is no
// number reads as nothing, a 64-bit or decimal one as 0.
inline plat::Variant literalValue(TExprDataType Kind, QByteArrayView Text)
{
    switch (Kind) {
    case dtInt: {
        qint64 v = 0;
        if (!parseInteger(Text, v))
            return plat::Variant();
        if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
            return plat::Variant(int(v));
        return plat::Variant(v);
    }
    case dtInt64: {
        qint64 v = 0;
        if (!parseInteger(Text, v))
            v = 0;
        return plat::Variant(v);
    }
    case dtFloat: {
        double d = 0;
        if (!parseFloat(Text, d))
            d = 0;
        return plat::Variant(d);
    }
    default:
        return plat::Variant();
    }
}

} // namespace exprnum
