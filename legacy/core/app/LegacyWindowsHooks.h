#pragma once
// What the legacy windows library adds to the application: its document
// templates and views, the info, cell, cursor-info and online windows, the
// replay progress dialog, the splash and the recording info dialog. The core
// calls these at the places its Parts name; while no windows library is
// installed, every hook does nothing (the default implementation).
#include "LegacyAkkuData.h"

#include <cstdint>
#include <string>

namespace legacy {

class TMirelApp;
class TDrawDocument;

class TLegacyWindows {
public:
    virtual ~TLegacyWindows() = default;

    // The document templates; false leaves the core's graph template with
    // its minimal view.
    virtual bool AddDocTemplates(TMirelApp&) { return false; }
    // The frame exists (menus, accelerators).
    virtual void FrameCreated(TMirelApp&) {}
    // The splash of a plain start with Splash on.
    virtual void ShowSplash(TMirelApp&) {}

    virtual void CreateInfoWindows(TMirelApp&) {}
    virtual void CreateOnlineWindow(TMirelApp&) {}
    virtual void SwitchTerminalMode(TMirelApp&) {}
    // Whether the "Cells" dialog, the cursor-info frame and the online frame
    // exist and are visible (written to the ini at close).
    virtual bool IsCellDialogVisible() { return false; }
    virtual bool IsCursorInfoVisible() { return false; }
    virtual bool IsOnlineWindowVisible() { return false; }

    // The pack's info window: made on first use and shown.
    virtual void ShowPackInfo(int index) {}
    // The pack's info window, when it exists, shows the row.
    virtual void ShowPackRow(int index, const TAkkuDataClw&) {}
    virtual void ShowCellInfo(const CAkkuDataCellInfoData&) {}
    virtual void ShowCursorInfo(const TAkkuInfo&) {}
    virtual void EchoRawBlock(const char*, int) {}
    virtual void EchoLine(const char*) {}
    virtual void EchoNote(const char*) {}

    // The replay progress dialog: true when one was made.
    virtual bool BeginReplayProgress(uint64_t size) { return false; }
    // Shows the read position; false once the user stopped the replay.
    virtual bool UpdateReplayProgress(uint64_t position) { return true; }
    virtual bool IsReplayStopped() { return false; }
    virtual void FocusReplayProgress() {}
    virtual void EndReplayProgress() {}

    // The recording info dialog before an online list is saved as a pack file.
    virtual void RecordingInfo(TDrawDocument&) {}
};

// The installed windows library, or the one that does nothing. Not owned.
TLegacyWindows& LegacyWindows();
void SetLegacyWindows(TLegacyWindows* windows);

// A viewer for the help files (WinHelp's place): a file and a context number.
class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    virtual bool ShowContents(const std::string& file) = 0;
    virtual bool ShowTopic(const std::string& file, unsigned context) = 0;
    virtual void Quit(const std::string& file) = 0;
};
// None is installed on Linux: Help and "What's This?" are then unavailable.
IHelpViewer* HelpViewer();
void SetHelpViewer(IHelpViewer* viewer);

} // namespace legacy
