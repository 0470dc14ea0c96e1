#pragma once
// The panes the online engine and the diagram feed, published by the main
// frame while they exist (null otherwise), and the road of the diagram's
// cursor values to the cursor pane, or to the window that stands in for it.
#include <functional>

class CAkkuInfo;
class CAkkuInfoWnd;
class CCellInfoWnd;
class CCrsInfoWnd;
class QString;

// Index = output - 1.
extern CAkkuInfoWnd* PackInfoPanes[3];
extern CCellInfoWnd* CellInfoPane;
extern CCrsInfoWnd* CursorInfoPane;

// The online engine's ShowCursorInfo while an engine exists (a program may
// route the values elsewhere there); empty: straight to the cursor pane.
extern std::function<void(const CAkkuInfo&)> CursorInfoHook;

// A window that shows the cursor values in place of the cursor pane (the
// cursor dialog of Tessarin's classic windows); null while there is none.
class CCursorInfoTarget
{
public:
    virtual ~CCursorInfoTarget() = default;
    virtual bool IsCursorInfoShown() const = 0;
    // A caption other than the one held clears the rows (null: no caption).
    virtual void SetCursorCaption(const QString* caption) = 0;
    virtual void SetCursorInfo(const CAkkuInfo& info) = 0;
};
extern CCursorInfoTarget* CursorInfoTarget;

// The diagram's cursor values: through the hook, else into the cursor pane.
void ShowCursorInfo(const CAkkuInfo& info);
// The cursor pane (when it exists) under the caption "Diagram" with the values.
void ShowCursorInfoInPane(const CAkkuInfo& info);
// Whether the cursor pane exists and is shown.
bool CursorInfoPaneShown();
// The caption and the rows of the cursor pane, each only while it exists.
void SetCursorPaneCaption(const QString* caption);
void SetCursorPaneInfo(const CAkkuInfo& info);
