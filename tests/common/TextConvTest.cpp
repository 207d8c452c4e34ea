// GB2312 <-> BIG5 conversion and pinyin.
#include "GB2312ToBIG5.h"
#include "Pinyin.h"

#include "TestPrint.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

QByteArray gbk(const QString& s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

}  // namespace

TEST(GbBig5, TellingEntries)
{
    struct Case {
        const char* name;
        QByteArray gb, big5;
    } toBig5[] = {
        {"ideographic space has no counterpart", bytes({0xA1, 0xA1}), "  "},
        {"enumeration comma", bytes({0xA1, 0xA2}), bytes({0xA1, 0x42})},
        {"full stop", bytes({0xA1, 0xA3}), bytes({0xA1, 0x43})},
        {"guo", bytes({0xB9, 0xFA}), bytes({0xB0, 0xEA})},
        {"zhong", bytes({0xD6, 0xD0}), bytes({0xA4, 0xA4})},
    };
    for (const auto& c : toBig5) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GBtoBIG5(c.gb), c.big5);
    }
    struct Case backCases[] = {
        {"BIG5 A140 has no counterpart", "  ", bytes({0xA1, 0x40})},
        {"full-width comma", bytes({0xA3, 0xAC}), bytes({0xA1, 0x41})},
        {"enumeration comma", bytes({0xA1, 0xA2}), bytes({0xA1, 0x42})},
        {"guo", bytes({0xB9, 0xFA}), bytes({0xB0, 0xEA})},
        {"zhong", bytes({0xD6, 0xD0}), bytes({0xA4, 0xA4})},
    };
    for (const auto& c : backCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BIG5toGB(c.big5), c.gb);
    }
    EXPECT_EQ(GbToBig5Entry(0), 0x2020);
    EXPECT_EQ(Big5ToGbEntry(0), 0x2020);
}

TEST(GbBig5, ByteWalk)
{
    EXPECT_EQ(GBtoBIG5(QByteArray()), QByteArray());
    EXPECT_EQ(BIG5toGB(QByteArray()), QByteArray());
    const QByteArray ascii = "Plain ASCII 123 ~!@";
    EXPECT_EQ(GBtoBIG5(ascii), ascii);
    EXPECT_EQ(BIG5toGB(ascii), ascii);
    // A cut character at the end keeps its byte.
    EXPECT_EQ(GBtoBIG5(bytes({'a', 0xB9})), bytes({'a', 0xB9}));
    EXPECT_EQ(GbCodeIndex(bytes({0xB9}), 0), -1);
    // A GBK character outside GB2312 (lead 81) is copied byte by byte.
    EXPECT_EQ(GBtoBIG5(bytes({0x81, 0x40, 'x'})), bytes({0x81, 0x40, 'x'}));
    // ... and its second byte, when A1 or above, may pair with the next byte.
    EXPECT_EQ(GBtoBIG5(bytes({0x81, 0xB9, 0xFA})), bytes({0x81, 0xB0, 0xEA}));
    EXPECT_EQ(Big5CodeIndex(bytes({0xA1, 0x40}), 0), 0);
    EXPECT_EQ(Big5CodeIndex(bytes({0xA1, 0xA1}), 0), 63);
    EXPECT_EQ(Big5CodeIndex(bytes({0xFE, 0xFE}), 0), 14757);
    EXPECT_EQ(GbCodeIndex(bytes({0xF7, 0xFE}), 0), 8177);
}

TEST(GbBig5, Texts)
{
    const QString simplified = QStringLiteral("中国混凝土泵车租赁");
    const QString traditional = GBtoBIG5Text(simplified);
    EXPECT_EQ(traditional, QStringLiteral("中國混凝土泵車租賃"));
    EXPECT_EQ(BIG5toGBText(traditional), simplified);
    // Same length in bytes: every character here has a counterpart.
    EXPECT_EQ(GBtoBIG5(gbk(simplified)).size(), gbk(simplified).size());
    EXPECT_EQ(GBtoBIG5Text(QStringLiteral("错误")), QStringLiteral("錯誤"));
}

TEST(Pinyin, TellingEntries)
{
    EXPECT_EQ(PySyllable(1), "a");
    EXPECT_EQ(PySyllable(PySyllableCount()), "zuo");
    const QByteArray a = gbk(QStringLiteral("啊"));
    EXPECT_EQ(PyCodeOf(a[0], a[1]), 1);
    const QByteArray zuo = gbk(QStringLiteral("座"));
    EXPECT_EQ(PyCodeOf(zuo[0], zuo[1]), PySyllableCount());
    EXPECT_EQ(PyCodeOf(0xA1, 0xA1), 0);  // a symbol has no reading
}

TEST(Pinyin, Texts)
{
    struct Case {
        QString text; const char* full; const char* heads;
    } cases[] = {
        {QStringLiteral("中国"), "ZHONG GUO", "ZG"},
        {QStringLiteral("中国泵车"), "ZHONG GUO BENG CHE", "ZGBC"},
        {QStringLiteral("A1"), "A 1", "A1"},
        {QStringLiteral("泵(B)"), "BENG ( B )", "B(B)"},
        {QStringLiteral("Ａ１"), "A 1", "A1"},                      // full-width forms
        {QStringLiteral("泵，车。 !"), "BENG CHE", "BC"},             // punctuation dropped, no blank
        {QStringLiteral("⑩"), "10", "1"},                             // numbered symbols
        {QStringLiteral("①⒛"), "1 20", "12"},
        {QStringLiteral("αΩ"), "A O", "AO"},                          // Greek letters
        {QString(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PyOfHz(c.text), QString::fromLatin1(c.full));
        EXPECT_EQ(PyHeadOfHz(c.text), QString::fromLatin1(c.heads));
    }
    // A lone lead byte at the end gives nothing; a lead byte before a low byte eats it.
    EXPECT_EQ(PinyinOfText(bytes({'a', 0xD6})), "a");
    EXPECT_EQ(PinyinOfText(bytes({0xD6, '1', 'b'})), "b");
}
