#pragma once
// Ids of Tessarin's classic windows: the tool bars (also their show and hide
// commands), the info and online dialogs' commands, and the items the
// classic menus add or take away, besides the frame's own in ShellCommandIds.h.
#include "ShellCommandIds.h"

// Tool bars, by control id; each is also the command that shows or hides it.
constexpr UINT ID_BAR_STANDARD = 59392;
constexpr UINT ID_BAR_WINDOW = 59425;
constexpr UINT ID_BAR_DIAGRAM = 59426;
constexpr UINT ID_BAR_VANTOR = 59427;
constexpr UINT ID_VIEW_ZOOMBOX = 59424;

// Status bar panes of the classic status bar (besides those of the frame).
constexpr UINT ID_STATUS_ACTIVITY = 59143;

// Commands of the active diagram (the diagram view handles them).
constexpr UINT ID_DIAGRAM_FIT_ALL = 32831;
constexpr UINT ID_DIAGRAM_PROPERTIES = 32869;

// The diagram's zoom items, which the classic menus drop.
constexpr UINT ID_MENU_ZOOM_IN = 32841;
constexpr UINT ID_MENU_ZOOM_OUT = 32842;
constexpr UINT ID_MENU_ZOOM = 32843;
constexpr UINT ID_RANGE_A = 32832;             // to 32837: ranges A to F

// Menu images.
constexpr UINT IDB_MENU_GRAPH_WINDOW = 208;
constexpr UINT IDB_MENU_LIST_WINDOW = 209;
constexpr UINT IDB_MENU_CHECKED = 165;

// Menus.
constexpr UINT IDR_TOOLBARS_MENU = 160;
constexpr UINT IDR_NEW_MENU = 206;
constexpr UINT IDR_NEW_WINDOW_MENU = 207;
