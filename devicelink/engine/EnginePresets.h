#pragma once
// The engine's text presets in the profile: the values that no settings object
// covers (auto-window flags, grid flags, curve selections, range indices,
// line widths, axis ranges), their exact text forms, and the administrator
// test. Every number is read and written in the C numeric format.

#include <array>
#include <string>

struct AxisRange;

namespace EnginePresets {

constexpr int GridFlagCount = 11;

// The grid shown by default per axis kind ("Presets"/"Grid"); the Grid
// menu edits it. Axis kinds: time, voltage, 12-bit voltage, cell voltage,
// current, throttle, controller temperature, motor RPM, Hall RPM, motor
// temperature, battery temperature. Before the profile is read: grids on
// the time and voltage axes.
extern int GridFlags[GridFlagCount];

// "%d %d %d": fields not present keep their value; non-zero reads as 1.
void ParseAutoWindow(const std::string& text, int flags[3]);
std::string FormatAutoWindow(const int flags[3]);

// Eleven "%d" values, as above.
void ParseGrid(const std::string& text, int flags[GridFlagCount]);
std::string FormatGrid(const int flags[GridFlagCount]);

// Three blocks of ten "%02x" values, one blank between blocks. A value that
// cannot be read ends its block; negative stores 0, 0..6 is stored, above 6
// leaves the index as it was.
void ParseGraphRange(const std::string& text, int indices[3][10]);
std::string FormatGraphRange(const int indices[3][10]);

// Up to `count` "%u" values, each followed by one separator character; stops
// at the first value that cannot be read. Each width is brought into the
// range the width dialogs allow (DiagramPenWidthMin..DiagramPenWidthMax).
void ParsePenSizes(const std::string& text, int* sizes, int count);
// `cap` > 0 writes every larger width as cap.
std::string FormatPenSizes(const int* sizes, int count, int cap);

// "%lf %lf %d": the range takes minimum and maximum only when both are finite
// and the maximum read is greater than the minimum, and the mode only then
// and when it is 0..2.
void ParseRange(const std::string& text, AxisRange& range);
// "%g %g %d"; empty for a mode outside 0..2 (not written).
std::string FormatRange(const AxisRange& range);
// Entry name in section "Range": "Range" + letter A..F + "%02d" of the row.
std::string RangeEntryName(int row, int rangeIndex);

// The administrator test: both profile values not empty and equal (case
// counts) to the expected pair.
bool IsAdminUser(const std::string& userName, const std::string& company, const std::string& expectedUser,
                 const std::string& expectedCompany);

// The profile entries of the expected administrator pair (section "UserInfo"),
// with their built-in defaults.
extern const char* const AdminUserEntry;
extern const char* const AdminCompanyEntry;
extern const char* const AdminUserDefault;
extern const char* const AdminCompanyDefault;

} // namespace EnginePresets
