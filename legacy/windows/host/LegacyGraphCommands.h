/*
 * Gives numeric ids to the commands of the legacy graph view's menus and to its three menu
 * resources; consecutive ids form runs, so a member's place in a run is its id minus the run's
 * first id.
 */
#pragma once
// Command ids of the legacy graph view, its diagram, axes and text items.
namespace legacy {

enum GraphCommand : int {
    CM_EXPORT_ACTIVE_WINDOW = 11868,
    CM_MENU_TOP_TEXT = 11971,
    CM_MENU_BOTTOM_TEXT = 11972,
    CM_MENU_DIAGRAM_AREA = 11973,
    CM_MENU_TIME_AXIS = 11974,
    // Y1 to Y8 are the eight consecutive ids 11981 to 11988, so axis k (counted from 1) is
    // CM_MENU_Y1_AXIS + k - 1.
    CM_MENU_Y1_AXIS = 11981,          // .. 11988 Y8
    CM_MENU_Y8_AXIS = 11988,
    CM_REDRAW_WINDOW = 11990,
    CM_SHOW_NORMAL = 12001,
    // CM_SHOW_CELL_AXIS, 12010, is the same id as flag 8 of this run (12002 + 8).
    CM_SHOW_TEXTS = 12002,            // .. 12010, highlight flags 0 .. 8
    CM_SHOW_CELL_AXIS = 12010,

    CM_TEXT_TEXT = 12101,
    CM_TEXT_FONT = 12102,
    CM_TEXT_COLOR = 12103,
    CM_TEXT_FRAME = 12104,

    CM_ADD_PACK1 = 12601,             // .. 12603
    CM_ADD_PACK3 = 12603,
    CM_HIDE_ALL_BUT_ONE = 12604,
    CM_SHOW_ALL_AXES = 12605,
    CM_ALL_FIT = 12611,
    // Six consecutive ids, range A at 12612 up to range F at 12617.
    CM_ALL_RANGE_A = 12612,           // .. 12617 range F
    CM_ALL_RANGE_F = 12617,
    CM_PROPERTIES = 12618,

    CM_AXIS_FIT = 12701,
    CM_AXIS_MINMAX = 12702,
    // Six consecutive ids, range A at 12703 up to range F at 12708.
    CM_AXIS_RANGE_A = 12703,          // .. 12708 range F
    CM_AXIS_RANGE_F = 12708,
    CM_AXIS_0TO100 = 12709,
    CM_AXIS_COLOR = 12710,
    CM_AXIS_GRID = 12711,
    CM_AXIS_INFO = 12712,
    CM_AXIS_STANDARDIZE = 12713,
    CM_AXIS_AVERAGING = 12714,
    CM_AXIS_CORRECTION = 12715,
    CM_AXIS_HIDE = 12716,
    CM_AXIS_DELETE = 12717,
};

// Menu resources.
enum GraphMenu : int { MENU_TEXT_ITEM = 1, MENU_DIAGRAM = 13006, MENU_AXIS = 13007 };

} // namespace legacy
