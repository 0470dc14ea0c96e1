#include "IniFile.h"
#include "FileReplace.h"
#include "UiServices.h"
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace kv {

namespace {

bool IsIniBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Around names and values: blanks, tabs, and stray CRs of a line end that a
// blank follows, which would otherwise cling to the value.
bool IsTrimmed(char c)
{
    return IsIniBlank(c) || c == '\r';
}

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b]))
        ++b;
    while (e > b && IsTrimmed(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool HasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

// The file as lines. Each line keeps its own end (the run of CRs before the LF
// and the LF; the last line may have none), so a line that no write touches
// goes back into the file byte for byte, whatever mix of ends the file has.
struct Line {
    std::string text;
    std::string end;
};

struct Lines {
    std::vector<Line> lines;

    const std::string& Text(std::size_t i) const { return lines[i].text; }
    std::size_t Count() const { return lines.size(); }
};

// The end for a line this object adds: the kind of the line it follows (CR LF
// when that line's end holds a CR, else LF), or of the file's first line.
std::string EndLike(const std::string& end)
{
    return end.find('\r') != std::string::npos ? "\r\n" : "\n";
}

std::string NewLineEnd(const Lines& f, std::size_t before)
{
    for (std::size_t i = before; i > 0; --i)
        if (!f.lines[i - 1].end.empty())
            return EndLike(f.lines[i - 1].end);
    for (const Line& l : f.lines)
        if (!l.end.empty())
            return EndLike(l.end);
    return "\n";
}

// Inserts a line before index `at`; a line in front of it that had no end
// (the file's last line) gets one first.
void InsertLine(Lines& f, std::size_t at, std::string text)
{
    const std::string end = NewLineEnd(f, at);
    if (at > 0) {
        std::string& prev = f.lines[at - 1].end;
        if (prev.find('\n') == std::string::npos)
            prev = prev.empty() ? end : prev + "\n";
    }
    f.lines.insert(f.lines.begin() + std::ptrdiff_t(at), Line{std::move(text), end});
}

bool IsSectionLine(const std::string& line, std::string* name = nullptr)
{
    std::size_t b = 0;
    while (b < line.size() && IsIniBlank(line[b]))
        ++b;
    if (b >= line.size() || line[b] != '[')
        return false;
    std::size_t close = line.find(']', b + 1);
    if (close == std::string::npos)
        return false;
    if (name)
        *name = Trim(line.substr(b + 1, close - b - 1));
    return true;
}

bool IsKeyLine(const std::string& line, std::string* key = nullptr, std::string* value = nullptr)
{
    std::size_t b = 0;
    while (b < line.size() && IsIniBlank(line[b]))
        ++b;
    if (b >= line.size() || line[b] == ';' || line[b] == '[')
        return false;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    if (key)
        *key = Trim(line.substr(0, eq));
    if (value)
        *value = Trim(line.substr(eq + 1));
    return true;
}

// Index range [begin, end) of the first section of that name's body; begin is
// the section line itself. False when there is none.
bool FindSection(const Lines& f, const std::string& section, std::size_t& begin, std::size_t& end)
{
    for (std::size_t i = 0; i < f.Count(); ++i) {
        std::string name;
        if (IsSectionLine(f.Text(i), &name) && SameName(name, section)) {
            begin = i;
            end = i + 1;
            while (end < f.Count() && !IsSectionLine(f.Text(end)))
                ++end;
            return true;
        }
    }
    return false;
}

bool FindKey(const Lines& f, const std::string& section, const std::string& key, std::size_t& index,
             std::string* value = nullptr)
{
    std::size_t b, e;
    if (!FindSection(f, section, b, e))
        return false;
    for (std::size_t i = b + 1; i < e; ++i) {
        std::string k;
        if (IsKeyLine(f.Text(i), &k, value) && SameName(k, key)) {
            index = i;
            return true;
        }
    }
    return false;
}

struct Change {
    enum Kind { Put, DeleteKey, DeleteSection } kind;
    std::string section, key, value;
};

void Apply(Lines& f, const Change& c)
{
    switch (c.kind) {
    case Change::Put: {
        std::size_t at;
        if (FindKey(f, c.section, c.key, at)) {
            std::string name;
            IsKeyLine(f.Text(at), &name);
            f.lines[at].text = name + "=" + c.value; // the line keeps its end
            return;
        }
        std::size_t b, e;
        if (FindSection(f, c.section, b, e)) {
            // Behind the section's last non-blank line, so its spacing stays.
            std::size_t pos = e;
            while (pos > b + 1 && Trim(f.Text(pos - 1)).empty())
                --pos;
            InsertLine(f, pos, c.key + "=" + c.value);
            return;
        }
        if (f.Count() > 0 && !Trim(f.lines.back().text).empty())
            InsertLine(f, f.Count(), std::string());
        InsertLine(f, f.Count(), "[" + c.section + "]");
        InsertLine(f, f.Count(), c.key + "=" + c.value);
        return;
    }
    case Change::DeleteKey: {
        std::size_t at;
        if (FindKey(f, c.section, c.key, at))
            f.lines.erase(f.lines.begin() + std::ptrdiff_t(at));
        return;
    }
    case Change::DeleteSection: {
        std::size_t b, e;
        while (FindSection(f, c.section, b, e))
            f.lines.erase(f.lines.begin() + std::ptrdiff_t(b), f.lines.begin() + std::ptrdiff_t(e));
        return;
    }
    }
}

bool ReadLines(const std::string& path, Lines& f)
{
    f = Lines();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        return !fs::exists(path, ec);
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string data = ss.str();
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t nl = data.find('\n', start);
        const std::size_t stop = nl == std::string::npos ? data.size() : nl + 1;
        std::size_t textEnd = nl == std::string::npos ? data.size() : nl;
        while (textEnd > start && data[textEnd - 1] == '\r')
            --textEnd;
        f.lines.push_back(Line{data.substr(start, textEnd - start), data.substr(textEnd, stop - textEnd)});
        start = stop;
    }
    return true;
}

std::string Serialize(const Lines& f)
{
    std::string out;
    for (const Line& l : f.lines) {
        out += l.text;
        out += l.end;
    }
    return out;
}

struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {};
    bool operator==(const Stamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Stamp StampOf(const std::string& path)
{
    Stamp s;
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
    }
    return s;
}

} // namespace

struct IniFile::Impl {
    mutable std::mutex mutex;
    std::string path;
    mutable Lines lines;          // what this object sees
    mutable Stamp stamp;          // of the file when `lines` was read
    mutable bool loaded = false;
    std::vector<Change> pending;  // batch writes not yet in the file
    int batchDepth = 0;
    bool lastBatchResult = true;
    bool refused = false;   // a write found the file unreadable
    std::string unwritable; // why a write could not replace the file
    bool reported = false;  // and the user has been told (once for the run)
    Reporter reporter;

    // Another program may have changed the file: read it again unless our own
    // batch writes wait in memory.
    void Refresh() const
    {
        if (!pending.empty())
            return;
        Stamp now = StampOf(path);
        if (loaded && now == stamp)
            return;
        Lines fresh;
        if (ReadLines(path, fresh) || !loaded)
            lines = std::move(fresh);
        stamp = now;
        loaded = true;
    }

    bool Save()
    {
        if (path.empty())
            return false;
        std::error_code ec;
        const fs::path folder = fs::path(path).parent_path();
        if (!folder.empty())
            fs::create_directories(folder, ec);
        FolderLock lock(folder.empty() ? std::string(".") : folder.string());
        Lines merged;
        if (!ReadLines(path, merged)) {
            refused = true; // a file we cannot read is not replaced by our few keys
            return false;
        }
        const std::string before = Serialize(merged);
        for (const Change& c : pending)
            Apply(merged, c);
        const std::string after = Serialize(merged);
        // Keys written again as they stand (the presets at every end) leave
        // the file alone, a read-only one too.
        if (after != before || !fs::exists(path, ec)) {
            if (const std::string why = WhyNotWritable(path); !why.empty()) {
                unwritable = why;
                return false;
            }
            struct stat st;
            const unsigned mode = ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0600u;
            if (!ReplaceFileContents(path, after, mode)) {
                const int error = errno;
                unwritable = std::strerror(error ? error : EIO);
                return false;
            }
        }
        pending.clear();
        lines = std::move(merged);
        stamp = StampOf(path);
        loaded = true;
        return true;
    }

    bool Record(Change c)
    {
        Refresh();
        Apply(lines, c);
        pending.push_back(std::move(c));
        if (batchDepth > 0)
            return true;
        bool ok = Save();
        if (!ok) {
            // The file keeps what it had; so does what we read from it.
            pending.clear();
            loaded = false;
        }
        return ok;
    }
};

IniFile::IniFile(std::string path) : d(new Impl)
{
    d->path = std::move(path);
}

IniFile::~IniFile()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->pending.empty())
        d->Save();
}

void IniFile::SetPath(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->pending.empty())
            d->Save();
        d->pending.clear();
    }
    ReportRefusedWrite();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->path = path;
    d->loaded = false;
    // Another file: whether it can be read and written is told anew.
    d->refused = false;
    d->unwritable.clear();
    d->reported = false;
}

void IniFile::SetReporter(Reporter reporter)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->reporter = std::move(reporter);
}

void IniFile::ReportRefusedWrite()
{
    std::string text;
    Reporter reporter;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if ((!d->refused && d->unwritable.empty()) || d->reported)
            return;
        d->reported = true;
        text = SettingsNotKeptText(d->path, d->refused ? std::string() : d->unwritable);
        reporter = d->reporter;
    }
    if (reporter) {
        reporter(text);
        return;
    }
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    kv::Ui().MessageBox(text, std::string(), MB_OK | MB_ICONEXCLAMATION);
}

const std::string& IniFile::Path() const
{
    return d->path;
}

bool IniFile::IsWritableValue(const std::string& value)
{
    return !HasLineBreak(value);
}

std::string IniFile::GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                               std::size_t size) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->Refresh();
    std::string value;
    std::size_t at;
    if (!FindKey(d->lines, section, key, at, &value))
        value = defaultValue;
    if (size == 0)
        return std::string();
    if (value.size() > size - 1)
        value.resize(size - 1);
    return value;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->Refresh();
    std::size_t at;
    return FindKey(d->lines, section, key, at);
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)
        || section.find(']') != std::string::npos || key.find('=') != std::string::npos
        || Trim(key) != key || Trim(section) != section || key[0] == ';' || key[0] == '[')
        return false;
    bool ok;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        ok = d->Record({Change::Put, section, key, value});
    }
    ReportRefusedWrite();
    return ok;
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key)
{
    if (section.empty() || key.empty())
        return false;
    bool ok;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        ok = d->Record({Change::DeleteKey, section, key, std::string()});
    }
    ReportRefusedWrite();
    return ok;
}

bool IniFile::DeleteSection(const std::string& section)
{
    if (section.empty())
        return false;
    bool ok;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        ok = d->Record({Change::DeleteSection, section, std::string(), std::string()});
    }
    ReportRefusedWrite();
    return ok;
}

IniFile::Batch::Batch(IniFile& ini) : ini_(ini)
{
    std::lock_guard<std::mutex> lock(ini_.d->mutex);
    ++ini_.d->batchDepth;
}

IniFile::Batch::~Batch()
{
    {
        std::lock_guard<std::mutex> lock(ini_.d->mutex);
        if (--ini_.d->batchDepth == 0 && !ini_.d->pending.empty()) {
            ini_.d->lastBatchResult = ini_.d->Save();
            if (!ini_.d->lastBatchResult) {
                ini_.d->pending.clear();
                ini_.d->loaded = false;
            }
        }
    }
    ini_.ReportRefusedWrite();
}

bool IniFile::LastBatchResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->lastBatchResult;
}

} // namespace kv
