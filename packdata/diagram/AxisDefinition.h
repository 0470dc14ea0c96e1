#pragma once
// The quantities a pack diagram can show, their default colours and line
// widths, the per-diagram axis definition and the layout proportions.

#include "WinTypes.h"

#include <array>
#include <cstdint>
#include <vector>

// One predefined scale range of a quantity, in displayed units.
struct AxisRange
{
    double min;
    double max;
    // 1 usable; 2 usable only for an axis that already has data and not by
    // the diagram-wide range commands; 0 treated like 2 outside the global
    // commands; -1 not defined.
    int32_t set;
};

// One row of the axis definition table.
struct AxisDefinition
{
    double divisor;            // raw / divisor = displayed; 60 marks the time axis
    wchar_t unit[10];          // unit in the range menu texts
    wchar_t unitTag[10];       // unit in the axis's unit label
    wchar_t caption[10];       // column name in the computed row
    wchar_t description[30];
    int32_t stringId;          // display name, 1001-1024
    int32_t valueCount;        // 14 for the cells, 2 for Uc12, else 1
    uint8_t flags[4];          // kept with the definition, read by nobody
    AxisRange ranges[6];       // A..F
};

constexpr int AxisQuantityCount = 21;
constexpr int AxisRangeCount = 6;

// Process-wide; row number = quantity number. The range properties may
// overwrite the ranges until the program ends.
extern std::array<AxisDefinition, AxisQuantityCount> AxisDefinitionTable;
// The table as built into the program (for resets and tests).
const std::array<AxisDefinition, AxisQuantityCount>& DefaultAxisDefinitions();

// Default colour and line-width tables (COLORREF 0x00BBGGRR); the profile
// replaces them at start-up and the frame's commands edit them.
extern std::array<COLORREF, 21> DiagramCurveColors;
extern std::array<int, 20> DiagramCurvePenSizes;
extern std::array<COLORREF, 14> DiagramCellColors;
extern std::array<int, 14> DiagramCellPenSizes;
void ResetDiagramColorTables();
// The line widths the width dialogs allow; a width from anywhere else (a
// hand-edited profile) is brought into this range.
constexpr int DiagramPenWidthMin = 1;
constexpr int DiagramPenWidthMax = 4;

// Tessarin has no Power quantity: 20 rows (every quantity after Current one
// lower), 20 curve colours and ten cell colours used cyclically.
std::vector<AxisDefinition> TessarinAxisDefinitions();
std::vector<COLORREF> TessarinCurveColors();
std::vector<COLORREF> TessarinCellColors();

// Range index of a curve selection (0 fit, 1..6 range A..F) to axis scale mode.
constexpr int RangeIndexModes[7] = {0, 2, 3, 4, 5, 6, 7};
int RangeIndexToMode(int rangeIndex);   // 0 for anything outside 0..6

// String id of quantity n's display name (1001..1024; there is no 1007, 1008, 1015).
int QuantityStringId(int quantity);
// English display names of the quantities (the string resources 1001-1024).
const wchar_t* QuantityDisplayName(int quantity);

// The definition of one axis of one diagram.
class CYAxisUnit
{
public:
    CYAxisUnit();
    CYAxisUnit(int requestedMode, const AxisDefinition* definition, int rangeCount, int decimal,
               bool grid, bool isYAxis, bool visible, bool hidden);
    CYAxisUnit(const CYAxisUnit&) = default;
    CYAxisUnit& operator=(const CYAxisUnit&) = default;
    virtual ~CYAxisUnit() = default;

    wchar_t unitTag[20];
    wchar_t caption[20];
    int32_t startMode = 0;
    double initialMaxFactor = 0.0;   // 100 for a Y axis, 3 for the time axis
    uint8_t grid = 0;
    uint8_t isYAxis = 0;
    uint8_t visible = 0;
    uint8_t hidden = 0;
    int32_t decimal = 0;
    int32_t rangeCount = 0;
    int32_t valueCount = 0;
    AxisDefinition definition;
};

// Layout proportions of a diagram for a logical drawing size.
struct CAkkuWinPos
{
    void Compute(double cx, double cy);

    double leftMargin = 0;
    double rightMargin = 0;
    double bottomMargin = 0;
    double topMargin = 0;
    double plotGap = 0;
    double timeAxisOverhang = 0;
    double yAxisWidth = 0;
    double yAxisExtra = 0;
    double yAxisStep = 0;
    int textOffset = 0;
    int textSideMarginLeft = 0;
    int textSideMarginRight = 0;
};
