// The scrolling status text: it moves as painted, a click changes its mode in a fixed
// round, and text that leaves its box comes back in on the other side. It moves only while
// it can be seen, and a step repaints the text's strip alone. The tests are the text's only
// clock (Clock::Caller): no step comes from the wall clock while they step it.
#include "ScrollingText.h"
#include "WindowCover.h"

#include "PaintCheck.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QExposeEvent>
#include <QMainWindow>
#include <QPaintEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using plat::ScrollingText;

namespace {
// The leftmost column where the painted text shows (a pixel much darker than the box).
int paintedTextLeft(ScrollingText *t)
{
    const QImage shot = paintChecked(t);
    const int background = qGray(shot.pixel(shot.width() - 1, 0));
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < background - 80)
                return x;
    return -1;
}

// The regions painted in the widgets it watches, as their paint events name them.
struct PaintLog : QObject {
    QList<QPair<QObject *, QRegion>> painted;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted.append({watched, static_cast<QPaintEvent *>(e)->region()});
        return false;
    }
};

// A greeting in the status bar of a main window, stepped by the test alone.
struct Greeting {
    QMainWindow window;
    ScrollingText *text = new ScrollingText(QStringLiteral("欢迎使用 Hello"));
    Greeting()
    {
        text->setClock(ScrollingText::Clock::Caller);
        text->setFixedWidth(260);
        window.statusBar()->addWidget(text);
        window.resize(600, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};
} // namespace

TEST(ScrollingText, MovesAsPaintedAndAClickGoesToTheNextMode)
{
    ScrollingText t(QStringLiteral("Hello there"));
    t.setClock(ScrollingText::Clock::Caller);
    t.resize(300, 24);
    t.show();
    QApplication::processEvents();
    const int start = paintedTextLeft(&t);
    ASSERT_GE(start, 0);
    EXPECT_EQ(t.mode(), ScrollingText::ScrollLeft);

    for (int i = 0; i < 10; ++i)
        t.step();
    EXPECT_EQ(paintedTextLeft(&t), 0) << "scrolled out at the left";
    EXPECT_EQ(t.offset(), 2 - 10 * ScrollingText::StepPixels);

    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(t.mode(), ScrollingText::ScrollRight);
    const int before = t.offset();
    for (int i = 0; i < 5; ++i)
        t.step();
    EXPECT_EQ(t.offset(), before + 5 * ScrollingText::StepPixels);

    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(t.mode(), ScrollingText::Still);
    EXPECT_EQ(paintedTextLeft(&t), start) << "standing still, the text is read from its start";
    t.step();
    EXPECT_EQ(paintedTextLeft(&t), start);

    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(t.mode(), ScrollingText::ScrollLeft);
}

TEST(ScrollingText, TextLeavingTheBoxComesBackOnTheOtherSide)
{
    ScrollingText t(QStringLiteral("Hello"));
    t.setClock(ScrollingText::Clock::Caller);
    t.resize(100, 24);
    t.show();
    const int textWidth = t.fontMetrics().horizontalAdvance(t.text());
    // Step until the text jumps instead of moving one step on.
    const auto stepUntilJump = [&t] {
        for (int i = 0; i < 1000; ++i) {
            const int before = t.offset();
            t.step();
            if (qAbs(t.offset() - before) != ScrollingText::StepPixels)
                return before;
        }
        return 0;
    };
    const int lastLeft = stepUntilJump();
    EXPECT_LT(lastLeft, -textWidth + ScrollingText::StepPixels) << "wholly out at the left first";
    EXPECT_EQ(t.offset(), t.width()) << "back in at the right";
    t.setMode(ScrollingText::ScrollRight);
    const int lastRight = stepUntilJump();
    EXPECT_GT(lastRight, t.width() - ScrollingText::StepPixels) << "wholly out at the right first";
    EXPECT_EQ(t.offset(), -textWidth) << "back in at the left";
}

// Hidden, in a minimised window or in one wholly covered by others (as the display server
// says), the text stands and its clock is stopped; seen again it moves on. Standing still by
// its mode, it does not move whatever is shown.
TEST(ScrollingText, MovesOnlyWhileItCanBeSeen)
{
    Greeting g;
    ScrollingText *t = g.text;
    EXPECT_TRUE(t->isMoving());

    g.window.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(t->isMoving()) << "minimised";
    g.window.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(t->isMoving()) << "restored";

    g.window.statusBar()->hide();
    EXPECT_FALSE(t->isMoving()) << "its status bar hidden";
    g.window.statusBar()->show();
    EXPECT_TRUE(t->isMoving());

    auto *cover = t->findChild<plat::WindowCover *>();
    ASSERT_TRUE(cover);
    cover->setCovered(true);
    EXPECT_FALSE(t->isMoving()) << "its window wholly covered";
    QExposeEvent uncovered(QRegion(0, 0, 600, 300));
    QCoreApplication::sendEvent(g.window.windowHandle(), &uncovered);
    EXPECT_TRUE(t->isMoving()) << "its window exposed again: no longer covered";

    g.window.hide();
    EXPECT_FALSE(t->isMoving()) << "its window hidden";
    g.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.window));
    EXPECT_TRUE(t->isMoving());

    t->setMode(ScrollingText::Still);
    EXPECT_FALSE(t->isMoving());
}

// On its own clock the text's timer runs only while the text can be seen: covered, minimised
// or hidden, the timer is stopped (nothing wakes the program for it), and it runs again once
// the window is seen. The test drives the window's cover and reads the timers the event
// dispatcher holds for the box; no tick is waited for.
TEST(ScrollingText, ItsTimerStopsWhileItsWindowCannotBeSeen)
{
    Greeting g;
    ScrollingText *t = g.text;
    t->setClock(ScrollingText::Clock::OwnTimer);
    const auto timerRuns = [t] { return !QAbstractEventDispatcher::instance()->registeredTimers(t).isEmpty(); };
    EXPECT_TRUE(timerRuns());

    auto *cover = t->findChild<plat::WindowCover *>();
    ASSERT_TRUE(cover);
    cover->setCovered(true);
    EXPECT_FALSE(timerRuns()) << "its window wholly covered";
    QExposeEvent uncovered(QRegion(0, 0, 600, 300));
    QCoreApplication::sendEvent(g.window.windowHandle(), &uncovered);
    EXPECT_TRUE(timerRuns()) << "exposed again";

    g.window.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(timerRuns()) << "minimised";
    g.window.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(timerRuns()) << "restored";
    g.window.hide();
    EXPECT_FALSE(timerRuns()) << "hidden";
}

// What the screen shows of the box after each step is the box painted whole: a step repaints
// the strip the text leaves as well as the one it enters, so no trace of the text stays
// behind, whichever way it scrolls.
TEST(ScrollingText, AStepLeavesNoTraceOfTheText)
{
    Greeting g;
    ScrollingText *t = g.text;
    t->setText(QStringLiteral("HIH"));
    QApplication::processEvents();
    const QRect box(t->mapTo(&g.window, QPoint(0, 0)), t->size());
    const auto onScreen = [&] {
        return g.window.screen()->grabWindow(g.window.winId(), box.x(), box.y(), box.width(), box.height()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const ScrollingText::Mode mode : {ScrollingText::ScrollLeft, ScrollingText::ScrollRight}) {
        SCOPED_TRACE(mode == ScrollingText::ScrollLeft ? "to the left" : "to the right");
        t->setMode(mode);
        QApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            t->step();
            const QImage shown = onScreen();
            ASSERT_FALSE(shown.isNull()) << "the screen's image of the window";
            EXPECT_EQ(shown, t->grab().toImage().convertToFormat(QImage::Format_RGB32)) << "step " << i;
        }
    }
}

// A step repaints the strip the text passes through and nothing else: not the rest of the
// box, not the status bar or the window behind it.
TEST(ScrollingText, AStepRepaintsTheTextsStripAlone)
{
    Greeting g;
    ScrollingText *t = g.text;
    QApplication::processEvents();
    PaintLog log;
    for (QWidget *w : {static_cast<QWidget *>(&g.window), static_cast<QWidget *>(g.window.statusBar()), static_cast<QWidget *>(t)})
        w->installEventFilter(&log);
    const int textWidth = t->fontMetrics().horizontalAdvance(t->text());
    ASSERT_LT(textWidth + 20, t->width()) << "a text shorter than its box";
    for (int i = 0; i < 3; ++i) {
        log.painted.clear();
        const int before = t->offset();
        t->step();
        QApplication::processEvents(); // the window repaints what the step marked
        ASSERT_FALSE(log.painted.isEmpty()) << "the step was painted";
        for (const auto &[widget, region] : std::as_const(log.painted)) {
            if (widget != t)
                continue;
            const QRect r = region.boundingRect();
            EXPECT_LE(r.width(), textWidth + 1 + ScrollingText::StepPixels) << "step " << i;
            EXPECT_GE(r.left(), std::min(before, t->offset()));
            EXPECT_LE(r.height(), t->fontMetrics().height());
        }
        EXPECT_TRUE(std::all_of(log.painted.begin(), log.painted.end(), [t](const auto &p) { return p.first == t; }))
            << "only the text's box is painted";
    }
}
