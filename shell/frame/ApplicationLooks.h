#pragma once
// The application looks (commands 215 to 219): the stored id is clamped into
// the range, and each look is one palette of our own.
#include "WinTypes.h"
#include <QPalette>
#include <QRect>
#include <vector>

// Below 215 (the older looks 205 to 214 among them) gives 215, above 219 gives 219.
UINT ClampApplicationLook(int id);
QPalette ApplicationLookPalette(UINT look);
// The ribbon's own colours of a look: its background and the tab row.
QColor ApplicationLookRibbonColor(UINT look);

// Sub-window rectangles for the arrange commands: horizontal tiling stacks
// the windows one above the other, vertical tiling sets them side by side;
// the last window takes the remaining pixels.
std::vector<QRect> TileRects(int count, const QRect& area, bool horizontal);

// Sub-window rectangles for Cascade: a staircase down and to the right by
// `step` (a window's title bar), every window of the same size, the area's
// size less the stairs, as the system's cascade gives them. Windows beyond
// the stairs that leave each window half the area start at the top again.
std::vector<QRect> CascadeRects(int count, const QRect& area, int step);
