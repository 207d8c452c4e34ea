// Sorting a grid by its titles: both directions, no error box, and a sort
// marker that always tells the data set's order.
#include "DataGrid.h"
#include "GridFixture.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace plat;

namespace {

QStringList codes(const DataGrid &grid)
{
    QStringList out;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        out << grid.dataModel()->cellText(r, grid.columnOfField(QStringLiteral("code")));
    return out;
}

void clickTitle(DataGrid &grid, int column)
{
    QHeaderView *h = grid.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
}

} // namespace

TEST(GridSort, TitleClicksAlternateDirectionsWithoutAnErrorBox)
{
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    ClientDataSet ds;
    gridtest::fill(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.resize(600, 300);
    grid.show();
    const int day = grid.columnOfField(QStringLiteral("day"));
    const int qty = grid.columnOfField(QStringLiteral("qty"));

    struct Step { int column; Qt::SortOrder order; QStringList rows; };
    const Step steps[] = {
        {day, Qt::AscendingOrder, {"002", "010", "007"}},  // the empty date first
        {day, Qt::DescendingOrder, {"007", "010", "002"}},
        {day, Qt::AscendingOrder, {"002", "010", "007"}},
        {qty, Qt::AscendingOrder, {"002", "007", "010"}},  // another column starts ascending
        {qty, Qt::DescendingOrder, {"010", "007", "002"}},
    };
    for (const Step &s : steps) {
        clickTitle(grid, s.column);
        EXPECT_EQ(codes(grid), s.rows);
        EXPECT_EQ(grid.sortColumn(), s.column);
        EXPECT_EQ(grid.sortOrder(), s.order);
        EXPECT_TRUE(grid.horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), s.order);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), s.column);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'|').toStdString();
}

TEST(GridSort, MarkerFollowsTheDataAfterANewQueryAndALayout)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    const int qty = grid.columnOfField(QStringLiteral("qty"));
    grid.sortByColumn(qty, Qt::DescendingOrder);

    // A new query: the data set keeps its order and the marker stays true to it.
    gridtest::fill(ds);
    EXPECT_EQ(codes(grid), QStringList({"010", "007", "002"}));
    EXPECT_EQ(grid.sortColumn(), qty);
    EXPECT_EQ(grid.sortOrder(), Qt::DescendingOrder);
    // A window that drops the order drops the marker with it.
    ds.setIndexFieldNames(QString());
    gridtest::fill(ds);
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_FALSE(grid.horizontalHeader()->isSortIndicatorShown());

    // A saved descending order comes back descending.
    grid.sortByColumn(grid.columnOfField(QStringLiteral("code")), Qt::DescendingOrder);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("layout.ini")));
    grid.saveColumnLayout(ini, QStringLiteral("grid"));
    ClientDataSet ds2;
    gridtest::fill(ds2);
    DataGrid grid2;
    grid2.setDataSet(&ds2);
    grid2.restoreColumnLayout(ini, QStringLiteral("grid"));
    EXPECT_EQ(codes(grid2), QStringList({"010", "007", "002"}));
    EXPECT_EQ(grid2.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid2.sortColumn(), grid2.columnOfField(QStringLiteral("code")));
}
