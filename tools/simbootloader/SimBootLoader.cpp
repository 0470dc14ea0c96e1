#include "SimBootLoader.h"

#include <chrono>

namespace kvsim {

SimBootLoader::SimBootLoader(BootRow row, BootFaults faults, std::string banner)
    : m_device(row, faults, std::move(banner))
{
    m_port.SetResponder([this](unsigned char byte) {
        std::string answer;
        Clock::time_point answered{};
        {
            std::lock_guard lock(m_mutex);
            if (m_hungUp)
                return std::string();
            // The byte was on the line until its last bit arrived; an answer
            // follows it and takes its own time.
            const Clock::time_point received = LineTime(1);
            answer = m_device.Receive(byte);
            m_wireBytes += 1 + answer.size();
            if (m_device.WantsHangUp())
                m_hangUpWanted = true;
            answered = answer.empty() ? received : LineTime(answer.size());
        }
        m_changed.notify_all();
        if (!answer.empty())
            std::this_thread::sleep_until(answered);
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

SimBootLoader::Clock::time_point SimBootLoader::LineTime(std::size_t bytes)
{
    const auto now = Clock::now();
    if (m_baud <= 0)
        return now;
    // Ten bits a byte: start, eight data bits, stop. Bytes queue up behind
    // the ones still on the line; the schedule is kept in points of time, so
    // a late wake-up of this thread adds no time to the line itself.
    if (m_lineFree < now)
        m_lineFree = now;
    m_lineFree += std::chrono::nanoseconds(10'000'000'000LL / m_baud) * static_cast<long long>(bytes);
    return m_lineFree;
}

void SimBootLoader::PowerOn()
{
    std::string text;
    Clock::time_point sent{};
    {
        std::lock_guard lock(m_mutex);
        text = m_device.PowerOn();
        m_wireBytes += text.size();
        sent = LineTime(text.size());
    }
    m_changed.notify_all();
    std::this_thread::sleep_until(sent);
    m_port.Send(text);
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
