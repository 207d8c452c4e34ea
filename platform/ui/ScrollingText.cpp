// Scrolling text: a timer moves the text; a click changes the direction or stops it.
#include "ScrollingText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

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
}

void ScrollingText::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ScrollingText::setMode(Mode mode)
{
    m_mode = mode;
    followMode();
}

void ScrollingText::nextMode()
{
    setMode(m_mode == ScrollLeft ? ScrollRight : m_mode == ScrollRight ? Still : ScrollLeft);
}

void ScrollingText::followMode()
{
    if (m_mode == Still) {
        m_timer.stop();
        m_offset = Margin;
    } else if (isVisible() && !m_timer.isActive()) {
        m_timer.start(StepMilliseconds, this);
    }
    update();
}

void ScrollingText::step()
{
    const int w = textWidth();
    if (m_mode == ScrollLeft) {
        m_offset -= StepPixels;
        if (m_offset + w < 0)
            m_offset = width();
    } else if (m_mode == ScrollRight) {
        m_offset += StepPixels;
        if (m_offset > width())
            m_offset = -w;
    }
    update();
}

int ScrollingText::textWidth() const
{
    return fontMetrics().horizontalAdvance(m_text);
}

QSize ScrollingText::sizeHint() const
{
    return {textWidth() + 2 * Margin, fontMetrics().height() + 2 * Margin};
}

void ScrollingText::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setClipRect(contentsRect());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(m_offset, 0, textWidth() + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void ScrollingText::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        nextMode();
    QFrame::mouseReleaseEvent(e);
}

void ScrollingText::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    followMode();
}

void ScrollingText::hideEvent(QHideEvent *e)
{
    m_timer.stop();
    QFrame::hideEvent(e);
}

void ScrollingText::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_timer.timerId())
        step();
    else
        QFrame::timerEvent(e);
}

} // namespace plat
