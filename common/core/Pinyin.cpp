// Pinyin of Chinese text; see Pinyin.h. The reading tables live in tables/PinyinData.cpp,
// generated once by tools/gen_cjk_tables; the symbol rows below are small and fixed.
#include "Pinyin.h"

#include <QStringEncoder>

#include <cstdint>

namespace cjk {
extern const int kPySyllableCount;
extern const char* const kPyMusicCode[];
// 24066 = 126*191: one row per lead 81..FE, each row covering trails 40..FE.
extern const uint16_t kPyCodeIndex[24066];
}

namespace {

// Row A2, trail A1..FE: the numbers of the numbered list symbols.
const char* const kRowA2[94] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",                          // A1..AA
    "", "", "", "", "", "",                                                       // AB..B0
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",                          // B1..BA
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",                 // BB..C4
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",                          // C5..CE
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",                 // CF..D8
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",                          // D9..E2
    "", "",                                                                       // E3..E4
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",                          // E5..EE
    "", "",                                                                       // EF..F0
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",              // F1..FC
    "", "",                                                                       // FD..FE
};

// Row A6: capital Greek letters (A1..B8) and small ones (C1..D8) share these texts.
const char* const kGreek[24] = {
    "a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o",
};

// Only brackets, ASCII digits and ASCII letters survive as single bytes. Every other single byte
// yields an empty reading and disappears from the result.
bool keptSingle(unsigned char c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || (c >= '0' && c <= '9')
        || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <typename Add>
void walk(const QByteArray& s, Add add)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A byte from 0x81 up starts a two-byte character only if another byte follows. A final
        // high byte is passed alone, and HzCharToPinyin returns nothing for it.
        const int len = (c >= 0x81 && i + 1 < s.size()) ? 2 : 1;
        add(HzCharToPinyin(s.constData() + i, len));
        i += len;
    }
}

QByteArray toCp936(const QString& s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

}  // namespace

int PySyllableCount()
{
    return cjk::kPySyllableCount;
}

QByteArray PySyllable(int number)
{
    // Numbers are 1-based. The 0 that PyCodeOf returns for a character with no reading therefore
    // gives an empty result.
    if (number < 1 || number > cjk::kPySyllableCount)
        return {};
    return QByteArray(cjk::kPyMusicCode[number - 1]);
}

int PyCodeOf(unsigned char lead, unsigned char trail)
{
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE)
        return 0;
    // For example, lead B0 and trail A1 give 47*191 + 97 = 9074.
    return cjk::kPyCodeIndex[(lead - 0x81) * 191 + (trail - 0x40)];
}

QByteArray HzCharToPinyin(const char* p, int len)
{
    const unsigned char lead = static_cast<unsigned char>(p[0]);
    const unsigned char trail = len == 2 ? static_cast<unsigned char>(p[1]) : 0;
    // When a pair's trail is below 0x40, only its lead is tested. A lead of 0x81 or more is never
    // kept, so walk's two bytes yield nothing.
    if (len != 2 || lead < 0x81 || trail < 0x40) {
        if (keptSingle(lead))
            return QByteArray(1, char(lead));
        return {};
    }
    switch (lead) {
    case 0xA2:
        // Trails up to A0 yield nothing. Otherwise the 94-entry kRowA2 gives a numbered symbol its
        // number, or an empty string.
        return trail > 0xA0 ? QByteArray(kRowA2[trail - 0xA1]) : QByteArray();
    case 0xA3: {
        // Row A3 holds the full-width forms of ASCII, so subtracting 0x80 gives the plain
        // character. For example, A3 C1 gives 0x41, 'A', which is kept.
        const unsigned char half = static_cast<unsigned char>(trail - 0x80);
        return keptSingle(half) ? QByteArray(1, char(half)) : QByteArray();
    }
    case 0xA6:
        // Capital and small Greek letters map to the same text, offset from A1 and from C1.
        if (trail >= 0xA1 && trail <= 0xB8)
            return QByteArray(kGreek[trail - 0xA1]);
        if (trail >= 0xC1 && trail <= 0xD8)
            return QByteArray(kGreek[trail - 0xC1]);
        return {};
    default:
        return PySyllable(PyCodeOf(lead, trail));
    }
}

QByteArray PinyinOfText(const QByteArray& gbk)
{
    QByteArray out;
    // Empty readings are skipped before the separator is added, so spaces never double or lead.
    // For example, "ab" gives "a b".
    walk(gbk, [&](const QByteArray& r) {
        if (r.isEmpty())
            return;
        if (!out.isEmpty())
            out.append(' ');
        out.append(r);
    });
    return out;
}

QByteArray PinyinInitialsOfText(const QByteArray& gbk)
{
    QByteArray out;
    walk(gbk, [&](const QByteArray& r) {
        // Each reading contributes only its first byte, so a kept digit contributes itself and the
        // symbol number "10" contributes '1'.
        if (!r.isEmpty())
            out.append(r[0]);
    });
    return out;
}

QString PyOfHz(const QString& s)
{
    // The pinyin bytes are ASCII, so reading them as Latin-1 is exact before uppercasing. For
    // example, "ab" becomes "A B".
    return QString::fromLatin1(PinyinOfText(toCp936(s))).toUpper();
}

QString PyHeadOfHz(const QString& s)
{
    return QString::fromLatin1(PinyinInitialsOfText(toCp936(s))).toUpper();
}
