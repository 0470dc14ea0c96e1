#pragma once
// A file written beside the file it is to replace, put in its place only when
// it is complete. On Linux it is created unnamed (O_TMPFILE) in the target's
// folder and gets a name only at the end, so a process killed while writing
// leaves nothing behind. Where the file system cannot make unnamed files it
// is a named temporary file, "<target><suffix>XXXXXX"; each new pending file
// of a target first removes such leftovers of a killed writer (a leftover
// still locked by a running writer stays).
#include <string>
#include <sys/types.h>

namespace kv {

class PendingFile {
public:
    // Creates the file with the permission bits `mode` (exactly, whatever the
    // umask). Fd() is -1 when that failed; Error() tells why.
    PendingFile(const std::string& target, const std::string& suffix, mode_t mode);
    ~PendingFile(); // discards a file not committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int Fd() const { return fd_; }
    int Error() const { return error_; }
    bool IsUnnamed() const { return unnamed_; }

    // Syncs the file to the disk and puts it in place of the target (a
    // rename, so readers see the old file or the new one, never a mix).
    // Returns 0, or the errno value of the step that failed; the target is
    // then untouched and the file discarded.
    int Commit();
    void Discard();

    // Removes the leftovers of killed writers of `target` (see above).
    static void RemoveLeftovers(const std::string& target, const std::string& suffix);

    // Test hook: false makes new pending files named, as on a file system
    // without unnamed files. Returns the previous setting.
    static bool SetUnnamedFilesAllowed(bool allowed);

private:
    std::string target_;
    std::string suffix_;
    std::string name_; // the named temporary file; empty while unnamed
    int fd_ = -1;
    int error_ = 0;
    bool unnamed_ = false;
};

} // namespace kv
