#pragma once
// The value texts of Tessarin's pack dialog: 25 rows (status, time, U, I,
// C, E, T, Uavg, slope, U12 and its average, 14 cells), in the C number
// format. Where a row agrees with the pack pane's, the pane's text is used.
#include "AkkuData.h"

#include <QString>

#include <string>

namespace InfoDlgText {

constexpr int PackRowCount = 25;
constexpr int TimeRow = 1;
constexpr int TemperatureRow = 6;

std::string PackValue(int rowIndex, const CAkkuDataClw& row, bool secondsMode);
// The fixed label of a row ("Status", "t [min]", ..., "Uc14[v]").
QString PackLabel(int rowIndex);
// The label the dialog sets for the time and temperature rows, padded to 12.
QString PackShownLabel(int rowIndex, const CAkkuDataClw& row, bool secondsMode);

} // namespace InfoDlgText
