/*
 * Converts stored setting strings to and from the arrays and structures they describe: on/off flag
 * lists, graph range indices as fixed-width hexadecimal, pen widths, axis ranges, and the entry
 * names of those ranges. Each parser reads fields in order and stops at the first one it cannot
 * read, leaving every later entry as the caller passed it, so callers fill in defaults first. Each
 * formatter writes a form its parser reads back.
 */
#include "EnginePresets.h"

#include "AxisDefinition.h"
#include "CNumber.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace EnginePresets {

// Grid defaults: the first two flags on, the rest off.
int GridFlags[GridFlagCount] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const char* const AdminUserEntry = "AdminUserName";
const char* const AdminCompanyEntry = "AdminCompany";
const char* const AdminUserDefault = "qz";
const char* const AdminCompanyDefault = "varnhold maschinen kgaa";

namespace {
// Reads up to `count` "%d" values separated by white space.
int ScanInts(const std::string& text, int* values, int count)
{
    // Stops at the first field that consumes no characters; values are narrowed to int and the
    // number read is returned.
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        std::size_t used = 0;
        long long v = kv::StrToLongC(p, 10, &used);
        if (used == 0)
            break;
        values[read++] = static_cast<int>(v);
        p += used;
    }
    return read;
}

// Fields are joined by single spaces, with no trailing separator.
std::string JoinInts(const int* values, int count, const char* format)
{
    std::string out;
    char buf[32];
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        std::snprintf(buf, sizeof buf, format, values[i]);
        out += buf;
    }
    return out;
}

// One "%02x" field at p: white space skipped, an optional sign and at most two
// hexadecimal digits. Returns false when nothing could be read.
bool ScanHex2(const char* p, int& value)
{
    unsigned int v = 0;
    if (std::sscanf(p, "%2x", &v) != 1)
        return false;
    value = static_cast<int>(v);
    return true;
}
}

// Any nonzero value counts as 1; "1 5" sets the first two flags and keeps the third.
void ParseAutoWindow(const std::string& text, int flags[3])
{
    int v[3];
    int n = ScanInts(text, v, 3);
    for (int i = 0; i < n; ++i)
        flags[i] = v[i] != 0 ? 1 : 0;
}

std::string FormatAutoWindow(const int flags[3])
{
    return JoinInts(flags, 3, "%d");
}

void ParseGrid(const std::string& text, int flags[GridFlagCount])
{
    int v[GridFlagCount];
    int n = ScanInts(text, v, GridFlagCount);
    for (int i = 0; i < n; ++i)
        flags[i] = v[i] != 0 ? 1 : 0;
}

std::string FormatGrid(const int flags[GridFlagCount])
{
    return JoinInts(flags, GridFlagCount, "%d");
}

// Three blocks of up to ten hexadecimal fields, with one character skipped between blocks.
void ParseGraphRange(const std::string& text, int indices[3][10])
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    for (int b = 0; b < 3; ++b) {
        if (b > 0) {
            if (p >= end)
                return;
            ++p;
        }
        for (int i = 0; i < 10; ++i) {
            int v = 0;
            if (p >= end || !ScanHex2(p, v))
                break;
            char printed[16];
            // Advances by the value's printed width, two characters for any value of two digits or
            // fewer, matching FormatGraphRange's fields.
            p += std::snprintf(printed, sizeof printed, "%02x", static_cast<unsigned>(v));
            // Negative values become 0 and values up to 6 are stored; larger ones leave the entry
            // unchanged.
            if (v < 0)
                indices[b][i] = 0;
            else if (v <= 6)
                indices[b][i] = v;
        }
    }
}

// Each block is twenty characters, ten two-digit fields with negatives written as 00, and blocks
// are separated by spaces.
std::string FormatGraphRange(const int indices[3][10])
{
    std::string out;
    char buf[16];
    for (int b = 0; b < 3; ++b) {
        if (b)
            out += ' ';
        for (int i = 0; i < 10; ++i) {
            std::snprintf(buf, sizeof buf, "%02x", indices[b][i] < 0 ? 0 : indices[b][i]);
            out += buf;
        }
    }
    return out;
}

// Widths are clamped to DiagramPenWidthMin..DiagramPenWidthMax; an unreadable field ends parsing,
// keeping the later sizes.
void ParsePenSizes(const std::string& text, int* sizes, int count)
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    for (int i = 0; i < count && p < end; ++i) {
        // Read with its sign, so that a hand-edited -1 is a small width, not
        // a huge one; a pen of no width or of millions of pixels is of no use.
        long long v = 0;
        int used = 0;
        if (std::sscanf(p, "%lld%n", &v, &used) != 1)
            return;
        sizes[i] = static_cast<int>(v < DiagramPenWidthMin ? DiagramPenWidthMin
                                                           : (v > DiagramPenWidthMax ? DiagramPenWidthMax : v));
        p += used;
        if (p < end)
            ++p; // the separator
    }
}

// Sizes are printed unsigned, so with a cap of 20 a size of -1 becomes very large and is then
// printed as 20.
std::string FormatPenSizes(const int* sizes, int count, int cap)
{
    std::string out;
    char buf[16];
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        unsigned v = static_cast<unsigned>(sizes[i]);
        if (cap > 0 && v > static_cast<unsigned>(cap))
            v = static_cast<unsigned>(cap);
        std::snprintf(buf, sizeof buf, "%u", v);
        out += buf;
    }
    return out;
}

// Min, max and mode are read in turn, each only when the one before it was read.
void ParseRange(const std::string& text, AxisRange& range)
{
    double mn = range.min, mx = range.max;
    int mode = range.set;
    const char* p = text.c_str();
    std::size_t used = 0;
    double v = kv::StrToDoubleC(p, &used);
    if (used) {
        mn = v;
        p += used;
        v = kv::StrToDoubleC(p, &used);
        if (used) {
            mx = v;
            p += used;
            long long m = kv::StrToLongC(p, 10, &used);
            if (used)
                mode = static_cast<int>(m);
        }
    }
    // An infinite or undefined limit would give the axis no scale.
    if (!std::isfinite(mn) || !std::isfinite(mx))
        return;
    // The range is kept only when max exceeds min, so "5 5" leaves it unchanged; the mode is taken
    // only when it is 0 to 2, and "0 100 1" sets all three.
    if (mx > mn) {
        range.min = mn;
        range.max = mx;
        if (mode >= 0 && mode <= 2)
            range.set = mode;
    }
}

// An unknown mode gives an empty string; otherwise, for example, "0 100 1".
std::string FormatRange(const AxisRange& range)
{
    if (range.set < 0 || range.set > 2)
        return std::string();
    // "%g" in the C format whatever the process locale.
    char buf[96];
    char* p = buf;
    char* end = buf + sizeof buf;
    p = std::to_chars(p, end, range.min, std::chars_format::general, 6).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, range.max, std::chars_format::general, 6).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, static_cast<int>(range.set)).ptr;
    return std::string(buf, p);
}

// Row 3 and range index 1 give "RangeB03".
std::string RangeEntryName(int row, int rangeIndex)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%c%02d", "Range", static_cast<char>('A' + rangeIndex), row);
    return buf;
}

// Both values must be non-empty and equal, so empty expected values never match.
bool IsAdminUser(const std::string& userName, const std::string& company, const std::string& expectedUser,
                 const std::string& expectedCompany)
{
    return !userName.empty() && userName == expectedUser && !company.empty() && company == expectedCompany;
}

} // namespace EnginePresets
