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

// The modeless dialogs.
constexpr UINT ID_INFO_PACK1 = 32775;          // 32776, 32777: packs 2 and 3
constexpr UINT ID_INFO_CELL = 32778;
constexpr UINT ID_INFO_CURSOR = 32779;
constexpr UINT ID_INFO_ONLINE = 32780;
constexpr UINT ID_MENU_CURSOR_INFO = 32853;
constexpr UINT ID_MENU_ONLINE_INFO = 32854;
constexpr UINT ID_CURSOR_INFO_TIME_SEC = 32863;
constexpr UINT ID_PACK_INFO_TIME_SEC = 32906;
constexpr UINT ID_ONLINE_TERMINAL_TOGGLE = 32868;
constexpr UINT ID_TERMINAL_MODE = 32907;

// Items of the New menu and the diagram's zoom items the classic menus drop.
constexpr UINT ID_NEW_DIAGRAM = 32930;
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
