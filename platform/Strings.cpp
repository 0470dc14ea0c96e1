/*
 * Keeps one process-wide table from string id to its English and German texts, guarded by a single
 * mutex that registration, clearing, lookup and HasString all take. The language index is a
 * separate atomic, read without the lock. LoadString picks the German text only for index 1, and
 * only when it is non-empty; otherwise it returns the English one.
 */
#include "Strings.h"
#include <atomic>
#include <map>
#include <mutex>

namespace kv {
namespace {

struct Texts {
    std::string english;
    std::string german;
};

std::mutex& TableMutex()
{
    // The mutex is never destroyed either, so a lookup during static destruction can still lock
    // it.
    static std::mutex* m = new std::mutex;
    return *m;
}

// Never destroyed: strings may be loaded during static destruction.
std::map<UINT, Texts>& Table()
{
    static auto* t = new std::map<UINT, Texts>;
    return *t;
}

std::atomic<int> language{0};

} // namespace

void RegisterStringTable(const StringEntry* entries, std::size_t count)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    for (std::size_t i = 0; i < count; ++i) {
        Texts t;
        t.english = entries[i].english ? entries[i].english : "";
        t.german = entries[i].german ? entries[i].german : "";
        // operator[] overwrites an existing id, so a later registration replaces the earlier one.
        // A null text becomes an empty string.
        Table()[entries[i].id] = std::move(t);
    }
}

void ClearStringTables()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    Table().clear();
}

void SetLanguageIndex(int index)
{
    // Any value other than 1, such as 2 or -1, is stored as 0.
    language.store(index == 1 ? 1 : 0);
}

int LanguageIndex()
{
    return language.load();
}

bool LoadString(UINT id, int languageIndex, std::string& text)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(id);
    if (it == Table().end())
        return false;
    if (languageIndex == 1 && !it->second.german.empty())
        text = it->second.german;
    else
        text = it->second.english;
    return true;
}

bool LoadString(UINT id, std::string& text)
{
    return LoadString(id, LanguageIndex(), text);
}

// A missing id gives an empty string, which looks the same as a registered empty text; HasString
// tells the two apart.
std::string LoadString(UINT id)
{
    std::string s;
    LoadString(id, s);
    return s;
}

bool HasString(UINT id)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return Table().count(id) != 0;
}

std::string FormatMessageText(const std::string& pattern, const std::string& arg1, const std::string& arg2)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only "%1" and "%2" are replaced. "%3" or a trailing "%" is copied as it stands, and
        // inserted arguments are not scanned again. For example, "%1 of %2" with "a" and "b" gives
        // "a of b".
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace kv
