#pragma once
// The placement of a top-level window as Tessarin keeps it in the profile:
// "Rect" (left, top, right, bottom of the normal, restored rectangle, right
// and bottom just outside), "icon" (minimised) and "max" (maximised, or
// minimised from the maximised state). The rectangle is Qt's normal geometry,
// so a stored value comes back unchanged; profiles do not travel between
// systems, so there is nothing to convert.
#include <QRect>
#include <Qt>

#include <optional>
#include <string>
#include <vector>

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

// A rectangle that meets no screen is moved onto the nearest one (kept
// whole on it where it fits), as the system's placement call does; one that
// meets a screen stays where it is. No screens: unchanged.
QRect MoveOntoScreens(const QRect& rect, const std::vector<QRect>& screens);
// The available areas of the screens the program has.
std::vector<QRect> ScreenAreas();

// The window's normal (restored) rectangle, also while it is hidden,
// minimised or maximised.
QRect NormalRect(const QWidget& window);
// Applies a placement: the normal rectangle when given (moved on screen),
// then the state and the visibility of the plan.
void ApplyPlacement(QWidget& window, const std::optional<QRect>& normal, const RestorePlan& plan);

// The three values of a profile section, read and written together.
struct SectionPlacement {
    std::optional<QRect> rect;
    StoredState state;
};
SectionPlacement ReadPlacement(const std::string& section);
void WritePlacement(const std::string& section, const QWidget& window);

} // namespace kv::placement
