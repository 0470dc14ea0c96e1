/*
 * Defines the built-in axis, colour and pen tables and their process-wide working copies.
 * ResetDiagramTables copies every default array over its working twin and resets the three curve
 * selections, and a static object in this file runs it during static initialisation. The helpers
 * clamp a range index or pen size into the tables' bounds before use, and TYAxisUnit::Clear gives
 * a unit its empty start state.
 */
#include "LegacyAxisTables.h"

#include <cstring>

namespace legacy {

namespace {
// Lets each table row spell its six ranges as short calls.
constexpr TAxisDefinition::Range R(double lo, double hi, int32_t mode)
{
    return {lo, hi, mode};
}
// Fills ranges C to F of a row with the placeholder 0..100 in mode 2; only the time and
// cell-voltage rows list all six ranges themselves.
#define UNDEFINED_RANGES R(0, 100, 2), R(0, 100, 2), R(0, 100, 2), R(0, 100, 2)
} // namespace

const TAxisDefinition DefaultAxisDefinitions[AxisRowCount] = {
    {60, "min", "min", "t [min]", "Time", 1, {1, 0, 0, 0},
     {R(0, 12, 1), R(11, 13, 1), R(0, 3, 2), R(0, 3, 2), R(0, 3, 2), R(0, 3, 2)}},
    {1000, "V", "V", "U [V]", "Voltage", 1, {1, 0, 0, 0}, {R(1.5, 6, 1), R(0, 7, 1), UNDEFINED_RANGES}},
    {1000, "A", "A", "I [A]", "Current", 1, {1, 0, 0, 0}, {R(8, 12, 1), R(9, 11, 1), UNDEFINED_RANGES}},
    {1, "mAh", "mAh", "C [mAh]", "Capacity", 1, {1, 0, 0, 0}, {R(0, 3500, 2), R(2800, 3300, 1), UNDEFINED_RANGES}},
    {1000, "Wh", "Wh", "E [Wh]", "Energy", 1, {1, 0, 0, 0}, {R(0, 100, 2), R(0, 100, 2), UNDEFINED_RANGES}},
    {1, "\xB0" "C", "\xB0" "C", "T [\xB0" "C]", "Temperature", 1, {1, 0, 0, 0},
     {R(0, 100, 2), R(0, 100, 2), UNDEFINED_RANGES}},
    {1000, "mV/s", "mV/s", "S[mV/s]", "Slope", 1, {1, 0, 0, 0}, {R(0, 100, 2), R(0, 100, 2), UNDEFINED_RANGES}},
    {1000, "V\xF8", "V\xF8", "Umit[V\xF8]", "Average Voltage", 1, {1, 0, 0, 0},
     {R(0, 100, 2), R(0, 100, 2), UNDEFINED_RANGES}},
    {1000, "V", "v12", "Ucell[v]", "auto4/7/8/14 Cells Voltage", 14, {0, 1, 0, 1},
     {R(2.6, 4, 1), R(2.4, 3.6, 1), R(2.3, 3.5, 2), R(2.2, 3.4, 2), R(2.1, 3.3, 2), R(2, 3.2, 2)}},
    {1000, "V", "V12", "U12 [V]", "Voltage 12bit", 1, {0, 0, 0, 0}, {R(0, 100, 2), R(0, 100, 2), UNDEFINED_RANGES}},
    {1000, "V", "V12\xF8", "U12\xF8[V]", "Average Voltage 12bit", 1, {0, 0, 0, 0},
     {R(0, 100, 2), R(0, 100, 2), UNDEFINED_RANGES}},
    {1000, "V", "Vc12", "Uc12[V]", "Movrak (Uc12)", 2, {0, 0, 1, 1}, {R(2.6, 4, 1), R(2.4, 3.6, 1), UNDEFINED_RANGES}},
    {1000, "V", "V min", "Umin[V]", "Movrak (Umin)", 1, {0, 0, 1, 0}, {R(1.5, 6, 1), R(0, 7, 1), UNDEFINED_RANGES}},
    {1000, "A", "A max", "Imax[A]", "Movrak (Imax)", 1, {0, 0, 1, 0}, {R(0, 2.5, 1), R(0, 6, 1), UNDEFINED_RANGES}},
};
#undef UNDEFINED_RANGES

// Zeroed until ResetDiagramTables copies the defaults in; after that, presets and dialogs change
// it.
TAxisDefinition AxisDefinitionTable[AxisRowCount];

const int32_t AxisValueIndex[AxisRowCount] = {0, 1, 2, 3, 4, 5, 7, 6, 10, 8, 9, 10, 12, 13};
const int32_t RangeModeCodes[7] = {0, 2, 3, 4, 5, 6, 7};

int32_t RangeModeOfIndex(int32_t rangeIndex)
{
    // The index is clamped before lookup: -3 gives code 0 (Fit), 1 gives 2 (range A), 9 gives 7
    // (range F).
    return RangeModeCodes[rangeIndex < 0 ? 0 : rangeIndex > 6 ? 6 : rangeIndex];
}

const COLORREF DefaultGraphColors[16] = {0x010101, 0xFF0000, 0x0000FF, 0x00D000, 0xFF00FF, 0x0080FF,
                                         0xD0D000, 0x00D0D0, 0x004080, 0xF0F0F0, 0xE0E0E0, 0xC0C0C0,
                                         0xA0A0A0, 0x808080, 0x606060, 0x404040};
const COLORREF DefaultCellColors[10] = {0x004080, 0x0000FF, 0x0080FF, 0x00D0D0, 0x00D000,
                                        0xFF0000, 0xFF00FF, 0x808080, 0xC0C0C0, 0x010101};
const int32_t DefaultCellPenSizes[14] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 2, 2};
COLORREF GraphColors[16];
COLORREF CellColors[10];
int32_t CellPenSizes[14];

int32_t ClampPenSize(long long size)
{
    // Zero or a negative size becomes 1, 7 becomes 4 and 3 stays 3. The long long parameter lets
    // an unsigned value read from a file be compared without wrapping.
    return size < 1 ? 1 : size > 4 ? 4 : int32_t(size);
}

TCrvSelDlgXfer CurrentCurveSelections[3];

TCrvSelDlgXfer DefaultCurveSelection()
{
    // Everything else keeps the struct defaults: no other box ticked, every row's range index 0
    // (Fit), and the lists empty.
    TCrvSelDlgXfer s;
    s.checks[0] = 1;
    s.checks[1] = 1;
    return s;
}

void TYAxisUnit::Clear()
{
    std::memset(unitTag, 0, sizeof unitTag);
    std::memset(caption, 0, sizeof caption);
    rangeMode = 0;
    scale = 100.0;
    grid = 0;
    vertical = 1;
    shown = 0;
    hidden = 0;
    rangeCount = 0;
    valueCount = 0;
    // The embedded axis definition is zeroed as raw bytes, so its divisor and ranges read as 0
    // until a row is copied in.
    std::memset(&row, 0, sizeof row);
}

void ResetDiagramTables()
{
    // Whole-array copies: each working array has the type and size of its default, so sizeof of
    // the target covers it.
    std::memcpy(AxisDefinitionTable, DefaultAxisDefinitions, sizeof AxisDefinitionTable);
    std::memcpy(GraphColors, DefaultGraphColors, sizeof GraphColors);
    std::memcpy(CellColors, DefaultCellColors, sizeof CellColors);
    std::memcpy(CellPenSizes, DefaultCellPenSizes, sizeof CellPenSizes);
    for (TCrvSelDlgXfer& s : CurrentCurveSelections)
        s = DefaultCurveSelection();
}

namespace {
// The tables hold their built-in values before anything reads them.
struct TablesAtStart {
    TablesAtStart() { ResetDiagramTables(); }
} tablesAtStart;
} // namespace

} // namespace legacy
