// The quantity table, the default colour tables and the axis unit.

#include "AkkuData.h"
#include "AxisDefinition.h"

#include <gtest/gtest.h>

#include <cwchar>

// Reads fixed cells of the built-in quantity table by row index, so reordering rows or editing
// their captions, ranges, flags or value counts breaks these expectations first.
TEST(AxisDefinitions, TableRowsAsBuiltIn)
{
    const auto& t = AxisDefinitionTable;
    EXPECT_DOUBLE_EQ(t[0].divisor, 60);
    EXPECT_STREQ(t[0].caption, L"t [min]");
    EXPECT_EQ(t[0].flags[0], 1);
    EXPECT_DOUBLE_EQ(t[0].ranges[5].min, 45);
    EXPECT_DOUBLE_EQ(t[0].ranges[5].max, 55);
    EXPECT_STREQ(t[9].unitTag, L"v12");
    EXPECT_EQ(t[9].valueCount, 14);
    EXPECT_EQ(t[9].flags[1], 1);
    EXPECT_EQ(t[9].flags[3], 1);
    EXPECT_EQ(t[12].valueCount, 2);
    EXPECT_STREQ(t[12].description, L"Movrak _T(Uc12)");
    EXPECT_STREQ(t[15].caption, L"Gas[%%]");
    EXPECT_STREQ(t[16].unitTag, L"°C-µP");
    EXPECT_EQ(t[4].ranges[0].set, 2);
    EXPECT_DOUBLE_EQ(t[4].ranges[1].min, 2800);
    EXPECT_EQ(t[2].ranges[2].set, -1);
    EXPECT_EQ(t[3].ranges[0].set, -1);
    EXPECT_EQ(t[20].stringId, 1024);
    EXPECT_EQ(QuantityStringId(6), 1009);
    // The display names skip 1007, 1008 and 1015.
    const int ids[AxisQuantityCount] = {1001, 1002, 1003, 1004, 1005, 1006, 1009, 1010, 1011, 1012, 1013,
                                        1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024};
    for (int q = 0; q < AxisQuantityCount; ++q)
        EXPECT_EQ(QuantityStringId(q), ids[q]) << q;
    // One past the last quantity is out of range and gives 0.
    EXPECT_EQ(QuantityStringId(AxisQuantityCount), 0);
    EXPECT_STREQ(QuantityDisplayName(17), L"Motor RPM");
}

// Each quantity's caption must resolve to its data column through ColumnNameTable::FindIndex; the
// columns are not the quantity numbers, so a caption that drifts from the column names fails here.
TEST(AxisDefinitions, EveryCaptionFindsItsColumn)
{
    // Slope and average voltage swap places; the cells start at 11, Uc12 at 25.
    const int columns[AxisQuantityCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 11, 9, 10, 25, 27, 28, 30, 31, 32, 33, 34, 35};
    for (int q = 0; q < AxisQuantityCount; ++q)
        EXPECT_EQ(ColumnNameTable::FindIndex(AxisDefinitionTable[size_t(q)].caption), columns[q]) << q;
}

TEST(AxisDefinitions, ColourAndPenTables)
{
    EXPECT_EQ(DiagramCurveColors[1], 0xFF0000u);
    EXPECT_EQ(DiagramCurveColors[20], 0x0060A0u);
    EXPECT_EQ(DiagramCurvePenSizes[14], 3);
    EXPECT_EQ(DiagramCellColors[9], 0x010101u);
    EXPECT_EQ(DiagramCellPenSizes[8], 2);
    // Tessarin: no Power; cell colours repeat every ten and give the same defaults.
    const auto rows = TessarinAxisDefinitions();
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_STREQ(rows[3].caption, L"C [mAh]");
    const auto colors = TessarinCurveColors();
    ASSERT_EQ(colors.size(), 20u);
    EXPECT_EQ(colors[3], 0x00D000u);
    const auto cells = TessarinCellColors();
    ASSERT_EQ(cells.size(), 10u);
    // Indices 10 to 13 wrap to cells 0 to 3, so DiagramCellColors must repeat its first four
    // entries at 10 to 13.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(cells[size_t(i % 10)], DiagramCellColors[size_t(i)]) << i;
}

TEST(AxisDefinitions, UnitStartModeAndFactors)
{
    // A requested start mode survives only when it lies in 2..7 and its range is usable:
    // Capacity's range A is set 2 and Current's range C is set -1, so both fall back to 0, as do
    // the out-of-range requests 1 and 8.
    struct Case
    {
        int quantity, requested, expected;
    } cases[] = {
        {1, 2, 2}, {1, 7, 7}, {4, 2, 0}, {4, 3, 3}, {2, 4, 0}, {1, 1, 0}, {1, 8, 0},
    };
    for (const Case& c : cases) {
        CYAxisUnit unit(c.requested, &AxisDefinitionTable[c.quantity], 9, 1, false, true, true, false);
        EXPECT_EQ(unit.startMode, c.expected) << c.quantity << " " << c.requested;
        EXPECT_EQ(unit.rangeCount, 6);
    }
    // The time unit starts with an initial maximum factor of 3, a unit with no definition with
    // 100.
    CYAxisUnit time(0, &AxisDefinitionTable[0], 6, 1, true, false, false, false);
    EXPECT_DOUBLE_EQ(time.initialMaxFactor, 3.0);
    EXPECT_STREQ(time.caption, L"t [min]");
    CYAxisUnit y(0, nullptr, 6, 1, false, true, true, false);
    EXPECT_DOUBLE_EQ(y.initialMaxFactor, 100.0);
    EXPECT_EQ(y.startMode, 0);
    // Range indices 1..6 map to modes 2..7; index 9 is outside and gives 0.
    EXPECT_EQ(RangeIndexToMode(1), 2);
    EXPECT_EQ(RangeIndexToMode(6), 7);
    EXPECT_EQ(RangeIndexToMode(9), 0);
}

TEST(AxisDefinitions, WinPosProportions)
{
    CAkkuWinPos p;
    EXPECT_EQ(p.leftMargin, 0);
    // At 1058 x 768: 1058 / 50 = 21.16, 1058 / 15 = 70.53 and 768 / 9 + 18 = 103.33, while 1058 /
    // 18.4 = 57.5 is capped to 40.
    p.Compute(1058, 768);
    EXPECT_DOUBLE_EQ(p.leftMargin, 21.16);
    EXPECT_NEAR(p.rightMargin, 70.5333, 1e-3);
    EXPECT_DOUBLE_EQ(p.bottomMargin, 82);
    EXPECT_NEAR(p.topMargin, 103.3333, 1e-3);
    EXPECT_DOUBLE_EQ(p.yAxisWidth, 40);
    EXPECT_DOUBLE_EQ(p.yAxisStep, 40);
    // Computing again on the same object replaces the earlier proportions; 500 / 18.4 = 27.17
    // stays below the cap.
    p.Compute(500, 300);
    EXPECT_NEAR(p.yAxisWidth, 27.1739, 1e-3);
    EXPECT_EQ(p.textOffset, 3);
    EXPECT_EQ(p.textSideMarginRight, 4);
}
