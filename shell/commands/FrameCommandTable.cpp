/*
 * Builds the main frame's command table once and answers the questions asked of it. BuildTable
 * turns captureless lambdas and helper functions into the plain function pointers of FrameCommand,
 * and FrameCommandTable keeps the result in a function-local static. FindFrameCommand scans that
 * table in order and returns the first entry whose id range covers an id. AnswerRule runs the
 * entry's enable and check rules against one FrameCommandState snapshot, and ApplyRule writes that
 * answer into a CCmdUI or hands the update on to the routing. An entry that spans several ids has
 * one handler, which receives the id and picks the action or output from it.
 */
#include "FrameCommandTable.h"
#include "DoSaveDocument.h"
#include "MainFrame.h"
#include "ShellCommandIds.h"

namespace kv::shell {

namespace {

using S = FrameCommandState;

// ---- rules --------------------------------------------------------------------------------

bool Never(const S&, UINT) { return false; }

// Time..Current count from 0 at ID_GRID_TIME; the gas group starts at index 5, e.g. ID_GRID_GAS+1
// gives 6 and ID_GRID_TIME+2 gives 2. The id must lie in one of those two entries' ranges, or the
// index falls outside grid[11].
int GridIndex(UINT id)
{
    return id >= ID_GRID_GAS ? int(id - ID_GRID_GAS) + 5 : int(id - ID_GRID_TIME);
}

// Auto window, graph selection, Pack Online: output k of the command's group.
bool OffersOutputOf(const S& s, UINT id, UINT first) { return s.OffersOutput(int(id - first)); }

// A visible pane stays enabled so that it can always be hidden again; a hidden one is offered only
// when the selected device kinds have its output. The pane index assumes ids from ID_PANE_PACK1 to
// ID_PANE_OUTPUT, matching the six slots of paneVisible.
bool PaneEnabled(const S& s, UINT id)
{
    const int pane = int(id - ID_PANE_PACK1);
    if (s.paneVisible[pane])
        return true;
    switch (id) {
    case ID_PANE_PACK1:
    case ID_PANE_CELL:
        return s.IsKindWithPack1();
    case ID_PANE_PACK2:
    case ID_PANE_PACK3:
        return s.kinds[0];
    default:
        return true;
    }
}

// Needs an open, idle port, an unlocked page and kinds[2] (the third kind in the state's order);
// the write and reset entries add the edit lock on top of this.
bool ConfigRead(const S& s)
{
    return s.portOpen && !s.firmwareBusy && !s.vantorPageLocked && !s.parameterTransfer && s.kinds[2];
}

// Design 1 follows output 0's rule (any kind with pack 1); designs 2 and 3 need kinds[0], the same
// split as OffersOutput.
bool GraphDesignEnabled(const S& s, UINT id)
{
    return id == ID_GRAPH_DESIGN1 ? s.IsKindWithPack1() : s.kinds[0];
}

// The radio mark is on only when all ten ranges of the output hold this mode, e.g. ID_GRAPH_FIT1+9
// gives output 1, mode 1 (Range A), marked only if rangeIndices[1][0..9] are all 1; mixed ranges
// leave every item of the output unmarked.
bool AllRangesAre(const S& s, UINT id)
{
    const int k = RangeCommandOutput(id), m = RangeCommandMode(id);
    for (int i = 0; i < 10; ++i)
        if (s.rangeIndices[k][i] != m)
            return false;
    return true;
}

// ---- handlers -------------------------------------------------------------------------------

using F = CMainFrame;

// Shared handler of the controller entries; each entry keeps its own enable rule, and an id
// without a case here does nothing.
void ControllerCommand(F& f, UINT id)
{
    switch (id) {
    case ID_READOUT_ASCII: f.StartReadoutAscii(); break;
    case ID_READOUT_SHORT: f.StartReadoutShort(); break;
    case ID_VANTOR_DEFAULT: f.SetToDefault(); break;
    case ID_ERASE_LOG: f.EraseLogData(); break;
    case ID_SET_DATE_TIME: f.SetDateAndTime(); break;
    case ID_SET_DATE: f.SetDate(); break;
    case ID_SET_TIME: f.SetTime(); break;
    case ID_READ_DATE_TIME: f.QueryDateTime(); break;
    case ID_DEVICE_IDENTIFICATION: f.ReadIdentification(); break;
    default: break;
    }
}

// A handler that does nothing, so the information entries still have a target in the frame and,
// without an enable rule, the routing's default keeps them enabled.
void Nothing(F&, UINT) {}

// Order matters: FindFrameCommand returns the first entry that covers an id, so overlapping ranges
// would be decided by their place here.
std::vector<FrameCommand> BuildTable()
{
    using M = CheckMark;
    std::vector<FrameCommand> t = {
        // Files, windows and help.
        {ID_READ_ONLINE_DATA, ID_READ_ONLINE_DATA, [](F& f, UINT) { f.OnReadOnlineData(); },
         [](const S& s, UINT) { return !s.recording && !s.replaying && !s.slotUsed[0] && !s.slotUsed[1] && !s.slotUsed[2]; },
         nullptr},
        {ID_START_RECORDING, ID_START_RECORDING, [](F& f, UINT) { f.OnStartRecording(); }, nullptr, nullptr},
        {ID_CLOSE_RECORDING, ID_CLOSE_RECORDING, [](F& f, UINT) { f.OnCloseRecording(); },
         [](const S& s, UINT) { return s.recording; }, nullptr},
        {ID_SAVE_ONLINE_DATA_AS, ID_SAVE_ONLINE_DATA_AS, [](F& f, UINT) { f.OnSaveOnlineDataAs(); }, nullptr, nullptr},
        {ID_FILE_SAVE, ID_FILE_SAVE, nullptr, nullptr, nullptr, M::None, true},
        {ID_FILE_SAVE_AS, ID_FILE_SAVE_AS, nullptr, nullptr, nullptr, M::None, true},
        {ID_FILE_SEND_MAIL, ID_FILE_SEND_MAIL, [](F& f, UINT) { f.OnSendMail(); },
         [](const S& s, UINT) { return s.mailToolAvailable && s.activeDocument; }, nullptr},
        {ID_WINDOW_NEW, ID_WINDOW_NEW, [](F& f, UINT) { f.OnWindowNew(); },
         [](const S& s, UINT) { return s.activeIsPackDocument; }, nullptr},
        {ID_NEW_LIST_WINDOW, ID_NEW_LIST_WINDOW, [](F& f, UINT) { f.OnNewListWindow(); }, nullptr, nullptr},
        {ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT,
         [](F& f, UINT id) {
             // Any id of the ARRANGE..TILE_VERT range that is neither cascade nor a tile arranges;
             // OnWindowTile gets true for horizontal.
             if (id == ID_WINDOW_CASCADE)
                 f.OnWindowCascade();
             else if (id == ID_WINDOW_TILE_HORZ || id == ID_WINDOW_TILE_VERT)
                 f.OnWindowTile(id == ID_WINDOW_TILE_HORZ);
             else
                 f.OnWindowArrange();
         },
         [](const S& s, UINT) { return !s.tabbedMdi && s.hasActiveChild; }, nullptr},
        {ID_WINDOW_MANAGER, ID_WINDOW_MANAGER, [](F& f, UINT) { f.OnWindowManager(); }, nullptr, nullptr},
        // No help file exists, so the help commands stay disabled.
        {ID_HELP_FINDER, ID_HELP_FINDER, nullptr, Never, nullptr},
        {ID_CONTEXT_HELP, ID_DEFAULT_HELP, nullptr, Never, nullptr},
        {ID_OPTIONS, ID_OPTIONS, [](F& f, UINT) { f.OnOptions(); }, nullptr, nullptr},
        {ID_CHECK_FOR_UPDATES, ID_CHECK_FOR_UPDATES, [](F& f, UINT) { f.OnCheckForUpdates(); }, nullptr, nullptr},
        {ID_APP_LOOK_FIRST, ID_APP_LOOK_WINDOWS_7, [](F& f, UINT id) { f.OnApplicationLook(id); }, nullptr,
         [](const S& s, UINT id) { return id == s.look; }, M::Radio},

        // Panes.
        {ID_PANE_PACK1, ID_PANE_OUTPUT, [](F& f, UINT id) { f.OnTogglePane(id); }, PaneEnabled,
         [](const S& s, UINT id) { return s.paneVisible[id - ID_PANE_PACK1]; }, M::Check},
        {ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR, [](F& f, UINT) { f.OnToggleStatusBar(); }, nullptr,
         [](const S& s, UINT) { return s.statusBarVisible; }, M::Check},
        {ID_PACK_INFO_TIME_SEC, ID_PACK_INFO_TIME_SEC, [](F& f, UINT) { f.OnPackInfoTimeSec(); }, nullptr,
         [](const S& s, UINT) { return s.packInfoTimeSec; }, M::Check},
        {ID_CURSOR_TIME_SEC, ID_CURSOR_TIME_SEC, [](F& f, UINT) { f.OnCursorInfoTimeSec(); }, nullptr,
         [](const S& s, UINT) { return s.cursorInfoTimeSec; }, M::Check},
        {ID_INFO_PACK1, ID_INFO_PACK3, [](F& f, UINT id) { f.ShowPackInfo(int(id - ID_INFO_PACK1)); }, nullptr,
         nullptr},
        {ID_INFO_CELL, ID_INFO_CURSOR, Nothing, nullptr, nullptr},
        {ID_INFO_MENU1, ID_INFO_MENU2, Nothing, nullptr, nullptr},
        {ID_INFO_ONLINE, ID_INFO_ONLINE, Nothing, Never, nullptr},

        // Connection.
        {ID_CONNECT, ID_CONNECT, [](F& f, UINT) { f.Connect(); }, [](const S& s, UINT) { return !s.portOpen; },
         nullptr},
        {ID_DISCONNECT, ID_DISCONNECT, [](F& f, UINT) { f.ClosePort(); }, [](const S& s, UINT) { return s.portOpen; },
         nullptr},
        {ID_PORT_PROPERTIES, ID_PORT_PROPERTIES, [](F& f, UINT) { f.OnPortProperties(); },
         [](const S& s, UINT) { return s.hasPortObject; }, nullptr},
        {ID_PORT_INTERFACE, ID_PORT_INTERFACE, [](F& f, UINT) { f.OnPortProperties(); },
         [](const S& s, UINT) { return s.hasPortObject; }, nullptr},

        // Device, controller and firmware.
        {ID_DEVICE_SELECTION, ID_DEVICE_SELECTION, [](F& f, UINT) { f.OnDeviceSelection(); },
         [](const S& s, UINT) { return !s.deviceSelectionShown; },
         [](const S& s, UINT) { return s.deviceSelectionShown; }, M::Check},
        {ID_FIRMWARE_UPDATE, ID_FIRMWARE_UPDATE, [](F& f, UINT) { f.OnFirmwareUpdate(); },
         [](const S& s, UINT) { return !s.firmwarePathSet && !s.firmwareBusy && !s.ReceiverBatteryExcludes(); },
         [](const S& s, UINT) { return s.firmwarePathSet; }, M::Check},
        {ID_VANTOR_PROPERTIES, ID_VANTOR_PROPERTIES, [](F& f, UINT) { f.OnVantorProperties(); },
         [](const S& s, UINT) { return s.kinds[2] && !s.parameterDocumentOpen; },
         [](const S& s, UINT) { return s.vantorSheetOpen; }, M::Check},
        {ID_NEW_VANTOR_PARAMETER, ID_NEW_VANTOR_PARAMETER, [](F& f, UINT) { f.OnNewVantorParameter(); },
         [](const S& s, UINT) {
             // A new parameter set is refused while a parameter transfer runs or while a parameter
             // document or the property sheet is already open.
             return s.kinds[2] && !s.parameterTransfer && !s.parameterDocumentOpen && !s.vantorSheetOpen;
         },
         nullptr},
        {ID_READ_CONFIG, ID_READ_CONFIG, [](F& f, UINT) { f.OnReadConfig(); },
         [](const S& s, UINT) { return ConfigRead(s); }, nullptr},
        {ID_WRITE_CONFIG, ID_RESET_CONFIG,
         [](F& f, UINT id) {
             // Every id of the range other than ID_WRITE_CONFIG resets; both share ConfigRead plus
             // the edit lock.
             if (id == ID_WRITE_CONFIG)
                 f.OnWriteConfig();
             else
                 f.OnResetConfig();
         },
         [](const S& s, UINT) { return ConfigRead(s) && !s.vantorEditLocked; }, nullptr},
        {ID_READOUT_ASCII, ID_READOUT_ASCII, ControllerCommand,
         [](const S& s, UINT) { return s.CanCommandSeries() || s.CanReadoutValue(); }, nullptr},
        {ID_READOUT_SHORT, ID_ERASE_LOG, ControllerCommand, [](const S& s, UINT) { return s.CanCommandSeries(); },
         nullptr},
        {ID_SET_DATE_TIME, ID_READ_DATE_TIME, ControllerCommand,
         [](const S& s, UINT) { return s.CanCommandSeries(); }, nullptr},
        {ID_DEVICE_IDENTIFICATION, ID_DEVICE_IDENTIFICATION, ControllerCommand,
         [](const S& s, UINT) { return s.CanCommand(); }, nullptr},
        {ID_BALANCER_DEFAULT, ID_BALANCER_EXIT, [](F& f, UINT id) { f.OnBalancerCommand(id); },
         [](const S& s, UINT) { return s.portOpen && !s.firmwareBusy && !s.identVantorSeries; }, nullptr},

        // Diagrams and presets.
        {ID_PACK1_ONLINE, ID_PACK3_ONLINE, [](F& f, UINT id) { f.OnNewPackOnline(int(id - ID_PACK1_ONLINE)); },
         [](const S& s, UINT id) {
             // k is 0..2 for Pack1..Pack3; the item needs the output offered and the slot's
             // document not empty, e.g. Pack 2 with slotDocumentEmpty[1] set stays disabled.
             const int k = int(id - ID_PACK1_ONLINE);
             return s.OffersOutput(k) && !s.slotDocumentEmpty[k];
         },
         nullptr},
        {ID_DIAGRAM_MENU, ID_DIAGRAM_MENU, nullptr, Never, nullptr},
        {ID_AUTO_WINDOW1, ID_AUTO_WINDOW3, [](F& f, UINT id) { f.OnAutoWindow(int(id - ID_AUTO_WINDOW1)); },
         [](const S& s, UINT id) { return OffersOutputOf(s, id, ID_AUTO_WINDOW1); },
         [](const S& s, UINT id) { return s.autoWindow[id - ID_AUTO_WINDOW1]; }, M::Check},
        {ID_GRAPH_SELECTION1, ID_GRAPH_SELECTION3,
         [](F& f, UINT id) { f.OnGraphSelection(int(id - ID_GRAPH_SELECTION1)); },
         [](const S& s, UINT id) { return OffersOutputOf(s, id, ID_GRAPH_SELECTION1); }, nullptr},
        {ID_GRAPH_DESIGN1, ID_GRAPH_DESIGN1, [](F& f, UINT) { f.OnGraphDesign(0); }, GraphDesignEnabled, nullptr},
        {ID_GRAPH_DESIGN2, ID_GRAPH_DESIGN2, [](F& f, UINT) { f.OnGraphDesign(1); }, GraphDesignEnabled, nullptr},
        {ID_GRAPH_DESIGN3, ID_GRAPH_DESIGN3, [](F& f, UINT) { f.OnGraphDesign(2); }, GraphDesignEnabled, nullptr},
        {ID_GRAPH_FIT1, ID_GRAPH_RANGE_LAST,
         [](F& f, UINT id) { f.OnGraphRange(RangeCommandOutput(id), RangeCommandMode(id)); }, nullptr, AllRangesAre,
         M::Radio},
        {ID_GRID_TIME, ID_GRID_CURRENT, [](F& f, UINT id) { f.OnGridToggle(GridIndex(id)); }, nullptr,
         [](const S& s, UINT id) { return s.grid[GridIndex(id)] == 1; }, M::Check},
        {ID_GRID_GAS, ID_GRID_BATTERY_TEMP, [](F& f, UINT id) { f.OnGridToggle(GridIndex(id)); }, nullptr,
         [](const S& s, UINT id) { return s.grid[GridIndex(id)] == 1; }, M::Check},
        {ID_UCELL_LEVEL, ID_UCELL_LEVEL, [](F& f, UINT) { f.OnUcellLevel(); }, nullptr, nullptr},
        {ID_COLORS_CELL, ID_COLORS_GRAPH, [](F& f, UINT id) { f.OnColors(id == ID_COLORS_CELL); }, nullptr, nullptr},
        {ID_PENSIZE_GRAPH, ID_PENSIZE_GRAPH, [](F& f, UINT) { f.OnPenSize(false); }, nullptr, nullptr},
        {ID_PENSIZE_CELL, ID_PENSIZE_CELL, [](F& f, UINT) { f.OnPenSize(true); }, nullptr, nullptr},
        {ID_GRAPH_DRAW_MODE, ID_GRAPH_DRAW_MODE, [](F& f, UINT) { f.OnGraphDrawMode(); }, nullptr, nullptr},
        {ID_TRICKLE, ID_TRICKLE, [](F& f, UINT) { f.OnTrickle(); }, nullptr,
         [](const S& s, UINT) { return s.trickle; }, M::Check},
        {ID_DONT_SAVE_PACKS, ID_DONT_SAVE_PACKS, [](F& f, UINT) { f.OnDontSavePacks(); },
         [](const S& s, UINT) { return !s.doNotSavePacks || s.doNotSavePacksEnabled; },
         [](const S& s, UINT) { return s.doNotSavePacks; }, M::Check},
        {ID_TERMINAL_MODE, ID_TERMINAL_MODE, [](F& f, UINT) { f.OnTerminalMode(); }, nullptr, nullptr},
        {ID_TERMINAL_MODE2, ID_TERMINAL_MODE2, [](F& f, UINT) { f.OnTerminalMode(); }, nullptr, nullptr},
    };
    // The table is copied once into FrameCommandTable's static and never changed afterwards.
    return t;
}

} // namespace

// Eight ids per output (Fit, Range A..F, Properties) starting at ID_GRAPH_FIT1, e.g. 32895 is
// offset 17: output 2, mode 1 (Range A).
int RangeCommandOutput(UINT id)
{
    return int(id - ID_GRAPH_FIT1) / 8;
}

int RangeCommandMode(UINT id)
{
    return int(id - ID_GRAPH_FIT1) % 8;
}

// Built on first call; the static lives until the program ends, so pointers returned by
// FindFrameCommand stay valid.
const std::vector<FrameCommand>& FrameCommandTable()
{
    static const std::vector<FrameCommand> table = BuildTable();
    return table;
}

// Linear scan in table order; null when no entry covers the id.
const FrameCommand* FindFrameCommand(UINT id)
{
    for (const FrameCommand& c : FrameCommandTable()) {
        if (!c.Covers(id))
            continue;
        // The Properties items sit between the range items of their output.
        if (c.first == ID_GRAPH_FIT1 && RangeCommandMode(id) == 7)
            continue;
        // A Properties id is thus never returned from the range entry, and gets null unless some
        // other entry covers it.
        return &c;
    }
    return nullptr;
}

// Only the parts the entry has are filled; the rest keep the defaults (enabled, no mark).
RuleAnswer AnswerRule(const FrameCommand& command, const FrameCommandState& state, UINT id)
{
    RuleAnswer a;
    if (command.enabled) {
        a.hasEnable = true;
        a.enabled = command.enabled(state, id);
    }
    // A check rule counts only together with a mark kind; with CheckMark::None it is ignored.
    if (command.checked && command.mark != CheckMark::None) {
        a.hasCheck = true;
        a.check = command.checked(state, id) ? 1 : 0;
    }
    return a;
}

BOOL ApplyRule(const FrameCommand& command, const FrameCommandState& state, CCmdUI& cmdUI)
{
    // Save and Save As only get their menu text here and return FALSE, so views and documents
    // behind the frame still decide their state.
    if (command.menuText) {
        if (cmdUI.IsMenuItem())
            cmdUI.SetText(SaveCommandText(cmdUI.m_nID, std::string()));
        cmdUI.ContinueRouting();
        return FALSE;
    }
    const RuleAnswer a = AnswerRule(command, state, cmdUI.m_nID);
    if (a.hasEnable)
        cmdUI.Enable(a.enabled ? TRUE : FALSE);
    if (a.hasCheck) {
        // Radio entries set a radio mark, all others a check mark with the rule's 0 or 1.
        if (command.mark == CheckMark::Radio)
            cmdUI.SetRadio(a.check ? TRUE : FALSE);
        else
            cmdUI.SetCheck(a.check);
    }
    if (!a.hasEnable && !a.hasCheck) {
        // No rule of its own: the routing's default decides.
        cmdUI.ContinueRouting();
        return FALSE;
    }
    // TRUE once an enable or a mark was set, so the update stops at the frame.
    return TRUE;
}

} // namespace kv::shell
