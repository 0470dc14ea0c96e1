/*
 * Maps a stored look id to that look's palette and ribbon colour, and computes the rectangles for
 * the tile and cascade arrange commands. Every colour lookup goes through ClampApplicationLook
 * first, so any stored number yields a look. ApplicationLookPalette starts from the application's
 * current palette, overrides only the roles a look sets, and derives the disabled colours by
 * averaging. The rectangle helpers depend only on their arguments. They return one rectangle per
 * window, or none for a non-positive count or an empty area.
 */
#include "ApplicationLooks.h"
#include <algorithm>
#include "ShellCommandIds.h"
#include <QApplication>

UINT ClampApplicationLook(int id)
{
    if (id < int(ID_APP_LOOK_OFFICE_BLUE))
        return ID_APP_LOOK_OFFICE_BLUE;
    if (id > int(ID_APP_LOOK_WINDOWS_7))
        return ID_APP_LOOK_WINDOWS_7;
    return UINT(id);
}

namespace {

struct LookColors {
    QColor window, base, button, text, highlight, ribbon;
};

// Clamps before the switch, so an out-of-range id lands on an end look. The lower end, Office
// blue, has no case of its own and is served by default. The initialiser order follows the fields:
// window, base, button, text, highlight, ribbon.
LookColors ColorsOf(UINT look)
{
    switch (ClampApplicationLook(int(look))) {
    case ID_APP_LOOK_OFFICE_BLACK:
        return {QColor(83, 83, 83), QColor(240, 240, 240), QColor(105, 105, 105), QColor(255, 255, 255),
                QColor(255, 186, 0), QColor(66, 66, 66)};
    case ID_APP_LOOK_OFFICE_SILVER:
        return {QColor(208, 212, 221), QColor(255, 255, 255), QColor(225, 228, 234), QColor(0, 0, 0),
                QColor(255, 204, 102), QColor(230, 233, 238)};
    case ID_APP_LOOK_OFFICE_AQUA:
        return {QColor(196, 218, 235), QColor(255, 255, 255), QColor(214, 231, 244), QColor(0, 0, 0),
                QColor(85, 170, 212), QColor(221, 236, 248)};
    case ID_APP_LOOK_WINDOWS_7:
        return {QColor(240, 240, 240), QColor(255, 255, 255), QColor(245, 246, 247), QColor(0, 0, 0),
                QColor(51, 153, 255), QColor(228, 228, 240)};
    default: // Office 2007 blue
        return {QColor(191, 219, 255), QColor(255, 255, 255), QColor(213, 228, 242), QColor(21, 66, 139),
                QColor(255, 213, 77), QColor(219, 231, 245)};
    }
}

} // namespace

QPalette ApplicationLookPalette(UINT look)
{
    const LookColors c = ColorsOf(look);
    // Roles this function does not set keep the values of the application's current palette.
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.highlight);
    // Edit text stays black in every look; only window and button text take the look's text
    // colour.
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    // A disabled control must look disabled in every look: its texts fade
    // toward the background and an edit's field toward the window.
    auto mix = [](const QColor& a, const QColor& b) {
        // Averages each channel with integer division and drops alpha. For example, white base
        // with the blue look's window (191, 219, 255) gives (223, 237, 255).
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    const QColor disabledBase = mix(c.base, c.window);
    p.setColor(QPalette::Disabled, QPalette::Base, disabledBase);
    // Disabled edit text is blended with the already faded field, so it stays readable against
    // that field rather than against the normal base.
    p.setColor(QPalette::Disabled, QPalette::Text, mix(QColor(0, 0, 0), disabledBase));
    p.setColor(QPalette::Disabled, QPalette::WindowText, mix(c.text, c.window));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mix(c.text, c.button));
    return p;
}

QColor ApplicationLookRibbonColor(UINT look)
{
    return ColorsOf(look).ribbon;
}

// Example: 3 windows stacked in a 100-pixel-high area give step 33, starts 0, 33 and 66, and
// heights 33, 33 and 34.
std::vector<QRect> TileRects(int count, const QRect& area, bool horizontal)
{
    std::vector<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    const int total = horizontal ? area.height() : area.width();
    const int step = total / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * step;
        const int size = i + 1 == count ? total - start : step;
        rects.push_back(horizontal ? QRect(area.left(), area.top() + start, area.width(), size)
                                   : QRect(area.left() + start, area.top(), size, area.height()));
    }
    return rects;
}

std::vector<QRect> CascadeRects(int count, const QRect& area, int step)
{
    std::vector<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    // A step of at least 1 keeps the division on the next line from dividing by zero.
    step = std::max(step, 1);
    // Caps the stairs so the total offset stays within half the smaller side. For an 800x600 area
    // with step 30, this gives 600/2/30+1 = 11.
    const int most = std::max(1, std::min(area.width(), area.height()) / 2 / step + 1);
    const int stairs = std::min(count, most);
    const QSize size(area.width() - (stairs - 1) * step, area.height() - (stairs - 1) * step);
    for (int i = 0; i < count; ++i) {
        // With 4 windows in that area, there are 4 stairs. Each window is 710x510, at offsets 0,
        // 30, 60 and 90. With 15 windows, the 12th (i = 11) starts again at 0.
        const int at = (i % stairs) * step;
        rects.push_back(QRect(area.topLeft() + QPoint(at, at), size));
    }
    return rects;
}
