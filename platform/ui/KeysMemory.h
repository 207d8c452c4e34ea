// Where the keys go when a window of the window area comes forward again: to the box the clerk
// left in it, never to the box after it nor to a name box beside it that only shows.
//
// The window area moves the focus about while windows change places: a maximised window that
// goes to the back is shown normal first, and the toolkit hands the focus of a window it hides
// to its next box; the window coming forward again gets whichever box was focused last. The
// memory keeps the box the clerk had the keys in while the window was in front, and once the
// window is in front again (and the window area has done with it) gives the keys back to that
// box, unless the clerk came back by clicking into a box of the window: the click decides.
//
// plat::Form keeps one for itself while it is hosted in a window area.
//
// Beside it, the box the clerk was typing in: a fact each window keeps (a module window, a
// dialog, any window of its own), not whatever holds the focus when a message comes up. It is
// the last box or grid cell of the window that took typing: a key typed into it, a click or Tab
// into it, the program giving it the keys (a refusal, a dialog offering its value). A button, a
// list, a box that only shows, and a box that Enter's own move reached (until a key is typed
// into it) never are. After any message, question, prompt, lock or dialog the keys go back
// there (KeysComeBack, RefusedInput.h).
#pragma once

#include "PlatformUiExport.h"

#include <QObject>
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace plat {

class KeysMemory : public QObject
{
public:
    KeysMemory(QWidget *window, QMdiSubWindow *frame);

    // The box the keys go back to (null when the clerk had none in the window).
    QWidget *box() const { return m_box; }

private:
    bool frameActive() const;
    void focusMoved(QWidget *now);
    void frameStateChanged(Qt::WindowStates before, Qt::WindowStates now);
    void cameForward();

    QPointer<QWidget> m_window;
    QPointer<QMdiSubWindow> m_frame;
    QPointer<QWidget> m_box;
    bool m_comingForward = false;
    bool m_giveBack = false;
};

// The box the clerk was typing in, in the window `w` belongs to (typingWindowOf): the cell's
// editor while it is open, else its grid; null when the clerk has typed nowhere in it yet, or
// the box has gone.
PLATFORMUI_EXPORT QWidget *boxTypedIn(QWidget *w);

// The window whose typing `w` is part of: the plat::Form around it, else its own window; the
// frame around a form hosted in a window area stands for that form.
PLATFORMUI_EXPORT QWidget *typingWindowOf(QWidget *w);

// Whether the clerk types into `w`: a line, a number or date box, a list typed into, a memo
// (none of them only showing), a grid or one of its cells.
PLATFORMUI_EXPORT bool takesTypingKeys(const QWidget *w);

// True while the keys are in `box` by Enter's own move only: nothing typed into it, no click.
PLATFORMUI_EXPORT bool reachedByEnter(const QWidget *box);

// True while the keys are in `box` (or were, when it last had them) because the clerk clicked
// into it: the clerk chose that box.
PLATFORMUI_EXPORT bool chosenByClick(const QWidget *box);

// The program gave `box` the keys on purpose (a refusal naming it, a dialog offering its value):
// it is the box its window's clerk is typing in.
PLATFORMUI_EXPORT void rememberTyping(QWidget *box);

// While one lives, the focus moves by Enter's own step: the box it reaches is not taken for the
// box the clerk is typing in.
class PLATFORMUI_EXPORT EnterMove
{
public:
    EnterMove();
    ~EnterMove();
    EnterMove(const EnterMove &) = delete;
    EnterMove &operator=(const EnterMove &) = delete;
};

} // namespace plat
