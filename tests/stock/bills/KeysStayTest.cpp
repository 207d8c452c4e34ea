// A refused value keeps the keys in a stock document, driven by keys as a clerk drives them: a
// header code that names nothing keeps the focus in its box (never the read-only name beside
// it), and 取消 and every close get past refused values with one word about them and the
// document's own question, never a chain of messages, storing nothing.
#include "StockFixture.h"

#include "bills/StockOut.h"

#include "DbEditors.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class StockKeysStay : public StockFixture
{
protected:
    TFmStockOut *newIssue()
    {
        auto *w = open<TFmStockOut>(u"TFmStockOut"_s);
        EXPECT_TRUE(w && w->ActNew->execute());
        if (w)
            QApplication::setActiveWindow(w->window());
        return w;
    }
    QLineEdit *box(TFmStockOut *w, const QString &field) { return qobject_cast<QLineEdit *>(w->masterEditor(field)); }
    int told() const { return int(dialogs.messages().size() + errors.size()); }
};

} // namespace

// "ZZ" in the warehouse box and Tab: the refusal is said once and the caret stays in the code
// box with "ZZ" selected, so the code typed next replaces it there and brings its name.
TEST_F(StockKeysStay, ARefusedHeaderCodeKeepsTheKeysInItsBox)
{
    TFmStockOut *w = newIssue();
    ASSERT_NE(w, nullptr);
    QLineEdit *code = box(w, u"Deptid"_s);
    QLineEdit *name = box(w, u"DeptName"_s);
    ASSERT_TRUE(code && name);
    const int before = told();
    {
        const MessagesTakeFocus boxes;
        dialogs.expectMessage(u"部门[ZZ]不存在,请重新输入或选择!"_s);
        code->setFocus();
        QTest::keyClicks(code, u"ZZ"_s);
        QTest::keyClick(code, Qt::Key_Tab);
        flushEvents();
    }
    EXPECT_EQ(told(), before + 1);
    EXPECT_EQ(QApplication::focusWidget(), code) << "not the read-only name box";
    EXPECT_EQ(code->selectedText(), u"ZZ"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"T9"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    flushEvents();
    EXPECT_EQ(told(), before + 1);
    EXPECT_EQ(code->text(), u"T9"_s);
    EXPECT_EQ(name->text(), u"测试仓"_s);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"Deptid"_s).asString(), u"T9"_s);
}

// 物品出库 with a refused date (and a refused warehouse and truck besides): 取消 asks its one
// question and 是 drops it all; closing by the title bar or X退出 says why once and asks, 否
// keeping the document with the date box holding the keys, 是 leaving. Nothing is stored.
TEST_F(StockKeysStay, CancelAndCloseGetPastRefusedValuesWithOneWordAndStoreNothing)
{
    enum Road { Cancel, TitleBar, Exit };
    const std::pair<Road, const char *> roads[] = {{Cancel, "取消"}, {TitleBar, "the title bar"}, {Exit, "X退出"}};
    for (const auto &[road, roadName] : roads)
        for (const bool several : {false, true}) {
            SCOPED_TRACE(std::string(roadName) + (several ? ", several refused boxes" : ", one refused box"));
            TFmStockOut *w = newIssue();
            ASSERT_NE(w, nullptr);
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            QLineEdit *date = w->EdDate;
            date->setFocus();
            QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date, u"2024-02-30"_s);
            if (several)
                for (const char *field : {"Deptid", "carno"}) {
                    QLineEdit *other = box(w, QString::fromLatin1(field));
                    ASSERT_NE(other, nullptr);
                    QTest::keyClicks(other, u"ZZ"_s);
                }
            const MessagesTakeFocus boxes;
            const int before = told();
            const auto leave = [&] {
                const auto button = [&](QAction *a) { return qobject_cast<QToolButton *>(w->MdToolBar->widgetForAction(a)); };
                switch (road) {
                case Cancel: QTest::mouseClick(button(w->ActCancel), Qt::LeftButton); break;
                case TitleBar: w->close(); break;
                case Exit: QTest::mouseClick(button(w->ActExit), Qt::LeftButton); break;
                }
                flushEvents();
            };
            if (road == Cancel) {
                dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
                leave();
                EXPECT_EQ(told(), before + 1) << "the question alone: " << errors.join(u'\n').toStdString();
                EXPECT_NE(date->text(), u"2024-02-30"_s) << "the refused date is gone";
                EXPECT_TRUE(w->ActNew->isEnabled()) << "the document is browsed again";
            } else {
                dialogs.expectMessage(u"正在编辑资料中,是否要退出?"_s, plat::IdNo);
                leave();
                EXPECT_EQ(told(), before + 2) << "why, once, and the question: " << errors.join(u'\n').toStdString();
                EXPECT_TRUE(!errors.isEmpty() && errors.last().contains(u"“2024-02-30”不存在"_s));
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), date);
                EXPECT_EQ(date->selectedText(), u"2024-02-30"_s);
                dialogs.expectMessage(u"正在编辑资料中,是否要退出?"_s, plat::IdYes);
                leave();
                EXPECT_EQ(told(), before + 4) << errors.join(u'\n').toStdString();
            }
            EXPECT_TRUE(dialogs.done());
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockOut where BillNo='%1'").arg(billNo)), u"0"_s);
            for (const QPointer<plat::Form> &f : std::as_const(windows))
                delete f.data();
            windows.clear();
            flushEvents();
        }
}

// In the main window's frame, whose frame takes the focus while a tool button is held down: a
// refused header code says nothing while X退出 is down (a message then would swallow the
// click), and once it comes up the close says why once and asks.
TEST_F(StockKeysStay, XExitPressedInTheFrameTellsOnceItComesUp)
{
    TFmStockOut *w = newIssue();
    ASSERT_NE(w, nullptr);
    QMdiArea area;
    QMdiSubWindow *frame = area.addSubWindow(w);
    area.resize(1100, 700);
    area.show();
    frame->showMaximized();
    QApplication::setActiveWindow(&area);
    QLineEdit *code = box(w, u"Deptid"_s);
    ASSERT_NE(code, nullptr);
    code->setFocus();
    QTest::keyClicks(code, u"ZZ"_s);
    QWidget *exit = w->MdToolBar->widgetForAction(w->ActExit);
    ASSERT_NE(exit, nullptr);
    const int before = told();
    QTest::mousePress(exit, Qt::LeftButton);
    EXPECT_EQ(told(), before) << "no message while the button is down";
    dialogs.expectMessage(u"部门[ZZ]不存在,请重新输入或选择!"_s);
    dialogs.expectMessage(u"正在编辑资料中,是否要退出?"_s, plat::IdNo);
    QTest::mouseRelease(exit, Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(told(), before + 2);
    EXPECT_EQ(QApplication::focusWidget(), code);
    EXPECT_EQ(code->selectedText(), u"ZZ"_s);
    frame->setWidget(nullptr);
    w->setParent(nullptr);
}
