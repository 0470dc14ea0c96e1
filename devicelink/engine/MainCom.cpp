#include "MainCom.h"

#include "ComPortListMonitor.h"
#include "EngineHost.h"
#include "ProgramVariant.h"
#include "SerComm.h"
#include "SerFifo.h"
#include "SerialPortAccess.h"
#include "Strings.h"
#include "UiServices.h"
#include "Window.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <thread>

bool CMainCom::FirstTickDone = false;

namespace {

// The maker's serial adapters (vendor, product). Only the plug events of USB
// devices look at them; any adapter that shows up as a tty serves.
struct UsbId
{
    unsigned vendor, product;
};
constexpr UsbId kMakerAdapters[] = {{0x0403, 0x6001}, {0x0403, 0x6015}, {0x0403, 0x6010}};

std::string NodeOf(const std::string& path)
{
    std::error_code ec;
    const auto p = std::filesystem::canonical(path, ec);
    return ec ? std::string() : p.string();
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool IsMakerUsbAdapter(unsigned vendorId, unsigned productId)
{
    for (const auto& id : kMakerAdapters)
        if (id.vendor == vendorId && id.product == productId)
            return true;
    return false;
}

CMainCom::CMainCom()
    : CMainTimer(10),
      m_port(std::make_unique<CSerComm>()),
      m_ring(std::make_unique<CSerFifo>('\n', '\r', kRingSize)),
      m_readBuffer(new char[kReadBufferSize]())
{
    m_ring->SetLongestLine(kLongestLine);
}

CMainCom::~CMainCom()
{
    if (m_monitor)
        m_monitor->Stop();
    m_monitor.reset();
    m_ring.reset();
    m_port.reset();
}

int CMainCom::Start(CWnd* window, int interval)
{
    auto handler = [this](WPARAM event, const CPortChange& change) { OnDeviceChange(event, change); };
    if (!m_monitor)
        m_monitor = CreatePortMonitor(m_portList);
    if (!m_monitor->Start(handler)) {
        m_monitor = std::make_unique<CRescanPortMonitor>(m_portList.GetSysRoot(), m_portList.GetDevRoot());
        m_monitor->Start(handler);
    }
    if (window && m_port) {
        // The event thread wakes the UI with a WM_TIMER; the handle makes a post
        // after the window is gone harmless.
        m_port->SetTickSink([handle = window->GetHandle()] { handle->Post(WM_TIMER, 0, 0); });
    }
    CMainTimer::Start(window, interval);
    return 0;
}

void CMainCom::SetPortMonitor(std::unique_ptr<CPortMonitor> monitor)
{
    if (m_monitor)
        m_monitor->Stop();
    m_monitor = std::move(monitor);
}

int CMainCom::Stop(CWnd* window)
{
    if (m_monitor)
        m_monitor->Stop();
    return CMainTimer::Stop(window);
}

void CMainCom::OnTimerTick()
{
    // What the first connection has to say waits for the end of the tick too.
    m_inTick = true;
    if (!FirstTickDone) {
        Restart(m_window);
        FirstTickDone = true;
        Connect();
    }
    OnTick();
    m_inTick = false;
    ShowPendingReport();
}

void CMainCom::ShowPendingReport()
{
    if (m_pendingReport.empty())
        return;
    const std::string text = std::move(m_pendingReport);
    m_pendingReport.clear();
    kv::Ui().MessageBox(text, kv::CurrentProgram().ProgramName(), m_pendingReportType);
}

void CMainCom::Report(const std::string& text, UINT type)
{
    if (!m_inTick) {
        kv::Ui().MessageBox(text, kv::CurrentProgram().ProgramName(), type);
        return;
    }
    // One box after the tick; the first report's icon stays.
    if (m_pendingReport.empty())
        m_pendingReportType = type;
    else
        m_pendingReport += "\n\n";
    m_pendingReport += text;
}

void CMainCom::NoteOpenResult(const std::string& name, bool opened)
{
    const int error = (!opened && m_port) ? m_port->GetLastError() : 0;
    if (!kvserial::IsNoAccess(error) && !kvserial::IsInUse(error)) {
        m_refused.erase(name);
        return;
    }
    // The same refusal again is not news; another one is.
    Refusal& refusal = m_refused[name];
    if (refusal.error != error)
        refusal = Refusal{error, false};
}

void CMainCom::ReportRefusals()
{
    std::string text;
    for (auto& [name, refusal] : m_refused) {
        if (refusal.told)
            continue;
        refusal.told = true;
        if (!text.empty())
            text += "\n\n";
        text += kvserial::IsInUse(refusal.error) ? kvserial::InUseText(name, kv::LanguageIndex())
                                                 : kvserial::NoAccessText(name, kv::LanguageIndex());
    }
    if (!text.empty())
        Report(text, MB_ICONEXCLAMATION);
}

bool CMainCom::IsAccessDenied(const std::string& name) const
{
    const auto found = m_refused.find(name);
    return found != m_refused.end() && kvserial::IsNoAccess(found->second.error);
}

bool CMainCom::IsInUseElsewhere(const std::string& name) const
{
    const auto found = m_refused.find(name);
    return found != m_refused.end() && kvserial::IsInUse(found->second.error);
}

void CMainCom::EchoAdminText(const std::string& text)
{
    if (m_host)
        m_host->EchoAdminText(text);
}

void CMainCom::EchoAdminTextA(const char* text)
{
    EchoAdminText(text ? std::string(text) : std::string());
}

void CMainCom::EchoText(const std::string& text)
{
    if (m_host)
        m_host->EchoText(text);
}

void CMainCom::EchoTerminalNote(const std::string& text, bool afterLoneCr)
{
    if (m_host)
        m_host->EchoTerminalNote(text, afterLoneCr);
}

void CMainCom::EchoListNote(const std::string& text)
{
    if (m_host)
        m_host->EchoListNote(text);
}

void CMainCom::EchoTextA(const char* text)
{
    EchoText(text ? std::string(text) : std::string());
}

void CMainCom::EchoAdminTextId(UINT id)
{
    EchoAdminText(kv::LoadString(id));
}

void CMainCom::EchoTextId(UINT id)
{
    EchoText(kv::LoadString(id));
}

bool CMainCom::IsOpenPortName(const std::string& name) const
{
    if (!IsPortOpen() || name.empty())
        return false;
    if (name == m_port->GetPortName())
        return true;
    if (!m_openNode.empty() && name == m_openNode)
        return true;
    const std::string node = NodeOf(name);
    return !node.empty() && node == m_openNode;
}

int CMainCom::Connect()
{
    m_portList.Refresh();
    if (!m_port)
        return -1;
    const bool automatic = m_port->GetPortNumber() <= 0;
    const std::string configured = m_port->GetPortName();
    // A configured port that the inventory does not list (a pty, a path typed
    // into the profile) is still tried under its own name.
    if (!automatic && !configured.empty() && configured != "auto" && !m_portList.FindPortAny(configured))
        m_portList.AddPort(configured);
    if (m_portList.GetCount() <= 1)
        return -1;
    if (IsPortOpen())
        ClosePort();
    // Someone asked to connect (or the program starts): a port that may not
    // be opened is told again.
    for (auto& refused : m_refused)
        refused.second.told = false;
    CComPort* wanted = automatic ? nullptr : m_portList.FindPortAny(configured);
    for (int i = 1; i < m_portList.GetCount(); ++i) {
        CComPort& entry = m_portList[i];
        if (!automatic && &entry != wanted)
            continue;
        const std::string name = automatic ? entry.GetPortName() : configured;
        const bool opened = m_port->Open(name.c_str()) != 0;
        NoteOpenResult(name, opened);
        if (opened) {
            // Connected: what other ports answered on the way does not matter.
            m_refused.clear();
            StartWithEmptyRing();
            m_openNode = NodeOf(name);
            entry.SetConnected(true);
            return entry.GetPortNumber();
        }
    }
    // The automatic choice only looks for a port that opens: the ones it
    // passed were never asked for, and the port pages and the status pane
    // show their state. A port the user chose is told about.
    if (automatic) {
        for (auto& refused : m_refused)
            refused.second.told = true;
    } else {
        ReportRefusals();
    }
    return -1;
}

int CMainCom::OpenPort(const char* name)
{
    if (!m_port)
        return 0;
    const int opened = m_port->Open(name);
    const std::string openedName = m_port->GetPortName();
    NoteOpenResult(openedName, opened != 0);
    if (opened) {
        StartWithEmptyRing();
        m_openNode = NodeOf(openedName);
    } else {
        ReportRefusals();
    }
    m_portList.Refresh();
    CComPort* entry = m_portList.FindPortAny(openedName);
    if (!entry)
        entry = &m_portList.AddPort(openedName);
    entry->SetConnected(opened != 0);
    return opened;
}

int CMainCom::ClosePort()
{
    m_portList.Refresh();
    if (!m_port)
        return 0;
    const std::string name = m_port->GetPortName();
    const int closed = m_port->Close();
    if (closed) {
        m_openNode.clear();
        if (CComPort* entry = m_portList.FindPortAny(name))
            entry->SetConnected(false);
        OnConnectionEnded();
    }
    return closed;
}

void CMainCom::OnConnectionEnded()
{
    if (m_ring)
        m_ring->Clear();
}

void CMainCom::StartWithEmptyRing()
{
    // An unfinished line of an earlier connection would be glued to the
    // first line of this one.
    if (m_ring)
        m_ring->Clear();
}

bool CMainCom::IsPortOpen() const
{
    return m_port && m_port->IsOpen();
}

int CMainCom::GetPortNumber() const
{
    return m_port ? m_port->GetPortNumber() : 0;
}

const char* CMainCom::GetPortName() const
{
    return m_port ? m_port->GetPortName().c_str() : nullptr;
}

void CMainCom::OnReadFailure(int error)
{
    if (error == 0 || error == EAGAIN || error == EINTR)
        return;
    if (CSerComm::IsPortGone(error)) {
        // The adapter was pulled out (or the other end of a pty closed): as a removal.
        ClosePort();
        m_portList.NotifyWindows(0, 0);
        return;
    }
    const std::string text = std::strerror(error);
    if (text.empty() || !m_window)
        return;
    const std::string name = m_port->GetPortName();
    ClosePort();
    // No message box inside the tick: it is shown when the tick is over.
    Report(text + " [Port: " + name + "]", MB_ICONHAND);
}

int CMainCom::Read(char* buffer, unsigned& count)
{
    if (!m_port || !m_port->IsOpen())
        return 0;
    if (m_port->Read(buffer, count))
        return 1;
    OnReadFailure(m_port->GetLastError());
    return 0;
}

int CMainCom::GetLastReadCount() const
{
    return m_port ? m_port->GetLastReadCount() : 0;
}

int CMainCom::ReadByte()
{
    if (!m_port)
        return 0xFF00;
    const int value = m_port->ReadChar();
    if (!(value & 0xFF00))
        return value;
    if (m_port->IsOpen())
        OnReadFailure(m_port->GetLastError());
    return value;
}

bool CMainCom::WaitForBytes(int ms)
{
    return m_port && m_port->WaitForInput(ms);
}

int CMainCom::GetBytesAvailable()
{
    return m_port ? m_port->GetBytesAvailable(1024) : 0;
}

int CMainCom::Send(const void* bytes, int length, int delayMs)
{
    if (!m_port || length < 0)
        return 0;
    if (delayMs == 0)
        return m_port->WriteCount(bytes, static_cast<unsigned>(length));
    int result = 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length; ++i) {
        SleepMs(delayMs);
        result = m_port->WriteByte(p[i]);
        SleepMs(delayMs);
    }
    return result;
}

int CMainCom::SendByte(unsigned char byte)
{
    return m_port ? m_port->WriteByte(byte) : 0;
}

BOOL CMainCom::OnDeviceChange(WPARAM event, LPARAM data)
{
    if (data == 0)
        return TRUE;
    return OnDeviceChange(event, *reinterpret_cast<const CPortChange*>(data));
}

BOOL CMainCom::OnDeviceChange(WPARAM event, const CPortChange& change)
{
    if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || !m_port)
        return TRUE;
    const bool automatic = m_port->GetPortNumber() <= 0;
    const std::string configured = m_port->GetPortName();

    if (change.deviceType == DBT_DEVTYP_PORT) {
        if (event == DBT_DEVICEARRIVAL) {
            if (!IsPortOpen()) {
                if (automatic)
                    OpenPort(change.name.c_str());
                else if (change.name == configured || (!NodeOf(configured).empty() && NodeOf(configured) == NodeOf(change.name)))
                    OpenPort(configured.c_str());
            }
        } else {
            // Plugged in again, a port that was refused is told about again.
            m_refused.erase(change.name);
            if (IsOpenPortName(change.name))
                ClosePort();
        }
        m_portList.NotifyWindows(0, 0);
        return TRUE;
    }

    if (change.deviceType != DBT_DEVTYP_DEVICEINTERFACE)
        return TRUE;
    const bool maker = IsMakerUsbAdapter(change.vendorId, change.productId);
    if (event == DBT_DEVICEARRIVAL) {
        if (!maker)
            return TRUE;
        if (!IsPortOpen()) {
            m_portList.Refresh();
            // The USB device comes before its tty; the port event that follows
            // opens the port when the tty is not there yet.
            if (!automatic) {
                CComPort* entry = m_portList.FindPortAny(configured);
                if (entry && ::strcasecmp(entry->GetDevicePath().c_str(), change.name.c_str()) == 0)
                    OpenPort(configured.c_str());
            } else if (CComPort* entry = m_portList.FindByDevicePath(change.name)) {
                OpenPort(entry->GetPortName().c_str());
            }
        }
        m_portList.NotifyWindows(1, 0);
        return TRUE;
    }
    if (IsPortOpen()) {
        CComPort* entry = m_portList.FindPortAny(m_port->GetPortName());
        if ((entry && ::strcasecmp(entry->GetDevicePath().c_str(), change.name.c_str()) == 0) ||
            m_port->GetPortName() == change.name)
            ClosePort();
        m_portList.NotifyWindows(1, 0);
    } else if (maker) {
        m_portList.NotifyWindows(1, 0);
    }
    return TRUE;
}
