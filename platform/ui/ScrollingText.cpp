// Scrolling text: a timer moves the text while it can be seen; a click changes the
// direction or stops it.
#include "ScrollingText.h"

#include "WindowCover.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWindow>

namespace plat {

namespace {
constexpr int Margin = 2;
}

ScrollingText::ScrollingText(const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("单击改变滚动方式"));
    // The box paints its own background: a step repaints the box's strip alone, not the
    // status bar and window behind it.
    setAutoFillBackground(true);
    m_shown.setTextFormat(Qt::PlainText);
    measureText();
}

void ScrollingText::setText(const QString &text)
{
    m_text = text;
    measureText();
    updateGeometry();
    update();
}

void ScrollingText::measureText()
{
    m_shown.setText(m_text);
    m_shown.prepare(QTransform(), font());
    m_textWidth = fontMetrics().horizontalAdvance(m_text);
}

void ScrollingText::setMode(Mode mode)
{
    m_mode = mode;
    if (m_mode == Still)
        m_offset = Margin;
    followState();
    update();
}

void ScrollingText::nextMode()
{
    setMode(m_mode == ScrollLeft ? ScrollRight : m_mode == ScrollRight ? Still : ScrollLeft);
}

void ScrollingText::setClock(Clock clock)
{
    m_clock = clock;
    followState();
}

bool ScrollingText::onScreen() const
{
    return m_shownOnScreen && !window()->isMinimized() && m_cover && m_cover->window() == window()->windowHandle()
           && m_cover->canBeSeen();
}

bool ScrollingText::isMoving() const
{
    return m_mode != Still && onScreen();
}

void ScrollingText::followState()
{
    if (m_clock == Clock::OwnTimer && isMoving()) {
        if (!m_timer.isActive())
            m_timer.start(StepMilliseconds, this);
    } else {
        m_timer.stop();
    }
}

QRect ScrollingText::textStrip(int offset) const
{
    const int h = fontMetrics().height();
    return QRect(offset, (height() - h) / 2, m_textWidth + 1, h);
}

void ScrollingText::step()
{
    const int before = m_offset;
    if (m_mode == ScrollLeft) {
        m_offset -= StepPixels;
        if (m_offset + m_textWidth < 0)
            m_offset = width();
    } else if (m_mode == ScrollRight) {
        m_offset += StepPixels;
        if (m_offset > width())
            m_offset = -m_textWidth;
    }
    // Painted at once: the step is all its tick does, and an update for later would wake the
    // program a second time for it.
    if (m_offset != before)
        repaint(QRegion(textStrip(before)).united(textStrip(m_offset)).intersected(contentsRect()));
}

QSize ScrollingText::sizeHint() const
{
    return {m_textWidth + 2 * Margin, fontMetrics().height() + 2 * Margin};
}

void ScrollingText::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setClipRect(contentsRect());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawStaticText(textStrip(m_offset).topLeft(), m_shown);
}

void ScrollingText::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        nextMode();
    QFrame::mouseReleaseEvent(e);
}

bool ScrollingText::event(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        measureText();
        updateGeometry();
    }
    return QFrame::event(e);
}

// Minimising the window hides the box (a spontaneous hide) and restoring shows it again;
// the window's cover tells when it is off the screen or covered by others, and back.
void ScrollingText::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    m_shownOnScreen = true;
    QWindow *handle = window()->windowHandle();
    if (!m_cover || m_cover->window() != handle) {
        delete m_cover;
        m_cover = new WindowCover(handle, this);
        connect(m_cover, &WindowCover::changed, this, &ScrollingText::followState);
    }
    followState();
}

void ScrollingText::hideEvent(QHideEvent *e)
{
    m_shownOnScreen = false;
    followState();
    QFrame::hideEvent(e);
}

void ScrollingText::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_timer.timerId()) {
        QFrame::timerEvent(e);
        return;
    }
    if (!onScreen()) {
        followState(); // not seen, and no word of it came: it waits for the next
        return;
    }
    step();
}

} // namespace plat
