#pragma once
// The controller-link layer of the engine chain: the identity of the attached
// device, the controllers' comment-line parsers, the beep on connect and
// disconnect, the port hooks (connect, open, close reset the identity, tell
// the documents and ask the device who it is) and the controller commands.
#include "MainCom.h"
#include "VantorImageLink.h"

#include <memory>
#include <string>

class CBoolSetting;
class CDeviceIdent;
class CFirmwareLink;
class CDeviceList;
struct CDeviceObjects;
class CVantorCmtParsers;
class CTimebase;

// Broadcasts to the views of the firmware container documents.
constexpr UINT WM_CONNECTION_CHANGED = WM_USER + 1;   // 1025: port opened, closed, connect tried
constexpr UINT WM_DEVICE_VIEW_REFRESH = 0x8001;       // 32769: the attached device may have changed

class CMainVantor : public CMainCom
{
public:
    CMainVantor();
    ~CMainVantor() override;

    // --- chain slots (overrides of CMainCom's) ---
    int Connect() override;
    int OpenPort(const char* name) override;
    int ClosePort() override;

    // --- chain slots declared here, in table order ---
    virtual void SetLadFolder(const std::string& path) {}
    // Empty text where the layer above keeps no folders.
    virtual std::string GetLadFolder(int index) { return std::string(); }
    virtual void BeepIfEnabled();
    virtual void RequestIdentification();
    virtual void RequestParameterRead(int flag);
    virtual void CollectParameters();
    virtual void ResetParameters();
    // The installed firmware update (a running update or a parameter
    // transfer) holds the link; never without one.
    virtual int IsBusy();
    virtual void BroadcastToDocuments(UINT message, LPARAM lParam);
    virtual int ClosePack(int index, int keepEmpty) { return 0; }
    // The layer above dispatches lines; here only comment lines go on.
    virtual int OnLine(const char* line, int length);
    virtual void ApplyTimebaseToPack1(const CTimebase& timebase) {}
    virtual bool IsParameterDocumentOpen();
    virtual bool IsPropertiesSheetOpen();
    virtual bool IsLiveLine() { return true; }
    // A comment line ("* " ...): 0 nothing recognised, 1 configuration or
    // identity, 2 output format, 3 suppressed lines, -1 not from the port.
    virtual int OnDeviceMessage(const char* line, int length);
    virtual bool IsShortAsAsciiRecording();
    virtual void EchoTerminal(const std::string& text);
    virtual void EchoList(const std::string& text);

    // --- guards and controller commands ---
    bool CanCommand();
    bool CanReadoutValue();
    bool CanCommandSeries();
    void StartReadoutAscii();
    void StartReadoutShort();
    void SetToDefault();
    void EraseLogData();
    void SetDateAndTime();
    void SetDate();
    void SetTime();
    void QueryDateTime();
    void ReadIdentification();

    // Single-byte and block sends, through the installed firmware update
    // (echo, error counts); without one straight to the port.
    virtual int SendChar(int character);
    virtual int SendBlock(const char* bytes, int length, int delayMs);

    CDeviceIdent& GetDeviceIdent() { return *m_ident; }
    CDeviceList& GetDeviceList() { return *m_devices; }
    CVantorCmtParsers& GetParsers() { return *m_parsers; }
    CBoolSetting& GetBeepSetting() { return *m_beepSetting; }
    // The last parameter-read request (1 armed, 0 cancelled); the transfer
    // itself belongs to the parameter image.
    int GetParameterReadRequest() const { return m_parameterReadRequest; }
    // The controller's parameter image; the device configuration gives the
    // engine one (none: parameter requests do nothing).
    void SetParameterImage(std::unique_ptr<CVantorImageLink> image);
    CVantorImageLink* GetParameterImage() const { return m_parameterImage.get(); }
    // The firmware update; the device configuration installs one on the
    // engine (not owned; null: none, nothing is busy).
    void SetFirmwareLink(CFirmwareLink* link) { m_firmware = link; }
    CFirmwareLink* GetFirmwareLink() const { return m_firmware; }

    // How many lines from the port have identified a device so far; a device
    // that tells the same identification again counts again.
    unsigned GetIdentificationsTold() const { return m_identificationsTold; }

    // Clock texts for a local time: "D" + yyyyMMdd and "T" + HHmmss.
    static std::string DateText(const struct tm& local);
    static std::string TimeText(const struct tm& local);

protected:
    void ResetIdentity();
    // Arms a parameter read while a parameter document or the sheet is open
    // and the line being dispatched comes from the port.
    void ParameterReadRequest();
    void SendClockTexts(bool date, bool time, bool pauses);
    // The controller's parameter transfer as the installed update tells it.
    bool IsTransferActive();
    bool IsTransferWritePending();

    std::unique_ptr<CDeviceIdent> m_ident;
    std::unique_ptr<CDeviceList> m_devices;
    std::unique_ptr<CDeviceObjects> m_deviceObjects;
    std::unique_ptr<CVantorCmtParsers> m_parsers;
    std::unique_ptr<CBoolSetting> m_beepSetting;
    int m_parameterReadRequest = 0;
    std::unique_ptr<CVantorImageLink> m_parameterImage;
    CFirmwareLink* m_firmware = nullptr;
    unsigned m_identificationsTold = 0;
};
