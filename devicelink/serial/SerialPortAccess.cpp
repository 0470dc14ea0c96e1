/*
 * Helpers for a serial port object: opening a tty for this program alone, writing within a
 * deadline on a non-blocking descriptor, closing with the line reset, and sorting errno values
 * into a port that went away, no access and in use, with German or English messages for the last
 * two. The descriptor OpenExclusive returns is the one WriteWithin and CloseRestoring take, and
 * the error it sets is what IsNoAccess and IsInUse test. NoAccessText looks up the group that owns
 * the device node to choose its advice. The functions keep no state between calls.
 */
#include "SerialPortAccess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kvserial {

int OpenExclusive(const std::string& path, int& error)
{
    error = 0;
    // O_NONBLOCK keeps the open from waiting for the modem lines and leaves every later read and
    // write on the descriptor non-blocking, which WriteWithin relies on; O_CLOEXEC keeps the
    // descriptor out of child processes.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // TIOCEXCL turns away other openers, but not root; the lock covers that.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock already held elsewhere is reported as EBUSY so that IsInUse recognises it; other
        // flock failures keep their own errno.
        error = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        return -1;
    }
    // The tty check comes after the lock; closing the descriptor on failure also releases that
    // lock.
    if (!::isatty(fd)) {
        error = ENOTTY;
        ::close(fd);
        return -1;
    }
    return fd;
}

// CS5 is 0 on Linux, so -1 and not 0 has to mark an unsupported count.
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
// The steady clock cannot jump with the wall clock, so a write deadline is neither stretched nor
// cut.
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
    // The deadline covers the whole block, not each write: with timeoutMs 500, all length bytes
    // share those 500 ms however many partial writes they take.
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
        // Only EAGAIN (the driver's queue is full) and a zero return go on to the wait; any other
        // error ends the loop with what was sent so far.
        if (r < 0 && errno != EAGAIN) {
            error = errno;
            break;
        }
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            break;
        pollfd pfd{fd, POLLOUT, 0};
        // Each wait lasts at most 1000 ms, and the remaining time is worked out again before the
        // next one, so a poll that times out just leads to another write attempt.
        const int pr = ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
        // A hang-up or error without writability counts as EIO; when POLLOUT comes with it, the
        // next write reports its own errno instead.
        if (pr > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
            error = EIO;
            break;
        }
    }
    // A timeout leaves error at 0, so the caller tells it only by a total below length.
    return total;
}

void CloseRestoring(int fd, const termios* saved)
{
    // The exclusive mark belongs to the tty, not to this descriptor: it
    // outlives the close while anything else keeps the device open (the
    // master of a pseudo-terminal, socat, ser2net), and every later open by
    // a user who is not root would then be refused as busy.
    ::ioctl(fd, TIOCNXCL);
    // The results of clearing DTR, flushing and restoring are ignored, so no failed step keeps the
    // descriptor from being closed.
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIC, &dtr);
    ::tcflush(fd, TCIOFLUSH);
    // With saved null the line keeps whatever settings it has at close.
    if (saved)
        ::tcsetattr(fd, TCSANOW, saved);
    ::close(fd);
}

bool IsPortGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

bool IsNoAccess(int error)
{
    return error == EACCES || error == EPERM;
}

std::string OwnerGroup(const std::string& path, bool* groupMayUse)
{
    if (groupMayUse)
        *groupMayUse = false;
    // When the node cannot be examined the result is empty and groupMayUse stays false.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return std::string();
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    // getgrgid_r answers ERANGE while the buffer is too small; the buffer doubles from 4096 bytes,
    // the last try being 1 MiB, and any other failure leaves found null.
    while (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->gr_name)
        return std::string();
    if (groupMayUse)
        *groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    return found->gr_name;
}

namespace {
// The marks are found in the pattern before anything is put in, so that a
// path or group name holding "%1" or "%2" stays as it is.
std::string Fill(std::string text, const std::string& path, const std::string& groupName)
{
    const std::size_t pathAt = text.find("%1");
    const std::size_t groupAt = text.find("%2");
    // The later mark is replaced first so the earlier one's position stays valid: in "%1 ... %2"
    // the %2 is filled at its own index, then %1 at index 0. Only the first occurrence of each
    // mark is filled.
    if (groupAt != std::string::npos && (pathAt == std::string::npos || groupAt > pathAt))
        text.replace(groupAt, 2, groupName);
    if (pathAt != std::string::npos)
        text.replace(pathAt, 2, path);
    if (groupAt != std::string::npos && pathAt != std::string::npos && groupAt < pathAt)
        text.replace(groupAt, 2, groupName);
    return text;
}
} // namespace

std::string NoAccessText(const std::string& path, int languageIndex)
{
    // Any index other than 1 gives the English text.
    const bool german = languageIndex == 1;
    bool groupMayUse = false;
    const std::string groupName = OwnerGroup(path, &groupMayUse);
    // Advice to join the group is given only when the owning group is known and may read and write
    // the node.
    if (!groupName.empty() && groupMayUse)
        return Fill(german ? "Keine Berechtigung, die Schnittstelle %1 zu öffnen.\n"
                             "Zugriff gibt die Mitgliedschaft in der Gruppe \"%2\", der die Schnittstelle gehört: "
                             "Nehmen Sie Ihren Benutzer in diese Gruppe auf und melden Sie sich neu an."
                           : "No permission to open the port %1.\n"
                             "Access is given by membership of the group \"%2\" that owns the port: "
                             "add your user to that group and log in again.",
                    path, groupName);
    // The group that owns the port may not use it either: only the
    // administrator can help.
    return Fill(german ? "Keine Berechtigung, die Schnittstelle %1 zu öffnen.\n"
                         "Bitten Sie den Administrator um Zugriff darauf; serielle Schnittstellen geben ihn meist "
                         "den Mitgliedern der Gruppe \"dialout\"."
                       : "No permission to open the port %1.\n"
                         "Ask the administrator for access to it; serial ports usually give it to the members of "
                         "the group \"dialout\".",
                path, std::string());
}

bool IsInUse(int error)
{
    return error == EBUSY;
}

std::string InUseText(const std::string& path, int languageIndex)
{
    // The pattern holds no %2, so the empty group name goes unused.
    return Fill(languageIndex == 1 ? "Die Schnittstelle %1 wird von einem anderen Programm benutzt.\n"
                                     "Beenden Sie das Programm, das sie benutzt, und verbinden Sie erneut."
                                   : "The port %1 is in use by another program.\n"
                                     "End the program that uses it and connect again.",
                path, std::string());
}

} // namespace kvserial
