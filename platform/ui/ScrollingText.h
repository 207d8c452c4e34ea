// A line of text that scrolls through its box, as a status bar's greeting does. A click
// moves it to its next mode: scrolling to the left, scrolling to the right, standing
// still at its start, and round again.
//
// It moves only while it can be seen: hidden, in a minimised window, or in one that is off
// the screen or wholly covered by other windows, its clock stops until it can be seen again.
// A step repaints only the strip the text passes through, over a background of the box's
// own, so nothing behind the box is painted again for it.
#pragma once

#include "PlatformUiExport.h"

#include <QBasicTimer>
#include <QFrame>
#include <QStaticText>

namespace plat {

class WindowCover;

class PLATFORMUI_EXPORT ScrollingText : public QFrame
{
    Q_OBJECT
public:
    enum Mode { ScrollLeft, ScrollRight, Still };
    // 20 pixels a second in steps of two, ten steps a second: the fewest that still read as
    // motion rather than jumps. Each step wakes the program and the display server, which
    // costs far more than its small paint, so fewer steps are what keeps an idle desk idle.
    static constexpr int StepPixels = 2;
    static constexpr int StepMilliseconds = 100;

    // What moves the text on: its own timer, or whoever calls step(). Under Caller the
    // timer is never started, so the caller's steps are the only ones (a test steps it so).
    enum class Clock { OwnTimer, Caller };

    explicit ScrollingText(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // The next mode, in the order ScrollLeft, ScrollRight, Still, ScrollLeft.
    void nextMode();
    // Where the text's left edge stands in the box.
    int offset() const { return m_offset; }
    // One step of the scrolling (what the clock does every StepMilliseconds); the text
    // leaving the box on one side comes back in on the other.
    void step();

    void setClock(Clock clock);
    // True while the text moves on its clock: a scrolling mode, the box shown and its window
    // seen (not minimised, off the screen or wholly covered).
    bool isMoving() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    void measureText();
    // The strip the text covers with its left edge at `offset`, in the box.
    QRect textStrip(int offset) const;
    bool onScreen() const;
    // Starts or stops the timer to match isMoving().
    void followState();
    QString m_text;
    QStaticText m_shown; // laid out once, drawn at every step
    int m_textWidth = 0;
    Mode m_mode = ScrollLeft;
    Clock m_clock = Clock::OwnTimer;
    bool m_shownOnScreen = false; // between a show and a hide event, spontaneous ones too
    WindowCover *m_cover = nullptr; // of the window it shows in
    int m_offset = 2;
    QBasicTimer m_timer;
};

} // namespace plat
