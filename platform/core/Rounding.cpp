#include "Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace plat {

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;

    // Fast path. The shortest decimal text D of `value` differs from it by less than half an
    // ulp, so D * 10^decimals lies within a few ulps of the scaled double. Unless the scaled
    // value is that close to a half, it rounds the same way as D does, and the integer result
    // divided by the exact power of ten gives the same nearest double as reading the rounded
    // text back.
    static constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals >= 0 && decimals <= 15) {
        const double scaled = std::fabs(value) * pow10[decimals];
        if (scaled < 1e15) {
            const double whole = std::floor(scaled);
            const double frac = scaled - whole;
            const double margin = scaled * 1e-14 + 1e-300;
            if (std::fabs(frac - 0.5) > margin) {
                const double n = frac > 0.5 ? whole + 1.0 : whole;
                const double r = n / pow10[decimals];
                return value < 0 ? -r : r;
            }
        }
    }

    // Shortest round-trip digits with an exponent: d.ddddde±x.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string text(buf, res.ptr);

    const bool negative = text[0] == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (text[i] != '.')
            digits.push_back(text[i]);
    const int exponent = std::atoi(text.c_str() + ePos + 1);

    // value = 0.d1d2d3... * 10^(exponent + 1). Keep the digits left of the rounding place.
    const int keep = exponent + 1 + decimals;
    if (keep < 0)
        return negative ? -0.0 : 0.0;
    if (keep >= int(digits.size()))
        return value; // nothing beyond the rounding place

    std::string kept = digits.substr(0, std::size_t(keep));
    const bool roundUp = digits[std::size_t(keep)] >= '5';
    int scale = exponent + 1; // decimal exponent of the first kept digit's place
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[std::size_t(i)] == '9') {
            kept[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++kept[std::size_t(i)];
        else {
            kept.insert(kept.begin(), '1');
            ++scale;
        }
    }
    if (kept.empty())
        return negative ? -0.0 : 0.0;

    // Read "0.<kept>e<scale>" back; strtod/from_chars give the nearest double.
    std::string out = (negative ? "-0." : "0.") + kept + "e" + std::to_string(scale);
    double result = 0.0;
    std::from_chars(out.data(), out.data() + out.size(), result);
    return result;
}

} // namespace plat
