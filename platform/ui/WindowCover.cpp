// The cover of a window: its exposure from Qt, and on X11 the server's visibility notices,
// asked for on the window and read by one filter of the application's native events.
#include "WindowCover.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>

#include <xcb/xcb.h>

namespace plat {

namespace {

// The watches of the native windows on an X11 display, told of each visibility notice.
class X11Visibility : public QAbstractNativeEventFilter
{
public:
    static X11Visibility *instance()
    {
        static X11Visibility *filter = new X11Visibility;
        return filter;
    }

    // Asks the server for the window's visibility notices, on top of the events Qt asked for.
    void watch(WindowCover *cover, xcb_window_t window)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return;
        // Installed again it stays installed once (the application of the moment reads it).
        QCoreApplication::instance()->installNativeEventFilter(this);
        xcb_connection_t *c = x11->connection();
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        if (!attributes)
            return;
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        free(attributes);
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        m_covers.insert(window, cover);
    }
    void forget(WindowCover *cover)
    {
        for (auto it = m_covers.begin(); it != m_covers.end();)
            it = it.value() == cover ? m_covers.erase(it) : std::next(it);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_VISIBILITY_NOTIFY)
            return false;
        const auto *notice = static_cast<const xcb_visibility_notify_event_t *>(message);
        for (auto it = m_covers.constFind(notice->window); it != m_covers.constEnd() && it.key() == notice->window; ++it)
            it.value()->setCovered(notice->state == XCB_VISIBILITY_FULLY_OBSCURED);
        return false;
    }

private:
    QMultiHash<xcb_window_t, WindowCover *> m_covers;
};

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

WindowCover::WindowCover(QWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    if (!window)
        return;
    window->installEventFilter(this);
    if (onX11())
        X11Visibility::instance()->watch(this, xcb_window_t(window->winId()));
}

WindowCover::~WindowCover()
{
    if (onX11())
        X11Visibility::instance()->forget(this);
}

bool WindowCover::canBeSeen() const
{
    return m_window && m_window->isExposed() && !m_covered;
}

void WindowCover::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT changed();
}

bool WindowCover::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_window && e->type() == QEvent::Expose) {
        if (m_window->isExposed())
            m_covered = false; // a window shown again has come out from under the others
        Q_EMIT changed();
    }
    return QObject::eventFilter(watched, e);
}

} // namespace plat
