/*
 * Defines the numeric ids the main frame uses for commands, docking panes and status bar panes, as
 * constexpr UINT constants grouped by where they come from. The library, application and ribbon
 * groups share one number space and their values interleave, so a new id has to be checked against
 * every group, not just its own. Several pairs name the first and last id of a consecutive run, so
 * the values between them belong to that run and cannot be reused.
 */
#pragma once
// Command and pane ids of the main frame, its ribbon and its status bar,
// besides the window library's standard ids in WinTypes.h.
#include "WinTypes.h"

// Library commands.
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;     // 57649
// The later looks run consecutively from 215 to 219, so a look's place among them is its id minus
// 215, e.g. 218 gives 3.
constexpr UINT ID_APP_LOOK_FIRST = 205;        // older looks 205..214 select 215
constexpr UINT ID_APP_LOOK_OFFICE_BLUE = 215;
constexpr UINT ID_APP_LOOK_OFFICE_BLACK = 216;
constexpr UINT ID_APP_LOOK_OFFICE_SILVER = 217;
constexpr UINT ID_APP_LOOK_OFFICE_AQUA = 218;
constexpr UINT ID_APP_LOOK_WINDOWS_7 = 219;
constexpr UINT ID_HELP_FINDER = 0xE143;        // 57667
constexpr UINT ID_CONTEXT_HELP = 0xE145;       // 57669
constexpr UINT ID_HELP = 0xE146;               // 57670
constexpr UINT ID_DEFAULT_HELP = 0xE147;       // 57671
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;    // 59393
constexpr UINT ID_WINDOW_MANAGER = 331;

// Application commands.
constexpr UINT ID_FILE_CLOSE_ALL = 32806;
constexpr UINT ID_WINDOW_REDRAW = 32807;
// These two sit at 32908 and 32909, between the ribbon group's 32907 and 32910, which is why the
// groups cannot be numbered apart from each other.
constexpr UINT ID_FILE_SAVE_ALL = 32908;
constexpr UINT ID_FILE_CLOSE_ALL_NO_SAVE = 32909;

// Frame commands that the ribbon offers (their handlers: the frame's command map).
constexpr UINT ID_READ_ONLINE_DATA = 32768;
constexpr UINT ID_START_RECORDING = 32769;
constexpr UINT ID_CLOSE_RECORDING = 32770;
constexpr UINT ID_FILE_EXPORT_PACK = 32771;
constexpr UINT ID_PACK1_ONLINE = 32772;
constexpr UINT ID_PACK2_ONLINE = 32773;
constexpr UINT ID_PACK3_ONLINE = 32774;
// The run holds three ids, so pack n's info command is 32774 + n, e.g. pack 2 gives 32776.
constexpr UINT ID_INFO_PACK1 = 32775;          // 32775..32777
constexpr UINT ID_INFO_PACK3 = 32777;
constexpr UINT ID_INFO_CELL = 32778;
constexpr UINT ID_INFO_CURSOR = 32779;
constexpr UINT ID_INFO_ONLINE = 32780;
constexpr UINT ID_CONNECT = 32785;
constexpr UINT ID_DISCONNECT = 32786;
constexpr UINT ID_PORT_PROPERTIES = 32787;
// Auto window n is 32787 + n.
constexpr UINT ID_AUTO_WINDOW1 = 32788;        // 32788..32790
constexpr UINT ID_AUTO_WINDOW3 = 32790;
// Graph selection n is 32790 + n.
constexpr UINT ID_GRAPH_SELECTION1 = 32791;    // 32791..32793
constexpr UINT ID_GRAPH_SELECTION3 = 32793;
constexpr UINT ID_UCELL_LEVEL = 32795;
constexpr UINT ID_PORT_INTERFACE = 32796;
constexpr UINT ID_COLORS_CELL = 32798;
constexpr UINT ID_COLORS_GRAPH = 32799;
constexpr UINT ID_GRID_TIME = 32800;
constexpr UINT ID_GRID_VOLTAGE = 32801;
constexpr UINT ID_GRID_CELL = 32803;
constexpr UINT ID_GRID_CURRENT = 32804;
constexpr UINT ID_TRICKLE = 32805;
constexpr UINT ID_PENSIZE_CELL = 32844;
constexpr UINT ID_INFO_MENU1 = 32853;
constexpr UINT ID_INFO_MENU2 = 32854;
constexpr UINT ID_CURSOR_TIME_SEC = 32863;
constexpr UINT ID_OPTIONS = 32847;
constexpr UINT ID_SAVE_ONLINE_DATA_AS = 32866;
constexpr UINT ID_TERMINAL_MODE = 32868;
// Each output takes a block of eight ids, seven fit entries and then its design id, so output n's
// design command is 32885 + 8 × (n − 1): 32885, 32893, 32901.
constexpr UINT ID_GRAPH_FIT1 = 32878;          // 32878..32884 output 1, 32886.. output 2, 32894.. output 3
constexpr UINT ID_GRAPH_DESIGN1 = 32885;
constexpr UINT ID_GRAPH_DESIGN2 = 32893;
constexpr UINT ID_GRAPH_DESIGN3 = 32901;
constexpr UINT ID_GRAPH_RANGE_LAST = 32900;    // 32878..32900 less the three Properties
constexpr UINT ID_PACK_INFO_TIME_SEC = 32906;
constexpr UINT ID_TERMINAL_MODE2 = 32907;
constexpr UINT ID_DONT_SAVE_PACKS = 32910;
constexpr UINT ID_GRAPH_DRAW_MODE = 32911;
constexpr UINT ID_FIRMWARE_UPDATE = 32923;
constexpr UINT ID_CHECK_FOR_UPDATES = 32924;
constexpr UINT ID_PENSIZE_GRAPH = 32925;
constexpr UINT ID_DIAGRAM_MENU = 32930;
constexpr UINT ID_NEW_LIST_WINDOW = 32931;
constexpr UINT ID_READOUT_ASCII = 32932;
constexpr UINT ID_READOUT_SHORT = 32933;
constexpr UINT ID_VANTOR_DEFAULT = 32934;
constexpr UINT ID_ERASE_LOG = 32935;
constexpr UINT ID_VANTOR_PROPERTIES = 32936;
constexpr UINT ID_NEW_VANTOR_PARAMETER = 32937;
constexpr UINT ID_READ_CONFIG = 32938;
constexpr UINT ID_WRITE_CONFIG = 32939;
constexpr UINT ID_RESET_CONFIG = 32940;
constexpr UINT ID_DEVICE_SELECTION = 32941;
constexpr UINT ID_SET_DATE_TIME = 32942;
constexpr UINT ID_SET_DATE = 32943;
constexpr UINT ID_SET_TIME = 32944;
constexpr UINT ID_READ_DATE_TIME = 32945;
constexpr UINT ID_DEVICE_IDENTIFICATION = 32946;
constexpr UINT ID_BALANCER_DEFAULT = 32947;
constexpr UINT ID_BALANCER_EXIT = 32948;
// The axis run is six ids ending at ID_GRID_BATTERY_TEMP, so every value from 32951 to 32956
// belongs to it.
constexpr UINT ID_GRID_GAS = 32951;            // 32951..32956 the controller axes
constexpr UINT ID_GRID_BATTERY_TEMP = 32956;

// Dockable panes (also their show/hide commands).
constexpr UINT ID_PANE_PACK1 = 701;
// The pane ids run from 701 to 706 without gaps, far below the command ranges above.
constexpr UINT ID_PANE_PACK2 = 702;
constexpr UINT ID_PANE_PACK3 = 703;
constexpr UINT ID_PANE_CELL = 704;
constexpr UINT ID_PANE_CURSOR = 705;
constexpr UINT ID_PANE_OUTPUT = 706;

// Status bar panes, left to right.
constexpr UINT ID_STATUS_SELECTED_DEVICE = 59149;
// Left to right the values fall from 59149 to 59146, the same order in which the status bar adds
// its panes.
constexpr UINT ID_STATUS_DETECTED_DEVICE = 59148;
constexpr UINT ID_STATUS_CONNECTION = 59147;
constexpr UINT ID_STATUS_DATE_TIME = 59146;
