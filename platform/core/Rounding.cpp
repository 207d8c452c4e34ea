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
