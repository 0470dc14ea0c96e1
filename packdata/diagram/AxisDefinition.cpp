/*
 * Provides the built-in per-quantity axis definitions and the curve and cell colour and pen-size
 * tables. The `Diagram*` tables and `AxisDefinitionTable` are process-wide, changeable copies, and
 * `ResetDiagramColorTables` restores the four colour and pen tables from the built-ins. Small
 * lookups map a quantity index or range index to its string id, display name or mode, with
 * out-of-range input giving 0 or an empty name. `CYAxisUnit` builds an axis unit from one
 * definition, and `CAkkuWinPos::Compute` derives the diagram margins from the drawing size.
 */
#include "AxisDefinition.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

// The third field is -1, so `CYAxisUnit` never takes such a slot as its start mode; only slots
// whose set field is 1 qualify.
constexpr AxisRange Undef{0, 100, -1};
#define KV_UNDEF_4 Undef, Undef, Undef, Undef
#define KV_UNDEF_6 Undef, Undef, KV_UNDEF_4

// Rows follow the quantity order of `QuantityNames`; the seventh field is the value count (14 for
// cell voltages, 2 for Uc12) and the last brace holds the six range slots.
const std::array<AxisDefinition, AxisQuantityCount> BuiltInDefinitions = {{
    {60, L"min", L"min", L"t [min]", L"Time", 1001, 1, {1, 0, 0, 0},
     {{0, 12, 1}, {11, 13, 1}, {0, 22, 1}, {15, 22, 1}, {0, 52, 1}, {45, 55, 1}}},
    {1000, L"V", L"V", L"U [V]", L"Voltage", 1002, 1, {1, 0, 0, 0},
     {{1.5, 6, 1}, {0, 7, 1}, {12, 21.9, 1}, {20.5, 22, 1}, {14, 21.9, 1}, {12, 20, 1}}},
    {1000, L"A", L"A", L"I [A]", L"Current", 1003, 1, {1, 0, 0, 0},
     {{8, 12, 1}, {9, 11, 1}, KV_UNDEF_4}},
    {1000, L"W", L"W", L"P [W]", L"Power", 1004, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1, L"mAh", L"mAh", L"C [mAh]", L"Capacity", 1005, 1, {1, 0, 0, 0},
     {{0, 3500, 2}, {2800, 3300, 1}, KV_UNDEF_4}},
    {1000, L"Wh", L"Wh", L"E [Wh]", L"Energy", 1006, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1, L"°C", L"°C", L"T [°C]", L"Temperature", 1009, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1000, L"mV/s", L"mV/s", L"S[mV/s]", L"Slope", 1010, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1000, L"Vø", L"Vø", L"Uavg[Vø]", L"Average Voltage", 1011, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1000, L"V", L"v12", L"Ucell[v]", L"auto4/7/8/14 Cells Voltage", 1012, 14, {0, 1, 0, 1},
     {{2.6, 4, 1}, {2.4, 3.6, 1}, {2.5, 3.65, 1}, {3.4, 3.65, 1}, {2.4, 3.6, 1}, {2.2, 3.4, 1}}},
    {1000, L"V", L"V12", L"U12 [V]", L"Voltage 12bit", 1013, 1, {0, 0, 0, 0}, {KV_UNDEF_6}},
    {1000, L"V", L"V12ø", L"U12ø[V]", L"Average Voltage 12bit", 1014, 1, {0, 0, 0, 0}, {KV_UNDEF_6}},
    {1000, L"V", L"Vc12", L"Uc12[V]", L"Movrak _T(Uc12)", 1016, 2, {0, 0, 1, 1},
     {{2.6, 4, 1}, {2.4, 3.6, 1}, KV_UNDEF_4}},
    {1000, L"V", L"V min", L"Umin[V]", L"Movrak _T(Umin)", 1017, 1, {0, 0, 1, 0},
     {{1.5, 6, 1}, {0, 7, 1}, KV_UNDEF_4}},
    {1000, L"A", L"A max", L"Imax[A]", L"Movrak _T(Imax)", 1018, 1, {0, 0, 1, 0},
     {{0, 2.5, 1}, {0, 6, 1}, KV_UNDEF_4}},
    {1, L"%%", L"%%", L"Gas[%%]", L"vantor-l, -xl, -xxl (Gas)", 1019, 1, {1, 0, 0, 1}, {KV_UNDEF_6}},
    {1, L"°C", L"°C-µP", L"Ts[°C]", L"vantor-l, -xl, -xxl (Ts)", 1020, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1, L"U/min", L"U/min", L"M[U/min]", L"vantor-l, -xl, -xxl (Mu)", 1021, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1, L"U/min", L"UpM-Ex", L"H[U/min]", L"vantor-l, -xl, -xxl (Hu)", 1022, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1, L"°C", L"°C-Mo", L"Tmot[°C]", L"vantor-l, -xl, -xxl (Tm)", 1023, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
    {1, L"°C", L"°C-Ak", L"Taccu[°C]", L"vantor-l, -xl, -xxl (Ta)", 1024, 1, {1, 0, 0, 0}, {KV_UNDEF_6}},
}};

#undef KV_UNDEF_6
#undef KV_UNDEF_4

// One colour per quantity index, 21 in all, while the curve pen-size table has only 20 entries.
constexpr std::array<COLORREF, 21> BuiltInCurveColors = {
    0x010101, 0xFF0000, 0x0000FF, 0x8080FF, 0x00D000, 0xFF00FF, 0x0080FF, 0xFFFF00, 0x00D0D0, 0x004080, 0xA0A0A0,
    0x808080, 0xFFC000, 0xFFFF7F, 0xA042FF, 0xFFA4FF, 0x00C0FF, 0xFFFF00, 0x00D0D0, 0x004080, 0x0060A0};
constexpr std::array<int, 20> BuiltInCurvePenSizes = {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1};
constexpr std::array<COLORREF, 14> BuiltInCellColors = {0x004080, 0x0000FF, 0x0080FF, 0x00D0D0, 0x00D000,
                                                        0xFF0000, 0xFF00FF, 0x808080, 0xC0C0C0, 0x010101,
                                                        0x004080, 0x0000FF, 0x0080FF, 0x00D0D0};
constexpr std::array<int, 14> BuiltInCellPenSizes = {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 2, 2};

const wchar_t* const QuantityNames[AxisQuantityCount] = {
    L"Time", L"Voltage", L"Current", L"Power", L"Capacity", L"Energy", L"Temperature",
    L"Slope", L"Average Voltage", L"Cells Voltage", L"Voltage 12bit", L"Average Voltage 12bit",
    L"Movrak Uc12", L"Movrak Umin", L"Movrak Imax", L"Gas", L"Controller temperature",
    L"Motor RPM", L"Hall RPM", L"Motor temperature", L"Battery temperature"};

// Copies at most N-1 characters and always writes the terminator, so a longer source is cut off
// rather than overrunning `dst`.
template <size_t N>
void CopyText(wchar_t (&dst)[N], const wchar_t* src)
{
    std::wcsncpy(dst, src, N - 1);
    dst[N - 1] = 0;
}

} // namespace

// These start as copies of the built-ins and may be changed at run time; the built-in arrays stay
// untouched for resets and the derived tables below.
std::array<AxisDefinition, AxisQuantityCount> AxisDefinitionTable = BuiltInDefinitions;
std::array<COLORREF, 21> DiagramCurveColors = BuiltInCurveColors;
std::array<int, 20> DiagramCurvePenSizes = BuiltInCurvePenSizes;
std::array<COLORREF, 14> DiagramCellColors = BuiltInCellColors;
std::array<int, 14> DiagramCellPenSizes = BuiltInCellPenSizes;

const std::array<AxisDefinition, AxisQuantityCount>& DefaultAxisDefinitions()
{
    return BuiltInDefinitions;
}

void ResetDiagramColorTables()
{
    DiagramCurveColors = BuiltInCurveColors;
    DiagramCurvePenSizes = BuiltInCurvePenSizes;
    DiagramCellColors = BuiltInCellColors;
    DiagramCellPenSizes = BuiltInCellPenSizes;
}

// Skips index 3, leaving 20 rows, so every later quantity moves down one place (Capacity becomes
// index 3).
std::vector<AxisDefinition> TessarinAxisDefinitions()
{
    std::vector<AxisDefinition> rows;
    for (int i = 0; i < AxisQuantityCount; ++i)
        if (i != 3)
            rows.push_back(BuiltInDefinitions[i]);
    return rows;
}

// Skips the same index 3 as the definitions, so colour i keeps matching definition i in the
// shortened lists.
std::vector<COLORREF> TessarinCurveColors()
{
    std::vector<COLORREF> colors;
    for (int i = 0; i < 21; ++i)
        if (i != 3)
            colors.push_back(BuiltInCurveColors[i]);
    return colors;
}

// Only the first ten cell colours are returned.
std::vector<COLORREF> TessarinCellColors()
{
    return std::vector<COLORREF>(BuiltInCellColors.begin(), BuiltInCellColors.begin() + 10);
}

// Indices 0 to 6 read `RangeIndexModes`; anything else yields mode 0.
int RangeIndexToMode(int rangeIndex)
{
    return rangeIndex >= 0 && rangeIndex <= 6 ? RangeIndexModes[rangeIndex] : 0;
}

int QuantityStringId(int quantity)
{
    return quantity >= 0 && quantity < AxisQuantityCount ? BuiltInDefinitions[size_t(quantity)].stringId : 0;
}

const wchar_t* QuantityDisplayName(int quantity)
{
    return quantity >= 0 && quantity < AxisQuantityCount ? QuantityNames[quantity] : L"";
}

// ---------------------------------------------------------------------------

CYAxisUnit::CYAxisUnit()
{
    // Zeroing the whole definition leaves its strings empty and its range slots with set 0, so
    // none of them is usable until a definition is copied in.
    std::memset(unitTag, 0, sizeof unitTag);
    std::memset(caption, 0, sizeof caption);
    std::memset(&definition, 0, sizeof definition);
}

CYAxisUnit::CYAxisUnit(int requestedMode, const AxisDefinition* def, int ranges, int dec, bool gridOn,
                       bool yAxis, bool visibleOn, bool hiddenOn)
    : CYAxisUnit()
{
    // A Y axis starts with factor 100, the time axis with 3.
    initialMaxFactor = yAxis ? 100.0 : 3.0;
    grid = gridOn;
    isYAxis = yAxis;
    visible = visibleOn;
    hidden = hiddenOn;
    decimal = dec;
    // Requests above `AxisRangeCount` are clamped; smaller or negative counts pass through
    // unchanged.
    rangeCount = ranges > AxisRangeCount ? AxisRangeCount : ranges;
    if (def) {
        definition = *def;
        CopyText(unitTag, def->unitTag);
        CopyText(caption, def->caption);
        valueCount = def->valueCount;
        // Mode m uses range slot m-2. For example, mode 3 on Voltage reads {0, 7, 1}, which is
        // set, so `startMode` becomes 3. On Power every slot is Undef, so `startMode` keeps its
        // default.
        if (requestedMode >= 2 && requestedMode <= 7 && def->ranges[requestedMode - 2].set == 1)
            startMode = requestedMode;
    }
}

// ---------------------------------------------------------------------------

void CAkkuWinPos::Compute(double cx, double cy)
{
    // Everything scales with the size. Worked example, cx 1000 and cy 960: `textOffset` 10, side
    // margins 15, bottom 100, top about 126.7, left 20, right about 66.7, gap about 14.7 and
    // overhang 15.625.
    textOffset = static_cast<int>(cy / 96.0);
    textSideMarginLeft = textSideMarginRight = static_cast<int>(cy / 64.0);
    leftMargin = cx / 50.0;
    rightMargin = cx / 15.0;
    bottomMargin = cy / 12.0 + textOffset + 10;
    topMargin = cy / 9.0 + textOffset + 10;
    plotGap = cx / 68.0;
    timeAxisOverhang = cx / 64.0;
    // The axis width is capped at 40; the cap applies once cx passes 736, since 736 / 18.4 = 40.
    yAxisWidth = std::fmin(cx / 18.4, 40.0);
    yAxisExtra = 0;
    yAxisStep = yAxisWidth + yAxisExtra;
}
