// What the sweep reads off a window: its boxes and commands found again by their place, how a
// widget is named in a failure, the tab pages that hold a box, and how a window is closed.
#pragma once

#include "Sweep.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

class QAbstractButton;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

namespace plat {
class ClientDataSet;
class DataGrid;
class Field;
}

namespace sweep {

QString kindText(Kind kind);

// The place of `w` below `root`: object names, or class and index among like siblings.
QString pathOf(const QWidget *root, const QWidget *w);
QWidget *resolve(QWidget *root, const QString &path);

// What the clerk reads beside a box: its label, or the tick box or label before it on its row.
QString captionOf(const QWidget *box);

// The caption of a box, or when it has none of its own, of the cell it sits in (a date of a
// "from .. to" pair is named by the pair's label).
QString captionInCell(const QWidget *box, const QWidget *window);

// "QLineEdit EdCustNo (客户编号, read-only)" for a failure's text.
QString describe(const QWidget *w);

// The caption of a window as its title bar shows it, with its class: "客户管理 [TFmCustomer]".
QString windowName(const QWidget *w);

// The field a bound box shows (null when it is bound to none), and its data set.
plat::Field *boundField(const QWidget *box);
plat::ClientDataSet *boundDataSet(const QWidget *box);

// A box the clerk can type into: shown, enabled, not read-only, and no part of a grid, a combo
// box or a spin box.
bool takesTyping(const QWidget *root, const QLineEdit *box);
// The window has a box the clerk can type into (a line, a list typed into, a spin box, a memo)
// or a grid that opens its cells for typing.
bool hasTypingBox(QWidget *window);
// `w` is such a box (a grid: one that opens its cells for typing).
bool takesKeys(const QWidget *window, const QWidget *w);

// A command of a window: a push or tool button it shows and enables, with its caption.
struct Command
{
    enum Class { Go, Cancel, Close };
    QString caption;
    QChar letter;
    Class cls = Go;
    QString path;
    QString popupOf; // an entry of the menu a right click on this widget (its path) pops up
    QString dropOf;  // an entry of the menu this button (its path) drops down
};
// `greyed`: the commands shown but greyed now as well.
QList<Command> commandsOf(QWidget *window, bool greyed = false);
QAbstractButton *findCommand(QWidget *window, const Command &command);

// The menu a right click on `w` pops up (null when it pops up none), up until closed.
QMenu *popUpMenuOf(QWidget *w);
// The entries of the menus a right click on a widget of the window pops up, each as a command.
QList<Command> popUpCommandsOf(QWidget *window);
// Runs an entry of a pop-up menu as a clerk does: a right click, then a click on the entry;
// false when it is not there, or greyed.
bool pressPopUpCommand(QWidget *window, const Command &command);

// The entries of the menu `button` drops down (`menu`), each as a command of the window.
QList<Command> dropDownEntries(QWidget *window, QAbstractButton *button, QMenu *menu);
// The entries of the menus the window's tool buttons carry (a menu of their own, or an arrow's).
QList<Command> dropDownCommandsOf(QWidget *window);
// The button whose drop-down holds the entry, by its caption (its tip when it shows none).
QString dropButtonOf(QWidget *window, const Command &entry);
// The window holds a menu no button carries, no menu holds and no right click pops up: one a
// button's own press drops down (打印报表's), found only by pressing it.
bool holdsLooseMenu(QWidget *window);
// Runs an entry of a drop-down as a clerk does: the button pressed (its arrow, when it has one),
// then a click on the entry; false when it is not there, or greyed.
bool pressDropCommand(QWidget *window, const Command &command);

// The tab bars and stacks that hold `w`, and what is wrong with them: a page that is not in
// front, a tab bar that names another page than the one shown.
QStringList pagesWrong(const QWidget *window, const QWidget *w);
// A tab bar of the window (of a tab widget, or one of its own), with the page `w` is on.
struct PageChoice
{
    QPointer<QTabBar> bar;
    int other = -1;
};
PageChoice anotherPage(QWidget *window, const QWidget *w);

// The windows shown now, and those of them a step showed beside the program's own that are
// still up (a grid's find dialog), closed.
QSet<QWidget *> windowsShown();
void closeWindowsShownSince(const QSet<QWidget *> &before, const QWidget *main);

// Closes a window by its title bar: an MDI child's frame, or the window itself.
void closeWindow(QWidget *window);
// The MDI frame of a window in the main window's area (null for a window of its own).
QMdiSubWindow *frameOf(const QWidget *window);

// Types `text` at the caret as a clerk does (Chinese as an input method's committed text).
void keysInto(QWidget *w, const QString &text);

// The whole text of a line edit is selected.
bool wholeSelected(const QLineEdit *box);

// The box the keys are in when `focus` has them: a line, a list typed into, a spin box, a memo,
// a tick box, or a grid (its cell's editor counts as the grid); null when `focus` is none of
// these (a button, a tab bar) or lies outside `window`.
QWidget *boxOf(QWidget *focus, const QWidget *window);
// The whole text of the box with the keys is selected (a box with no text, or a grid with no
// cell open, has none to select); `selected` says what is.
bool textSelectedWhole(const QWidget *focus, QString *selected = nullptr);
// A "…" button (a picker beside a box): no caption but dots, or none at all.
bool isPickerButton(const QWidget *w);
// The "…" a box shows at its end (a picker's), null when it shows none.
QWidget *pickerButtonOf(QWidget *box);
inline bool hasPickerButton(QWidget *box) { return pickerButtonOf(box) != nullptr; }

// A box or grid column of a window a message names by its caption.
struct Named
{
    QPointer<QWidget> box;         // a box, or the grid of a column
    int column = -1;               // a grid's column (else -1)
    QString caption;
    // The keys are there (a column's cell opened for typing).
    bool holds(const QWidget *focus) const;
};
// The boxes and columns `message` names, by the longest captions it holds ("结束日期" is not
// "日期"); only those of the window's records (bound boxes, boxes that take typing, columns of
// grids that open cells for typing).
QList<Named> boxesNamed(QWidget *window, const QString &message);

} // namespace sweep
