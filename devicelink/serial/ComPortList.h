#pragma once
// The inventory of the machine's serial ports, read from sysfs
// (<sysfs>/class/tty): every tty with a device behind it, named by its device
// path (/dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0 ...). Entry 0 is always
// "Automatic" (port name "auto", number 0); the others are numbered 1 on in
// the order of their device paths, and that number is the "port number" of
// the rest of the program. A USB port carries its USB device's sysfs path
// (the "device path", which plug events name) and vendor and product ids; its
// friendly name is the product name followed by the device path in brackets.
#include <string>
#include <vector>

class CWnd;

class CComPort
{
public:
    // Interface flags.
    static constexpr unsigned kActive = 0x1;
    static constexpr unsigned kRemoved = 0x4;

    CComPort() = default;
    CComPort(const char* friendlyName, const char* portName, int portNumber, unsigned flags);

    const std::string& GetDevicePath() const { return m_devicePath; }
    void SetDevicePath(const std::string& path) { m_devicePath = path; }
    const std::string& GetFriendlyName() const { return m_friendlyName; }
    void SetFriendlyName(const std::string& name) { m_friendlyName = name; }
    const std::string& GetPortName() const { return m_portName; }
    void SetPortName(const std::string& name) { m_portName = name; }
    int GetPortNumber() const { return m_portNumber; }
    void SetPortNumber(int number) { m_portNumber = number; }
    unsigned GetInterfaceFlags() const { return m_flags; }
    bool IsConnected() const { return m_connected != 0; }
    void SetConnected(bool on) { m_connected = on ? 1 : 0; }
    unsigned GetVendorId() const { return m_vendorId; }
    unsigned GetProductId() const { return m_productId; }
    void SetUsbIds(unsigned vendor, unsigned product) { m_vendorId = vendor; m_productId = product; }

private:
    std::string m_devicePath;
    std::string m_friendlyName;
    std::string m_portName;
    int m_connected = 0;
    unsigned m_flags = 0;
    int m_portNumber = 0;
    unsigned m_vendorId = 0;
    unsigned m_productId = 0;
};

class CComPortList
{
public:
    CComPortList();

    // Where sysfs and the device nodes are ("/sys", "/dev"); tests point them
    // at a prepared tree.
    void SetRoots(const std::string& sysRoot, const std::string& devRoot);
    const std::string& GetSysRoot() const { return m_sysRoot; }
    const std::string& GetDevRoot() const { return m_devRoot; }

    void Reset();
    // Reset, then read the ports from sysfs; a port marked connected keeps
    // its mark (and its entry, where sysfs does not list it).
    void Refresh();

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CComPort& operator[](int index) { return m_entries[static_cast<std::size_t>(index)]; }
    const CComPort& operator[](int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    // The one entry whose port name equals name (or names the same device node,
    // as a /dev/serial/by-id link does) with at least minFlags (-1: any), or
    // whose device path equals name ignoring case; null when none or several.
    CComPort* FindPort(const std::string& name, long long minFlags);
    CComPort* FindPortAny(const std::string& name) { return FindPort(name, -1); }
    CComPort* FindByNumber(int number);
    // The entry that belongs to a USB device (its sysfs path), or null.
    CComPort* FindByDevicePath(const std::string& devicePath);
    const std::string& GetFriendlyNameOf(int number);
    // Adds a port that the inventory does not list (a configured pty, say)
    // with the following free number, active when its device node exists;
    // returns it.
    CComPort& AddPort(const std::string& portName);

    void RegisterWindow(CWnd* window);
    void UnregisterWindow(CWnd* window);
    // Posts WM_USER+1 with the two values to every registered window.
    void NotifyWindows(unsigned long long wParam, long long lParam);

private:
    void Enumerate();

    std::vector<CComPort> m_entries;
    std::vector<CWnd*> m_windows;
    std::string m_work;
    std::string m_sysRoot = "/sys";
    std::string m_devRoot = "/dev";
};
