// The condition text of the query dialogs: typed values can never change what the
// statement does, LIKE values match themselves, and a date range takes in its whole last day.
#include "WhereFragment.h"

#include <gtest/gtest.h>

using keskar::WhereFragment;

// Each case passes one equality value and one contains value through the chained builder. The
// expected texts show both values are trimmed (" 0001 " gives '0001') and that a value left blank
// adds no clause. Single quotes are doubled. In the contains pattern, %, _ and [ are each put in
// brackets so that they match themselves, while the leading and trailing % that the builder adds
// still act as wildcards.
TEST(WhereFragmentTest, TypedValuesAreQuotedEscapedAndBlankOnesLeftOut)
{
    struct Case
    {
        const char *equalsValue;
        const char *containsValue;
        const char *expected;
    };
    const Case cases[] = {
        {"", "  ", ""},
        {" 0001 ", "", " and custno='0001'"},
        {"O'Brien", "", " and custno='O''Brien'"},
        {"", "50%_off", " and custname like '%50[%][_]off%'"},
        {"", "x' or 1=1 --", " and custname like '%x'' or 1=1 --%'"},
        {"7", "[a]", " and custno='7' and custname like '%[[]a]%'"},
    };
    for (const Case &c : cases) {
        WhereFragment w;
        w.equals(QStringLiteral("custno"), QString::fromUtf8(c.equalsValue))
            .contains(QStringLiteral("custname"), QString::fromUtf8(c.containsValue));
        EXPECT_EQ(w.text(), QString::fromUtf8(c.expected)) << c.equalsValue << "/" << c.containsValue;
        // isEmpty must agree with the text, both when every value was blank and when clauses were
        // added.
        EXPECT_EQ(w.isEmpty(), w.text().isEmpty());
    }
}

TEST(WhereFragmentTest, DateRangeRunsToTheMidnightAfterTheLastDay)
{
    WhereFragment w;
    // number() writes its value unquoted. The range runs over a leap-year February: the last day,
    // 2024-02-29, becomes the exclusive bound < 2024-03-01, so rows from any hour of the 29th are
    // included.
    w.number(QStringLiteral("payway"), 1).dateRange(QStringLiteral("Fdate"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_EQ(w.text(), QStringLiteral(" and payway=1 and Fdate>='2024-02-01' and Fdate<'2024-03-01'"));
    WhereFragment any;
    // The alternatives are joined by or inside parentheses, so they bind together under the
    // leading "and". " it's " is trimmed and its quote doubled, and a null value adds no clause.
    any.containsAny({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral(" it's ")).containsAny({QStringLiteral("c")}, QString());
    EXPECT_EQ(any.text(), QStringLiteral(" and (a like '%it''s%' or b like '%it''s%')"));
    WhereFragment oneDay;
    // A one-day range at the year's end rolls the exclusive bound over into the next year.
    oneDay.dateRange(QStringLiteral("d"), QDate(2024, 12, 31), QDate(2024, 12, 31));
    EXPECT_EQ(oneDay.text(), QStringLiteral(" and d>='2024-12-31' and d<'2025-01-01'"));
}

TEST(WhereFragmentTest, EndingStaysEscaped)
{
    WhereFragment w;
    // endsWith puts % only in front of the value. It trims the value, skips a blank one, doubles '
    // and brackets _.
    w.endsWith(QStringLiteral("g.GoodsKind"), QStringLiteral(" 001 "))
        .endsWith(QStringLiteral("x"), QStringLiteral("  "))
        .endsWith(QStringLiteral("n"), QStringLiteral("A'_1"));
    EXPECT_EQ(w.text(), QStringLiteral(" and g.GoodsKind like '%001' and n like '%A''[_]1'"));
}

TEST(WhereFragmentTest, PrefixesAndCodeListsAreQuotedAndEscaped)
{
    WhereFragment w;
    // startsWith puts % only after the value. oneOf drops entries that are blank after trimming.
    // One remaining entry becomes an equality rather than in(...), several become a quoted
    // in-list, and a list with nothing left adds no clause.
    w.startsWith(QStringLiteral("Deptid"), QStringLiteral(" 001 "))
        .startsWith(QStringLiteral("k"), QStringLiteral("5%'_"))
        .startsWith(QStringLiteral("skip"), QStringLiteral("  "))
        .oneOf(QStringLiteral("Goodsid"), {QStringLiteral(""), QStringLiteral("000013"), QStringLiteral(" ")})
        .oneOf(QStringLiteral("g"), {QStringLiteral("a'1"), QStringLiteral(" b ")})
        .oneOf(QStringLiteral("none"), {QStringLiteral(""), QString()});
    EXPECT_EQ(w.text(), QStringLiteral(" and Deptid like '001%' and k like '5[%]''[_]%' and Goodsid='000013'"
                                       " and g in ('a''1','b')"));
}
