#include "RefusedInput.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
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

bool handsOverOnLeaving(const QWidget *box, const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return !messageOnScreen();
    const QWidget *now = QApplication::focusWidget();
    const bool pressAround = reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton && now
                             && now != box && now->isAncestorOf(box);
    return !pressAround;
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
