#pragma once
// The firmware update of the engine: it holds the data of one firmware update
// (target, path, image, counters, a copy of a firmware container), loads
// images from files and container banks, picks the container part that fits
// the device, sends and reads with echo and error counting for every serial
// user of the engine, and runs the boot-loader conversation inside the
// engine's timer tick.
//
// An update works on one engine: built for it, it installs itself as the
// engine's firmware link (and gives the engine its parameter image), and
// leaves it again when destroyed. The frame makes one for itself; the
// engine knows it only through CFirmwareLink.
//
// The conversation starts by itself once `path` is set (the firmware command
// or a container view sets target, container and path). The frame shows the
// firmware dialog while a path or an image is there and forwards the display
// slots to it; the dialog's buttons come back as Cancel and OnProceed.
//
// Time reaches the conversation through a clock seam (monotonic seconds for
// its deadlines, a millisecond tick for the wake-up pacing, the sleeps around
// commands), the port through a few protected port operations; tests replace
// both and run every state without waiting.
#include "BootTarget.h"
#include "EngineHost.h"
#include "FirmwareContainer.h"
#include "FirmwareLink.h"
#include "MainVantor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDeviceBase;
class CFile;

// {bytes, lines (17-byte records), pages (blocks)} of an image or of what was sent.
using FlashCounters = CFirmUpdCounts;

// The firmware dialog's messages to the main frame.
constexpr UINT WM_FIRMWARE_CLOSE = WM_USER + 5;
constexpr UINT WM_FIRMWARE_PROCEED = WM_USER + 6;

// Time as the conversation sees it.
class CFirmwareClock
{
public:
    virtual ~CFirmwareClock() = default;
    // Whole seconds of a monotonic clock: a change of the time of day neither
    // ends nor stalls an update.
    virtual int64_t Seconds();
    // Milliseconds of a monotonic clock (wraps like a tick count).
    virtual uint32_t TickCount();
    virtual void Sleep(int milliseconds);

    // The steady clock of the process.
    static CFirmwareClock& System();
};

class CMainFirmUpd : public CFirmwareLink
{
public:
    static constexpr int kStepBudget = 5000;
    // The time one call may spend on the blocks before the window gets its
    // turn again.
    static constexpr int kStepTimeBudgetMs = 20;
    static constexpr uint32_t kMaxFileImage = 0x100000;

    // Installs the update on the engine (see above).
    explicit CMainFirmUpd(CMainVantor& engine);
    ~CMainFirmUpd() override;
    CMainFirmUpd(const CMainFirmUpd&) = delete;
    CMainFirmUpd& operator=(const CMainFirmUpd&) = delete;

    CMainVantor& GetEngine() const { return m_engine; }
    // The update installed on an engine; null without an engine or an update.
    static CMainFirmUpd* Of(CMainVantor* engine);

    // --- what the engine asks (CFirmwareLink) ---
    // One step of the boot-loader conversation; the two numbers are unused.
    void BootLoaderStep(int baud, int reserved) override;
    const void* GetLoadedImage() const override { return m_image.get(); }
    bool IsFinished() override { return m_finished; }
    int IsBusy() override;
    bool IsParameterTransferActive() override;
    bool IsParameterWritePending() override;
    int SendChar(int character) override;
    int SendBlock(const char* bytes, int length, int delayMs) override;
    // Reports that the loaders keep while a tick runs (message 456, the file
    // errors), shown once the tick is over.
    void ShowFirmwareReports() override;

    // --- the update's slots, in table order ---
    // Opens the file as a document of the application; nonzero when one opened.
    virtual int OpenFirmwareDocument(const std::string& path);
    // The display slots go to the engine's host (the frame's firmware dialog).
    virtual bool IsEchoOn();
    virtual void OnUpdateAnimate(int flag);
    virtual void OnUpdateFinished();
    virtual void OnUpdateTotals(const FlashCounters& counts);
    virtual void OnUpdateTotalCounts(int pages, int lines, int bytes);
    virtual void OnUpdateSent(const FlashCounters& counts);
    virtual void OnUpdateSentCounts(int pages, int lines, int bytes);
    virtual void OnUpdateErrors(int writeErrors, int readErrors);
    virtual void OnUpdateLanguage(const std::string& text);
    virtual void ShowStatusId(UINT id);
    virtual void OnUpdateStatus(const std::string& text);
    virtual void OnUpdateInfo(const CFirmUpdInfo* info);
    virtual void OnUpdateInfoText(const std::string& text, int from, int to);
    virtual void OnUpdateListTitle(const std::string& text);
    virtual void OnUpdateCountdown(long seconds, bool closing);
    // No path set, not busy, no parameter transfer.
    virtual bool CanStartUpdate();

    // One byte from the port (bits 8 to 15 set on a read error, which counts).
    int ReadChar();

    // WM_FIRMWARE_CLOSE: the update is to stop, a loaded image is dropped and
    // a requested parameter read cancelled.
    LRESULT Cancel();
    // WM_FIRMWARE_PROCEED: with the port open, wParam 1 lets the update go on
    // ("waiting"). With the port closed, wParam 1 connects first as the
    // Connect command does (the device may be back under another name); when
    // that fails too, the user hears "Not Connected" and reads why.
    LRESULT OnProceed(WPARAM wParam);

    void ShowInfoId(UINT id);

    // --- target table ---
    // 9 for the charger container, 8 for its display part, else the target id.
    int GetTargetIndex() const;
    // The target's row, null for an id outside the table.
    const BOOTTARGET* GetBootTarget() const;

    // --- loaders and part choosers (nonzero on success) ---
    int LoadImageFile();
    int LoadBankFile(const char* extension, int bank);
    int LoadImage(const unsigned char* data, int size);
    int SelectBank(const char* extension, int bank);
    int SelectDisplayPart();
    int SelectVantorPart(CDeviceBase* device);
    int SelectZelmarkPart(CDeviceBase* device);
    // Part indexes in the engine's container, -1 for none.
    int FindVantorPart(const CDeviceBase* device) const;
    int FindZelmarkPart(const CDeviceBase* device, const char* wantedName = nullptr) const;
    // The device object of the frame that answers for a target (16 the first
    // charger generation, 7 the second, 10 the card charger, 11..15 the
    // controllers); null for other ids.
    CDeviceBase* DeviceForTarget(int targetId) const;

    // --- what the command and the container views set ---
    int GetTargetId() const { return m_targetId; }
    void SetTargetId(int id) { m_targetId = id; }
    const std::string& GetFirmwarePath() const { return m_firmwarePath; }
    // A non-empty path starts the conversation on the following tick.
    void SetFirmwarePath(const std::string& path) { m_firmwarePath = path; }
    const CFirmwareContainer& GetContainer() const { return m_container; }
    // The engine's own deep copy of a container.
    void SetContainer(const CFirmwareContainer& container) { m_container.CopyFrom(container); }
    int GetPartIndex() const { return m_partIndex; }
    void SetPartIndex(int index) { m_partIndex = index; }

    // --- state for the frame, the dialog and the tests ---
    uint32_t GetImageSize() const { return m_imageSize; }
    uint32_t GetReadOffset() const { return m_readOffset; }
    const FlashCounters& GetTotals() const { return m_totals; }
    const FlashCounters& GetSent() const { return m_sent; }
    int GetBootState() const { return m_bootState; }
    int GetRecordsPerBlock() const { return m_recordsPerBlock; }
    int GetMaxBlocks() const { return m_maxBlocks; }
    int GetPartBank() const { return m_partBank; }
    int GetBankIndex() const { return m_bankIndex; }
    int GetRetryCount() const { return m_retryCount; }
    bool IsCloseRequested() const { return m_closeRequested; }
    bool IsGoSet() const { return m_go; }
    int GetWriteErrors() const { return m_writeErrors; }
    int GetReadErrors() const { return m_readErrors; }
    void SetCommandDelay(int milliseconds) { m_commandDelay = milliseconds; }
    void SetRecordTimeout(int milliseconds) { m_recordTimeoutMs = milliseconds; }

    // The clock the conversation reads (not owned; null: the system clock).
    void SetClock(CFirmwareClock* clock) { m_clock = clock ? clock : &CFirmwareClock::System(); }
    CFirmwareClock& GetClock() const { return *m_clock; }

    bool HasFirmwareReports() const { return !m_reports.empty(); }
    // One report: a message box by default.
    virtual void ShowFirmwareReport(const std::string& text, UINT type);

    // The echo of one sent byte in the terminal tab ("<A>", "<CR>\r" ...),
    // UTF-8 like every host text.
    static std::string EchoOfByte(unsigned char byte);

    // The update of the main window's engine, for the container views and
    // the firmware command: the one registered, else the one installed on the
    // main window when it is an engine; null without either.
    static CMainFirmUpd* GetMainEngine();
    static void SetMainEngine(CMainFirmUpd* engine);

protected:
    CEngineHost* Host() const { return m_engine.GetEngineHost(); }

    // --- the port as the conversation uses it (tests script these) ---
    virtual bool FwIsPortOpen();
    // Bytes waiting; a port that hung up counts one, so that the read tells.
    virtual int FwBytesAvailable();
    // Waits at most ms for bytes at the port.
    virtual void FwWaitForBytes(int milliseconds);
    virtual int FwReadByte();
    virtual int FwSendByte(unsigned char byte);
    virtual int FwSend(const void* bytes, int length, int delayMs);

    void FreeImage();
    // The size rules after an image was taken: totals, and the cut at maxBlocks.
    int ApplySizeRules(uint32_t size);
    bool IsImageSizeValid(uint64_t size, bool file) const;
    void ClearSent();
    void DeferReport(const std::string& text, UINT type);
    // The bank files of a four-bank image beside `path`: each present with a
    // size that can be sent, else a report, and false.
    bool CheckBankCompanions();
    // The bank file for extension: the upper-case name, else a file of that
    // name in any case in the same folder; the upper-case name when neither.
    static std::string BankFileName(const std::string& path, const char* extension);

    // --- the conversation's states ---
    void RunState();
    void EndCall() { m_stepBudget = 0; }
    // The call has time left (by the clock's millisecond tick).
    bool StepTimeLeft() const;
    // An answer is due to what this call sent: it is awaited at the port for
    // the rest of the call's time (once), rather than by asking over and over.
    void AwaitDueAnswer();
    void SetDeadline(int64_t seconds);
    void SetRecordDeadline();
    bool DeadlinePassed() const;
    // Reads what waits at the port, each byte to take() until it returns true;
    // a read error sets state 28 and ends the reading when errorEnds. True
    // when anything was read.
    bool ReadWaiting(const std::function<bool(int)>& take, bool errorEnds = true);
    // Loads bank partBank of part partIndex of the container (the part
    // choosers' last step); info 452 when that fails.
    int LoadChosenPartBank();
    void StateStart();
    void StateInstructions();
    void StateProceed();
    void StateConnect();
    void StateWaitBootLoader();
    void StateWaitIdentity();
    void StateStartSequence();
    void StateWaitErase();
    void StateAccepted();
    void StateWaitBankAck();
    void StateListTitle();
    void StateBlockStart();
    void StateRecord();
    void StateWaitRecordAck();
    void StateRecordDone();
    void StateWaitBlockAck();
    void StateBlockWritten();
    void StateNextBank(const char* extension, int bank, int nextState);
    void StateBankCommand(const char* title, char command, int state);
    void StateDisplayPart();
    void StateEnd();
    // The end of an update whose port closed under it: the info box says
    // so, and whether the device's firmware is left incomplete.
    void ShowConnectionLost();
    // Next could not connect: why, in a report.
    void ReportNotConnected();
    void StateReset();
    int Language() const;

    CMainVantor& m_engine;
    std::string m_firmwarePath;
    std::unique_ptr<unsigned char[]> m_image;
    std::unique_ptr<CFile> m_imageFile;
    uint32_t m_imageSize = 0;
    uint32_t m_readOffset = 0;
    uint32_t m_wakeTime = 0;
    int m_wakeCount = 0;
    int m_bankIndex = 0;
    bool m_go = false;
    bool m_closeRequested = false;
    bool m_finished = false;
    bool m_success = false;
    CFirmwareContainer m_container;
    int m_partBank = 0;
    int m_partIndex = -1;
    int m_targetId = 8;
    FlashCounters m_totals;
    FlashCounters m_sent;
    int m_recordIndex = 0;
    unsigned char m_staging[8 * bootloader::kRecordSize] = {};
    int m_recordsPerBlock = 4;
    int m_maxBlocks = 0;
    int m_commandDelay = 0;
    int m_recordTimeoutMs = 9000;

    // The conversation.
    int m_bootState = 0;
    int m_stepBudget = 0;
    uint32_t m_stepStart = 0;
    bool m_answerDue = false;
    int64_t m_deadline = 0;
    uint16_t m_retryCount = 0;
    bool m_countdownShown = false;
    // The conversation has talked to the device over an open port (Next was
    // taken), and the device has been sent the start (it erases its firmware).
    bool m_portInUse = false;
    bool m_startSent = false;
    // The info box's text as the conversation last set it.
    std::string m_infoText;

    int m_writeErrors = 0;
    int m_readErrors = 0;
    std::vector<std::pair<std::string, UINT>> m_reports;
    CFirmwareClock* m_clock;
};

// Bytes were sent since the status bar last looked; the sends set it.
extern bool TxActivityFlag;

// PollParameterTransfer, IsParameterWritePending: the parameter transfer's
// process-wide state (parameters/VantorTransfer.h).
#include "VantorTransfer.h"
