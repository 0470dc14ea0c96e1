/*
 * Connects the firmware updater to the host engine: the constructor registers the object as the
 * engine's firmware link and installs a parameter image, and the destructor removes both again.
 * Port access goes through the engine; failed writes and flagged reads are counted, a port whose
 * adapter is gone is closed, and sent bytes are echoed to the terminal only while no update is
 * busy. Reports are queued with DeferReport and shown later by ShowFirmwareReports. Display
 * updates go to the host only when one exists. The clock is built on the monotonic steady clock.
 */
#include "MainFirmUpd.h"

#include "DocView.h"
#include "EngineParameterImage.h"
#include "PackGlobals.h"
#include "SerComm.h"
#include "Strings.h"
#include "UiServices.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Names for control codes 0..27; codes 28..31 are echoed as decimal numbers.
const char* const kControlNames[28] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",
                                       "LF",  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3",
                                       "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC"};

// The host's texts are UTF-8: every sent byte is shown as the character of
// the same code, as the received bytes are.
void AppendLatin1(std::string& text, unsigned char byte)
{
    // Example: 0xE9 becomes 0xC0|(0xE9>>6)=0xC3 followed by 0x80|0x29=0xA9.
    if (byte < 0x80) {
        text += static_cast<char>(byte);
    } else {
        text += static_cast<char>(0xC0 | (byte >> 6));
        text += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

// Set by SetMainEngine and preferred over the main window lookup; the destructor clears it only
// when it points at the engine being destroyed.
CMainFirmUpd* RegisteredEngine = nullptr;

} // namespace

// Set on every send attempt made while the port is open; it is never cleared in this code.
bool TxActivityFlag = false;

// ---------------------------------------------------------------------------
// Clock

int64_t CFirmwareClock::Seconds()
{
    using namespace std::chrono;
    // The steady clock's epoch is unspecified, so only differences between values mean anything.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t CFirmwareClock::TickCount()
{
    using namespace std::chrono;
    // Truncated to 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CFirmwareClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CFirmwareClock& CFirmwareClock::System()
{
    // One clock shared by all callers, built on the first call.
    static CFirmwareClock clock;
    return clock;
}

// ---------------------------------------------------------------------------
// Engine

CMainFirmUpd::CMainFirmUpd(CMainVantor& engine) : m_engine(engine), m_clock(&CFirmwareClock::System())
{
    m_container.Reset();
    m_engine.SetFirmwareLink(this);
    m_engine.SetParameterImage(CreateEngineParameterImage(m_engine, *this));
}

CMainFirmUpd::~CMainFirmUpd()
{
    // The image reaches the port through this update: it goes first.
    m_engine.SetParameterImage(nullptr);
    // The link is cleared only while it still points here, so a newer engine's link stays in
    // place.
    if (m_engine.GetFirmwareLink() == this)
        m_engine.SetFirmwareLink(nullptr);
    if (RegisteredEngine == this)
        RegisteredEngine = nullptr;
    m_container.FreeBanks();
}

CMainFirmUpd* CMainFirmUpd::Of(CMainVantor* engine)
{
    // Returns null for a null engine, or when its link is not a CMainFirmUpd.
    return engine ? dynamic_cast<CMainFirmUpd*>(engine->GetFirmwareLink()) : nullptr;
}

CMainFirmUpd* CMainFirmUpd::GetMainEngine()
{
    if (RegisteredEngine)
        return RegisteredEngine;
    return Of(dynamic_cast<CMainVantor*>(AfxGetMainWnd()));
}

void CMainFirmUpd::SetMainEngine(CMainFirmUpd* engine)
{
    RegisteredEngine = engine;
}

int CMainFirmUpd::IsBusy()
{
    // An update counts as busy while it holds an image or a path, or while a parameter transfer
    // runs. Once m_finished is set, it returns 0 even with an image held.
    const bool held = m_image != nullptr || !m_firmwarePath.empty() || PollParameterTransfer() != 0;
    return held && !m_finished ? 1 : 0;
}

int CMainFirmUpd::OpenFirmwareDocument(const std::string& path)
{
    CWinApp* app = AfxGetApp();
    return app && app->OpenDocumentFile(path) ? 1 : 0;
}

std::string CMainFirmUpd::EchoOfByte(unsigned char byte)
{
    // CR and LF are followed by the real character, so the terminal still breaks lines. Examples:
    // 0x1B gives "<ESC>", 30 gives "<30>" and 'A' gives "<A>".
    if (byte == '\r')
        return "<CR>\r";
    if (byte == '\n')
        return "<LF>\n";
    if (byte >= 32) {
        std::string text = "<";
        AppendLatin1(text, byte);
        return text + ">";
    }
    std::string text = "<";
    text += byte < 28 ? std::string(kControlNames[byte]) : std::to_string(byte);
    text += '>';
    return text;
}

// ---------------------------------------------------------------------------
// The port

bool CMainFirmUpd::FwIsPortOpen()
{
    return m_engine.IsPortOpen();
}

int CMainFirmUpd::FwBytesAvailable()
{
    const int count = m_engine.GetBytesAvailable();
    if (count > 0 || !m_engine.IsPortOpen())
        return count;
    // A pulled adapter or a hung-up line queues nothing; the read that follows
    // reports it, where the waiting states would only run into their deadline.
    CSerComm* port = m_engine.GetSerComm();
    // Returns 1 with nothing queued when the line is gone, so the caller's next read fails at
    // once.
    return port && (port->HangUpSeen() || CSerComm::IsPortGone(port->GetLastError())) ? 1 : 0;
}

void CMainFirmUpd::FwWaitForBytes(int milliseconds)
{
    m_engine.WaitForBytes(milliseconds);
}

int CMainFirmUpd::FwReadByte()
{
    return m_engine.ReadByte();
}

int CMainFirmUpd::FwSendByte(unsigned char byte)
{
    return m_engine.SendByte(byte);
}

int CMainFirmUpd::FwSend(const void* bytes, int length, int delayMs)
{
    return m_engine.Send(bytes, length, delayMs);
}

int CMainFirmUpd::SendChar(int character)
{
    if (!FwIsPortOpen())
        return 0;
    TxActivityFlag = true;
    const auto byte = static_cast<unsigned char>(character & 0xFF);
    if (!FwSendByte(byte)) {
        ++m_writeErrors;
        OnUpdateErrors(m_writeErrors, m_readErrors);
        // A pulled adapter: closed here as its unplug would close it.
        CSerComm* port = m_engine.GetSerComm();
        if (port && CSerComm::IsPortGone(port->GetLastError()))
            m_engine.ClosePort();
        return 0;
    }
    // Bytes sent during an update are not echoed.
    if (IsEchoOn() && !IsBusy())
        m_engine.EchoTerminal(EchoOfByte(byte));
    return 1;
}

int CMainFirmUpd::SendBlock(const char* bytes, int length, int delayMs)
{
    if (!FwIsPortOpen())
        return 0;
    TxActivityFlag = true;
    const int sent = FwSend(bytes, length, delayMs);
    // An empty block writes nothing and fails nothing.
    if (!sent && length > 0) {
        ++m_writeErrors;
        // A line that hung up is closed here, as for a single byte: blocks
        // that follow would go to it for nothing while it holds the device.
        CSerComm* port = m_engine.GetSerComm();
        if (port && CSerComm::IsPortGone(port->GetLastError()))
            m_engine.ClosePort();
        return 0;
    }
    if (IsEchoOn() && !IsBusy() && length > 0) {
        std::string echo = "<";
        for (int i = 0; i < length; ++i)
            AppendLatin1(echo, static_cast<unsigned char>(bytes[i]));
        m_engine.EchoTerminal(echo + ">");
    }
    return sent;
}

int CMainFirmUpd::ReadChar()
{
    RxActivityFlag = true;
    const int value = FwReadByte();
    // A non-zero high byte from ReadByte flags a read error; the value is returned unchanged so
    // the caller sees the flag.
    if (value & 0xFF00) {
        ++m_readErrors;
        OnUpdateErrors(m_writeErrors, m_readErrors);
    }
    return value;
}

// ---------------------------------------------------------------------------
// The dialog's buttons

LRESULT CMainFirmUpd::Cancel()
{
    // Marks the dialog for closing, drops the image and asks the engine for a parameter read with
    // 0.
    m_closeRequested = true;
    FreeImage();
    m_engine.RequestParameterRead(0);
    return 0;
}

LRESULT CMainFirmUpd::OnProceed(WPARAM wParam)
{
    // The device that left may be back, under its old name or a new one
    // behind the same link: Next connects as the Connect command would,
    // rather than look enabled and do nothing.
    const bool connecting = !FwIsPortOpen() && wParam == 1 && !m_finished;
    // A connect is attempted only for wParam 1 with the port closed and no update finished.
    if (connecting)
        m_engine.Connect();
    if (FwIsPortOpen()) {
        // Only wParam 1 starts the transfer; any other value just shows the waiting status.
        if (wParam == 1)
            m_go = true;
        ShowStatusId(IDS_FW_WAITING);
    } else {
        kv::Ui().MessageBeep(MB_ICONHAND);
        ShowStatusId(IDS_FW_NOT_CONNECTED);
        // The detailed report follows only a connect that was just attempted.
        if (connecting)
            ReportNotConnected();
    }
    return 0;
}

void CMainFirmUpd::ReportNotConnected()
{
    CSerComm* port = m_engine.GetSerComm();
    const std::string name = port ? port->GetPortName() : std::string();
    // With no port, no port number or no port name, the generic not-connected report is shown.
    if (!port || port->GetPortNumber() <= 0 || name.empty()) {
        ShowFirmwareReport(kv::LoadString(IDS_FW_NOT_CONNECTED) + "\n\n" + kv::LoadString(IDS_FW_NO_PORT_OPENED),
                           MB_OK | MB_ICONHAND);
        return;
    }
    // A port the user may not open, or that another program holds, has been
    // told about by the connection itself.
    if (m_engine.IsAccessDenied(name) || m_engine.IsInUseElsewhere(name))
        return;
    const int error = port->GetLastError();
    // A non-zero last error is shown as its strerror text, otherwise as the not-connected text.
    const std::string why = error != 0 ? std::string(std::strerror(error)) : kv::LoadString(IDS_FW_NOT_CONNECTED);
    ShowFirmwareReport(kv::LoadString(IDS_FW_NOT_CONNECTED) + "\n\n" +
                           bootloader::FormatS(kv::LoadString(IDS_FW_PORT_NOT_OPENED), {name, why}),
                       MB_OK | MB_ICONHAND);
}

// ---------------------------------------------------------------------------
// Reports kept until the tick is over

void CMainFirmUpd::DeferReport(const std::string& text, UINT type)
{
    // Reports wait here until ShowFirmwareReports is called.
    m_reports.emplace_back(text, type);
}

void CMainFirmUpd::ShowFirmwareReports()
{
    // A report may run a nested event loop whose ticks add reports: take them first.
    std::vector<std::pair<std::string, UINT>> reports;
    reports.swap(m_reports);
    for (const auto& [text, type] : reports)
        ShowFirmwareReport(text, type);
}

void CMainFirmUpd::ShowFirmwareReport(const std::string& text, UINT type)
{
    // Shown as a modal message box.
    AfxMessageBox(text, type);
}

// ---------------------------------------------------------------------------
// Display slots: forwarded to the frame's firmware dialog.

bool CMainFirmUpd::IsEchoOn()
{
    // Without a host, echo counts as off.
    return Host() && Host()->IsEchoOn();
}

void CMainFirmUpd::OnUpdateAnimate(int flag)
{
    if (CEngineHost* host = Host())
        host->OnUpdateAnimate(flag);
}

void CMainFirmUpd::OnUpdateFinished()
{
    if (CEngineHost* host = Host())
        host->OnUpdateFinished();
}

void CMainFirmUpd::OnUpdateTotals(const FlashCounters& counts)
{
    OnUpdateTotalCounts(counts.pages, counts.lines, counts.bytes);
}

void CMainFirmUpd::OnUpdateTotalCounts(int pages, int lines, int bytes)
{
    if (CEngineHost* host = Host())
        host->OnUpdateTotalCounts(pages, lines, bytes);
}

void CMainFirmUpd::OnUpdateSent(const FlashCounters& counts)
{
    OnUpdateSentCounts(counts.pages, counts.lines, counts.bytes);
}

void CMainFirmUpd::OnUpdateSentCounts(int pages, int lines, int bytes)
{
    if (CEngineHost* host = Host())
        host->OnUpdateSentCounts(pages, lines, bytes);
}

void CMainFirmUpd::OnUpdateErrors(int writeErrors, int readErrors)
{
    if (CEngineHost* host = Host())
        host->OnUpdateErrors(writeErrors, readErrors);
}

void CMainFirmUpd::OnUpdateLanguage(const std::string& text)
{
    if (CEngineHost* host = Host())
        host->OnUpdateLanguage(text);
}

void CMainFirmUpd::ShowStatusId(UINT id)
{
    OnUpdateStatus(kv::LoadString(id));
}

void CMainFirmUpd::ShowInfoId(UINT id)
{
    OnUpdateInfoText(kv::LoadString(id), 0, 0);
}

void CMainFirmUpd::OnUpdateStatus(const std::string& text)
{
    if (CEngineHost* host = Host())
        host->OnUpdateStatus(text);
}

void CMainFirmUpd::OnUpdateInfo(const CFirmUpdInfo* info)
{
    if (info)
        OnUpdateInfoText(info->text, info->from, info->to);
}

void CMainFirmUpd::OnUpdateInfoText(const std::string& text, int from, int to)
{
    // The text is kept in m_infoText even when there is no host to show it.
    m_infoText = text;
    if (CEngineHost* host = Host())
        host->OnUpdateInfoText(text, from, to);
}

void CMainFirmUpd::OnUpdateListTitle(const std::string& text)
{
    if (CEngineHost* host = Host())
        host->OnUpdateListTitle(text);
}

void CMainFirmUpd::OnUpdateCountdown(long seconds, bool closing)
{
    if (CEngineHost* host = Host())
        host->OnUpdateCountdown(seconds, closing);
}

bool CMainFirmUpd::IsParameterTransferActive()
{
    return PollParameterTransfer() != 0;
}

bool CMainFirmUpd::IsParameterWritePending()
{
    // The :: prefix calls the global function rather than this member of the same name.
    return ::IsParameterWritePending() != 0;
}

bool CMainFirmUpd::CanStartUpdate()
{
    // An update can start only when no path is chosen, nothing is busy and no parameter transfer
    // runs.
    return m_firmwarePath.empty() && !IsBusy() && !IsParameterTransferActive();
}
