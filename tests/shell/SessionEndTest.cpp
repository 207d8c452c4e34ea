// The program's exit and 重新登录 end the session one way: after their own question, every window
// closes by its own close step, one at a time and in front, in the order they were opened. A
// window that asks about what it holds is answered there (是 stores or leaves, as its question
// says; the answer that keeps the window stops the exit or the relogon, and the program goes
// on as it was). A refused value is said once, then the window's question follows.
#include "ErrorHandlerScope.h"
#include "SessionFixture.h"

#include "MessagesTakeFocus.h"

#include "interfaces/ClassRegistry.h"
#include "platform/core/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateTimeBox.h"
#include "platform/ui/RefusedInput.h"
#include "platform/ui/TxAction.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

const ClassRegistrar standIns{
    ComponentClass{QStringLiteral("TFmStandInFirst"),
                   [](QObject *) -> QWidget * { return new standin::RecordWindow(nullptr, QStringLiteral("TFmStandInFirst")); }},
    ComponentClass{QStringLiteral("TFmStandInSecond"),
                   [](QObject *) -> QWidget * { return new standin::RecordWindow(nullptr, QStringLiteral("TFmStandInSecond")); }}};

const QString kExitQuestion = QStringLiteral("您确定退出系统吗?");
const QString kRelogonQuestion = QStringLiteral("确定重新登录吗");
const QString kSaveQuestion = QStringLiteral("数据已修改,是否保存?");
const QString kLeaveQuestion = QStringLiteral("正在编辑资料中,是否要退出?");
const QString kRefusal = QStringLiteral("部门[ZZ]不存在");
const QString kQuitQuestion = QStringLiteral("是否退出?");

class SessionEnd : public SessionFixture
{
protected:
    standin::RecordWindow *openStoring(const QString &cls)
    {
        standin::RecordWindow *w = open(cls);
        if (w)
            w->stored = &stored;
        return w;
    }

    TxAction *menuCommand(const QString &command) const
    {
        for (TxAction *a : main->menuActions())
            if (a->FModuleFile.endsWith(QLatin1Char(';') + command))
                return a;
        return nullptr;
    }

    int exitLogRows()
    {
        return int(query(QStringLiteral("select count(*) from LogFile where Descs='退出系统' and ModuleClass='TfmMain'"))
                       ->field(0)
                       .asInteger());
    }

    QStringList stored;
};

} // namespace

// Every road out of the program (the menu's 退出系统, the quick bar's 退 出, the window system's
// close: the title bar or Alt+F4) asks "您确定退出系统吗?" and then closes each window by its own
// close step: 是 stores what the window holds, 否 drops it, 取消 keeps the window and the program.
TEST_F(SessionEnd, TheExitClosesEachWindowByItsOwnCloseStep)
{
    struct Road
    {
        const char *name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"the menu's 退出系统", [&] {
             TxAction *exit = menuCommand(QStringLiteral("$EXITSYSTEM"));
             ASSERT_TRUE(exit);
             exit->trigger();
         }},
        {"the quick bar's 退 出", [&] {
             QAction *exit = main->quickBar()->findChild<QAction *>(QStringLiteral("sp0"));
             ASSERT_TRUE(exit);
             QTest::mouseClick(main->quickBar()->widgetForAction(exit), Qt::LeftButton);
         }},
        {"the window system's close (title bar, Alt+F4)", [&] { main->windowHandle()->close(); }},
    };
    struct Answer
    {
        int answer;
        bool programGoes;
        QStringList stored;
    };
    const Answer answers[] = {{plat::IdCancel, false, {}},
                              {plat::IdNo, true, {}},
                              {plat::IdYes, true, {QStringLiteral("01|5")}}};
    for (const Road &road : roads)
        for (const Answer &a : answers) {
            SCOPED_TRACE(std::string(road.name) + ", the window's question answered " + std::to_string(a.answer));
            stored.clear();
            QPointer<standin::RecordWindow> first = openStoring(QStringLiteral("TFmStandInFirst"));
            QPointer<standin::RecordWindow> second = openStoring(QStringLiteral("TFmStandInSecond"));
            ASSERT_TRUE(first && second);
            typeInto(first->qty, QStringLiteral("5"));
            first->code->setFocus(); // the 5 is taken; the window holds a change
            typeInto(second->qty, QStringLiteral("7")); // still being typed when the exit comes
            const int exitsLogged = exitLogRows();
            const qsizetype told = dialogs->messages().size();
            dialogs->expectMessage(kExitQuestion, plat::IdYes);
            dialogs->expectMessage(kSaveQuestion, a.answer); // the first window, in front
            if (a.answer != plat::IdCancel)
                dialogs->expectMessage(kSaveQuestion, plat::IdNo); // then the second

            QList<qsizetype> windowsWhenAsked; // the windows the window area still holds at each question
            plat::ModalHandler scripted;
            scripted = plat::setModalHandler([&](const plat::ModalRequest &r, QVariant *out) {
                QCoreApplication::processEvents(); // as a question's own loop does
                windowsWhenAsked << main->mdiArea()->subWindowList().size();
                return scripted(r, out);
            });
            road.run();
            plat::setModalHandler(scripted);
            flushEvents();

            EXPECT_TRUE(dialogs->done());
            EXPECT_EQ(dialogs->messages().size() - told, a.answer == plat::IdCancel ? 2 : 3);
            const QList<qsizetype> expectedWindows = a.answer == plat::IdCancel ? QList<qsizetype>({2, 2}) : QList<qsizetype>({2, 2, 1});
            EXPECT_EQ(windowsWhenAsked, expectedWindows) << "a window closed is gone before the next one asks";
            EXPECT_EQ(stored, a.stored);
            EXPECT_EQ(main->isVisible(), !a.programGoes);
            EXPECT_EQ(exitLogRows() - exitsLogged, a.programGoes ? 1 : 0) << "the program's own exit row";
            if (a.programGoes) {
                EXPECT_FALSE(first);
                EXPECT_FALSE(second);
                showLoggedOn(); // the next row starts in a new session
            } else {
                ASSERT_TRUE(first && second) << "the window stays, and the program with it";
                EXPECT_EQ(first->record.fieldByName(QStringLiteral("Qty")).asInteger(), 5);
                EXPECT_EQ(second->qty->text(), QStringLiteral("7"));
                dropWindow(first);
                dropWindow(second);
            }
        }
}

// Business windows are asked at the exit as at a relogon, each its own question once, before
// anything is dropped: 砼泵管件 with a price changed and posted but not saved, and a stock bill
// being added. 否 keeps the window, what it holds and the program.
TEST_F(SessionEnd, TheExitAsksEachBusinessWindowItsOwnQuestionOnce)
{
    struct Case
    {
        const char *module, *cls;
        std::function<void(plat::Form *)> change;
        std::function<bool(plat::Form *)> stillHeld;
    };
    const auto priceRows = [](plat::Form *w) {
        auto *grid = w->findChild<plat::DataGrid *>(QStringLiteral("DbgTbgj"));
        return grid ? grid->dataSet() : nullptr;
    };
    const auto commandOf = [](plat::Form *w, const QString &caption) {
        for (QAction *a : w->findChildren<QAction *>())
            if (a->text() == caption)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    const Case cases[] = {
        {"Arnolt.bpl", "TFmTbgjinfo",
         [&](plat::Form *w) {
             plat::ClientDataSet *rows = priceRows(w);
             ASSERT_TRUE(rows && !rows->isEmpty());
             rows->first();
             rows->edit();
             rows->fieldByName(QStringLiteral("price")).setValue(plat::Variant(rows->fieldByName(QStringLiteral("price")).asFloat() + 1));
             rows->post();
             ASSERT_EQ(rows->changeCount(), 1);
         },
         [&](plat::Form *w) { return priceRows(w) && priceRows(w)->changeCount() == 1; }},
        {"Pellure.bpl", "TFmStockIn",
         [&](plat::Form *w) {
             QAction *add = commandOf(w, QStringLiteral("&A新增"));
             ASSERT_TRUE(add);
             add->trigger();
             flushEvents();
             ASSERT_TRUE(commandOf(w, QStringLiteral("&S保存")) && commandOf(w, QStringLiteral("&S保存"))->isEnabled());
         },
         [&](plat::Form *w) { return commandOf(w, QStringLiteral("&S保存"))->isEnabled(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        const int id = main->moduleIdOf(QString::fromLatin1(c.module), QString::fromLatin1(c.cls));
        ASSERT_GT(id, 0);
        QPointer<plat::Form> w = main->OpenModule(QString::fromLatin1(c.module), QString::fromLatin1(c.cls), id, false);
        ASSERT_TRUE(w);
        flushEvents();
        c.change(w);
        ASSERT_FALSE(HasFatalFailure());
        const qsizetype told = dialogs->messages().size();
        dialogs->expectMessage(kExitQuestion, plat::IdYes);
        dialogs->expectMessage(kLeaveQuestion, plat::IdNo);
        main->close();
        flushEvents();
        EXPECT_TRUE(dialogs->done());
        EXPECT_EQ(dialogs->messages().mid(told).filter(kLeaveQuestion).size(), 1) << "asked once";
        EXPECT_TRUE(main->isVisible());
        ASSERT_TRUE(w);
        EXPECT_TRUE(c.stillHeld(w)) << "what the window holds is still there to be saved";
        dialogs->expectMessage(kLeaveQuestion, plat::IdYes);
        w->close();
        flushEvents();
        EXPECT_FALSE(w);
    }
}

// A refused value at the end of a session: the windows before it close by their own questions
// without a word about it; in its own turn it is said once, then its window asks, and the
// answer that keeps the window stops the exit or the relogon with the keys in the refused box.
// As on a desk, the session's own question takes the activation and gives it back to the main
// window only once the program is back in its event loop: the windows close while no box has
// the focus, so each close reads what its boxes hold, a condition's date bound to nothing (工作提醒's
// 日期) as much as a record's code.
TEST_F(SessionEnd, ARefusedValueIsSaidOnceThenTheWindowAsks)
{
    struct Road
    {
        const char *name;
        QString question;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"the exit", kExitQuestion, [&] { main->close(); }},
        {"重新登录", kRelogonQuestion, [&] { plat::guarded([&] { main->BtnLogonClick(); }); }},
    };
    // The window in front, its refused box, what it says and the question that keeps it.
    struct Refused
    {
        QPointer<plat::Form> window;
        QLineEdit *box = nullptr;
        QString typed, refusal, question;
        int keeps = plat::IdNo;
    };
    struct Keeping
    {
        const char *name;
        std::function<Refused()> open;
        std::function<bool(plat::Form *)> unchanged; // its field holds what it held before the text (a record)
    };
    const auto recordWindow = [&](standin::RecordWindow::Question question, const QString &text, int keeps) {
        return [=, this] {
            standin::RecordWindow *w = openStoring(QStringLiteral("TFmStandInSecond"));
            if (!w)
                return Refused{};
            w->question = question;
            return Refused{w, w->code, QStringLiteral("ZZ"), kRefusal, text, keeps};
        };
    };
    const auto recordUnchanged = [](plat::Form *w) {
        return static_cast<standin::RecordWindow *>(w)->record.fieldByName(QStringLiteral("Deptid")).asString() == QStringLiteral("01");
    };
    const Keeping keepings[] = {
        {"a record's code, kept by 否", recordWindow(standin::RecordWindow::Question::LeaveEditing, kLeaveQuestion, plat::IdNo), recordUnchanged},
        {"a record's code, kept by 取消", recordWindow(standin::RecordWindow::Question::SaveChanges, kSaveQuestion, plat::IdCancel), recordUnchanged},
        {"a condition's date, kept by 否",
         [&] {
             const int id = main->moduleIdOf(QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmReminder"));
             plat::Form *w = id > 0 ? main->OpenModule(QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmReminder"), id, false) : nullptr;
             flushEvents();
             const QList<plat::DateTimeBox *> dates = w ? w->findChildren<plat::DateTimeBox *>() : QList<plat::DateTimeBox *>();
             if (dates.isEmpty())
                 return Refused{};
             return Refused{w, dates.first(), QStringLiteral("2024-02-30"), QStringLiteral("“2024-02-30”不存在"), kQuitQuestion, plat::IdNo};
         },
         {}},
    };
    for (const Road &road : roads)
        for (const Keeping &k : keepings)
            for (const bool firstInLine : {false, true}) {
                SCOPED_TRACE(std::string(road.name) + " over " + k.name
                             + (firstInLine ? ", its window the first to close" : ", after another window"));
                // Another window holding a change, opened before or after the refused one; the
                // windows close in the order they were opened.
                QPointer<standin::RecordWindow> other;
                const auto openOther = [&] {
                    other = openStoring(QStringLiteral("TFmStandInFirst"));
                    ASSERT_TRUE(other);
                    typeInto(other->qty, QStringLiteral("5"));
                    other->code->setFocus();
                };
                if (!firstInLine)
                    openOther();
                const Refused refused = k.open();
                ASSERT_TRUE(refused.window && refused.box);
                if (firstInLine) {
                    openOther();
                    clickTabOf(refused.window);
                }
                ASSERT_FALSE(HasFatalFailure());
                typeInto(refused.box, refused.typed); // the window in front, the box not yet left
                const int logonsBefore = logons;
                const qsizetype told = dialogs->messages().size();
                dialogs->expectMessage(road.question, plat::IdYes);
                if (!firstInLine)
                    dialogs->expectMessage(kSaveQuestion, plat::IdNo); // the other window goes, dropping its 5
                dialogs->expectMessage(refused.refusal);
                dialogs->expectMessage(refused.question, refused.keeps);

                {
                    // A refusal the platform reports is said by the program's error handler.
                    const ErrorHandlerScope handler([&](std::exception_ptr e) { main->AppException(e); });
                    const MessagesTakeFocus onADesk(MessagesTakeFocus::ActivationBack::Later);
                    road.run();
                    flushEvents();
                }

                EXPECT_TRUE(dialogs->done());
                const QStringList said = dialogs->messages().mid(told);
                EXPECT_EQ(said.size(), firstInLine ? 3 : 4) << said.join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(said.filter(refused.refusal).size(), 1) << "said once";
                EXPECT_EQ(bool(other), firstInLine) << "a window after the one kept is not asked, and stays";
                ASSERT_TRUE(refused.window) << "the refused window stays";
                EXPECT_TRUE(main->isVisible());
                EXPECT_EQ(logons, logonsBefore) << "no logon: the session goes on";
                EXPECT_EQ(QApplication::focusWidget(), refused.box);
                EXPECT_EQ(refused.box->selectedText(), refused.typed);
                if (k.unchanged) {
                    EXPECT_TRUE(k.unchanged(refused.window));
                }
                dropWindow(refused.window);
                if (other)
                    dropWindow(other);
            }
}
