// GB2312 <-> BIG5 conversion; see GB2312ToBIG5.h. The tables live in tables/GbBig5Data.cpp,
// generated once by tools/gen_cjk_tables.
#include "GB2312ToBIG5.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>

namespace cjk {
// These sizes must equal kGbCount and kBig5Count below, because convert accepts only indexes under
// that count.
extern const uint16_t kGbToBig5[8178];
extern const uint16_t kBig5ToGb[14758];
}

namespace {

constexpr int kGbCount = 8178;
constexpr int kBig5Count = 14758;

// Past the end it returns 0, which is no valid trail in either set, so a lone last byte is copied
// as it is.
unsigned char byteAt(const QByteArray& s, qsizetype i)
{
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

// Each code pair whose index lies in [0, count) becomes its two-byte table entry, high byte first.
// Any other byte is copied, and the byte after it is tried as a new lead. Every pair maps to two
// bytes, so the output is as long as the input.
template <typename IsCode, typename Index, typename Entry>
QByteArray convert(const QByteArray& in, IsCode isCode, Index index, int count, Entry entry)
{
    QByteArray out;
    out.reserve(in.size());
    qsizetype i = 0;
    while (i < in.size()) {
        const unsigned char lead = byteAt(in, i);
        const unsigned char trail = byteAt(in, i + 1);  // a zero byte after the last one
        if (isCode(lead, trail)) {
            const int k = index(in, i);
            if (k >= 0 && k < count) {
                const quint16 e = entry(k);
                out.append(char(e >> 8));
                out.append(char(e & 0xFF));
                i += 2;
                continue;
            }
        }
        out.append(char(lead));
        ++i;
    }
    return out;
}

}  // namespace

bool IsGbCode(unsigned char lead, unsigned char trail)
{
    return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

bool IsBig5Code(unsigned char lead, unsigned char trail)
{
    return lead >= 0xA1 && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
}

int GbCodeIndex(const QByteArray& s, qsizetype pos)
{
    if (s.size() - pos < 2)
        return -1;
    // The GB grid has rows of 94 cells. For example, B0 A1 gives 15*94+0 = 1410, and F7 FE gives
    // 86*94+93 = 8177, the last of 8178 entries.
    return (byteAt(s, pos) - 0xA1) * 94 + (byteAt(s, pos + 1) - 0xA1);
}

int Big5CodeIndex(const QByteArray& s, qsizetype pos)
{
    if (s.size() - pos < 2)
        return -1;
    const int lead = byteAt(s, pos), trail = byteAt(s, pos + 1);
    // A Big5 row has 157 cells: 63 for trails 40..7E, then 94 for A1..FE. For example, A4 40 gives
    // 471 and A4 A1 gives 471+63 = 534. Lead FF gives at least 94*157 = 14758, so convert copies
    // it.
    if (trail <= 0x7E)
        return (lead - 0xA1) * 157 + (trail - 0x40);
    return (lead - 0xA1) * 157 + 63 + (trail - 0xA1);
}

quint16 GbToBig5Entry(int index)
{
    return cjk::kGbToBig5[index];
}

quint16 Big5ToGbEntry(int index)
{
    return cjk::kBig5ToGb[index];
}

QByteArray GBtoBIG5(const QByteArray& gb)
{
    return convert(gb, IsGbCode, GbCodeIndex, kGbCount, GbToBig5Entry);
}

QByteArray BIG5toGB(const QByteArray& big5)
{
    return convert(big5, IsBig5Code, Big5CodeIndex, kBig5Count, Big5ToGbEntry);
}

QString GBtoBIG5Text(const QString& s)
{
    // The GB result is decoded as Big5. The reverse direction, below, decodes with GB18030, a
    // superset of GBK.
    QStringEncoder enc("GBK");
    QStringDecoder dec("Big5");
    return dec.decode(GBtoBIG5(enc.encode(s)));
}

QString BIG5toGBText(const QString& s)
{
    QStringEncoder enc("Big5");
    QStringDecoder dec("GB18030");
    return dec.decode(BIG5toGB(enc.encode(s)));
}
