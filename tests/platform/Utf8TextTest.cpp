// The read's own UTF-8 conversion against Qt's: the same string (and the same null-ness) for
// every input, well-formed or not, on its own and inside the packets a read decodes.
#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

::testing::AssertionResult sameAsQt(const QByteArray &bytes)
{
    const QString ours = stringFromUtf8(bytes.constData(), bytes.size());
    const QString qt = QString::fromUtf8(bytes.constData(), bytes.size());
    if (ours == qt && ours.isNull() == qt.isNull())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bytes " << bytes.toHex(' ').toStdString() << ": ours "
                                         << QByteArray(reinterpret_cast<const char *>(ours.utf16()), ours.size() * 2).toHex(' ').toStdString()
                                         << ", Qt's " << QByteArray(reinterpret_cast<const char *>(qt.utf16()), qt.size() * 2).toHex(' ').toStdString();
}

QByteArray repeated(const char *piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(Utf8Text, TrickyInputsGiveQtsString)
{
    const QByteArray cases[] = {
        QByteArray(),                                    // empty
        QByteArray("G123"),                              // ASCII
        QByteArray("a\0b\0", 4),                         // embedded NULs
        QByteArray("混凝土泵车配件 12号"),               // Chinese and ASCII mixed
        QByteArray("备注 O'Brien 7"),
        QByteArray("Φ125×3000 café"),                    // two-byte sequences
        QByteArray("\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"), // four bytes, the last code point
        QByteArray("\xEF\xBB\xBF" "BOM first"),          // Qt drops a leading byte-order mark
        QByteArray("mid \xEF\xBB\xBF BOM"),              // but keeps one inside
        QByteArray("\xEF\xBB\xBF"),
        QByteArray("\xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90"), // noncharacters U+FFFE, U+FFFF, U+FDD0
        QByteArray("\x80 lone continuation"),
        QByteArray("trail \xE6\xB3"),                    // a sequence cut at the end
        QByteArray("cut \xE6 in the middle"),
        QByteArray("\xC0\x80 \xC1\xBF"),                 // overlong two-byte forms
        QByteArray("\xE0\x80\x80 \xE0\x9F\xBF"),         // overlong three-byte forms
        QByteArray("\xF0\x80\x80\x80 \xF0\x8F\xBF\xBF"), // overlong four-byte forms
        QByteArray("\xED\xA0\x80 \xED\xBF\xBF"),         // encoded surrogates
        QByteArray("\xF4\x90\x80\x80"),                  // beyond U+10FFFF
        QByteArray("\xF5\x80\x80\x80 \xF8 \xFE \xFF"),   // bytes never in UTF-8
        QByteArray("\xF0\x9F\x98"),                      // a four-byte sequence cut short
        repeated("混", 341) + "ab",                      // 1,025 bytes: past the converter's own length
        repeated("混", 341) + "a",                       // 1,024 bytes: the longest it converts itself
        repeated("混", 340) + "\xE6\xB3",                // damage at the end of a long text
        repeated("泵车 pump ", 500),                      // very long
    };
    for (const QByteArray &c : cases)
        EXPECT_TRUE(sameAsQt(c));
}

// Every one- and two-byte input, and every sequence of three or four bytes whose later bytes
// are drawn from the classes that matter (ASCII, each continuation range, leads, bytes never
// in UTF-8), alone and between other characters.
TEST(Utf8Text, EverySequenceGivesQtsString)
{
    const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE4, 0xF0, 0xFF};
    int failures = 0;
    auto check = [&failures](const QByteArray &seq) {
        const QByteArray inContext[] = {seq, QByteArray("x") + seq + "y", QByteArray("混") + seq + "混"};
        for (const QByteArray &s : inContext) {
            if (failures < 10 && !sameAsQt(s)) {
                ++failures;
                ADD_FAILURE() << sameAsQt(s).message();
            }
        }
    };
    const auto bytes = [](std::initializer_list<int> list) {
        QByteArray out;
        for (int b : list)
            out.append(char(b));
        return out;
    };
    for (int a = 0; a < 256; ++a) {
        check(bytes({a}));
        for (int b = 0; b < 256; ++b) {
            check(bytes({a, b}));
            if (a < 0xE0)
                continue;
            for (unsigned char c : tails) {
                check(bytes({a, b, c}));
                if (a < 0xF0)
                    continue;
                for (unsigned char d : tails)
                    check(bytes({a, b, c, d}));
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Texts as a server may send them, damaged ones included, are read into the same strings by
// the packet decoder and by a data set's load.
TEST(Utf8Text, PacketsAndDataSetsReadTextsAsQtDoes)
{
    const QByteArray texts[] = {
        QByteArray("混凝土泵车"), QByteArray("混凝土泵车"), QByteArray(), QByteArray("\xEF\xBB\xBF" "x"),
        QByteArray("bad \xE6\xB3"), QByteArray("bad \xE6\xB3"), QByteArray("\xED\xA0\x80"), QByteArray("a\0b", 3),
        QByteArray("\xF0\x9F\x98\x80"), repeated("长", 400),
    };
    PacketWriter w({{QStringLiteral("name"), FieldType::Text, 0}, {QStringLiteral("memo"), FieldType::Memo, 0}});
    for (const QByteArray &t : texts) {
        w.beginRow();
        w.textCell(t.constData(), t.size());
        w.textCell(t.constData(), t.size());
        w.endRow();
    }
    const QByteArray packet = w.finish();
    const DataPacket p = DataPacket::fromBinary(packet);
    ClientDataSet ds;
    ds.loadBinary(packet);
    ASSERT_EQ(p.rowCount(), int(std::size(texts)));
    ASSERT_EQ(ds.recordCount(), int(std::size(texts)));
    for (int r = 0; r < p.rowCount(); ++r) {
        const QString want = QString::fromUtf8(texts[r]);
        for (int c = 0; c < 2; ++c) {
            EXPECT_TRUE(p.cell(r, c).isText()) << r;
            EXPECT_EQ(p.cell(r, c).toString(), want) << r;
            EXPECT_EQ(ds.valueAt(r, c).toString(), want) << r;
        }
    }
}
