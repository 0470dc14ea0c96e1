#pragma once
// A scroll bar that paints itself again only when what it shows changes.
// In a list of a million lines one line more, or a top line one further,
// leaves the handle on the same pixels; a record arriving each second would
// otherwise repaint the bar each time, which costs more than the new line.
#include <QRect>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace kv {

class QuietScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    // Changes in a row (a line more, then the list follows it) are judged
    // once, by what they leave: the bar in between looks different from both.
    void Hold() { ++m_held; }
    void Release();

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the painting depends on besides size and state: where the handle
    // is and whether either end is reached (the arrows).
    struct Look
    {
        QRect handle;
        bool atMinimum = false, atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look LookNow() const;
    void Judge();

    mutable QStyleOptionSlider m_option;
    Look m_painted;
    bool m_paintedOnce = false;
    int m_held = 0;
    bool m_changed = false;
};

// Holds a bar over the changes of one step; a bar of another kind is left
// to itself.
class ScrollBarHold
{
public:
    explicit ScrollBarHold(QScrollBar* bar);
    ~ScrollBarHold();
    ScrollBarHold(const ScrollBarHold&) = delete;
    ScrollBarHold& operator=(const ScrollBarHold&) = delete;

private:
    QuietScrollBar* m_bar;
};

} // namespace kv
