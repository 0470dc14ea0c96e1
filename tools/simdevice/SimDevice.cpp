/*
 * Runs the master side of a pseudo-terminal on a reader thread. The thread records each byte the
 * program writes to the slave, with its arrival time, and passes it to an optional responder whose
 * answers are written back. The received bytes, the responder and the marker counts share one
 * mutex, and the condition variable wakes WaitForBytes and WaitForWritten after each read. HangUp
 * stops the thread through a self-pipe before closing the master, and the destructor calls it
 * first.
 */
#include "SimDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kvsim {

namespace {

// A byte no command of a device's protocol is, written to mark a point in
// what the program sent.
constexpr unsigned char kMarker = 0xFE;

// Turns the recorded bytes into one string, one char per byte, dropping the times.
std::string TextOf(const std::vector<SimDevice::Received>& received)
{
    std::string text;
    text.reserve(received.size());
    for (const auto& r : received)
        text += static_cast<char>(r.byte);
    return text;
}

} // namespace

SimDevice::SimDevice()
{
    char name[256] = {};
    // On failure both descriptors stay -1, so IsValid reports false and no reader thread is
    // started.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The pipe's read end is polled next to the master, so HangUp can end the reader's otherwise
    // endless poll.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
        return;
    }
    m_reader = std::thread([this] { ReaderLoop(); });
}

SimDevice::~SimDevice()
{
    HangUp();
    if (m_slave >= 0)
        ::close(m_slave);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void SimDevice::HangUp()
{
    // The join must come before closing the master, so the thread never polls a closed or reused
    // descriptor.
    if (m_reader.joinable()) {
        const char c = 'q';
        (void)!::write(m_wake[1], &c, 1);
        m_reader.join();
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

bool SimDevice::Send(std::string_view bytes)
{
    std::size_t done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t r = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (r > 0) {
            done += static_cast<std::size_t>(r);
        } else if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_master, POLLOUT, 0};
            // Gives up after two seconds without room to write.
            if (::poll(&p, 1, 2000) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return done == bytes.size();
}

void SimDevice::SetResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void SimDevice::ReaderLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A byte in the wake pipe ends the loop ahead of any pending input.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN)) {
            // Nobody holds the slave open right now (POLLHUP): wait a little.
            ::poll(&fds[1], 1, 5);
            if (fds[1].revents)
                return;
            continue;
        }
        unsigned char buf[512];
        const ssize_t r = ::read(m_master, buf, sizeof buf);
        if (r <= 0)
            continue;
        const auto now = Clock::now();
        std::string answer;
        Responder responder;
        std::string bytes;
        {
            std::lock_guard lock(m_mutex);
            for (ssize_t i = 0; i < r; ++i) {
                // Drops only as many 0xFE bytes as markers are still expected. With one marker
                // sent and none seen, the first 0xFE is skipped and a later one is recorded.
                if (buf[i] == kMarker && m_markersSeen < m_markersSent) {
                    ++m_markersSeen;
                    continue;
                }
                m_received.push_back({buf[i], now});
                bytes += static_cast<char>(buf[i]);
            }
            // The responder is copied under the lock and called after it is released, so its calls
            // and the Send of the answer never hold the mutex.
            responder = m_responder;
        }
        m_cv.notify_all();
        if (responder)
            for (const char c : bytes)
                answer += responder(static_cast<unsigned char>(c));
        if (!answer.empty())
            Send(answer);
    }
}

std::string SimDevice::WaitForBytes(std::size_t count, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns what has arrived even when the timeout passes first, so callers check the length
    // themselves.
    m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
    return TextOf(m_received);
}

std::vector<SimDevice::Received> SimDevice::ReceivedWithTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::string SimDevice::ReceivedText() const
{
    std::lock_guard lock(m_mutex);
    return TextOf(m_received);
}

void SimDevice::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

bool SimDevice::WaitForWritten(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (m_slave < 0 || m_master < 0)
        return false;
    // Each call waits for its own count: a second call needs markersSeen to reach 2.
    const int wanted = ++m_markersSent;
    lock.unlock();
    // The program's bytes and the marker share the line's queue, in the
    // order they were written.
    if (::write(m_slave, &kMarker, 1) != 1)
        return false;
    lock.lock();
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_markersSeen >= wanted; });
}

} // namespace kvsim
