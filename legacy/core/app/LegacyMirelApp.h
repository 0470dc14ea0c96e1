#pragma once
// The legacy program's application object: it reads its presets from the ini
// file at construction and writes them at destruction, builds the MDI frame
// with status bar and tool bar, reads the command line, runs the receive
// engine on timer 1 and the replay in idle work, and decides at close.
#include "DesktopRegistration.h"
#include "DocView.h"
#include "LegacyLadFile.h"
#include "LegacyMainAkku.h"
#include "LegacyPresets.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace legacy {

class TMirelFrame;
class TDrawDocument;

// Command ids the core handles itself.
constexpr UINT CM_CONNECT = 11961;
constexpr UINT CM_DISCONNECT = 11962;
constexpr UINT CM_HELP = 2001;
constexpr UINT CM_WHATS_THIS = 2002;
// Status bar gadgets.
constexpr int GadgetPosition = 201;
constexpr int GadgetConnection = 202;

// The recent files of the ini's [MRU] section ("File1" ...), newest first.
class TRecentFiles {
public:
    explicit TRecentFiles(int count);
    void Add(const std::string& path);
    void Remove(int index);
    int GetCount() const { return int(m_files.size()); }
    int GetSize() const { return m_size; }
    const std::string& operator[](int index) const { return m_files.at(std::size_t(index)); }
    void Read();
    void Write() const;

private:
    int m_size;
    std::vector<std::string> m_files;
};

// The command line: options start with "-" (a "/" begins a path).
struct CommandLine {
    enum Option { None, Uninstall, Unregister };
    Option option = None;
    bool hasOptionOrFile = false;
    std::string file;
    static CommandLine Parse(const std::vector<std::string>& arguments);
    // Equal to the leading part of the word of its own length, ignoring case;
    // an empty option matches nothing.
    static bool Matches(const std::string& option, const char* word);
};

// The types registered with the desktop, as the call point hands them on.
struct FileTypeEntry {
    std::string extension;   // ".ak1"
    std::string typeId;      // "Tessarin.Document.1"
    std::string description; // "Pack File" / "Akku Datei"
    int iconIndex;
    std::string openVerb;    // "Open with &Tessarin"
    std::string openCommand; // the quoted program path and "%1"
};

class TMirelApp : public CWinApp, public CMainAkku {
public:
    TMirelApp();
    ~TMirelApp() override;

    // Start-up and the run. Run returns the exit status of the message loop.
    int Run(const std::vector<std::string>& arguments);
    bool InitApplication(const std::vector<std::string>& arguments);
    BOOL InitInstance() override;
    void InitMainWindow();
    void ProcessCommandLine(int pass);
    bool QuitRequested() const { return m_quitRequested; }

    // Registration of the file types with the desktop.
    void RegisterFileTypes();
    void UnregisterFileTypes();
    std::vector<FileTypeEntry> FileTypeTable() const;
    // The table as the desktop takes it: one type per file-type id.
    kv::DesktopRegistration DesktopTypes() const;
    int RegistrationCalls() const { return m_registrationCalls; }
    int UnregistrationCalls() const { return m_unregistrationCalls; }
    const kv::DesktopRegistrationResult& LastRegistration() const { return m_lastRegistration; }
    // The desktop the registration goes to (tests); null: the user's.
    static void SetDesktopDatabase(kv::DesktopDatabase* database);

    // Every WM_TIMER of the main window.
    void EvTimer();
    // Idle work: up to 50 replay lines, then a pending terminal switch.
    // True while more idle work is wanted.
    bool IdleAction(long idleCount);
    void RequestTerminalSwitch();
    // Whether the program may end (question, document check, window keys).
    bool CanClose();

    // --- application operations (the menus come with the windows)
    bool CmConnect();
    void CmDisconnect();
    bool OpenRecordingFile(const std::string& path);
    void CloseRecordingFile();
    bool IsRecording() const { return m_recording != nullptr; }
    // Ends a recording whose file was removed (or its folder), with a message;
    // looked at from the timer at most once per interval of `nowMs`.
    void WatchRecordingFile(int64_t nowMs);
    static constexpr int64_t kRecordingWatchMs = 1000;
    TOriginalLadFile* GetRecordingFile() const { return m_recording.get(); }
    // A path with the extension ".lad" or ".txt" starts a replay.
    bool TryReplay(const std::string& path);
    bool StartReplay(const std::string& path);
    bool ReplayLine();
    bool IsReplaying() const { return m_replay != nullptr; }
    // The file argument, a recent file or a dropped file: a pack file opens as
    // a document, ".lad" and ".txt" start a replay, anything else is ignored.
    CDocument* OpenFile(const std::string& path);
    void DropFiles(const std::vector<std::string>& paths);
    void ExportOnlineData(int pack);
    bool WriteOnlineExport(int pack, const std::string& path, bool csv);
    void SaveOnlineData(int pack);
    bool CopyOnlineList(int pack, TDrawDocument& doc);
    bool SaveOnlineDataTo(int pack, const std::string& path);
    void ExportPackFile();
    std::string DisplayName(const std::string& path);
    void SetLadFolder(const std::string& path);
    std::string StatusSummary(const TAkkuDataClw& row) const;
    // The automatic save of a pack. The first that fails stops automatic
    // saving, with one message, until the user turns Auto Save on again.
    void SaveIfDirty(TDrawDocument* doc);
    bool IsAutoSaveStopped() const { return m_autoSaveStopped; }
    // Ends a stop of automatic saving; with Auto Save on, the packs whose
    // automatic saves were missed meanwhile are saved now.
    void ResumeAutoSave();

    // --- the engine's hooks
    void StartRecording(int pack) override;
    void MakePackFileName(TDrawDocument* doc, bool discharge) override;
    void ShowPackInfo(int index) override;
    bool AppendStatus(std::string& text, const TAkkuDataClw& row, bool append) override;
    bool UpdatePack(TDrawDocument* doc, const TAkkuDataClw& row, bool save, bool summary) override;
    void ShowCellInfo(const CAkkuDataCellInfoData& cells) override;
    void RecordRawBlock(const char* block, int length) override;
    void RecordConnectionEnd(const char* droppedLine) override;
    void EchoRawBlock(const char* block, int length) override;
    void EchoLine(const char* line) override;
    void EchoNote(const char* note) override;
    void ShowPackRow(int index, const TAkkuDataClw& row) override;
    void PortLost() override;
    // The cursor-info window, when it exists, shows the values ("Diagram").
    void ShowCursorInfo(const TAkkuInfo& values);

    // --- help: a viewer seam stands in for WinHelp
    bool HandleHelpKey(int key, bool shift);
    bool IsInHelpMode() const { return m_helpMode; }
    bool HelpOnCommand(UINT id);
    void EnterHelpMode();
    void LeaveHelpMode();
    std::string HelpFilePath() const;
    bool HelpUsed() const { return m_helpUsed; }

    // --- the recent-file list of the ini
    void AddToRecentFileList(const std::string& path) override;
    TRecentFiles* GetRecentFiles() const { return m_recentFiles.get(); }
    BOOL OpenRecent(int index);
    CDocManager* CreateDocManager() override;

    // --- frame and status bar
    TMirelFrame* GetFrame() const { return m_frame; }
    void SetCaption(const std::string& caption);
    std::string GetCaption() const;
    void SetGadgetText(int gadget, const std::string& text);
    std::string GetGadgetText(int gadget) const;
    int GetPollLamp() const { return m_pollLamp; }
    int GetBlinkLamp() const { return m_blinkLamp; }

    // --- presets
    AppPresets& Presets() { return m_presets; }
    bool IsPlainStart() const { return m_plainStart; }
    bool IsFirstTickDone() const { return m_firstTickDone; }
    bool IsInTick() const { return m_inTick; }
    int GetTickCount() const { return m_polls; }
    double GetUcMin() const { return m_presets.ucMin; }
    // Writes the presets now (the destructor does it too).
    bool WritePresetsNow();

    // Ends the message loop of Run (nothing while none runs).
    void EndRun(int status);
    // The exception that escaped a handler of the message loop ends the run.
    void EscapedException(const char* what);

private:
    // Makes the document's path a file of its own before an automatic save:
    // a name another file took meanwhile gives way to the next free name of
    // the same scheme. False when none is left.
    bool ClaimPackFile(TDrawDocument* doc);
    void CreateFrame();
    void ShowMainWindow();
    void StartIdleWork();
    void AddDefaultTemplate();
    void SetPollLamp(int image);
    void ToggleBlinkLamp();
    // A write to the recording failed: it ends, and the user is told.
    void RecordingFailed();

    AppPresets m_presets;
    TMirelFrame* m_frame = nullptr;
    // The main window's place before the screens changed under it: the
    // user's, stored instead of the one the program gave it then, until the
    // user moves or sizes the window.
    std::optional<QRect> m_keptFrame;
    std::unique_ptr<TRecentFiles> m_recentFiles;
    std::unique_ptr<TOriginalLadFile> m_recording;
    std::unique_ptr<TOriginalLadFile> m_replay;
    int64_t m_nextRecordingWatchMs = 0;
    bool m_autoSaveStopped = false;
    bool m_replayProgress = false;
    std::unique_ptr<QTimer> m_idleTimer;
    long m_idleCount = 0;
    std::string m_displayText;
    bool m_plainStart = true;
    bool m_pendingTerminalSwitch = false;
    bool m_firstTickDone = false;
    bool m_inTick = false;
    bool m_quitRequested = false;
    bool m_closeAsked = false;
    int m_polls = 0;
    int m_pollLamp = 0;
    int m_blinkLamp = 0;
    bool m_helpMode = false;
    bool m_helpUsed = false;
    int m_registrationCalls = 0;
    int m_unregistrationCalls = 0;
    kv::DesktopRegistrationResult m_lastRegistration;
    std::vector<std::string> m_arguments;
    CommandLine m_commandLine;
    int m_exportFilter = 0;
    int m_saveFilter[3] = {};
    bool m_escaped = false;
    std::string m_escapedWhat;
    bool m_running = false;
};

// The program's entry: the ini path, the application object, its run, and
// the report of an exception that escaped ("Application" / "ERROR"), after
// which the status is 1.
int OwlMain(int argc, char** argv);

// The running application object (null when there is none).
TMirelApp* MirelApp();

} // namespace legacy
