#include "QuietScrollBar.h"

#include <QStyle>

namespace kv {

void QuietScrollBar::Release()
{
    if (--m_held == 0 && m_changed) {
        m_changed = false;
        Judge();
    }
}

void QuietScrollBar::sliderChange(SliderChange change)
{
    // Range, value and steps place the handle; the orientation changes all.
    if (change == SliderOrientationChange || !m_paintedOnce) {
        QScrollBar::sliderChange(change);
        return;
    }
    if (m_held > 0)
        m_changed = true;
    else
        Judge();
}

void QuietScrollBar::paintEvent(QPaintEvent* event)
{
    initStyleOption(&m_option);
    m_painted = LookNow();
    m_paintedOnce = true;
    QScrollBar::paintEvent(event);
}

// The handle's place from the option of the last painting with the numbers
// that place it now. What else the option holds (focus, hover, palette,
// direction) repaints the bar through its own events, and filling it whole
// at every line cost more than the rest of the line.
QuietScrollBar::Look QuietScrollBar::LookNow() const
{
    m_option.rect = rect();
    m_option.minimum = minimum();
    m_option.maximum = maximum();
    m_option.sliderPosition = sliderPosition();
    m_option.sliderValue = value();
    m_option.singleStep = singleStep();
    m_option.pageStep = pageStep();
    return {style()->subControlRect(QStyle::CC_ScrollBar, &m_option, QStyle::SC_ScrollBarSlider, this),
            value() <= minimum(), value() >= maximum()};
}

// Judged at once rather than at the next turn of the event loop: a line that
// arrives out of view then leaves nothing for the loop to do.
void QuietScrollBar::Judge()
{
    if (LookNow() != m_painted)
        update();
}

ScrollBarHold::ScrollBarHold(QScrollBar* bar) : m_bar(dynamic_cast<QuietScrollBar*>(bar))
{
    if (m_bar)
        m_bar->Hold();
}

ScrollBarHold::~ScrollBarHold()
{
    if (m_bar)
        m_bar->Release();
}

} // namespace kv
