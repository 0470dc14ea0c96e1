/*
 * Builds the list of serial ports by walking the tty entries under the sysfs root, keeping those
 * with a device behind them that are not serial-core ports of type 0, naming each by its node
 * under the device root and, where a USB device sits above it, by that device's sysfs path, ids
 * and product name. Reset puts the Automatic entry first; enumerated ports follow sorted by name
 * and numbered from 1, and AddPort appends others after the highest number. Lookups return
 * pointers into the vector, which Reset, Refresh and AddPort can invalidate.
 */
#include "ComPortList.h"

#include "Window.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

// Only the first line, without trailing CR, LF or spaces; a missing or unreadable file gives an
// empty string.
std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (in)
        std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

unsigned ReadHex(const fs::path& file)
{
    const std::string text = ReadLine(file);
    unsigned value = 0;
    // Parsed as hex: "1a2b" gives 6699; text that does not parse leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

// ttyUSB2 before ttyUSB10: the name part, then the number behind it.
bool NaturalLess(const std::string& a, const std::string& b)
{
    // Splits off the trailing digits: "ttyUSB10" gives ("ttyUSB", 10); a name with no digits gives
    // 0.
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        unsigned long long n = 0;
        std::from_chars(s.data() + i, s.data() + s.size(), n);
        return std::make_pair(s.substr(0, i), i < s.size() ? n : 0ULL);
    };
    const auto sa = split(a), sb = split(b);
    if (sa.first != sb.first)
        return sa.first < sb.first;
    if (sa.second != sb.second)
        return sa.second < sb.second;
    // Equal prefix and number, as "ttyS" and "ttyS0", fall back to plain string order.
    return a < b;
}

std::string Canonical(const std::string& path)
{
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    // An unresolvable path, such as a missing node, gives an empty string.
    return ec ? std::string() : p.string();
}

} // namespace

CComPort::CComPort(const char* friendlyName, const char* portName, int portNumber, unsigned flags)
    : m_friendlyName(friendlyName ? friendlyName : ""),
      m_portName(portName ? portName : ""),
      m_flags(flags),
      m_portNumber(portNumber)
{
}

CComPortList::CComPortList()
{
    Reset();
}

void CComPortList::SetRoots(const std::string& sysRoot, const std::string& devRoot)
{
    m_sysRoot = sysRoot;
    m_devRoot = devRoot;
}

void CComPortList::Reset()
{
    m_work.clear();
    m_entries.clear();
    // The Automatic entry takes number 0, which no enumerated or added port gets.
    m_entries.emplace_back("Automatic", "auto", 0, 0u);
}

void CComPortList::Refresh()
{
    // A new reading must not forget the port the program holds open: the
    // status pane and the port page tell "connected" by its mark, and a held
    // port that sysfs does not list (a pty) would otherwise drop out.
    std::vector<std::string> held;
    // Starts at 1, past the Automatic entry.
    for (std::size_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i].IsConnected())
            held.push_back(m_entries[i].GetPortName());
    Reset();
    Enumerate();
    for (const std::string& name : held) {
        // A held port found again gets its mark back; one no longer listed is added as a new
        // entry.
        CComPort* entry = FindPortAny(name);
        (entry ? *entry : AddPort(name)).SetConnected(true);
    }
}

void CComPortList::Enumerate()
{
    const fs::path ttyDir = fs::path(m_sysRoot) / "class" / "tty";
    std::error_code ec;
    // Empty when the sysfs root cannot be resolved; the walk below is then not bounded by it.
    const fs::path sysTop = fs::canonical(m_sysRoot, ec);
    ec.clear();
    std::vector<CComPort> found;
    // Errors are taken as codes, so an unreadable directory ends the listing without throwing.
    for (fs::directory_iterator it(ttyDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::path base = it->path();
        std::error_code e2;
        // Virtual terminals and ptys have no device behind them.
        if (!fs::exists(base / "device", e2))
            continue;
        // A serial-core port without a UART behind it reports type 0.
        if (fs::exists(base / "type", e2) && ReadLine(base / "type") == "0")
            continue;
        const std::string devPath = (fs::path(m_devRoot) / name).string();
        CComPort port(nullptr, devPath.c_str(), 0, CComPort::kActive);
        std::string product;
        std::error_code e3;
        const fs::path device = fs::canonical(base / "device", e3);
        const fs::path self = fs::canonical(base, e2);
        // Without a USB device above it, a port's device path is the tty's own sysfs path.
        std::string devicePath = e2 ? base.string() : self.string();
        // Walks up from the device towards the root and stops at the first directory with both USB
        // ids, or on leaving the sysfs tree.
        for (fs::path p = device; !device.empty() && !p.empty() && p != p.root_path(); p = p.parent_path()) {
            if (!sysTop.empty() && p.string().rfind(sysTop.string(), 0) != 0)
                break;
            if (fs::exists(p / "idVendor", e2) && fs::exists(p / "idProduct", e2)) {
                port.SetUsbIds(ReadHex(p / "idVendor"), ReadHex(p / "idProduct"));
                product = ReadLine(p / "product");
                devicePath = p.string();
                break;
            }
        }
        port.SetDevicePath(devicePath);
        // For example "USB Serial (/dev/ttyUSB0)", or "ttyS0 (/dev/ttyS0)" when no product name
        // was read.
        port.SetFriendlyName((product.empty() ? name : product) + " (" + devPath + ")");
        found.push_back(port);
    }
    std::sort(found.begin(), found.end(),
              [](const CComPort& a, const CComPort& b) { return NaturalLess(a.GetPortName(), b.GetPortName()); });
    // Numbers are given after sorting, so they follow the natural order of the node names.
    int number = 1;
    for (auto& port : found) {
        port.SetPortNumber(number++);
        m_entries.push_back(std::move(port));
    }
}

CComPort* CComPortList::FindPort(const std::string& name, long long minFlags)
{
    // An empty name matches nothing.
    if (name.empty())
        return nullptr;
    std::string canonicalName;
    bool canonicalDone = false;
    CComPort* match = nullptr;
    int count = 0;
    for (auto& entry : m_entries) {
        bool hit = false;
        if (entry.GetPortName() == name)
            hit = minFlags < 0 || entry.GetInterfaceFlags() >= static_cast<unsigned long long>(minFlags);
        else if (!entry.GetDevicePath().empty() && ::strcasecmp(entry.GetDevicePath().c_str(), name.c_str()) == 0)
            hit = true;
        else if (entry.GetPortNumber() > 0 && name.front() == '/') {
            // A /dev/serial/by-id link names the same node as the inventory's path.
            if (!canonicalDone) {
                canonicalName = Canonical(name);
                canonicalDone = true;
            }
            hit = !canonicalName.empty() && canonicalName == Canonical(entry.GetPortName()) &&
                  (minFlags < 0 || entry.GetInterfaceFlags() >= static_cast<unsigned long long>(minFlags));
        }
        if (hit) {
            ++count;
            match = &entry;
        }
    }
    // Two entries that both match, say by port name and by device path, give null rather than
    // either.
    return count == 1 ? match : nullptr;
}

CComPort* CComPortList::FindByNumber(int number)
{
    for (auto& entry : m_entries)
        if (entry.GetPortNumber() == number)
            return &entry;
    return nullptr;
}

CComPort* CComPortList::FindByDevicePath(const std::string& devicePath)
{
    if (devicePath.empty())
        return nullptr;
    for (auto& entry : m_entries)
        if (!entry.GetDevicePath().empty() && ::strcasecmp(entry.GetDevicePath().c_str(), devicePath.c_str()) == 0)
            return &entry;
    return nullptr;
}

const std::string& CComPortList::GetFriendlyNameOf(int number)
{
    const CComPort* entry = FindByNumber(number);
    // The name is copied into m_work, so the reference holds until the next call.
    m_work = entry ? entry->GetFriendlyName() : std::string();
    return m_work;
}

CComPort& CComPortList::AddPort(const std::string& portName)
{
    // One past the highest number in use: entries up to 3 give 4, the Automatic entry alone gives
    // 1.
    int number = 0;
    for (const auto& entry : m_entries)
        number = std::max(number, entry.GetPortNumber());
    // The device is there (the inventory lists no pseudo-terminal, yet it is
    // a port like any other): a port the user disconnects is disconnected,
    // not missing.
    std::error_code ec;
    const unsigned flags = fs::exists(portName, ec) ? CComPort::kActive : 0u;
    m_entries.emplace_back(portName.c_str(), portName.c_str(), number + 1, flags);
    return m_entries.back();
}

void CComPortList::RegisterWindow(CWnd* window)
{
    // Null and already listed windows are ignored, so each window is posted once.
    if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
        m_windows.push_back(window);
}

void CComPortList::UnregisterWindow(CWnd* window)
{
    // Removes every occurrence; an unregistered window is no error.
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
}

void CComPortList::NotifyWindows(unsigned long long wParam, long long lParam)
{
    // Posted, not sent: the windows handle it later, after this returns.
    for (CWnd* window : m_windows)
        window->PostMessage(WM_USER + 1, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}
