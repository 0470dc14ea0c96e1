/*
 * Supplies plug and unplug events for serial ports through one of two sources behind CPortMonitor,
 * and each source hands its handler a WPARAM event code plus a CPortChange. The rescan source
 * keeps the set of port names the inventory listed last. On each QTimer tick it compares that set
 * with a fresh inventory, reporting removals before arrivals. The udev source opens a netlink
 * monitor filtered to tty devices and usb_device entries, watches its descriptor with a
 * QSocketNotifier, and turns each add or remove into one event. CreatePortMonitor prefers udev
 * only for the real /sys root; Start must run before any event arrives, and Stop releases
 * everything and drops the handler.
 */
#include "ComPortListMonitor.h"

#include <QSocketNotifier>
#include <QTimer>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <utility>

#ifdef KV_HAVE_UDEV
#include <libudev.h>
#endif

// ---- rescan ----

namespace {
// The port names the inventory lists now ("Automatic" left out).
std::set<std::string> ListedPorts(const std::string& sysRoot, const std::string& devRoot)
{
    // Builds a throwaway inventory under the given roots on every call, so nothing from an earlier
    // scan leaks in; the std::set orders the names and drops duplicates, which the comparison in
    // Rescan relies on.
    CComPortList list;
    list.SetRoots(sysRoot, devRoot);
    list.Refresh();
    std::set<std::string> names;
    for (int i = 1; i < list.GetCount(); ++i)
        names.insert(list[i].GetPortName());
    return names;
}
} // namespace

CRescanPortMonitor::CRescanPortMonitor(std::string sysRoot, std::string devRoot, int intervalMs)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)), m_interval(intervalMs)
{
}

CRescanPortMonitor::~CRescanPortMonitor()
{
    Stop();
}

bool CRescanPortMonitor::Start(Handler handler)
{
    m_handler = std::move(handler);
    // The baseline is taken at start, so ports already present never produce arrival events; only
    // later differences are reported.
    m_known = ListedPorts(m_sysRoot, m_devRoot);
    m_timer = std::make_unique<QTimer>();
    // The lambda captures this; destroying the timer in Stop or the destructor also drops this
    // connection, so no tick reaches a destroyed monitor.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Rescan(); });
    m_timer->start(m_interval);
    return true;
}

void CRescanPortMonitor::Stop()
{
    // Stopping keeps m_known, but the next Start rebuilds it anyway.
    m_timer.reset();
    m_handler = nullptr;
}

void CRescanPortMonitor::Rescan()
{
    const std::set<std::string> now = ListedPorts(m_sysRoot, m_devRoot);
    // The new set is stored before any handler runs, so the baseline advances even without a
    // handler. Example: before {A,B} and now {B,C} reports A removed, then C arrived.
    const std::set<std::string> before = std::exchange(m_known, now);
    if (!m_handler)
        return;
    for (const auto& name : before)
        if (!now.count(name))
            m_handler(DBT_DEVICEREMOVECOMPLETE, CPortChange{DBT_DEVTYP_PORT, name, 0, 0});
    for (const auto& name : now)
        if (!before.count(name))
            m_handler(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, name, 0, 0});
}

// ---- udev ----

#ifdef KV_HAVE_UDEV
namespace {
// Parses a hexadecimal id as udev reports it, so "067b" gives 0x67b; null text, or text from_chars
// cannot parse, leaves 0, which OnReadable treats as not found.
unsigned HexValue(const char* text)
{
    unsigned value = 0;
    if (text)
        std::from_chars(text, text + std::strlen(text), value, 16);
    return value;
}
} // namespace

CUdevPortMonitor::CUdevPortMonitor() = default;

CUdevPortMonitor::~CUdevPortMonitor()
{
    Stop();
}

bool CUdevPortMonitor::Start(Handler handler)
{
    // Stopping first lets a repeated Start release the previous context, monitor and notifier
    // before creating new ones.
    Stop();
    // Without a running udev daemon the monitor would stay silent.
    std::error_code ec;
    // The error_code overload keeps a failing check from throwing; an error reads as absent.
    if (!std::filesystem::exists("/run/udev/control", ec))
        return false;
    m_udev = udev_new();
    if (!m_udev)
        return false;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The steps short-circuit in order: the first failure skips the rest, and Stop releases
    // whatever was already created, since it checks each pointer.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        Stop();
        return false;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        Stop();
        return false;
    }
    // The handler is stored only after every step succeeded, so a refused Start leaves no handler
    // behind.
    m_handler = std::move(handler);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    return true;
}

void CUdevPortMonitor::Stop()
{
    // The notifier goes first so no OnReadable can run while the monitor is released, and the
    // monitor is unreferenced before the context it came from.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    m_monitor = nullptr;
    m_udev = nullptr;
    m_handler = nullptr;
}

void CUdevPortMonitor::OnReadable()
{
    udev_device* dev = udev_monitor_receive_device(m_monitor);
    if (!dev)
        return;
    const char* action = udev_device_get_action(dev);
    const char* subsystem = udev_device_get_subsystem(dev);
    const char* devpath = udev_device_get_devpath(dev);
    // Only "add" and "remove" map to events; any other action leaves event at 0, and the device is
    // dropped.
    WPARAM event = 0;
    if (action && std::strcmp(action, "add") == 0)
        event = DBT_DEVICEARRIVAL;
    else if (action && std::strcmp(action, "remove") == 0)
        event = DBT_DEVICEREMOVECOMPLETE;
    CPortChange change;
    bool wanted = event != 0 && subsystem && devpath;
    // tty devices become port events named by their /dev node; ttys under /devices/virtual/, or
    // with no node, are not reported.
    if (wanted && std::strcmp(subsystem, "tty") == 0) {
        const char* node = udev_device_get_devnode(dev);
        wanted = node && !std::strstr(devpath, "/devices/virtual/");
        change.deviceType = DBT_DEVTYP_PORT;
        change.name = node ? node : "";
    } else if (wanted) {
        const char* sys = udev_device_get_syspath(dev);
        change.deviceType = DBT_DEVTYP_DEVICEINTERFACE;
        change.name = sys ? sys : "";
        change.vendorId = HexValue(udev_device_get_property_value(dev, "ID_VENDOR_ID"));
        change.productId = HexValue(udev_device_get_property_value(dev, "ID_MODEL_ID"));
        // A zero from the ID_* property falls back to the idVendor or idProduct sysfs attribute.
        if (!change.vendorId)
            change.vendorId = HexValue(udev_device_get_sysattr_value(dev, "idVendor"));
        if (!change.productId)
            change.productId = HexValue(udev_device_get_sysattr_value(dev, "idProduct"));
    }
    // The device is released before the handler runs; every string taken from it has already been
    // copied into change.
    udev_device_unref(dev);
    if (wanted && m_handler)
        m_handler(event, change);
}
#endif

std::unique_ptr<CPortMonitor> CreatePortMonitor(const CComPortList& inventoryRoots)
{
#ifdef KV_HAVE_UDEV
    // Only the real /sys root gets udev, because other roots would not match what udev reports;
    // they get the rescan over those same roots.
    if (inventoryRoots.GetSysRoot() == "/sys") {
        auto udev = std::make_unique<CUdevPortMonitor>();
        // Started by the caller; a udev monitor that cannot start falls back.
        return udev;
    }
#endif
    return std::make_unique<CRescanPortMonitor>(inventoryRoots.GetSysRoot(), inventoryRoots.GetDevRoot());
}
