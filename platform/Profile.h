#pragma once
// The settings profile. On Windows it lives in the registry under
// HKEY_CURRENT_USER\Software\<root>\<profile>\<section>, value <entry>.
// Here each root+profile pair is one file:
//   $XDG_CONFIG_HOME/<root>/<profile>.profile   (XDG_CONFIG_HOME defaults to ~/.config)
// with sections and entries; integers are one stored 32-bit value (read back
// signed or unsigned), texts are strings. Every write replaces the file
// atomically (temporary file, fsync, rename; see PendingFile.h), so a crash
// never leaves a half-written profile or a stray temporary file; the write
// applies this process's changes to the file as it is at that moment (under
// a lock on the folder), so another program on the same profile, or the
// user's editor, keeps the values it wrote. The process sees the file as it
// read it plus its own changes, and a value written as this process sees it
// is no change: what a session did not change is never written back over
// what the file holds now (the programs write their settings at the end of
// the session). A profile that exists but cannot be read is never
// written, nor one that cannot be written (a read-only file or folder): this
// run's values stay in memory and the user is told once where they could not
// be kept. All functions are thread-safe.
#include "WinTypes.h"
#include <functional>
#include <string>
#include <vector>

namespace kv {

class Profile {
public:
    // The process's profile. Never destroyed, so settings objects that write
    // during static destruction still reach it.
    static Profile& Current();

    // Fixes root and profile name ("Korvath7", "Corvane"); loads that file.
    void SetRegistryKey(const std::string& root, const std::string& profileName);
    std::string Root() const;
    std::string ProfileName() const;
    // Full path of the profile file of the current root and profile.
    std::string FilePath() const;
    // The folder holding all profiles (XDG_CONFIG_HOME or ~/.config).
    static std::string ConfigFolder();

    // Missing or non-integer values give the default. Returns the stored DWORD.
    DWORD GetInt(const std::string& section, const std::string& entry, DWORD defaultValue) const;
    bool WriteInt(const std::string& section, const std::string& entry, DWORD value);
    std::string GetString(const std::string& section, const std::string& entry,
                          const std::string& defaultValue = std::string()) const;
    bool WriteString(const std::string& section, const std::string& entry, const std::string& value);
    bool GetBinary(const std::string& section, const std::string& entry, std::vector<BYTE>& data) const;
    bool WriteBinary(const std::string& section, const std::string& entry, const std::vector<BYTE>& data);
    // A default: a value the session took because the profile held none. It
    // goes into the file only where the file holds none when it is written,
    // so a new profile gets it and a value that another program or the user
    // put there meanwhile stays. Nothing happens where this process already
    // sees a value.
    bool WriteIntIfMissing(const std::string& section, const std::string& entry, DWORD value);
    bool WriteStringIfMissing(const std::string& section, const std::string& entry, const std::string& value);

    bool HasEntry(const std::string& section, const std::string& entry) const;
    bool DeleteEntry(const std::string& section, const std::string& entry);
    bool DeleteSection(const std::string& section);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Entries(const std::string& section) const;

    // Removes the current profile file and then the root folder when no other
    // profile lives in it ("Uninstall").
    bool DeleteProfile();
    // Removes a whole root with all its profiles.
    static bool DeleteRoot(const std::string& root);

    // Writes this process's changes, then re-reads the file: from then on the
    // process sees what other programs wrote meanwhile.
    void Reload();

    // The programs: the changes of one event-loop turn become one file
    // replacement at the end of that turn rather than one each, and whatever
    // still waits is written when the application object goes away and at
    // exit. A kill before the end of the turn loses that turn's changes; the
    // file is still the old one or the new one, never a mix. Without a
    // running application every write is immediate, as it is while this is
    // off (the default).
    void SetWriteCoalescing(bool on);
    // Writes the changes that wait for the end of the turn now.
    void Flush();

    // Collects the writes of a scope into one file replacement (still atomic).
    // Nested batches write when the outermost ends.
    class Batch {
    public:
        explicit Batch(Profile& p = Profile::Current());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    private:
        Profile& profile_;
    };

    // Test hook: when >= 0, the next write stops (calls _exit(3)) after this many
    // bytes of the temporary file, to simulate a crash in the middle of a write.
    void SetCrashAfterBytesForTest(long bytes);

    struct Impl;
private:
    Profile();
    ~Profile() = delete;
    // Runs a change under the lock, then reports a refused write.
    bool Modify(const std::function<bool(Impl&)>& change);
    // Once per run, after a write refused because the file cannot be read or
    // written.
    void ReportRefusedWrite();
    Impl* d;
};

} // namespace kv

// The application's profile functions on the current root and profile.
// GetProfileInt returns the stored 32-bit value; assign it to int for the signed
// reading or keep it UINT for the unsigned one.
UINT GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = std::string());
BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
BOOL GetProfileBinary(const std::string& section, const std::string& entry, std::vector<BYTE>& data);
BOOL WriteProfileBinary(const std::string& section, const std::string& entry, const std::vector<BYTE>& data);
// A value read with `defaultValue` where the profile has none: written as a
// default (WriteIntIfMissing, WriteStringIfMissing) while it is that default
// and the session has read no value there nor written one; otherwise as any
// write.
BOOL WriteProfileSetting(const std::string& section, const std::string& entry, int value, int defaultValue);
BOOL WriteProfileSetting(const std::string& section, const std::string& entry, const std::string& value,
                         const std::string& defaultValue);
