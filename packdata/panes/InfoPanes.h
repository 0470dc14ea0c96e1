#pragma once
// The panes the online engine and the diagram feed, published by the main
// frame while they exist (null otherwise), and the road of the diagram's
// cursor values to the cursor pane.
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

// The diagram's cursor values: through the hook, else into the cursor pane.
void ShowCursorInfo(const CAkkuInfo& info);
// The cursor pane (when it exists) under the caption "Diagram" with the values.
void ShowCursorInfoInPane(const CAkkuInfo& info);
// Whether the cursor pane exists and is shown.
bool CursorInfoPaneShown();
