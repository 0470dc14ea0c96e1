#pragma once
// The process-wide presets of the legacy program and its ini file
// "Tessarin.ini". The ini lives in the user's configuration folder
// ($XDG_CONFIG_HOME/TessarinFull/Tessarin.ini), because the program's own
// folder may not be writable. The application reads every preset once at
// start and writes back at its end what the run changed.
#include "IniFile.h"
#include "WinTypes.h"

#include <cstdint>
#include <string>

namespace legacy {

// Folder texts keep at most this many characters (the buffer of 260 with its
// terminator); a longer value in the ini file is ignored, never cut.
constexpr std::size_t MaxFolderLength = 259;

// Pack files and online-data files.
extern std::string PackPath;
extern std::string LadPath;

enum PresetFlag : int {
    FlagGridTime = 0, FlagGridVoltage = 1, FlagGridVoltage12 = 2, FlagGridCells = 3, FlagGridCurrent = 4,
    FlagTrickle = 5, FlagDoNotSavePackFiles = 6, FlagDisplayFullPath = 7,
    FlagFifoHigh = 8,       // the receive FIFO is above its high mark
    FlagLiveDispatch = 9,   // a received line (or a started online graph) is being dispatched
};
extern int32_t PresetFlags[10];
extern int32_t GraphDrawMode;      // 0..2
extern int32_t PackInfoTimeSec;    // 0/1
extern int32_t CursorInfoTimeSec;  // 0/1
// 0 English, 1 German; 0 at every start and never stored.
extern int32_t LanguageGerman;
// 100 English, 1100 German.
extern int32_t MainMenuId;

// The English or the German text by LanguageGerman.
inline const char* Tr(const char* english, const char* german)
{
    return LanguageGerman ? german : english;
}

// Puts the shared string tables and Qt's own texts (the buttons of boxes,
// the file and print dialogs) in the language of LanguageGerman, never the
// machine's locale, so that every box speaks the program's language only.
void UseProgramLanguage();

// The ini file of the running program; its path is IniPath() until set.
kv::IniFile& Ini();
std::string DefaultIniPath();
void SetIniPath(const std::string& path);

// The presets that the application object and its engine own.
struct AppPresets {
    int32_t autoWindowGraph[3] = {1, 1, 1};
    int32_t autoSave = 0;
    int32_t splash = 1;
    int32_t terminalMode = 0;
    double ucMin = 250.0;
    int32_t mruCount = 4;
};

// Every process-wide preset and diagram table back to its start value.
void ResetPresets();
// Reads every preset the application's constructor reads.
void ReadPresets(AppPresets& app);
// Writes the presets the application's destructor writes, as one replacement
// of the file: those that differ from what ReadPresets read (or were set since),
// and those the file lacks; the rest stay as the file holds them now. Before
// any read, every one. False when the file could not be written.
bool WritePresets(const AppPresets& app);
// Takes the current presets as the ones read (ReadPresets does it).
void KeepPresetsAsRead(const AppPresets& app);

// Parsing of the two packed keys, exposed for the tests.
// "GraphSelection": up to three "%04x" values, each followed by one blank.
void ReadGraphSelection(const std::string& text);
std::string FormatGraphSelection();
// "GraphRange": twelve "%02x" per pack, one blank before packs 2 and 3.
void ReadGraphRange(const std::string& text);
std::string FormatGraphRange();

} // namespace legacy
