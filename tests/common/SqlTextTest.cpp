// SQL literals and splicing, list splitting, rights lists, weekday names, stock period, layouts.
#include "SqlText.h"

#include "TestPrint.h"

#include <gtest/gtest.h>

// QuotedStr wraps the text in quotes and doubles any quote inside it; a null string gives ''.
// GetValSql pairs field names with values by position and appends " And field='value'" after
// "where 1=1 " for each pair.
TEST(SqlText, GetValStatement)
{
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Brien")), "'O''Brien'");
    EXPECT_EQ(QuotedStr(QString()), "''");
    EXPECT_EQ(GetValSql(QStringLiteral("Goods"), {"GoodsId", "DeptId"}, {"001", "a'b"}),
              " Select * from Goods where 1=1  And GoodsId='001' And DeptId='a''b'");
    // A non-Latin table name passes through unchanged. The two quotes in the value each double,
    // giving four.
    EXPECT_EQ(GetValSql(QStringLiteral("客户"), {"CustNo"}, {"它''s"}),
              QStringLiteral(" Select * from 客户 where 1=1  And CustNo='它''''s'"));
}

// The query dialog's condition on a window's base statement: the bases this project's list
// windows send, each joined the one way a data set's command text is.
TEST(SqlText, QueryConditionOnABaseStatement)
{
    // The expected texts show the rule. The condition's leading "where" is dropped whatever its
    // case. When the base has a where of its own, the condition and the base restriction are each
    // put in parentheses, condition first, and joined by and, so an or on either side cannot
    // escape. Otherwise the condition goes in as a new where, placed before any order by. A where
    // inside parentheses or inside a longer word does not count as the base's.
    struct Case {
        const char* name;
        const char* base;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"base with where", "select * from Customer where bUse=1", " where CustName like 'ABC%'",
         "select * from Customer where (CustName like 'ABC%') and (bUse=1)"},
        {"where in capitals, typed text kept", "SELECT * FROM Customer WHERE bUse=1", "WHERE CustName='Mixed Case'",
         "SELECT * FROM Customer WHERE (CustName='Mixed Case') and (bUse=1)"},
        {"the user's or stays inside the base restriction", "select * from Customer where CustNo='9999'",
         "where CustName='x' or CustNo<>'9999'",
         "select * from Customer where (CustName='x' or CustNo<>'9999') and (CustNo='9999')"},
        {"the base's or binds all its alternatives", "select * from T where a=1 or b=2", "where c=3",
         "select * from T where (c=3) and (a=1 or b=2)"},
        {"base without where", "select * from Customer", "where CustName='X'",
         "select * from Customer where CustName='X'"},
        {"base with order by", "select * from Contract order by Fdate", "where FName='x'",
         "select * from Contract where FName='x' order by Fdate"},
        {"base with where and order by", "select * from T where bUse=1 order by Fdate", "where FName='x'",
         "select * from T where (FName='x') and (bUse=1) order by Fdate"},
        {"where only inside a sub-select", "select * from T where k in (select k from U where u=1)",
         "where a=1", "select * from T where (a=1) and (k in (select k from U where u=1))"},
        {"where only in a sub-select of the select list", "select t.*, (select max(x) from U where U.k=t.k) m from T t",
         "where a=1", "select t.*, (select max(x) from U where U.k=t.k) m from T t where a=1"},
        {"a column that merely contains the letters", "select nowhere from T", "where a=1",
         "select nowhere from T where a=1"},
    };
    // Both roads of the query dialog: the window's base statement, and a data set's own
    // command text when the window gives none.
    for (const auto& c : cases) {
        // Both functions are checked against the same expected text, so their splicing must stay
        // identical.
        const QString base = QString::fromUtf8(c.base), condition = QString::fromUtf8(c.condition);
        EXPECT_EQ(JoinQueryCondition(base, condition), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(GetCommandText(base, condition), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(SqlText, CommandTextSplicing)
{
    // An empty command gives empty text whatever the condition, and an empty condition leaves the
    // command unchanged. Leading spaces before the condition's where are dropped.
    struct Case {
        const char* command;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"", "where a=1", ""},
        {"select * from T", "where a=1", "select * from T where a=1"},
        {"select * from T", "  where a=1", "select * from T where a=1"},
        {"select * from T where b=2 or c=3", "where a=1", "select * from T where (a=1) and (b=2 or c=3)"},
        {"select * from T Where b=2 order by b", "where a=1",
         "select * from T Where (a=1) and (b=2) order by b"},
        {"select k,count(*) from T group by k", "where a=1",
         "select k,count(*) from T where a=1 group by k"},
        {"select * from T order  by x", "where a='group by'",
         "select * from T where a='group by' order  by x"},
        {"select * from T where x in (select y from U where z=1) order by x", "where a=1",
         "select * from T where (a=1) and (x in (select y from U where z=1)) order by x"},
        {"select * from T", "", "select * from T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommandText(QString::fromUtf8(c.command), QString::fromUtf8(c.condition)),
                  QString::fromUtf8(c.expected))
            << c.command;
}

TEST(SqlText, SplitByChars)
{
    QStringList list{"old"};
    // The fourth argument trims items (" b" becomes "b") and the fifth clears the list first
    // ("old" is gone). An empty item between separators is kept, but the one after the trailing
    // separator is not.
    EXPECT_EQ(SplitByChars(QStringLiteral("a, b,,c,"), QStringLiteral(","), &list, true, true), 4);
    EXPECT_EQ(list, (QStringList{"a", "b", "", "c"}));
    // An empty separator string splits on both ';' and ','. Without clearing, the three items are
    // added to the four already in the list, giving seven.
    EXPECT_EQ(SplitByChars(QStringLiteral("x;y,z"), QString(), &list, false, false), 3);
    EXPECT_EQ(list.size(), 7);
    // Cleared but not trimmed, so the spaces stay.
    EXPECT_EQ(SplitByChars(QStringLiteral(" p "), QStringLiteral(","), &list, false, true), 1);
    EXPECT_EQ(list, QStringList{" p "});
    EXPECT_EQ(SplitByChars(QString(), QStringLiteral(","), &list, true, true), 0);
    EXPECT_TRUE(list.isEmpty());
    // With no list to fill, the result is 0.
    EXPECT_EQ(SplitByChars(QStringLiteral("a"), QStringLiteral(","), nullptr, true, true), 0);
}

TEST(Rights, PopedomMasks)
{
    // Granted when every bit of the right is set in popedom. 6 = 4+2 lies inside 7, but 8 does
    // not. 1048 = 1024+16+8, and 1040 = 1024+16 lacks the 8.
    struct Case {
        qint64 popedom, right;
        bool granted;
    } cases[] = {
        {7, 6, true}, {7, 8, false}, {1040, 1048, false}, {1048, 1048, true},
        {4095, 1048, true}, {0, 0, true}, {1, 1, true}, {2, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopedomGrants(c.popedom, c.right), c.granted) << c.popedom << " / " << c.right;
}

TEST(Rights, DepartmentList)
{
    // The name must equal a whole ';'-separated entry, ignoring case. Entries are not trimmed, so
    // "001; 002" does not hold "002", and neither a prefix ("00") nor a longer name ("001002")
    // matches. An empty name passes only when the list has an empty entry: a trailing ';', an
    // empty list or ";;".
    struct Case {
        const char* name;
        const char* list;
        bool allowed;
    } cases[] = {
        {"001", "001;002", true},   {"ABC", "x;abc", true},     {"00", "001;002", false},
        {"002", "001; 002", false}, {"", "001;", true},         {"", "", true},
        {"", "001;002", false},     {"", "001;;002", true},     {"003", "003", true},
        {"001002", "001", false},   {"b", "a;b;c", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckckPrivList(QString::fromUtf8(c.name), QString::fromUtf8(c.list)), c.allowed)
            << '"' << c.name << "\" in \"" << c.list << '"';
}

TEST(SmallServices, WeekNames)
{
    // 2009-03-08 is a Sunday. The second argument picks the form: 1 gives Chinese, 0 gives
    // English, and 2 or 7 gives both joined by "/".
    const QDate sunday(2009, 3, 8);
    EXPECT_EQ(WeekName(sunday, 2), QStringLiteral("星期日/Sunday"));
    EXPECT_EQ(WeekName(sunday, 1), QStringLiteral("星期日"));
    EXPECT_EQ(WeekName(sunday, 0), QStringLiteral("Sunday"));
    EXPECT_EQ(WeekName(sunday.addDays(1), 7), QStringLiteral("星期一/Monday"));
    EXPECT_EQ(WeekName(sunday.addDays(6), 1), QStringLiteral("星期六"));
}

namespace {

// Builds visible columns of width 50 whose index follows their position in the name list.
std::vector<LayoutColumn> columns(std::initializer_list<const char*> names)
{
    std::vector<LayoutColumn> out;
    int i = 0;
    for (const char* n : names)
        out.push_back(LayoutColumn{QString::fromLatin1(n), 50, true, i++});
    return out;
}

// Renders visible columns as name:width and hidden ones as -name, in vector order.
QString order(const std::vector<LayoutColumn>& cols)
{
    QStringList parts;
    for (const auto& c : cols)
        parts << (c.visible ? QStringLiteral("%1:%2").arg(c.fieldName).arg(c.width) : QLatin1Char('-') + c.fieldName);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

TEST(Layout, ColumnOrderAndWidths)
{
    // ApplyLayout moves the listed columns to the front in the listed order and hides the rest.
    // Names match ignoring case, but each column keeps its own spelling ("D" shows as d). Widths
    // come from the parallel list, and a missing or empty entry gives 64.
    struct Case {
        const char* name;
        QStringList show, widths;
        const char* expected;
    } cases[] = {
        {"reorder, hide, default width", {"c", "A"}, {"80"}, "c:80 A:64 -b -d"},
        {"names ignore case", {"D", "b"}, {"10", "20"}, "d:10 b:20 -A -c"},
        {"empty width entry", {"b", "c"}, {"", "30"}, "b:64 c:30 -A -d"},
        // A name that no column has: the last named column stays visible in its old place and width.
        {"unknown field", {"x", "b", "d"}, {"1", "2", "3"}, "-A b:2 -c d:50"},
        {"all shown in order", {"A", "b", "c", "d"}, {"1", "2", "3", "4"}, "A:1 b:2 c:3 d:4"},
    };
    for (const auto& c : cases) {
        auto cols = columns({"A", "b", "c", "d"});
        ApplyLayout(cols, c.show, c.widths);
        EXPECT_EQ(order(cols), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(Layout, BadWidthStopsAfterEarlierColumns)
{
    auto cols = columns({"A", "b", "c"});
    // A width that is not a number throws std::invalid_argument.
    EXPECT_THROW(ApplyLayout(cols, {"c", "b"}, {"70", "wide"}), std::invalid_argument);
    // The columns handled before the bad width keep their changes: c has already moved to the
    // front with width 70.
    EXPECT_EQ(cols[0].fieldName, "c");
    EXPECT_EQ(cols[0].width, 70);
}
