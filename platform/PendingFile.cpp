/*
 * Creates a replacement file beside a target and moves it into place only on Commit. The
 * constructor first clears killed writers' leftovers, then tries an O_TMPFILE descriptor in the
 * target's folder, falling back to mkostemp on "<target><suffix>XXXXXX". It locks the descriptor
 * so another writer's RemoveLeftovers skips it. Commit syncs, then either links the unnamed file
 * straight at the target or gives it a random sibling name and renames that over the target. A
 * process-wide flag set by SetUnnamedFilesAllowed decides whether the unnamed route is tried.
 */
#include "PendingFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {

std::atomic<bool> unnamedAllowed{true};

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "a/b" gives "a", "/x" gives "/", and a bare "x" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kUniqueLength = 6; // as mkstemp's XXXXXX

// Accepts only six-character tails drawn from kNameChars, the shape both mkostemp and UniquePart
// produce, so "target.tmpab" is never taken for a leftover.
bool IsUniquePart(const char* s)
{
    if (std::strlen(s) != kUniqueLength)
        return false;
    for (const char* p = s; *p; ++p)
        if (!std::strchr(kNameChars, *p))
            return false;
    return true;
}

std::string UniquePart()
{
    static std::atomic<unsigned long long> counter{0};
    // Mixes the pid, the clock and a per-call counter so that two calls in one process still
    // differ.
    unsigned long long v = (static_cast<unsigned long long>(::getpid()) << 32) ^
                           static_cast<unsigned long long>(
                               std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (++counter * 0x9E3779B97F4A7C15ull);
    std::string s;
    // Writes v in base 62, lowest digit first, keeping six digits.
    for (std::size_t i = 0; i < kUniqueLength; ++i) {
        s += kNameChars[v % (sizeof kNameChars - 1)];
        v /= sizeof kNameChars - 1;
    }
    return s;
}

void SyncFolder(const std::string& folder)
{
    // Syncing the folder makes the new directory entry itself durable; a folder that cannot be
    // opened is skipped silently.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

bool PendingFile::SetUnnamedFilesAllowed(bool allowed)
{
    return unnamedAllowed.exchange(allowed);
}

void PendingFile::RemoveLeftovers(const std::string& target, const std::string& suffix)
{
    const std::string folder = FolderOf(target);
    const std::string prefix = NameOf(target) + suffix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    // Names are gathered first so nothing is unlinked while the directory stream is still being
    // read.
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0 && IsUniquePart(e->d_name + prefix.size()))
            found.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : found) {
        const std::string path = folder + "/" + name;
        // O_NOFOLLOW rejects symlinks and O_NONBLOCK keeps a FIFO of that name from blocking the
        // open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // The lstat comparison checks that the name still refers to the locked inode, so a file
        // swapped in after the open is left alone.
        struct stat held, now;
        // Only our own regular files, and only when no running writer holds
        // them (a killed one released its lock with the process).
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 && now.st_ino == held.st_ino &&
            now.st_dev == held.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

PendingFile::PendingFile(const std::string& target, const std::string& suffix, mode_t mode)
    : target_(target), suffix_(suffix)
{
    RemoveLeftovers(target_, suffix_);
    // The unnamed file gets its name through /proc when it is complete.
    if (unnamedAllowed && ::access("/proc/self/fd", X_OK) == 0) {
        // Fails where the file system has no O_TMPFILE, and the named path below takes over.
        fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ >= 0)
            unnamed_ = true;
    }
    if (fd_ < 0) {
        // mkostemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // buffer.
        std::string tmpl = target_ + suffix_ + "XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        name_ = name.data();
    }
    // The lock tells a later writer's clean-up that this file is in use.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // Creation modes are reduced by the umask, so fchmod sets the exact bits.
    if (::fchmod(fd_, mode) != 0) {
        error_ = errno;
        Discard();
    }
}

PendingFile::~PendingFile()
{
    Discard();
}

// Repeated calls do nothing; an unnamed file disappears with its descriptor, and a named one is
// unlinked.
void PendingFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!name_.empty()) {
        ::unlink(name_.c_str());
        name_.clear();
    }
}

int PendingFile::Commit()
{
    // Reached after a failed constructor or an earlier Commit or Discard.
    if (fd_ < 0)
        return error_ ? error_ : EBADF;
    int error = 0;
    // EINVAL and EROFS mean the file cannot be synced, not that writing failed.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (!error && unnamed_) {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
        // A new file is linked in place at once; an existing one is replaced
        // by a rename from a name of its own, so that it never goes missing.
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            SyncFolder(FolderOf(target_));
            Discard();
            return 0;
        }
        // EEXIST means a target already exists, so the rename route below replaces it.
        error = errno == EEXIST ? 0 : errno;
        // Up to 100 random sibling names are tried; each EEXIST draws another.
        for (int attempt = 0; !error && name_.empty() && attempt < 100; ++attempt) {
            const std::string name = target_ + suffix_ + UniquePart();
            if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                name_ = name;
            else if (errno != EEXIST)
                error = errno;
        }
        if (!error && name_.empty())
            error = EEXIST;
    }
    if (!error && ::rename(name_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error) {
        Discard();
        return error;
    }
    // The temporary name now belongs to the target, so Discard must not unlink it.
    name_.clear();
    Discard();
    SyncFolder(FolderOf(target_));
    return 0;
}

} // namespace kv
