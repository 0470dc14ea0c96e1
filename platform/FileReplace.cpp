#include "FileReplace.h"
#include "PendingFile.h"
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

FolderLock::FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ >= 0)
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

bool ReplaceFileContents(const std::string& path, const std::string& data, unsigned mode, long crashAfterBytes)
{
    // Unnamed until it is complete, so a crash in the middle leaves nothing.
    PendingFile file(path, ".tmp", mode_t(mode));
    if (file.Fd() < 0)
        return false;
    const char* p = data.data();
    std::size_t left = data.size();
    long written = 0;
    while (left > 0) {
        std::size_t chunk = left;
        if (crashAfterBytes >= 0) {
            if (written >= crashAfterBytes)
                _exit(3);
            chunk = std::min<std::size_t>(chunk, std::size_t(crashAfterBytes - written));
            if (chunk == 0)
                _exit(3);
        }
        ssize_t n = ::write(file.Fd(), p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
        written += n;
    }
    if (crashAfterBytes >= 0)
        _exit(3);
    return file.Commit() == 0;
}

} // namespace kv
