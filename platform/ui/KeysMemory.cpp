#include "KeysMemory.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>

namespace plat {

namespace {

// Why the widget with the focus got it last: a click into a box is the clerk's choice, whatever
// the window area does about the focus meanwhile.
class FocusReasons : public QObject
{
public:
    static Qt::FocusReason lastIn()
    {
        install();
        return s_lastIn;
    }
    static void install()
    {
        static QPointer<FocusReasons> filter;
        if (!filter && qApp) {
            filter = new FocusReasons;
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
        }
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn && watched->isWidgetType())
            s_lastIn = static_cast<QFocusEvent *>(e)->reason();
        return false;
    }

private:
    static inline Qt::FocusReason s_lastIn = Qt::OtherFocusReason;
};

} // namespace

KeysMemory::KeysMemory(QWidget *window, QMdiSubWindow *frame) : QObject(window), m_window(window), m_frame(frame)
{
    FocusReasons::install();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) { frameStateChanged(before, now); });
}

bool KeysMemory::frameActive() const
{
    return m_frame && (m_frame->windowState() & Qt::WindowActive);
}

void KeysMemory::focusMoved(QWidget *now)
{
    // Only where the clerk puts the keys counts: in the window while it is in front and shown,
    // not while the window area hides it, shows it again or hands its focus about.
    if (m_comingForward || !now || !m_window || !m_window->isAncestorOf(now) || !now->isVisible() || !frameActive())
        return;
    m_box = now;
}

void KeysMemory::frameStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    if ((before & Qt::WindowActive) || !(now & Qt::WindowActive))
        return;
    // Coming forward: a click into one of the window's boxes brought it (the click decides);
    // anything else (its tab, the menu, the quick bar, a window closed in front of it) gives the
    // keys back to the box the clerk left, once the window area has done with the focus.
    QWidget *focus = QApplication::focusWidget();
    const bool clicked = focus && m_window && m_window->isAncestorOf(focus) && FocusReasons::lastIn() == Qt::MouseFocusReason;
    m_giveBack = !clicked;
    if (m_comingForward)
        return;
    m_comingForward = true;
    QMetaObject::invokeMethod(this, [this] { cameForward(); }, Qt::QueuedConnection);
}

void KeysMemory::cameForward()
{
    m_comingForward = false;
    if (!frameActive() || !m_frame->isVisible() || !m_window)
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool boxWaits = m_box && m_window->isAncestorOf(m_box) && m_box->isVisible() && m_box->isEnabled();
    if (m_giveBack && boxWaits && focus != m_box)
        m_box->setFocus(Qt::OtherFocusReason);
    else if (focus && m_window->isAncestorOf(focus) && focus->isVisible())
        m_box = focus;
}

} // namespace plat
