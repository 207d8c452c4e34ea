// Leaving a window is leaving its box. Whatever brings another window forward (its tab, a click
// into it, the quick bar, the menu entry of an open window), the box the clerk was typing into
// hands its text over first: an accepted text is taken once and the other window comes
// forward; a refused one is said once and keeps the keys, and the window stays in front.
// Coming back to a window gives the keys to the box the clerk left, never to the next one.
#include "SessionFixture.h"

#include "interfaces/ClassRegistry.h"
#include "platform/core/Abort.h"
#include "platform/ui/RefusedInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <functional>

namespace {

const ClassRegistrar standIns{
    ComponentClass{QStringLiteral("TFmStandIn"),
                   [](QObject *) -> QWidget * { return new standin::RecordWindow(nullptr, QStringLiteral("TFmStandIn")); }},
    ComponentClass{QStringLiteral("TFmStandInOther"),
                   [](QObject *) -> QWidget * { return new standin::RecordWindow(nullptr, QStringLiteral("TFmStandInOther")); }}};

using WindowSwitch = SessionFixture;

} // namespace

TEST_F(WindowSwitch, AnotherWindowBroughtForwardLeavesTheBoxOnce)
{
    struct Road
    {
        const char *name;
        std::function<void(standin::RecordWindow *other)> run; // brings `other` (or a quick-bar window) forward
    };
    const Road roads[] = {
        {"its tab", [&](standin::RecordWindow *other) { clickTabOf(other); }},
        {"a click into it", [&](standin::RecordWindow *other) {
             QTest::mouseClick(other->person, Qt::LeftButton);
             flushEvents();
         }},
        {"the menu entry of the open window", [&](standin::RecordWindow *) {
             plat::guarded([&] { open(QStringLiteral("TFmStandInOther")); });
             flushEvents();
         }},
        {"the quick bar", [&](standin::RecordWindow *) {
             QAction *customers = main->quickBar()->findChild<QAction *>(QStringLiteral("sp2"));
             ASSERT_TRUE(customers);
             QTest::mouseClick(main->quickBar()->widgetForAction(customers), Qt::LeftButton);
             flushEvents();
         }},
    };
    struct Text
    {
        const char *name;
        QString typed;
        bool refused;
    };
    const Text texts[] = {{"a refused code", QStringLiteral("ZZ"), true}, {"an accepted code", QStringLiteral("02"), false}};
    for (const Road &road : roads)
        for (const Text &text : texts) {
            SCOPED_TRACE(std::string(text.name) + ", another window brought forward by " + road.name);
            QPointer<standin::RecordWindow> other = open(QStringLiteral("TFmStandInOther"));
            QPointer<standin::RecordWindow> w = open(QStringLiteral("TFmStandIn"));
            ASSERT_TRUE(other && w);
            ASSERT_EQ(front(), w.data());
            int lookUps = 0;
            w->record.onFieldChange(QStringLiteral("Deptid"), [&](plat::Field &) { ++lookUps; });
            typeInto(w->code, text.typed);
            const qsizetype told = dialogs->messages().size();
            if (text.refused)
                dialogs->expectMessage(QStringLiteral("部门[ZZ]不存在"));
            QSignalSpy startPage(main->findChild<QStackedWidget *>(QStringLiteral("WorkArea")), &QStackedWidget::currentChanged);
            QStringList tabsWhenTold; // what the tab bar shows while a message is up
            plat::ModalHandler scripted;
            scripted = plat::setModalHandler([&](const plat::ModalRequest &r, QVariant *out) {
                tabsWhenTold << currentTab();
                return scripted(r, out);
            });

            road.run(other);
            plat::setModalHandler(scripted);

            EXPECT_TRUE(dialogs->done());
            EXPECT_EQ(dialogs->messages().size() - told, text.refused ? 1 : 0) << "said once, or not at all";
            if (text.refused) {
                EXPECT_EQ(front(), w.data()) << "the window stays in front";
                EXPECT_EQ(currentTab(), w->windowTitle()) << "and its tab with it";
                EXPECT_EQ(tabsWhenTold, QStringList{w->windowTitle()}) << "also while the refusal is said";
                EXPECT_EQ(QApplication::focusWidget(), w->code);
                EXPECT_EQ(w->code->selectedText(), QStringLiteral("ZZ"));
                EXPECT_EQ(w->record.fieldByName(QStringLiteral("Deptid")).asString(), QStringLiteral("01")) << "nothing taken";
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03"));
                EXPECT_EQ(w->code->text(), QStringLiteral("03")) << "the correction lands in 部门";
                EXPECT_EQ(w->person->text(), QStringLiteral("0001"));
            } else {
                EXPECT_NE(front(), w.data()) << "the other window comes forward";
                EXPECT_EQ(w->record.fieldByName(QStringLiteral("Deptid")).asString(), QStringLiteral("02"));
                EXPECT_EQ(lookUps, 1) << "handed over exactly once";
                EXPECT_EQ(startPage.count(), 0) << "the start page does not flash up in between";
                // Back by its tab: the keys are where the clerk left them.
                clickTabOf(w);
                EXPECT_EQ(front(), w.data());
                EXPECT_EQ(QApplication::focusWidget(), w->code)
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
                EXPECT_EQ(lookUps, 1);
            }
            // The next row starts afresh.
            for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
                if (auto *f = qobject_cast<plat::Form *>(s->widget()))
                    dropWindow(f);
        }
}


// The screen lock hides the windows and takes the keys with them; once the password is given
// they are back in the box the clerk was typing in, its text selected, so the person typed next
// replaces "ZZQ" there instead of being added to it.
TEST_F(WindowSwitch, AfterTheScreenLockTheKeysAreBackInTheBoxSelected)
{
    QPointer<standin::RecordWindow> w = open(QStringLiteral("TFmStandIn"));
    ASSERT_TRUE(w);
    typeInto(w->person, QStringLiteral("ZZQ"));
    dialogs->expectDialog(QStringLiteral("TFmLock"), [](QWidget *lock) {
        lock->findChild<QLineEdit *>(QStringLiteral("EdPasswd"))->setText(zentor::TestServer::demoPassword());
        for (QPushButton *b : lock->findChildren<QPushButton *>())
            if (b->text().contains(QStringLiteral("确定")))
                b->click();
        return int(plat::mrOk);
    });
    auto *lockButton = main->findChild<QToolButton *>(QStringLiteral("btnLock"));
    ASSERT_TRUE(lockButton);
    QTest::mouseClick(lockButton, Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(dialogs->done());
    // The desk gives the main window its activation back once the lock box is gone.
    QApplication::setActiveWindow(main.get());
    flushEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, w->person) << "the keys are in " << (focus ? focus->metaObject()->className() : "nothing") << " "
                                << (focus ? focus->objectName().toStdString() : std::string());
    EXPECT_EQ(w->person->selectedText(), QStringLiteral("ZZQ")) << "its text selected";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(w->person->text(), QStringLiteral("7"));
    dropWindow(w);
}
