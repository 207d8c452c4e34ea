// A size panel: a part at the top of a window (a query's conditions) whose height the
// user drags on a size bar below it, with a hot spot on that bar that folds the part
// away and brings it back at the height it had.
#pragma once

#include "PlatformUiExport.h"

#include <QSplitter>

class QToolButton;

namespace plat {

class PLATFORMUI_EXPORT SizePanel : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int SizeBarHeight = 7;

    // top is the part that folds; rest takes the remaining height.
    SizePanel(QWidget *top, QWidget *rest, QWidget *parent = nullptr);

    bool isCollapsed() const;
    void setCollapsed(bool collapsed);
    // Makes an open top part at least as tall as its content needs (after the content grew).
    void fitTop();
    // The hot spot on the size bar (a click folds or unfolds the top part).
    QToolButton *hotSpot() const;

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void showArrow();
    int m_openHeight = 0;
};

} // namespace plat
