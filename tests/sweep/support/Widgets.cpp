/*
 * Finds, names and drives the widgets of a window under test. A widget is turned into a
 * slash-separated path of steps by pathOf and found again by resolve, so a Command can be listed
 * once and pressed later by its path, its caption or the path of the widget whose pop-up or
 * drop-down menu holds it. The predicates decide which boxes take typing, which buttons are
 * commands and where a box's caption comes from. boxesNamed then uses those captions and the bound
 * fields to match the words of a message to the boxes it names.
 */
#include "Widgets.h"

#include "platform/core/ClientDataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateTimeBox.h"
#include "platform/ui/DbEditors.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/RefusedInput.h"

#include <QRegularExpression>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <algorithm>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace sweep {

// Date and SpinDate both read "date box", so a report does not tell them apart; a value outside
// the switch gives an empty string.
QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Number: return QStringLiteral("number box");
    case Kind::Date: return QStringLiteral("date box");
    case Kind::Code: return QStringLiteral("typed-code box");
    case Kind::Cell: return QStringLiteral("grid cell");
    case Kind::SpinDate: return QStringLiteral("date box");
    case Kind::Text: return QStringLiteral("text box");
    case Kind::Spin: return QStringLiteral("spin box");
    case Kind::List: return QStringLiteral("editable list");
    case Kind::Memo: return QStringLiteral("memo");
    }
    return {};
}

namespace {

// One step of a path. It is the object name when one is set. Otherwise it is the class name and
// the count of earlier siblings of exactly that class, so the third unnamed QLineEdit under a
// parent reads "QLineEdit#2". A widget with no parent always gets index 0.
QString stepName(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    const QWidget *parent = w->parentWidget();
    int index = 0;
    if (parent)
        for (const QObject *o : parent->children()) {
            if (o == w)
                break;
            // Only the same meta-object counts, so a sibling of a subclass or base class does not
            // shift the index.
            if (o->isWidgetType() && o->metaObject() == w->metaObject())
                ++index;
        }
    return QStringLiteral("%1#%2").arg(QString::fromLatin1(w->metaObject()->className())).arg(index);
}

} // namespace

// Walks up from w to root and prepends each step, so the path reads from root downward; w equal to
// root gives an empty path.
QString pathOf(const QWidget *root, const QWidget *w)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        parts.prepend(stepName(p));
    return parts.join(QLatin1Char('/'));
}

// Follows a path from pathOf back down, taking at each step the first child whose step name
// matches, and returns null as soon as a step is not found. Indices are counted among the children
// present now, so if a same-class sibling is added or removed before the target, the same path can
// reach another widget or none.
QWidget *resolve(QWidget *root, const QString &path)
{
    QWidget *at = root;
    // Empty parts are skipped, so an empty path resolves to root itself.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QWidget *found = nullptr;
        for (QObject *o : at->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && stepName(w) == part) {
                found = w;
                break;
            }
        }
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

// The platform's caption for the box wins. Otherwise the nearest label or check box to its left on
// the same row is used.
QString captionOf(const QWidget *box)
{
    const QString named = plat::editorCaption(box);
    if (!named.isEmpty())
        return named;
    // A date of a "from .. to" pair is named by the tick box or label before it on its row.
    const QWidget *parent = box->parentWidget();
    if (!parent)
        return QString();
    const QWidget *best = nullptr;
    for (const QObject *o : parent->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (!w || w == box || !(qobject_cast<const QLabel *>(w) || qobject_cast<const QCheckBox *>(w)))
            continue;
        const QRect r = w->geometry();
        // Skips a candidate that lies wholly above or below the box, or whose left edge is not
        // left of the box's. A label at x=10 and a check box at x=80 beside a box at x=150 both
        // pass, and the later test keeps the one at 80, the closer.
        if (r.bottom() < box->geometry().top() || r.top() > box->geometry().bottom() || r.left() >= box->geometry().left())
            continue;
        if (!best || r.left() > best->geometry().left())
            best = w;
    }
    // The mnemonic ampersand and an ASCII or fullwidth colon are stripped from the caption before
    // trimming.
    if (const auto *label = qobject_cast<const QLabel *>(best))
        return label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).remove(QChar(0xFF1A)).trimmed();
    if (const auto *tick = qobject_cast<const QCheckBox *>(best))
        return tick->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).remove(QChar(0xFF1A)).trimmed();
    return QString();
}

// When the box has no caption of its own, each enclosing widget is asked in turn, up to but not
// including the window, and the first caption found is used.
QString captionInCell(const QWidget *box, const QWidget *window)
{
    QString caption = captionOf(box);
    for (const QWidget *p = box->parentWidget(); caption.isEmpty() && p && p != window; p = p->parentWidget())
        caption = captionOf(p);
    return caption;
}

// Builds a line for a report: the class, the object name, then in parentheses the caption,
// read-only state and bound field of a line edit, and a button's text. Last comes the class of the
// enclosing form or window.
QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nowhere");
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QLatin1Char(' ') + w->objectName();
    QStringList notes;
    const QString caption = plat::editorCaption(w);
    if (!caption.isEmpty())
        notes << caption;
    if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
        if (line->isReadOnly())
            notes << QStringLiteral("read-only");
        if (const plat::Field *f = boundField(w))
            notes << QStringLiteral("field ") + f->name();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && !button->text().isEmpty())
        notes << button->text();
    if (!notes.isEmpty())
        out += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Only for a widget that is not a window itself. It climbs to the first ancestor that is a
    // plat::Form or a window, and names it only when it differs from w.
    if (w->window() != w) {
        const QWidget *top = w;
        while (top->parentWidget() && !top->inherits("plat::Form") && !top->isWindow())
            top = top->parentWidget();
        if (top != w)
            out += QStringLiteral(" in ") + QString::fromLatin1(top->metaObject()->className());
    }
    return out;
}

// The window title followed by the class in brackets; a null window reads "(gone)".
QString windowName(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(gone)");
    return w->windowTitle() + QStringLiteral(" [") + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(']');
}

namespace {

// The date box is matched with qobject_cast and the other data-aware editors with dynamic_cast.
// Any other widget yields null, so boundField and boundDataSet return null for an unbound box.
plat::FieldLink *linkOf(const QWidget *box)
{
    if (const auto *date = qobject_cast<const plat::DbDateTimeBox *>(box))
        return date->link();
    if (const auto *edit = dynamic_cast<const plat::DbEdit *>(box))
        return edit->link();
    if (const auto *combo = dynamic_cast<const plat::DbComboBox *>(box))
        return combo->link();
    if (const auto *memo = dynamic_cast<const plat::DbMemo *>(box))
        return memo->link();
    if (const auto *tick = dynamic_cast<const plat::DbCheckBox *>(box))
        return tick->link();
    return nullptr;
}

} // namespace

plat::Field *boundField(const QWidget *box)
{
    const plat::FieldLink *link = linkOf(box);
    return link ? link->field() : nullptr;
}

plat::ClientDataSet *boundDataSet(const QWidget *box)
{
    const plat::FieldLink *link = linkOf(box);
    return link ? link->dataSet() : nullptr;
}

// A line edit takes typing only if it is visible to root, enabled, not read-only and in root's
// window. It must also not be the inner line of a view, list, spin box or calendar. If it is
// bound, the platform must allow a user change of its data set.
bool takesTyping(const QWidget *root, const QLineEdit *box)
{
    if (!box->isVisibleTo(root) || !box->isEnabled() || box->isReadOnly())
        return false;
    // Such a line belongs to its container; boxOf treats the container as the box.
    for (const QWidget *p = box->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QCalendarWidget *>(p))
            return false;
    if (box->window() != root->window())
        return false;
    // A bound box whose row cannot change now (a bill in 浏览) takes no typing.
    if (plat::ClientDataSet *ds = boundDataSet(box))
        return plat::mayBeginUserChange(const_cast<QLineEdit *>(box), ds);
    return true;
}

// The per-widget test. Visibility here is isVisible, not visibility relative to the window. A grid
// counts only when it is not read-only and has some edit trigger.
bool takesKeys(const QWidget *window, const QWidget *w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return takesTyping(window, line);
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return !memo->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    if (auto *grid = qobject_cast<const plat::DataGrid *>(w))
        return !grid->isReadOnly() && grid->editTriggers() != QAbstractItemView::NoEditTriggers;
    return false;
}

// Scans every descendant in the same window and returns on the first one that takes typing. It
// uses the same tests as takesKeys, except that rich text edits are not among them.
bool hasTypingBox(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window->window() || !w->isVisible() || !w->isEnabled())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w); line && takesTyping(window, line))
            return true;
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEditable())
            return true;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w); spin && !spin->isReadOnly())
            return true;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w); memo && !memo->isReadOnly())
            return true;
        if (auto *grid = qobject_cast<plat::DataGrid *>(w); grid && !grid->isReadOnly() && grid->editTriggers() != QAbstractItemView::NoEditTriggers)
            return true;
    }
    return false;
}

namespace {

// A tool button's default action names it ahead of the button's own text.
QString commandCaption(const QAbstractButton *b)
{
    if (const auto *tool = qobject_cast<const QToolButton *>(b); tool && tool->defaultAction())
        return tool->defaultAction()->text();
    return b->text();
}

// A button carrying a menu is listed by dropDownCommandsOf instead of commandsOf.
bool hasMenu(const QAbstractButton *b)
{
    if (const auto *tool = qobject_cast<const QToolButton *>(b))
        return tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu());
    if (const auto *push = qobject_cast<const QPushButton *>(b))
        return push->menu();
    return false;
}

// The order of the checks decides the class. The Go words are tested first, so a caption holding
// both a Go word and a Close word is Go. Close words are looked for in the caption only, while
// Cancel words are also looked for in the tool tip. A caption "退出" with the hint "放弃修改" is
// therefore Close, because Close is checked before Cancel, and a caption matching no word is Go.
Command::Class classOf(const QString &caption, const QString &hint)
{
    const QString both = caption + QLatin1Char(' ') + hint;
    // "保存退出" and "确定" save first: a command that takes what is typed.
    for (const char *word : {"保存", "确定", "选择"})
        if (caption.contains(QString::fromUtf8(word)))
            return Command::Go;
    for (const char *word : {"退出", "关闭", "返回"})
        if (caption.contains(QString::fromUtf8(word)))
            return Command::Close;
    for (const char *word : {"取消", "放弃"})
        if (both.contains(QString::fromUtf8(word)))
            return Command::Cancel;
    return Command::Go;
}

// A push or tool button of the window's own, shown (and enabled, unless `greyed`): not a part of
// a box, a tab bar, a list or a calendar (its month's drop-down).
bool isCommandButton(QWidget *window, QAbstractButton *b, bool greyed)
{
    if (!qobject_cast<QToolButton *>(b) && !qobject_cast<QPushButton *>(b))
        return false;
    if (!b->isVisibleTo(window) || (!b->isEnabled() && !greyed) || b->window() != window->window())
        return false;
    // Qt names the buttons inside its own widgets with a "qt_" prefix; those are not the window's
    // commands.
    if (b->objectName().startsWith(QLatin1String("qt_")))
        return false;
    // A button inside a line edit, tab bar, item view, spin box or calendar is part of that
    // widget.
    for (QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QLineEdit *>(p) || qobject_cast<QTabBar *>(p) || qobject_cast<QAbstractItemView *>(p)
            || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QCalendarWidget *>(p))
            return false;
    return !qobject_cast<QLineEdit *>(b->parentWidget());
}

} // namespace

// Lists the window's plain command buttons in findChildren order. Only the first button with a
// given caption is kept, and buttons with an empty caption are dropped. With greyed set, disabled
// buttons are listed too. The path is recorded for reports, while findCommand looks the button up
// again by its caption.
QList<Command> commandsOf(QWidget *window, bool greyed)
{
    QList<Command> out;
    QStringList seen;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!isCommandButton(window, b, greyed) || hasMenu(b))
            continue;
        Command c;
        c.caption = commandCaption(b);
        if (c.caption.isEmpty() || seen.contains(c.caption))
            continue;
        seen << c.caption;
        c.letter = plat::markedLetter(c.caption);
        c.cls = classOf(c.caption, b->toolTip());
        c.path = pathOf(window, b);
        out << c;
    }
    return out;
}

// Returns the first visible push or tool button in the window with that caption, whether enabled
// or not; null when none is shown.
QAbstractButton *findCommand(QWidget *window, const Command &command)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if ((qobject_cast<QToolButton *>(b) || qobject_cast<QPushButton *>(b)) && b->isVisible() && commandCaption(b) == command.caption
            && b->window() == window->window())
            return b;
    return nullptr;
}

// Only a widget with a custom context-menu policy is tried. A context-menu event is sent to its
// centre, to the viewport for an item view, where views receive mouse events. Events are then
// processed and whatever pop-up is active is returned. The caller must close it, and gets null if
// no menu shows.
QMenu *popUpMenuOf(QWidget *w)
{
    if (!w || w->contextMenuPolicy() != Qt::CustomContextMenu)
        return nullptr;
    QWidget *target = w;
    if (auto *view = qobject_cast<QAbstractItemView *>(w))
        target = view->viewport();
    const QPoint at = target->rect().center();
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &right);
    QCoreApplication::processEvents();
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Opens each shown pop-up of the window in turn and records its visible, non-separator entries
// that have text and no submenu, with the path of the widget that shows them. The class is not set
// here. Entries with the same caption under different widgets are all kept.
QList<Command> popUpCommandsOf(QWidget *window)
{
    QList<Command> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window->window() || !w->isVisible() || w->contextMenuPolicy() != Qt::CustomContextMenu)
            continue;
        QMenu *menu = popUpMenuOf(w);
        if (!menu)
            continue;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && !a->menu() && !a->text().isEmpty()) {
                Command c;
                c.caption = a->text();
                c.letter = plat::markedLetter(c.caption);
                c.popupOf = pathOf(window, w);
                out << c;
            }
        // Closing the menu and processing events before the next widget keeps the next pop-up as
        // the only active one.
        menu->close();
        QCoreApplication::processEvents();
    }
    return out;
}

// Opens the pop-up again through the recorded path and clicks the centre of the first enabled,
// visible entry with that caption. When none matches, the menu is closed and false is returned.
bool pressPopUpCommand(QWidget *window, const Command &command)
{
    QWidget *w = resolve(window, command.popupOf);
    QMenu *menu = w ? popUpMenuOf(w) : nullptr;
    if (!menu)
        return false;
    for (QAction *a : menu->actions())
        if (a->text() == command.caption && a->isEnabled() && a->isVisible()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return true;
        }
    menu->close();
    QCoreApplication::processEvents();
    return false;
}

// A null button or menu yields no entries. Each entry carries the path of its button, so
// pressDropCommand can open that menu again.
QList<Command> dropDownEntries(QWidget *window, QAbstractButton *button, QMenu *menu)
{
    QList<Command> out;
    if (!button || !menu)
        return out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator() && !a->menu() && !a->text().isEmpty()) {
            Command c;
            c.caption = a->text();
            c.letter = plat::markedLetter(c.caption);
            c.cls = classOf(c.caption, a->toolTip());
            c.dropOf = pathOf(window, button);
            out << c;
        }
    return out;
}

// Only enabled buttons with a menu are taken, since greyed is false. An entry whose caption was
// already listed under an earlier button is dropped.
QList<Command> dropDownCommandsOf(QWidget *window)
{
    QList<Command> out;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!isCommandButton(window, b, false) || !hasMenu(b))
            continue;
        QMenu *menu = nullptr;
        if (auto *tool = qobject_cast<QToolButton *>(b))
            menu = tool->menu() ? tool->menu() : tool->defaultAction()->menu();
        else if (auto *push = qobject_cast<QPushButton *>(b))
            menu = push->menu();
        for (const Command &c : dropDownEntries(window, b, menu))
            if (std::none_of(out.cbegin(), out.cend(), [&c](const Command &o) { return o.caption == c.caption; }))
                out << c;
    }
    return out;
}

// A name for a report. It is the button's text without ampersands, else its tool tip, else the raw
// path when the button has neither or cannot be found.
QString dropButtonOf(QWidget *w, const Command &entry)
{
    auto *b = qobject_cast<QAbstractButton *>(resolve(w, entry.dropOf));
    if (!b)
        return entry.dropOf;
    return !b->text().isEmpty() ? QString(b->text()).remove(QLatin1Char('&')) : !b->toolTip().isEmpty() ? b->toolTip() : entry.dropOf;
}

// True when the window owns a QMenu with actions that no button, submenu entry or pop-up carries,
// so none of the listers above would reach it. Null menus may enter the set, which changes nothing
// because findChildren returns no null menus.
bool holdsLooseMenu(QWidget *window)
{
    QSet<QMenu *> carried;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (auto *tool = qobject_cast<QToolButton *>(b)) {
            carried << tool->menu();
            if (tool->defaultAction())
                carried << tool->defaultAction()->menu();
        } else if (auto *push = qobject_cast<QPushButton *>(b)) {
            carried << push->menu();
        }
    }
    const QList<QMenu *> menus = window->findChildren<QMenu *>();
    for (QMenu *m : menus)
        for (QAction *a : m->actions())
            carried << a->menu();
    // Each pop-up is really opened to learn which menu it shows, so the widgets' menu handlers run
    // here.
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window->window() && w->isVisible() && w->contextMenuPolicy() == Qt::CustomContextMenu)
            if (QMenu *m = popUpMenuOf(w)) {
                carried << m;
                m->close();
                QCoreApplication::processEvents();
            }
    return std::any_of(menus.cbegin(), menus.cend(), [&carried](QMenu *m) { return !carried.contains(m) && !m->actions().isEmpty(); });
}

// Clicks the drop-down button and picks the entry with the command's caption from the menu that
// opens. Returns whether an entry was clicked; false also when the button is gone, hidden or
// disabled.
bool pressDropCommand(QWidget *window, const Command &command)
{
    auto *button = qobject_cast<QAbstractButton *>(resolve(window, command.dropOf));
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    // The menu may run in a loop of its own (a tool button's): the entry is clicked from inside it.
    struct Pick
    {
        bool armed = true, clicked = false;
    };
    // The state is shared so the timer callback can still read and write it if it fires after this
    // function returns; by then armed is false and it does nothing.
    const auto pick = std::make_shared<Pick>();
    const QString caption = command.caption;
    // A zero-delay timer runs at the next turn of whatever event loop is running, which for a
    // blocking menu is the menu's own loop, so the entry is clicked from inside it. The callback
    // runs at most once because of armed.
    QTimer::singleShot(0, button, [pick, caption] {
        if (!pick->armed)
            return;
        pick->armed = false;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            if (a->text() == caption && a->isEnabled() && a->isVisible()) {
                pick->clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
    auto *tool = qobject_cast<QToolButton *>(button);
    // With MenuButtonPopup a click on the button's face triggers its action, so the menu is opened
    // directly.
    if (tool && tool->popupMode() == QToolButton::MenuButtonPopup)
        tool->showMenu(); // its arrow: a click on its face runs its own command
    else
        QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    // If the timer has not run yet, it is disarmed, and any pop-up still open is closed.
    if (pick->armed) {
        pick->armed = false;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
    }
    return pick->clicked;
}

// For each ancestor that is a page of a QStackedWidget, reports a page not in front and a tab bar
// that names a different page than the one shown. Without a tab widget, the shown page is numbered
// from one: index 1 reads "page 2".
QStringList pagesWrong(const QWidget *window, const QWidget *w)
{
    QStringList wrong;
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(p->parentWidget());
        if (!stack)
            continue;
        const auto *tabs = qobject_cast<const QTabWidget *>(stack->parentWidget());
        if (stack->currentWidget() != p) {
            const int shown = stack->currentIndex();
            wrong << QStringLiteral("its page is not in front (page %1 shows)").arg(tabs ? tabs->tabText(shown) : QString::number(shown + 1));
        }
        if (tabs && tabs->tabBar()->currentIndex() != tabs->currentIndex())
            wrong << QStringLiteral("the tab bar names page %1 while page %2 shows")
                         .arg(tabs->tabText(tabs->tabBar()->currentIndex()), tabs->tabText(tabs->currentIndex()));
        if (!tabs) {
            // A tab bar of its own beside the stack: it names the page shown.
            for (const QTabBar *bar : stack->parentWidget()->findChildren<QTabBar *>(Qt::FindDirectChildrenOnly))
                if (bar->count() == stack->count() && bar->currentIndex() != stack->currentIndex())
                    wrong << QStringLiteral("the tab bar names page %1 while page %2 shows")
                                 .arg(bar->tabText(bar->currentIndex()), bar->tabText(stack->currentIndex()));
        }
    }
    return wrong;
}

// Finds a tab other than the current one that is enabled and visible, so the caller can switch
// away. An empty result means no such tab.
PageChoice anotherPage(QWidget *window, const QWidget *w)
{
    PageChoice choice;
    // The first tab in bar order that qualifies is chosen; a bar not visible in the window is
    // passed over.
    const auto pick = [&](QTabBar *bar) {
        if (!bar || !bar->isVisibleTo(window))
            return false;
        for (int i = 0; i < bar->count(); ++i)
            if (i != bar->currentIndex() && bar->isTabEnabled(i) && bar->isTabVisible(i)) {
                choice.bar = bar;
                choice.other = i;
                return true;
            }
        return false;
    };
    // The tab bar of a page that holds the box first, else any tab bar of the window.
    for (const QWidget *p = w; p && p != window; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(const_cast<QWidget *>(p)))
            if (pick(tabs->tabBar()))
                return choice;
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (bar->window() == window->window() && pick(bar))
            return choice;
    return choice;
}

// A snapshot of visible top-level widgets, kept so closeWindowsShownSince can tell which ones came
// later.
QSet<QWidget *> windowsShown()
{
    QSet<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out.insert(top);
    return out;
}

// Closes top-level windows shown since the snapshot. The main window, modal windows, pop-ups and
// plat::Form windows are left open.
void closeWindowsShownSince(const QSet<QWidget *> &before, const QWidget *main)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !before.contains(top) && top != main && !top->isModal() && top->windowType() != Qt::Popup
            && !qobject_cast<plat::Form *>(top))
            top->close();
}

// A window shown in an MDI area has its QMdiSubWindow frame as its direct parent; any other parent
// gives null.
QMdiSubWindow *frameOf(const QWidget *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

// Closing the frame removes an MDI child together with its frame; a window without a frame is
// closed directly.
void closeWindow(QWidget *window)
{
    if (QMdiSubWindow *frame = frameOf(window))
        frame->close();
    else
        window->close();
}

// Text whose characters are all below 127 is typed as key clicks. Any other text is sent as one
// input-method commit, the way a text typed through an input method arrives.
void keysInto(QWidget *w, const QString &text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 127; })) {
        QTest::keyClicks(w, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}

// An empty box counts as wholly selected.
bool wholeSelected(const QLineEdit *box)
{
    return box->text().isEmpty() || (box->selectedText() == box->text() && box->hasSelectedText());
}

// Returns the box that holds the focus in the window, or null when the focus lies outside it.
QWidget *boxOf(QWidget *focus, const QWidget *window)
{
    if (!focus || !window || (focus != window && !window->isAncestorOf(focus)))
        return nullptr;
    // The outermost box around the focus: a grid around its cell's editor, a list or spin box
    // around its line.
    QWidget *box = nullptr;
    // The loop keeps overwriting, so the outermost grid, list or spin box wins; a focused line
    // inside a list that is inside a grid gives the grid.
    for (QWidget *p = focus; p && p != window; p = p->parentWidget())
        if (qobject_cast<plat::DataGrid *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            box = p;
    if (box)
        return box;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
        || qobject_cast<QCheckBox *>(focus) || qobject_cast<QRadioButton *>(focus) || qobject_cast<QAbstractItemView *>(focus))
        return focus;
    // A memo's or a list's viewport.
    for (QWidget *p = focus->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p) || qobject_cast<QAbstractItemView *>(p))
            return p;
    return nullptr;
}

// For a list or spin box, the test uses its inner line edit. A widget with no text cursor counts
// as wholly selected. In a text edit, the selection must start at 0 and reach the end of the
// document. selected receives the selected text when it is given.
bool textSelectedWhole(const QWidget *focus, QString *selected)
{
    const QLineEdit *line = qobject_cast<const QLineEdit *>(focus);
    if (!line) {
        if (const auto *combo = qobject_cast<const QComboBox *>(focus))
            line = combo->lineEdit();
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(focus))
            line = spin->findChild<QLineEdit *>();
    }
    if (line) {
        if (selected)
            *selected = line->selectedText();
        return wholeSelected(line);
    }
    const QTextCursor cursor = qobject_cast<const QPlainTextEdit *>(focus)  ? qobject_cast<const QPlainTextEdit *>(focus)->textCursor()
                               : qobject_cast<const QTextEdit *>(focus) ? qobject_cast<const QTextEdit *>(focus)->textCursor()
                                                                         : QTextCursor();
    if (cursor.isNull())
        return true;
    const QString all = cursor.document()->toPlainText();
    if (selected)
        *selected = cursor.selectedText();
    return all.isEmpty() || (cursor.selectionStart() == 0 && cursor.selectionEnd() >= all.size());
}

// A push or tool button whose caption, after removing dots, the ellipsis character and ampersands,
// is empty: "...", "…" and a button with no caption all count.
bool isPickerButton(const QWidget *w)
{
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    if (!b || !(qobject_cast<const QPushButton *>(b) || qobject_cast<const QToolButton *>(b)))
        return false;
    QString caption = b->text();
    if (const auto *tool = qobject_cast<const QToolButton *>(b); tool && tool->defaultAction())
        caption = tool->defaultAction()->text();
    return caption.remove(QLatin1Char('.')).remove(QChar(0x2026)).remove(QLatin1Char('&')).trimmed().isEmpty();
}

// The tool button inside a DbButtonEdit that shows its button action. Returns null when the widget
// is not such an edit, when the action is missing or hidden, or when no visible button shows it.
QWidget *pickerButtonOf(QWidget *box)
{
    auto *edit = dynamic_cast<plat::DbButtonEdit *>(box);
    if (!edit || !edit->buttonAction() || !edit->buttonAction()->isVisible())
        return nullptr;
    for (QToolButton *b : edit->findChildren<QToolButton *>())
        if (b->defaultAction() == edit->buttonAction() && b->isVisible())
            return b;
    return nullptr;
}

// A column below zero means a plain box, which holds the focus when it is the box or an ancestor.
// Otherwise the box is a grid, and the focus must be a line edit (its cell editor) inside it while
// the grid's current column is that column.
bool Named::holds(const QWidget *focus) const
{
    if (!box || !focus)
        return false;
    if (column < 0)
        return focus == box || box->isAncestorOf(focus);
    const auto *grid = qobject_cast<const plat::DataGrid *>(box.data());
    return grid && grid->isAncestorOf(focus) && qobject_cast<const QLineEdit *>(focus) && grid->currentIndex().column() == column;
}

namespace {

// A caption or a message as it is compared: without the spaces that pad a label ("金  额"), the
// marks of a required box ("编号(*)") and the colon after it.
QString bare(QString text)
{
    // "(*)" is removed before the bare star, and spaces are removed everywhere, so "编号(*)：" and "金
    // 额" compare as "编号" and "金额".
    text.remove(QLatin1Char('&')).remove(QStringLiteral("(*)")).remove(QLatin1Char('*'));
    QString out;
    for (const QChar ch : std::as_const(text))
        if (!ch.isSpace())
            out += ch;
    while (out.endsWith(QLatin1Char(':')) || out.endsWith(QChar(0xFF1A)))
        out.chop(1);
    return out;
}

} // namespace

namespace {

// Exact mode matches a bare caption of at least two characters found inside the message. Near mode
// matches a caption of at least three characters with its last or first character dropped: for
// "商品分类", the part "品分类" is found in a message saying "物品分类". Each box and column is recorded
// once.
QList<Named> boxesNamedBy(QWidget *window, const QString &message, bool near)
{
    QList<Named> found;
    const QString said = bare(message);
    const auto consider = [&](QWidget *box, int column, const QString &caption) {
        const QString full = bare(caption);
        // Near: a word of its own at either end ("物品分类" for "商品分类").
        const bool hit = !near ? full.size() >= 2 && said.contains(full, Qt::CaseInsensitive)
                               : full.size() >= 3 && (said.contains(full.chopped(1), Qt::CaseInsensitive) || said.contains(full.mid(1), Qt::CaseInsensitive));
        if (!hit)
            return;
        for (const Named &n : std::as_const(found))
            if (n.box == box && n.column == column)
                return;
        found << Named{box, column, full};
    };
    // The server names a field by its own name where it refuses a save for that field's value:
    // "UNIQUE constraint failed: Depart.DepartId". The record's key in "记录[wageno=6]失败" only
    // says which record was refused, for whatever reason follows it (a closed month, ...).
    const auto considerField = [&](QWidget *box, int column, const plat::Field *f) {
        if (near || !f)
            return;
        // The field name is escaped for the pattern and must follow "constraint failed:" and a dot
        // on the same line, ending at a word boundary.
        const QRegularExpression named(QStringLiteral("constraint failed:[^\\n]*\\.%1\\b").arg(QRegularExpression::escape(f->name())),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!message.contains(named))
            return;
        for (const Named &n : std::as_const(found))
            if (n.box == box && n.column == column)
                return;
        found << Named{box, column, f->name()};
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Disabled widgets, widgets of other windows and widgets whose page is not shown are
        // skipped.
        if (w->window() != window->window() || !w->isEnabled() || !plat::showsOnItsPage(w, window))
            continue;
        if (auto *grid = qobject_cast<plat::DataGrid *>(w)) {
            // A grid is considered only when it is editable and has a data set. Each visible
            // column is then considered by the last part of its title after a '|' or line break,
            // by the whole title with those marks removed, and by its field's label. A title
            // "金额|本币" tries "本币" and then "金额本币".
            if (grid->isReadOnly() || grid->editTriggers() == QAbstractItemView::NoEditTriggers || !grid->dataSet())
                continue;
            for (int c : grid->visibleColumns()) {
                const QString title = grid->column(c).title;
                consider(grid, c, title.section(QLatin1Char('|'), -1).section(QLatin1Char('\n'), -1));
                if (title.contains(QLatin1Char('|')) || title.contains(QLatin1Char('\n')))
                    consider(grid, c, QString(title).remove(QLatin1Char('|')).remove(QLatin1Char('\n')));
                if (const plat::Field *f = grid->dataSet()->findField(grid->column(c).fieldName)) {
                    consider(grid, c, f->displayLabel());
                    considerField(grid, c, f);
                }
            }
            continue;
        }
        const bool bound = boundField(w) != nullptr;
        bool typing = false;
        if (auto *line = qobject_cast<QLineEdit *>(w))
            typing = takesTyping(window, line);
        else if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
                 || qobject_cast<QTextEdit *>(w))
            typing = true;
        if (!bound && !typing)
            continue;
        // A bound widget always counts. An unbound one counts only when boxOf finds no box or
        // returns the widget itself, so the inner line of a list is skipped and the list is
        // considered in its place.
        if (bound || !boxOf(w, window) || boxOf(w, window) == w) {
            consider(w, -1, qobject_cast<QCheckBox *>(w) ? qobject_cast<QCheckBox *>(w)->text() : captionInCell(w, window));
            if (const plat::Field *f = boundField(w)) {
                consider(w, -1, f->displayLabel());
                considerField(w, -1, f);
            }
        }
    }
    return found;
}

} // namespace

// Exact matches come first.
QList<Named> boxesNamed(QWidget *window, const QString &message)
{
    // A message may name its box in words of its own, its first or last one changed ("用户编码"
    // for the box captioned "用户编号", "泵车类型" for "泵车类别", "物品分类" for "商品分类").
    QList<Named> found = boxesNamedBy(window, message, false);
    const QList<Named> exact = found;
    const QString said = bare(message);
    // A near match is kept unless its box and column were already found exactly, or one of its
    // near parts occurs in the message and also in an exactly found caption.
    for (const Named &n : boxesNamedBy(window, message, true)) {
        bool known = false;
        for (const Named &m : exact) {
            known = known || (m.box == n.box && m.column == n.column);
            // The words it was near are another box's own ("密码" of 新密码 within 旧密码).
            for (const QString &part : {n.caption.chopped(1), n.caption.mid(1)})
                known = known || (said.contains(part, Qt::CaseInsensitive) && m.caption.contains(part, Qt::CaseInsensitive));
        }
        if (!known)
            found << n;
    }
    // The longest captions only: one that another found caption holds is not meant.
    QList<Named> out;
    // A caption held inside a longer found caption is dropped. When both "新密码" and "密码" are found,
    // only "新密码" remains, even when the shorter one belongs to another box.
    for (const Named &n : std::as_const(found)) {
        bool inner = false;
        for (const Named &m : std::as_const(found))
            if (m.caption.size() > n.caption.size() && m.caption.contains(n.caption, Qt::CaseInsensitive))
                inner = true;
        if (!inner)
            out << n;
    }
    return out;
}

} // namespace sweep
