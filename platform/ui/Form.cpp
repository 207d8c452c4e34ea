#include "Form.h"
#include "Dialogs.h"
#include "KeyboardRules.h"
#include "KeysMemory.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "RefusedInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLayout>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QScreen>
#include <QSet>
#include <QWindow>
#include <QTextEdit>
#include <QThread>

#include <algorithm>

namespace plat {

namespace {

// The dynamic property through which a window names the command (a QAction or a button) its
// Esc runs.
const char *const escapeCommandProperty = "escapeCommand";
// Set on a window whose own close rule asks about the lines typed into its grids (the list,
// bill and record windows): closing then leaves those lines to that rule.
const char *const closeAsksAboutLinesProperty = "closeAsksAboutLines";
// Set on a window whose own close rule asks about everything typed into it (the bill and
// record windows): a close over a refused value then says why once and leaves the choice to
// that question, whose 是 drops what was typed.
const char *const closeAsksAboutTypingProperty = "closeAsksAboutTyping";

// Closing never drops a changed grid line silently: the cell being typed hands its text over
// and the line is posted, so a window that stores each posted line stores it. A refused post
// (its message shown) keeps the window open with the line. A new line left empty stays as it
// is and goes with the window.
bool postChangedGridLines(QWidget *window)
{
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        ClientDataSet *ds = grid->dataSet();
        if (!ds || !ds->isActive() || grid->isReadOnly())
            continue;
        // The cell being typed into first; text it refused stays in it, and so does the window.
        if (!grid->closeOpenEditor())
            return false;
        if ((ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert) || !ds->modified())
            continue;
        try {
            ds->post();
        } catch (const Abort &) {
            return false;
        } catch (...) {
            reportError(std::current_exception());
            return false;
        }
    }
    return true;
}

enum : int {
    EvModuleId = QEvent::User + 100,
    EvTheme = QEvent::User + 101,
    EvMainResized = QEvent::User + 104,
    EvFree = QEvent::User + 105,
};

struct ModuleIdEvent : QEvent {
    explicit ModuleIdEvent(int id) : QEvent(QEvent::Type(EvModuleId)), moduleId(id) {}
    int moduleId;
};

struct ResizedEvent : QEvent {
    explicit ResizedEvent(QSize s) : QEvent(QEvent::Type(EvMainResized)), size(s) {}
    QSize size;
};

// The form a control belongs to, inside the control's own window: a message box or dialog
// whose parent is a form is a window of its own, and its keys are never the form's.
Form *owningForm(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *f = qobject_cast<Form *>(w))
            return f;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// True when a modal window is open and `w` lies outside it: a key or a shortcut meant for
// a window behind a question, message, picker or dialog must not reach it.
bool behindModal(const QWidget *w)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !w)
        return false;
    for (const QWidget *top = w->window(); top; top = top->parentWidget() ? top->parentWidget()->window() : nullptr)
        if (top == modal)
            return false;
    return true;
}

// The widgets a shortcut event is meant for: the widget itself, or the widgets an action
// shows on (its buttons, menus, the window it was added to).
QList<QWidget *> shortcutTargets(QObject *obj)
{
    QList<QWidget *> targets;
    if (auto *w = qobject_cast<QWidget *>(obj)) {
        targets << w;
    } else if (auto *a = qobject_cast<QAction *>(obj)) {
        for (QObject *o : a->associatedObjects())
            if (auto *w = qobject_cast<QWidget *>(o))
                targets << w;
        if (auto *w = qobject_cast<QWidget *>(a->parent()))
            targets << w;
    } else if (auto *w = qobject_cast<QWidget *>(obj->parent())) {
        targets << w; // a QShortcut
    }
    return targets;
}

// The widget whose focus a road out of a box starts from: the focused one, when it lies in the
// same window as `w`.
QWidget *focusIn(const QWidget *w)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && w && focus->window() == w->window() ? focus : nullptr;
}

// A read-only box shows a value; it takes no typing, so Tab and Enter pass it by.
bool isReadOnlyBox(const QWidget *w)
{
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->isReadOnly();
    return false;
}

// The next (or previous) control of `scope` in tab order that takes typing or a press, wrapping
// around inside it: a read-only box is passed by.
void moveFocus(QWidget *scope, QWidget *from, bool next)
{
    QWidget *start = from ? from : scope;
    QWidget *w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return;
        if (w != scope && scope->isAncestorOf(w) && w->isVisibleTo(scope) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !isReadOnlyBox(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// The window whose typed text a command button takes: the module window it belongs to, or the
// dialog it stands in. The main window's own buttons (its quick bar, its window tabs) are the
// shell's, which brings windows forward by its own rule.
QWidget *commandScope(QWidget *button)
{
    if (Form *form = owningForm(button))
        return form;
    QWidget *window = button->window();
    return window->inherits("QMainWindow") ? nullptr : window;
}

// A tab page changes under the box being typed into only once its text is handed over: a text
// refused keeps the page, the box and the keys (said once), and the press, the wheel or the
// letter that would have turned the page goes no further. The page is never changed under a
// refusal, so the tab bar and the page shown always agree.
bool pageMayChange(QTabBar *bar, const QMouseEvent *press = nullptr)
{
    auto *tabs = qobject_cast<QTabWidget *>(bar->parentWidget());
    if (press && (press->button() != Qt::LeftButton || bar->tabAt(press->position().toPoint()) == bar->currentIndex()))
        return true;
    QWidget *focus = focusIn(bar);
    if (!tabs || !focus || !tabs->isAncestorOf(focus))
        return true;
    return commitFocusedEditor(focus, focus->window());
}

// Sees every key press before the focused control (the form's key preview), keeps keys and
// shortcuts away from the windows behind a modal one, and makes the roads out of a box that
// Qt takes without a key step of ours go through the one rule for typed text: a command
// button's Alt+letter and click, a tab page's press, wheel and letter, and Tab into a
// read-only box.
class KeyPreviewFilter : public QObject
{
public:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Shortcut:
            return shortcut(obj, static_cast<QShortcutEvent *>(e));
        case QEvent::MouseButtonPress:
            // A tab bar turns its page on the press itself.
            if (auto *bar = qobject_cast<QTabBar *>(obj); bar && !pageMayChange(bar, static_cast<QMouseEvent *>(e)))
                return true;
            return pressRefusedFocus(obj);
        case QEvent::Wheel:
            if (auto *bar = qobject_cast<QTabBar *>(obj); bar && !pageMayChange(bar))
                return true;
            return false;
        case QEvent::MouseButtonRelease:
            return commandRelease(obj, static_cast<QMouseEvent *>(e));
        case QEvent::FocusIn:
            passReadOnlyBox(obj, static_cast<QFocusEvent *>(e));
            return false;
        case QEvent::KeyRelease:
            m_keysOnControls.removeIf([obj](const KeyOnControl &k) { return !k.control || k.control == obj; });
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        if (!obj->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(obj);
        // An open drop-down, calendar or menu takes its own keys: its Esc closes only it.
        if (QApplication::activePopupWidget())
            return false;
        // A key propagates from the focused control to its parents; act once,
        // on the control the key was sent to. A message the key raised on the control may have
        // taken the window's focus away meanwhile (the desk gives it back only later): the key
        // going on to the control's parents is still the one seen, and moves nothing again
        // (Enter's step from no focus would hand the keys to the window's first box).
        QWidget *focus = QApplication::focusWidget();
        if (focus ? w != focus : false)
            return false;
        const auto *key = static_cast<QKeyEvent *>(e);
        if (!focus)
            for (const KeyOnControl &k : std::as_const(m_keysOnControls))
                if (k.event == e && k.time == key->timestamp() && k.control && w->isAncestorOf(k.control))
                    return false;
        if (focus) {
            // Keys pressed on a message raised meanwhile are seen (and released) in between.
            if (m_keysOnControls.size() >= 8)
                m_keysOnControls.removeFirst();
            m_keysOnControls.append({e, key->timestamp(), focus});
        }
        Form *form = owningForm(w);
        if (!form)
            return false;
        return form->previewKey(static_cast<QKeyEvent *>(e));
    }

private:
    // A press that would have moved the focus into a box, a list or a grid, while a box whose
    // text was refused took the focus back as it was left: the press goes no further, so a list
    // clicked does not drop down over the box that keeps the keys (the keys typed next would
    // land in the list). Buttons stop their own click as it comes up (commandRelease).
    static bool pressRefusedFocus(QObject *obj)
    {
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || qobject_cast<QAbstractButton *>(w) || !(w->focusPolicy() & Qt::ClickFocus) || !w->isEnabled())
            return false;
        // The window's own: on a desk the window is active again only once the refusal's message
        // is gone, after this press.
        QWidget *focus = w->window()->focusWidget();
        return focus && focus != w && !w->isAncestorOf(focus) && keysKeptByRefusal(focus);
    }

    static bool shortcut(QObject *obj, QShortcutEvent *e)
    {
        // The shortcut map matches Alt+letter against the active window, which a window
        // manager may leave on the window behind a freshly opened question.
        const QList<QWidget *> targets = shortcutTargets(obj);
        if (!targets.isEmpty() && std::all_of(targets.begin(), targets.end(), [](QWidget *w) { return behindModal(w); }))
            return true;
        if (auto *bar = qobject_cast<QTabBar *>(obj))
            return !pageMayChange(bar);
        // A button with a mark of its own (M删行, a dialog's 确定) runs at once on its
        // Alt+letter, as every other command does, not after a pressed look: what is typed is
        // taken by the command (or refused, stopping it) before the next key can reach it.
        auto *button = qobject_cast<QAbstractButton *>(obj);
        if (!button || !(qobject_cast<QToolButton *>(button) || qobject_cast<QPushButton *>(button)) || !button->isEnabled()
            || e->isAmbiguous())
            return false;
        QWidget *scope = commandScope(button);
        if (!scope)
            return false;
        if (takeTypingFor(button, scope))
            button->click();
        return true;
    }

    // A command button clicked runs on what is typed in its window. A button that takes the
    // focus on its press has had the box's text handed over as the box was left, and a box
    // that refused it took the focus back: the click goes no further. One that takes no focus
    // (a tool button of a dialog) hands the text over here, as its click comes.
    static bool commandRelease(QObject *obj, QMouseEvent *e)
    {
        auto *button = qobject_cast<QAbstractButton *>(obj);
        if (!button || e->button() != Qt::LeftButton || !button->isDown() || !button->rect().contains(e->position().toPoint())
            || !(qobject_cast<QToolButton *>(button) || qobject_cast<QPushButton *>(button)) || behindModal(button))
            return false;
        QWidget *scope = commandScope(button);
        const bool tookFocus = button->focusPolicy() & Qt::ClickFocus;
        // The focus its window gives on: the button, unless a refusal took it back to its box.
        const bool kept = button->window()->focusWidget() == button;
        if (!scope || (tookFocus ? kept || !commitsTyping(button) : takeTypingFor(button, scope)))
            return false;
        button->setDown(false);
        return true;
    }

    // The key presses seen on the focused control, each until the control sees its release.
    struct KeyOnControl
    {
        const QEvent *event;
        quint64 time;
        QPointer<QWidget> control;
    };
    QList<KeyOnControl> m_keysOnControls;

    // Tab or Shift+Tab that lands in a read-only box (by Qt's own step, in a window without ours)
    // goes on to the next control that takes typing.
    static void passReadOnlyBox(QObject *obj, QFocusEvent *e)
    {
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || !isReadOnlyBox(w) || (e->reason() != Qt::TabFocusReason && e->reason() != Qt::BacktabFocusReason))
            return;
        QMetaObject::invokeMethod(
            w,
            [w, next = e->reason() == Qt::TabFocusReason] {
                if (w->hasFocus())
                    moveFocus(w->window(), w, next);
            },
            Qt::QueuedConnection);
    }
};

void installKeyPreview()
{
    // Owned by the application object; a later application gets a new one.
    static QPointer<KeyPreviewFilter> filter;
    if (!filter && qApp) {
        filter = new KeyPreviewFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

bool inGrid(QWidget *w, Form *form)
{
    for (; w && w != form; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return true;
    return false;
}

bool isMemo(QWidget *w)
{
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

// A window run modally opens centred on the window it belongs to (the active one, else the
// main window), kept on that screen, the same place each time.
void centreOnOwner(QWidget *dialog)
{
    if (dialog->testAttribute(Qt::WA_Moved))
        return; // its caller placed it
    QWidget *owner = QApplication::activeWindow();
    if (!owner || owner == dialog) {
        owner = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != dialog && w->isVisible() && !w->isModal() && w->inherits("QMainWindow"))
                owner = w;
    }
    if (!owner)
        return;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    if (const QScreen *screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width())));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height())));
    }
    dialog->move(frame.topLeft());
}

// A window run modally that still has the design size its base window gave it (its own class
// chose none, as the property "designSize" says) and that shows only boxes and buttons opens
// at the size its content needs, not mostly empty. Windows with grids, lists or text areas keep
// their size.
void fitToContent(Form *form)
{
    const QVariant design = form->property("designSize");
    if (!design.isValid() || form->size() != design.toSize() || !form->layout())
        return;
    for (const QAbstractScrollArea *area : form->findChildren<QAbstractScrollArea *>())
        if (area->window() == form)
            return;
    form->resize(form->sizeHint());
}

} // namespace

// The window whose edit-mode rule a control's change follows.
static Form *ruleWindow(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *window = qobject_cast<Form *>(w))
            return window;
    return nullptr;
}

bool mayBeginUserChange(QWidget *control, const ClientDataSet *ds)
{
    if (!ds || !ds->isActive())
        return false;
    if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)
        return true;
    const Form *window = ruleWindow(control);
    return !window || window->takesTyping(ds);
}

void Form::typingRuleChanged()
{
    for (DataGrid *grid : findChildren<DataGrid *>())
        grid->placeCellButton();
    // The picker box has no meta-object of its own: found among the line edits.
    for (QLineEdit *line : findChildren<QLineEdit *>())
        if (auto *box = dynamic_cast<DbButtonEdit *>(line))
            box->placeButton();
}

namespace {
int g_typingBeginsRow = 0;

struct TypingBeginsRow
{
    TypingBeginsRow() { ++g_typingBeginsRow; }
    ~TypingBeginsRow() { --g_typingBeginsRow; }
};
} // namespace

bool typingBeginsRow()
{
    return g_typingBeginsRow > 0;
}

bool beginUserChange(QWidget *control, ClientDataSet *ds)
{
    if (!ds || !ds->isActive())
        return false;
    if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)
        return true;
    Form *window = ruleWindow(control);
    bool allowed = true;
    if (window && !guarded([&] { allowed = window->beginsChange(ds); }))
        return false;
    return allowed && guarded([ds] {
        if (ds->isEmpty()) {
            const TypingBeginsRow begins;
            ds->append();
        } else {
            ds->edit();
        }
    });
}

int titleBarWidth(const QWidget *window)
{
    // The title bar holds the caption beside the window menu and its buttons; the window
    // manager draws it in its own, often bolder font, so the caption is allowed a margin.
    const QFontMetrics fm(window->font());
    return fm.horizontalAdvance(window->windowTitle()) * 6 / 5 + 140;
}

void keepTitleWhole(QWidget *window)
{
    const int need = titleBarWidth(window);
    if (window->width() < need)
        window->resize(need, window->height());
}

namespace {

} // namespace

namespace {

// While a window is run modally every other window of the program waits for it and takes no
// click. Minimised on its own it would leave them on the screen like that, and itself nowhere
// to come back from (a window run modally has no place on the task bar of its own): the program
// goes down with it instead, every other window it shows minimised, and comes back with it,
// whichever of its windows the clerk brings back, each as it was and the modal one in front.
//
// The desk reports a window's state as it goes: a window asked down (or a maximised one going
// down by its title bar) may be reported up for a moment before it is reported minimised, a
// report that repeats the last one may never come, and a window uncovered as another goes down
// is shown afresh. So a window counts as brought back by the clerk only when the desk reports it
// up after it reported it minimised, or puts it on the screen after it took it off. The
// program's own restore (showNormal, a state set) counts at once.
class MinimisedTogether : public QObject
{
public:
    // `down`: the desk reported the modal window minimised (its title bar, the window manager).
    MinimisedTogether(Form *modal, bool down) : QObject(modal), m_modal(modal)
    {
        setObjectName(QString::fromLatin1(name));
        watch(modal);
        if (down)
            m_reportedDown.insert(modal);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (w == modal || !w->isVisible() || w->isMinimized() || (type != Qt::Window && type != Qt::Dialog))
                continue;
            m_others.append({w, w->windowState()});
            watch(w);
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
        }
    }
    static constexpr const char *name = "minimisedTogether";
    // The one `modal` went down with, if it did.
    static MinimisedTogether *of(const Form *modal)
    {
        return static_cast<MinimisedTogether *>(
            modal->findChild<QObject *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
    }

    ~MinimisedTogether() override
    {
        if (!m_back)
            bringOthersBack();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (m_back)
            return false;
        if (e->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            // The program's own change of a window's state (the desk's reports come to its window).
            if (!e->spontaneous() && !static_cast<QWidget *>(watched)->isMinimized())
                bringBack();
        } else if (e->type() == QEvent::WindowStateChange && m_windowOf.contains(watched)) {
            // The desk's report, every one of them, whether or not the window's state changes.
            QObject *w = m_windowOf.value(watched);
            if (static_cast<QWindow *>(watched)->windowStates() & Qt::WindowMinimized)
                m_reportedDown.insert(w);
            else if (m_reportedDown.contains(w))
                bringBack();
        } else if (e->type() == QEvent::Expose && m_windowOf.contains(watched)) {
            // Off the screen, and on it again (an uncovered part shown afresh is no coming back).
            QObject *w = m_windowOf.value(watched);
            if (!static_cast<QWindow *>(watched)->isExposed())
                m_offScreen.insert(w);
            else if (m_offScreen.contains(w))
                bringBack();
        }
        return false;
    }

private:
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        if (QWindow *window = w->windowHandle()) {
            window->installEventFilter(this);
            m_windowOf.insert(window, w);
        }
    }

    // The program back, the modal window in front; then this goes.
    void bringBack()
    {
        if (m_back)
            return;
        bringOthersBack();
        if (m_modal) {
            if (m_modal->isMinimized())
                m_modal->setWindowState(m_modal->windowState() & ~Qt::WindowMinimized);
            m_modal->raise();
            m_modal->activateWindow();
        }
        deleteLater();
    }

    void bringOthersBack()
    {
        m_back = true;
        for (const auto &[w, state] : std::as_const(m_others))
            if (w)
                w->setWindowState(state);
    }

    QPointer<Form> m_modal;
    QList<std::pair<QPointer<QWidget>, Qt::WindowStates>> m_others; // each with the state it had
    QHash<const QObject *, QObject *> m_windowOf;                    // the desk's window of each
    QSet<const QObject *> m_reportedDown;                            // reported minimised by the desk
    QSet<const QObject *> m_offScreen;                               // taken off the screen by the desk
    bool m_back = false;
};

} // namespace

FormHub *FormHub::instance()
{
    // Lives for the whole process (it may outlive the application object).
    static FormHub *hub = new FormHub;
    return hub;
}

Form::Form(QWidget *parent) : QWidget(parent)
{
    installKeyPreview();
    setFocusPolicy(Qt::NoFocus);
}

Form::~Form()
{
    // What is still typed goes with the window: no box being destroyed hands its text over
    // (and is refused) as its focus goes.
    dropEditors(this);
    endModalLoop();
    const quintptr h = handle();
    FormHub *hub = FormHub::instance();
    QMetaObject::invokeMethod(hub, [hub, h] { Q_EMIT hub->formDestroyed(h); }, Qt::QueuedConnection);
    if (m_frame && !m_frame->testAttribute(Qt::WA_DeleteOnClose))
        m_frame->deleteLater();
}

void Form::initialize()
{
    if (m_created)
        return;
    m_created = true;
    guarded([this] { onCreate(); });
}

int Form::showModal()
{
    initialize();
    if (!isWindow())
        setWindowFlags(windowFlags() | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    fitToContent(this);
    keepTitleWhole(this);
    centreOnOwner(this);
    m_modalResult = mrNone;
    m_running = true;
    QPointer<Form> self(this);
    m_inModalRun = true;
    struct FreeWhenDone {
        QPointer<Form> form;
        ~FreeWhenDone()
        {
            if (!form)
                return;
            form->m_inModalRun = false;
            if (form->m_freeAfterModal) {
                form->m_freeAfterModal = false;
                if (QThread::currentThread()->loopLevel() > 0) {
                    form->deleteLater();
                } else {
                    // No event loop runs (a scripted run): freed as a close handled inside an
                    // event is, once events are processed next.
                    QEvent freeing{QEvent::Type(EvFree)};
                    QCoreApplication::sendEvent(form.data(), &freeing);
                }
            }
        }
    } freeWhenDone{self};
    runModal(
        this,
        [this, self]() {
            show();
            if (self && m_running) {
                QEventLoop loop;
                m_loop = &loop;
                loop.exec(QEventLoop::DialogExec);
                if (self)
                    m_loop = nullptr;
            }
            return self ? m_modalResult : int(mrCancel);
        },
        [this, self](int result) {
            if (!self || !m_running)
                return;
            setModalResult(result ? result : int(mrCancel));
            if (self && m_running) {
                // The close was refused; a scripted run must still end.
                m_running = false;
                hide();
            }
        });
    if (!self)
        return mrCancel;
    m_running = false;
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_running)
        close();
}

void Form::endModalLoop()
{
    if (m_loop) {
        m_loop->exit(0);
        m_loop = nullptr;
    }
}

void Form::postModuleId(int moduleId)
{
    QCoreApplication::postEvent(this, new ModuleIdEvent(moduleId));
}

void Form::postThemeChanged()
{
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EvTheme)));
}

void Form::postMainResized(const QSize &mainClientSize)
{
    QCoreApplication::postEvent(this, new ResizedEvent(mainClientSize));
}

QRect Form::mainClientGeometry(const QSize &s)
{
    return QRect(0, 0, s.width() - 4, s.height() - 91);
}

void Form::onMainResized(const QSize &mainClientSize)
{
    const QRect r = mainClientGeometry(mainClientSize);
    QWidget *target = m_frame ? m_frame.data() : this;
    target->setGeometry(r);
}

void Form::notifyActivated()
{
    guarded([this] { onActivate(); });
    const quintptr h = handle();
    FormHub *hub = FormHub::instance();
    QMetaObject::invokeMethod(hub, [hub, h] { Q_EMIT hub->formActivated(h); }, Qt::QueuedConnection);
}

void Form::attachToFrame()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (frame == m_frame)
        return;
    m_frame = frame;
    // Coming forward again in the window area, the window gives the keys back to the box the
    // clerk left (KeysMemory.h).
    delete findChild<QObject *>(QStringLiteral("keysMemory"), Qt::FindDirectChildrenOnly);
    if (frame)
        (new KeysMemory(this, frame))->setObjectName(QStringLiteral("keysMemory"));
    if (frame) {
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                    if ((newState & Qt::WindowActive) && !(oldState & Qt::WindowActive))
                        notifyActivated();
                });
    }
}

bool Form::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        attachToFrame();
        break;
    case QEvent::WindowActivate:
        if (isWindow())
            notifyActivated();
        break;
    case QEvent::DeferredDelete:
        if (!m_destroyRun) {
            m_destroyRun = true;
            guarded([this] { onDestroy(); });
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void Form::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Only the window in front of every other run modally takes the program along: the one it
    // holds (an entry window below its sheet) goes down and comes back with the others.
    if (e->type() != QEvent::WindowStateChange || !isWindow() || !m_running)
        return;
    if (isMinimized() && !MinimisedTogether::of(this) && QApplication::activeModalWidget() == this)
        new MinimisedTogether(this, e->spontaneous());
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    // One showing, one show step: the window area hides a window with its frame and shows it
    // again as other windows come forward (a maximised window going to the back), and shows a
    // minimised one again; neither is a new showing, and the show step, which reads the
    // window's rows, must not run again over what the clerk typed.
    if (m_showing)
        return;
    m_showing = true;
    initialize();
    guarded([this] { onShow(); });
}

void Form::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // Hidden by itself (closed, a modal run ended, hidden by the program) it is shown anew the
    // next time; hidden with its frame, or by its frame being minimised, it is not.
    if (!e->spontaneous() && isHidden() && !(m_frame && m_frame->isMinimized()))
        m_showing = false;
}

void Form::closeEvent(QCloseEvent *e)
{
    bool canClose = false;
    // Whatever road closes the window, what is still being typed is handed over first. A value
    // refused says why (once: the first refusal ends the hand-over) and keeps the keys; the
    // window then asks its own question where its close step asks about typed work
    // ("closeAsksAboutTyping"), and 是 leaves without what was typed, while a window without
    // one stays open with the text to mend.
    const bool typingTaken = commitEditors(this);
    const QPointer<QWidget> refused = typingTaken ? nullptr : QApplication::focusWidget();
    const bool asksAboutTyping = property(closeAsksAboutTypingProperty).toBool();
    if (!typingTaken && asksAboutTyping)
        m_closingOverRefusal = true;
    // Over a refused value the window asks once: its close step's own question, or, where that
    // asks nothing, its question about leaving the text.
    const int asked = questionsAsked();
    const bool stays = (!typingTaken && !asksAboutTyping)
                       || (typingTaken && !property(closeAsksAboutLinesProperty).toBool() && !postChangedGridLines(this))
                       || !guarded([&] {
                              canClose = onCloseQuery();
                              if (canClose && m_closingOverRefusal && questionsAsked() == asked)
                                  canClose = onCloseOverRefusedText();
                          })
                       || !canClose;
    m_closingOverRefusal = false;
    if (stays) {
        e->ignore();
        if (m_running)
            m_modalResult = mrNone;
        // The window stays: the refused box has the keys again once the question is gone.
        if (refused && isAncestorOf(refused))
            keepKeysIn(refused);
        return;
    }
    if (!typingTaken)
        dropEditors(this);
    CloseAction action = CloseAction::Free;
    if (!guarded([&] { onClose(action); }) || action == CloseAction::None) {
        e->ignore();
        if (m_running)
            m_modalResult = mrNone;
        return;
    }
    if (m_running) {
        if (m_modalResult == mrNone)
            m_modalResult = mrCancel;
        m_running = false;
        endModalLoop();
    }
    if (action == CloseAction::Minimize) {
        e->ignore();
        (m_frame ? m_frame.data() : static_cast<QWidget *>(this))->showMinimized();
        return;
    }
    e->accept();
    if (action == CloseAction::Free) {
        if (m_frame) {
            // The frame goes with the form; the form's own deletion runs its destroy hook.
            m_frame->setAttribute(Qt::WA_DeleteOnClose, false);
            m_frame->hide();
        }
        // A form closed from inside its own modal run (a key or click handled by its loop)
        // must outlive that run: its caller reads the answer and the chosen row after
        // showModal returns, so it is freed once that has happened.
        if (m_inModalRun)
            m_freeAfterModal = true;
        else
            deleteLater();
    }
}

void Form::customEvent(QEvent *e)
{
    switch (int(e->type())) {
    case EvModuleId: {
        const int id = static_cast<ModuleIdEvent *>(e)->moduleId;
        guarded([&] { onModuleId(id); });
        break;
    }
    case EvTheme:
        guarded([this] { onThemeChanged(); });
        break;
    case EvFree:
        deleteLater();
        break;
    case EvMainResized: {
        const QSize s = static_cast<ResizedEvent *>(e)->size;
        guarded([&] { onMainResized(s); });
        break;
    }
    default:
        QWidget::customEvent(e);
    }
}

// The key step (see also KeyboardRules.h): Enter on a focused button presses it; elsewhere
// Enter / Shift+Enter move the focus as the header says; Alt+letter runs the command whose
// caption marks the letter; Esc sets Cancel in dialog mode and otherwise presses the cancel or
// close command of a form run modally.
bool Form::previewKey(QKeyEvent *ev)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        focus = nullptr;
    bool consumed = false;
    const int key = ev->key();
    const auto mods = ev->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)) && pressFocusedButton(focus)) {
            consumed = true;
        } else if (!(focus && (inGrid(focus, this) || isMemo(focus)))) {
            // A box whose text is refused keeps the keys: the focus stays, and so does the key.
            if (focus && !commitFocusedEditor(focus, this))
                return true;
            // The box Enter's move reaches is not one the clerk typed in: a message the same
            // key raises (a dialog's own check) gives the keys back to the box left.
            const EnterMove moving;
            if (mods & Qt::ShiftModifier)
                moveFocus(this, focus, false);
            else if (!(mods & Qt::ControlModifier))
                moveFocus(this, focus, true);
        }
    } else if (key == Qt::Key_Escape && focus && inGrid(focus, this) && !qobject_cast<QAbstractItemView *>(focus)) {
        // Esc in a grid cell being edited undoes that cell's edit (the cell's editor takes it);
        // the window stays.
    } else if (key == Qt::Key_Escape) {
        // A window may name the command its Esc runs (a record editor: its exit, which asks
        // about pending changes as the close button does).
        QObject *named = property(escapeCommandProperty).value<QObject *>();
        if (auto *exit = qobject_cast<QAction *>(named)) {
            exit->trigger();
            consumed = true;
        } else if (auto *button = qobject_cast<QAbstractButton *>(named); button && button->isEnabled()) {
            button->click();
            consumed = true;
        } else if (m_dialogMode) {
            setModalResult(mrCancel);
            consumed = true; // answered, even when the close asked and was told to stay
        } else if (m_running) {
            consumed = pressCancelCommand(this);
        }
    } else if ((mods & Qt::AltModifier) && runMarkedCommand(this, ev)) {
        consumed = true;
    } else if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier))
               && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
        // An Alt+letter that names no command of the window (one that is hidden or disabled
        // just now) is no text: it never reaches the box with the focus as a typed letter.
        consumed = true;
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (!(focus && inGrid(focus, this))) {
            if (!focus || commitFocusedEditor(focus, this))
                moveFocus(this, focus, key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            consumed = true; // moved once here (or kept by a refusal); Qt must not move it again
        }
    }
    // One press, one command: an Esc the step above answered (a question asked and answered
    // included) is not handed to the window's own key handler to act on a second time.
    if (key == Qt::Key_Escape && consumed)
        return true;
    bool own = false;
    guarded([&] { own = onKeyDown(ev); });
    return consumed || own;
}

} // namespace plat
