// Actions and the guard: handlers run only when enabled, Abort is silent, other
// errors reach the application error handler, and enabled/visible reach every
// tool button and menu item. A window's command takes the cell being typed first, and a
// value refused there stops it.
#include "TxAction.h"
#include "Abort.h"
#include "DataGrid.h"
#include "ErrorHandlerScope.h"
#include "Form.h"
#include "GridFixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace plat;

namespace {
struct ErrorSink {
    QStringList errors;
    ErrorHandlerScope scope{[this](std::exception_ptr e) { errors << exceptionText(e); }};
};
} // namespace

TEST(Guard, SwallowsAbortAndReportsEverythingElse)
{
    ErrorSink sink;
    int ran = 0;
    EXPECT_TRUE(guarded([&] { ++ran; }));
    EXPECT_FALSE(guarded([] { abortSilently(); }));
    EXPECT_FALSE(guarded([] { throw std::runtime_error("保存数据失败"); }));
    EXPECT_FALSE(guarded([] { throw 42; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(sink.errors, (QStringList{QStringLiteral("保存数据失败"), QStringLiteral("Unknown error")}));
    // A handler that throws itself does not escape.
    setErrorHandler([](std::exception_ptr) { throw std::logic_error("handler broke"); });
    EXPECT_FALSE(guarded([] { throw std::runtime_error("x"); }));
}

TEST(TxAction, ExecuteRunsOnlyWhenEnabledAndStateReachesWidgets)
{
    ErrorSink sink;
    QToolBar bar;
    QMenu menu;
    TxAction act(QStringLiteral("&N新增"), 2, QStringLiteral("新增"), &bar);
    act.FModuleFile = QStringLiteral("Arnolt.bpl;TFmCustomerQ");
    int runs = 0;
    act.setHandler([&] { ++runs; });
    bar.addAction(&act);
    menu.addAction(&act);
    auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(&act));
    ASSERT_NE(button, nullptr);

    EXPECT_TRUE(act.execute());
    EXPECT_EQ(runs, 1);
    act.setEnabled(false);
    EXPECT_FALSE(act.execute());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(menu.actions().first()->isEnabled());
    act.setVisible(false);
    EXPECT_TRUE(button->isHidden());
    act.setVisible(true);
    act.setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    button->click(); // the tool button runs the same guarded handler
    EXPECT_EQ(runs, 2);

    act.setHandler([] { abortSilently(); });
    EXPECT_FALSE(act.execute());
    act.setHandler([] { throw std::runtime_error("没有资料可编辑!"); });
    EXPECT_FALSE(act.execute());
    EXPECT_EQ(sink.errors, QStringList{QStringLiteral("没有资料可编辑!")});
    EXPECT_EQ(act.FPopedom, 2);
    EXPECT_EQ(act.FpopedomDesc, QStringLiteral("新增"));
    EXPECT_EQ(act.FActionId, 0);
}

// A value typed into a cell is refused when its column cannot read it ("abc" for a number) or
// when its field's own rule refuses it (a negative quantity): either refusal stops the window's
// command, whichever road runs it (its tool button, its Alt+letter, a program's execute), with
// one message, the text kept in the cell for mending and the field as it was. A value taken
// runs the command on it.
TEST(Action, ARefusedTypedValueStopsTheCommandOnEveryRoad)
{
    ClientDataSet ds;
    gridtest::fill(ds); // qty of the first row: 3
    ds.onFieldValidate(QStringLiteral("qty"), [](Field &, Variant &v) {
        if (!v.isNull() && v.toInt() < 0)
            throw DataSetError("数量不能小于零!");
    });
    Form window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new QToolBar(&window);
    layout->addWidget(bar);
    auto *grid = new DataGrid(&window);
    grid->setDataSet(&ds);
    layout->addWidget(grid);
    auto *save = new Action(QStringLiteral("&S保存"), &window);
    QList<qint64> ranOn; // the quantity each run of the command saw
    save->setHandler([&] { ranOn << ds.fieldByName(QStringLiteral("qty")).asInteger(); });
    bar->addAction(save);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(save));
    ASSERT_NE(button, nullptr);
    const int qty = grid->columnOfField(QStringLiteral("qty"));
    const auto typeQty = [&](const QString &text) {
        const QModelIndex cell = grid->model()->index(0, qty);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid->viewport(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        return QApplication::focusWidget();
    };
    struct Road
    {
        const char *name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"tool button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Alt+S", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); }},
        {"execute", [&] { EXPECT_FALSE(save->execute()); }},
    };
    struct Refused
    {
        const char *typed;
        const char *message;
    };
    const Refused refusals[] = {{"abc", "数量：“abc”不是有效的整数"}, {"-3", "数量不能小于零!"}};
    for (const Refused &r : refusals)
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(r.typed) + " by " + road.name);
            QStringList errors;
            {
                const ErrorHandlerScope scope([&](std::exception_ptr e) { errors << exceptionText(e); });
                const QPointer<QWidget> editor = typeQty(QString::fromUtf8(r.typed));
                ASSERT_TRUE(editor && editor != grid);
                road.run();
                QCoreApplication::processEvents();
                EXPECT_TRUE(ranOn.isEmpty()) << "the command ran on the value the cell had before";
                ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
                EXPECT_TRUE(errors[0].contains(QString::fromUtf8(r.message))) << errors[0].toStdString();
                ASSERT_TRUE(editor && QApplication::focusWidget() == editor) << "the cell is still being typed into";
                EXPECT_EQ(editor->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8(r.typed));
                EXPECT_EQ(ds.fieldByName(QStringLiteral("qty")).asInteger(), 3);
                QTest::keyClick(editor, Qt::Key_Escape); // undoes the cell
            }
            ds.cancel();
            ranOn.clear();
        }
    // Mended, the value is taken and the command runs on it.
    for (const Road &road : roads) {
        SCOPED_TRACE(std::string("7 by ") + road.name);
        typeQty(QStringLiteral("7"));
        if (QLatin1String(road.name) == QLatin1String("execute"))
            EXPECT_TRUE(save->execute());
        else
            road.run();
        QCoreApplication::processEvents();
        EXPECT_EQ(ranOn, QList<qint64>{7});
        EXPECT_EQ(grid->dataModel()->cellText(0, qty), QStringLiteral("7"));
        ds.cancel();
        ranOn.clear();
    }
}
