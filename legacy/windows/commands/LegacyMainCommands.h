#pragma once
// The commands of the application's main menu: one table of command ids
// with their handlers and enablers, asked whenever a menu opens and for the
// tool bar. An action that cannot run is made unavailable rather than
// refused with a message.
#include "WinTypes.h"

#include <QDate>

#include <functional>
#include <string>

class CCmdTarget;
class CMDIFrameWnd;

namespace legacy {

class TMirelApp;
class TProgramWindows;

enum MainCommand : UINT {
    CM_OPEN_PACK = 11851,
    CM_SAVE_AS = 11852,
    CM_READ_LAD = 11853,
    CM_SAVE_LAD = 11854,
    CM_CLOSE_LAD = 11855,
    CM_SAVE_ONLINE1 = 11861,
    CM_EXPORT_PACK1 = 11864,
    CM_EXPORT_FILE = 11867,
    CM_PACK1_ONLINE = 11871,
    CM_INFO_PACK1 = 11881,
    CM_INFO_CELLS = 11884,
    CM_CURSOR_INFO = 11885,
    CM_ONLINE_INFO = 11886,
    CM_AUTO_WINDOW1 = 11891,
    CM_SELECTION1 = 11894,
    CM_DESIGN1_FIT = 11900,
    CM_DESIGN1_PROPERTIES = 11907,
    CM_DESIGN2_PROPERTIES = 11918,
    CM_DESIGN3_PROPERTIES = 11927,
    CM_CELL_LIMIT = 11932,
    CM_INTERFACE = 11933,
    CM_GRAPH_COLORS = 11934,
    CM_CELL_COLORS = 11935,
    CM_PEN_SIZES = 11936,
    CM_GRID_TIME = 11938,
    CM_TRICKLE = 11943,
    CM_FAST_DRAW = 11944,
    CM_AUTO_SAVE = 11946,
    CM_DONT_SAVE = 11947,
    CM_GERMAN = 11949,
    CM_ENGLISH = 11950,
    CM_TERMINAL_MODE = 11952,
    CM_CONNECTION_PROPERTIES = 11963,
    CM_ABOUT = 2009,
    CM_FILE_SAVE = 24333,
    CM_ADD_VIEW = 24341,
    CM_EXIT = 24310,
    CM_CASCADE = 24361,
    CM_TILE_VERTICAL = 24362,
    CM_TILE_HORIZONTAL = 24363,
    CM_ARRANGE_ICONS = 24364,
    CM_CLOSE_ALL = 24365,
    CM_STATUS_BAR = 32040,
};

// A default-range command: pack 0..2 and range 0 (Fit) .. 6 (F); false for
// an id that is none (11916 is not used).
bool DefaultRangeCommand(UINT id, int& pack, int& range);

class TMainCommands {
public:
    TMainCommands(TMirelApp& app, TProgramWindows& windows);

    // The application's own commands.
    void RegisterApplicationCommands(CCmdTarget& target);
    // The commands of the main window and its MDI client.
    void RegisterFrameCommands(CMDIFrameWnd& frame);

    // --- the steps behind the commands, for the tests
    // The name a new recording is offered under (see 11854), the counter moved on.
    std::string SuggestRecordingName(const std::string& folder, const QDate& today);
    int RecordingCounter() const { return m_counter; }
    void ReadOriginalData();
    void SaveOriginalData();
    void PackOnline(int pack);
    void SetDefaultRange(int pack, int range);
    bool AllRangesAre(int pack, int range) const;
    void SwitchLanguage(bool german);
    void SwitchTerminalMode();
    void ConnectionProperties();
    // The date the recording names use (tests set one; empty: today).
    static void SetToday(std::function<QDate()> today);

private:
    TMirelApp& m_app;
    TProgramWindows& m_windows;
    int m_counter = 1;
    int m_readFilter = 0;
    int m_saveFilter = 0;
};

} // namespace legacy
