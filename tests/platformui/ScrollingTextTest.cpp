// The scrolling status text: it moves as painted, a click changes its mode in a fixed
// round, and text that leaves its box comes back in on the other side.
#include "ScrollingText.h"

#include "PaintCheck.h"

#include <QApplication>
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
} // namespace

TEST(ScrollingText, MovesAsPaintedAndAClickGoesToTheNextMode)
{
    ScrollingText t(QStringLiteral("Hello there"));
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
