// The wage-item rules that need no server: column types, free names, identifiers and the
// moving of entries in the order dialogs.
#include "items/WageItemRules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace wage;

// Checks both the editor's column type and the copy's column type for each item type. The editor
// turns a length of 0 or less into 12, and a scale of 0 or less into 2.
TEST(WageItemRules, ColumnTypesOfTheEditorAndOfTheCopy)
{
    struct Case
    {
        const char *type;
        int len, point;
        const char *editor, *copy;
    };
    // The copy keeps an item's own length and scale where the database takes them.
    const Case cases[] = {
        {"N", 10, 2, "numeric(10,2)", "numeric(10,2)"},
        {"N", 0, 0, "numeric(12,2)", "numeric(12,0)"},
        {"N", 8, 0, "numeric(8,2)", "numeric(8,0)"},
        {"n", -1, 4, "numeric(12,4)", "numeric(12,4)"},
        {"N", 4, 6, "numeric(4,6)", "numeric(4,4)"},
        {"N", 6, -2, "numeric(6,2)", "numeric(6,0)"},
        {"C", 20, 0, "varchar(20)", "varchar(20)"},
        {"D", 0, 0, "DateTime", "DateTime"},
        {"B", 0, 0, "bit", "bit"},
        {"M", 0, 0, "Money", "Money"},
        {"X", 10, 2, "", ""},
        {"", 10, 2, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(editorColumnType(QLatin1String(c.type), c.len, c.point), QLatin1String(c.editor)) << c.type << c.len;
        EXPECT_EQ(copyColumnType(QLatin1String(c.type), c.len, c.point), QLatin1String(c.copy)) << c.type << c.len;
    }
}

TEST(WageItemRules, NextFreeNameFillsGapsAndStopsAfter99)
{
    QSet<QString> taken;
    // The callback tells nextWageField which names are taken. In these tests the set stands in for
    // the columns that already exist.
    auto next = [&](const QString &prefix) { return nextWageField(prefix, [&](const QString &c) { return taken.contains(c); }); };
    EXPECT_EQ(next(QStringLiteral("A")), QStringLiteral("A01"));
    taken = {QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A04"), QStringLiteral("A05")};
    // With A01, A02, A04 and A05 taken, the lowest free number, A03, is returned. The prefix B is
    // counted separately and starts at B01.
    EXPECT_EQ(next(QStringLiteral("A")), QStringLiteral("A03"));
    EXPECT_EQ(next(QStringLiteral("B")), QStringLiteral("B01"));
    taken.clear();
    for (int i = 1; i <= 98; ++i)
        taken.insert(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(next(QStringLiteral("A")), QStringLiteral("A99"));
    taken.insert(QStringLiteral("A99"));
    // Once A01 to A99 are all taken, an empty string is returned.
    EXPECT_EQ(next(QStringLiteral("A")), QString());
}

TEST(WageItemRules, OnlyPlainNamesAreIdentifiers)
{
    for (const char *ok : {"A01", "wage", "B_2", "x"})
        EXPECT_TRUE(isSafeIdentifier(QLatin1String(ok))) << ok;
    // An empty name, a leading digit, a blank, or punctuation such as ';', a quote, '-' or
    // brackets all fail. Non-Latin letters also fail.
    for (const char *bad : {"", "9AB", "A0 1", "A01;drop", "A'1", "A-1", "[A1]"})
        EXPECT_FALSE(isSafeIdentifier(QLatin1String(bad))) << bad;
    EXPECT_FALSE(isSafeIdentifier(QStringLiteral("工资")));
    // Only the text before '|' is the column. An entry without '|' is returned whole.
    EXPECT_EQ(columnOfEntry(QStringLiteral("A05|实发工资[2]")), QStringLiteral("A05"));
    EXPECT_EQ(columnOfEntry(QStringLiteral("A05")), QStringLiteral("A05"));
}

TEST(WageItemRules, MovingSelectedEntries)
{
    struct Case
    {
        const char *name;
        QList<bool> selected;
        bool up;
        QStringList order;
        QList<bool> selectedAfter;
    };
    const QStringList start{QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03")};
    // A move is refused when a selected entry is already at the edge it would move towards.
    // Otherwise the selected entries move one step together, and their selection flags move with
    // them.
    const QList<Case> cases = {
        {"two up", {false, true, true}, true, {"A02", "A03", "A01"}, {true, true, false}},
        {"first selected: no move up", {true, false, true}, true, start, {true, false, true}},
        {"one down", {true, false, false}, false, {"A02", "A01", "A03"}, {false, true, false}},
        {"last selected: no move down", {false, false, true}, false, start, {false, false, true}},
        {"none selected", {false, false, false}, true, start, {false, false, false}},
        {"split selection down", {true, false, true, false}, false, {}, {}},
    };
    for (const Case &c : cases) {
        QStringList entries = start;
        QList<bool> sel = c.selected;
        // The four-entry case moves A01 and A03 down separately, each past its own neighbour.
        if (sel.size() == 4) { // four entries: A01 and A03 move below their neighbours
            entries << QStringLiteral("A04");
            EXPECT_TRUE(moveSelected(entries, sel, c.up));
            EXPECT_EQ(entries, (QStringList{"A02", "A01", "A04", "A03"}));
            EXPECT_EQ(sel, (QList<bool>{false, true, false, true}));
            continue;
        }
        const bool moved = moveSelected(entries, sel, c.up);
        // moveSelected must report a move exactly when the order changed.
        EXPECT_EQ(moved, entries != start) << c.name;
        EXPECT_EQ(entries, c.order) << c.name;
        EXPECT_EQ(sel, c.selectedAfter) << c.name;
    }
}
