// The grid's tools for business windows: footer rows of every kind, frozen
// leading columns, the in-cell "…" button, the find dialog and rows that fit
// texts of several lines.
#include "Abort.h"
#include "DataGrid.h"
#include "Form.h"
#include "GridFindDialog.h"
#include "GridFixture.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct Grid : ::testing::Test {
    ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    ClientDataSet ds;
    DataGrid grid;
    void SetUp() override
    {
        gridtest::fill(ds);
        grid.setDataSet(&ds);
        grid.resize(600, 300);
    }
    int col(const char *field) const { return grid.columnOfField(QString::fromUtf8(field)); }
    QString cell(int row, const char *field) const { return grid.dataModel()->cellText(row, col(field)); }
    // A cell's rectangle in grid coordinates, as the view that shows it draws it.
    QRect cellRect(QTableView *view, int row, int column) const
    {
        QRect r = view->visualRect(grid.model()->index(row, column));
        r.moveTopLeft(view->viewport()->mapTo(&grid, r.topLeft()));
        return r;
    }
};

} // namespace

TEST_F(Grid, FooterRowsOfEveryKindFollowTheData)
{
    grid.setFooter(col("code"), FooterKind::StaticText, QStringLiteral("合计:"));
    grid.setFooter(col("name"), FooterKind::Count);
    grid.setFooter(col("qty"), FooterKind::Sum);
    grid.setFooter(col("amount"), FooterKind::Average);
    grid.setFooter(col("day"), FooterKind::FieldValue);
    // Second row: computed texts, as a register shows income and a row count.
    grid.setFooterFormula(col("code"), [](const ClientDataSet &d) {
        return QStringLiteral("收入=%1").arg(d.sum(QStringLiteral("amount")));
    }, 1);
    grid.setFooterFormula(col("name"), [](const ClientDataSet &d) {
        return QStringLiteral("%1笔记录").arg(d.recordCount());
    }, 1);
    grid.setFooterFormula(col("qty"), [](const ClientDataSet &d) {
        return d.fieldByName(QStringLiteral("NoSuchField")).asString(); // fails: shows nothing, no box
    }, 1);
    grid.show();
    ASSERT_EQ(grid.footerRowCount(), 2);

    struct Want { const char *field; int row; QString text; };
    const Want before[] = {
        {"code", 0, QStringLiteral("合计:")}, {"name", 0, QStringLiteral("3")}, {"qty", 0, QStringLiteral("9")},
        {"amount", 0, QStringLiteral("6.375")}, {"day", 0, QStringLiteral("2024-03-05")},
        {"code", 1, QStringLiteral("收入=12.75")}, {"name", 1, QStringLiteral("3笔记录")}, {"qty", 1, QString()},
        {"paid", 0, QString()}, {"paid", 1, QString()},
    };
    for (const Want &w : before)
        EXPECT_EQ(grid.footerText(col(w.field), w.row), w.text) << w.field << " row " << w.row;
    EXPECT_DOUBLE_EQ(grid.footerValue(col("qty")), 9);

    ds.last();
    ds.edit();
    ds.setValue(QStringLiteral("amount"), Variant(7.25));
    ds.post();
    ds.append();
    ds.setValue(QStringLiteral("qty"), Variant(1));
    ds.post();
    EXPECT_EQ(grid.footerText(col("name"), 1), QStringLiteral("4笔记录"));
    EXPECT_EQ(grid.footerText(col("code"), 1), QStringLiteral("收入=20"));
    EXPECT_EQ(grid.footerText(col("qty")), QStringLiteral("10"));
    EXPECT_EQ(grid.footerText(col("day")), QString()); // the new row has no date

    // Both rows are drawn below the rows, one under the other, inside the grid.
    const QRect first = grid.footerCellRect(col("name"), 0);
    const QRect second = grid.footerCellRect(col("name"), 1);
    EXPECT_GT(first.top(), grid.viewport()->geometry().bottom());
    EXPECT_EQ(second.top(), first.bottom() + 1);
    EXPECT_LE(second.bottom(), grid.rect().bottom());
    const int rowsHeight = grid.viewport()->height();
    grid.setFooterRowCount(1);
    EXPECT_EQ(grid.viewport()->height(), rowsHeight + grid.verticalHeader()->defaultSectionSize());
    EXPECT_TRUE(grid.footerCellRect(col("name"), 1).isEmpty());
}

TEST_F(Grid, FrozenColumnsStayWhileTheOthersScrollSideways)
{
    grid.setAllColumnWidths(120);
    grid.resize(400, 200);
    grid.setFooter(col("code"), FooterKind::StaticText, QStringLiteral("合计:"));
    grid.setFooter(col("qty"), FooterKind::Sum);
    grid.setFrozenColumns(2);
    grid.show();
    QTableView *frozen = grid.frozenView();
    ASSERT_NE(frozen, nullptr);
    const int left = grid.viewport()->geometry().left();
    const QRect code0 = cellRect(frozen, 0, col("code"));
    const QRect name0 = cellRect(frozen, 0, col("name"));
    grid.setFooter(col("paid"), FooterKind::StaticText, QStringLiteral("末列"));
    const QRect codeFooter = grid.footerCellRect(col("code"));
    const QRect paidFooter = grid.footerCellRect(col("paid"));
    EXPECT_EQ(code0.left(), left);
    EXPECT_EQ(name0.left(), left + 120);
    EXPECT_TRUE(frozen->isColumnHidden(col("qty")));

    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0) << "nothing to scroll";
    EXPECT_LT(grid.columnViewportPosition(col("name")), 0) << "the grid did not scroll";
    EXPECT_EQ(cellRect(frozen, 0, col("code")), code0);
    EXPECT_EQ(cellRect(frozen, 0, col("name")), name0);
    EXPECT_TRUE(frozen->isVisible());
    // Footer cells: the frozen ones stay, the others move and never cover them.
    EXPECT_EQ(grid.footerCellRect(col("code")), codeFooter);
    EXPECT_EQ(grid.footerCellRect(col("paid")).left(), paidFooter.left() - grid.horizontalScrollBar()->value());
    const QRect qtyNow = grid.footerCellRect(col("qty"));
    EXPECT_TRUE(qtyNow.isEmpty() || qtyNow.left() >= left + 240);
    // What lies over the frozen area is the frozen view with its titles.
    QWidget *under = grid.childAt(name0.center());
    EXPECT_TRUE(under && frozen->isAncestorOf(under)) << (under ? under->metaObject()->className() : "nothing");
    const QPoint titleOfName(name0.center().x(), grid.horizontalHeader()->geometry().center().y());
    under = grid.childAt(titleOfName);
    EXPECT_TRUE(under && frozen->horizontalHeader()->isAncestorOf(under));

    // A click on a frozen cell moves the data set; rows scroll together.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(grid.model()->index(2, 1)).center());
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, 1));
    // Moving right from a frozen cell brings the next column out from under the frozen ones.
    grid.setFocus();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.currentIndex().column(), 2);
    EXPECT_GE(grid.columnViewportPosition(2), 240);

    grid.setFrozenColumns(0);
    EXPECT_FALSE(frozen->isVisible());
}

// A scrolling column half under the frozen ones shows its whole title in the part that can be
// seen, as painted, not its tail cut at the frozen edge ("小时)").
TEST_F(Grid, TitleOfAColumnHalfUnderTheFrozenOnesIsShownWhole)
{
    const QString title = QStringLiteral("台班(小时)");
    grid.setColumnTitle(col("qty"), title);
    grid.setAllColumnWidths(200);
    grid.resize(420, 200);
    grid.setFrozenColumns(1);
    grid.show();
    QHeaderView *h = grid.horizontalHeader();
    const int c = col("qty"), edge = h->sectionSize(col("code"));
    grid.horizontalScrollBar()->setValue(h->sectionPosition(c) - edge + 100); // 100 px of it under the frozen column
    ASSERT_EQ(h->sectionViewportPosition(c), edge - 100);
    const QImage painted = h->grab().toImage();
    int first = -1, last = -1;
    for (int x = edge + 3; x < h->sectionViewportPosition(c) + h->sectionSize(c) - 3; ++x)
        for (int y = 3; y < painted.height() - 3; ++y)
            if (painted.pixelColor(x, y).lightness() < 110) {
                first = first < 0 ? x : first;
                last = x;
            }
    const int ink = first < 0 ? 0 : last - first + 1;
    EXPECT_GE(ink, h->fontMetrics().horizontalAdvance(title) * 8 / 10) << "only " << ink << " px of the title can be seen";
}

TEST_F(Grid, CellButtonRunsThePickerAndWritesBack)
{
    int runs = 0;
    grid.setColumnButton(col("name"), [&runs](ClientDataSet &d) {
        ++runs;
        EXPECT_NE(d.state(), DataSetState::Browse); // the row is ready for the picked values
        d.setValue(QStringLiteral("name"), Variant(QStringLiteral("赵六")));
        d.setValue(QStringLiteral("qty"), Variant(42));
    });
    grid.show();
    QWidget *button = grid.cellButton();
    grid.setCurrentIndex(grid.model()->index(1, col("qty")));
    EXPECT_FALSE(button->isVisible()); // a column without a button
    grid.setCurrentIndex(grid.model()->index(1, col("name")));
    ASSERT_TRUE(button->isVisible());
    const QRect cellBox = cellRect(&grid, 1, col("name"));
    EXPECT_TRUE(cellBox.contains(button->geometry())) << "the button sits in the current cell";
    EXPECT_EQ(button->geometry().right(), cellBox.right());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(cell(1, "name"), QStringLiteral("赵六"));
    EXPECT_EQ(cell(1, "qty"), QStringLiteral("42"));
    EXPECT_TRUE(grid.commitEdit());
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("code")).asString(), QStringLiteral("002"));

    // Ctrl+Enter presses it too; a row that may not be edited never reaches the picker.
    ds.hooks.beforeEdit = [](ClientDataSet &) { throw Abort(); };
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    ds.hooks.beforeEdit = nullptr;
    QTest::keyClick(&grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs, 2);
    ds.cancel();

    grid.setReadOnly(true);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(grid.pressCellButton());
    EXPECT_EQ(runs, 2);
}

namespace {
// A bill window whose lines take typing only while it says so (浏览 takes none; 修改 does).
class BillWindow : public Form
{
public:
    const ClientDataSet *typingInto = nullptr;
    bool beginsChange(ClientDataSet *ds) override { return ds == typingInto; }
    bool takesTyping(const ClientDataSet *ds) const override { return ds == typingInto; }
};
} // namespace

// A bill's line cell offers its "…" picker only where the line takes typing: the window's rule
// says so (at once when it changes), the column and the field take typing, or the line is being
// changed already. Where the button does not show, Ctrl+Enter picks nothing either.
TEST(GridCellButton, ShowsOnlyWhereTheLineTakesTyping)
{
    ClientDataSet lines;
    gridtest::fill(lines);
    lines.fieldByName(QStringLiteral("qty")).setReadOnly(true);
    BillWindow window;
    auto *grid = new DataGrid(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->setDataSet(&lines);
    int picks = 0;
    for (const char *field : {"code", "name", "qty"})
        grid->setColumnButton(grid->columnOfField(QString::fromLatin1(field)), [&picks](ClientDataSet &) { ++picks; });
    GridColumn code = grid->column(grid->columnOfField(QStringLiteral("code")));
    code.readOnly = true;
    QList<GridColumn> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        columns << (c == grid->columnOfField(QStringLiteral("code")) ? code : grid->column(c));
    grid->setColumns(columns);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    QWidget *button = grid->cellButton();
    const auto shownAt = [&](const char *field) {
        grid->setCurrentIndex(grid->model()->index(0, grid->columnOfField(QString::fromLatin1(field))));
        return button->isVisible();
    };

    EXPECT_FALSE(shownAt("name")) << "a bill in 浏览 offers no pick";
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(lines.state(), DataSetState::Browse);

    window.typingInto = &lines;
    window.typingRuleChanged();
    EXPECT_TRUE(button->isVisible()) << "修改: the pick shows at once";
    // A read-only column or field shows no pick, and its Ctrl+Enter picks nothing into it.
    for (const char *readOnly : {"code", "qty"}) {
        EXPECT_FALSE(shownAt(readOnly)) << readOnly;
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(grid->pressCellButton()) << readOnly;
        EXPECT_EQ(picks, 0) << readOnly;
        EXPECT_EQ(lines.state(), DataSetState::Browse) << readOnly;
    }
    ASSERT_TRUE(shownAt("name"));
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(lines.state(), DataSetState::Edit);

    window.typingInto = nullptr;
    window.typingRuleChanged();
    EXPECT_TRUE(button->isVisible()) << "the line being changed takes typing still";
    lines.post();
    EXPECT_FALSE(button->isVisible()) << "posted, in 浏览";
}

TEST_F(Grid, FindMovesToTheNextMatchingCell)
{
    ds.appendRecord({Variant(QStringLiteral("011")), Variant(QStringLiteral("王小二")), Variant(2), Variant(1.0),
                     Variant::null(), Variant(false)});
    ds.first();
    struct Case { const char *text; const char *field; GridFindOptions options; int row; bool found; };
    const Case cases[] = {
        {"王", "name", {}, 2, true},                        // from row 0 down
        {"王", "name", {}, 3, true},                        // the next one
        {"王", "name", {}, 2, true},                        // wraps round
        {"王五", "name", {true, false, false}, 2, true},    // whole cell: not 王小二
        {"王", "name", {false, false, true}, 3, true},      // upwards from row 2, wrapping
        {"01", nullptr, {}, 2, true},                       // any column: the code "010"
        {"x", nullptr, {}, 0, false},
    };
    for (const Case &c : cases) {
        const int at = grid.currentIndex().row();
        EXPECT_EQ(grid.findNext(QString::fromUtf8(c.text), c.field ? col(c.field) : -1, c.options), c.found) << c.text;
        EXPECT_EQ(grid.currentIndex().row(), c.found ? c.row : at) << c.text;
        EXPECT_EQ(ds.recNo(), grid.currentIndex().row() + 1);
    }
    ds.first();
    grid.setCurrentIndex(grid.model()->index(0, col("code")));
    EXPECT_TRUE(grid.findNext(QStringLiteral("张"), -1, {false, true, false}));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, col("name"))); // the next cell of the same row

    // The dialog: its settings drive the same search, and a miss says so.
    grid.show();
    grid.showFindDialog();
    auto *dialog = grid.findChild<GridFindDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->textEdit()->setText(QStringLiteral("李"));
    dialog->columnBox()->setCurrentIndex(dialog->columnBox()->findText(QStringLiteral("姓名")));
    dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("code")).asString(), QStringLiteral("002"));
    dialogs.expectMessage(QStringLiteral("没有找到\"李四\""));
    dialog->textEdit()->setText(QStringLiteral("李四"));
    dialog->wholeCellBox()->setChecked(true);
    EXPECT_FALSE(dialog->findNext());
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("code")).asString(), QStringLiteral("002"));
}

TEST_F(Grid, RowsGrowToFitTextsOfSeveralLines)
{
    ds.appendRecord({Variant(QStringLiteral("020")), Variant(QStringLiteral("第一行\n第二行\n第三行")), Variant(1),
                     Variant(1.0), Variant::null(), Variant(false)});
    grid.setFrozenColumns(2);
    grid.show();
    const int normal = grid.verticalHeader()->defaultSectionSize();
    EXPECT_EQ(grid.rowHeight(3), normal);
    grid.setRowsFitText(true);
    EXPECT_GE(grid.rowHeight(3), 3 * grid.fontMetrics().height());
    EXPECT_LT(grid.rowHeight(0), 2 * grid.fontMetrics().height());
    EXPECT_EQ(grid.frozenView()->rowHeight(3), grid.rowHeight(3)); // frozen cells line up with theirs
    gridtest::fill(ds); // a new query keeps fitting
    ds.appendRecord({Variant(QStringLiteral("021")), Variant(QStringLiteral("a\nb")), Variant(1), Variant(1.0),
                     Variant::null(), Variant(false)});
    EXPECT_GE(grid.rowHeight(3), 2 * grid.fontMetrics().height()); // an added row fits too
    grid.setRowsFitText(false);
    EXPECT_EQ(grid.rowHeight(3), normal);
}
