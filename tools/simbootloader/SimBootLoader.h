#pragma once
// A device in its boot loader behind a pseudo-terminal (the simdevice pty):
// the program opens SlavePath() as its serial port and updates the device's
// firmware. With a baud rate set, every byte takes the time it would take on
// a line of that speed in both directions, and the device works through what
// it received byte by byte, as a real one does.
#include "BootLoaderDevice.h"
#include "SimDevice.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kvsim {

class SimBootLoader
{
public:
    SimBootLoader(BootRow row, BootFaults faults = {}, std::string banner = std::string());
    ~SimBootLoader();
    SimBootLoader(const SimBootLoader&) = delete;
    SimBootLoader& operator=(const SimBootLoader&) = delete;

    bool IsValid() const { return m_port.IsValid(); }
    const std::string& SlavePath() const { return m_port.SlavePath(); }
    // 0: no pacing.
    void SetBaud(int baud);

    // Powers the device (rows without a wake character): banner and 'H'.
    void PowerOn();
    // Closes the line as a pulled adapter would.
    void HangUp();
    bool IsHungUp() const;

    // Runs f on the device under its lock (reads of flash, log, counters).
    void Inspect(const std::function<void(const BootLoaderDevice&)>& f) const;
    // Waits until pred(device) holds or the timeout passed; the last answer.
    bool WaitFor(const std::function<bool(const BootLoaderDevice&)>& pred, int timeoutMs) const;
    // Bytes both ways as the line carried them.
    std::size_t WireBytes() const;

private:
    using Clock = std::chrono::steady_clock;
    // When the line is free again after `bytes` more (under the lock).
    Clock::time_point LineTime(std::size_t bytes);
    void WatchHangUp();

    SimDevice m_port;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    BootLoaderDevice m_device;
    int m_baud = 0;
    Clock::time_point m_lineFree{};
    std::size_t m_wireBytes = 0;
    bool m_hangUpWanted = false;
    bool m_hungUp = false;
    bool m_stopping = false;
    std::thread m_watcher;
};

} // namespace kvsim
