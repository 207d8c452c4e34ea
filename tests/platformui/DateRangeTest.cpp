// The date boxes of conditions and settings (a ledger's or a summary's period): a date is typed
// whole, as in every date box of the program, and taken when the box is left or a command runs;
// a year typed over the shown one takes.
#include "Action.h"
#include "DateRange.h"
#include "DateTimeBox.h"
#include "Form.h"

#include "ErrorHandlerScope.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A statistics window's period ("日期: tick date 到 tick date") and its 查询 command, which
// reads the period it runs on.
struct PeriodWindow
{
    PeriodWindow()
    {
        auto *layout = new QHBoxLayout(&window);
        auto *bar = new QToolBar(&window);
        layout->addWidget(bar);
        auto *label = new QLabel(QStringLiteral("日期:"), &window);
        layout->addWidget(label);
        range = addDateRange(layout, &window, QDate(2026, 5, 1), QDate(2026, 5, 17));
        label->setBuddy(range.date1);
        after = new QLineEdit(&window);
        layout->addWidget(after);
        query = new Action(QStringLiteral("&Q查询"), &window);
        query->setHandler([this] { ranOn << range.date1->date(); });
        bar->addAction(query);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    Form window;
    DateRangeControls range;
    QLineEdit *after;
    Action *query;
    QList<QDate> ranOn;
};

} // namespace

// Whatever way the clerk types the date (the whole date over the shown one, a year typed over
// the shown year, a looser form, keys sent to the date edit itself) and whatever road takes it
// (Tab, Enter, a click elsewhere, the window's command), the date typed is the one the window
// reads, told once by dateChanged.
TEST(DateEdit, ATypedDateTakesOnEveryRoad)
{
    PeriodWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QDateEdit *box = w.range.date1;
    // The box the clerk types into once the date box has the focus.
    box->setFocus();
    QWidget *face = QApplication::focusWidget();
    ASSERT_NE(face, nullptr);
    const auto shown = [&] { return face->inputMethodQuery(Qt::ImSurroundingText).toString(); };
    struct Typing
    {
        const char *name;
        std::function<void()> type;
        QDate typed;
    };
    const Typing typings[] = {
        {"the whole date over the shown one",
         [&] {
             box->setFocus();
             QTest::keyClick(face, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(face, QStringLiteral("2024-03-05"));
         },
         QDate(2024, 3, 5)},
        {"a year typed over the shown year",
         [&] {
             box->setFocus();
             QTest::keyClick(face, Qt::Key_Home);
             for (int i = 0; i < 4; ++i)
                 QTest::keyClick(face, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(face, QStringLiteral("2024"));
         },
         QDate(2024, 5, 1)},
        {"a looser form", [&] {
             box->setFocus();
             QTest::keyClick(face, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(face, QStringLiteral("2024/3/5"));
         },
         QDate(2024, 3, 5)},
        {"keys sent to the date edit itself", [&] {
             box->setFocus();
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(box, QStringLiteral("20240306"));
         },
         QDate(2024, 3, 6)},
    };
    const std::pair<const char *, std::function<void()>> roads[] = {
        {"Tab", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"Enter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"a click elsewhere", [&] { QTest::mouseClick(w.after, Qt::LeftButton); }},
        {"the window's command", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier); }},
    };
    for (const Typing &t : typings)
        for (const auto &[road, leave] : roads) {
            SCOPED_TRACE(std::string(t.name) + ", taken by " + road);
            box->setDate(QDate(2026, 5, 1));
            w.ranOn.clear();
            QSignalSpy changed(box, &QDateEdit::dateChanged);
            QStringList told;
            const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
            t.type();
            leave();
            QCoreApplication::processEvents();
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            EXPECT_EQ(box->date(), t.typed);
            EXPECT_EQ(changed.count(), 1);
            EXPECT_EQ(shown(), t.typed.toString(QStringLiteral("yyyy-MM-dd")));
            if (QLatin1String(road) == QLatin1String("the window's command"))
                EXPECT_EQ(w.ranOn, QList<QDate>{t.typed}) << "the command ran on the date typed";
        }

    // The wheel over the box changes nothing; an emptied box shows its date again.
    box->setDate(QDate(2026, 5, 1));
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(face, &wheel);
    EXPECT_EQ(box->date(), QDate(2026, 5, 1));
    box->setFocus();
    QTest::keyClick(face, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(face, Qt::Key_Backspace);
    QTest::keyClick(face, Qt::Key_Tab);
    EXPECT_EQ(box->date(), QDate(2026, 5, 1));
    EXPECT_EQ(shown(), QStringLiteral("2026-05-01"));
}

// A text that is no date is refused once with a message naming the box; the box keeps the
// keys with its text selected, the window's command does not run, and the date stays.
TEST(DateEdit, ATextThatIsNoDateKeepsTheKeys)
{
    PeriodWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QDateEdit *box = w.range.date1;
    box->setFocus();
    QWidget *face = QApplication::focusWidget();
    ASSERT_NE(face, nullptr);
    const std::pair<const char *, std::function<void()>> roads[] = {
        {"Tab", [&] { QTest::keyClick(face, Qt::Key_Tab); }},
        {"a click elsewhere", [&] { QTest::mouseClick(w.after, Qt::LeftButton); }},
        {"the window's command", [&] { QTest::keyClick(face, Qt::Key_Q, Qt::AltModifier); }},
    };
    for (const auto &[road, leave] : roads) {
        SCOPED_TRACE(road);
        QStringList told;
        {
            const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
            const MessagesTakeFocus boxes;
            box->setFocus();
            QTest::keyClick(face, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(face, QStringLiteral("2024-02-30"));
            leave();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("日期：日期“2024-02-30”不存在"))) << told[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), face);
        EXPECT_EQ(face->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("2024-02-30"));
        EXPECT_EQ(box->date(), QDate(2026, 5, 1));
        EXPECT_TRUE(w.ranOn.isEmpty());
        QTest::keyClicks(face, QStringLiteral("2024-02-29"));
        QTest::keyClick(face, Qt::Key_Tab);
        EXPECT_EQ(box->date(), QDate(2024, 2, 29)) << "the keys typed next replace the refused text";
        box->setDate(QDate(2026, 5, 1));
    }
}
