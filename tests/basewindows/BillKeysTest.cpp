// Where the keys are once a bill of the product begins 新增 or 修改: every master-detail bill the
// product's modules register, found from their window classes, each command by its tool
// button and by its Alt+letter.
#include "ModuleWindowTest.h"

#include "BillBaseFm.h"
#include "MdBillBaseFm.h"

#include "ClassRegistry.h"
#include "DataGrid.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// The windows the product registers deriving from `Base` (the master-detail bill, the list
// window), by class name: every window class of its modules.
template <class Base>
QStringList productClasses()
{
    for (const QString &file : QStringLiteral(PRODUCT_MODULE_FILES).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        EXPECT_TRUE(moduleLoaded(file.toUtf8().constData()));
    QStringList classes;
    for (const QString &name : ClassRegistry::Names()) {
        std::unique_ptr<QWidget> window(ClassRegistry::Find(name)->createInstance(nullptr));
        if (qobject_cast<Base *>(window.get()))
            classes << name;
    }
    classes.sort();
    return classes;
}

// The editable text a box shows (its line's, for a spin or date box and a list typed into).
QLineEdit *lineOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line;
    if (qobject_cast<QAbstractSpinBox *>(box) || qobject_cast<QComboBox *>(box))
        return box->findChild<QLineEdit *>();
    return nullptr;
}

// The clerk's boxes of a bill's part, in tab order: a line, a number, a date or a list typed into,
// none that only shows; never a button, a tick box or an option.
QList<QWidget *> typingBoxes(QWidget *window)
{
    QList<QWidget *> boxes;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || w->focusProxy() || qobject_cast<QAbstractButton *>(w))
            continue;
        auto *spin = qobject_cast<QAbstractSpinBox *>(w);
        auto *combo = qobject_cast<QComboBox *>(w);
        auto *line = qobject_cast<QLineEdit *>(w);
        const bool inner = line && (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget()));
        if ((line && !inner && !line->isReadOnly()) || (spin && !spin->isReadOnly()) || (combo && combo->isEditable())
            || qobject_cast<plat::DataGrid *>(w))
            boxes << w;
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w); memo && !memo->isReadOnly())
            boxes << w;
    }
    return boxes;
}

// The letter a command's caption marks for Alt ("&A新增": A).
Qt::Key mnemonic(const QAction *command)
{
    const qsizetype at = command->text().indexOf(QLatin1Char('&'));
    EXPECT_GE(at, 0) << command->text().toStdString() << " has no Alt+letter";
    return at < 0 ? Qt::Key_unknown : Qt::Key(command->text().at(at + 1).toUpper().unicode());
}

bool holdsKeys(QWidget *box)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus) || focus->focusProxy() == box);
}

QString named(QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() + QStringLiteral(" \"")
           + (lineOf(w) ? lineOf(w)->text() : QString()) + QLatin1Char('"');
}

} // namespace

class BillKeysTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        logOnStartedStockSystem();
        previous = plat::setModalHandler([this](const plat::ModalRequest &req, QVariant *) {
            asked << req.caption + QLatin1Char(' ') + req.text;
            editors += req.kind == plat::ModalRequest::Dialog;
            return answer;
        });
    }
    void TearDown() override
    {
        plat::setModalHandler(previous);
        ModuleWindowTest::TearDown();
    }
    plat::ModalHandler previous;
    QStringList asked; // what the commands asked, each answered with `answer`
    int answer = plat::IdCancel;
    int editors = 0; // the windows run modally (editors, dialogs) so far
};

// 新增 and 修改 give the keys to the first box of the bill's header that takes typing, its text selected, by the
// tool button and by the Alt+letter alike, wherever the keys were while the bill was browsed
// (here in its lines, by Tab): the "5" typed next is in that box, never lost. A box the clerk
// clicked into before 修改 keeps them. A 新增 that ends without an edit (a count saved as it is
// made, here after its question answered 取消) moves nothing.
TEST_F(BillKeysTest, ANewOrChangedBillHasTheKeysInItsFirstBoxThatTakesTyping)
{
    const QStringList bills = productClasses<TMdFmBaseBill>();
    ASSERT_FALSE(bills.isEmpty()) << "the product registers no master-detail bill";
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    int newsChecked = 0;
    for (const QString &name : bills) {
        SCOPED_TRACE(name.toStdString());
        auto *w = open<TMdFmBaseBill>(name);
        ASSERT_TRUE(w);
        w->resize(1000, 700);
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // A bill of its own to change, current.
        exec(QStringLiteral("insert into %1(BillNo,FDate,bTrans) values('TK01','%2',0)").arg(w->FTableName, today));
        ASSERT_TRUE(w->ActRefresh->execute());
        ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TK01"))));
        flushEvents();

        struct Road
        {
            const char *name;
            bool isNew;
            std::function<void()> press;
        };
        const Road roads[] = {
            {"N新增 by the mouse", true, [&] { QTest::mouseClick(w->MdToolBar->widgetForAction(w->ActNew), Qt::LeftButton); }},
            {"its Alt+letter", true, [&] { altKey(w, mnemonic(w->ActNew)); }},
            {"E修改 by the mouse", false, [&] { QTest::mouseClick(w->MdToolBar->widgetForAction(w->ActEdit), Qt::LeftButton); }},
            {"its Alt+letter", false, [&] { altKey(w, mnemonic(w->ActEdit)); }},
        };
        for (const auto &[road, isNew, command] : roads) {
            SCOPED_TRACE(road);
            // Browsing, the clerk went into the bill's lines by Tab.
            if (!w->FDetailGrids.isEmpty() && w->FDetailGrids.first()->isVisible())
                w->FDetailGrids.first()->setFocus(Qt::TabFocusReason);
            asked.clear();
            answer = plat::IdCancel;
            command();
            flushEvents();
            if (w->FBillState == EmBrowse) {
                EXPECT_TRUE(isNew && !asked.isEmpty()) << "the command began no edit and asked nothing";
                continue;
            }
            newsChecked += isNew;
            const QList<QWidget *> boxes = typingBoxes(w->PanelMaster);
            ASSERT_FALSE(boxes.isEmpty()) << "a bill being changed offers no box in its header";
            QWidget *first = boxes.first();
            EXPECT_TRUE(holdsKeys(first)) << "the keys are in " << named(QApplication::focusWidget()).toStdString()
                                          << ", not in " << named(first).toStdString();
            QLineEdit *line = lineOf(first);
            ASSERT_TRUE(line) << named(first).toStdString() << " shows no text";
            if (holdsKeys(first)) {
                EXPECT_EQ(line->selectedText(), line->text()) << "the box's text is selected";
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
                EXPECT_EQ(line->text(), QStringLiteral("5")) << "the key typed replaced the box's text";
            }
            answer = plat::IdYes;
            ASSERT_TRUE(w->ActCancel->execute());
            flushEvents();
            ASSERT_EQ(w->FBillState, EmBrowse);
            ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TK01"))));
        }

        // The clerk's click chose a box while browsing: 修改 leaves the keys there.
        const QList<QWidget *> boxes = typingBoxes(w->PanelMaster);
        auto last = std::find_if(boxes.rbegin(), boxes.rend(), [](QWidget *b) { return lineOf(b) && !qobject_cast<plat::DataGrid *>(b); });
        ASSERT_NE(last, boxes.rend());
        QWidget *clicked = *last;
        QTest::mouseClick(lineOf(clicked), Qt::LeftButton);
        ASSERT_TRUE(holdsKeys(clicked));
        answer = plat::IdCancel;
        altKey(w, mnemonic(w->ActEdit));
        flushEvents();
        ASSERT_NE(w->FBillState, EmBrowse);
        EXPECT_TRUE(holdsKeys(clicked)) << "the keys are in " << named(QApplication::focusWidget()).toStdString()
                                        << ", not in the box clicked, " << named(clicked).toStdString();
        answer = plat::IdYes;
        ASSERT_TRUE(w->ActCancel->execute());
        flushEvents();
    }
    EXPECT_GT(newsChecked, 0) << "no 新增 began an edit";
}

// A list window whose 新增 or 修改 changes its record in place (no editor of its own: 员工提成计算's
// 修改, 砼泵管件's 新增) has the keys in that record's row, at its first cell that takes typing,
// never on the option or the find box that held them; a window whose command opened an editor
// leaves them to it. Every list window of the product, each command by its tool button and its
// Alt+letter, every question and editor answered 取消.
TEST_F(BillKeysTest, AListWindowChangingItsRecordInPlaceHasTheKeysInItsRow)
{
    const QStringList lists = productClasses<TFmBillBaseFmEx>();
    ASSERT_FALSE(lists.isEmpty());
    QStringList inPlace;
    for (const QString &name : lists) {
        SCOPED_TRACE(name.toStdString());
        auto *w = open<TFmBillBaseFmEx>(name);
        ASSERT_TRUE(w);
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        for (QAction *command : {static_cast<QAction *>(w->ActNew), static_cast<QAction *>(w->ActEdit)}) {
            for (const bool byMouse : {true, false}) {
                SCOPED_TRACE(command->text().toStdString() + (byMouse ? " by the mouse" : " by its Alt+letter"));
                if (!command->isVisible() || !command->isEnabled() || !w->ToolBar1->widgetForAction(command))
                    continue;
                answer = plat::IdCancel;
                const int editorsBefore = editors;
                if (byMouse)
                    QTest::mouseClick(w->ToolBar1->widgetForAction(command), Qt::LeftButton);
                else
                    altKey(w, mnemonic(command));
                flushEvents();
                if (editors != editorsBefore) { // an editor had the record: its own test's matter
                    if (w->AdsMain->state() != plat::DataSetState::Browse)
                        w->AdsMain->cancel();
                    shell->mode = EmBrowse;
                    continue;
                }
                if (w->AdsMain->state() == plat::DataSetState::Browse)
                    continue; // the command was refused
                inPlace << name + QLatin1Char(' ') + command->text();
                plat::DataGrid *grid = nullptr;
                for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
                    if (!grid && g->dataSet() == w->AdsMain && g->isVisible())
                        grid = g;
                ASSERT_TRUE(grid) << "the record is changed in no grid";
                EXPECT_TRUE(holdsKeys(grid)) << "the keys are in " << named(QApplication::focusWidget()).toStdString();
                const QModelIndex cell = grid->currentIndex();
                EXPECT_TRUE(cell.isValid() && (grid->model()->flags(cell) & Qt::ItemIsEditable)) << "the cell takes typing";
                for (int place = 0; cell.isValid() && place < grid->horizontalHeader()->visualIndex(cell.column()); ++place) {
                    const int column = grid->horizontalHeader()->logicalIndex(place);
                    EXPECT_TRUE(grid->isColumnHidden(column) || !(grid->model()->flags(grid->model()->index(cell.row(), column)) & Qt::ItemIsEditable))
                        << "column " << column << " before it takes typing";
                }
                answer = plat::IdYes;
                w->AdsMain->cancel();
                flushEvents();
            }
        }
        w->close();
    }
    EXPECT_FALSE(inPlace.isEmpty()) << "no list window changes its record in place";
    qInfo().noquote() << "changed in place:" << inPlace.join(QStringLiteral(", "));
}
