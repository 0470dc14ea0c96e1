#pragma once
// Keeping top-level windows on the screen.
//
// A stored place may come from a larger monitor, another arrangement of
// monitors or a damaged profile, and a place computed from a parent may put a
// title bar above the screen. The window system's own placement pulls such a
// window back: a window larger than the work area takes the work area's size,
// then it is moved until it lies inside. These helpers do the same for the
// frame a window manager puts around a window, which Qt only knows once the
// window has been framed.
#include <QMargins>
#include <QRect>

class QWidget;

namespace kv {

// The available area (the screen without panels and docks) of the screen that
// holds the larger part of `rect`, else of the screen nearest to it, else of
// the primary screen. An empty rectangle when there is no screen at all.
QRect AvailableAreaFor(const QRect& rect);

// `rect` cut to `area`'s size where it is larger, then moved the least that
// puts it inside `area`. A rectangle that lies inside stays as it is; an
// empty area leaves it unchanged.
QRect FitIntoArea(QRect rect, const QRect& area);

// The margins the window manager puts around a top-level window: those of a
// shown, framed window of this program when there is one, else a generous
// guess (title bar and borders of the common window managers).
QMargins ExpectedFrameMargins(const QWidget* besides = nullptr);

// The client rectangle whose frame, with `margins`, is `frame`.
QRect ClientOfFrame(const QRect& frame, const QMargins& margins);

// Places a top-level window that is not shown yet so that its frame, as
// `frame` gives it (client geometry plus the expected margins), lies inside
// the available area of its screen, and watches it until the window manager
// has framed it: a frame that then still reaches past the area is pulled
// back once. A window shown maximised, full-screen or minimised is left to
// its state. `frame` empty: the window's present geometry with the margins.
void PlaceFrameOnScreen(QWidget* window, const QRect& frame = QRect());

// Only the watching part of PlaceFrameOnScreen: for windows whose first place
// Qt or the window manager chooses (dialogs centred over their parent).
void KeepFrameOnScreen(QWidget* window);

} // namespace kv
