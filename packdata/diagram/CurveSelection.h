#pragma once
// Which quantities a new diagram shows: one record per output, built-in
// defaults per device kind, the remembered selection per device kind and the
// current selection per output that new diagrams copy.

#include <array>
#include <cstdint>
#include <string>

constexpr int CurveFlagCount = 20;      // quantities 1..20; time has no flag
constexpr int CurveRangeSlotCount = 10;
constexpr int CurveOutputCount = 3;
constexpr int CurveDeviceKindCount = 5;

// Quantities offered per output 0..2.
constexpr int OutputQuantityCount[CurveOutputCount] = {21, 10, 10};

class CCrvSelDlgXfer
{
public:
    // Voltage and Current shown, everything else 0.
    CCrvSelDlgXfer();
    virtual ~CCrvSelDlgXfer() = default;
    CCrvSelDlgXfer(const CCrvSelDlgXfer&) = default;
    CCrvSelDlgXfer& operator=(const CCrvSelDlgXfer&) = default;

    int32_t* GetFlags() { return flags; }
    const int32_t* GetFlags() const { return flags; }
    // Flag of quantity n (1..20); anything else throws std::invalid_argument.
    int32_t GetFlag(int n) const;
    void Clear();
    void SetBasicFlags();
    // 20 flags from a default block; range indices untouched.
    void SetFlags(const int32_t* block);
    void CopyFrom(const CCrvSelDlgXfer& other) { *this = other; }
    // The flag counts as set only when it is exactly 1.
    bool IsShown(int quantity) const { return quantity >= 1 && quantity <= CurveFlagCount && flags[quantity - 1] == 1; }

    int32_t flags[CurveFlagCount];
    int32_t rangeIndices[CurveRangeSlotCount];   // 0 fit, 1..6 range A..F
};

using CurveFlagBlock = std::array<int32_t, CurveFlagCount>;

// Built-in defaults, [device kind][output].
extern const std::array<std::array<CurveFlagBlock, CurveOutputCount>, CurveDeviceKindCount> CurveSelectionDefaults;
// Remembered selection per device kind and output; index kind * 3 + output.
extern std::array<CCrvSelDlgXfer, CurveDeviceKindCount * CurveOutputCount> DeviceCurveSelections;
// The selection that new diagrams of each output copy.
extern std::array<CCrvSelDlgXfer, CurveOutputCount> CurrentCurveSelections;

// Profile entry name of a device kind: "GraphSelectionDevice00.V2" ...
std::string CurveSelectionEntryName(int deviceKind);

// Mask of one output: bit l = flag l (quantity l + 1) for l = 0 .. count - 2.
uint32_t CurveSelectionMask(const CCrvSelDlgXfer& record, int output);
// Sets flags 0 .. count - 2 of the record from the mask; the others stay.
void ApplyCurveSelectionMask(CCrvSelDlgXfer& record, int output, uint32_t mask);
// "%06x %06x %06x" of the three records of one output triple.
std::string FormatCurveSelectionMasks(const CCrvSelDlgXfer* records);
// Reads up to three masks; masks that are not there or do not parse are 3
// (Voltage and Current). Reads only what the text holds.
std::array<uint32_t, CurveOutputCount> ParseCurveSelectionMasks(const std::string& text);

// One device kind's records from the defaults and a stored profile value
// (empty: the defaults stay).
void LoadDeviceCurveSelection(int deviceKind, const std::string& profileValue);
// The profile value of one device kind.
std::string SaveDeviceCurveSelection(int deviceKind);
// All five kinds through the settings profile (section "Presets").
void LoadDeviceCurveSelectionsFromProfile();
void SaveDeviceCurveSelectionsToProfile();

// Tessarin offers no Power: its dialog lists these quantities in this order,
// and output 1, 2, 3 offers the first 20, 9, 8 of them.
constexpr int TessarinOfferedQuantityCount = 20;
extern const int TessarinOfferedQuantities[TessarinOfferedQuantityCount];
constexpr int TessarinOutputQuantityCount[CurveOutputCount] = {20, 9, 8};

// Tessarin's mask of one output: bit l is the flag of the offered quantity
// l + 1 (Time has none), so 19, 8 and 7 bits; each bit stands for a box the
// user can tick there, and nothing else is stored.
uint32_t TessarinCurveSelectionMask(const CCrvSelDlgXfer& record, int output);
// Sets the offered flags of the output from the mask; the others stay.
void ApplyTessarinCurveSelectionMask(CCrvSelDlgXfer& record, int output, uint32_t mask);
// Tessarin's one profile value ("GraphSelection.V2"): the three masks of the
// current selections, "%06x %06x %06x".
std::string SaveTessarinCurveSelections();
// Reads it into the current selections (empty: they stay as they are).
void LoadTessarinCurveSelections(const std::string& profileValue);

// A device-kind change: the current selections become the kind's remembered
// ones, only when the kind changed and is 0..4.
void OnCurveDeviceKindChanged(int previousKind, int newKind);

// Resets all three sets to their start state (new records; tests and start-up).
void ResetCurveSelections();
