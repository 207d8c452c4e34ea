#include "Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace plat {

namespace {

constexpr qsizetype kMostBytes = 1024; // longer texts: Qt's conversion, whose ASCII runs go wide

inline bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

QString stringFromUtf8(const char *utf8, qsizetype size)
{
    if (size <= 0 || size > kMostBytes)
        return QString::fromUtf8(utf8, size);
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const unsigned char *const end = p + size;
    // Qt drops a byte-order mark that opens the text.
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return QString::fromUtf8(utf8, size);
    char16_t units[kMostBytes]; // one unit per byte at most
    char16_t *out = units;
    while (p < end) {
        unsigned b = *p;
        if (b < 0x80) { // a run of ASCII
            do {
                *out++ = char16_t(b);
                if (++p == end)
                    goto done;
                b = *p;
            } while (b < 0x80);
        }
        const qsizetype left = end - p;
        if ((b & 0xF0) == 0xE0) { // three bytes: Chinese and most other scripts
            if (left < 3 || !continuation(p[1]) || !continuation(p[2]))
                return QString::fromUtf8(utf8, size);
            const unsigned u = ((b & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (u < 0x800 || u - 0xD800 < 0x800) // overlong, or an encoded surrogate
                return QString::fromUtf8(utf8, size);
            *out++ = char16_t(u);
            p += 3;
        } else if (b >= 0xC2 && b <= 0xDF) { // two bytes (0xC0 and 0xC1 are always overlong)
            if (left < 2 || !continuation(p[1]))
                return QString::fromUtf8(utf8, size);
            *out++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else if (b >= 0xF0 && b <= 0xF4) { // four bytes: a surrogate pair
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return QString::fromUtf8(utf8, size);
            const char32_t u = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
                | char32_t(p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return QString::fromUtf8(utf8, size);
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
            p += 4;
        } else { // a continuation byte out of place, 0xC0, 0xC1, 0xF5 and above
            return QString::fromUtf8(utf8, size);
        }
    }
done:
    // A block of the exact length (as a string of n characters is made), without the
    // string's own steps around it.
    const qsizetype n = out - units;
    auto [block, chars] = QTypedArrayData<char16_t>::allocate(n);
    Q_CHECK_PTR(chars);
    std::memcpy(chars, units, size_t(n) * sizeof(char16_t));
    chars[n] = u'\0';
    return QString(QString::DataPointer(block, chars, n));
}

} // namespace plat
