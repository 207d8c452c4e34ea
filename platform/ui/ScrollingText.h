// A line of text that scrolls through its box, as a status bar's greeting does. A click
// moves it to its next mode: scrolling to the left, scrolling to the right, standing
// still at its start, and round again.
#pragma once

#include "PlatformUiExport.h"

#include <QBasicTimer>
#include <QFrame>

namespace plat {

class PLATFORMUI_EXPORT ScrollingText : public QFrame
{
    Q_OBJECT
public:
    enum Mode { ScrollLeft, ScrollRight, Still };
    static constexpr int StepPixels = 2;
    static constexpr int StepMilliseconds = 60;

    explicit ScrollingText(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // The next mode, in the order ScrollLeft, ScrollRight, Still, ScrollLeft.
    void nextMode();
    // Where the text's left edge stands in the box.
    int offset() const { return m_offset; }
    // One step of the scrolling (what the timer does every StepMilliseconds); the text
    // leaving the box on one side comes back in on the other.
    void step();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    int textWidth() const;
    void followMode();
    QString m_text;
    Mode m_mode = ScrollLeft;
    int m_offset = 2;
    QBasicTimer m_timer;
};

} // namespace plat
