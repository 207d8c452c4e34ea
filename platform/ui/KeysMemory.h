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
#pragma once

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

} // namespace plat
