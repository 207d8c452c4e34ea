// Size panel: a splitter whose first part folds away by a hot spot on its size bar.
#include "SizePanel.h"

#include <QHBoxLayout>
#include <QSplitterHandle>
#include <QToolButton>

namespace plat {

namespace {

// The size bar: dragged like any splitter handle, with the hot spot in its middle.
class SizeBar : public QSplitterHandle
{
public:
    SizeBar(Qt::Orientation o, QSplitter *parent)
        : QSplitterHandle(o, parent)
        , m_hotSpot(new QToolButton(this))
    {
        m_hotSpot->setObjectName(QStringLiteral("HotSpot"));
        m_hotSpot->setAutoRaise(false); // drawn raised, so the hot spot is seen before the mouse finds it
        // With NoFocus, a click on the hot spot leaves keyboard focus on the widget that had it.
        m_hotSpot->setFocusPolicy(Qt::NoFocus);
        m_hotSpot->setCursor(Qt::PointingHandCursor);
        // The height is the handle width that SizePanel sets, so the button fills the bar's whole
        // thickness; 48 is its width.
        m_hotSpot->setFixedSize(48, SizePanel::SizeBarHeight);
        m_hotSpot->setToolTip(QStringLiteral("收起/展开查询条件"));
        // Equal stretches on both sides keep the hot spot centred however wide the bar grows.
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addStretch(1);
        lay->addWidget(m_hotSpot);
        lay->addStretch(1);
    }
    QToolButton *hotSpot() const { return m_hotSpot; }

private:
    QToolButton *m_hotSpot;
};

} // namespace

SizePanel::SizePanel(QWidget *top, QWidget *rest, QWidget *parent)
    : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(SizeBarHeight);
    // Only the top part may shrink to zero, whether by dragging or through the hot spot; the rest
    // part can never be squeezed away.
    setChildrenCollapsible(false);
    addWidget(top);
    addWidget(rest);
    setCollapsible(0, true);
    setStretchFactor(0, 0);
    // When the panel is resized, extra height goes to the rest part and the top part keeps its
    // height.
    setStretchFactor(1, 1);
    connect(hotSpot(), &QToolButton::clicked, this, [this] { setCollapsed(!isCollapsed()); });
    // Dragging the top part shut also counts as collapsed, so the arrow is refreshed after every
    // move.
    connect(this, &QSplitter::splitterMoved, this, [this] { showArrow(); });
    showArrow();
}

QSplitterHandle *SizePanel::createHandle()
{
    return new SizeBar(orientation(), this);
}

void SizePanel::resizeEvent(QResizeEvent *e)
{
    QSplitter::resizeEvent(e);
    showArrow();
}

QToolButton *SizePanel::hotSpot() const
{
    // handle(1) is the bar between the two parts; handle 0, before the first widget, is hidden.
    // createHandle makes every handle a SizeBar.
    return static_cast<SizeBar *>(handle(1))->hotSpot();
}

bool SizePanel::isCollapsed() const
{
    // Collapsed means only that the top part's height is zero, however it got there.
    return sizes().value(0) == 0;
}

void SizePanel::setCollapsed(bool collapsed)
{
    if (collapsed == isCollapsed())
        return;
    const QList<int> now = sizes();
    const int total = now.value(0) + now.value(1);
    if (collapsed) {
        // The open height is saved before folding: sizes {150, 450} save 150 and become {0, 600}.
        m_openHeight = now.value(0);
        setSizes({0, total});
    } else {
        // Unfolding restores the saved height, or the top part's size hint when it was never
        // folded through here (for example, dragged shut). With total 600 and 150 saved, this
        // gives {150, 450}; if the height exceeds the total, the rest part gets 0.
        const int open = m_openHeight > 0 ? m_openHeight : widget(0)->sizeHint().height();
        setSizes({open, qMax(0, total - open)});
    }
    showArrow();
}

void SizePanel::fitTop()
{
    if (isCollapsed())
        return;
    const QList<int> now = sizes();
    // An open top part is only ever grown, up to its minimum size hint, and never shrunk; the rest
    // part gives up that height, though not below zero.
    const int need = widget(0)->minimumSizeHint().height();
    const int total = now.value(0) + now.value(1);
    if (now.value(0) < need)
        setSizes({need, qMax(0, total - need)});
}

void SizePanel::showArrow()
{
    hotSpot()->setArrowType(isCollapsed() ? Qt::DownArrow : Qt::UpArrow);
}

} // namespace plat
