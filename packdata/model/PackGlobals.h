#pragma once
// Process-wide flags and paths shared by the online engine, the pack
// documents and the views. The engine owns their values; they start at
// plain defaults so that documents and views work without an engine.

#include <functional>
#include <string>

class CTimebase;

// 1 while a line read from the port is dispatched and while a Pack Online
// command starts a pack; a pack document built meanwhile is a live pack.
extern int LiveLineFlag;
// The line ring's high flag as the last tick saw it; the diagram skips
// incremental drawing while it is set.
extern int RingHighFlag;
// Received bytes were stored since the status bar last looked.
extern bool RxActivityFlag;
// Administrator mode: set by the "admin" option or the profile's
// user-information test; never cleared.
extern int AdminMode;

// Paths (UTF-8, as the documents hold them).
// Path of the open online-data recording; empty when none.
extern std::string RecordingFilePath;
// Path of the online-data file being replayed; empty when none.
extern std::string ReplayFilePath;

// The engine's current controller time base. Null while there is no engine
// (no main window); the engine points it at its own time base when it starts
// and back to null when it goes away.
extern const CTimebase* EngineTimebase;

// The selected device kinds (charger, balancer, speed controller,
// transmitter and receiver, receiver battery; every flag set for all kinds)
// and the grid each axis kind shows in a new diagram (time, voltage, 12-bit
// voltage, cells, current, gas, controller temperature, motor rpm, Hall rpm,
// motor temperature, battery temperature). The engine points these at its own
// while it exists; null: all kinds, and grids on the time and voltage axes.
extern const bool* EngineDeviceKindFlags;
extern const int* EngineAxisGridDefaults;

// The online-data folder of the selected device kind (the engine's folder
// list); export dialogs start there. Empty (the current folder) while the
// engine has not set it.
extern std::function<std::string()> OnlineDataFolderHook;
std::string CurrentOnlineDataFolder();
