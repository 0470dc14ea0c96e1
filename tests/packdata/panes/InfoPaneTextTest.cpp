// The value texts of the pack, cell and cursor panes.
#include "InfoPaneTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace InfoPaneText;

CAkkuDataClw Row(double ticks, double timebase, double timeSec = NoValueMarkerD)
{
    CAkkuDataClw row;
    row.col[CAkkuDataClw::ColTicks] = ticks;
    row.col[CAkkuDataClw::ColTimeSec] = timeSec;
    row.SetTimebase(CTimebase(timebase));
    return row;
}

TEST(PackPaneText, TimeInBothModes)
{
    struct Case
    {
        double ticks, timebase, timeSec;
        const char* minutes;
        const char* seconds;
    } cases[] = {
        // Without a time base a tick counts as a second.
        {125, 0, NoValueMarkerD, "   2:05", "   125"},
        // The minutes form keeps no sign; the seconds form keeps it.
        {-125, 0, NoValueMarkerD, "   2:05", "  -125"},
        {NoValueMarkerD, 0, NoValueMarkerD, "---", "---"},
        // Below 600 s and a time base below 1 s: hundredths.
        {75, 0.5, NoValueMarkerD, " 0:37.50", "37.50"},
        {1400, 0.5, NoValueMarkerD, " 11:40", "700.00"},
        // A time base of a second or more never shows hundredths.
        {100, 2.0, NoValueMarkerD, " 3:20", "200.00"},
        // The sample time wins over the ticks.
        {999, 0.5, 12.5, " 0:12.50", "12.50"},
        {0, 0.5, -30.25, "-0:30.25", "-30.25"},
        {NoValueMarkerD, 0.5, NoValueMarkerD, "---", "---"},
        // A time base out of 0.05 .. 10 counts as none.
        {125, 20, NoValueMarkerD, "   2:05", "   125"},
    };
    for (const Case& c : cases) {
        const CAkkuDataClw row = Row(c.ticks, c.timebase, c.timeSec);
        EXPECT_EQ(PackTime(row, false), c.minutes) << c.ticks << " " << c.timebase;
        EXPECT_EQ(PackTime(row, true), c.seconds) << c.ticks << " " << c.timebase;
    }
}

TEST(PackPaneText, ValuesOfEveryRow)
{
    CAkkuDataClw row = Row(10, 0);
    row.status = 'L';
    double* c = row.col;
    c[CAkkuDataClw::ColU] = 12345;
    c[CAkkuDataClw::ColI] = -1500;
    c[CAkkuDataClw::ColP] = 0;
    c[CAkkuDataClw::ColC] = 7.6;
    c[CAkkuDataClw::ColE] = 1234;
    c[CAkkuDataClw::ColT] = -300;
    c[CAkkuDataClw::ColUavg] = 3999.6;
    c[CAkkuDataClw::ColSlope] = 2500;
    c[CAkkuDataClw::ColCell1] = 3712;
    struct Case
    {
        int row;
        const char* text;
    } cases[] = {{0, "L"},      {2, "12.345"}, {3, "-1.500"}, {4, "0.0"},    {5, "8"},   {6, "1.23"},
                 {7, "--"},     {8, "4.000"},  {9, "2.50"},   {10, "3.712"}, {11, "---"}, {23, "---"}};
    for (const Case& k : cases)
        EXPECT_EQ(PackValue(k.row, row, false), k.text) << k.row;
    // Missing values read "---", also where the pane would print the marker.
    c[CAkkuDataClw::ColU] = NoValueMarkerD;
    c[CAkkuDataClw::ColP] = NoValueMarkerD;
    c[CAkkuDataClw::ColT] = 25;
    EXPECT_EQ(PackValue(2, row, false), "---");
    EXPECT_EQ(PackValue(4, row, false), "---");
    EXPECT_EQ(PackValue(7, row, false), "25");
}

TEST(PackPaneText, CaptionsOfTimeAndTemperature)
{
    CAkkuDataClw row;
    EXPECT_EQ(PackShownCaption(1, row, false), QStringLiteral("t [min]     "));
    EXPECT_EQ(PackShownCaption(1, row, true), QStringLiteral("t [sec]     "));
    EXPECT_EQ(PackShownCaption(7, row, false), QStringLiteral("T [\u00B0C]      "));
    row.flag = 'i';
    EXPECT_EQ(PackShownCaption(7, row, false), QStringLiteral("Tint [\u00B0C]   "));
    EXPECT_EQ(PackShownCaption(2, row, false), QStringLiteral("U [V]"));
    EXPECT_EQ(PackCaption(23), QStringLiteral("Uc14 [v]"));
}

TEST(CellPaneText, TimeAndValues)
{
    CAkkuDataCellInfoData block;
    block.timebase = CTimebase(0.5);
    struct Case
    {
        double t, timeSec;
        const char* text;
    } cases[] = {
        {75, NoValueMarkerD, " 0:37.50"},
        // The cell pane keeps the hundredths up to 6000 s.
        {1400, NoValueMarkerD, " 11:40.00"},
        {14000, NoValueMarkerD, "  116:40"},
        {5, 61.5, " 1:01.50"},
        {NoValueMarkerD, NoValueMarkerD, "---"},
    };
    for (const Case& c : cases) {
        block.t = c.t;
        block.timeSec = c.timeSec;
        EXPECT_EQ(CellTime(block), c.text) << c.t;
    }
    block.timebase = CTimebase(0.0);
    block.timeSec = NoValueMarkerD;
    block.t = 125;
    EXPECT_EQ(CellTime(block), "   2:05");
    block.t = -125;
    EXPECT_EQ(CellTime(block), "  -2:05");

    for (int k = 0; k < 7; ++k) {
        block.value[k] = 3000 + k;
        block.average[k] = 3100;
        block.integral[k] = 12345;
    }
    block.value[6] = NoValueMarkerD;
    block.cellSlots = 7;
    EXPECT_EQ(CellValue(1, block), "3.000");
    EXPECT_EQ(CellValue(7, block), "---");
    EXPECT_EQ(CellValue(8, block), "3.100");
    EXPECT_EQ(CellValue(21, block), "12.345");
    // Fewer than seven cell slots: every value row "---".
    block.cellSlots = 4;
    for (int i = 1; i < CellRowCount; ++i)
        EXPECT_EQ(CellValue(i, block), "---") << i;
    EXPECT_EQ(CellCaption(8), QStringLiteral("Uc1 [v\u00F8]"));
    EXPECT_EQ(CellCaption(21), QStringLiteral("Ec7 [wh]"));
}

TEST(CursorPaneText, ValuesByDivisor)
{
    struct Case
    {
        double divisor, value;
        const char* text;
    } cases[] = {
        {1000, 3456, "  3.456"},       {1000, 12345, "  12.35"},  {1000, 123456, "  123.5"},
        {1000, 1234567, "  1235"},     {1000, -2500, "  -2.500"}, {1, 25, "       25"},
        {1, 1234.6, "     1235"},      {1000, 9999.6, "  10.000"}, {1000, NoValueMarkerD, "---"},
    };
    for (const Case& c : cases) {
        CAkkuInfo::Entry e;
        e.valid = true;
        e.divisor = c.divisor;
        e.value = c.value;
        EXPECT_EQ(CursorValue(e, CTimebase(), false), c.text) << c.divisor << " " << c.value;
    }
}

TEST(CursorPaneText, TimeEntry)
{
    CAkkuInfo::Entry e;
    e.valid = true;
    e.divisor = 60;
    e.caption = QStringLiteral("t [min]");
    struct Case
    {
        double timebase, value;
        const char* minutes;
        const char* seconds;
    } cases[] = {
        // Rounded to whole samples first.
        {0.5, 37.4, " 0:37.50", "37.50"},
        {0.5, 700.2, " 11:40.00", "700.00"},
        {0.5, 7000, " 116:40", "7000.00"},
        {2.0, 201, " 3:22", "202.00"},
        // Without a time base, whole seconds.
        {0, 125.7, "   2:05", "   125"},
        {0, -65, "  -1:05", "  -65"},
    };
    for (const Case& c : cases) {
        e.value = c.value;
        EXPECT_EQ(CursorValue(e, CTimebase(c.timebase), false), c.minutes) << c.value;
        EXPECT_EQ(CursorValue(e, CTimebase(c.timebase), true), c.seconds) << c.value;
    }
    EXPECT_EQ(CursorCaption(e, true), QStringLiteral("t [sec]     "));
    EXPECT_EQ(CursorCaption(e, false), QStringLiteral("t [min]     "));
    e.valid = false;
    EXPECT_EQ(CursorCaption(e, false), QStringLiteral("---"));
}

// A controller line may carry a time of 1e300 (the line parser takes it): the
// panes hold it within the bound of the pack status text, never showing the
// wrapped integer. (Times below the no-value marker read "---".)
TEST(InfoPaneText, RunawayTimesAreBoundedAsInTheStatusText)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct PackCase
    {
        double ticks, timebase, timeSec;
        const char* minutes;
        const char* seconds;
    } pack[] = {
        {1e300, 0, NoValueMarkerD, "16666666666666:40", "   1000000000000000"},
        {inf, 0, NoValueMarkerD, "16666666666666:40", "   1000000000000000"},
        {1, 0.5, 1e300, " 16666666666666:40", "1000000000000000.00"},
        {1e300, 0.5, NoValueMarkerD, " 16666666666666:40", "1000000000000000.00"},
    };
    for (const PackCase& c : pack) {
        const CAkkuDataClw row = Row(c.ticks, c.timebase, c.timeSec);
        EXPECT_EQ(PackTime(row, false), c.minutes) << c.ticks << " " << c.timeSec;
        EXPECT_EQ(PackTime(row, true), c.seconds) << c.ticks << " " << c.timeSec;
    }

    CAkkuDataCellInfoData block;
    struct CellCase
    {
        double t, timeSec, timebase;
        const char* text;
    } cell[] = {
        {1e300, NoValueMarkerD, 0, "16666666666666:40"},
        {1, 1e300, 0.5, " 16666666666666:40"},
        {1e300, NoValueMarkerD, 0.5, " 16666666666666:40"},
    };
    for (const CellCase& c : cell) {
        block.t = c.t;
        block.timeSec = c.timeSec;
        block.timebase = CTimebase(c.timebase);
        EXPECT_EQ(CellTime(block), c.text) << c.t << " " << c.timeSec;
    }

    CAkkuInfo::Entry e;
    e.valid = true;
    e.divisor = 60;
    struct CursorCase
    {
        double value, timebase;
        const char* minutes;
        const char* seconds;
    } cursor[] = {
        {1e300, 0, "   16666666666666:40", "   1000000000000000"},
        {1e300, 0.5, " 16666666666666:40", "1000000000000000.00"},
    };
    for (const CursorCase& c : cursor) {
        e.value = c.value;
        EXPECT_EQ(CursorValue(e, CTimebase(c.timebase), false), c.minutes) << c.value << " " << c.timebase;
        EXPECT_EQ(CursorValue(e, CTimebase(c.timebase), true), c.seconds) << c.value << " " << c.timebase;
    }
}

} // namespace
