/*
 * Texts of the pack dialog's rows. PackValue maps each dialog row onto the pack pane's row through
 * PaneRow and uses the pane's text. It formats only the two 12-bit voltage rows itself. Labels
 * come from a fixed table, except the time and temperature rows, whose shown labels are the pane's
 * captions.
 */
#include "InfoDlgTexts.h"
#include "CNumber.h"
#include "InfoPaneTexts.h"

namespace InfoDlgText {

namespace {

const char* const Labels[PackRowCount] = {
    "Status",  "t [min]", "U [V]",   "I [A]",   "C [mAh]", "E [Wh]",  "T [\u00B0C]", "Uavg[V\u00F8]", "Us[mV/s]",
    "U12 [V]", "U12\u00F8[V]", "Uc1[v]", "Uc2[v]", "Uc3[v]", "Uc4[v]", "Uc5[v]", "Uc6[v]", "Uc7[v]",
    "Uc8[v]",  "Uc9[v]",  "Uc10[v]", "Uc11[v]", "Uc12[v]", "Uc13[v]", "Uc14[v]"};

// The pane's row for a dialog row; the pane has power where the dialog has
// the 12-bit voltages (-1: the dialog's own).
int PaneRow(int rowIndex)
{
    // Rows 0 to 3 match, 4 to 8 shift by one past the pane's power row, 9 and 10 are the dialog's
    // own, and 11 to 24 become 10 to 23.
    if (rowIndex <= 3)
        return rowIndex;
    if (rowIndex <= 8)
        return rowIndex + 1;
    if (rowIndex <= 10)
        return -1;
    return rowIndex - 1;
}

} // namespace

std::string PackValue(int i, const CAkkuDataClw& row, bool secondsMode)
{
    if (i < 0 || i >= PackRowCount)
        return std::string();
    if (const int pane = PaneRow(i); pane >= 0)
        return InfoPaneText::PackValue(pane, row, secondsMode);
    // Row 9 reads U12 and row 10 its average; 12345 becomes "12.345", and a missing value becomes
    // "---".
    const double v = row.col[i == 9 ? CAkkuDataClw::ColU12 : CAkkuDataClw::ColU12avg];
    return HasValue(v) ? kv::FormatC("%.3lf", v / 1000) : std::string("---");
}

QString PackLabel(int i)
{
    return i >= 0 && i < PackRowCount ? QString::fromUtf8(Labels[i]) : QString();
}

QString PackShownLabel(int i, const CAkkuDataClw& row, bool secondsMode)
{
    // Pane rows 1 and 7 are those PaneRow gives for dialog rows 1 and 6.
    if (i == TimeRow)
        return InfoPaneText::PackShownCaption(1, row, secondsMode);
    if (i == TemperatureRow)
        return InfoPaneText::PackShownCaption(7, row, secondsMode);
    return PackLabel(i);
}

} // namespace InfoDlgText
