#include "SimBootLoader.h"

#include <chrono>

namespace kvsim {

SimBootLoader::SimBootLoader(BootRow row, BootFaults faults, std::string banner)
    : m_device(row, faults, std::move(banner))
{
    m_port.SetResponder([this](unsigned char byte) {
        // The byte took its time on the line before the device could see it.
        Pace(1);
        std::string answer;
        {
            std::lock_guard lock(m_mutex);
            if (m_hungUp)
                return std::string();
            answer = m_device.Receive(byte);
            m_wireBytes += 1 + answer.size();
            if (m_device.WantsHangUp())
                m_hangUpWanted = true;
        }
        m_changed.notify_all();
        // The answer's own time on the line.
        Pace(answer.size());
        return answer;
    });
    // The reader thread cannot close the line it reads: a watcher does.
    m_watcher = std::thread([this] { WatchHangUp(); });
}

SimBootLoader::~SimBootLoader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_watcher.join();
    m_port.HangUp();
}

void SimBootLoader::SetBaud(int baud)
{
    std::lock_guard lock(m_mutex);
    m_baud = baud;
}

void SimBootLoader::Pace(std::size_t bytes) const
{
    int baud = 0;
    {
        std::lock_guard lock(m_mutex);
        baud = m_baud;
    }
    if (baud <= 0 || bytes == 0)
        return;
    // Ten bits a byte: start, eight data bits, stop.
    std::this_thread::sleep_for(std::chrono::microseconds(bytes * 10'000'000ULL / static_cast<unsigned>(baud)));
}

void SimBootLoader::PowerOn()
{
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        text = m_device.PowerOn();
        m_wireBytes += text.size();
    }
    m_changed.notify_all();
    for (char c : text) {
        Pace(1);
        m_port.Send(std::string(1, c));
    }
}

void SimBootLoader::HangUp()
{
    {
        std::lock_guard lock(m_mutex);
        m_hangUpWanted = true;
    }
    m_changed.notify_all();
    WaitFor([this](const BootLoaderDevice&) { return m_hungUp; }, 5000);
}

bool SimBootLoader::IsHungUp() const
{
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void SimBootLoader::WatchHangUp()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_hangUpWanted || m_stopping; });
    if (m_stopping)
        return;
    lock.unlock();
    m_port.HangUp();
    lock.lock();
    m_hungUp = true;
    lock.unlock();
    m_changed.notify_all();
}

void SimBootLoader::Inspect(const std::function<void(const BootLoaderDevice&)>& f) const
{
    std::lock_guard lock(m_mutex);
    f(m_device);
}

bool SimBootLoader::WaitFor(const std::function<bool(const BootLoaderDevice&)>& pred, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_device); });
}

std::size_t SimBootLoader::WireBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_wireBytes;
}

} // namespace kvsim
