// Whether a window can be seen at all: shown on the screen (exposed) and not wholly covered by
// other windows. Being covered only the display server knows, and only an X11 server without
// a compositor says so (its visibility notices); elsewhere a shown window never counts as
// covered. Uncovering a window exposes it again, and every exposure counts as uncovered, so a
// notice that never came cannot keep a window taken for covered.
//
// Things that move only to be seen (a scrolling greeting) stand still while their window
// cannot be seen.
#pragma once

#include "PlatformUiExport.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace plat {

class PLATFORMUI_EXPORT WindowCover : public QObject
{
    Q_OBJECT
public:
    // Watches `window` (a top-level window whose native window exists) from now on.
    explicit WindowCover(QWindow *window, QObject *parent = nullptr);
    ~WindowCover() override;

    QWindow *window() const { return m_window; }
    // False while the window is off the screen or wholly covered.
    bool canBeSeen() const;
    // What the display server said of the window: wholly covered by others, or not.
    void setCovered(bool covered);

Q_SIGNALS:
    // The window was exposed, taken off the screen, covered or uncovered.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QPointer<QWindow> m_window;
    bool m_covered = false;
};

} // namespace plat
