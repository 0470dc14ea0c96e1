#include "FileReplace.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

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
    std::string tmpl = path + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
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
        ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            ::unlink(name.data());
            return false;
        }
        p += n;
        left -= std::size_t(n);
        written += n;
    }
    if (crashAfterBytes >= 0)
        _exit(3);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(name.data());
        return false;
    }
    ::chmod(name.data(), mode_t(mode));
    if (::rename(name.data(), path.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    int dfd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace kv
