// Curve selection records, their defaults and the profile encoding.

#include "CurveSelection.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct CurveSelectionTest : ::testing::Test
{
    void SetUp() override { ResetCurveSelections(); }
    void TearDown() override { ResetCurveSelections(); }
};

std::vector<int> Shown(const CCrvSelDlgXfer& r)
{
    std::vector<int> q;
    for (int n = 1; n <= CurveFlagCount; ++n)
        if (r.IsShown(n))
            q.push_back(n);
    return q;
}

} // namespace

TEST_F(CurveSelectionTest, NewRecordAndOperations)
{
    CCrvSelDlgXfer r;
    EXPECT_EQ(Shown(r), (std::vector<int>{1, 2}));
    for (int i : r.rangeIndices)
        EXPECT_EQ(i, 0);
    EXPECT_THROW(r.GetFlag(0), std::invalid_argument);
    EXPECT_THROW(r.GetFlag(21), std::invalid_argument);
    EXPECT_EQ(r.GetFlag(2), 1);
    r.rangeIndices[3] = 4;
    r.SetFlags(CurveSelectionDefaults[2][0].data());
    EXPECT_EQ(Shown(r), (std::vector<int>{1, 2, 3, 9, 15, 16, 17}));
    EXPECT_EQ(r.rangeIndices[3], 4);
    r.flags[5] = 2;   // only exactly 1 counts as shown
    EXPECT_FALSE(r.IsShown(6));
    EXPECT_EQ(CurveSelectionMask(r, 0) & (1u << 5), 0u);
}

TEST_F(CurveSelectionTest, ChargerDefaultsEncodeAsTheKnownString)
{
    LoadDeviceCurveSelection(0, "");
    EXPECT_EQ(SaveDeviceCurveSelection(0), "000027 000127 000027");
    EXPECT_EQ(CurveSelectionEntryName(0), "GraphSelectionDevice00.V2");
    EXPECT_EQ(CurveSelectionEntryName(4), "GraphSelectionDevice04.V2");
    EXPECT_EQ(Shown(DeviceCurveSelections[1]), (std::vector<int>{1, 2, 3, 6, 9}));
}

TEST_F(CurveSelectionTest, ParsingTable)
{
    struct Case
    {
        const char* text;
        std::array<uint32_t, 3> masks;
    } cases[] = {
        {"000027 000127 000027", {0x27, 0x127, 0x27}},
        {"000003", {3, 3, 3}},             // a short value: the rest stay 3
        {"0000ff 00", {0xff, 0, 3}},       // the second mask is shorter than six digits
        {"00000f zz 000001", {0xf, 3, 3}}, // parsing stops at the first bad mask
        {"  000005 000006", {5, 6, 3}},
        {"", {3, 3, 3}},
        {"1", {1, 3, 3}},
        {"00ABCD 0000Ef", {0xabcd, 0xef, 3}}, // either case of hex digit
        {"1234567 000002", {0x123456, 2, 3}},  // at most six digits per mask
        {"-00001 000002", {3, 3, 3}},           // no sign
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCurveSelectionMasks(c.text), c.masks) << c.text;
}

TEST_F(CurveSelectionTest, ShortProfileValueAndBitsBeyondTheOutput)
{
    // Only output 1's mask: outputs 2 and 3 take 3 (Voltage and Current), not their defaults.
    LoadDeviceCurveSelection(0, "000003");
    EXPECT_EQ(Shown(DeviceCurveSelections[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(Shown(DeviceCurveSelections[1]), (std::vector<int>{1, 2}));
    EXPECT_EQ(Shown(DeviceCurveSelections[2]), (std::vector<int>{1, 2}));

    // Output 2 stores 9 bits; higher bits are ignored and flags 10..20 keep their defaults.
    CCrvSelDlgXfer& out2 = DeviceCurveSelections[2 * 3 + 1];
    LoadDeviceCurveSelection(2, "000003 0fffff 000003");
    EXPECT_EQ(Shown(out2), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(SaveDeviceCurveSelection(2).substr(7, 6), "0001ff");
}

TEST_F(CurveSelectionTest, DeviceKindChangeCopiesOnlyOnARealChange)
{
    for (int k = 0; k < CurveDeviceKindCount; ++k)
        LoadDeviceCurveSelection(k, "");
    DeviceCurveSelections[4 * 3 + 0].rangeIndices[1] = 2;
    OnCurveDeviceKindChanged(0, 4);
    EXPECT_EQ(Shown(CurrentCurveSelections[0]), (std::vector<int>{1, 2, 3, 6, 12, 13, 14}));
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 2);
    CurrentCurveSelections[0].Clear();
    OnCurveDeviceKindChanged(4, 4);
    OnCurveDeviceKindChanged(4, -1);
    EXPECT_TRUE(Shown(CurrentCurveSelections[0]).empty());
}

TEST_F(CurveSelectionTest, ProfileRoundTrip)
{
    for (int k = 0; k < CurveDeviceKindCount; ++k)
        LoadDeviceCurveSelection(k, "");
    DeviceCurveSelections[3 * 3 + 0].flags[4] = 1;   // Energy for transmitters, output 1
    SaveDeviceCurveSelectionsToProfile();
    ResetCurveSelections();
    LoadDeviceCurveSelectionsFromProfile();
    EXPECT_EQ(Shown(DeviceCurveSelections[9]), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(Shown(DeviceCurveSelections[1]), (std::vector<int>{1, 2, 3, 6, 9}));
}
