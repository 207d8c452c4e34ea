// Picker base and query windows: choosing, cancelling, local deletes, the
// search dialog's caption, and the drill-down refusals.
#include "BaseQuery.h"
#include "BillBaseFm.h"
#include "Fixture.h"
#include "SelectBillBaseFm.h"
#include "SizePanel.h"

#include "Abort.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

class TFmTestPicker : public TSelectFmBillBaseFm
{
    Q_OBJECT
public:
    using TSelectFmBillBaseFm::TSelectFmBillBaseFm;
    // The dialog method of a picker: out-parameter only on OK.
    bool Pick(QString &id)
    {
        setDialogMode(true);
        if (showModal() != plat::mrOk)
            return false;
        id = AdsMain->fieldByName(QStringLiteral("Id")).asString();
        return true;
    }
};

class TFmTestQuery : public TBaseQueryFrm
{
    Q_OBJECT
public:
    using TBaseQueryFrm::TBaseQueryFrm;
};

using PickerTest = ShellTest;

TEST_F(PickerTest, ChooseCancelAndLocalDelete)
{
    const auto rows = textPacket({QStringLiteral("Id"), QStringLiteral("Name")},
                                 {{QStringLiteral("C1"), QStringLiteral("甲")}, {QStringLiteral("C2"), QStringLiteral("乙")}});
    plat::ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    QString id = QStringLiteral("unchanged");
    {
        auto *p = new TFmTestPicker;
        p->initialize();
        p->AdsMain->loadPacket(rows);
        dialogs.expectDialog(QStringLiteral("TFmTestPicker"), [](QWidget *w) {
            auto *pk = static_cast<TFmTestPicker *>(w);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            pk->previewKey(&esc);
            return int(plat::mrCancel);
        });
        EXPECT_FALSE(p->Pick(id));
        EXPECT_EQ(id, QStringLiteral("unchanged"));
    }
    pump();
    {
        auto *p = new TFmTestPicker;
        p->initialize();
        p->AdsMain->loadPacket(rows);
        EXPECT_EQ(p->ActExit->text(), QStringLiteral("&X选择"));
        dialogs.expectDialog(QStringLiteral("TFmTestPicker"), [this](QWidget *w) {
            auto *pk = static_cast<TFmTestPicker *>(w);
            // the guards refuse edits outside the actions
            EXPECT_FALSE(plat::guarded([&] { pk->AdsMain->edit(); }));
            // a delete removes the row from the shown list only
            shell->cf.yesNoAnswers = {6};
            pk->ActDeleteExecute();
            EXPECT_EQ(pk->AdsMain->recordCount(), 1);
            EXPECT_EQ(shell->mode, EmBrowse);
            pk->ActSearchExecute();
            EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("query:客户选择[查询]|"));
            pk->ActExit->execute();
            return int(plat::mrOk);
        });
        p->setWindowTitle(QStringLiteral("客户选择"));
        EXPECT_TRUE(p->Pick(id));
        EXPECT_EQ(id, QStringLiteral("C2"));
        EXPECT_TRUE(shell->sqls.isEmpty()); // nothing went to the server
    }
    pump();
    EXPECT_TRUE(dialogs.done());
}

TEST_F(PickerTest, QueryWindowDrillDownNeedsRows)
{
    auto *q = new TFmTestQuery;
    q->initialize();
    EXPECT_FALSE(plat::guarded([&] { q->ActViewDetailExecute(); }));
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("err:数据集没有打开!"));
    q->AdsQueryData->loadPacket(textPacket({QStringLiteral("BillNo")}, {}));
    EXPECT_FALSE(plat::guarded([&] { q->ActViewDetailExecute(); }));
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("err:查询结果为空,不能查看详细资料!"));
    q->AdsQueryData->loadPacket(textPacket({QStringLiteral("BillNo")}, {{QStringLiteral("RK01")}}));
    EXPECT_TRUE(plat::guarded([&] { q->ActViewDetailExecute(); }));
    q->setWindowTitle(QStringLiteral("入库查询"));
    q->ActExportDataExecute();
    ASSERT_EQ(shell->cf.exports.size(), 1);
    EXPECT_EQ(shell->cf.exports[0].second, QStringList{QStringLiteral("入库查询")});
    EXPECT_EQ(shell->logs.last().text, QStringLiteral("模块名：[入库查询]导出数据"));
    delete q;
}

TEST_F(PickerTest, QueryWindowTabGoesThroughTheConditionsBeforeTheButtons)
{
    auto *q = new TFmTestQuery;
    // A descendant adds its conditions and its result list after the base exists.
    auto *lay = new QHBoxLayout(q->PanelBDS);
    auto *code = new QLineEdit(q->PanelBDS);
    auto *name = new QLineEdit(q->PanelBDS);
    lay->addWidget(code);
    lay->addWidget(name);
    auto *list = new QLineEdit(q);
    q->ResultLayout->addWidget(list);
    q->initialize();
    q->show();
    code->setFocus();
    QStringList chain;
    QWidget *w = code;
    for (int i = 0; i < 6; ++i) {
        chain << (w == code ? QStringLiteral("code") : w == name ? QStringLiteral("name") : w == list ? QStringLiteral("list")
                                                                                                      : w->property("text").toString());
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(q) || !q->isAncestorOf(w));
    }
    EXPECT_EQ(chain.join(QLatin1Char(',')), QStringLiteral("code,name,Q查询,X退出,D详细资料,list"));
    EXPECT_EQ(q->TbToolOther->focusPolicy(), Qt::NoFocus);
    delete q;
}

// A query window opens in the window area with the keys in its first condition that takes
// typing, its value selected, never on its Q查询 button, a tick box or a box that only shows:
// the text typed first replaces it.
TEST_F(PickerTest, QueryWindowOpensWithTheKeysInItsFirstTypingCondition)
{
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    QApplication::setActiveWindow(&area);
    auto *q = new TFmTestQuery;
    auto *lay = new QHBoxLayout(q->PanelBDS);
    auto *tick = new QCheckBox(QStringLiteral("含已结清"), q->PanelBDS);
    auto *shown = new QLineEdit(q->PanelBDS);
    shown->setReadOnly(true);
    auto *code = new QLineEdit(QStringLiteral("K1"), q->PanelBDS);
    lay->addWidget(tick);
    lay->addWidget(shown);
    lay->addWidget(code);
    q->initialize();
    QMdiSubWindow *frame = area.addSubWindow(q);
    frame->show();
    area.setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), code)
        << "the keys are on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_EQ(code->selectedText(), QStringLiteral("K1")) << "the value it offers selected";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("K7"));
    EXPECT_EQ(code->text(), QStringLiteral("K7"));
    delete frame;
}

// At the 1280-pixel screen the program starts on, conditions wider than the window scroll
// sideways while the query and exit buttons stay in view.
TEST_F(PickerTest, WideConditionsScrollAndTheButtonsStayInView)
{
    auto *q = new TFmTestQuery;
    auto *lay = new QHBoxLayout(q->PanelBDS);
    for (int i = 0; i < 16; ++i) {
        auto *box = new QLineEdit(q->PanelBDS);
        box->setMinimumWidth(120);
        lay->addWidget(box);
    }
    q->initialize();
    q->resize(1276, 600);
    q->show();
    QApplication::processEvents();
    for (QToolButton *b : q->PanelButton->findChildren<QToolButton *>()) {
        if (!b->isVisible())
            continue;
        const QRect r(b->mapTo(q, QPoint(0, 0)), b->size());
        EXPECT_TRUE(q->rect().contains(r)) << b->text().toStdString();
    }
    EXPECT_LE(q->minimumSizeHint().width(), 1276);
    auto *last = q->PanelBDS->findChildren<QLineEdit *>().last();
    EXPECT_GE(last->width(), 120) << "a condition keeps its width and scrolls instead";
    delete q;
}

// The condition area folds away on the hot spot of its size bar, giving the result the whole
// window, comes back at the height it had, and grows when its size bar is dragged down.
TEST_F(PickerTest, QueryConditionAreaFoldsOnItsHotSpotAndResizesOnItsSizeBar)
{
    auto *q = new TFmTestQuery;
    // Conditions on several rows, taller than the area's first 95 pixels.
    auto *rows = new QVBoxLayout(q->PanelBDS);
    QList<QLineEdit *> boxes;
    for (int i = 0; i < 5; ++i)
        rows->addWidget(boxes.emplace_back(new QLineEdit(q->PanelBDS)));
    QLineEdit *code = boxes.first();
    auto *list = new QLineEdit(q);
    q->ResultLayout->addWidget(list);
    q->ResultLayout->addStretch(1);
    q->initialize();
    q->resize(786, 480);
    q->show();
    QApplication::processEvents();
    const auto top = [q](QWidget *w) { return w->mapTo(q, QPoint(0, 0)).y(); };
    const int listTop = top(list);
    const int conditionHeight = q->PanelSizeTitleQuery->widget(0)->height();
    ASSERT_GE(conditionHeight, 95);
    for (QLineEdit *box : boxes)
        EXPECT_EQ(box->visibleRegion().boundingRect(), box->rect()) << "every condition shows whole";
    QToolButton *hotSpot = q->PanelSizeTitleQuery->hotSpot();
    EXPECT_TRUE(hotSpot->isVisible());

    QTest::mouseClick(hotSpot, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(code->visibleRegion().isEmpty()) << "folded conditions are out of sight";
    EXPECT_EQ(top(list), listTop - conditionHeight);
    EXPECT_TRUE(hotSpot->isVisible()) << "the hot spot stays to unfold them";

    QTest::mouseClick(hotSpot, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(code->visibleRegion().isEmpty());
    EXPECT_EQ(top(list), listTop);

    // Dragging the size bar (beside its hot spot) 40 pixels down makes the area 40 taller.
    QWidget *bar = hotSpot->parentWidget();
    const QPoint grip(5, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 40));
    QApplication::processEvents();
    EXPECT_EQ(top(list), listTop + 40);
    delete q;
}


// A record editor and a list for the picker to sit over.
class TFmAltEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    using TFmBillBaseEd::TFmBillBaseEd;
};

class TFmAltList : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    using TFmBillBaseFmEx::TFmBillBaseFmEx;
};

// Alt+X is "选择" in the picker and "退出" in the editor and the list behind it. Real key
// presses through the picker's window, each window in its own modal loop: the picker answers
// with its row, and the same key held down (its repeats reach the window in front once the
// picker is gone) closes nothing else; a new press closes the editor, and only the editor.
TEST_F(PickerTest, AltLetterRunsOnlyTheFrontWindowsCommand)
{
    const auto rows = textPacket({QStringLiteral("Id"), QStringLiteral("Name")},
                                 {{QStringLiteral("C1"), QStringLiteral("甲")}, {QStringLiteral("C2"), QStringLiteral("乙")}});
    shell->cf.rights[5] = 1 | 2 | 4 | 8;
    auto *list = new TFmAltList;
    list->initialize();
    list->AdsMain->loadPacket(rows);
    list->show();
    list->postModuleId(5);
    pump();
    const QPointer<TFmAltList> listAlive(list);
    auto *ed = new TFmAltEd;
    ed->setDataSet(list->AdsMain);
    ed->initialize();
    const QPointer<TFmAltEd> edAlive(ed);

    const auto press = [](QWidget *w, bool repeat) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"), repeat);
        QApplication::sendEvent(w, &e);
    };
    QString id = QStringLiteral("none");
    bool editorOpenAfterRepeats = false;
    QTimer::singleShot(0, ed, [&] {
        auto *p = new TFmTestPicker(ed);
        p->initialize();
        p->AdsMain->loadPacket(rows);
        p->AdsMain->last();
        QTimer::singleShot(0, p, [p] {
            p->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(p));
            QTest::keyPress(p->windowHandle(), Qt::Key_X, Qt::AltModifier);
        });
        EXPECT_TRUE(p->Pick(id)) << "the picker answers with its row";
        // The key is still held: its repeats reach the editor now in front.
        QTimer::singleShot(0, ed, [&] {
            press(ed, true);
            press(ed, true);
            editorOpenAfterRepeats = edAlive && edAlive->isVisible();
            if (edAlive)
                press(edAlive, false); // a new press: the editor's own 退出
        });
    });
    ed->showModal();
    pump();
    EXPECT_EQ(id, QStringLiteral("C2"));
    EXPECT_TRUE(editorOpenAfterRepeats) << "a held Alt+X closed the editor behind the picker";
    EXPECT_TRUE(!edAlive || !edAlive->isVisible()) << "a new Alt+X closes the editor";
    ASSERT_TRUE(listAlive);
    EXPECT_TRUE(listAlive->isVisible()) << "the list behind the editor stays";
    delete listAlive.data();
    delete edAlive.data();
}

#include "PickerQueryTest.moc"
