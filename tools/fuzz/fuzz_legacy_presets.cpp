// TessarinFull's ini file at its parsers, without the application object or
// its windows. The first input byte picks what the rest is: the file itself,
// whose sections and keys are read as the program reads a value; or the text
// of one of the packed keys, "GraphSelection" or "GraphRange", which are read
// into the curve selections and written back. A packed key read back from
// what was written gives the same text again. (Reading and writing every
// preset of a whole file is fuzz_legacy_ini's: it looks every key up line
// by line, a few hundred times a file.)
#include "FuzzSupport.h"

#include "IniFile.h"
#include "LegacyPresets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The section and key names of the file's lines, as far as they look like ones.
void ReadFile(const std::string& text)
{
    kv::IniFile ini(kvfuzz::WriteFile("Tessarin.ini", text));
    std::string section;
    std::size_t at = 0;
    int keys = 0;
    while (at < text.size() && keys < 64) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        ++keys;
        for (const std::size_t size : {std::size_t(1), std::size_t(8), std::size_t(260)}) {
            const std::string value = ini.GetString(section, key, "<default>", size);
            kvfuzz::Check(value.size() < size || value == "<default>", "a value is longer than the caller's buffer");
            kvfuzz::Check(value.find('\n') == std::string::npos, "a value holds a line end");
        }
        (void)ini.HasKey(section, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        ReadFile(text);
        break;
    case 1: {
        legacy::ResetPresets();
        legacy::ReadGraphSelection(text);
        const std::string written = legacy::FormatGraphSelection();
        legacy::ReadGraphSelection(written);
        kvfuzz::Check(legacy::FormatGraphSelection() == written, "the graph selection does not read back as written");
        break;
    }
    default: {
        legacy::ResetPresets();
        legacy::ReadGraphRange(text);
        const std::string written = legacy::FormatGraphRange();
        legacy::ReadGraphRange(written);
        kvfuzz::Check(legacy::FormatGraphRange() == written, "the graph ranges do not read back as written");
        break;
    }
    }
    return 0;
}
