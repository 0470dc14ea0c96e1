#pragma once
// The firmware-update layer of the engine chain, between the controller link
// and the online engine. Here it gives the update and the parameter transfer
// their place: the sends with echo that the controller commands use, the busy
// state that guards them, the boot-loader step of the tick and the firmware
// dialog's slots. With no image loaded and no transfer requested it is idle:
// the step does nothing and nothing is busy.
#include "EngineHost.h"
#include "MainVantor.h"

#include <string>

class CMainFirmUpd : public CMainVantor
{
public:
    CMainFirmUpd();
    ~CMainFirmUpd() override;

    // --- chain slots overridden here ---
    void RequestIdentification() override;
    int IsBusy() override;

    // --- chain slots declared here, in table order ---
    virtual int OpenFirmwareDocument(const std::string& path) { return 0; }
    virtual bool IsEchoOn();
    virtual void OnUpdateAnimate(int flag);
    virtual void OnUpdateFinished();
    virtual void OnUpdateTotals(const CFirmUpdCounts& counts);
    virtual void OnUpdateTotalCounts(int pages, int lines, int bytes);
    virtual void OnUpdateSent(const CFirmUpdCounts& counts);
    virtual void OnUpdateSentCounts(int pages, int lines, int bytes);
    virtual void OnUpdateLanguage(const std::string& text);
    virtual void ShowStatusId(UINT id);
    virtual void OnUpdateStatus(const std::string& text);
    virtual void OnUpdateInfo(const CFirmUpdInfo* info);
    virtual void OnUpdateInfoText(const std::string& text, int from, int to);
    virtual void OnUpdateListTitle(const std::string& text);
    virtual void OnUpdateCountdown(long seconds, bool closing);
    virtual bool IsFinished() { return m_finished; }
    virtual bool IsParameterTransferActive();
    virtual bool CanStartUpdate();

    int SendChar(int character) override;
    int SendBlock(const char* bytes, int length, int delayMs) override;

    // WM_FIRMWARE_CLOSE: the firmware dialog closed: the update is to stop, a
    // loaded image is dropped and a requested parameter read cancelled.
    LRESULT Cancel();
    // WM_FIRMWARE_PROCEED: with the port open, wParam 1 lets the update go on
    // ("waiting"); with the port closed the user hears and reads why not.
    LRESULT OnProceed(WPARAM wParam);
    bool IsCloseRequested() const { return m_closeRequested; }
    bool IsGoSet() const { return m_go; }

    // One step of the boot-loader conversation; idle without an image.
    void BootLoaderStep(int baud, int reserved);

    const std::string& GetFirmwarePath() const { return m_firmwarePath; }
    const void* GetLoadedImage() const { return m_image; }
    int GetWriteErrors() const { return m_writeErrors; }
    // The echo of one sent byte in the terminal tab ("<A>", "<CR>\r" ...),
    // UTF-8 like every host text.
    static std::string EchoOfByte(unsigned char byte);

protected:
    std::string m_firmwarePath;
    const void* m_image = nullptr;
    bool m_finished = false;
    bool m_closeRequested = false;
    bool m_go = false;
    int m_targetId = 8;
    int m_recordTimeoutMs = 9000;
    int m_writeErrors = 0;
    CFirmUpdCounts m_totals;
    CFirmUpdCounts m_sent;
};

// Bytes were sent since the status bar last looked; the sends set it.
extern bool TxActivityFlag;

// PollParameterTransfer, IsParameterWritePending: the parameter transfer's
// process-wide state (parameters/VantorTransfer.h).
#include "VantorTransfer.h"
