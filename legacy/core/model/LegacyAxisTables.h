#pragma once
// The diagram tables of the legacy program that its presets store: the axis
// definitions with their six ranges A to F, the graph and cell colours, the
// cell pen sizes, the range codes, and the curve selection and range design
// records of the graph dialogs, one selection per pack as the default.
#include "WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace legacy {

constexpr int AxisRowCount = 14;
constexpr int RangeCount = 6;      // A to F
constexpr int CurveRowCount = 12;  // rows of the graph dialogs
constexpr int CheckCount = 11;     // check boxes of rows 1 to 11

// One axis definition, its fields in the order of the program's record.
// Texts are 8-bit (Windows-1252: the degree sign 0xB0, the diameter sign 0xF8).
// The record is never stored as bytes, so its fields keep their natural
// alignment and may be bound by reference.
struct TAxisDefinition {
    struct Range {
        double minimum;
        double maximum;
        int32_t mode; // 0 Fit, 1 fixed range, 2 undefined
    };
    double divisor;       // raw value / divisor = displayed value
    char unit[10];
    char unitTag[10];
    char caption[10];
    char description[28];
    int32_t valueCount;
    uint8_t flags[4];
    Range ranges[RangeCount];
};

// Range mode names of a range's mode field.
enum RangeDefinitionMode : int32_t { RangeFit = 0, RangeFixed = 1, RangeUndefined = 2 };

// The built-in definitions (never changed) and the process-wide table that
// the presets and the range dialogs change.
extern const TAxisDefinition DefaultAxisDefinitions[AxisRowCount];
extern TAxisDefinition AxisDefinitionTable[AxisRowCount];

// The computed-row value that feeds each quantity.
extern const int32_t AxisValueIndex[AxisRowCount];
// A range index (0 Fit, 1..6 ranges A to F) as an axis range mode (0, 2..7).
extern const int32_t RangeModeCodes[7];
// The axis range mode of a range index, the index clamped to 0..6 first.
int32_t RangeModeOfIndex(int32_t rangeIndex);

extern const COLORREF DefaultGraphColors[16];
extern const COLORREF DefaultCellColors[10];
extern const int32_t DefaultCellPenSizes[14];
extern COLORREF GraphColors[16];
extern COLORREF CellColors[10];
extern int32_t CellPenSizes[14];
// Pen sizes are 1 to 4 pixels; anything else read from a file is brought there.
int32_t ClampPenSize(long long size);

// The contents of one range list as the dialogs last moved them out. Nothing
// reads them and they stay empty, so a block holds them only once they are
// set, and copies share them: every pack header and diagram carries three
// dozen blocks, and a day of pack windows kept a hundred thousand empty ones.
struct TComboBoxDataBlock {
    struct Contents {
        std::vector<std::string> items;
        std::vector<uint32_t> itemData;
        std::string selection;
        int32_t selectionIndex = -1;
    };
    std::shared_ptr<const Contents> contents; // null: empty
};

// The curve selection of one pack: which curves are ticked and with which
// range each curve row starts.
struct TCrvSelDlgXfer {
    uint16_t checks[CheckCount] = {};                 // rows 1 to 11, 1 ticked
    TComboBoxDataBlock lists[CurveRowCount];
    int32_t rangeIndex[CurveRowCount] = {};           // 0 Fit, 1..6 range A..F
};

// The range design of one pack.
struct TCrvDesDlgXfer {
    TComboBoxDataBlock lists[CurveRowCount];
    uint16_t storeAsDefault = 0;
    int32_t rangeIndex[CurveRowCount] = {};
};

// The default selection of packs 1 to 3 (voltage and current ticked, all Fit).
extern TCrvSelDlgXfer CurrentCurveSelections[3];
TCrvSelDlgXfer DefaultCurveSelection();

// The value unit of one quantity of a pack's diagram.
struct TYAxisUnit {
    TYAxisUnit() { Clear(); }
    // Empty texts, range mode 0, scale 100, vertical, not shown, row zeroed.
    void Clear();

    char unitTag[10];
    char caption[10];
    int32_t rangeMode;      // 0 Fit, 2..7 ranges A to F
    double scale;           // 100 for a vertical axis, 3 for the time axis
    uint8_t grid;
    uint8_t vertical;
    uint8_t shown;
    uint8_t hidden;
    int32_t rangeCount;     // at most 6
    int32_t valueCount;     // from the row
    TAxisDefinition row;
};

// Puts every table above back to its built-in values (tests and a fresh start).
void ResetDiagramTables();

} // namespace legacy
