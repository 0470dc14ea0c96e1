#pragma once
// Replacing a small settings file as one step: the new contents go to a
// temporary file beside the target, are synced and renamed over it, so a
// crash never leaves a half-written file. FolderLock serialises writers of
// different processes that read, merge and replace files in one folder.
#include <string>

namespace kv {

// An exclusive lock (flock) on a folder for the scope of the object. A folder
// that cannot be opened gives no lock; the writer goes on without one.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Writes `data` to a temporary file beside `path` (created with `mode`;
// unnamed where the file system allows, see PendingFile.h), syncs it, renames
// it over `path` and syncs the folder. False when any step failed; `path` is
// then untouched and the temporary file gone.
// crashAfterBytes >= 0 is a test hook: the process ends (_exit(3)) after that
// many bytes of the temporary file, as a crash in the middle of a write would.
bool ReplaceFileContents(const std::string& path, const std::string& data, unsigned mode = 0600,
                         long crashAfterBytes = -1);

// Empty when the folder of the settings file `path` and the file (where it
// exists) may be written; else why not. A file or folder that the user made
// read-only is not replaced behind their back, even where the system would
// let this user write it.
std::string WhyNotWritable(const std::string& path);

// What the user is told, once, when a settings file was not written: it
// cannot be read (`why` empty), or it cannot be written for `why`.
std::string SettingsNotKeptText(const std::string& path, const std::string& why);

} // namespace kv
