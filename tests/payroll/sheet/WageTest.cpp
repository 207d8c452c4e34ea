// The pay sheet against the stand-in server: the month's rows and columns, typing an entered
// item and calculating, the save before a filter change, the calculation on close, a closed
// month that edits nothing, deleting marked persons, the cell colours, the saved column
// layout, the finder's keys and the printed page.
#include "PayrollFixture.h"

#include "sheet/BatchEdit.h"
#include "sheet/Wage.h"

#include "DataGrid.h"
#include "GridFindDialog.h"
#include "Environment.h"
#include "IniFile.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Helpers shared by the tests below. Each opens its own sheet, moves the sheet's current row or
// reads the server directly, and leaves assertions on the server to the fixture's stored(), rows()
// and exec().
class WageTest : public PayrollFixture
{
protected:
    // Builds the sheet through the class registry by its class name, prepares it for the fixture's
    // month (closed true makes the month read-only), shows it and flushes events so the first load
    // has finished before any assertion.
    TFmWage *openSheet(bool closed = false)
    {
        auto *w = qobject_cast<TFmWage *>(ClassRegistry::Find(QStringLiteral("TFmWage"))->createInstance(nullptr));
        // Kept as a guarded pointer, so a sheet that is deleted when it closes leaves a null entry
        // rather than a dangling one.
        windows << QPointer<plat::Form>(w);
        // prepare runs before show, so the month and its closed state are set by the time the
        // window first appears.
        w->prepare(QString::fromLatin1(kMonth), 0, closed);
        w->show();
        flushEvents();
        return w;
    }
    // One row change on the sheet's dataset: locate the person, edit, set the item, post. The
    // value is only posted to the sheet, not saved to the server. ASSERT_TRUE here returns only
    // from this helper, and the calling test goes on.
    void typeItem(TFmWage *w, const QString &empid, const char *field, double value)
    {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(empid)));
        w->AdsMain->edit();
        w->AdsMain->setValue(QLatin1String(field), plat::Variant(value));
        w->AdsMain->post();
    }
    // Finds a pop-up menu entry by its exact text. On a miss it records a non-fatal failure and
    // returns a fresh action owned by the window, so the caller's trigger() does nothing instead
    // of crashing.
    static QAction *popupEntry(TFmWage *w, const char *text)
    {
        for (QAction *a : w->PopupMenu->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        ADD_FAILURE() << "no pop-up entry " << text;
        return new QAction(w);
    }
    // Moves the sheet's current record to the person and turns its record number into a model row.
    // recNo counts from 1 (first() gives 1 in the finder test), so record 1 is row 0. Callers must
    // allow for the current row moving.
    int rowOf(TFmWage *w, const char *empid)
    {
        EXPECT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QLatin1String(empid))));
        return w->AdsMain->recNo() - 1;
    }
    // Reads the persons left on the server for the month the sheet shows (202403), independent of
    // what the sheet still holds in memory.
    QStringList sheetIds()
    {
        return rows(QStringLiteral("select Empid from wage where WageYm='202403' order by Empid"));
    }
};

// The clock fixed at a day for one test.
struct FixedToday
{
    // Replaces the clock source with one that returns 10:00 on the given day. The destructor
    // restores an empty source, so an instance declared at the top of a test covers every clock
    // read in that test.
    explicit FixedToday(QDate d) { plat::Clock::setSource([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedToday() { plat::Clock::setSource({}); }
};

TEST_F(WageTest, TheSheetShowsTheMonthWithItemColumnsCaptionsAndTotals)
{
    // T03 is marked as having left, so the default person-type filter shows only 2 of the 3
    // fixture persons.
    exec(QStringLiteral("update employees set RYLB='离职' where EmpId='T03'"));
    TFmWage *w = openSheet();
    EXPECT_EQ(w->AdsMain->recordCount(), 2) << "active employees at start";
    EXPECT_EQ(w->lbMonth->text(), QStringLiteral("工资年月:202403"));
    plat::DataGrid *g = w->DbgMain;
    const int basic = g->columnOfField(QStringLiteral("A01"));
    const int net = g->columnOfField(QStringLiteral("A07"));
    ASSERT_GE(basic, 0);
    ASSERT_GE(net, 0);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("A01")).displayLabel(), QStringLiteral("基本工资"));
    EXPECT_FALSE(g->column(basic).readOnly) << "entered item";
    EXPECT_TRUE(g->column(net).readOnly) << "formula item";
    // The footer sums A01 over the visible rows only, so it is 8000 with T03 filtered out.
    EXPECT_DOUBLE_EQ(g->footerValue(basic), 8000.0);
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("Empid"))), QStringLiteral("合计:"));

    // Widening the filter takes effect only after DoOpenDb(false) reads the month again; after
    // that all 3 persons show.
    w->cmbRylb->setCurrentIndex(0); // every person type
    ASSERT_TRUE(w->DoOpenDb(false));
    EXPECT_EQ(w->AdsMain->recordCount(), 3);
}

// Every visible column of the sheet's own (the pay row's and the person's) is headed by its
// caption, never by its field name; items take theirs from the item window.
TEST_F(WageTest, TheSheetOpensMaximised)
{
    TFmWage *w = openSheet();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
}

TEST_F(WageTest, EveryVisibleColumnHasACaption)
{
    TFmWage *w = openSheet();
    plat::DataGrid *g = w->DbgMain;
    // Reads the header through the model, which is what the user sees, rather than any caption
    // stored on the column object.
    auto shown = [g](int col) { return g->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(); };
    struct Case
    {
        const char *field;
        const char *title;
    };
    const Case cases[] = {{"zj", "职级"}, {"pyrq", "聘用日期"}, {"lzrq", "离职日期"}, {"rylb", "人员类别"},
                          {"EmpcName", "姓名"}, {"Empid", "员工编号"}, {"A01", "基本工资"}};
    for (const Case &c : cases) {
        const int col = g->columnOfField(QLatin1String(c.field));
        ASSERT_GE(col, 0) << c.field;
        EXPECT_EQ(shown(col), QString::fromUtf8(c.title)) << c.field;
    }
    // Checks every remaining column: a visible column fails if its header is empty or equals its
    // field name, ignoring case. Hidden columns pass because of the visible && part.
    for (int col = 0; col < g->columnCount(); ++col) {
        // Any field name beginning with A is skipped, not only item columns.
        if (g->column(col).fieldName.startsWith(u'A'))
            continue; // the fixture's items
        const QString title = shown(col);
        EXPECT_FALSE(g->column(col).visible && (title.isEmpty() || title.compare(g->column(col).fieldName, Qt::CaseInsensitive) == 0))
            << "column " << g->column(col).fieldName.toStdString() << " is headed by its field name";
    }
}

TEST_F(WageTest, TypedItemsAreCalculatedAndSavedByTheFullRun)
{
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T02"), "A02", 1500);
    // Posting a typed item sets the modified flag. Only a calculation clears it.
    EXPECT_TRUE(w->modifiedFlag());
    ASSERT_TRUE(w->ActCalcAll->execute());
    EXPECT_FALSE(w->modifiedFlag());
    // The expected figures agree with the net being pay less tax: 4500.00 − 30.00 = 4470.00. T01,
    // left untouched, is still calculated and saved by the same run.
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02,A03,A06,A07")), QStringLiteral("1500.00|4500.00|30.00|4470.00"));
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A07")), QStringLiteral("5945.00"));
    // A change count of zero shows nothing is left cached after the save.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    EXPECT_EQ(parser.CurrentPeriod(), QStringLiteral("202403")); // the sheet's month
}

TEST_F(WageTest, AFilterChangeSavesTheEditsFirstAndARefusedSaveKeepsThem)
{
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T01"), "A02", 10);
    // Reloading saves pending edits first, which is why 10.00 reaches the server.
    ASSERT_TRUE(w->DoOpenDb(false));
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QStringLiteral("10.00"));

    typeItem(w, QStringLiteral("T01"), "A02", 20);
    // The server row now differs from what the sheet read, so the next save is refused.
    exec(QStringLiteral("update wage set A02=99 where Empid='T01'")); // changed behind the sheet's back
    dialogs.expectMessage(QString()); // the server's refusal
    // A refused save stops the reload: DoOpenDb returns false, and the typed 20 stays as one
    // cached change.
    EXPECT_FALSE(w->DoOpenDb(false));
    EXPECT_EQ(w->AdsMain->changeCount(), 1);
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("A02")).asFloat(), 20.0);
}

TEST_F(WageTest, ClosingWithEditsCalculatesAndARefusedSaveKeepsTheWindowOpen)
{
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T01"), "A02", 0);
    exec(QStringLiteral("update wage set A02=99 where Empid='T01'"));
    dialogs.expectMessage(QString());
    // Closing with edits calculates and saves. A refused save makes close() return false and keeps
    // the modified flag.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->modifiedFlag());

    // Putting back the value the sheet read lets the same pending edit save, and the close then
    // succeeds. A02 at 0 gives T01 an A03 of 5300.00.
    exec(QStringLiteral("update wage set A02=1000 where Empid='T01'")); // as the sheet read it
    EXPECT_TRUE(w->close());
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02,A03")), QStringLiteral("0.00|5300.00"));
}

// A value still being typed into a cell when the sheet is closed is the sheet's: X退出 (Alt+X)
// and the title bar's close both take it, calculate and save it.
TEST_F(WageTest, ClosingTakesTheValueStillBeingTyped)
{
    // The two ways of closing, each run against a freshly opened sheet.
    const std::pair<const char *, std::function<void(TFmWage *)>> roads[] = {
        {"X退出", [](TFmWage *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier); }},
        {"title bar", [](TFmWage *w) { w->close(); }},
    };
    for (const auto &[road, close] : roads) {
        SCOPED_TRACE(road);
        // Resets T01's bonus on each pass, so 450 can only come from the keys typed in that pass.
        exec(QStringLiteral("update wage set A02=400 where Empid='T01' and WageYm='202403'"));
        TFmWage *w = openSheet();
        QApplication::setActiveWindow(w);
        const QModelIndex at = w->DbgMain->model()->index(rowOf(w, "T01"), w->DbgMain->columnOfField(QStringLiteral("A02")));
        // Scrolled into view first so visualRect gives a point the click can actually hit.
        static_cast<QAbstractItemView *>(w->DbgMain)->scrollTo(at);
        QTest::mouseClick(w->DbgMain->viewport(), Qt::LeftButton, {}, w->DbgMain->visualRect(at).center());
        for (const char *key : {"4", "5", "0"}) // the first key opens the cell's editor, the next go to it
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(key));
        // Focus inside the viewport means the editor is still open, so the 450 has not yet been
        // committed to the dataset when close runs.
        ASSERT_TRUE(w->DbgMain->viewport()->isAncestorOf(QApplication::focusWidget())) << "the cell is being typed";
        // close() may delete the sheet, so it is watched through a QPointer and treated as closed
        // when either deleted or hidden.
        const QPointer<TFmWage> alive(w);
        close(w);
        flushEvents();
        EXPECT_TRUE(!alive || !alive->isVisible()) << "the sheet closed";
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QStringLiteral("450.00"));
    }
}

TEST_F(WageTest, TheLockedFullRunCalculatesEveryRowOfASortedFilteredSheetAndSaysHowMany)
{
    // Sorting on A07 and filtering to one person leave only one visible row, yet the run must
    // still calculate all 3 persons and report 3.
    TFmWage *w = openSheet();
    // A title click's sort on a formula column, and the finder narrowing to one person.
    w->AdsMain->setIndexFieldNames(QStringLiteral("A07"), QStringLiteral("A07"));
    w->edFind->setText(QStringLiteral("李二"));
    w->Find();
    ASSERT_EQ(w->AdsMain->recordCount(), 1);
    bool panelEnabled = true;
    bool busy = false;
    // Looked at while the run lets pending events through.
    QTimer::singleShot(0, w, [&] {
        panelEnabled = w->PanelBottom->isEnabled();
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    ASSERT_TRUE(w->ActCalcAll->execute());
    EXPECT_FALSE(panelEnabled);
    EXPECT_TRUE(busy);
    // After the run the panel is enabled again and the override cursor is removed, even though
    // both changed during it.
    EXPECT_TRUE(w->PanelBottom->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(rows(QStringLiteral("select Empid,A07 from wage where WageYm='202403' order by Empid")),
              (QStringList{QStringLiteral("T01|5945"), QStringLiteral("T02|3200"), QStringLiteral("T03|9655")}));
    EXPECT_EQ(w->lbStatus->text(), QStringLiteral("计算完毕:共计算3人的工资"));
}

TEST_F(WageTest, AFullRunKeepsTheTitleClickSortOnScreen)
{
    // T02's basic pay is lowered on the server before opening, so after the run T02 has the lowest
    // net pay: 1200, against 5945 for T01 and 9655 for T03.
    exec(QStringLiteral("update wage set A01=1000 where Empid='T02'"));
    TFmWage *w = openSheet();
    const int col = w->DbgMain->columnOfField(QStringLiteral("A07"));
    ASSERT_GE(col, 0);
    // a click on the net pay's title: lowest first
    static_cast<QAbstractItemView *>(w->DbgMain)->scrollTo(w->DbgMain->model()->index(0, col));
    const QHeaderView *h = w->DbgMain->horizontalHeader();
    // Clicks 5 pixels inside the left edge of the A07 section, at half the header's height. The
    // scrollTo above makes sure that section is on screen.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
    ASSERT_EQ(w->DbgMain->sortColumn(), col) << h->sectionViewportPosition(col);
    ASSERT_TRUE(w->ActCalcAll->execute());
    flushEvents();
    // net pay 1200 (T02, basic pay lowered behind the sheet), 5945 (T01), 9655 (T03)
    const int id = w->DbgMain->columnOfField(QStringLiteral("Empid"));
    QStringList shown;
    for (int r = 0; r < 3; ++r)
        shown << w->DbgMain->model()->index(r, id).data().toString();
    // Ascending by net pay gives 1200, 5945, 9655, so the order is T02, T01, T03. The rows are
    // read back after the run to show the sort survived the reload.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("T02"), QStringLiteral("T01"), QStringLiteral("T03")}));
    EXPECT_EQ(w->DbgMain->sortColumn(), col);
    EXPECT_EQ(w->DbgMain->sortOrder(), Qt::AscendingOrder);
}

TEST_F(WageTest, ReloadingActionsAskTheSaveQuestionFirst)
{
    struct Case
    {
        int answer;
        const char *stored; // T01's bonus on the server afterwards
        const char *shown;  // in the sheet
        const char *net;    // T01's net pay once the sheet is closed
    };
    // Whatever the answer, the flag stays until a calculation: closing calculates.
    const Case cases[] = {
        {plat::IdCancel, "1000.00", "4321", "5945.00"},
        {plat::IdNo, "1000.00", "1000", "5945.00"},
        {plat::IdYes, "4321.00", "4321", "8791.80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Resets the bonus and clears A07 on every pass, so the net checked at the end comes only
        // from the calculation done when the sheet closes.
        exec(QStringLiteral("update wage set A02=1000,A07=null where Empid='T01'"));
        TFmWage *w = openSheet();
        typeItem(w, QStringLiteral("T01"), "A02", 4321);
        dialogs.expectMessage(QStringLiteral("工资数据已修改,是否保存?"), c.answer);
        popupEntry(w, "刷新")->trigger();
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QLatin1String(c.stored));
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
        EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("A02")).asString(), QLatin1String(c.shown));
        EXPECT_TRUE(w->modifiedFlag());
        // Drops any change still cached (the Cancel case), so the close calculates from 1000 and
        // T01's net stays 5945.00. In the Yes case the saved 4321 gives 8791.80.
        w->AdsMain->cancelUpdates();
        EXPECT_TRUE(w->close());
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A07")), QLatin1String(c.net));
    }
    // Adding persons and the batch editor read the sheet again too: Cancel opens neither.
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T01"), "A02", 5555);
    dialogs.expectMessage(QStringLiteral("工资数据已修改,是否保存?"), plat::IdCancel);
    // With Cancel, execute() still reports success, but no window opens. The one cached change and
    // the modified flag survive both actions.
    ASSERT_TRUE(w->ActAddPer->execute());
    dialogs.expectMessage(QStringLiteral("工资数据已修改,是否保存?"), plat::IdCancel);
    ASSERT_TRUE(w->ActBatchOp->execute());
    EXPECT_TRUE(w->modifiedFlag());
    EXPECT_EQ(w->AdsMain->changeCount(), 1);
    w->AdsMain->cancelUpdates();
}

// Fills the batch window to set 奖金 (A02) of T01 to the value typed key by key.
static void setA02OfT01(TFmBatchEdit *b, const QString &typed)
{
    // Picks A02 by its position in the batch window's item list, so the combo box and itemColumns
    // must be in the same order.
    b->cmbFieldName->setCurrentIndex(b->itemColumns.indexOf(QStringLiteral("A02")));
    b->methods[0]->setChecked(true);
    b->cmbOp->setCurrentIndex(0); // 置数
    // Typed key by key rather than set as text, so any per-key filtering of the value field takes
    // effect.
    QTest::keyClicks(b->edVal, typed);
    b->lst1->addItems({QStringLiteral("T01-张一")});
    b->moveRight(true);
}

TEST_F(WageTest, ABatchWindowClosedByItsTitleBarLeavesTheServersRowsOnTheSheetForTheNextRun)
{
    TFmWage *w = openSheet();
    // The handler runs when the batch window opens. OK applies the change on the server, and the
    // title-bar close then ends the dialog with Cancel.
    dialogs.expectDialog(QStringLiteral("TFmBatchEdit"), [&](QWidget *dlg) {
        auto *b = qobject_cast<TFmBatchEdit *>(dlg);
        if (!b)
            return int(plat::mrCancel);
        setA02OfT01(b, QStringLiteral("2222"));
        dialogs.expectMessage(QStringLiteral("批量修改完毕."));
        b->BtnOk->click();
        b->close(); // the title bar's close button
        return int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActBatchOp->execute());
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QStringLiteral("2222.00"));
    // the sheet shows the server's row at once, painted in the grid
    const int row = rowOf(w, "T01");
    const int col = w->DbgMain->columnOfField(QStringLiteral("A02"));
    ASSERT_GE(col, 0);
    // The grid already shows the server's 2222 (formatted 2,222.00) without a reload. The modified
    // flag stays set, so the next full run calculates that row: A03 becomes 7522.00.
    EXPECT_EQ(w->DbgMain->model()->index(row, col).data().toString(), QStringLiteral("2,222.00"));
    EXPECT_TRUE(w->modifiedFlag());
    ASSERT_TRUE(w->ActCalcAll->execute());
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02,A03")), QStringLiteral("2222.00|7522.00"));
}

TEST_F(WageTest, TheBatchValueIsTakenAsTypedOrRefusedWhole)
{
    // "1e20" typed key by key must not lose its "e" and set 120.
    TFmWage *w = openSheet();
    dialogs.expectDialog(QStringLiteral("TFmBatchEdit"), [&](QWidget *dlg) {
        auto *b = qobject_cast<TFmBatchEdit *>(dlg);
        if (!b)
            return int(plat::mrCancel);
        setA02OfT01(b, QStringLiteral("1e20"));
        // The value field must keep all four typed characters.
        EXPECT_EQ(b->edVal->text(), QStringLiteral("1e20"));
        // The whole value is refused with a message, and nothing reaches the server: T01's A02
        // stays at its original 1000.00.
        dialogs.expectMessage(QStringLiteral("赋值：“1e20”不是有效的数值"));
        b->BtnOk->click();
        return int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActBatchOp->execute());
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QStringLiteral("1000.00"));
}

// A bonus its item cannot hold is refused in its cell as the cell is left, whatever the clerk
// did next (the finder, the person-type list, the calculation): said once, naming the item,
// the keys in the cell with the text selected, and nothing painted is worked out from it (the
// pay, the tax and the net of the row and the totals below stay as they were).
TEST_F(WageTest, AValueTooLargeForItsItemIsRefusedInItsCellAndNothingIsPaintedFromIt)
{
    TFmWage *w = openSheet();
    QApplication::setActiveWindow(w);
    plat::DataGrid *g = w->DbgMain;
    const plat::Field &bonus = w->AdsMain->fieldByName(QStringLiteral("A02"));
    const QString typed = QStringLiteral("123456789012345");
    // The number of integer digits the message names is the field's precision less its scale. For
    // example, precision 12 with scale 2 would allow 10 digits, and the 15 typed here are too
    // many.
    const QString message = QStringLiteral("[奖金]的值%1太大,不能保存:该项目最多%2位整数.").arg(typed).arg(bonus.precision() - bonus.scale());
    const int row = rowOf(w, "T01");
    // Collects T01's cell text and the footer text for the bonus, the pay and the net columns.
    // Comparing against this snapshot shows nothing was recalculated from the refused value.
    const auto painted = [&] {
        QStringList out;
        for (const char *f : {"A02", "A03", "A05", "A06", "A07"}) {
            const int col = g->columnOfField(QLatin1String(f));
            out << g->model()->index(row, col).data().toString() << g->footerText(col);
        }
        return out;
    };
    const QStringList before = painted();
    ASSERT_FALSE(before.isEmpty());

    struct Road
    {
        const char *name;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"a click into 查找", [&] { QTest::mouseClick(w->edFind, Qt::LeftButton); }},
        {"a click on the 人员类型 list", [&] { QTest::mouseClick(w->cmbRylb, Qt::LeftButton); }},
        {"C计算工资", [&] { w->ActCalcAll->execute(); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // On each pass the cell is opened with F2, all its text selected, and the too-large value
        // typed over it. The road then tries to leave the cell.
        const QModelIndex cell = g->model()->index(row, g->columnOfField(QStringLiteral("A02")));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QTest::keyClick(g->viewport(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && g->isAncestorOf(editor)) << "the cell's editor is open";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        // Errors and the message count are reset for each road, so the single error must come from
        // this road alone.
        errors.clear();
        const qsizetype messagesBefore = dialogs.messages().size();
        {
            // As on a desk: the sheet is active again only once the message is gone.
            const MessagesTakeFocus boxes(MessagesTakeFocus::ActivationBack::Later);
            road.take();
            flushEvents();
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "nothing opened over the refused cell to take the keys";
        // Closes any pop-up that did open, so a failure on one road cannot steal the keys of the
        // next.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        flushEvents();
        EXPECT_EQ(errors, QStringList{message}) << "said once, naming the item";
        EXPECT_EQ(dialogs.messages().size(), messagesBefore) << dialogs.messages().join(u'\n').toStdString();
        ASSERT_EQ(QApplication::focusWidget(), editor) << "the keys stay in the cell";
        auto *line = qobject_cast<QLineEdit *>(editor);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->selectedText(), typed) << "its text selected";
        EXPECT_EQ(painted(), before) << "nothing painted is worked out from the refused value";
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QStringLiteral("1000.00"));
        // Escape drops the typed value, so the next road starts again from 1000.
        QTest::keyClick(editor, Qt::Key_Escape); // the clerk undoes the cell
        flushEvents();
    }
    EXPECT_EQ(painted(), before);
}

TEST_F(WageTest, TheSheetsOtherActionsOpenWhatTheyName)
{
    TFmWage *w = openSheet();
    // The fixture's logon is expected to hold the right that enables the bank run.
    EXPECT_TRUE(w->ActBank->isEnabled()) << "the logon holds the bank run's right";
    ASSERT_TRUE(w->ActSearch->execute());
    // The search action opens the finder as a child of the grid, which is where it is looked up.
    auto *find = w->DbgMain->findChild<plat::GridFindDialog *>();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    find->close();

    QString opened;
    // Handlers are registered before the action runs. Each one records what opened and returns
    // Cancel.
    dialogs.expectDialog(QStringLiteral("TFmBaseRepSetEx"), [&](QWidget *dlg) {
        opened = dlg->metaObject()->className();
        return int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActReportDesign->execute());
    EXPECT_EQ(opened, QStringLiteral("TFmBaseRepSetEx"));

    QString bankCaption;
    dialogs.expectDialog(QStringLiteral("TFmWageBank"), [&](QWidget *dlg) {
        bankCaption = dlg->windowTitle();
        return int(plat::mrCancel);
    });
    popupEntry(w, "银行代发")->trigger();
    // The bank window's caption must end with the sheet's month text.
    EXPECT_TRUE(bankCaption.endsWith(QStringLiteral("工资年月:202403"))) << bankCaption.toStdString();
}

TEST_F(WageTest, AClosedMonthEditsAndCalculatesNothing)
{
    TFmWage *w = openSheet(true);
    // isVisibleTo checks visibility relative to the sheet itself, without depending on the window
    // state.
    EXPECT_TRUE(w->lbClosed->isVisibleTo(w));
    EXPECT_FALSE(w->ActCalcAll->isEnabled());
    EXPECT_FALSE(w->ActDelete->isEnabled());
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
    // The dataset itself refuses editing in a closed month, not only the disabled actions.
    EXPECT_THROW(w->AdsMain->edit(), plat::Abort);
    // Calling the handler directly bypasses the disabled action. A03 on the server must still be
    // null afterwards.
    w->ActCalcAllExecute();
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A03")), QStringLiteral("null"));
}

TEST_F(WageTest, DeleteTakesEveryMarkedPersonOffTheMonthAfterItsOwnQuestion)
{
    TFmWage *w = openSheet();
    QApplication::setActiveWindow(w);
    QList<int> marked; // found first: moving the current row clears the marks as a click does
    for (const char *id : {"T01", "T02", "T03"})
        marked << rowOf(w, id);
    QItemSelectionModel *sel = w->DbgMain->selectionModel();
    for (int row : std::as_const(marked))
        sel->select(w->DbgMain->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->DbgMain->setFocus();
    // Answers are consumed in row order: Yes, No, Yes. T01 and T03 go, and only T02 remains, both
    // on the server and in the sheet.
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdNo);
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    QTest::keyClick(w->DbgMain, Qt::Key_Delete);
    EXPECT_EQ(sheetIds(), QStringList{QStringLiteral("T02")});
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("Empid")), QStringList{QStringLiteral("T02")});

    // in the finder the key edits the text and deletes nobody
    w->edFind->setText(QStringLiteral("张"));
    w->edFind->setFocus();
    // With the caret at position 0, Delete removes the single character, leaving the finder empty.
    // No one is deleted.
    w->edFind->setCursorPosition(0);
    QTest::keyClick(w->edFind, Qt::Key_Delete);
    EXPECT_EQ(w->edFind->text(), QString());
    EXPECT_EQ(sheetIds(), QStringList{QStringLiteral("T02")});
}

TEST_F(WageTest, NamesAndEnteredItemsAreColouredByPersonTypeAndRecentDates)
{
    // Today is fixed at 2024-03-31. A hire date of 03-01 is 30 days back and 02-29 is 31, so T01
    // falls inside the recent-hire colouring and T02 just outside it.
    const FixedToday today(QDate(2024, 3, 31));
    execAll({
        QStringLiteral("update employees set RYLB='在职',PYRQ='2024-03-01',LZRQ=null where EmpId='T01'"), // hired 30 days ago
        QStringLiteral("update employees set RYLB='在职',PYRQ='2024-02-29',LZRQ=null where EmpId='T02'"), // 31 days ago
        QStringLiteral("update employees set RYLB='退休',PYRQ='2001-01-01',LZRQ='2020-06-30' where EmpId='T03'"),
    });
    TFmWage *w = openSheet();
    w->cmbRylb->setCurrentIndex(0);
    ASSERT_TRUE(w->DoOpenDb(false));
    const QAbstractItemModel *m = w->DbgMain->model();
    auto colour = [&](const char *empid, const char *field) {
        const QVariant v = m->index(rowOf(w, empid), w->DbgMain->columnOfField(QLatin1String(field))).data(Qt::ForegroundRole);
        // A cell with no foreground role keeps the grid's own colour and is reported as "grid".
        // Formula items stay that way for every person type.
        return v.isValid() ? v.value<QColor>().name() : QStringLiteral("grid");
    };
    const QString joined = QColor(0xFF, 0x00, 0x80).name(), leftLately = QColor(0xFF, 0x80, 0xC0).name();
    // name, work number, an entered item, a formula item
    const struct
    {
        const char *empid;
        QString expected[4];
    } cases[] = {
        {"T01", {joined, joined, joined, QStringLiteral("grid")}},
        {"T02", {QStringLiteral("#000000"), QStringLiteral("#000000"), QStringLiteral("#0000ff"), QStringLiteral("grid")}},
        {"T03", {QStringLiteral("#808080"), QStringLiteral("#808080"), QStringLiteral("#008000"), QStringLiteral("grid")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.empid);
        EXPECT_EQ(colour(c.empid, "EmpcName"), c.expected[0]);
        EXPECT_EQ(colour(c.empid, "EmpNo"), c.expected[1]);
        EXPECT_EQ(colour(c.empid, "A01"), c.expected[2]);
        EXPECT_EQ(colour(c.empid, "A03"), c.expected[3]);
    }

    // someone who left last week: both the name and the items in the "left lately" colour
    exec(QStringLiteral("update employees set RYLB='离职',LZRQ='2024-03-25' where EmpId='T03'"));
    ASSERT_TRUE(w->DoOpenDb(false));
    EXPECT_EQ(colour("T03", "EmpcName"), leftLately);
    EXPECT_EQ(colour("T03", "A02"), leftLately);
}

TEST_F(WageTest, TheColumnLayoutIsKeptInItsOwnFileAcrossOpenings)
{
    TFmWage *w = openSheet();
    // The file and section come from the sheet, so the test follows wherever the sheet writes its
    // layout.
    const QString file = w->layoutFile();
    const QString section = w->layoutSection();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("wageLayout.ini"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(plat::programFolder()).absolutePath());
    {
        plat::IniFile ini(file);
        ini.writeString(section, QStringLiteral("Note"), QStringLiteral("kept"));
    }
    plat::DataGrid *g = w->DbgMain;
    // Three kinds of layout change: column order, width and visibility. All must be restored by a
    // second opening.
    g->moveColumn(g->columnOfField(QStringLiteral("A02")), 0);
    g->setColumnWidth(g->columnOfField(QStringLiteral("EmpcName")), 133);
    g->setColumnVisible(g->columnOfField(QStringLiteral("zwzw")), false);
    ASSERT_TRUE(w->close());

    TFmWage *again = openSheet();
    plat::DataGrid *h = again->DbgMain;
    EXPECT_EQ(h->column(0).fieldName.toUpper(), QStringLiteral("A02"));
    EXPECT_EQ(h->columnWidth(h->columnOfField(QStringLiteral("EmpcName"))), 133);
    EXPECT_FALSE(h->isColumnVisible(h->columnOfField(QStringLiteral("zwzw"))));
    EXPECT_EQ(plat::IniFile(file).readString(section, QStringLiteral("Note")), QStringLiteral("kept"));
    // Deleted so that later tests open with the default layout.
    QFile::remove(file);
}

TEST_F(WageTest, TheFinderKeysMoveThroughTheSheetAndAltAReachesTheFinder)
{
    TFmWage *w = openSheet();
    QApplication::setActiveWindow(w);
    w->AdsMain->first();
    w->edFind->setFocus();
    // Up and down keys in the finder move the sheet's current record: from 1 to 2 and back to 1.
    QTest::keyClick(w->edFind, Qt::Key_Down);
    EXPECT_EQ(w->AdsMain->recNo(), 2);
    QTest::keyClick(w->edFind, Qt::Key_Up);
    EXPECT_EQ(w->AdsMain->recNo(), 1);

    w->DbgMain->setFocus();
    QTest::keyClick(w->DbgMain, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->edFind);
    // Alt+A only moves focus to the finder and leaves the filter box checked.
    EXPECT_TRUE(w->ckFilter->isChecked()) << "Alt+A only moves the caret";
    w->DbgMain->setFocus();
    w->ckFilter->click();
    EXPECT_EQ(QApplication::focusWidget(), w->edFind);
}

// A sheet wider than the paper prints on further pages that start again with whose figures
// they are, the department and the name (not the sheet's internal number), and its yes/no
// columns 封帐 and 停发 print as "是"/"否".
TEST_F(WageTest, FurtherPagesStartWithDepartmentAndNameAndYesNoColumnsPrintAsWords)
{
    exec(QStringLiteral("update wage set bPause=1 where Empid='T02' and WageYm='202403'"));
    // twelve more entered items with millions in them: wider than a landscape page
    struct AtEnd
    {
        std::function<void()> run;
        ~AtEnd() { run(); }
    } dropColumns{[this] {
        for (int i = 9; i <= 20; ++i) {
            QString msg;
            // Errors from the drop are collected in msg and ignored.
            calls->execMySQL(QStringLiteral("alter table wage drop column A%1").arg(i, 2, 10, QLatin1Char('0')), msg, false);
        }
    }};
    // Adds A09 to A20, zero-padded to two digits (9 becomes A09). Each gets an item row and a
    // value of 8888888.88 for the month, widening the sheet past one landscape page.
    for (int i = 9; i <= 20; ++i) {
        const QString col = QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
        QString msg;
        calls->execMySQL(QStringLiteral("alter table wage add %1 numeric(12,2)").arg(col), msg, false);
        execAll({QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,"
                                "ColumnPoint,DispEQNo,CalcEqNo,InputType,ItemType,Express,BClear,gzAccid) values "
                                "('Wage','工资','%1','补贴%1','N',12,2,%2,0,'0','G','',0,0)")
                     .arg(col)
                     .arg(i),
                 QStringLiteral("update wage set %1=8888888.88 where WageYm='202403'").arg(col)});
    }
    TFmWage *w = openSheet();
    // The two frozen columns are what the later pages are expected to repeat, except that the
    // second is replaced by the name.
    ASSERT_EQ(w->DbgMain->frozenColumns(), 2) << "the locked columns: 部门 and 编号";
    const plat::ReportDocument doc = w->printDocument();
    ASSERT_GE(doc.pages.size(), 2) << "the sheet is wider than one page";
    QStringList all;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const plat::ReportPage &page = doc.pages[p];
        // The column titles: the row of texts beside "姓名", left to right.
        const auto name = std::find_if(page.items.cbegin(), page.items.cend(),
                                       [](const plat::PlacedText &t) { return t.text == QStringLiteral("姓名"); });
        ASSERT_NE(name, page.items.cend()) << "page " << p + 1 << " has the name column";
        QList<const plat::PlacedText *> titles;
        for (const plat::PlacedText &t : page.items)
            if (!t.isLine && t.rect.y() == name->rect.y())
                titles << &t;
        std::sort(titles.begin(), titles.end(), [](auto *a, auto *b) { return a->rect.x() < b->rect.x(); });
        QStringList row;
        for (const plat::PlacedText *t : titles)
            row << t->text;
        if (p == 0)
            EXPECT_EQ(row.mid(0, 5), (QStringList{"部门", "编号", "员工编号", "工号", "姓名"}));
        else
            EXPECT_EQ(row.mid(0, 2), (QStringList{"部门", "姓名"})) << row.join(QLatin1Char('|')).toStdString();
        // Later pages must not carry the sheet's internal number column.
        if (p > 0)
            EXPECT_FALSE(row.contains(QStringLiteral("编号"))) << "page " << p + 1 << ": " << row.join(QLatin1Char('|')).toStdString();
        for (const plat::PlacedText &t : page.items)
            all << t.text;
    }
    // At least two occurrences of 张一 means the name is repeated beyond the first page.
    EXPECT_GE(all.count(QStringLiteral("张一")), 2) << "every page names the persons";
    EXPECT_TRUE(all.contains(QStringLiteral("封帐")) && all.contains(QStringLiteral("停发")));
    // Only T02 has bPause set, so exactly one 是. Three persons with two yes/no columns make 6
    // cells, and one 是 leaves at least 5 否.
    EXPECT_EQ(all.count(QStringLiteral("是")), 1) << "李二's pay is stopped";
    EXPECT_GE(all.count(QStringLiteral("否")), 5);
    EXPECT_FALSE(all.contains(QStringLiteral("True")) || all.contains(QStringLiteral("False")));
}

// The maker of a row (建立人) is the operator's name on the sheet and in its print, never the
// user id; an id no operator has stays as it is.
TEST_F(WageTest, TheRowsMakerShowsAndPrintsAsTheOperatorsName)
{
    const QString operatorName = scalar(QStringLiteral("select opername from Operator where userid=%1")
                                            .arg(QuotedStr(zentor::TestServer::demoUser())));
    // The name must exist and differ from the id, or the test could not tell display from value.
    ASSERT_FALSE(operatorName.isEmpty());
    ASSERT_NE(operatorName, zentor::TestServer::demoUser());
    execAll({QStringLiteral("update wage set Creater=%1 where Empid in ('T01','T02')").arg(QuotedStr(zentor::TestServer::demoUser())),
             QStringLiteral("update wage set Creater='nobody9' where Empid='T03'")});
    TFmWage *w = openSheet();
    const int col = w->DbgMain->columnOfField(QStringLiteral("Creater"));
    ASSERT_GE(col, 0) << "the sheet shows the maker";
    const auto cell = [&](const char *empid) { return w->DbgMain->model()->index(rowOf(w, empid), col).data().toString(); };
    EXPECT_EQ(QStringList({cell("T01"), cell("T02"), cell("T03")}).join(u'|').toStdString(),
              QStringList({operatorName, operatorName, QStringLiteral("nobody9")}).join(u'|').toStdString());
    // Only the displayed text is replaced. The current record is T03 after the last cell() call,
    // and its field still holds the raw id.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("Creater")).asString(), QStringLiteral("nobody9")) << "the value stays the id";

    const QString text = testsupport::pdfText(printedToPdf(QStringLiteral("工资.pdf"), [w] { w->ActPrintFromFile->execute(); }),
                                              {QStringLiteral("-raw")});
    EXPECT_TRUE(text.contains(QStringLiteral("建立人"))) << text.toStdString();
    // Exactly two occurrences, for T01 and T02. The unknown id for T03 prints unchanged, and the
    // demo user's id appears nowhere.
    EXPECT_EQ(text.count(operatorName), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nobody9"))) << text.toStdString();
    EXPECT_FALSE(text.contains(zentor::TestServer::demoUser())) << text.toStdString();
}

TEST_F(WageTest, ThePrintedPageCarriesTheMonthCompanyMakerAndDate)
{
    const FixedToday today(QDate(2024, 4, 2));
    // Set before the sheet opens, so the company and the maker shown in the print come from these
    // values.
    shell->logon.cCmpName = QStringLiteral("示范泵送公司");
    shell->logon.UserName = QStringLiteral("王会计");
    TFmWage *w = openSheet();
    const plat::ReportDocument doc = w->printDocument();
    ASSERT_FALSE(doc.pages.isEmpty());
    QStringList texts;
    for (const plat::PlacedText &t : doc.pages.first().items)
        texts << t.text;
    for (const QString &line : {QStringLiteral("工资管理 工资年月:202403"), QStringLiteral("单位:元"), QStringLiteral("公司:示范泵送公司"),
                                QStringLiteral("制单:王会计"), QStringLiteral("审核:        "),
                                QStringLiteral("报表日期:2024-04-02  第1页"), QStringLiteral("张一")})
        EXPECT_TRUE(texts.contains(line)) << line.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
    // A bare page-number text must be absent. The page number appears only inside the combined
    // date line.
    EXPECT_FALSE(texts.contains(QStringLiteral("第1页"))) << "the layout's own header and footer texts are cleared "
                                                             "(the page number follows the sheet's own footer)";

    QString shown;
    dialogs.expectDialog(QString(), [&](QWidget *preview) {
        shown = preview->objectName();
        return int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActPrintFromFile->execute());
    // The print action shows a preview, identified by its object name, rather than printing
    // directly.
    EXPECT_EQ(shown, QStringLiteral("ReportPreview"));
}

} // namespace
