// Code-page-936 bytes of text, and decimal rounding.
#include "Gbk.h"
#include "Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Pins conversion to and from code page 936. Each Chinese character takes two bytes, so "工资" gives
// four. A character the code page lacks becomes a single question mark. The euro sign keeps its
// one byte.
TEST(Gbk, BytesOfChineseText)
{
    const QString text = QStringLiteral("中文ab");
    const QByteArray bytes = plat::toGbk(text);
    EXPECT_EQ(bytes.toHex(), QByteArray("d6d0cec46162"));
    EXPECT_EQ(plat::fromGbk(bytes), text);
    EXPECT_EQ(plat::toGbk(QStringLiteral("工资")).size(), 4);
    EXPECT_EQ(plat::toGbk(QStringLiteral("€")), QByteArray("\x80")) << "code page 936 keeps the euro at 0x80";
    EXPECT_EQ(plat::toGbk(QStringLiteral("a😀b")), QByteArray("a?b")) << "no such character in the code page";
    // GB18030 encodes these common characters the same way code page 936 does, so its bytes equal
    // the first four of the earlier result.
    EXPECT_EQ(plat::toGb18030(QStringLiteral("中文")), bytes.left(4));
    const QString rare = QStringLiteral("😀𠮷");
    // Characters beyond the basic plane, which code page 936 cannot hold, survive a GB18030 round
    // trip.
    EXPECT_EQ(plat::fromGb18030(plat::toGb18030(rare)), rare);
    // An empty string gives an empty array, and plain ASCII decodes to itself.
    EXPECT_EQ(plat::toGbk(QString()), QByteArray());
    EXPECT_EQ(plat::fromGbk(QByteArray("plain")), QStringLiteral("plain"));
}

// The case changes work on raw bytes but touch only ASCII letters. Bytes of a two-byte character
// stay as they are, so the text still decodes to the same Chinese characters.
TEST(Gbk, AsciiOnlyCaseChanges)
{
    const QByteArray bytes = plat::toGbk(QStringLiteral("abc中Z"));
    EXPECT_EQ(plat::fromGbk(plat::asciiUpper(bytes)), QStringLiteral("ABC中Z"));
    EXPECT_EQ(plat::fromGbk(plat::asciiLower(bytes)), QStringLiteral("abc中z"));
    // "中" is D6 D0: its trail byte lies outside a-z/A-Z, and lead bytes are never touched.
    EXPECT_EQ(plat::asciiUpper(bytes).mid(3, 2), bytes.mid(3, 2));
    // The whole alphabet to its ends, and the neighbours of its ends untouched.
    EXPECT_EQ(plat::asciiUpper("azAZ@[`{ 09"), QByteArray("AZAZ@[`{ 09"));
    EXPECT_EQ(plat::asciiLower("azAZ@[`{ 09"), QByteArray("azaz@[`{ 09"));
    EXPECT_EQ(plat::asciiUpper("abcdefghijklmnopqrstuvwxyz"), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // 0xD6 is the lead byte of "中" shown above; an ASCII letter never starts a two-byte character.
    EXPECT_TRUE(plat::isGbkLeadByte(0xD6));
    EXPECT_FALSE(plat::isGbkLeadByte('a'));
}

// Rounding follows the decimal value as written, not the binary double. For example, 1.005 rounds
// to 1.01 and 9.995 to 10.0. Halves go away from zero on both sides, so -2.5 gives -3. Negative
// decimals round to tens: 1234.5 gives 1230 and 1235 gives 1240.
TEST(Rounding, HalvesAwayFromZeroOnTheDecimalValue)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.345, 2, 2.35},   {1.005, 2, 1.01},   {0.285, 2, 0.29},     {1.015, 2, 1.02},   {0.125, 2, 0.13},
        {2.5, 0, 3.0},      {-2.5, 0, -3.0},    {0.5, 0, 1.0},        {-1.26, 1, -1.3},   {-1.25, 1, -1.3},
        {-1.24, 1, -1.2},   {-0.005, 2, -0.01}, {1.994, 2, 1.99},     {9.995, 2, 10.0},   {99.5, 0, 100.0},
        {1.23456789, 6, 1.234568}, {1234.5, -1, 1230.0}, {1235.0, -1, 1240.0}, {0.0004, 2, 0.0},
        {0.005, 2, 0.01},   {12345678.125, 2, 12345678.13}, {1e20, 2, 1e20}, {3.0, 2, 3.0}, {0.0, 2, 0.0},
    };
    // EXPECT_EQ compares the doubles exactly, so each result must be the very double of its
    // expected literal.
    for (const Case &c : cases)
        EXPECT_EQ(plat::roundHalfAway(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    // NaN and infinity pass through unchanged.
    EXPECT_TRUE(std::isnan(plat::roundHalfAway(std::nan(""), 2)));
    EXPECT_EQ(plat::roundHalfAway(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}
