#pragma once
// The value texts of the pack, cell and cursor panes: pure functions of the
// values, in the C number format whatever the locale.
#include "AkkuData.h"
#include "AkkuInfo.h"

#include <QString>

#include <string>

namespace InfoPaneText {

// Minutes and seconds of a time in seconds: sign character ('-' or a blank),
// whole minutes of |t|, seconds modulo 60 and, with hundredths, the
// hundredths ("%c%ld:%02u.%02u" or "%c%ld:%02u"; minuteWidth pads the minutes).
std::string SignedMinutes(double seconds, bool hundredths, int minuteWidth = 0);

// Pack pane, rows 0..23 (status, time, U, I, P, C, E, T, Uavg, slope, cells).
constexpr int PackRowCount = 24;
std::string PackTime(const CAkkuDataClw& row, bool secondsMode);
std::string PackValue(int rowIndex, const CAkkuDataClw& row, bool secondsMode);
// The caption a row is built with ("Status", "t [min]", ..., "Uc14 [v]").
QString PackCaption(int rowIndex);
// The captions the redraw shows for rows 1 and 7, padded to 12 characters;
// other rows keep their caption.
QString PackShownCaption(int rowIndex, const CAkkuDataClw& row, bool secondsMode);

// Cell pane, rows 0..21 (time, seven cells, their averages, their integrals).
constexpr int CellRowCount = 22;
QString CellCaption(int rowIndex);
std::string CellTime(const CAkkuDataCellInfoData& block);
std::string CellValue(int rowIndex, const CAkkuDataCellInfoData& block);

// Cursor pane, one entry.
std::string CursorValue(const CAkkuInfo::Entry& entry, const CTimebase& timebase, bool secondsMode);
QString CursorCaption(const CAkkuInfo::Entry& entry, bool secondsMode);
// The value as a row shows it: "---" for a row that is not shown.
QString CursorValueText(const CAkkuInfo::Entry& entry, const CTimebase& timebase, bool secondsMode);

// Left-aligned in exactly `width` characters ("%-12.12s").
QString Padded(const QString& text, int width = 12);

} // namespace InfoPaneText
