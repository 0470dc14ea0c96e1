#pragma once
// The placement of a top-level window as Tessarin keeps it in the profile:
// "Rect" (left, top, right, bottom of the normal, restored rectangle, right
// and bottom just outside), "icon" (minimised) and "max" (maximised, or
// minimised from the maximised state). The rectangle is Qt's normal geometry
// (the area inside the frame), so a stored value that fits the screen comes
// back unchanged; one that does not (a profile from a larger monitor, a
// monitor no longer there) is pulled onto the screen and into its size, as
// the system's own placement does.
#include "ScreenKeeper.h"

#include <QMargins>
#include <QRect>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace kv::placement {

// "%04d %04d %04d %04d" of left, top, right, bottom.
std::string FormatRectText(const QRect& rect);
// The four numbers read at character offsets 0, 5, 10 and 15 (each read
// skips blanks, takes a sign and stops at the first non-digit), so a single
// five-character field still reads right. Empty, or a field that does not
// lie inside the text (a short or hand-edited value): none.
std::optional<QRect> ParseRectText(const std::string& text);

// Show: in the state the window has (the system's SW_SHOW).
enum class ShowCommand { Hide, Show, ShowNormal, ShowMaximized, ShowMinimizedNoActivate };

struct RestorePlan {
    ShowCommand show = ShowCommand::ShowNormal;
    // Restoring from the minimised state (or showing a hidden window) gives
    // the maximised window.
    bool restoreToMaximized = false;
    bool operator==(const RestorePlan& o) const { return show == o.show && restoreToMaximized == o.restoreToMaximized; }
};

// A dialog: minimised whatever "Visible" says; else maximised or normal when
// visible, hidden (keeping the maximised state for its showing) when not.
RestorePlan DialogRestorePlan(bool icon, bool max, bool visible);
// The main window: always shown, minimised, maximised or normal.
RestorePlan FrameRestorePlan(bool icon, bool max);

struct StoredState {
    int icon = 0;
    int max = 0;
    bool operator==(const StoredState& o) const { return icon == o.icon && max == o.max; }
};
// "icon" and "max" of a window state.
StoredState StateOf(Qt::WindowStates states);

// Where a window with the normal rectangle `client` goes on screens with
// the available areas `areas`, its frame being `margins` around it.
struct ScreenPlace {
    QRect client; // the normal rectangle the window gets
    QRect frame;  // the frame it was cut to; empty when it kept its size
};
// A rectangle inside one of the areas stays as it is. Any other has its
// frame cut to the size of the area it overlaps most (else the nearest one)
// where it is larger, and moved the least that puts it inside. No areas:
// unchanged.
ScreenPlace FitOntoScreens(const QRect& client, const QMargins& margins, const std::vector<QRect>& areas);
// The available areas of the screens the program has.
std::vector<QRect> ScreenAreas();
// The place a window's normal rectangle gets on the program's screens.
ScreenPlace FitOntoScreens(const QWidget& window, const QRect& client);
// The place of a dialog's stored normal rectangle when the dialogs of the
// profile sections `together` (the dialogs a user arranges side by side)
// come back together: a rectangle inside an area keeps its place as
// FitOntoScreens gives it; those outside every area move by one common
// offset, keeping their arrangement, off the program's menus where there is
// room, and none ends up wholly under another (kv::FitTogetherIntoAreas).
// The sections' stored "Rect" values are read
// from the profile; `section` is the dialog's own. A dialog `atDefault` (the
// profile holds no place for it) is placed as one that moves, though its
// default lies on the screen: nobody chose that place.
ScreenPlace FitTogetherOntoScreens(const QWidget& window, const QRect& client, const std::string& section,
                                   const std::vector<std::string>& together, bool atDefault = false);
// Watches a window that is about to show until the window manager has
// framed it: a place cut to an area gets that frame exactly (the real frame
// is known only then), any other is kept inside the available area.
void KeepOnScreen(QWidget& window, const ScreenPlace& place);

// The window's normal (restored) rectangle, also while it is hidden,
// minimised or maximised.
QRect NormalRect(const QWidget& window);
// Applies a placement: the normal rectangle when given (as it is: fit it
// first), then the state and the visibility of the plan. `beforeShow` runs
// once the rectangle is set, when the plan shows the window.
void ApplyPlacement(QWidget& window, const std::optional<QRect>& normal, const RestorePlan& plan,
                    const std::function<void()>& beforeShow = {});

// The three values of a profile section, read and written together.
struct SectionPlacement {
    std::optional<QRect> rect;
    StoredState state;
};
SectionPlacement ReadPlacement(const std::string& section);
void WritePlacement(const std::string& section, const QWidget& window);

// The place the user chose, stored until the user moves the window
// (kv::KeptPlace).
using KeptPlace = kv::KeptPlace;
void WritePlacement(const std::string& section, const QWidget& window, const KeptPlace& kept);

} // namespace kv::placement
