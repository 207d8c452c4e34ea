// The data grid over a client data set: columns and titles from the fields,
// footers that follow the data, sorting by title click, layouts saved and
// restored, in-place edits posted into the data set, and row colours.
#include "DataGrid.h"
#include "GridFixture.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"
#include "Abort.h"
#include "PaintCheck.h"
#include "QtWarnings.h"
#include "Form.h"
#include "InputError.h"
#include "DbEditors.h"
#include "ErrorHandlerScope.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include "CodeWords.h"

#include <QTimer>
#include <QToolButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QAction>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace plat;

namespace {
struct GridFixture : ::testing::Test {
    ClientDataSet ds;
    DataGrid grid;
    void SetUp() override
    {
        gridtest::fill(ds);
        grid.setDataSet(&ds);
        grid.resize(600, 300);
    }
    QString cell(int row, const char *field) { return grid.dataModel()->cellText(row, grid.columnOfField(field)); }
};
} // namespace

TEST_F(GridFixture, ColumnsAndTitlesComeFromFields)
{
    ASSERT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("工号"));
    EXPECT_EQ(grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("金额\n(元)"));
    EXPECT_EQ(grid.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("day"));
    EXPECT_EQ(cell(0, "code"), QStringLiteral("007"));
    EXPECT_EQ(cell(0, "day"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(cell(2, "amount"), QString()); // null shows blank
    EXPECT_EQ(grid.model()->index(0, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(GridFixture, ColumnsWithoutLayoutShowValuesAndTitlesWhole)
{
    const QFontMetrics fm = grid.fontMetrics();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString title = grid.model()->headerData(c, Qt::Horizontal).toString();
        for (const QString &line : title.split(QLatin1Char('\n')))
            EXPECT_GT(grid.columnWidth(c), fm.horizontalAdvance(line)) << title.toStdString();
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            EXPECT_GT(grid.columnWidth(c), fm.horizontalAdvance(cell(r, grid.column(c).fieldName.toUtf8().constData())))
                << grid.column(c).fieldName.toStdString();
    }
    // A date-time holds its whole text; a wide text column is capped, and a
    // display width set on the field wins.
    ClientDataSet wide;
    wide.createDataSet({FieldDef{QStringLiteral("at"), FieldType::DateTime}, FieldDef{QStringLiteral("memo"), FieldType::Text, 2000},
                        FieldDef{QStringLiteral("set"), FieldType::Text, 10}});
    wide.fieldByName(QStringLiteral("set")).setDisplayWidth(77);
    DataGrid g2;
    g2.setDataSet(&wide);
    EXPECT_GT(g2.columnWidth(0), fm.horizontalAdvance(QStringLiteral("2026-12-14 16:58:07")));
    EXPECT_LE(g2.columnWidth(1), 320);
    EXPECT_EQ(g2.columnWidth(2), 77);
}

// Words of a coded text column that arrive after the columns were made (the captions step
// names the people behind work numbers) show whole: the column widens to the widest word when
// it is painted; a width dragged afterwards stays.
TEST_F(GridFixture, CodeWordsArrivingLaterShowWhole)
{
    const int c = grid.columnOfField(QStringLiteral("code"));
    const QString word = QStringLiteral("陈师傅和他的徒弟 (B002)");
    ds.fieldByName(QStringLiteral("code")).setDisplayFormat(codeWordsFormat({{QStringLiteral("007"), word}}));
    grid.show();
    grid.grab();
    EXPECT_EQ(cell(0, "code"), word);
    EXPECT_GT(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(word));
    grid.horizontalHeader()->resizeSection(c, 40);
    grid.grab();
    EXPECT_EQ(grid.columnWidth(c), 40) << "the user's width stays";
}

// A column of words fits the words its rows show, not every word its list holds (a people
// list names the whole staff): a long name of someone in no row leaves it as it is, and the
// row that brings that person later widens it to the name.
TEST_F(GridFixture, CodeWordsColumnFitsTheWordsItShows)
{
    const int c = grid.columnOfField(QStringLiteral("code"));
    const QString shown = QStringLiteral("陈师傅"), absent = QStringLiteral("欧阳师傅和他的三个徒弟 (B009)");
    ds.fieldByName(QStringLiteral("code"))
        .setDisplayFormat(codeWordsFormat({{QStringLiteral("007"), shown}, {QStringLiteral("B009"), absent}}));
    grid.show();
    grid.grab();
    const int fitted = grid.columnWidth(c);
    const int absentWidth = grid.fontMetrics().horizontalAdvance(absent);
    EXPECT_LT(fitted, absentWidth) << "nobody in the list has the long name";
    EXPECT_GT(fitted, grid.fontMetrics().horizontalAdvance(shown));

    ds.appendRecord({Variant(QStringLiteral("B009")), Variant(QStringLiteral("欧阳")), Variant(1), Variant(1.0), Variant::null(),
                     Variant(false)});
    grid.grab();
    EXPECT_EQ(cell(3, "code"), absent);
    EXPECT_GT(grid.columnWidth(c), absentWidth) << "the name arrived with its row";
}

TEST_F(GridFixture, FootersFollowDataChanges)
{
    grid.setFooter(grid.columnOfField("code"), FooterKind::StaticText, QStringLiteral("合计:"));
    grid.setFooter(grid.columnOfField("qty"), FooterKind::Sum);
    grid.setFooter(grid.columnOfField("name"), FooterKind::Count);
    grid.setFooter(grid.columnOfField("amount"), FooterKind::Sum);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("合计:"));
    EXPECT_EQ(grid.footerValue(grid.columnOfField("qty")), 9);
    EXPECT_EQ(grid.footerText(grid.columnOfField("name")), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(grid.footerValue(grid.columnOfField("amount")), 12.75);

    ds.last();
    ds.edit();
    ds.setValue(QStringLiteral("qty"), Variant(10));
    ds.post();
    ds.appendRecord({Variant(QStringLiteral("011")), Variant(QStringLiteral("赵六")), Variant(1), Variant(1.0),
                     Variant::null(), Variant(false)});
    EXPECT_EQ(grid.footerValue(grid.columnOfField("qty")), 15);
    EXPECT_EQ(grid.footerText(grid.columnOfField("name")), QStringLiteral("4"));
    ds.first();
    ds.remove();
    EXPECT_EQ(grid.footerValue(grid.columnOfField("qty")), 12);
    EXPECT_EQ(grid.footerText(grid.columnOfField("name")), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(grid.footerValue(grid.columnOfField("amount")), 3.25);
}

TEST_F(GridFixture, FooterTextColoursArePaintedPerCellAndKeptWhenTheFooterIsSetAgain)
{
    grid.show();
    const int code = grid.columnOfField("code"), qty = grid.columnOfField("qty");
    grid.setFooter(code, FooterKind::StaticText, QStringLiteral("合计："));
    grid.setFooter(qty, FooterKind::Sum);
    grid.setFooter(code, FooterKind::StaticText, QStringLiteral("笔数"), 1);
    grid.setFooterTextColor(qty, Qt::red);
    grid.setFooterTextColor(code, Qt::blue, 1);
    // a window puts its footers up again after every query: the colours stay
    grid.setFooter(qty, FooterKind::Sum);
    grid.setFooter(code, FooterKind::StaticText, QStringLiteral("笔数"), 1);
    EXPECT_EQ(grid.footerText(code), QStringLiteral("合计："));

    const auto pixelsOf = [this](int column, int row, QRgb wanted) {
        const QImage img = grid.grab().toImage();
        const QRect r = grid.footerCellRect(column, row);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                const QColor w(wanted);
                if (qAbs(c.red() - w.red()) < 60 && qAbs(c.green() - w.green()) < 60 && qAbs(c.blue() - w.blue()) < 60)
                    ++n;
            }
        return n;
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    EXPECT_GT(pixelsOf(qty, 0, red), 0) << "the sum in red";
    EXPECT_EQ(pixelsOf(code, 0, red), 0) << "the label keeps the default colour";
    EXPECT_GT(pixelsOf(code, 1, blue), 0) << "a lower row's own colour";
    grid.setFooterTextColor(qty, QColor());
    EXPECT_EQ(pixelsOf(qty, 0, red), 0) << "an invalid colour restores the default";
}

// A footer whose colour is dark still shows its totals, and a text wider than its column runs
// on over the empty footer cells beside it instead of being cut.
TEST_F(GridFixture, FooterTextReadsOnAnyFooterColourAndIsNotCut)
{
    grid.show();
    const int code = grid.columnOfField("code"), name = grid.columnOfField("name");
    grid.setColumnWidth(code, 40);
    grid.setFooter(code, FooterKind::StaticText, QStringLiteral("收入-支出=123,456.00"));
    grid.setFooter(grid.columnOfField("qty"), FooterKind::Sum);
    const auto pixelsIn = [this](const QRect &r, bool light) {
        const QImage img = grid.grab().toImage();
        int n = 0;
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            for (int x = r.left() + 2; x < r.right() - 1; ++x)
                n += (img.pixelColor(x, y).lightness() > 160) == light ? 1 : 0;
        return n;
    };
    for (const QColor &footer : {QColor(Qt::black), QColor(0, 0, 128), QColor(Qt::white)}) {
        grid.setFooterColor(footer);
        const bool dark = footer.lightness() < 128;
        EXPECT_GT(pixelsIn(grid.footerCellRect(code), dark), 0) << footer.name().toStdString();
        EXPECT_GT(pixelsIn(grid.footerCellRect(name), dark), 0)
            << footer.name().toStdString() << ": the long text goes on over the empty cell beside it";
    }
    // the last column has nothing after it: its long text runs on over the empty cell before it
    const int paid = grid.columnOfField("paid"), day = grid.columnOfField("day");
    grid.setColumnWidth(paid, 30);
    grid.setFooter(paid, FooterKind::StaticText, QStringLiteral("收入-支出=123,456.00"));
    grid.setFooterColor(QColor(Qt::white));
    EXPECT_GT(pixelsIn(grid.footerCellRect(day), false), 0) << "the text before the last column's own cell";
}

TEST_F(GridFixture, TitlesRowNumbersAndFooterKeepTheirPlaces)
{
    for (int i = 0; i < 40; ++i)
        ds.appendRecord({Variant(QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0'))), Variant(QStringLiteral("x")),
                         Variant(i), Variant(1.0), Variant::null(), Variant(false)});
    grid.show();
    for (const bool withFooter : {false, true}) {
        if (withFooter)
            grid.setFooter(grid.columnOfField("qty"), FooterKind::Sum);
        const QRect rows = grid.viewport()->geometry();
        // What is under the title row's middle is the title row, not the first data row.
        const QPoint titleMiddle(rows.left() + 20, grid.horizontalHeader()->geometry().center().y());
        EXPECT_GT(grid.horizontalHeader()->height(), 0);
        EXPECT_GE(rows.top(), grid.horizontalHeader()->geometry().bottom() + 1) << withFooter;
        EXPECT_TRUE(grid.horizontalHeader()->isAncestorOf(grid.childAt(titleMiddle))
                    || grid.childAt(titleMiddle) == grid.horizontalHeader()) << withFooter;
        EXPECT_GE(rows.left(), grid.verticalHeader()->geometry().right() + 1) << withFooter;
        if (withFooter) {
            // The footer sits below the rows, and the last row scrolls clear of it.
            const QPoint footerMiddle(rows.left() + 20, rows.bottom() + 1 + grid.verticalHeader()->defaultSectionSize() / 2);
            QWidget *under = grid.childAt(footerMiddle);
            ASSERT_NE(under, nullptr);
            EXPECT_NE(under, grid.viewport());
            EXPECT_FALSE(grid.viewport()->isAncestorOf(under));
            EXPECT_LE(grid.verticalHeader()->geometry().bottom(), rows.bottom());
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
            const QRect last = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 0));
            EXPECT_LE(last.bottom(), rows.height()) << "last row hidden under the footer";
            EXPECT_GE(last.top(), 0);
        }
    }
}

TEST_F(GridFixture, TitleClickSortsTheDataSetAndTheGridFollows)
{
    const int qty = grid.columnOfField("qty");
    grid.show();
    const QPoint title(grid.horizontalHeader()->sectionViewportPosition(qty) + 5, 5);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("qty"));
    EXPECT_EQ(cell(0, "code"), QStringLiteral("002"));
    EXPECT_EQ(cell(2, "code"), QStringLiteral("010"));
    EXPECT_EQ(grid.sortColumn(), qty);
    // The grid's current row is the data set's.
    grid.setCurrentIndex(grid.model()->index(2, 0));
    EXPECT_EQ(ds.fieldByName("code").asString(), QStringLiteral("010"));
    ds.first();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

// A row the data set takes out itself leaves the data set on the row it chose: a new row
// inserted before any row and then cancelled gives the row it stood on back, the first, a
// middle and the last alike; the grid's current cell follows and never moves it.
TEST_F(GridFixture, ACancelledNewRowGivesBackTheRowItStoodOn)
{
    grid.show();
    for (const int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        grid.setCurrentIndex(grid.model()->index(row, 0));
        const std::string before = ds.fieldByName("code").asString().toStdString();
        ds.insert();
        EXPECT_EQ(grid.currentIndex().row(), row) << "the new row shows where it was inserted";
        ds.cancel();
        EXPECT_EQ(ds.fieldByName("code").asString().toStdString(), before);
        EXPECT_EQ(grid.currentIndex().row(), row);
    }
}

TEST_F(GridFixture, LayoutRoundTripKeepsOrderWidthVisibilityAndSort)
{
    grid.moveColumn(grid.columnOfField("qty"), 0);
    grid.setColumnVisible(grid.columnOfField("day"), false);
    grid.setColumnWidth(grid.columnOfField("name"), 123);
    grid.sortByColumn(grid.columnOfField("code"), Qt::AscendingOrder);
    QTemporaryDir dir;
    const QString path = dir.filePath("BillPrinter.ini");
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("工资表"), QStringLiteral("Other"), QStringLiteral("kept"));
        grid.saveColumnLayout(ini, QStringLiteral("工资表"));
    }

    ClientDataSet ds2;
    gridtest::fill(ds2);
    DataGrid grid2;
    grid2.setDataSet(&ds2);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("工资表"), QStringLiteral("other")), QStringLiteral("kept"));
    grid2.restoreColumnLayout(ini, QStringLiteral("工资表"));
    QStringList order;
    for (int c = 0; c < grid2.columnCount(); ++c)
        order << grid2.column(c).fieldName;
    EXPECT_EQ(order, (QStringList{"qty", "code", "name", "amount", "day", "paid"}));
    EXPECT_FALSE(grid2.isColumnVisible(grid2.columnOfField("day")));
    EXPECT_TRUE(grid2.isColumnHidden(grid2.columnOfField("day")));
    EXPECT_EQ(grid2.columnWidth(grid2.columnOfField("name")), 123);
    EXPECT_EQ(grid2.sortColumn(), grid2.columnOfField("code"));
    EXPECT_EQ(ds2.indexFieldNames(), QStringLiteral("code"));
    EXPECT_EQ(grid2.visibleColumns().size(), 5);
}

// What is typed goes into the current cell, also after the rows were read again (a save, a
// refresh): the grid stays in the clerk's column instead of falling back to the first one. A
// read-only column (names shown from a price list) takes no typing.
TEST_F(GridFixture, TypingGoesIntoTheFocusedCellOnly)
{
    grid.show();
    const int qty = grid.columnOfField("qty"), name = grid.columnOfField("name");
    grid.setColumnReadOnly(name, true);
    const auto typeIntoCurrent = [this](const QString &text) {
        grid.model()->setData(grid.currentIndex(), text, Qt::EditRole);
        ds.checkBrowseMode();
    };
    grid.setCurrentIndex(grid.model()->index(0, qty));
    typeIntoCurrent(QStringLiteral("7"));
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 7);
    ds.loadPacket(ds.dataWithChanges()); // the rows come again, as after a save
    ds.first();
    EXPECT_EQ(grid.currentIndex().column(), qty);
    typeIntoCurrent(QStringLiteral("9"));
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 9);
    EXPECT_EQ(ds.fieldByName("name").asString(), QStringLiteral("张三"));

    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, name)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, qty)) & Qt::ItemIsEditable);
}

TEST_F(GridFixture, InPlaceEditPostsWhenTheRowIsLeft)
{
    QAbstractItemModel *m = grid.model();
    ASSERT_TRUE(m->setData(m->index(1, grid.columnOfField("qty")), QStringLiteral("42"), Qt::EditRole));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(cell(1, "qty"), QStringLiteral("42")); // the edit buffer shows
    grid.setCurrentIndex(m->index(1, 0));
    grid.setCurrentIndex(m->index(0, 0)); // leaving the row posts it
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.changeCount(), 1);
    ds.setRecNo(2);
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 42);

    // A bad number is refused through the error handler; the value stays.
    QStringList errors;
    auto old = setErrorHandler([&](std::exception_ptr e) { errors << exceptionText(e); });
    EXPECT_FALSE(m->setData(m->index(1, grid.columnOfField("qty")), QStringLiteral("4x"), Qt::EditRole));
    setErrorHandler(old);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 42);

    // A refusing before-edit hook leaves the data set unchanged, silently.
    ds.cancel();
    ds.hooks.beforeEdit = [](ClientDataSet &) { abortSilently(); };
    EXPECT_FALSE(m->setData(m->index(0, grid.columnOfField("name")), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(cell(0, "name"), QStringLiteral("张三"));

    // Check boxes edit boolean fields.
    ds.hooks.beforeEdit = nullptr;
    ASSERT_TRUE(m->setData(m->index(2, grid.columnOfField("paid")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(grid.commitEdit());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_TRUE(ds.fieldByName("paid").asBoolean());
}

TEST_F(GridFixture, RowColoursAlternateAndFollowARule)
{
    grid.setRowColors(QColor("#ffffff"), QColor("#eeeeee"));
    QAbstractItemModel *m = grid.model();
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#ffffff"));
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#eeeeee"));
    grid.setRowStyleRule([](const ClientDataSet &d, int row) {
        RowStyle s;
        if (d.valueAt(row, d.fieldIndex("paid")).toBool())
            s.foreground = Qt::red;
        return s;
    });
    EXPECT_EQ(m->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->index(1, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#eeeeee"));

    // a cell rule wins in the cells it colours; the others keep the row rule's colour
    grid.setCellStyleRule([](const ClientDataSet &, int, int column) {
        RowStyle s;
        if (column == 1)
            s.foreground = Qt::blue;
        return s;
    });
    EXPECT_EQ(m->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(m->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

// A colour rule or footer that throws while the grid paints is reported once, however often
// the grid paints, and the row it failed on is painted plainly; the rows it serves keep
// their colour.
TEST_F(GridFixture, ARuleThatFailsWhilePaintingIsReportedOnceAndPaintsPlainly)
{
    grid.setRowColors(QColor("#ffffff"), QColor("#ffffff"));
    grid.setRowStyleRule([](const ClientDataSet &d, int row) {
        if (d.valueAt(row, d.fieldIndex("amount")).isNull())
            throw DataSetError(QStringLiteral("空值(Null)不能转换为数值"));
        RowStyle s;
        s.background = QColor(Qt::yellow);
        return s;
    });
    grid.setFooterFormula(grid.columnOfField("name"), [](const ClientDataSet &) -> QString {
        throw DataSetError(QStringLiteral("footer failed"));
    });
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QStringList errors;
    QImage shot;
    for (int i = 0; i < 3; ++i) {
        grid.viewport()->update();
        errors << paintErrors(&grid, &shot);
    }
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("空值")) || errors[0].contains(QStringLiteral("footer failed")));
    const int code = grid.columnOfField("code");
    const auto background = [&](int row) {
        const QRect r = grid.visualRect(grid.model()->index(row, code));
        return shot.pixelColor(grid.viewport()->mapTo(&grid, r.topLeft() + QPoint(2, 2)));
    };
    EXPECT_EQ(background(1), QColor(Qt::yellow));
    EXPECT_EQ(background(2), QColor("#ffffff")); // amount is null: plain
}

namespace {
// The grid on a window whose Esc is its exit command, as on a record editor.
struct GridOnWindow : GridFixture {
    Form window;
    QAction *exit = nullptr;
    int exits = 0;
    void SetUp() override
    {
        GridFixture::SetUp();
        grid.setParent(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&grid);
        exit = new QAction(QStringLiteral("&X退出"), &window);
        window.addAction(exit);
        QObject::connect(exit, &QAction::triggered, [this] { ++exits; });
        window.setProperty("escapeCommand", QVariant::fromValue<QObject *>(exit));
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { grid.setParent(nullptr); }
    // Keys as the keyboard sends them: to the widget that has the focus, whatever editor it is.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        if (QWidget *w = QApplication::focusWidget())
            QTest::keyClick(w, key, mods);
        else
            ADD_FAILURE() << "no widget has the focus to take the key";
    }
    static void typeKeys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    // The text the cell's open editor shows (any editor that takes typed text answers it).
    static QString shownText()
    {
        QWidget *editor = QApplication::focusWidget();
        return editor ? editor->inputMethodQuery(Qt::ImSurroundingText).toString() : QString();
    }
    void clickCell(int row, const char *field)
    {
        const QModelIndex idx = grid.model()->index(row, grid.columnOfField(field));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(idx).center());
    }
    // Clicks a cell, opens its editor with F2 and types `text` over its value with keys alone.
    QWidget *typeInto(int row, const char *field, const QString &text)
    {
        clickCell(row, field);
        QTest::keyClick(grid.viewport(), Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        typeKeys(text);
        return QApplication::focusWidget();
    }
};
} // namespace

// A clerk types 12, Down, 3, Down, 20, Up down the quantity column with keys alone: the three
// rows hold and paint 12, 3 and 20, as typed (no key or wheel steps a number, whatever the
// cell's editor); Esc undoes only the cell being typed and the window stays.
TEST_F(GridOnWindow, UpDownMoveBetweenRowsAndEscUndoesTheCell)
{
    clickCell(0, "qty");
    typeKeys(QStringLiteral("12"));
    EXPECT_EQ(shownText(), QStringLiteral("12"));
    press(Qt::Key_Down);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    typeKeys(QStringLiteral("3"));
    press(Qt::Key_Down);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    typeKeys(QStringLiteral("20"));
    // A turn of the mouse wheel over the cell being typed does not step the number either.
    const QPointF at = QApplication::focusWidget()->rect().center();
    QWheelEvent wheel(at, QApplication::focusWidget()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(QApplication::focusWidget(), &wheel);
    press(Qt::Key_Up);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "the last cell's editor is closed";
    grid.grab();
    QStringList painted, stored;
    for (int row = 0; row < 3; ++row) {
        painted << cell(row, "qty");
        stored << ds.valueAt(row, ds.fieldIndex("qty")).toString();
    }
    EXPECT_EQ(painted.join(QLatin1Char(',')).toStdString(), "12,3,20");
    EXPECT_EQ(stored.join(QLatin1Char(',')).toStdString(), "12,3,20");

    // A decimal cell shows its value in full while typed into (10.5, not 10.50), and takes
    // three places.
    clickCell(0, "amount");
    press(Qt::Key_F2);
    EXPECT_EQ(shownText().toStdString(), "10.5");
    press(Qt::Key_Escape);
    typeInto(2, "amount", QStringLiteral("229.885"));
    EXPECT_EQ(shownText(), QStringLiteral("229.885"));
    press(Qt::Key_Up);
    EXPECT_EQ(ds.valueAt(2, ds.fieldIndex("amount")).toDouble(), 229.885);

    typeInto(1, "qty", QStringLiteral("7"));
    press(Qt::Key_Escape);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(cell(1, "qty"), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "the cell's editor is closed";
    // Esc on the grid itself (no cell being typed) is the window's exit again.
    QTest::keyClick(grid.viewport(), Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
}

// Up and Down leave a cell for the row below or above whatever takes the keys in it: a number
// box, a date box (it would step its day) or a pick list (it would pick the next entry); the
// value goes in as typed.
TEST_F(GridOnWindow, UpDownLeaveEveryKindOfCellWithTheValueAsTyped)
{
    grid.setColumnPickList(grid.columnOfField("name"), {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")});
    struct Case
    {
        const char *field;
        const char *typed;
    };
    const Case cases[] = {{"qty", "42"}, {"day", "2024-04-07"}, {"name", "B2"}};
    for (const auto &[key, from] : {std::pair{Qt::Key_Down, 0}, std::pair{Qt::Key_Up, 2}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.field) + (key == Qt::Key_Down ? " Down" : " Up"));
            typeInto(from, c.field, QString::fromUtf8(c.typed));
            EXPECT_EQ(shownText(), QString::fromUtf8(c.typed));
            press(key);
            EXPECT_EQ(grid.currentIndex().row(), 1);
            EXPECT_EQ(QApplication::focusWidget(), &grid) << "the cell's editor is closed";
            grid.grab();
            EXPECT_EQ(cell(from, c.field), QString::fromUtf8(c.typed));
        }
    }
}

// With columns frozen, the frozen part is a view of its own: a cell typed into and left in
// either part commits into its row, and neither view is handed the other's editor (Qt warns
// on the terminal when it is).

TEST_F(GridOnWindow, CellsOnBothSidesOfFrozenColumnsCommitWithoutWarnings)
{
    grid.setFrozenColumns(1);
    testsupport::QtWarnings warnings;
    typeInto(0, "qty", QStringLiteral("5"));
    press(Qt::Key_Down);
    auto *frozen = grid.findChild<QTableView *>(QStringLiteral("frozenColumns"));
    ASSERT_NE(frozen, nullptr);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(frozen->model()->index(1, 0)).center());
    QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(frozen->model()->index(1, 0)).center());
    press(Qt::Key_A, Qt::ControlModifier);
    typeKeys(QStringLiteral("X9"));
    press(Qt::Key_Down);
    EXPECT_EQ(warnings.take().toStdString(), "");
    EXPECT_EQ(cell(0, "qty"), QStringLiteral("5"));
    EXPECT_EQ(grid.dataModel()->cellText(1, 0), QStringLiteral("X9"));
}

// What a number or date cell cannot read is refused whole with a plain message naming the
// column; it is the clerk's input (InputError), and no part of the text is kept ("1e20" is not
// 120), nor a day that does not exist.
TEST_F(GridOnWindow, NumberAndDateCellsRefuseWhatTheyCannotReadNamingTheColumn)
{
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    struct Case
    {
        const char *field, *typed, *caption, *kept;
    };
    const Case cases[] = {{"amount", "1e20", "金额(元)：", "10.5"}, {"amount", "abc", "金额(元)：", "10.5"},
                          {"amount", "1.2.3", "金额(元)：", "10.5"}, {"amount", "12a", "金额(元)：", "10.5"},
                          {"day", "2024-02-30", "day：", "2024-03-05"}, {"day", "soon", "day：", "2024-03-05"}};
    for (const auto &[field, typed, caption, kept] : cases) {
        QStringList errors;
        bool plain = true;
        {
            const ErrorHandlerScope scope([&](std::exception_ptr e) {
                errors << exceptionText(e);
                try {
                    std::rethrow_exception(e);
                } catch (const InputError &) {
                } catch (...) {
                    plain = false;
                }
            });
            QWidget *editor = typeInto(0, field, QString::fromLatin1(typed));
            ASSERT_TRUE(editor);
            QTest::keyClick(editor, Qt::Key_Down);
        }
        ds.cancel();
        ASSERT_EQ(errors.size(), 1) << typed;
        EXPECT_TRUE(plain) << typed;
        EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(caption))) << errors[0].toStdString();
        if (QLatin1String(field) == QLatin1String("amount"))
            EXPECT_TRUE(errors[0].contains(QString::fromLatin1(typed))) << errors[0].toStdString();
        EXPECT_EQ(cell(0, field), QString::fromLatin1(kept)) << typed;
        press(Qt::Key_Escape);
    }
    // Thousands separators and a sign are read.
    QWidget *editor = typeInto(0, "amount", QStringLiteral("-1,250.5"));
    QTest::keyClick(editor, Qt::Key_Down);
    ds.first();
    EXPECT_DOUBLE_EQ(ds.fieldByName("amount").asFloat(), -1250.5);
}

namespace {
// Errors shown as the program shows them: a modal box (it takes the focus from the cell while
// it is open), closed again at once; their texts are kept.
struct ShownErrors {
    QStringList texts;
    ErrorHandlerScope scope{[this](std::exception_ptr e) {
        texts << exceptionText(e);
        QWidget *active = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvane"), texts.last(), QMessageBox::Ok, active);
        QTimer::singleShot(0, &box, &QDialog::accept);
        box.exec();
        QApplication::setActiveWindow(active); // as the window manager gives the window back
    }};
};
} // namespace

// A number or date its cell cannot read stays in the cell, as typed and still being edited,
// whatever way the clerk tries to leave it (Enter, Tab, Down, a click on another row, a command
// that hands the cells over, closing the window): one message names the column, the cell
// stays the current one and the field keeps its value. The clerk mends the text there, or Esc
// undoes it and the cell shows its value again.
TEST_F(GridOnWindow, ARefusedTypedCellKeepsTheTextAsTypedForTheClerkToMend)
{
    auto *save = new QToolButton(&window);
    save->setFocusPolicy(Qt::NoFocus);
    int saves = 0;
    bool handedOver = true;
    QObject::connect(save, &QToolButton::clicked, [&] {
        if (commitEditors(&window))
            ++saves;
    });
    window.layout()->addWidget(save);
    struct Way
    {
        const char *name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"Enter", [] { press(Qt::Key_Return); QCoreApplication::processEvents(); }},
        {"Tab", [] { press(Qt::Key_Tab); }},
        {"Down", [] { press(Qt::Key_Down); }},
        {"click on another row", [this] { clickCell(2, "code"); }},
        {"commitEditors", [&] { handedOver = commitEditors(&window); }},
        {"close", [this] { window.close(); }},
    };
    struct Case
    {
        const char *field, *typed, *caption, *kept;
    };
    const Case cases[] = {{"day", "2024-02-30", "day：", "2024-03-05"}, {"amount", "abc", "金额(元)：", "10.5"}};
    for (const Case &c : cases) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(c.field) + " left by " + way.name);
            ShownErrors errors;
            handedOver = true;
            const QPointer<QWidget> editor = typeInto(0, c.field, QString::fromUtf8(c.typed));
            ASSERT_NE(editor, &grid);
            const QModelIndex cellIdx = grid.model()->index(0, grid.columnOfField(c.field));
            way.leave();
            ASSERT_EQ(errors.texts.size(), 1) << errors.texts.join(u'\n').toStdString();
            EXPECT_TRUE(errors.texts[0].startsWith(QString::fromUtf8(c.caption))) << errors.texts[0].toStdString();
            // Keys go on to the cell's editor below: the case stops here when it is gone.
            ASSERT_TRUE(window.isVisible()) << "the window stays";
            ASSERT_TRUE(editor && QApplication::focusWidget() == editor) << "the cell is still being typed into";
            EXPECT_EQ(shownText(), QString::fromUtf8(c.typed));
            EXPECT_EQ(grid.currentIndex(), cellIdx);
            EXPECT_TRUE(grid.selectionModel()->isSelected(cellIdx));
            EXPECT_EQ(cell(0, c.field), QString::fromLatin1(c.kept));
            if (QLatin1String(way.name) == QLatin1String("commitEditors")) {
                EXPECT_FALSE(handedOver) << "a refused cell counts as a value refused";
            }
            // Esc undoes the cell; the window stays.
            press(Qt::Key_Escape);
            EXPECT_EQ(QApplication::focusWidget(), &grid);
            grid.grab();
            EXPECT_EQ(cell(0, c.field), QString::fromLatin1(c.kept));
            EXPECT_EQ(exits, 0);
            ds.cancel();
        }
    }

    // A click on a command button (it never takes the focus) hands the cell over first: the text
    // is refused once and the command does not run on the value the cell had before.
    {
        ShownErrors errors;
        typeInto(0, "day", QStringLiteral("2024-02-30"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(errors.texts.size(), 1);
        EXPECT_EQ(saves, 0) << "the command ran on the old date";
        EXPECT_EQ(shownText(), QStringLiteral("2024-02-30"));
        EXPECT_FALSE(save->isDown());

        // Mended in place, the date goes in.
        press(Qt::Key_A, Qt::ControlModifier);
        typeKeys(QStringLiteral("2024-02-29"));
        press(Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(errors.texts.size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), &grid) << "the cell's editor is closed";
        EXPECT_EQ(cell(0, "day"), QStringLiteral("2024-02-29"));
        ds.cancel();
    }

    // The frozen columns' own view keeps a refused cell as well.
    {
        grid.setFrozenColumns(grid.columnOfField("day") + 1);
        auto *frozen = grid.frozenView();
        ASSERT_NE(frozen, nullptr);
        ShownErrors errors;
        const QModelIndex day = grid.model()->index(1, grid.columnOfField("day"));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(day).center());
        QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(day).center());
        press(Qt::Key_A, Qt::ControlModifier);
        typeKeys(QStringLiteral("soon"));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(frozen->viewport()->isAncestorOf(editor));
        press(Qt::Key_Down);
        EXPECT_EQ(errors.texts.size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(shownText(), QStringLiteral("soon"));
        EXPECT_EQ(grid.currentIndex(), day);
        press(Qt::Key_Escape);
        EXPECT_EQ(cell(1, "day"), QString());
    }
}

// Ctrl+V on a cell that is not being typed into pastes into it as typing would: the cell opens
// with the clipboard's first line in place of its value, and the text goes through the same
// checks when it is handed over (a number the column cannot read is refused, named, and kept).
// A cell whose row cannot change (the data set's guard refuses the edit, as a window in 浏览
// does) opens neither for a paste nor for a typed key: it takes no typing at all.
TEST_F(GridOnWindow, PasteGoesIntoACellAsTypingWouldAndARefusedRowTakesNone)
{
    const auto pasteInto = [this](int row, const char *field, const QString &clip) {
        QApplication::clipboard()->setText(clip);
        clickCell(row, field);
        ASSERT_EQ(QApplication::focusWidget(), &grid);
        press(Qt::Key_V, Qt::ControlModifier);
    };
    pasteInto(0, "qty", QStringLiteral("42\n"));
    EXPECT_EQ(shownText(), QStringLiteral("42")) << "the cell is open with the pasted text";
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 42);
    EXPECT_EQ(cell(0, "qty"), QStringLiteral("42"));

    pasteInto(1, "name", QStringLiteral("赵六"));
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(1, "name"), QStringLiteral("赵六"));

    {
        ShownErrors errors;
        pasteInto(2, "qty", QStringLiteral("4x2"));
        press(Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(errors.texts.size(), 1);
        EXPECT_TRUE(errors.texts[0].startsWith(QStringLiteral("数量："))) << errors.texts[0].toStdString();
        EXPECT_EQ(shownText(), QStringLiteral("4x2")) << "a refused paste stays in the cell";
        EXPECT_EQ(cell(2, "qty"), QStringLiteral("5"));
        press(Qt::Key_Escape);
    }
    ds.checkBrowseMode();

    ds.hooks.beforeEdit = [](ClientDataSet &) { abortSilently(); };
    pasteInto(0, "qty", QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "a refused row opened for the paste";
    typeKeys(QStringLiteral("9"));
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "a refused row opened for a key";
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(grid.model()->index(0, grid.columnOfField("qty"))).center());
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "a refused row opened for a double-click";
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(cell(0, "qty"), QStringLiteral("42"));
    EXPECT_EQ(exits, 0);
}

// A grid whose footer of three lines decides whether the last rows fit settles at every
// height: it lays itself out once, not forever (a grid that hid and showed its scroll bar in
// turn kept the program busy and hid its last rows), and its scroll bar, whole beside the
// footer, reaches the last row.
TEST_F(GridFixture, AGridWithATallFooterSettlesAtEveryHeightAndScrollsToItsLastRow)
{
    // A grid that never settles never returns: the watchdog fails the run instead of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
            std::fprintf(stderr, "a grid with a tall footer never settled\n");
            std::_Exit(1);
        }
    });
    for (int i = 0; i < 16; ++i)
        ds.appendRecord({Variant(QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0'))), Variant(QStringLiteral("员工")),
                         Variant(i), Variant(1.0), Variant::null(), Variant(false)});
    grid.setFooterRowCount(3);
    grid.setFooter(grid.columnOfField("code"), FooterKind::Count);
    grid.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QScrollBar *bar = grid.verticalScrollBar();
    int changes = 0;
    QObject::connect(bar, &QScrollBar::rangeChanged, [&] { ++changes; });
    QStringList busy, unreachable;
    for (int height = 200; height <= 600; height += 5) {
        grid.resize(600, height);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        changes = 0;
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        if (changes > 0)
            busy << QString::number(height);
        // At the end of its scroll bar the last row shows whole above the footer.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QRect last = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 0));
        if (!last.isValid() || last.bottom() > grid.viewport()->height() || (bar->maximum() > 0 && !bar->isVisible()))
            unreachable << QString::number(height);
        // The footer lies beside the scroll bar: the bar's lower end is not under it.
        if (bar->isVisible() && grid.childAt(bar->mapTo(&grid, QPoint(bar->width() / 2, bar->height() - 3))) != bar)
            unreachable << QString::number(height) + QStringLiteral(" (under the footer)");
        bar->setValue(0);
    }
    {
        const std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    EXPECT_TRUE(busy.isEmpty()) << "still laying out at heights " << busy.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(unreachable.isEmpty()) << "last row or the scroll bar's end out of reach at heights " << unreachable.join(QLatin1Char(',')).toStdString();
}
