// The words of coded fields as a field shows them: a code's word, a code without one as it
// is, for text and number codes; and the words read once per word list stay the words of the
// format each field has now (another format, another copy, many formats in turn).
#include "ClientDataSet.h"
#include "CodeWords.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct Coded {
    ClientDataSet ds;
    Coded()
    {
        ds.createDataSet({FieldDef{QStringLiteral("op1"), FieldType::Text, 10}, FieldDef{QStringLiteral("istat"), FieldType::Integer, 4}});
    }
    QString shown(const char *field, const Variant &v) { return ds.fieldByName(QLatin1String(field)).formatValue(v); }
};

} // namespace

TEST(CodeWords, AFieldShowsTheWordOfItsCode)
{
    Coded c;
    c.ds.fieldByName(QStringLiteral("op1"))
        .setDisplayFormat(codeWordsFormat({{QStringLiteral("B002"), QStringLiteral("陈师傅 (B002)")},
                                           {QStringLiteral("B004"), QStringLiteral("孙师傅")},
                                           {QStringLiteral("B005"), QStringLiteral("a=b")},
                                           {QStringLiteral("B004"), QStringLiteral("不是他")}}));
    c.ds.fieldByName(QStringLiteral("istat"))
        .setDisplayFormat(codeWordsFormat({{QStringLiteral("0"), QStringLiteral("预约")}, {QStringLiteral("1"), QStringLiteral("已确认")}}));
    const struct {
        const char *field;
        Variant value;
        const char *shown;
    } cases[] = {
        {"op1", Variant(QStringLiteral("B002")), "陈师傅 (B002)"},
        {"op1", Variant(QStringLiteral("B004")), "孙师傅"},         // the first word of a code
        {"op1", Variant(QStringLiteral("B005")), "a=b"},            // a word may hold "="
        {"op1", Variant(QStringLiteral(" B004 ")), "孙师傅"},       // padded as a char column comes
        {"op1", Variant(QStringLiteral("B099")), "B099"},           // no word: the code as it is
        {"op1", Variant(QStringLiteral("b002")), "b002"},           // codes are matched exactly
        {"istat", Variant(1), "已确认"},
        {"istat", Variant(7), "7"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(c.shown(k.field, k.value), QString::fromUtf8(k.shown)) << k.field << " " << k.value.toString().toStdString();
}

// The words are the format's own, however the table behind them was kept: a field given other
// words shows those, another copy of the same text shows the same words, and a field read
// after more word lists than are kept shows its words still.
TEST(CodeWords, TheWordsShownAreThoseOfTheFormatNow)
{
    Coded c;
    Field &op1 = c.ds.fieldByName(QStringLiteral("op1"));
    const Variant b002(QStringLiteral("B002"));
    op1.setDisplayFormat(codeWordsFormat({{QStringLiteral("B002"), QStringLiteral("陈师傅")}}));
    EXPECT_EQ(c.shown("op1", b002), QStringLiteral("陈师傅"));
    op1.setDisplayFormat(codeWordsFormat({{QStringLiteral("B002"), QStringLiteral("陈师傅 (B002)")}}));
    EXPECT_EQ(c.shown("op1", b002), QStringLiteral("陈师傅 (B002)")) << "other words for the same code";

    QList<QString> formats;
    for (int i = 0; i < 40; ++i)
        formats << codeWordsFormat({{QStringLiteral("B002"), QStringLiteral("师傅%1").arg(i)}});
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < formats.size(); ++i) {
            op1.setDisplayFormat(QString(formats[i].constData(), formats[i].size())); // a copy of its own
            ASSERT_EQ(c.shown("op1", b002), QStringLiteral("师傅%1").arg(i)) << "round " << round;
        }
    op1.setDisplayFormat(QStringLiteral("B002=字面"));
    EXPECT_EQ(c.shown("op1", b002), QStringLiteral("字面")) << "a static text";
    op1.setDisplayFormat(QStringLiteral("B002=另一个"));
    EXPECT_EQ(c.shown("op1", b002), QStringLiteral("另一个"));
}

// What may stand in a word list: a code or word that says something and would not break the
// list's pairs. A name holding ";" (which parts the pairs) or "=" (which parts a code from its
// word) stays out, so that it cannot take the words of the codes after it.
TEST(CodeWords, WhatWouldBreakAWordListStaysOutOfIt)
{
    const struct
    {
        const char *text;
        bool fits;
    } rows[] = {
        {"B004", true},
        {"孙师傅 (B004)", true},
        {"", false},
        {"王;五", false},
        {";", false},
        {"a=b", false},
        {"=", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(fitsCodeWords(QString::fromUtf8(r.text)), r.fits) << r.text;
}
