/*
 * Keeps three sets of curve selections and moves them to and from profile text. The built-in flag
 * blocks per device kind seed DeviceCurveSelections whenever a kind is loaded, and masks parsed
 * from the profile then overwrite the low flags of each output. A device-kind change copies that
 * kind's three records into CurrentCurveSelections, which new diagrams copy. A mask packs flag l
 * into bit l, while Tessarin's variant maps bit l to the offered quantity l + 1; both write the
 * same "%06x %06x %06x" text.
 */
#include "CurveSelection.h"

#include "Profile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Builds a 20-flag block with 1 at index q - 1 for each listed quantity. For example, {1, 2, 3, 6}
// sets indices 0, 1, 2 and 5, so the quantities must lie in 1..20.
CurveFlagBlock FlagsOf(std::initializer_list<int> quantities)
{
    CurveFlagBlock block{};
    for (int q : quantities)
        block[q - 1] = 1;
    return block;
}

// Guards every index of the form kind * 3 + output against kinds outside 0..4.
bool ValidKind(int kind) { return kind >= 0 && kind < CurveDeviceKindCount; }

// "%06x %06x %06x"
std::string FormatMasks(const std::array<uint32_t, CurveOutputCount>& masks)
{
    std::string text;
    char mask[16];
    for (int o = 0; o < CurveOutputCount; ++o) {
        // %06x pads to six digits, so 3 becomes "000003"; a wider value writes all of its digits.
        std::snprintf(mask, sizeof mask, "%06x", masks[size_t(o)]);
        if (o)
            text += ' ';
        text += mask;
    }
    return text;
}

} // namespace

// Rows are device kinds 0..4 and columns are outputs 0..2; each block lists quantity numbers, not
// flag indices.
const std::array<std::array<CurveFlagBlock, CurveOutputCount>, CurveDeviceKindCount> CurveSelectionDefaults = {{
    {FlagsOf({1, 2, 3, 6}), FlagsOf({1, 2, 3, 6, 9}), FlagsOf({1, 2, 3, 6})},             // charger
    {FlagsOf({1, 2, 3, 9}), FlagsOf({1, 2}), FlagsOf({1, 2})},                            // balancer
    {FlagsOf({1, 2, 3, 9, 15, 16, 17}), FlagsOf({1, 2}), FlagsOf({1, 2})},                // speed controller
    {FlagsOf({1, 2}), FlagsOf({1, 2}), FlagsOf({1, 2})},                                  // transmitter/receiver
    {FlagsOf({1, 2, 3, 6, 12, 13, 14}), FlagsOf({1, 2}), FlagsOf({1, 2})},                // receiver battery
}};

std::array<CCrvSelDlgXfer, CurveDeviceKindCount * CurveOutputCount> DeviceCurveSelections;
std::array<CCrvSelDlgXfer, CurveOutputCount> CurrentCurveSelections;

CCrvSelDlgXfer::CCrvSelDlgXfer()
{
    // Clear runs first, so the two basic flags are the only ones set and every range index is 0
    // (fit).
    Clear();
    SetBasicFlags();
}

int32_t CCrvSelDlgXfer::GetFlag(int n) const
{
    // Beyond 20 there is no flag to read; refuse it like a non-positive one.
    if (n <= 0 || n > CurveFlagCount)
        throw std::invalid_argument("curve flag quantity out of range");
    return flags[n - 1];
}

void CCrvSelDlgXfer::Clear()
{
    std::memset(flags, 0, sizeof flags);
    std::memset(rangeIndices, 0, sizeof rangeIndices);
}

void CCrvSelDlgXfer::SetBasicFlags()
{
    flags[0] = 1;
    flags[1] = 1;
}

void CCrvSelDlgXfer::SetFlags(const int32_t* block)
{
    // Copies exactly CurveFlagCount int32 values, so the block must hold at least that many.
    std::memcpy(flags, block, sizeof flags);
}

std::string CurveSelectionEntryName(int deviceKind)
{
    char name[40];
    // Masked to one byte so the name carries two hex digits; for example, kind 3 gives
    // "GraphSelectionDevice03.V2".
    std::snprintf(name, sizeof name, "GraphSelectionDevice%02x.V2", static_cast<unsigned>(deviceKind) & 0xFF);
    return name;
}

uint32_t CurveSelectionMask(const CCrvSelDlgXfer& record, int output)
{
    uint32_t mask = 0;
    // The last offered quantity gets no bit: output 0 stores 20 bits, and outputs 1 and 2 store 9
    // bits (quantities 1..9). Only a flag of exactly 1 sets its bit.
    const int bits = OutputQuantityCount[output] - 1;
    for (int l = 0; l < bits; ++l)
        if (record.flags[l] == 1)
            mask |= 1u << l;
    return mask;
}

void ApplyCurveSelectionMask(CCrvSelDlgXfer& record, int output, uint32_t mask)
{
    // Flags from index bits upward keep their values, so a 9-bit mask leaves quantities 10..20 of
    // outputs 1 and 2 as they were.
    const int bits = OutputQuantityCount[output] - 1;
    for (int l = 0; l < bits; ++l)
        record.flags[l] = (mask >> l) & 1u;
}

std::string FormatCurveSelectionMasks(const CCrvSelDlgXfer* records)
{
    return FormatMasks({CurveSelectionMask(records[0], 0), CurveSelectionMask(records[1], 1),
                        CurveSelectionMask(records[2], 2)});
}

std::array<uint32_t, CurveOutputCount> ParseCurveSelectionMasks(const std::string& text)
{
    // 3 sets bits 0 and 1, which are quantities 1 and 2; it stays for every mask the loop does not
    // reach.
    std::array<uint32_t, CurveOutputCount> masks{3, 3, 3};
    size_t pos = 0;
    for (int o = 0; o < CurveOutputCount; ++o) {
        // Like "%06x": leading blanks, then at most six hex digits. A short
        // value simply ends here; the position never passes its end.
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        const char* first = text.data() + pos;
        const char* last = text.data() + std::min(text.size(), pos + 6);
        uint32_t value = 0;
        // Text that does not start with a hex digit ends parsing, and this mask and the later ones
        // keep 3.
        if (std::from_chars(first, last, value, 16).ec != std::errc())
            break;
        masks[o] = value;
        // Six digits never exceed what "%06x" writes back, so the next mask
        // starts seven characters on.
        pos += 7;
        // For example, "1f" parses as 0x1f, pos becomes 7 and so passes size 2, and masks 1 and 2
        // keep 3.
        if (pos >= text.size())
            break;
    }
    return masks;
}

void LoadDeviceCurveSelection(int deviceKind, const std::string& profileValue)
{
    if (!ValidKind(deviceKind))
        return;
    // The defaults are copied first, so an empty value, and any bits a mask does not cover, leave
    // the built-in selection in place.
    for (int o = 0; o < CurveOutputCount; ++o)
        DeviceCurveSelections[deviceKind * 3 + o].SetFlags(CurveSelectionDefaults[deviceKind][o].data());
    if (profileValue.empty())
        return;
    const auto masks = ParseCurveSelectionMasks(profileValue);
    for (int o = 0; o < CurveOutputCount; ++o)
        ApplyCurveSelectionMask(DeviceCurveSelections[deviceKind * 3 + o], o, masks[o]);
}

std::string SaveDeviceCurveSelection(int deviceKind)
{
    if (!ValidKind(deviceKind))
        return {};
    return FormatCurveSelectionMasks(&DeviceCurveSelections[deviceKind * 3]);
}

void LoadDeviceCurveSelectionsFromProfile()
{
    for (int k = 0; k < CurveDeviceKindCount; ++k)
        LoadDeviceCurveSelection(k, GetProfileString("Presets", CurveSelectionEntryName(k)));
}

void SaveDeviceCurveSelectionsToProfile()
{
    for (int k = 0; k < CurveDeviceKindCount; ++k)
        WriteProfileString("Presets", CurveSelectionEntryName(k), SaveDeviceCurveSelection(k));
}

// Index 0 holds 0 (Time) and is never used as a flag. Indices 1..19 name quantities 1, 2 and
// 4..20, so quantity 3 gets no bit.
const int TessarinOfferedQuantities[TessarinOfferedQuantityCount] = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10,
                                                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

uint32_t TessarinCurveSelectionMask(const CCrvSelDlgXfer& record, int output)
{
    uint32_t mask = 0;
    const int bits = TessarinOutputQuantityCount[output] - 1;
    for (int l = 0; l < bits; ++l)
        if (record.IsShown(TessarinOfferedQuantities[l + 1]))
            mask |= 1u << l;
    return mask;
}

void ApplyTessarinCurveSelectionMask(CCrvSelDlgXfer& record, int output, uint32_t mask)
{
    const int bits = TessarinOutputQuantityCount[output] - 1;
    for (int l = 0; l < bits; ++l)
        record.flags[TessarinOfferedQuantities[l + 1] - 1] = (mask >> l) & 1u;
}

std::string SaveTessarinCurveSelections()
{
    // Only the current selections are written, one mask per output, with nothing kept per device
    // kind.
    const auto& r = CurrentCurveSelections;
    return FormatMasks({TessarinCurveSelectionMask(r[0], 0), TessarinCurveSelectionMask(r[1], 1),
                        TessarinCurveSelectionMask(r[2], 2)});
}

void LoadTessarinCurveSelections(const std::string& profileValue)
{
    if (profileValue.empty())
        return;
    const auto masks = ParseCurveSelectionMasks(profileValue);
    for (int o = 0; o < CurveOutputCount; ++o)
        ApplyTessarinCurveSelectionMask(CurrentCurveSelections[o], o, masks[o]);
}

void OnCurveDeviceKindChanged(int previousKind, int newKind)
{
    // Nothing happens when the kind is unchanged, so edits to the current selections survive.
    // Otherwise the copy takes whole records, range indices included.
    if (newKind == previousKind || !ValidKind(newKind))
        return;
    for (int o = 0; o < CurveOutputCount; ++o)
        CurrentCurveSelections[o].CopyFrom(DeviceCurveSelections[newKind * 3 + o]);
}

void ResetCurveSelections()
{
    // Fresh records set flags 1 and 2, zero every other flag, and reset every range index to 0.
    for (auto& r : DeviceCurveSelections)
        r = CCrvSelDlgXfer();
    for (auto& r : CurrentCurveSelections)
        r = CCrvSelDlgXfer();
}
