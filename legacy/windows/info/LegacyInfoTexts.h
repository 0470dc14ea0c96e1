#pragma once
// The value texts of the pack, cursor and cell info windows. A double of
// -2147483647 or less has no value.
#include "LegacyAkkuData.h"

#include <array>
#include <string>

namespace legacy {

constexpr int PackInfoRows = 25;

// The labels of the pack window's rows ("Status", "t [min]", ... "Uc14[v]"), UTF-8.
extern const char* const PackInfoLabels[PackInfoRows];

// A time in whole seconds: "%4ld:%02ld" of the minutes and seconds, the
// minus in front of the minutes (-5 s is "  -0:05", -65 s "  -1:05").
std::string MinutesText(long seconds);
// Row 1 of a pack window: minutes as above, or "  %c%ld" (sign, seconds).
std::string PackTimeText(double seconds, bool asSeconds);
// The 25 value texts of a computed row.
std::array<std::string, PackInfoRows> PackInfoTexts(const TAkkuDataClw& row, bool timeAsSeconds);
// Row 1's label, "%-12.12s" of "t [sec]" or "t [min]".
std::string PackTimeLabel(bool asSeconds);

// One cursor row's value text by its divisor (60: a time, 1: a count,
// otherwise a scaled value with 3 to 0 decimals).
std::string CursorValueText(const TAkkuInfo::Entry& entry, bool timeAsSeconds);
// A shown row's label, "t [sec]" in place of "t [min]" when times are in seconds.
std::string CursorLabelText(const TAkkuInfo::Entry& entry, bool timeAsSeconds);

// The 22 texts of the "Cells" dialog: the time, then cells, averages and
// energies of cells 1 to 7.
std::array<std::string, 22> CellInfoTexts(const CAkkuDataCellInfoData& cells);

// The static's text is replaced only when the new text differs from the
// first 8 characters of what it shows.
bool StaticTextDiffers(const std::string& shown, const std::string& text);

} // namespace legacy
