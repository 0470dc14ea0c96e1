/*
 * Wraps each default-settings dialog around its global object and returns whether it ended with
 * OK. The range editor works on a local copy of one output's range indices. It passes the shared
 * axis-definition table, whose limits are edited directly.
 */
#include "DefaultDialogs.h"
#include "AxisDefinition.h"
#include "CellColorDlg.h"
#include "CrvDesSheet.h"
#include "CurveSelection.h"
#include "DialogStrings.h"
#include "GraphDrawModeDlg.h"
#include "PenSizeDlg.h"
#include "Settings.h"
#include "UCLevelDlg.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr int MinPenSize = 1;
// The pen widths offered run from 1 to 4.
constexpr int MaxPenSize = 4;
} // namespace

bool EditDefaultCurveColors(QWidget* parent)
{
    CCellColorDlg dialog(parent, &CurveColorList, 0, DiagramCurveColors.data(), int(DiagramCurveColors.size()));
    return dialog.DoModal() == IDOK;
}

bool EditDefaultCellColors(QWidget* parent)
{
    CCellColorDlg dialog(parent, &CellColorList, 0, DiagramCellColors.data(), int(DiagramCellColors.size()));
    return dialog.DoModal() == IDOK;
}

bool EditDefaultCurvePenSizes(QWidget* parent)
{
    CPenSizeDlg dialog(parent, DiagramCurvePenSizes.data(), int(DiagramCurvePenSizes.size()), MinPenSize,
                       MaxPenSize, "Pensize", "Axis ");
    return dialog.DoModal() == IDOK;
}

bool EditDefaultCellPenSizes(QWidget* parent)
{
    CPenSizeDlg dialog(parent, DiagramCellPenSizes.data(), int(DiagramCellPenSizes.size()), MinPenSize,
                       MaxPenSize);
    return dialog.DoModal() == IDOK;
}

bool EditCellThreshold(QWidget* parent)
{
    CUCLevelDlg dialog(parent, &UcellMinSetting, kv::resources::IDS_THRESHOLD_CAPTION,
                       kv::resources::IDS_THRESHOLD_LABEL);
    return dialog.DoModal() == IDOK;
}

bool EditGraphDrawMode(QWidget* parent)
{
    CGraphDrawModeDlg dialog(parent, &GraphDrawModeSetting);
    if (dialog.DoModal() != IDOK)
        return false;
    // The redraw happens only after OK.
    UpdateAllPackViews();
    return true;
}

bool EditDefaultRanges(int output, QWidget* parent)
{
    // An invalid output returns false without showing anything.
    if (output < 0 || output >= CurveOutputCount)
        return false;
    int* current = CurrentCurveSelections[size_t(output)].rangeIndices;
    int copy[CurveRangeSlotCount];
    std::copy(current, current + CurveRangeSlotCount, copy);
    CCrvDesSheet sheet(kv::resources::IDS_GRAPH_RANGE_CAPTION, parent);
    // Twelve rows cover both programs' row counts, so every page row is filled; the defaults keep
    // rows shown and hide the default box.
    sheet.SetData(copy, AxisDefinitionTable.data(), 12, AxisRangeCount, output);
    const bool ok = sheet.DoModal() == IDOK;
    // After Cancel the copy is unchanged, so writing it back leaves the selection as it was.
    std::copy(std::begin(copy), std::end(copy), current);
    return ok;
}
