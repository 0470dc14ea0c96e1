#pragma once
// The private-profile file: an ini text file of "[section]" lines and
// "key=value" lines, as a legacy program keeps its presets beside itself.
// Here the file lives wherever the program puts it (a folder it may write).
//
// Reading: section and key names compare without regard to ASCII case; the
// value is the text after the first "=" with surrounding blanks, tabs and CRs
// removed (a line ends at LF, with any CRs before it), never unquoted and never typed; a missing key gives the caller's
// default, an empty value an empty text; the result is cut to the caller's
// buffer size (size - 1 characters). Bytes pass unchanged (8-bit texts).
// Lines that are neither (comments, blank lines, text without "=") are kept.
//
// Writing: one key is changed (or added at the end of its section, or in a new
// section at the end) and every other line stays as it was, byte for byte,
// its own line end included; a written line keeps its end and an added line
// takes the kind of end (LF or CR LF) of the line before it. Each write replaces
// the file atomically under a lock on its folder and goes onto the file as it
// is at that moment, so another program's values survive. Writes inside a
// Batch become one replacement at its end. A text with CR or LF, a key with
// "=" and a section with "]" are refused, as they would break the file.
//
// A file or folder that the user made read-only is left as it is, and so is
// a file that cannot be read (this run's few keys would replace it): such a
// write fails, and the first one of the run is reported (see SetReporter).
// Writing what the file already holds changes nothing and always succeeds.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class IniFile {
public:
    explicit IniFile(std::string path = std::string());
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Changing the path drops pending batch writes of the old file (they are written first).
    void SetPath(const std::string& path);
    const std::string& Path() const;

    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          std::size_t size = 260) const;
    bool HasKey(const std::string& section, const std::string& key) const;

    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    // True when the text may stand in the file as a value.
    static bool IsWritableValue(const std::string& value);

    // Gets the text telling where the settings could not be kept, once per
    // run and file, after the write that failed (outside the writer's lock).
    // By default it goes to a message box of the UI services (to standard
    // error while no application runs).
    using Reporter = std::function<void(const std::string& text)>;
    void SetReporter(Reporter reporter);

    // Collects the writes of a scope into one replacement; nested batches
    // write when the outermost ends. The result of the writes inside is the
    // result of that replacement (see LastBatchResult).
    class Batch {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        IniFile& ini_;
    };
    bool LastBatchResult() const;

    struct Impl;

private:
    void ReportRefusedWrite();
    std::unique_ptr<Impl> d;
};

} // namespace kv
