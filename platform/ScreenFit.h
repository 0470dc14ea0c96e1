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

#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace kv {

// The available area (the screen without panels and docks) of the screen that
// holds the larger part of `rect`, else of the screen nearest to it, else of
// the primary screen. An empty rectangle when there is no screen at all.
QRect AvailableAreaFor(const QRect& rect);

// The available areas of all screens the program has.
std::vector<QRect> AvailableAreas();

// Of `areas`, the one that holds the larger part of `rect`, else the one
// nearest to it; null when there are none.
const QRect* AreaFor(const QRect& rect, const std::vector<QRect>& areas);

// `rect` cut to `area`'s size where it is larger, then moved the least that
// puts it inside `area`. A rectangle that lies inside stays as it is; an
// empty area leaves it unchanged.
QRect FitIntoArea(QRect rect, const QRect& area);

// The frames of windows that were left side by side (info windows, floating
// panes), brought back onto the screens together: a frame inside one of
// `areas` stays where it is. The others, kept on a monitor that is gone or
// has become smaller, move by one common offset for each area they come back
// to, so that they keep their arrangement, and beside the windows that stayed
// and off `keepClear` (the program's menus) where the area has room. A group
// the area is too small for comes in row by row: rows that no longer fit
// below each other go side by side, so that windows that stood apart stay
// apart while the area has room for them; where it has not, the windows of
// a row stay side by side, in their order, and cover each other as little
// as the area allows. Where every way still leaves a window over one it
// stood apart from in another row, over one that stayed or over
// `keepClear`, its row goes as it is where the area has room for it, else
// the window on its own. Only a window that still does not fit is then fitted
// on its own. A window that would then lie wholly under another (or wholly
// cover one that stayed) moves on by `step` (a title bar's height) down and
// to the right, or where there is room, as a cascade does. A frame marked in
// `placing` (a window at its default place, which the user never chose) is
// placed as one that comes back, though it lies inside an area: it keeps off
// `keepClear` and the windows that stayed where the area has room. The
// result is in the order of `frames`.
std::vector<QRect> FitTogetherIntoAreas(const std::vector<QRect>& frames, const std::vector<QRect>& areas, int step,
                                        const std::vector<QRect>& keepClear = {},
                                        const std::vector<bool>& placing = {});

// The menu titles of a shown top-level window's menu bars, where they stand
// on the screen; of every shown window of the program when `window` is null.
std::vector<QRect> MenuTitleAreas(const QWidget* window = nullptr);

// The window is shown and the window manager has framed it.
bool WindowFramed(const QWidget* window);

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

// For a dialog about to show over its owner (`owner`, else its parent's
// window): Qt centres it over the place it knows for the owner, which for a
// window just shown is where the program asked for it, not where the window
// manager put it, and a window manager may place it by its own rule. Once
// both are placed, a dialog that is not over its owner is centred over it,
// and again when it grows once placed, until the user moves it; it is kept
// on the screen. A dialog the program moved itself is left where it is.
void CentreOverOwner(QWidget* dialog, QWidget* owner = nullptr);

// For a top-level window about to be shown (the screen keeper calls it for
// every one): once the window is shown on the screen, the place Qt has for
// it is the one the server has (Qt may have kept the corner of the window
// manager's frame from the moment it framed the window), and a window that
// has the focus is the program's active one.
void CheckWhenShown(QWidget* window);

// Runs `then` once the window manager has placed `window` (framed it, shown
// it in its maximised or other state, or mapped it onto the screen, which it
// does once it has placed it): at once when it has, or when `window` is
// hidden or the platform has no window manager (offscreen). Not at all once
// `context` is gone. For a window to show over one that is just being shown,
// where it will be.
void WhenPlaced(QWidget* window, QObject* context, std::function<void()> then);

} // namespace kv
