#include "SerialPortAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

bool IsPortGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

} // namespace kvserial
