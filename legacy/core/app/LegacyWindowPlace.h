#pragma once
// Where the program's own windows go: the main window and the small windows
// outside the MDI area keep their place in the ini file as the rectangle of
// their frame (title bar and borders included), "left top width height".
//
// A stored place comes back as the window system's placement would give it:
// a place from a larger monitor, from another arrangement of monitors or
// from a damaged ini file is cut to the screen's available area and moved
// onto it; a place that fits stays as it was. So a place never costs more
// than the screen.
#include <QRect>

class QWidget;

namespace legacy {

// The stored numbers as a frame rectangle, numbers far out of any screen's
// range taken at the range's edge, so that no arithmetic on them can
// overflow.
QRect StoredFrame(int left, int top, int width, int height);

// The stored numbers as a frame rectangle on the screen (StoredFrame, fitted
// into the available area).
QRect StoredFrameOnScreen(int left, int top, int width, int height);

// Places a window that is not shown yet by its frame: the frame's top-left
// corner goes to `frame`'s, and once the window manager has framed the
// window its client area is sized so that the frame takes `frame`'s size;
// while the window settles it is kept inside the available area. A window
// shown maximised or minimised is left to its state.
void PlaceWindowByFrame(QWidget* window, const QRect& frame);

} // namespace legacy
