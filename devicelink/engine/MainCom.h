#pragma once
// The serial connection layer of the engine chain: the port object, the line
// ring, the inventory of serial ports, the read buffer and the plug and unplug
// events; connecting, opening, closing, reading and sending.
//
// Port names are device paths; "auto" in "CommPort"/"CommPort" selects the
// first inventory port that opens. Plug events arrive from udev, or from a
// rescan of the inventory where udev is missing (see ComPortListMonitor.h), as
// OnDeviceChange(DBT_DEVICEARRIVAL / DBT_DEVICEREMOVECOMPLETE, CPortChange*).
#include "ComPortList.h"
#include "MainTimer.h"

#include <map>
#include <memory>
#include <string>

class CSerComm;
class CSerFifo;
class CPortMonitor;

// Plug and unplug events, with the values the window library gives them.
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr int DBT_DEVTYP_PORT = 0x0003;
constexpr int DBT_DEVTYP_DEVICEINTERFACE = 0x0005;

// What arrived or went: a serial port (device type DBT_DEVTYP_PORT, name =
// its device path) or a USB device (DBT_DEVTYP_DEVICEINTERFACE, name = its
// sysfs path, with its vendor and product ids).
struct CPortChange
{
    int deviceType = DBT_DEVTYP_PORT;
    std::string name;
    unsigned vendorId = 0;
    unsigned productId = 0;
};

// The maker's USB serial adapters, by USB vendor and product id.
bool IsMakerUsbAdapter(unsigned vendorId, unsigned productId);

class CMainCom : public CMainTimer
{
public:
    static constexpr int kReadBufferSize = 16385;
    static constexpr int kRingSize = 131072;
    // The longest line taken from the ring, its end byte and the line feeds before
    // it counted: a device ending its lines with CR LF gets 4094 characters in.
    static constexpr int kLongestLine = 4096;

    CMainCom();
    ~CMainCom() override;

    // --- chain slots (in table order after CMainTimer's) ---
    int Stop(CWnd* window) override;
    // The port number opened (its place in the inventory, 1 on), or -1.
    virtual int Connect();
    virtual int OpenPort(const char* name);
    virtual int ClosePort();
    virtual void EchoAdminText(const std::string& text);
    virtual void EchoAdminTextA(const char* text);
    virtual void EchoText(const std::string& text);
    virtual void EchoTextA(const char* text);
    // The note that a received line too long was dropped, for the terminal (after
    // the line's end; afterLoneCr: that end was a CR the received text does not
    // follow with a line feed) and for the list (where the line would have stood).
    void EchoTerminalNote(const std::string& text, bool afterLoneCr);
    void EchoListNote(const std::string& text);
    // String-table forms of the narrow echoes.
    void EchoAdminTextId(UINT id);
    void EchoTextId(UINT id);

    // Starts the device notifications and timer 1; returns 0 (the Linux
    // notifications never fail: without udev the inventory is rescanned).
    int Start(CWnd* window, int interval);
    // Every WM_TIMER of the frame: the first connects, then the tick runs.
    void OnTimerTick();
    BOOL OnDeviceChange(WPARAM event, LPARAM data);
    BOOL OnDeviceChange(WPARAM event, const CPortChange& change);

    bool IsPortOpen() const;
    int GetPortNumber() const;
    // Null without a port object.
    const char* GetPortName() const;
    int Read(char* buffer, unsigned& count);
    int GetLastReadCount() const;
    int ReadByte();
    int GetBytesAvailable();
    // Waits at most ms for bytes at the port; true when there are some.
    bool WaitForBytes(int ms);
    int Send(const void* bytes, int length, int delayMs);
    int SendByte(unsigned char byte);

    // The last open of this port was refused for want of permission (the
    // status pane says so until it opens or fails otherwise).
    bool IsAccessDenied(const std::string& name) const;
    // The last open of this port was refused because another program holds
    // it (the status pane says "in use", as the port list does).
    bool IsInUseElsewhere(const std::string& name) const;

    CSerComm* GetSerComm() const { return m_port.get(); }
    CSerFifo* GetLineRing() const { return m_ring.get(); }
    CComPortList& GetPortList() { return m_portList; }
    char* GetReadBuffer() { return m_readBuffer.get(); }

    // Replaces the event source (tests inject one; null stops the events).
    void SetPortMonitor(std::unique_ptr<CPortMonitor> monitor);
    CPortMonitor* GetPortMonitor() const { return m_monitor.get(); }

    // The first-tick mark (process-wide, as the frame exists once).
    static bool FirstTickDone;

protected:
    // The port has closed (unplug, hang-up, a read failure, disconnect, or
    // before a reconnect). What the line ring still holds came from the
    // connection that ended; here it is dropped, the online engine first
    // dispatches its complete lines. Nothing of a new connection is read
    // before this has run.
    virtual void OnConnectionEnded();
    // A port just opened: its first byte goes into an empty ring.
    void StartWithEmptyRing();
    // The port went away or failed while reading: close it and tell the user.
    void OnReadFailure(int error);
    // Shows the read failure kept during the tick, once.
    void ShowPendingReport();
    // Same device node as the open port (by-id links, a node already gone).
    bool IsOpenPortName(const std::string& name) const;
    // Shows a report now, or once the tick is over when one runs.
    void Report(const std::string& text, UINT type);
    // Keeps what an open of `name` answered: a refusal for want of
    // permission, or because another program holds the port, is remembered
    // until the port opens or fails otherwise.
    void NoteOpenResult(const std::string& name, bool opened);
    // Tells the user about the refused ports that were not told yet: what
    // gives access, or that another program holds the port. Plug events
    // would otherwise say it again and again; a Connect asked for says it
    // again (Connect).
    void ReportRefusals();

    std::unique_ptr<CSerComm> m_port;
    std::unique_ptr<CSerFifo> m_ring;
    CComPortList m_portList;
    std::unique_ptr<CPortMonitor> m_monitor;
    std::unique_ptr<char[]> m_readBuffer;
    std::string m_openNode;   // the device node the open port resolved to
    // A read error found during the tick is shown once the tick has ended.
    bool m_inTick = false;
    std::string m_pendingReport;
    UINT m_pendingReportType = 0;
    // Ports whose last open was refused (the error: no access or in use),
    // and whether the user was told.
    struct Refusal
    {
        int error = 0;
        bool told = false;
    };
    std::map<std::string, Refusal> m_refused;
};
