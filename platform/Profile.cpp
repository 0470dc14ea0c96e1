#include "Profile.h"
#include "CNumber.h"
#include "FileReplace.h"
#include "PendingFile.h"
#include "UiServices.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kv {

namespace {

// Registry key and value names compare without regard to ASCII case.
std::string Fold(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

std::string Escape(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // ';' would start a comment line when a name begins with it.
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '=' || c == '[' || c == ']' || c == ';') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0
            && HexDigit(s[i + 3]) >= 0) {
            out += char(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

enum class ValueType { Dword, String, Binary };

struct Value {
    std::string name; // as first written
    ValueType type = ValueType::String;
    DWORD dword = 0;
    std::string text; // string, or the bytes of a binary value

    bool SameData(const Value& o) const
    {
        return type == o.type && (type == ValueType::Dword ? dword == o.dword : text == o.text);
    }
};

struct Section {
    std::string name;
    std::map<std::string, Value> values; // folded name -> value
};

using SectionMap = std::map<std::string, Section>; // folded name -> section

// One change of this process, kept until it is in the file. A default goes
// only where the file has no value.
struct ProfileChange {
    enum Kind { Put, PutDefault, DeleteEntry, DeleteSection } kind;
    std::string section;
    std::string entry;
    Value value;
};

void Apply(SectionMap& sections, const ProfileChange& c)
{
    switch (c.kind) {
    case ProfileChange::PutDefault:
    case ProfileChange::Put: {
        if (c.kind == ProfileChange::PutDefault) {
            auto s = sections.find(Fold(c.section));
            if (s != sections.end() && s->second.values.count(Fold(c.entry)) != 0)
                break;
        }
        Section& sec = sections[Fold(c.section)];
        if (sec.name.empty())
            sec.name = c.section;
        auto it = sec.values.find(Fold(c.entry));
        Value v = c.value;
        v.name = it != sec.values.end() ? it->second.name : c.entry;
        sec.values[Fold(c.entry)] = std::move(v);
        break;
    }
    case ProfileChange::DeleteEntry: {
        auto it = sections.find(Fold(c.section));
        if (it != sections.end())
            it->second.values.erase(Fold(c.entry));
        break;
    }
    case ProfileChange::DeleteSection:
        sections.erase(Fold(c.section));
        break;
    }
}

} // namespace

struct Profile::Impl {
    mutable std::mutex mutex;
    std::string root;
    std::string profile;
    SectionMap sections;          // what this process sees: the file as it
                                  // read it, and its own changes
    std::vector<ProfileChange> pending;  // its changes not yet in the file
    long crashAfter = -1;
    int batchDepth = 0;
    bool dirty = false;
    bool coalesce = false;     // writes wait for the end of the event-loop turn
    bool flushPosted = false;  // and that flush is on its way
    bool refused = false;   // a write found the file unreadable
    std::string unwritable; // why the last write could not replace the file
    bool reported = false;  // and the user has been told (once for the run)

    std::string Path() const
    {
        return Profile::ConfigFolder() + "/" + root + "/" + profile + ".profile";
    }

    void LoadLocked()
    {
        sections.clear();
        pending.clear();
        dirty = false;
        if (root.empty() || profile.empty())
            return;
        const std::string path = Path();
        {
            // A writer killed between naming its temporary file and renaming
            // it over the profile left that file behind; no later write may
            // come to clear it, so every start does. A writer still running
            // holds the folder lock and its file.
            std::error_code ec;
            if (fs::is_directory(fs::path(path).parent_path(), ec)) {
                FolderLock lock(fs::path(path).parent_path().string());
                PendingFile::RemoveLeftovers(path, ".tmp");
            }
        }
        ReadFile(path, sections);
    }

    // False when the file exists but cannot be read. `raw` receives the
    // file's bytes when given.
    static bool ReadFile(const std::string& path, SectionMap& sections, std::string* raw = nullptr)
    {
        sections.clear();
        if (raw)
            raw->clear();
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::error_code ec;
            return !fs::exists(path, ec);
        }
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad())
            return false;
        std::istringstream in(bytes);
        if (raw)
            *raw = std::move(bytes);
        std::string line;
        Section* current = nullptr;
        bool first = true;
        while (std::getline(in, line)) {
            // An editor may have put a byte-order mark in front of the first section.
            if (first && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            first = false;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                std::size_t close = line.rfind(']');
                if (close == std::string::npos || close == 0) {
                    current = nullptr;
                    continue;
                }
                std::string name = Unescape(line.substr(1, close - 1));
                Section& sec = sections[Fold(name)];
                if (sec.name.empty())
                    sec.name = name;
                current = &sec;
                continue;
            }
            if (!current)
                continue;
            std::size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            Value v;
            v.name = Unescape(line.substr(0, eq));
            std::string rest = line.substr(eq + 1);
            if (rest.rfind("dword:", 0) == 0) {
                long long n = 0;
                if (!ParseIntC(rest.substr(6), n, 16) || n < 0 || n > 0xFFFFFFFFLL)
                    continue;
                v.type = ValueType::Dword;
                v.dword = DWORD(n);
            } else if (rest.rfind("sz:", 0) == 0) {
                v.type = ValueType::String;
                v.text = Unescape(rest.substr(3));
            } else if (rest.rfind("hex:", 0) == 0) {
                v.type = ValueType::Binary;
                std::string h = rest.substr(4);
                for (std::size_t i = 0; i + 1 < h.size(); i += 2) {
                    int a = HexDigit(h[i]), b = HexDigit(h[i + 1]);
                    if (a < 0 || b < 0)
                        break;
                    v.text += char(a * 16 + b);
                }
            } else {
                continue;
            }
            current->values[Fold(v.name)] = std::move(v);
        }
        return true;
    }

    std::string Serialize(const SectionMap& sections) const
    {
        std::string out = "; settings profile " + root + "/" + profile + "\n";
        for (const auto& [k, sec] : sections) {
            out += '[';
            out += Escape(sec.name);
            out += "]\n";
            for (const auto& [vk, v] : sec.values) {
                out += Escape(v.name) + "=";
                switch (v.type) {
                case ValueType::Dword:
                    out += FormatC("dword:%08X", unsigned(v.dword));
                    break;
                case ValueType::String:
                    out += "sz:" + Escape(v.text);
                    break;
                case ValueType::Binary:
                    out += "hex:";
                    for (unsigned char c : v.text)
                        out += FormatC("%02X", unsigned(c));
                    break;
                }
                out += "\n";
            }
        }
        return out;
    }

    // Temporary file beside the profile, synced, then renamed over it.
    bool SaveLocked()
    {
        if (root.empty() || profile.empty())
            return false;
        if (batchDepth > 0) {
            dirty = true;
            return true;
        }
        dirty = false;
        if (pending.empty())
            return true;
        std::string path = Path();
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        // Another program on this profile may have written since we read it:
        // our changes go onto what the file holds now, as registry values would.
        FolderLock lock(fs::path(path).parent_path().string());
        SectionMap merged;
        std::string before;
        if (!ReadFile(path, merged, &before)) {
            // A profile that is there but cannot be read (owned by root after
            // a start under sudo) would be replaced by this run's few values:
            // they stay in memory instead, and the user is told once.
            refused = true;
            return false;
        }
        for (const ProfileChange& c : pending)
            Apply(merged, c);
        std::string after = Serialize(merged);
        // Values written again as they stand (a list rewritten whole, a
        // setting saved unchanged at exit) leave the file alone.
        const bool unchanged = after == before && fs::exists(path, ec);
        // A file or folder made read-only is not replaced behind the user's
        // back either.
        if (!unchanged) {
            if (const std::string why = WhyNotWritable(path); !why.empty()) {
                unwritable = why;
                return false;
            }
        }
        if (!unchanged && !ReplaceFileContents(path, after, 0600, crashAfter)) {
            const int error = errno;
            unwritable = std::strerror(error ? error : EIO);
            return false;
        }
        unwritable.clear();
        // What other programs wrote stays theirs: this process goes on seeing
        // the values it read, so a value it writes back unchanged at the end
        // is still no change.
        pending.clear();
        return true;
    }

    // The end of the event-loop turn writes what this turn changed. False
    // when there is no event loop to wait for: the change is written now.
    bool PostFlush();

    bool Record(ProfileChange c)
    {
        Apply(sections, c);
        pending.push_back(std::move(c));
        if (batchDepth == 0 && coalesce && PostFlush()) {
            dirty = true;
            return true;
        }
        return SaveLocked();
    }

    const Value* Find(const std::string& section, const std::string& entry) const
    {
        auto s = sections.find(Fold(section));
        if (s == sections.end())
            return nullptr;
        auto v = s->second.values.find(Fold(entry));
        return v == s->second.values.end() ? nullptr : &v->second;
    }

    bool Put(const std::string& section, const std::string& entry, Value v,
             ProfileChange::Kind kind = ProfileChange::Put)
    {
        if (section.empty() || entry.empty() || root.empty() || profile.empty())
            return false;
        // A value written as this process read it (or last wrote it) changes
        // nothing, whatever the file holds now; a default, nothing where the
        // process sees a value.
        if (const Value* old = Find(section, entry); old && (kind == ProfileChange::PutDefault || old->SameData(v)))
            return true;
        return Record({kind, section, entry, std::move(v)});
    }
};

bool Profile::Impl::PostFlush()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return false;
    if (!flushPosted) {
        flushPosted = true;
        QMetaObject::invokeMethod(app, [] { Profile::Current().Flush(); }, Qt::QueuedConnection);
    }
    return true;
}

namespace {
// Set once the application is going away: no window may be shown any more.
std::atomic<bool> exiting{false};

// Whatever waits for the end of a turn when the application goes away (its
// destructor) or the process ends without it.
void FlushAtExit()
{
    exiting = true;
    Profile::Current().Flush();
}
} // namespace

Profile::Profile() : d(new Impl) {}

bool Profile::Modify(const std::function<bool(Impl&)>& change)
{
    bool ok;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        ok = change(*d);
    }
    ReportRefusedWrite();
    return ok;
}

void Profile::ReportRefusedWrite()
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if ((!d->refused && d->unwritable.empty()) || d->reported)
            return;
        d->reported = true;
        const std::string path = d->Path();
        text = SettingsNotKeptText(path, d->refused ? std::string() : d->unwritable);
    }
    // When the application is gone nothing can be shown any more.
    if (exiting || !QCoreApplication::instance()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // Outside the lock: the message box runs an event loop.
    kv::Ui().MessageBox(text, std::string(), MB_OK | MB_ICONEXCLAMATION);
}

Profile& Profile::Current()
{
    static Profile* p = new Profile; // never destroyed
    return *p;
}

std::string Profile::ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config";
}

void Profile::SetRegistryKey(const std::string& root, const std::string& profileName)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->dirty || !d->pending.empty()) {
        // Pending writes of a batch belong to the old key.
        int depth = d->batchDepth;
        d->batchDepth = 0;
        d->SaveLocked();
        d->batchDepth = depth;
    }
    d->root = root;
    d->profile = profileName;
    // Another file: whether it can be read and written is told anew.
    d->refused = false;
    d->unwritable.clear();
    d->reported = false;
    d->LoadLocked();
}

std::string Profile::Root() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->root;
}

std::string Profile::ProfileName() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->profile;
}

std::string Profile::FilePath() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->Path();
}

DWORD Profile::GetInt(const std::string& section, const std::string& entry, DWORD defaultValue) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const Value* v = d->Find(section, entry);
    return v && v->type == ValueType::Dword ? v->dword : defaultValue;
}

bool Profile::WriteInt(const std::string& section, const std::string& entry, DWORD value)
{
    Value v;
    v.type = ValueType::Dword;
    v.dword = value;
    return Modify([&](Impl& p) { return p.Put(section, entry, std::move(v)); });
}

std::string Profile::GetString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const Value* v = d->Find(section, entry);
    return v && v->type == ValueType::String ? v->text : defaultValue;
}

bool Profile::WriteIntIfMissing(const std::string& section, const std::string& entry, DWORD value)
{
    Value v;
    v.type = ValueType::Dword;
    v.dword = value;
    return Modify([&](Impl& p) { return p.Put(section, entry, std::move(v), ProfileChange::PutDefault); });
}

bool Profile::WriteStringIfMissing(const std::string& section, const std::string& entry, const std::string& value)
{
    Value v;
    v.type = ValueType::String;
    v.text = value;
    return Modify([&](Impl& p) { return p.Put(section, entry, std::move(v), ProfileChange::PutDefault); });
}

bool Profile::WriteString(const std::string& section, const std::string& entry, const std::string& value)
{
    Value v;
    v.type = ValueType::String;
    v.text = value;
    return Modify([&](Impl& p) { return p.Put(section, entry, std::move(v)); });
}

bool Profile::GetBinary(const std::string& section, const std::string& entry, std::vector<BYTE>& data) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const Value* v = d->Find(section, entry);
    if (!v || v->type != ValueType::Binary)
        return false;
    data.assign(v->text.begin(), v->text.end());
    return true;
}

bool Profile::WriteBinary(const std::string& section, const std::string& entry, const std::vector<BYTE>& data)
{
    Value v;
    v.type = ValueType::Binary;
    v.text.assign(data.begin(), data.end());
    return Modify([&](Impl& p) { return p.Put(section, entry, std::move(v)); });
}

bool Profile::HasEntry(const std::string& section, const std::string& entry) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->Find(section, entry) != nullptr;
}

bool Profile::DeleteEntry(const std::string& section, const std::string& entry)
{
    return Modify([&](Impl& p) {
        auto s = p.sections.find(Fold(section));
        const bool known = s != p.sections.end() && s->second.values.count(Fold(entry)) != 0;
        // Also a value only another program wrote goes from the file.
        return p.Record({ProfileChange::DeleteEntry, section, entry, Value()}) && known;
    });
}

bool Profile::DeleteSection(const std::string& section)
{
    return Modify([&](Impl& p) {
        const bool known = p.sections.count(Fold(section)) != 0;
        return p.Record({ProfileChange::DeleteSection, section, std::string(), Value()}) && known;
    });
}

std::vector<std::string> Profile::Sections() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    std::vector<std::string> r;
    for (const auto& [k, s] : d->sections)
        r.push_back(s.name);
    return r;
}

std::vector<std::string> Profile::Entries(const std::string& section) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    std::vector<std::string> r;
    auto s = d->sections.find(Fold(section));
    if (s != d->sections.end())
        for (const auto& [k, v] : s->second.values)
            r.push_back(v.name);
    return r;
}

bool Profile::DeleteProfile()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->root.empty() || d->profile.empty())
        return false;
    d->sections.clear();
    d->pending.clear();
    std::error_code ec;
    fs::path file(d->Path());
    bool ok = !fs::exists(file, ec) || fs::remove(file, ec);
    fs::path dir = file.parent_path();
    // Temporary files that a crash in the middle of a write left behind go too.
    const std::string leftover = file.filename().string() + ".tmp";
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(leftover, 0) == 0)
            fs::remove(e.path(), ec);
    if (fs::is_directory(dir, ec) && fs::is_empty(dir, ec))
        fs::remove(dir, ec);
    return ok;
}

bool Profile::DeleteRoot(const std::string& root)
{
    if (root.empty() || root.find('/') != std::string::npos || root == "." || root == "..")
        return false;
    fs::path dir = fs::path(ConfigFolder()) / root;
    std::error_code ec;
    if (!fs::exists(dir, ec))
        return true;
    // Only what the profile writes lives here; anything else stays.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (e.is_regular_file() && (name.size() > 8 && (name.find(".profile") != std::string::npos)))
            fs::remove(e.path(), ec);
    }
    if (fs::is_empty(dir, ec))
        return fs::remove(dir, ec);
    return false;
}

void Profile::Reload()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // This run's changes reach the file before it is read again.
        if (d->batchDepth == 0)
            d->SaveLocked();
        d->LoadLocked();
    }
    ReportRefusedWrite();
}

void Profile::Flush()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->flushPosted = false;
        if (d->batchDepth == 0 && d->dirty)
            d->SaveLocked();
    }
    ReportRefusedWrite();
}

void Profile::SetWriteCoalescing(bool on)
{
    static std::once_flag registered;
    if (on)
        std::call_once(registered, [] {
            qAddPostRoutine(FlushAtExit);
            std::atexit(FlushAtExit);
        });
    std::lock_guard<std::mutex> lock(d->mutex);
    d->coalesce = on;
    if (!on && d->batchDepth == 0 && d->dirty)
        d->SaveLocked();
}

Profile::Batch::Batch(Profile& p) : profile_(p)
{
    std::lock_guard<std::mutex> lock(profile_.d->mutex);
    ++profile_.d->batchDepth;
}

Profile::Batch::~Batch()
{
    {
        std::lock_guard<std::mutex> lock(profile_.d->mutex);
        if (--profile_.d->batchDepth == 0 && profile_.d->dirty)
            profile_.d->SaveLocked();
    }
    profile_.ReportRefusedWrite();
}

void Profile::SetCrashAfterBytesForTest(long bytes)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->crashAfter = bytes;
}

} // namespace kv

UINT GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    return kv::Profile::Current().GetInt(section, entry, DWORD(defaultValue));
}

BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return kv::Profile::Current().WriteInt(section, entry, DWORD(value)) ? TRUE : FALSE;
}

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue)
{
    return kv::Profile::Current().GetString(section, entry, defaultValue);
}

BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    return kv::Profile::Current().WriteString(section, entry, value) ? TRUE : FALSE;
}

BOOL GetProfileBinary(const std::string& section, const std::string& entry, std::vector<BYTE>& data)
{
    return kv::Profile::Current().GetBinary(section, entry, data) ? TRUE : FALSE;
}

BOOL WriteProfileBinary(const std::string& section, const std::string& entry, const std::vector<BYTE>& data)
{
    return kv::Profile::Current().WriteBinary(section, entry, data) ? TRUE : FALSE;
}

BOOL WriteProfileSetting(const std::string& section, const std::string& entry, int value, int defaultValue)
{
    kv::Profile& p = kv::Profile::Current();
    const bool isDefault = value == defaultValue && !p.HasEntry(section, entry);
    return (isDefault ? p.WriteIntIfMissing(section, entry, DWORD(value)) : p.WriteInt(section, entry, DWORD(value)))
               ? TRUE
               : FALSE;
}

BOOL WriteProfileSetting(const std::string& section, const std::string& entry, const std::string& value,
                         const std::string& defaultValue)
{
    kv::Profile& p = kv::Profile::Current();
    const bool isDefault = value == defaultValue && !p.HasEntry(section, entry);
    return (isDefault ? p.WriteStringIfMissing(section, entry, value) : p.WriteString(section, entry, value)) ? TRUE
                                                                                                             : FALSE;
}
