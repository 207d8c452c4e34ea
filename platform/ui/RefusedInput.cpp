#include "RefusedInput.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace plat {

namespace {

void selectText(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
}

} // namespace

void keepKeysIn(QWidget *box)
{
    if (!box)
        return;
    // A box on a page not shown (an editor's second tab) comes into view first.
    for (QWidget *page = box; page->parentWidget(); page = page->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
        else
            stack->setCurrentWidget(page);
    }
    if (box->isEnabled())
        box->setFocus(Qt::OtherFocusReason);
    selectText(box);
    // The refusal may come while the box still handles its own leaving (a click elsewhere),
    // which then clears the selection: it is made again once that event is done.
    QMetaObject::invokeMethod(
        box,
        [box = QPointer<QWidget>(box)] {
            if (box && box->hasFocus())
                selectText(box);
        },
        Qt::QueuedConnection);
}

namespace {

// The window around the box, one of a window area's, is being left for another one as the box
// loses the focus: its frame is no longer the active window, or the window area hides it (a
// maximised window going to the back is shown normal first, and the focus of a hidden window
// goes to its next box).
bool windowBeingLeft(const QWidget *box)
{
    for (const QWidget *w = box; w && !w->isWindow(); w = w->parentWidget())
        if (auto *frame = qobject_cast<const QMdiSubWindow *>(w); frame && frame->mdiArea())
            return !(frame->windowState() & Qt::WindowActive) || !frame->isVisible();
    return false;
}

} // namespace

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
    return !pressAround;
}

bool leaveWindow(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!window || !focus || !window->isAncestorOf(focus))
        return true;
    return commitFocusedEditor(focus, window);
}

namespace {
const char *const commitsTypingProperty = "commitsTyping";
}

void setCommitsTyping(QAction *command, bool on)
{
    command->setProperty(commitsTypingProperty, on);
}

bool commitsTyping(const QAction *command)
{
    const QVariant on = command->property(commitsTypingProperty);
    return !on.isValid() || on.toBool();
}

} // namespace plat
