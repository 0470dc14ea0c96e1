/*
 * Replaces a file's contents through a pending temporary file that is committed only after every
 * byte was written. FolderLock holds an exclusive flock on a folder for its lifetime.
 * WhyNotWritable and SettingsNotKeptText find and word why a settings file cannot be written.
 */
#include "FileReplace.h"
#include "PendingFile.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

// The descriptor stays open until destruction because the flock lasts only while it is open; a
// failed open leaves fd_ negative and takes no lock.
FolderLock::FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // The lock is retried only after a signal interrupts the wait; any other error leaves the
    // object without a lock.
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
            // With crashAfterBytes 5 and 12 bytes of data, the first write is capped at 5 bytes,
            // and the next pass exits with status 3 before Commit.
            if (written >= crashAfterBytes)
                _exit(3);
            chunk = std::min<std::size_t>(chunk, std::size_t(crashAfterBytes - written));
            if (chunk == 0)
                _exit(3);
        }
        ssize_t n = ::write(file.Fd(), p, chunk);
        if (n < 0) {
            // A partial write only advances p, so the loop writes the rest; EINTR retries the same
            // chunk.
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
        written += n;
    }
    // The test hook ends the process before Commit even when all data fit, so the target is never
    // replaced.
    if (crashAfterBytes >= 0)
        _exit(3);
    return file.Commit() == 0;
}

std::string WhyNotWritable(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string where = folder.empty() ? std::string(".") : folder.string();
    struct stat st {};
    if (::stat(where.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return std::strerror(ENOTDIR);
    // A folder with no write bit counts as read-only even where access() would allow writing.
    if ((st.st_mode & 0222) == 0 || ::access(where.c_str(), W_OK | X_OK) != 0)
        return "its folder is read-only";
    // A missing file passes this check; only an existing file is tested.
    if (::stat(path.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return "the file is read-only";
    return std::string();
}

std::string SettingsNotKeptText(const std::string& path, const std::string& why)
{
    if (why.empty())
        return "The settings file " + path +
               " cannot be read, so it is not written either. The settings of this session are kept until the "
               "program ends, but they are not saved.";
    return "The settings cannot be saved to " + path + " (" + why +
           "). The settings of this session are kept until the program ends, but they are not saved.";
}

} // namespace kv
