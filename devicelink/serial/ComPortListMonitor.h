#pragma once
// Where plug and unplug events of serial ports come from. With libudev
// (KV_HAVE_UDEV) a udev monitor for the tty and usb subsystems is watched on
// the UI thread; without it, or where udev does not answer (containers, CI),
// the inventory is rescanned every two seconds and differences become events.
// When neither works the program still runs, only without plug events.
#include "MainCom.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class QTimer;
class QSocketNotifier;

class CPortMonitor
{
public:
    using Handler = std::function<void(WPARAM event, const CPortChange& change)>;
    virtual ~CPortMonitor() = default;
    // Starts delivering events to handler on the UI thread; false when this
    // source cannot work here.
    virtual bool Start(Handler handler) = 0;
    virtual void Stop() = 0;
    virtual const char* Kind() const = 0;
};

// The preferred source for this inventory: udev for the real /sys where
// libudev is linked, else the rescan. The caller falls back to the rescan
// when Start() refuses.
std::unique_ptr<CPortMonitor> CreatePortMonitor(const CComPortList& inventoryRoots);

// Rescan fallback: compares the device paths of two inventories.
class CRescanPortMonitor : public CPortMonitor
{
public:
    CRescanPortMonitor(std::string sysRoot, std::string devRoot, int intervalMs = 2000);
    ~CRescanPortMonitor() override;
    bool Start(Handler handler) override;
    void Stop() override;
    const char* Kind() const override { return "rescan"; }
    // One comparison now (the timer calls it; tests call it directly).
    void Rescan();

private:
    std::string m_sysRoot, m_devRoot;
    int m_interval;
    Handler m_handler;
    std::set<std::string> m_known;
    std::unique_ptr<QTimer> m_timer;
};

#ifdef KV_HAVE_UDEV
class CUdevPortMonitor : public CPortMonitor
{
public:
    CUdevPortMonitor();
    ~CUdevPortMonitor() override;
    bool Start(Handler handler) override;
    void Stop() override;
    const char* Kind() const override { return "udev"; }

private:
    void OnReadable();
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Handler m_handler;
};
#endif

// A source that delivers only what a test injects.
class CInjectedPortMonitor : public CPortMonitor
{
public:
    bool Start(Handler handler) override { m_handler = std::move(handler); return true; }
    void Stop() override { m_handler = nullptr; }
    const char* Kind() const override { return "injected"; }
    void Inject(WPARAM event, const CPortChange& change) { if (m_handler) m_handler(event, change); }

private:
    Handler m_handler;
};
