// The base widget: lifecycle order, modal runs through the dialog seam, the
// queued shell notifications, free on close and the key rules.
#include "Form.h"
#include "KeyboardRules.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "GridFixture.h"
#include "ScriptedDialogs.h"

#include "ErrorHandlerScope.h"
#include "MessagesTakeFocus.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QDialog>
#include <QSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct Trace {
    QStringList steps;
};

class TracedForm : public Form
{
public:
    explicit TracedForm(Trace *t, QWidget *parent = nullptr) : Form(parent), trace(t) {}
    Trace *trace;
    bool allowClose = true;
    int moduleId = 0;
    int themes = 0;

protected:
    void onCreate() override { trace->steps << "create"; }
    void onShow() override { trace->steps << "show"; }
    void onActivate() override { trace->steps << "activate"; }
    bool onCloseQuery() override
    {
        trace->steps << "closequery";
        return allowClose;
    }
    void onClose(CloseAction &a) override
    {
        trace->steps << "close";
        Q_UNUSED(a);
    }
    void onDestroy() override { trace->steps << "destroy"; }
    void onModuleId(int id) override
    {
        moduleId = id;
        trace->steps << QStringLiteral("module %1").arg(id);
    }
    void onThemeChanged() override { ++themes; }
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST(Form, ModalRunFollowsLifecycleOrderAndFreesItself)
{
    Trace trace;
    QPointer<TracedForm> form = new TracedForm(&trace);
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *w) {
        EXPECT_EQ(w, form.data());
        form->notifyActivated();
        form->setModalResult(mrOk);
        return int(mrOk);
    });
    EXPECT_EQ(form->showModal(), mrOk);
    ASSERT_TRUE(form); // still readable right after the modal run
    flushDeletes();
    EXPECT_FALSE(form);
    EXPECT_EQ(trace.steps, (QStringList{"create", "show", "activate", "closequery", "close", "destroy"}));
    EXPECT_TRUE(dialogs.done());
}

TEST(Form, RefusedCloseKeepsModalFormOpenUntilAllowed)
{
    Trace trace;
    QPointer<TracedForm> form = new TracedForm(&trace);
    form->allowClose = false;
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *) {
        form->setModalResult(mrOk);
        EXPECT_TRUE(form->isShownModally());   // refused: still running
        EXPECT_EQ(form->modalResult(), mrNone); // and the result is reset
        form->allowClose = true;
        form->setModalResult(mrYes);
        return int(mrYes);
    });
    EXPECT_EQ(form->showModal(), mrYes);
    flushDeletes();
    EXPECT_FALSE(form);
}

TEST(Form, ShellNotificationsAreQueued)
{
    Trace trace;
    auto *form = new TracedForm(&trace);
    form->postModuleId(77);
    form->postThemeChanged();
    EXPECT_EQ(form->moduleId, 0); // nothing happens inside the call
    QCoreApplication::processEvents();
    EXPECT_EQ(form->moduleId, 77);
    EXPECT_EQ(form->themes, 1);

    QSignalSpy destroyed(FormHub::instance(), &FormHub::formDestroyed);
    QSignalSpy activated(FormHub::instance(), &FormHub::formActivated);
    const quintptr h = form->handle();
    form->notifyActivated();
    EXPECT_EQ(activated.count(), 0);
    delete form;
    EXPECT_EQ(destroyed.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<quintptr>(), h);
    ASSERT_EQ(destroyed.count(), 1);
    EXPECT_EQ(destroyed.at(0).at(0).value<quintptr>(), h);
}

TEST(Form, MdiChildTakesMainClientGeometryAndLeavesWithItsFrame)
{
    QMdiArea area;
    area.resize(1000, 800);
    Trace trace;
    auto *form = new TracedForm(&trace);
    QPointer<QMdiSubWindow> frame = area.addSubWindow(form);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    frame->show();
    form->postMainResized(QSize(800, 600));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 796, 509));
    QPointer<TracedForm> f(form);
    frame->close();
    flushDeletes();
    EXPECT_FALSE(f);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(trace.steps.contains("destroy"));
}

// A window of the window area is shown once, when it opens: the area hiding it and showing it
// again while other windows come forward (a maximised window going to the back) or while it is
// minimised and restored is no new showing, so its show step (which reads its rows) does not run
// again over what the clerk typed. A window the program hides and shows again is shown anew.
TEST(Form, WindowAreaShowsAWindowOnceWhateverComesForward)
{
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    Trace first, second;
    auto *a = new TracedForm(&first);
    auto *b = new TracedForm(&second);
    QMdiSubWindow *frameA = area.addSubWindow(a);
    QMdiSubWindow *frameB = area.addSubWindow(b);
    frameA->showMaximized();
    frameB->showMaximized();
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        area.setActiveSubWindow(frameA);
        QCoreApplication::processEvents();
        area.setActiveSubWindow(frameB);
        QCoreApplication::processEvents();
    }
    frameA->showMinimized();
    QCoreApplication::processEvents();
    frameA->showMaximized();
    area.setActiveSubWindow(frameA);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.steps.count("show"), 1) << first.steps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(second.steps.count("show"), 1) << second.steps.join(QLatin1Char(' ')).toStdString();

    // Hidden by the program and shown again: a new showing.
    Trace reused;
    auto *dialog = new TracedForm(&reused);
    dialog->show();
    dialog->hide();
    dialog->show();
    EXPECT_EQ(reused.steps.count("show"), 2);
    delete dialog;
}

// A window run modally, minimised by its title bar, takes the program's other windows down with
// it and brings them back with it, in front and active: shown normal or maximised (the pay sheet
// is shown maximised, and the desk may report it restored for a moment on its way down), with a
// box holding a text or holding one it refuses. A window going out of sight hands nothing over:
// nothing is said while it is down, and the text is still there, selected or not as it was,
// when it is back.
TEST(Form, AModalWindowMinimisedTakesTheProgramDownAndBringsItBack)
{
    enum class Back { Window, MainWindow, FromTheTaskBar };
    for (const bool maximised : {false, true})
        for (const QString &typed : {QStringLiteral("7"), QStringLiteral("abc")})
            for (const Back back : {Back::Window, Back::MainWindow, Back::FromTheTaskBar}) {
                SCOPED_TRACE(std::string(maximised ? "maximised" : "normal") + ", " + typed.toStdString() + ", "
                             + (back == Back::Window       ? "the window brought back"
                                : back == Back::MainWindow ? "the main window brought back"
                                                           : "the main window brought back from the task bar"));
                QWidget mainWindow;
                mainWindow.setWindowTitle(QStringLiteral("主窗口"));
                mainWindow.resize(600, 400);
                mainWindow.show();
                QApplication::setActiveWindow(&mainWindow);
                ClientDataSet record;
                gridtest::fill(record);
                auto *w = new Form;
                w->setWindowTitle(QStringLiteral("工资管理"));
                auto *layout = new QVBoxLayout(w);
                auto *qty = new DbNumberEdit(w);
                qty->setDataField(&record, QStringLiteral("qty"));
                layout->addWidget(qty);
                layout->addWidget(new QLineEdit(w));
                if (maximised)
                    w->setWindowState(Qt::WindowMaximized);
                QStringList told;
                bool downTogether = false, backTogether = false, inFront = false, textKept = false;
                const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
                const MessagesTakeFocus boxes;
                const ModalHandler previous = setModalHandler([&](const ModalRequest &, QVariant *) {
                    QApplication::setActiveWindow(w);
                    qty->setFocus();
                    QTest::keyClick(qty, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(qty, typed);
                    w->showMinimized(); // the title bar's minimise
                    QCoreApplication::processEvents();
                    QCoreApplication::processEvents();
                    downTogether = w->isMinimized() && mainWindow.isMinimized();
                    switch (back) {
                    case Back::Window: w->setWindowState(w->windowState() & ~Qt::WindowMinimized); break;
                    case Back::MainWindow: mainWindow.showNormal(); break;
                    // The desk restores it and reports it up.
                    case Back::FromTheTaskBar: mainWindow.windowHandle()->setWindowStates(Qt::WindowNoState); break;
                    }
                    QCoreApplication::processEvents();
                    QCoreApplication::processEvents();
                    backTogether = !w->isMinimized() && !mainWindow.isMinimized();
                    inFront = QApplication::activeWindow() == w;
                    textKept = qty->text() == typed && QApplication::focusWidget() == qty;
                    dropEditors(w);
                    return int(mrCancel);
                });
                w->showModal();
                setModalHandler(previous);
                EXPECT_TRUE(told.isEmpty()) << "said while out of sight: " << told.join(u'\n').toStdString();
                EXPECT_TRUE(downTogether) << "the main window is left on the screen taking no clicks";
                EXPECT_TRUE(backTogether) << "the program comes back with the window";
                EXPECT_TRUE(inFront) << "the window is in front and active";
                EXPECT_TRUE(textKept) << "the text is still in its box, with the keys";
                delete w;
                QCoreApplication::processEvents();
            }
}

namespace {
struct KeyFixture {
    Form form;
    QLineEdit *a = new QLineEdit(&form);
    QLineEdit *b = new QLineEdit(&form);
    QPlainTextEdit *memo = new QPlainTextEdit(&form);
    QTableView *grid = new QTableView(&form);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &form);
    QLineEdit *c = new QLineEdit(&form);
    QStandardItemModel model{3, 2};
    int clicks = 0;
    KeyFixture()
    {
        grid->setModel(&model);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++clicks; });
        ok->setDefault(true);
        form.show();
        QApplication::setActiveWindow(&form);
        a->setFocus();
    }
};
} // namespace

TEST(Form, EnterAndTabMoveBetweenControls)
{
    KeyFixture k;
    ASSERT_EQ(QApplication::focusWidget(), k.a);
    QTest::keyClick(k.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), k.b);
    QTest::keyClick(k.b, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), k.a);
    QTest::keyClick(k.a, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), k.a);
    QTest::keyClick(k.a, Qt::Key_Tab); // exactly one step
    EXPECT_EQ(QApplication::focusWidget(), k.b);

    // A memo keeps Enter (inserts a line), a grid keeps Enter and Tab.
    k.memo->setFocus();
    QTest::keyClick(k.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), k.memo);
    EXPECT_EQ(k.memo->toPlainText(), QStringLiteral("\n"));
    k.grid->setFocus();
    k.grid->setCurrentIndex(k.model.index(0, 0));
    QTest::keyClick(k.grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), k.grid);
    QTest::keyClick(k.grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), k.grid);
    EXPECT_EQ(k.grid->currentIndex(), k.model.index(0, 1));

    // The default button does not take the Enter of an edit box: the focus
    // moves on and nothing is clicked.
    k.c->setFocus();
    QTest::keyClick(k.c, Qt::Key_Return);
    EXPECT_EQ(k.clicks, 0);
    EXPECT_EQ(QApplication::focusWidget(), k.a); // wrapped around inside the form
}

// Tab, Shift+Tab and Enter pass a read-only box by (a name beside its code, a computed
// figure, a memo that only shows): the keys go on to the next box that takes typing, in a
// window of ours and in a plain dialog alike.
TEST(Form, TabAndEnterPassReadOnlyBoxesBy)
{
    Form form;
    QDialog dialog;
    for (QWidget *window : {static_cast<QWidget *>(&form), static_cast<QWidget *>(&dialog)}) {
        const bool ours = window == &form;
        SCOPED_TRACE(ours ? "a window of ours" : "a plain dialog");
        auto *layout = new QVBoxLayout(window);
        auto *code = new QLineEdit(window);
        auto *name = new QLineEdit(window);
        name->setReadOnly(true);
        auto *figure = new QSpinBox(window);
        figure->setReadOnly(true);
        auto *shown = new QPlainTextEdit(window);
        shown->setReadOnly(true);
        auto *next = new QLineEdit(window);
        for (QWidget *w : {static_cast<QWidget *>(code), static_cast<QWidget *>(name), static_cast<QWidget *>(figure),
                           static_cast<QWidget *>(shown), static_cast<QWidget *>(next)})
            layout->addWidget(w);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), next) << "Tab";
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), code) << "Shift+Tab";
        if (ours) {
            QTest::keyClick(code, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), next) << "Enter";
        }
        window->hide();
    }
}

TEST(Form, EscClosesOnlyInDialogMode)
{
    Trace trace;
    QPointer<TracedForm> form = new TracedForm(&trace);
    auto *edit = new QLineEdit(form);
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *) {
        QApplication::setActiveWindow(form);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_TRUE(form->isShownModally()); // not a dialog: Esc does nothing
        form->setDialogMode(true);
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(form && form->isShownModally());
        return int(mrOk); // ignored: the form already ended
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    flushDeletes();
    EXPECT_FALSE(form);
}

// One keyboard for every window: Enter presses a focused button, Alt+letter runs the command
// whose caption marks it (a button or an action that shows nowhere as a button), and Esc in a
// window run modally presses its cancel or close command.
TEST(Form, KeyboardCommandsOfButtonsActionsAndEsc)
{
    Trace trace;
    QPointer<TracedForm> form = new TracedForm(&trace);
    auto *edit = new QLineEdit(form);
    auto *query = new QPushButton(QStringLiteral("&Q查询"), form);
    auto *close = new QPushButton(QStringLiteral("&X关闭"), form);
    auto *detail = new QAction(QStringLiteral("&D详细资料"), form);
    auto *hidden = new QAction(QStringLiteral("&H帮助"), form);
    hidden->setVisible(false);
    auto *bar = new QToolBar(form); // the window shows both on its tool bar
    bar->addAction(detail);
    bar->addAction(hidden);
    int queries = 0, details = 0, helps = 0;
    QObject::connect(query, &QPushButton::clicked, [&] { ++queries; });
    QObject::connect(detail, &QAction::triggered, [&] { ++details; });
    QObject::connect(hidden, &QAction::triggered, [&] { ++helps; });
    QObject::connect(close, &QPushButton::clicked, form, [&] { form->close(); });
    EXPECT_EQ(markedLetter(QStringLiteral("确定&O")), QLatin1Char('O'));
    EXPECT_EQ(markedLetter(QStringLiteral("A && B")), QChar());

    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *) {
        QApplication::setActiveWindow(form);
        query->setFocus();
        QTest::keyClick(query, Qt::Key_Return);
        EXPECT_EQ(queries, 1);
        EXPECT_EQ(QApplication::focusWidget(), query); // pressed, not moved past
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(details, 1);
        EXPECT_EQ(edit->text(), QString()); // taken by the command: the letter typed nothing
        QTest::keyClick(edit, Qt::Key_H, Qt::AltModifier); // invisible: not run
        EXPECT_EQ(helps, 0);
        EXPECT_TRUE(form->isShownModally());
        QTest::keyClick(edit, Qt::Key_Escape); // presses "关闭"
        EXPECT_FALSE(form && form->isShownModally());
        return int(mrOk);
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    flushDeletes();
    EXPECT_FALSE(form);
}

// A window run modally opens centred on the window it belongs to, wherever that one stands.
TEST(Form, ModalWindowOpensCentredOnItsOwner)
{
    for (const QPoint &ownerAt : {QPoint(0, 0), QPoint(150, 100)}) {
        QWidget owner;
        owner.setGeometry(QRect(ownerAt, QSize(600, 400)));
        owner.show();
        QApplication::setActiveWindow(&owner);
        QPointer<Form> dialog = new Form;
        dialog->resize(200, 100);
        ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
        dialogs.expectDialog(QString(), [&](QWidget *w) {
            const QPoint off = w->frameGeometry().center() - owner.frameGeometry().center();
            EXPECT_LE(off.manhattanLength(), 8) << ownerAt.x();
            return int(mrOk);
        });
        dialog->showModal();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Where two commands could answer a key, the gentler or the visible one does: Esc cancels the
// edit before it closes the window, and Alt+letter passes over a hidden button (an inherited
// "&D删除" the window does not show) to the visible command with the same letter.
TEST(Form, EscCancelsBeforeClosingAndAltSkipsHiddenButtons)
{
    Trace trace;
    QPointer<TracedForm> form = new TracedForm(&trace);
    auto *edit = new QLineEdit(form);
    auto *close = new QPushButton(QStringLiteral("&X关闭"), form);
    auto *cancel = new QPushButton(QStringLiteral("&C取消"), form);
    auto *hiddenDelete = new QPushButton(QStringLiteral("&D删除"), form);
    hiddenDelete->hide();
    auto *detail = new QAction(QStringLiteral("&D详细资料"), form);
    (new QToolBar(form))->addAction(detail);
    int cancels = 0, deletes = 0, details = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    QObject::connect(hiddenDelete, &QPushButton::clicked, [&] { ++deletes; });
    QObject::connect(detail, &QAction::triggered, [&] { ++details; });
    QObject::connect(close, &QPushButton::clicked, form, [&] { form->close(); });

    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *) {
        QApplication::setActiveWindow(form);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(deletes, 0);
        EXPECT_EQ(details, 1);
        QTest::keyClick(edit, Qt::Key_Escape); // presses "取消", not "关闭"
        EXPECT_EQ(cancels, 1);
        EXPECT_TRUE(form && form->isShownModally());
        cancel->hide();
        QTest::keyClick(edit, Qt::Key_Escape); // no cancel left: now it closes
        EXPECT_FALSE(form && form->isShownModally());
        return int(mrOk);
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    flushDeletes();
    EXPECT_FALSE(form);
}

// A window that also closes on Esc itself: its own handler, after the key step.
class EscClosingForm : public Form
{
protected:
    bool onKeyDown(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Escape)
            return false;
        setModalResult(mrCancel);
        return true;
    }
};

// One press runs one command: an Esc the key step answered (the window's 放弃, which asked and
// was told 否) is not handed on to the window's own handler to close it as well. A window may
// name a button as its Esc command. An Alt+letter that names no command types nothing.
TEST(Form, OneEscRunsOneCommandAndAltNeverTypes)
{
    QPointer<EscClosingForm> form = new EscClosingForm;
    auto *edit = new QLineEdit(form);
    auto *discard = new QPushButton(QStringLiteral("&C放弃"), form);
    auto *back = new QPushButton(QStringLiteral("返回(ESC)"), form);
    int discards = 0, backs = 0;
    QObject::connect(discard, &QPushButton::clicked, [&] { ++discards; }); // asked; 否 keeps all
    QObject::connect(back, &QPushButton::clicked, [&] { ++backs; });

    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *) {
        QApplication::setActiveWindow(form);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(discards, 1);
        EXPECT_TRUE(form && form->isShownModally()) << "the answer kept the window";
        QTest::keyClick(edit, Qt::Key_Q, Qt::AltModifier); // no command has Q
        EXPECT_EQ(edit->text(), QStringLiteral("12"));
        form->setProperty("escapeCommand", QVariant::fromValue<QObject *>(back));
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(backs, 1);
        EXPECT_EQ(discards, 1);
        EXPECT_TRUE(form && form->isShownModally());
        return int(mrOk);
    });
    form->showModal();
    flushDeletes();
}

// A dialog whose close asks and is told to stay: the question handed the focus back to the
// window itself (as a window manager may), and the same Esc, travelling on to the window,
// must not close it, and ask, a second time.
class AskingDialog : public Form
{
public:
    int asked = 0;

protected:
    bool onCloseQuery() override
    {
        ++asked;
        setFocus();
        return false;
    }
};

TEST(Form, OneEscInADialogAsksOnce)
{
    QPointer<AskingDialog> form = new AskingDialog;
    form->setFocusPolicy(Qt::StrongFocus);
    auto *edit = new QLineEdit(form);
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QString(), [&](QWidget *) {
        form->setDialogMode(true);
        QApplication::setActiveWindow(form);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(form->asked, 1);
        EXPECT_TRUE(form->isShownModally()) << "the answer kept the window";
        return int(mrCancel);
    });
    form->showModal();
    delete form.data();
}

// While a question is open over a window, no key reaches that window: neither Alt+letter
// typed with the question in front (its parent is the window, yet it is a window of its own)
// nor a key the window manager hands to the window behind (the shortcut map would match the
// button's Alt+S against it).
TEST(Form, NoKeyReachesTheWindowBehindAnOpenQuestion)
{
    Form bill;
    auto *edit = new QLineEdit(&bill);
    auto *save = new QPushButton(QStringLiteral("&S保存"), &bill);
    auto *exit = new QAction(QStringLiteral("&X退出"), &bill);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    bill.addAction(exit);
    auto *layout = new QVBoxLayout(&bill);
    layout->addWidget(edit);
    layout->addWidget(save);
    int saves = 0, exits = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
    QObject::connect(exit, &QAction::triggered, [&] { ++exits; });
    bill.show();
    QApplication::setActiveWindow(&bill);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bill));

    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_TRUE(box && box != &bill);
        asked = true;
        // The question in front, as the window manager puts it.
        QApplication::setActiveWindow(box);
        QWidget *inBox = box->focusWidget() ? box->focusWidget() : box;
        inBox->setFocus();
        // A button's Alt+letter presses it (down at once, clicked a moment later).
        const auto pressed = [&] { return saves > 0 || save->isDown(); };
        QTest::keyClick(inBox, Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(pressed());
        QTest::keyClick(inBox, Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(bill.windowHandle(), Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(pressed());
        QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(pressed());
        EXPECT_EQ(exits, 0);
        EXPECT_TRUE(box->isVisible());
        // A window manager may leave the activation on the window behind, and the shortcut map
        // then hands Alt+X, typed into the question, to that window's action: it is refused.
        QShortcutEvent handedOn(exit->shortcut(), 0);
        QApplication::sendEvent(exit, &handedOn);
        EXPECT_EQ(exits, 0);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(inBox, Qt::Key_Escape);
    });
    messageBox(QStringLiteral("正在新增记录，你要退出吗？"), QStringLiteral("提示"), MbYesNo | MbIconQuestion, &bill);
    EXPECT_TRUE(asked);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(exits, 0);

    // The question answered, the same key works again.
    QApplication::setActiveWindow(&bill);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saves == 1; }, 2000));
}

namespace {
// A command "打印" whose drop-down menu holds `item`.
QAction *dropDownOf(Form *f, QAction *item)
{
    auto *command = new QAction(QStringLiteral("打印"), f);
    auto *menu = new QMenu(f);
    menu->addAction(item);
    command->setMenu(menu);
    return command;
}
} // namespace

// An Alt+letter runs only a command the window shows and enables: a button or tool button, or an
// item of a menu that a shown button or tool-bar command drops down or a menu bar holds. A
// command the window holds but places nowhere (a base window's 新增 in a picker), one on a
// hidden button or tool bar, one in a menu the window only pops up from a handler or that a
// disabled or hidden command drops down, and a shown one that is disabled, run nothing, and
// their letter types nothing either.
TEST(Form, AltLetterRunsOnlyACommandTheWindowShowsAndEnables)
{
    struct Row
    {
        const char *caption;
        Qt::Key key;
        std::function<void(Form *, QAction *)> place;
        bool enabled;
        bool runs;
    };
    const Row rows[] = {
        {"&S保存 on a tool bar", Qt::Key_S, [](Form *f, QAction *a) { (new QToolBar(f))->addAction(a); }, true, true},
        {"&C放弃 on a tool bar, disabled", Qt::Key_C, [](Form *f, QAction *a) { (new QToolBar(f))->addAction(a); }, false, false},
        {"&P打印 in a shown button's drop-down", Qt::Key_P,
         [](Form *f, QAction *a) {
             auto *button = new QToolButton(f);
             button->setText(QStringLiteral("打印"));
             auto *menu = new QMenu(button);
             menu->addAction(a);
             button->setMenu(menu);
         },
         true, true},
        {"&R预览 in the drop-down of a tool-bar command", Qt::Key_R, [](Form *f, QAction *a) { (new QToolBar(f))->addAction(dropDownOf(f, a)); }, true, true},
        {"&G设计 in the drop-down of a disabled tool-bar command", Qt::Key_G,
         [](Form *f, QAction *a) {
             QAction *command = dropDownOf(f, a);
             command->setEnabled(false);
             (new QToolBar(f))->addAction(command);
         },
         true, false},
        {"&H导出 in the drop-down of a hidden tool-bar command", Qt::Key_H,
         [](Form *f, QAction *a) {
             QAction *command = dropDownOf(f, a);
             command->setVisible(false);
             (new QToolBar(f))->addAction(command);
         },
         true, false},
        {"&F文件 in the menu bar", Qt::Key_F, [](Form *f, QAction *a) { (new QMenuBar(f))->addMenu(QStringLiteral("文件"))->addAction(a); }, true, true},
        {"&N新增 held by the window only", Qt::Key_N, [](Form *f, QAction *a) { f->addAction(a); }, true, false},
        {"&E修改 on a hidden tool bar", Qt::Key_E,
         [](Form *f, QAction *a) {
             auto *bar = new QToolBar(f);
             bar->addAction(a);
             bar->hide();
         },
         true, false},
        {"&T数据导出 in a menu popped up by a handler", Qt::Key_T, [](Form *f, QAction *a) { (new QMenu(f))->addAction(a); }, true, false},
        {"&D删除 on a hidden button", Qt::Key_D,
         [](Form *f, QAction *a) {
             auto *button = new QToolButton(f);
             button->setDefaultAction(a);
             button->hide();
         },
         true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new QLineEdit(&form);
        layout->addWidget(edit);
        auto *command = new QAction(QString::fromUtf8(row.caption).section(QLatin1Char(' '), 0, 0), &form);
        command->setEnabled(row.enabled);
        int runs = 0;
        QObject::connect(command, &QAction::triggered, [&] { ++runs; });
        row.place(&form, command);
        form.show();
        QApplication::setActiveWindow(&form);
        edit->setFocus();
        QTest::keyClick(edit, row.key, Qt::AltModifier);
        EXPECT_EQ(runs, row.runs ? 1 : 0);
        EXPECT_EQ(edit->text(), QString()) << "the letter typed into the box";
    }
}
