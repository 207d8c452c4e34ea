// What a box or a grid cell does when the text typed into it is refused (a number that does not
// read, a day that does not exist, a code that names nothing, a field rule's "no"): it keeps the
// keys. The box takes the focus back, its tab page brought forward, with its whole text
// selected, so the keys typed next replace the refused text instead of landing in the box the
// clerk was on the way to, and a Tab, a click elsewhere or a command never carries them on.
// It says why once for each try to leave it, never again for the message or question that
// comes up in front of it.
//
// And what drops typed text instead: a cancel, or a close the clerk answered with 是, takes
// nothing over, refused or not.
#pragma once

#include "PlatformUiExport.h"

#include <Qt>

class QAction;
class QFocusEvent;
class QWidget;

namespace plat {

// Gives `box` the focus back (bringing forward the tab pages that hold it) with its text
// selected.
PLATFORMUI_EXPORT void keepKeysIn(QWidget *box);

// Whether `box`, losing the focus as `event` says, hands its typed text over: when the clerk
// left it (Tab, a click into another box, a shortcut, a program's move), or when another window
// came up in front (a picker opened beside the box finds the typed code looked up). Never when
// a message box or a question did: the message about a text must not hand it over, and so
// refuse it, again, nor may a question whose answer may drop it (取消's, a close's). Nor when
// the press of a tool button (which takes no focus) handed the focus to the frame around the
// box: the command the button runs takes the text itself, or drops it.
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

// Whether a command takes what is being typed in its window first (the default, see
// plat::Action). A cancel drops it instead, and a close leaves it to the window's close step,
// so neither may stop on a value the clerk is about to throw away.
PLATFORMUI_EXPORT void setCommitsTyping(QAction *command, bool on);
PLATFORMUI_EXPORT bool commitsTyping(const QAction *command);

} // namespace plat
