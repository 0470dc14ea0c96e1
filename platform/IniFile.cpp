#include "IniFile.h"
#include "FileReplace.h"
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace kv {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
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

// The file as lines (without their ends) and the line end it uses.
struct Lines {
    std::vector<std::string> lines;
    bool crlf = false;
};

bool IsSectionLine(const std::string& line, std::string* name = nullptr)
{
    std::size_t b = 0;
    while (b < line.size() && IsBlank(line[b]))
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
    while (b < line.size() && IsBlank(line[b]))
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
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        std::string name;
        if (IsSectionLine(f.lines[i], &name) && SameName(name, section)) {
            begin = i;
            end = i + 1;
            while (end < f.lines.size() && !IsSectionLine(f.lines[end]))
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
        if (IsKeyLine(f.lines[i], &k, value) && SameName(k, key)) {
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
            IsKeyLine(f.lines[at], &name);
            f.lines[at] = name + "=" + c.value;
            return;
        }
        std::size_t b, e;
        if (FindSection(f, c.section, b, e)) {
            // Behind the section's last non-blank line, so its spacing stays.
            std::size_t pos = e;
            while (pos > b + 1 && Trim(f.lines[pos - 1]).empty())
                --pos;
            f.lines.insert(f.lines.begin() + std::ptrdiff_t(pos), c.key + "=" + c.value);
            return;
        }
        if (!f.lines.empty() && !Trim(f.lines.back()).empty())
            f.lines.emplace_back();
        f.lines.push_back("[" + c.section + "]");
        f.lines.push_back(c.key + "=" + c.value);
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
    bool first = true;
    while (start < data.size()) {
        std::size_t nl = data.find('\n', start);
        std::string line = data.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (first)
                f.crlf = true;
        }
        first = false;
        f.lines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return true;
}

std::string Serialize(const Lines& f)
{
    std::string out;
    for (const std::string& l : f.lines) {
        out += l;
        out += f.crlf ? "\r\n" : "\n";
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
        if (!ReadLines(path, merged))
            return false; // a file we cannot read is not replaced by our few keys
        for (const Change& c : pending)
            Apply(merged, c);
        struct stat st;
        const unsigned mode = ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0600u;
        if (!ReplaceFileContents(path, Serialize(merged), mode))
            return false;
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
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->pending.empty())
        d->Save();
    d->pending.clear();
    d->path = path;
    d->loaded = false;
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
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->Record({Change::Put, section, key, value});
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key)
{
    if (section.empty() || key.empty())
        return false;
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->Record({Change::DeleteKey, section, key, std::string()});
}

bool IniFile::DeleteSection(const std::string& section)
{
    if (section.empty())
        return false;
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->Record({Change::DeleteSection, section, std::string(), std::string()});
}

IniFile::Batch::Batch(IniFile& ini) : ini_(ini)
{
    std::lock_guard<std::mutex> lock(ini_.d->mutex);
    ++ini_.d->batchDepth;
}

IniFile::Batch::~Batch()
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

bool IniFile::LastBatchResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->lastBatchResult;
}

} // namespace kv
