#include "SerialPortAccess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace kvserial {

int OpenExclusive(const std::string& path, int& error)
{
    error = 0;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // TIOCEXCL turns away other openers, but not root; the lock covers that.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        return -1;
    }
    if (!::isatty(fd)) {
        error = ENOTTY;
        ::close(fd);
        return -1;
    }
    return fd;
}

int DataBitsFlag(int bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: return -1;
    }
}

namespace {
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

unsigned WriteWithin(int fd, const void* data, unsigned length, unsigned timeoutMs, int& error)
{
    error = 0;
    const auto* p = static_cast<const unsigned char*>(data);
    const int64_t deadline = NowMs() + timeoutMs;
    unsigned total = 0;
    while (total < length) {
        const ssize_t r = ::write(fd, p + total, length - total);
        if (r > 0) {
            total += static_cast<unsigned>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN) {
            error = errno;
            break;
        }
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            break;
        pollfd pfd{fd, POLLOUT, 0};
        const int pr = ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
        if (pr > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
            error = EIO;
            break;
        }
    }
    return total;
}

void CloseRestoring(int fd, const termios* saved)
{
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIC, &dtr);
    ::tcflush(fd, TCIOFLUSH);
    if (saved)
        ::tcsetattr(fd, TCSANOW, saved);
    ::close(fd);
}

bool IsPortGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

} // namespace kvserial
