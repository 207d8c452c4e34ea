// What a box or a grid cell does when the text typed into it is refused (a number that does not
// read, a day that does not exist, a code that names nothing, a field rule's "no", a window's
// own check at save): it keeps the keys. The box takes the focus back, its tab page brought
// forward (the tab bar and the page agree), with its whole text selected, so the keys typed
// next replace the refused text instead of landing in the box the clerk was on the way to, and
// a Tab, a click elsewhere, another tab page or a command never carries them on. It says why
// once for each try to leave it, never again for the message or question that comes up in
// front of it.
//
// And what drops typed text instead: a cancel, or a close the clerk answered with 是, takes
// nothing over, refused or not.
#pragma once

#include "PlatformUiExport.h"

#include <QPointer>
#include <Qt>

#include <functional>

class QFocusEvent;
class QObject;
class QString;
class QWidget;

namespace plat {

class ClientDataSet;

// Gives `box` the focus back (bringing forward the tab pages that hold it) with its whole text
// selected: a line, a date, a list typed into, a spin box, a memo, a grid cell's editor. Called
// while a tab page is being changed, the page of the box is forward again once that change is
// done, and so is its tab.
PLATFORMUI_EXPORT void keepKeysIn(QWidget *box);

// Whether a refusal gave `focus` the keys back in the event being handled now (a press
// elsewhere that `focus` refused to let go of goes no further).
PLATFORMUI_EXPORT bool keysKeptByRefusal(const QWidget *focus);

// The one refusal step of a check of the window's own (a save that refuses a value, a dialog's
// 确定 that cannot read a box): says `message` once, as a typed value's refusal is said, then
// gives `box` the keys (keepKeysIn). A plain dialog calls it; the base windows' refuseSave is
// this step for the field a record check names.
PLATFORMUI_EXPORT void refuseInput(QWidget *box, const QString &message);

// Gives the keys to what the clerk types field `fieldName` of `ds` into below `root`: its bound
// box (boxOfField, on a tab page not shown too), else its column in a grid over `ds`, the
// current row's cell opened for typing with its text selected. False when the window shows the
// field nowhere the clerk could type.
PLATFORMUI_EXPORT bool keepKeysInField(QWidget *root, const ClientDataSet *ds, const QString &fieldName);

// Whether `w` shows below `root` once the tab pages holding it are brought forward: nothing
// between them is hidden but for pages a tab widget (or another stack) does not show now.
PLATFORMUI_EXPORT bool showsOnItsPage(const QWidget *w, const QWidget *root);

// Whether `box`, losing the focus as `event` says, hands its typed text over: when the clerk
// left it (Tab, a click into another box, a shortcut, a program's move), or when another window
// came up in front (a picker opened beside the box finds the typed code looked up). Never when
// a message box or a question did: the message about a text must not hand it over, and so
// refuse it, again, nor may a question whose answer may drop it (取消's, a close's). Nor when
// the press of a tool button (which takes no focus) handed the focus to the frame around the
// box: the command the button runs takes the text itself, or drops it. Nor when the focus went
// to a command that takes no typed text (a cancel or close button, see setCommitsTyping).
PLATFORMUI_EXPORT bool handsOverOnLeaving(const QWidget *box, const QFocusEvent *event);

// True while a message box or a question of the dialog seam (Dialogs.h) is on screen.
PLATFORMUI_EXPORT bool messageOnScreen();

// Marks a message box as on screen for its lifetime; the dialog seam puts one up around every
// message and question it shows.
class PLATFORMUI_EXPORT MessageOnScreen
{
public:
    MessageOnScreen();
    ~MessageOnScreen();
    MessageOnScreen(const MessageOnScreen &) = delete;
    MessageOnScreen &operator=(const MessageOnScreen &) = delete;
};

// The keys after a message, a question or a dialog: whoever raised it (a typed value's refusal,
// a window's own check, a warning as a cell is handed over, a question answered 否, a picker),
// the box or grid cell the clerk was typing in when it came up has them back once it is gone,
// its whole text selected, so the keys typed next replace that text; a cell whose editor closed
// meanwhile gives them to its grid. That box is the one with the focus, unless only Enter's own
// move put the focus there or it is on what takes no typing (a button clicked, a list): then the
// one the window remembers (KeysMemory.h, boxTypedIn). A refusal that names a box (keepKeysIn, refuseInput,
// keepKeysInField) names it once its message is gone, so that box has them. The keys held by the
// frame around a box (a tool button's press) count as the box's. Nothing moves when the box is
// gone, hidden, behind another modal window or in a window the window area no longer has in
// front. The dialog seam (Dialogs.h) puts one up around every message and modal run.
class PLATFORMUI_EXPORT KeysComeBack
{
public:
    KeysComeBack();
    ~KeysComeBack();
    KeysComeBack(const KeysComeBack &) = delete;
    KeysComeBack &operator=(const KeysComeBack &) = delete;

private:
    QPointer<QWidget> m_box;  // the box or cell editor the clerk was typing in
    QPointer<QWidget> m_grid; // the grid of a cell editor
    QPointer<QWidget> m_held; // the box that held the focus, when it was another
};

// A window offers the value in the box that has the keys as it opens (the box its show step
// focused, else its first box in tab order) selected: a prompt's preset, the logon's remembered
// user, a dialog's first box, a query window's first condition. The dialog seam calls it once a
// window run modally is shown; the query windows' show step calls it for their own.
PLATFORMUI_EXPORT void offerKeys(QWidget *dialog);

// An editor starts a new record or an edit in place (a bill's 新增 or 修改): once the command
// that started it is done (afterCommand: the window's own additions made, a new bill numbered
// and dated, the dialogs it asked answered), the keys go to the first box that takes typing, in
// tab order, of `part` — the part of its window the record begins in (a bill's header, above its
// lines; the grid a list changes its row in, at the row's first cell that takes typing) — else of
// its window, its text selected: never a box that only shows, a button, a tick box or an option. Unless the clerk's own click had already put them in a box of the window
// that takes typing now (a line cell of the bill being changed included): the click decides.
// Nothing moves when `stillEditing` then says the edit is over (a count saved as it was made),
// or the window is gone, hidden or behind a modal window.
PLATFORMUI_EXPORT void keysToFirstBoxOnceDone(QWidget *part, std::function<bool()> stillEditing);

// Hands over the text of the box or cell `focus` of window `root` (a bound box, a date box, a
// grid's cell) before the clerk leaves it by a key; false when it was refused, said once, and
// the box keeps the keys.
PLATFORMUI_EXPORT bool commitFocusedEditor(QWidget *focus, QWidget *root);

// Leaving a window is leaving its box: hands over the text of the box or cell that has the focus
// in `window`, before another window is brought forward in its place. False when it was refused:
// said once, the box keeps the keys, and the window should stay in front.
PLATFORMUI_EXPORT bool leaveWindow(QWidget *window);

// Drops what is typed and not yet handed over in every bound box and grid cell below `root`,
// refused or not: each shows its field again.
PLATFORMUI_EXPORT void dropEditors(QWidget *root);

// Whether a command takes what is being typed in its window first (the default). A command is
// an action (plat::Action takes it in its own step), a push or tool button, whatever road runs
// it: its click, its Alt+letter, Enter on it. A cancel drops what is typed instead and a close
// leaves it to the window's close step, so neither may stop on a value the clerk is about to
// throw away: such a command is declared with setCommitsTyping(command, false) (a button whose
// action is declared so is too), and the command the window names for its Esc is a close. A push
// button declared so takes no focus by a click: the keys stay in the box, and come back to it
// after the command's question.
PLATFORMUI_EXPORT void setCommitsTyping(QObject *command, bool on);
PLATFORMUI_EXPORT bool commitsTyping(const QObject *command);

// The step every command takes before it runs: what is typed in `window` is handed over
// (commitEditors), unless the command takes nothing (commitsTyping false) or is a plat::Action,
// which takes it itself. False when a value was refused: said once, the box keeps the keys and
// the command must not run.
PLATFORMUI_EXPORT bool takeTypingFor(const QObject *command, QWidget *window);

} // namespace plat
