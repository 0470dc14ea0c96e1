/*
 * Drives a POSIX serial port behind CSerComm. It opens a path exclusively, applies raw line
 * settings parsed from a settings text, reads and writes without blocking, and restores the saved
 * terminal attributes on close. A background thread polls the port and an eventfd; when bytes
 * arrive it calls the tick sink so the UI can read. m_tickPending, guarded by m_mutex and m_cv,
 * keeps at most one tick outstanding until a read acknowledges it. Configure restarts the thread
 * after each successful setup, Close and the destructor stop it, and a hang-up the thread sees
 * sets m_hangUp, which the read methods turn into EIO.
 */
#include "SerComm.h"

#include "FieldScan.h"
#include "SerCommBaud.h"
#include "SerialPortAccess.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

void DebugOut(const std::string& text)
{
    if (!text.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
}

// A zero timeout makes this an instant check for hang-up, error or invalid descriptor; a failing
// poll counts as no hang-up.
bool PollHangUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The UI's wake-up is acknowledged once a read has taken the bytes, whichever
// way the read ends: the event thread then wakes the UI only for bytes that
// arrive after it. Acknowledged before the read, a wake-up could be posted for
// bytes the read was about to take, and the tick it runs would find nothing.
class AcknowledgeAfterRead
{
public:
    explicit AcknowledgeAfterRead(CSerComm& port) : m_port(port) {}
    ~AcknowledgeAfterRead() { m_port.AcknowledgeTick(); }
    AcknowledgeAfterRead(const AcknowledgeAfterRead&) = delete;
    AcknowledgeAfterRead& operator=(const AcknowledgeAfterRead&) = delete;

private:
    CSerComm& m_port;
};

} // namespace

bool CSerComm::IsPortGone(int error)
{
    return kvserial::IsPortGone(error);
}

CSerComm::CSerComm()
{
    LoadPortName();
    // A stored name other than empty or "auto" counts as a chosen port (number 1); number 0 means
    // automatic in GetPortNameOrAuto.
    m_portNumber = (m_portName.empty() || m_portName == "auto") ? 0 : 1;
    m_settings = kDefaultSettings;
}

CSerComm::~CSerComm()
{
    if (IsOpen())
        Close();
    StopEventThread();
}

std::string CSerComm::GetPortNameOrAuto() const
{
    return m_portNumber <= 0 ? std::string("auto") : m_portName;
}

void CSerComm::SetPortName(const std::string& name)
{
    // Names longer than kMaxPortName are cut, not refused.
    m_portName = name.substr(0, kMaxPortName);
}

unsigned CSerComm::WriteTimeoutMs(unsigned length) const
{
    // Example: at 9600 baud 19200/9600 gives 2 ms per byte, so 100 bytes allow 200 + 5000 = 5200
    // ms; rates above 19200 give 0 per byte by integer division, leaving the 5000 ms floor.
    const unsigned perByte = m_baudRate > 0 ? 19200u / static_cast<unsigned>(m_baudRate) : 0u;
    return perByte * length + 5000u;
}

CSerComm::LineSettings CSerComm::ParseSettings(const std::string& text)
{
    LineSettings s;
    // Each buffer has room for its conversion width plus a terminator: %5s into 6, %3s into 4 and
    // %8s into 9.
    char parity[6] = "None";
    char stop[4] = "1";
    char flow[9] = "None";
    // Fields after the first mismatch keep their defaults.
    const int fields = ScanFields(text, "%d %1d %5s %3s %8s", s.baud, s.dataBits, parity, stop, flow);
    // A negative scan result is clamped to 0, which ApplyLineSettings reads as no usable
    // definition.
    s.fieldsConverted = std::max(fields, 0);
    // Only the upper-cased first letter of the parity word is kept, so "even" and "Even" both give
    // 'E'.
    s.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parity[0])));
    s.stop = stop;
    s.flow = flow;
    return s;
}

int CSerComm::OpenPath(const std::string& path, int& error) const
{
    return kvserial::OpenExclusive(path, error);
}

int CSerComm::Open(const char* name, int probe)
{
    // A real open (probe 0) refuses while already open and takes name, or the saved name, as the
    // port's own; a probe changes nothing but m_lastError.
    if (probe == 0) {
        if (IsOpen()) {
            m_lastError = EBUSY;
            return 0;
        }
        if (name)
            SetPortName(name);
        else
            LoadPortName();
    }
    const std::string path = (probe && name) ? std::string(name) : m_portName;
    // An empty or "auto" name has no device, and ENOENT makes the chooser show it as not found.
    if (path.empty() || path == "auto") {
        m_lastError = ENOENT;
        return 0;
    }
    int error = 0;
    const int fd = OpenPath(path, error);
    m_lastError = error;
    if (fd < 0)
        return 0;
    if (probe) {
        ::close(fd);
        return 1;
    }
    m_fd = fd;
    LoadSettings();
    // Close runs so no half-configured descriptor stays open; Configure's error is kept, or EINVAL
    // when it set none.
    if (!Configure()) {
        const int why = m_lastError;
        Close();
        m_lastError = why ? why : EINVAL;
        return 0;
    }
    m_lastError = 0;
    return 1;
}

bool CSerComm::ApplyLineSettings(const LineSettings& s, termios& tio)
{
    // Size, parity and stop bits are saved first because cfmakeraw resets the character size and
    // parity.
    const tcflag_t kept = tio.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN and VTIME of 0 make read return at once with whatever is queued, possibly nothing,
    // which Read and ReadChar rely on.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // Without a usable definition the line keeps its size, parity and stop bits.
    if (s.fieldsConverted == 0) {
        tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | kept;
        return true;
    }
    const int size = kvserial::DataBitsFlag(s.dataBits);
    if (size < 0)
        return false;
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | static_cast<tcflag_t>(size);
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (s.parity) {
    case 'N': break;
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    case 'E': tio.c_cflag |= PARENB; break;
    case 'M': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    if (s.stop == "1")
        tio.c_cflag &= ~CSTOPB;
    else if (s.stop == "1.5" || s.stop == "2")
        tio.c_cflag |= CSTOPB;   // termios knows no 1.5 stop bits; the UART sends 2 then
    else
        return false;
    return true;
}

bool CSerComm::Configure()
{
    const LineSettings s = ParseSettings(m_settings);
    // A baud of 0, or an unparsed first field, keeps the previous m_baudRate.
    if (s.baud > 0)
        m_baudRate = s.baud;

    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        m_lastError = errno;
        return false;
    }
    // The attributes are saved before any change so Close can restore them.
    m_saved = tio;
    m_savedValid = true;
    ::ioctl(m_fd, TIOCEXCL);
    ::tcflush(m_fd, TCIOFLUSH);

    if (!ApplyLineSettings(s, tio)) {
        m_lastError = EINVAL;
        return false;
    }

    // A rate without a standard termios constant gives 0; it is set after tcsetattr through
    // SetCustomSpeed.
    const speed_t speed = kvserial::StandardSpeed(m_baudRate);
    if (speed != 0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        m_lastError = errno;
        return false;
    }
    if (speed == 0 && !kvserial::SetCustomSpeed(m_fd, m_baudRate)) {
        m_lastError = EINVAL;
        return false;
    }

    // The event thread is restarted because it copies m_fd once when it starts.
    m_hangUp = false;
    StopEventThread();
    StartEventThread();

    // DTR and RTS on; a pseudo-terminal has no modem lines and says so.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    return true;
}

int CSerComm::Close()
{
    if (m_fd < 0)
        return 0;
    // The thread is stopped before the descriptor closes, so its poll never watches a closed
    // descriptor.
    StopEventThread();
    kvserial::CloseRestoring(m_fd, m_savedValid ? &m_saved : nullptr);
    m_savedValid = false;
    m_fd = -1;
    return 1;
}

void CSerComm::Flush()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIOFLUSH);
}

int CSerComm::Read(char* buffer, unsigned& count)
{
    if (m_fd < 0)
        return 0;
    // The guard acknowledges on every return path below, errors included.
    const AcknowledgeAfterRead acknowledge(*this);
    const unsigned wanted = count;
    int avail = 0;
    if (::ioctl(m_fd, FIONREAD, &avail) != 0) {
        m_lastError = errno;
        count = 0;
        buffer[0] = 0;
        return 0;
    }
    // Only the queued bytes are read, so read never waits. Example: count 64 with 10 queued reads
    // 10; buffer needs count+1 bytes for the terminator.
    unsigned n = std::min<unsigned>(count, static_cast<unsigned>(std::max(avail, 0)));
    count = 0;
    if (n == 0) {
        // The probe may deliver a byte; the buffer holds count bytes and a terminator.
        if (wanted > 0 && (m_hangUp || PollHangUp(m_fd))) {
            // A pty whose master closed, or a pulled adapter: read tells which.
            char probe;
            const ssize_t r = ::read(m_fd, &probe, 1);
            if (r < 0 && errno != EAGAIN && errno != EINTR) {
                m_lastError = errno;
                buffer[0] = 0;
                return 0;
            }
            // Zero bytes from a hung-up port means the other side closed, reported as EIO.
            if (r == 0) {
                m_lastError = EIO;
                buffer[0] = 0;
                return 0;
            }
            if (r == 1) {
                buffer[0] = probe;
                count = 1;
            }
        }
    } else {
        const ssize_t r = ::read(m_fd, buffer, n);
        if (r > 0)
            count = static_cast<unsigned>(r);
        else if (r < 0 && errno != EAGAIN && errno != EINTR) {
            m_lastError = errno;
            buffer[0] = 0;
            return 0;
        }
    }
    buffer[count] = 0;
    m_lastReadCount = static_cast<int>(count);
    return 1;
}

int CSerComm::ReadChar()
{
    // 0xFF00 lies outside the byte range 0 to 255, so callers can tell failure from a received
    // byte.
    if (m_fd < 0)
        return 0xFF00;
    const AcknowledgeAfterRead acknowledge(*this);
    unsigned char c = 0;
    const ssize_t r = ::read(m_fd, &c, 1);
    if (r == 1)
        return c;
    // Nothing queued reads as 0 bytes (or EAGAIN); a hang-up says the port went.
    if (r == 0 || errno == EAGAIN || errno == EINTR) {
        if (!m_hangUp && !PollHangUp(m_fd))
            return 0;
        m_lastError = EIO;
        return 0xFF00;
    }
    m_lastError = errno;
    return 0xFF00;
}

bool CSerComm::WaitForInput(int ms)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    int r;
    // An interrupted poll restarts with the full timeout.
    while ((r = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

int CSerComm::GetBytesAvailable(int max)
{
    if (m_fd < 0)
        return 0;
    int avail = 0;
    if (::ioctl(m_fd, FIONREAD, &avail) != 0) {
        m_lastError = errno;
        return 0;
    }
    return std::min(max, std::max(avail, 0));
}

int CSerComm::Write(const void* buffer, unsigned length)
{
    if (m_fd < 0)
        return 0;
    m_lastError = 0;   // a failed write tells why, not an earlier read
    int error = 0;
    // WriteWithin reports how many bytes went out within the timeout; anything short of length
    // makes the write fail.
    const unsigned total = kvserial::WriteWithin(m_fd, buffer, length, WriteTimeoutMs(length), error);
    if (error)
        m_lastError = error;
    if (total != length) {
        DebugOut("\nProbable Write Timeout: Total of " + std::to_string(total) + " bytes sent");
        return 0;
    }
    return 1;
}

int CSerComm::WriteCount(const void* buffer, unsigned length)
{
    return Write(buffer, length) ? static_cast<int>(length) : 0;
}

int CSerComm::WriteByte(unsigned char byte)
{
    return Write(&byte, 1);
}

void CSerComm::SetTickSink(std::function<void()> sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

// Clears the pending flag and wakes the event thread so it polls again; with no tick pending it
// does nothing.
void CSerComm::AcknowledgeTick()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_tickPending)
            return;
        m_tickPending = false;
    }
    m_cv.notify_all();
}

// The flag is set and the sink copied under the lock, but the sink runs outside it, so it may call
// AcknowledgeTick or SetTickSink without deadlocking. A tick already pending swallows this one.
void CSerComm::PostTick()
{
    std::function<void()> sink;
    {
        std::lock_guard lock(m_mutex);
        if (m_tickPending)
            return;
        m_tickPending = true;
        sink = m_sink;
    }
    if (sink)
        sink();
}

void CSerComm::StartEventThread()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        // Without the thread the port is still read on the periodic timer.
        DebugOut("Failed to create event for thread!");
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        // Clearing the flag keeps a tick left over from an earlier thread from holding the new
        // thread in its wait.
        m_tickPending = false;
    }
    m_thread = std::thread([this] { EventThread(); });
}

void CSerComm::StopEventThread()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_cv.notify_all();
        // Both wake-ups are needed: notify_all reaches a thread waiting on the condition, and the
        // eventfd write reaches one blocked in poll.
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    // The eventfd is closed after the join, and also when the thread never started.
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
}

void CSerComm::EventThread()
{
    const int fd = m_fd;
    for (;;) {
        {
            // Wait until the UI took the last wake-up, so that a fast device
            // keeps at most one tick in the event queue.
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return !m_tickPending || m_stopping; });
            if (m_stopping)
                return;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any activity on the eventfd means StopEventThread asked the thread to stop.
        if (fds[1].revents)
            return;
        if ((fds[0].revents & POLLIN) && !(fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // After posting, the loop waits at its top until a read acknowledges the tick.
            PostTick();
            continue;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The other side went away: one wake-up lets the UI find out, then
            // nothing is left to watch until the port is closed.
            m_hangUp = true;
            PostTick();
            pollfd wake{m_wakeFd, POLLIN, 0};
            // The thread then waits on the eventfd alone, since polling the dead port would report
            // the hang-up again at once.
            while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
            }
            return;
        }
    }
}
