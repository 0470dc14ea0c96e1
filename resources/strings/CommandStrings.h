#pragma once
// Texts of the frame's commands, the online-data recording and replay, the
// device selection and the online text view; registered by CommandStrings.cpp.
#include "WinTypes.h"

namespace kv::resources {

// Numbered texts of the program's string table used here.
constexpr UINT IDS_CLOSE_CONNECTED = 102;        // the close question
constexpr UINT IDS_REPLAY_FILTER = 154;         // registered with the output pane's texts
constexpr UINT IDS_RECORDING_FILTER = 155;
constexpr UINT IDS_DEVICE_SELECTION_TITLE = 227;
// 491 .. 495: the names of the five device kinds.
constexpr UINT IDS_SELECT_DEVICE_PROMPT = 1207;
constexpr UINT IDS_FILE_TOO_LARGE = 61701;
constexpr UINT IDS_COMMAND_FAILED = 61705;

enum CommandTextId : UINT {
    IDS_READ_ONLINE_TITLE = 21003,  // the replay progress window
    IDS_READ_ONLINE_CANCEL = 21004,
    IDS_WINDOWS_TITLE = 21005,      // the windows dialog
    IDS_WINDOWS_ACTIVATE = 21006,
    IDS_WINDOWS_SAVE = 21007,
    IDS_WINDOWS_CLOSE = 21008,
    IDS_WINDOWS_MINIMIZE = 21009,
    IDS_MAIL_FAILED = 21010,        // %1 the mail tool
    IDS_ONLINE_MENU_UNDO = 21011,   // the online text view's pop-up menu
    IDS_ONLINE_MENU_CUT = 21012,
    IDS_ONLINE_MENU_COPY = 21013,
    IDS_ONLINE_MENU_PASTE = 21014,
    IDS_ONLINE_MENU_CLEAR = 21015,
    IDS_ONLINE_MENU_CLEAR_ALL = 21016,
    IDS_ONLINE_MENU_FONT = 21017,
    IDS_ONLINE_PRINT_FAILED = 21018,
    IDS_LINE_TOO_LONG = 21019,      // the Online Data text's note on a dropped line
    IDS_MAIL_NOT_HANDED_ON = 21020, // %1 the mail tool's reason
    // 21021 .. 21025: what the mail tool's exit status 1 .. 5 means.
    IDS_MAIL_EXIT_1 = 21021,
    IDS_MAIL_EXIT_OTHER = 21026,    // %1 the exit status
    IDS_MAIL_CRASHED = 21027,
    // A recording that stopped by itself: %1 the file, %2 the system's reason.
    IDS_RECORDING_WRITE_STOPPED = 21028,
    IDS_RECORDING_FILE_GONE = 21029, // %1 the file
    IDS_RECORDING_FILE_REPLACED = 21030, // %1 the file
    IDS_COMMAND_LAST
};

void RegisterCommandStrings();

} // namespace kv::resources
