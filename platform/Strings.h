#pragma once
// String tables: each id has an English and a German text; the language index
// (0 English, 1 German) chooses which one LoadString returns. Corvane and
// Tessarin stay at 0; TessarinFull switches it with its language commands.
// Tables are registered by the program's resources (resources/) and by any
// module that brings texts of its own; a later registration of an id replaces
// an earlier one.
#include "WinTypes.h"
#include <cstddef>
#include <string>

namespace kv {

struct StringEntry {
    UINT id;
    const char* english; // UTF-8
    const char* german;  // UTF-8; null or empty falls back to the English text
};

void RegisterStringTable(const StringEntry* entries, std::size_t count);
template <std::size_t N>
inline void RegisterStringTable(const StringEntry (&entries)[N]) { RegisterStringTable(entries, N); }
// Drops every registered string (tests).
void ClearStringTables();

void SetLanguageIndex(int index); // 0 English, 1 German; other values count as 0
int LanguageIndex();

// True when the id exists; `text` gets the text of the current language.
bool LoadString(UINT id, std::string& text);
bool LoadString(UINT id, int languageIndex, std::string& text);
// The text of the current language, empty when the id does not exist.
std::string LoadString(UINT id);
bool HasString(UINT id);

// Replaces "%1", "%2" ... with the arguments (AfxFormatString style).
std::string FormatMessageText(const std::string& pattern, const std::string& arg1,
                              const std::string& arg2 = std::string());

} // namespace kv
