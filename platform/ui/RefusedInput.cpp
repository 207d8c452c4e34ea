#include "RefusedInput.h"

#include "Abort.h"
#include "Action.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "Form.h"
#include "InputError.h"
#include "KeysMemory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace plat {

namespace {

void selectText(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->selectAll();
}

// The widget a box hands its focus on to (a date face over its spin box, a list's line).
QWidget *focusTarget(QWidget *box)
{
    while (box->focusProxy())
        box = box->focusProxy();
    return box;
}

// Brings forward every tab page and stacked page that holds `box`, the tab bar naming the page
// shown. A page change that was under way when the box refused (its page being hidden by it)
// may have ended with the bar on the box's tab and another page shown: the tab widget is told
// again which tab is current, so the page and the window's own follow-up (the commands of
// that page) agree with the bar.
void bringPagesForward(QWidget *box)
{
    for (QWidget *page = box; page->parentWidget(); page = page->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
        if (!stack)
            continue;
        auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
        const int tab = tabs ? tabs->indexOf(page) : -1;
        if (tab < 0) {
            stack->setCurrentWidget(page);
            continue;
        }
        if (tabs->tabBar()->currentIndex() != tab)
            tabs->setCurrentIndex(tab);
        if (stack->currentWidget() != page)
            Q_EMIT tabs->tabBar()->currentChanged(tab);
    }
}

const char *const commitsTypingProperty = "commitsTyping";
const char *const escapeCommandProperty = "escapeCommand";

// The command a window names for its Esc: its close.
bool isEscapeCommand(const QObject *command)
{
    for (const QObject *o = command->parent(); o; o = o->parent())
        if (o->property(escapeCommandProperty).value<QObject *>() == command)
            return true;
    return false;
}

} // namespace

bool showsOnItsPage(const QWidget *w, const QWidget *root)
{
    for (; w && w != root; w = w->parentWidget()) {
        if (w->isWindow())
            return false;
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    }
    return w == root;
}

namespace {

// The box the last refusal gave the keys to: a later one (the cell a save names after the box
// it first tried) is the one that keeps them.
QPointer<QWidget> &lastKept()
{
    static QPointer<QWidget> box;
    return box;
}

// True while a page holding `box` is being turned away from: its tab bar or its stack names
// another page already while it still shows, or it is being hidden as the current page (the
// focus left the box as the page changed).
bool pageTurningAway(const QWidget *box)
{
    for (const QWidget *page = box; page->parentWidget(); page = page->parentWidget()) {
        auto *stack = qobject_cast<const QStackedWidget *>(page->parentWidget());
        if (!stack)
            continue;
        auto *tabs = qobject_cast<const QTabWidget *>(stack->parentWidget());
        const bool named = stack->currentWidget() == page && (!tabs || tabs->tabBar()->currentIndex() == tabs->indexOf(page));
        if ((!named && page->isVisible()) || (stack->currentWidget() == page && !named)
            || (stack->currentWidget() == page && stack->isVisible() && !page->isVisible()))
            return true;
    }
    return false;
}

} // namespace

namespace {

// Gives `box` the keys with its whole text selected, on its tab page brought forward.
// The box (its focus target) a refusal gave the keys back to in the event being handled now.
QPointer<QWidget> &keptThisTurn()
{
    static QPointer<QWidget> box;
    return box;
}

void keysTo(QWidget *box)
{
    lastKept() = box;
    rememberTyping(box);
    QWidget *target = focusTarget(box);
    keptThisTurn() = target;
    QTimer::singleShot(0, [] { keptThisTurn() = nullptr; });
    // A page change that hid the box (the program turned the page, or the focus left the box
    // as it did) ends first: the box's page is brought back once it is over, so the tab bar,
    // the page and the window's own follow-up agree, and the box is never left a second time.
    const bool turning = pageTurningAway(box);
    if (!turning) {
        // A box on a page not shown (an editor's second tab) comes into view first.
        bringPagesForward(box);
        if (box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
        selectText(target);
    }
    // The refusal may come while the box still handles its own leaving (a click elsewhere),
    // which then clears the selection: it is made again once that event is done. A box whose
    // page was being turned away is given the keys then.
    QMetaObject::invokeMethod(
        box,
        [box = QPointer<QWidget>(box), target = QPointer<QWidget>(target), turning] {
            if (!box || !target || lastKept() != box)
                return;
            if (turning) {
                bringPagesForward(box);
                if (box->isEnabled() && box->isVisible())
                    box->setFocus(Qt::OtherFocusReason);
            }
            if (target->hasFocus() || (target->isVisible() && !box->window()->isActiveWindow()))
                selectText(target);
        },
        Qt::QueuedConnection);
}

} // namespace

void keepKeysIn(QWidget *box)
{
    if (box)
        keysTo(box);
}

bool keysKeptByRefusal(const QWidget *focus)
{
    return focus && keptThisTurn() == focus;
}

namespace {

// The window around the box, one of a window area's, is being left for another one as the box
// loses the focus: its frame is no longer the active window, or the window area hides it (a
// maximised window going to the back is shown normal first, and the focus of a hidden window
// goes to its next box).
bool windowBeingLeft(const QWidget *box)
{
    // A window minimised goes out of sight with what its box holds, to be found again when it is
    // back: nothing is said about it meanwhile, where nobody sees the window.
    if (box->window()->isMinimized())
        return true;
    for (const QWidget *w = box; w && !w->isWindow(); w = w->parentWidget())
        if (auto *frame = qobject_cast<const QMdiSubWindow *>(w); frame && frame->mdiArea())
            return !(frame->windowState() & Qt::WindowActive) || !frame->isVisible();
    return false;
}

} // namespace

void refuseInput(QWidget *box, const QString &message)
{
    const QPointer<QWidget> told(box);
    reportError(std::make_exception_ptr(InputError(message)));
    keepKeysIn(told);
}

bool keepKeysInField(QWidget *root, const ClientDataSet *ds, const QString &fieldName)
{
    if (!root || !ds)
        return false;
    if (QWidget *box = boxOfField(root, ds, fieldName)) {
        keepKeysIn(box);
        return true;
    }
    for (DataGrid *grid : root->findChildren<DataGrid *>()) {
        const int column = grid->columnOfField(fieldName);
        if (grid->dataSet() != ds || column < 0 || !grid->isColumnVisible(column) || !grid->isEnabled()
            || !showsOnItsPage(grid, root))
            continue;
        const QModelIndex cell = grid->model()->index(std::max(0, ds->currentRow()), column);
        keepKeysIn(grid);
        grid->setCurrentIndex(cell);
        if (grid->model()->flags(cell) & Qt::ItemIsEditable)
            grid->edit(cell);
        QWidget *editor = grid->indexWidget(cell);
        if (!editor && grid->frozenView())
            editor = grid->frozenView()->indexWidget(cell);
        if (editor)
            keepKeysIn(editor);
        return true;
    }
    return false;
}

bool handsOverOnLeaving(const QWidget *box, const QFocusEvent *event)
{
    // Leaving a window is leaving its box, once: whoever brings another window forward hands
    // the box over before (plat::leaveWindow), and a window closed in turn reads it in its own
    // close step. The window's going to the back hands nothing over a second time, so no
    // refusal is said out of turn, in front of another window.
    if (windowBeingLeft(box))
        return false;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return !messageOnScreen();
    const QWidget *now = QApplication::focusWidget();
    const bool pressAround = reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton && now
                             && now != box && now->isAncestorOf(box);
    // A cancel or close button pressed: it drops what is typed, or its close step takes it.
    const bool toCommandTakingNothing = qobject_cast<const QAbstractButton *>(now) && !commitsTyping(now);
    return !pressAround && !toCommandTakingNothing;
}

bool leaveWindow(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!window || !focus || !window->isAncestorOf(focus))
        return true;
    return commitFocusedEditor(focus, window);
}

void setCommitsTyping(QObject *command, bool on)
{
    command->setProperty(commitsTypingProperty, on);
    // A push button takes the focus when it is clicked, where a tool button takes none. One that
    // drops what is typed leaves the keys in the box the clerk is in, so that its question
    // answered 否 gives them back there, text selected, by mouse as by its letter; Tab still
    // reaches it.
    if (auto *button = qobject_cast<QAbstractButton *>(command); button && !on && (button->focusPolicy() & Qt::ClickFocus))
        button->setFocusPolicy(button->focusPolicy() & Qt::TabFocus ? Qt::TabFocus : Qt::NoFocus);
}

bool commitsTyping(const QObject *command)
{
    if (!command)
        return true;
    const QVariant on = command->property(commitsTypingProperty);
    if (on.isValid())
        return on.toBool();
    if (auto *tool = qobject_cast<const QToolButton *>(command); tool && tool->defaultAction())
        return commitsTyping(tool->defaultAction());
    return !isEscapeCommand(command);
}

bool takeTypingFor(const QObject *command, QWidget *window)
{
    if (!command || !window || !commitsTyping(command))
        return true;
    // An action of the platform takes it itself, once, as it runs (whichever road ran it).
    const auto *tool = qobject_cast<const QToolButton *>(command);
    if (qobject_cast<const Action *>(command) || (tool && qobject_cast<const Action *>(tool->defaultAction())))
        return true;
    return commitEditors(window);
}

namespace {

// The grid a cell editor stands in (the frozen columns' view belongs to its grid).
QAbstractItemView *gridAround(const QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(p)) {
            for (QWidget *q = view->parentWidget(); q && !q->isWindow(); q = q->parentWidget())
                if (auto *grid = qobject_cast<DataGrid *>(q))
                    return grid;
            return view;
        }
    return nullptr;
}

// A box the clerk types into or chooses in, a grid, or a cell of one: what holds the keys.
bool holdsKeys(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QAbstractItemView *>(w) || gridAround(w);
}

// Whether `owner` is `w`'s window or owns it: a window of its own (a grid's find dialog) opened
// by a box of `owner` belongs to it.
bool ownedBy(const QWidget *w, const QWidget *owner)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p == owner)
            return true;
    return false;
}

// Whether `w` can take the keys now: shown, enabled, not behind a modal window it is no part
// of (a window the modal one owns is part of it), and in the window its window area has in front.
bool mayTakeKeys(const QWidget *w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    if (const QWidget *modal = QApplication::activeModalWidget(); modal && !ownedBy(w, modal))
        return false;
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto *frame = qobject_cast<const QMdiSubWindow *>(p); frame && frame->mdiArea())
            return frame->mdiArea()->currentSubWindow() == frame;
    return true;
}

} // namespace

KeysComeBack::KeysComeBack()
{
    QWidget *focus = QApplication::focusWidget();
    // A tick box or an option the clerk is on keeps the keys: nothing moves.
    if (qobject_cast<QCheckBox *>(focus) || qobject_cast<QRadioButton *>(focus))
        return;
    // The box the clerk was typing in: the one with the focus, unless only Enter's own move put
    // it there, or the focus is on what takes no typing (a button clicked, a list, the frame
    // around a window whose tool button was pressed); then the one the window keeps.
    QWidget *box = focus && takesTypingKeys(focus) && !reachedByEnter(focus) ? focus : boxTypedIn(focus ? focus : QApplication::activeWindow());
    // A window whose clerk has typed nowhere yet gives them back to the box that holds them.
    if (!box && focus && holdsKeys(focus))
        box = focus;
    m_box = box;
    if (box && !qobject_cast<QAbstractItemView *>(box))
        m_grid = gridAround(box);
    if (focus && holdsKeys(focus) && focus != box)
        m_held = focus;
}

KeysComeBack::~KeysComeBack()
{
    // A refusal that names a box gives it the keys once its message is gone, after this.
    if (mayTakeKeys(m_box))
        keysTo(m_box);
    else if (mayTakeKeys(m_grid)) // the cell closed: its grid has them, on the same cell
        m_grid->setFocus(Qt::OtherFocusReason);
    else if (mayTakeKeys(m_held)) // the box typed in has gone or is out of sight
        keysTo(m_held);
}

namespace {

bool offersText(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// The first box in tab order of `window` that takes typing.
QWidget *firstTypingBox(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && takesTypingKeys(w))
            return w;
    return nullptr;
}

} // namespace

void offerKeys(QWidget *dialog)
{
    if (!dialog || !dialog->isVisible())
        return;
    // A window opens with the keys in the box its show step focused, or else in its first box
    // that takes typing: never in a button, an option or a box that only shows (a truck's id
    // beside its number), where the keys typed first would vanish. A list or grid it focused
    // keeps them.
    QWidget *box = dialog->focusWidget();
    if (!box || !box->isVisibleTo(dialog) || qobject_cast<QAbstractButton *>(box) || (offersText(box) && !takesTypingKeys(box)))
        box = firstTypingBox(dialog);
    if (box && offersText(box))
        keysTo(box);
}

namespace {

// Whether the clerk's click chose `focus`, a box of `window` that takes typing now: for a grid,
// a cell of a line that takes typing (an empty grid of a new bill is no such choice).
bool clerkChoseBox(QWidget *window, QWidget *focus)
{
    if (!focus || !window->isAncestorOf(focus) || !focus->isVisible() || !chosenByClick(focus) || !takesTypingKeys(focus))
        return false;
    if (auto *grid = qobject_cast<DataGrid *>(focus)) {
        const QModelIndex cell = grid->currentIndex();
        return cell.isValid() && (grid->model()->flags(cell) & Qt::ItemIsEditable);
    }
    return true;
}

} // namespace

void keysToFirstBoxOnceDone(QWidget *part, std::function<bool()> stillEditing)
{
    afterCommand([part = QPointer<QWidget>(part), stillEditing = std::move(stillEditing)] {
        QWidget *window = part ? typingWindowOf(part) : nullptr;
        if (!window || !part->isVisible() || (stillEditing && !stillEditing()))
            return;
        if (const QWidget *modal = QApplication::activeModalWidget(); modal && modal != window->window())
            return;
        if (clerkChoseBox(window, window->window()->focusWidget()))
            return;
        QWidget *box = takesTypingKeys(part) ? part.data() : firstTypingBox(part);
        if (!box && part != window)
            box = firstTypingBox(window);
        // A record changed in a grid's row begins at the row's first cell that takes typing; a
        // grid that is only the window's first box keeps the cell it is on.
        if (auto *grid = qobject_cast<DataGrid *>(box); grid && box == part)
            grid->toFirstTypedCell();
        if (box)
            keysTo(box);
    });
}

} // namespace plat
