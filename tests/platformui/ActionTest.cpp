// Actions and the guard: handlers run only when enabled, Abort is silent, other
// errors reach the application error handler, and enabled/visible reach every
// tool button and menu item.
#include "TxAction.h"
#include "Abort.h"
#include "ErrorHandlerScope.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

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
