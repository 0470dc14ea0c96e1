#pragma once
// The online engine: the top of the engine chain. Every timer tick reads what
// the device sent, echoes it to the recording file and the terminal, stores it
// in the line ring and dispatches complete lines: status lines end packs,
// header lines name them, cell-count lines fix their header text, comment
// lines carry controller settings and identities, data lines become records
// of the output's pack document. It also owns the engine's profile presets,
// the online-data folders and the recording and replay of online-data files.
#include "AkkuData.h"
#include "MainVantor.h"
#include "OriginalLadFileSession.h"
#include "PackContinuity.h"
#include "Settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAkkuInfo;
class CTessarinDoc;
class COnlineObj;

class CMainAkku : public CMainVantor, private CLadSession::Sink
{
public:
    CMainAkku();
    ~CMainAkku() override;

    // --- chain slots overridden here ---
    void OnTick() override;
    void SetLadFolder(const std::string& path) override;
    std::string GetLadFolder(int index) override;
    int ClosePack(int index, int keepEmpty) override;
    int OnLine(const char* line, int length) override;
    void ApplyTimebaseToPack1(const CTimebase& timebase) override;
    bool IsLiveLine() override;
    int OnDeviceMessage(const char* line, int length) override;
    bool IsShortAsAsciiRecording() override;

    // --- chain slots declared here, in table order ---
    virtual void RequestParameterReadIfLive();
    virtual void ShowPackInfo(int index);
    virtual bool UpdatePackStatusText(CTessarinDoc* doc, const CAkkuDataClw& row, bool append);
    // `text` is a header text buffer of at least 128 bytes.
    virtual bool AppendStatus(char* text, const CAkkuDataClw& row, bool append);
    virtual void StartNewPack(int n);
    // The output's pack info pane, the cell info pane (each only while it exists).
    virtual void ShowPackValues(int index, const CAkkuDataClw& row);
    virtual void ShowCellValues(const CAkkuDataCellInfoData& cells);
    // Write to the engine's open recording (see StartRecording). The engine
    // owns the recording file, so the host's recording slots are not used.
    virtual void LadWriteBytes(const char* bytes, int count);
    virtual void LadWriteText(const char* text);

    // Opens a new pack document for output n from the ".ak<n>" document
    // template; the frame implements it, headless engines get null. The engine
    // sets NewPackNumber around the call.
    virtual CTessarinDoc* CreatePackDocument(int n);
    // A replayed line for the output pane's "Datafile" tab; the frame shows it.
    virtual void EchoDatafile(const std::string& text) {}
    // A failure the user must see (a recording write, a replay read). Called
    // after the tick has ended, never inside it; default: a message box.
    virtual void ShowReport(const std::string& text);
    // The recording stopped by itself (a failed write, its file gone); its
    // report follows. The frame's title stops naming it.
    virtual void OnRecordingStopped() {}
    // The diagram's cursor values: the cursor pane (while it exists) under
    // the caption "Diagram".
    virtual void ShowCursorInfo(const CAkkuInfo& info);

    // --- records and packs ---
    int BuildRecord(const char* line, int n);
    void ResetPack(int n);
    const char* FormatStatus(const CAkkuDataClw& row);
    bool IsPackDocEmpty(int index) const;
    // Takes lines out of the line ring and dispatches them as live lines:
    // every complete line, within the tick's time budget (and beyond it while
    // the ring stays high), or (untilEmpty) all of them. Returns the number of
    // lines dispatched.
    int DispatchRingLines(bool untilEmpty);
    // A block of received bytes for the terminal, with the note that a line
    // was too long right after the end of each such line the block holds
    // (their end bytes' places).
    void EchoReceivedBlock(const char* bytes, int count, const std::vector<int>& longLineEnds);
    // The time one tick may spend on dispatching lines before the rest waits
    // for the next tick, so that the window stays responsive.
    static constexpr int kDispatchBudgetMs = 20;
    CTessarinDoc* GetPackDoc(int n) const; // output 1..3

    // --- device kinds (set by the device selection) ---
    // flags[k] for device kind k 0..4; all set when all kinds are selected.
    void SetDeviceKindFlags(const bool flags[5]);
    // The kinds of the last device-kind message and of the confirmed entry
    // (0..4, or -1 for all); they choose the folders and gate the replay.
    void SetDeviceKinds(int kindEntry, int selectedEntry);
    int GetDeviceKind() const { return m_deviceKind; }
    int GetSelectedDeviceKind() const { return m_selectedKind; }
    bool IsKindCharger() const { return m_kindFlags[0]; }
    bool IsKindBalancer() const { return m_kindFlags[1]; }
    bool IsKindSpeedController() const { return m_kindFlags[2]; }
    bool IsKindTransmitter() const { return m_kindFlags[3]; }
    bool IsKindReceiverBattery() const { return m_kindFlags[4]; }
    bool IsKindWithPack1() const { return m_kindFlags[0] || m_kindFlags[1] || m_kindFlags[2] || m_kindFlags[4]; }

    // --- folders ---
    void SetFirmwareFolder(const std::string& path);
    std::string GetFirmwareFolder();
    std::string GetTitleFileName(const std::string& path) const;

    // --- recording and replay (the frame's commands call these) ---
    // Opens a recording (closing one that is open). Failures are shown after
    // the tick (or at once when no tick runs).
    bool StartRecording(const std::string& path, bool append, bool shortAsAscii);
    void CloseRecording();
    // Starts a replay; false (with a beep when a pack slot is busy) when it
    // cannot start.
    bool OpenLadPlayback(const std::string& path, ILadProgressView* view = nullptr);
    // The replay part of a timer tick (before the engine tick).
    void ReplayTick();
    // One replay step: true when a line was passed on.
    bool PlayBackLadLine() { return m_lad.PlayBackLine(*this); }
    // Everything a WM_TIMER runs here: replay step, then the connection tick.
    void OnTimer();
    CLadSession& GetLadSession() { return m_lad; }

    // --- presets ---
    const CSettingsArray& GetOptionsSettings() const { return m_options; }
    const CSettingsArray& GetSecondSettings() const { return m_second; }
    int GetAutoWindow(int index) const { return m_autoWindow[index]; }
    void SetAutoWindow(int index, int on) { m_autoWindow[index] = on ? 1 : 0; }
    CTrickle& GetTrickle() { return m_trickle; }
    CBoolSetting& GetMdiTabs() { return m_mdiTabs; }
    // Writes the text presets (the destructor does it too).
    void SavePresets();

    const CAkkuDataClw& GetCurrentRow(int index) const { return m_rows[index]; }
    int GetWatchdogCount(int index) const { return PackWatchdogCounts[index]; }
    int GetLeerBeeps() const { return m_leerBeeps; }
    int GetVollBeeps() const { return m_vollBeeps; }
    bool IsInTick() const { return m_inTick; }

    static int PackWatchdogCounts[3];
    // The engine the diagram's cursor values go through.
    static CMainAkku* CursorInfoHookOwner;

protected:
    void LoadPresets();
    int DispatchStatus(const char* line);
    int DispatchHeader(const char* line, int length, int n);
    int DispatchCellCount(const char* line, int length);
    int DispatchComment(const char* line, int length);
    int DispatchChargerData(const char* line, int length, int n);
    // A status word: the pack gets its status text and, when `ends`, its
    // online recording ends with the word.
    void StatusEndsPack(int index, const char* word, bool ends);
    // Another device than the one whose records output n holds: its pack
    // ends as at a restart, and the output starts afresh (with the automatic
    // window, a pack of its own opens at its next record). Told by the data
    // of a connection that goes on, the identification of the device that
    // went is dropped and the device asked.
    void EndPackOfOtherDevice(int n, bool onSameConnection = false);
    // After a comment line from the port (`told`: it identified a device):
    // an identification of another device ends the packs of the one before.
    void CheckIdentification(bool told);
    // Output i's time went back while the connection lasts: the device
    // restarted, or another one took its place at the far end of an adapter.
    // An identification told before output i's last record may be the other
    // device's: no pack begun since takes it, until a device tells who it is.
    void OnTimeWentBack(int i);
    void RunTick();
    void OnConnectionEnded() override;
    // The lines of a connection that ended are all dispatched: what waits for
    // more of them is dropped, and what comes next is checked.
    void ForgetConnection();
    void ShowPendingReports();
    int OutputMode() const;

    // CLadSession::Sink
    void OnReplayLine(const char* line, int length) override;
    void OnReplayEcho(const char* line) override;
    void OnReplayEnd() override;

    CSettingsArray m_options;
    CSettingsArray m_second;
    CLadPathList m_ladFolders;
    CLadPathList m_firmwareFolders;
    CTrickle m_trickle;
    CBoolSetting m_mdiTabs;
    std::unique_ptr<COnlineObj> m_lastRecords[3];
    // Where the following line is read (BuildRecord).
    std::unique_ptr<COnlineObj> m_spareRecord;
    CAkkuKap m_integrators[3];
    bool m_joinOff = false;
    bool m_lineHeld = false;
    int32_t m_heldTime[3] = {};
    int32_t m_lastTicks[3] = {};
    double m_lastControllerTime = 0;
    char m_heldText[692] = {};
    int32_t m_vollBeeps = 0;
    int32_t m_leerBeeps = 0;
    int32_t m_autoWindow[3] = {1, 1, 1};
    int32_t m_newPackWanted[3] = {};
    CAkkuDataClw m_rows[3];
    // Who sent each output's records, and the last of them; each record of
    // an output is checked against them.
    PackContinuity::DeviceIdentity m_sources[3];
    PackContinuity::Trail m_trails[3];
    bool m_afterConnection[3] = {};
    // Charger records so far; the number of each output's last record and of
    // its pack's first, and the count when a device last told who it is.
    uint64_t m_recordCount = 0;
    uint64_t m_lastRecordNo[3] = {};
    uint64_t m_firstRecordNo[3] = {};
    uint64_t m_identificationToldAt = 0;
    // The identification held was told before a time went back, and no
    // device has told one since: packs do not take it.
    bool m_identificationBeforeRestart = false;
    CLadSession m_lad;
    int m_deviceKind = -1;          // kind of the last device-kind message
    int m_selectedKind = -1;        // kind of the confirmed device entry
    bool m_kindFlags[5] = {true, true, true, true, true};
    bool m_inTick = false;
    bool m_dispatching = false;      // DispatchRingLines is running
    bool m_connectionEnded = false;  // the port closed while it ran
    char m_lineBuffer[4097] = {};
    std::string m_listEcho; // the list's text of the line dispatched (its room is kept)
    char m_statusBuffer[160] = {};
    std::string m_adminUser;
    std::string m_adminCompany;

    // One text preset as the engine holds it.
    struct PresetText {
        const char* section;
        std::string entry;
        std::string text;
    };
    std::vector<PresetText> PresetTexts() const;
    // The texts the presets had once read (their defaults where the profile
    // held none), by section and entry.
    std::vector<PresetText> m_presetsAtStart;
};
