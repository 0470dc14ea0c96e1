// Diagram layout, axis scales, pixel mapping, curve selection masks and text
// items, each expectation worked out by hand from the layout proportions and
// the scale rules (nearest() rounds halves up).

#include "AkkuGraph.h"
#include "DiagramTestHost.h"
#include "MyText.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Row = std::array<double, CAkkuDataClw::ColumnCount>;

// Every column holds NoValueMarkerD, so only the columns a test fills count as data for the axes.
Row EmptyRow()
{
    Row row;
    row.fill(NoValueMarkerD);
    return row;
}

// Eleven zero entries: the units are built with no grid flag set.
const uint8_t NoGrid[11] = {};

// Bundles a host, the units and a graph on them; host and units are declared before graph so they
// exist when the graph's constructor takes their addresses.
struct Diagram
{
    Diagram(std::initializer_list<int> quantities, int colorMode = 0, int pack = 1)
        : units(BuildDiagramUnits(SelectionOf(quantities), false, false, NoGrid)), graph(&host, &units, pack, colorMode)
    {
        // Lets RouteCommand forward menu commands to this graph.
        host.graph = &graph;
        graph.SetDrawMode(0);
    }
    TestHost host;
    std::vector<CYAxisUnit> units;
    CAkkuGraph graph;
};

// A COLORREF keeps red in its lowest byte, so 0xFF0000 becomes pure blue here and 0x00D000 green.
QRgb RgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase
{
    const char* name;
    int cx, cy;
    // Quantity numbers 1..20 whose flags are set in the selection.
    std::vector<int> shown;
    // Axis slots made invisible after the graph is built and before Layout.
    std::vector<int> hidden;
    std::vector<std::pair<int, LRect>> axes;   // slot, rectangle
    LRect time;
    LRect plot;
};

// Before Compute every proportion is zero.
TEST(HandworkedLayout, ProportionsAtThePrintSize)
{
    CAkkuWinPos p;
    EXPECT_EQ(p.yAxisWidth, 0.0);
    EXPECT_EQ(p.textOffset, 0);
    p.Compute(1058, 768);
    EXPECT_DOUBLE_EQ(p.leftMargin, 21.16);
    // At the print size textOffset is 8, the bottom margin 64 + 8 + 10 = 82, the top margin 768 /
    // 9 + 18 = 103.33, plotGap 1058 / 68 = 15.56 and the overhang 1058 / 64 = 16.53.
    EXPECT_DOUBLE_EQ(p.rightMargin, 1058.0 / 15);
    EXPECT_EQ(p.textOffset, 8);
    EXPECT_DOUBLE_EQ(p.bottomMargin, 64.0 + 8 + 10);
    EXPECT_DOUBLE_EQ(p.topMargin, 768.0 / 9 + 8 + 10);
    EXPECT_DOUBLE_EQ(p.plotGap, 1058.0 / 68);
    EXPECT_DOUBLE_EQ(p.timeAxisOverhang, 16.53125);
    EXPECT_DOUBLE_EQ(p.yAxisWidth, 40.0);   // 57.5 capped
    EXPECT_DOUBLE_EQ(p.yAxisExtra, 0.0);
    EXPECT_DOUBLE_EQ(p.yAxisStep, 40.0);
    EXPECT_EQ(p.textSideMarginLeft, 12);
    EXPECT_EQ(p.textSideMarginRight, 12);

    // At 500 x 400 the axis width 500 / 18.4 = 27.17 is below the cap of 40, so width and step
    // both equal it; textOffset and side margins drop from 8 and 12 to 4 and 6.
    CAkkuWinPos small;
    small.Compute(500, 400);
    EXPECT_DOUBLE_EQ(small.yAxisWidth, 500 / 18.4);   // below the cap
    EXPECT_DOUBLE_EQ(small.yAxisStep, 500 / 18.4);
    EXPECT_EQ(small.textOffset, 4);
    EXPECT_EQ(small.textSideMarginLeft, 6);
    EXPECT_EQ(small.textSideMarginRight, 6);
}

// Rectangles are left, top, right, bottom. At the print size the first Y axis spans 0..61, each
// further shown axis adds 40 to its right, the plot and the time axis start where the last axis
// ends, and with no Y axis they start at nearest(21.16) = 21.
TEST(HandworkedLayout, RectanglesForSeveralAxisSets)
{
    // Hidden axes collapse to zero width and take no room; hiding the first axis leaves it at the
    // left margin, and the next shown axis takes the 0..61 place.
    const LayoutCase cases[] = {
        {"print size, V and I", 1058, 768, {1, 2}, {},
         {{1, {0, 103, 61, 686}}, {2, {61, 103, 101, 686}}},
         {101, 686, 1004, 727}, {101, 103, 1004, 686}},
        {"print size, V only", 1058, 768, {1}, {},
         {{1, {0, 103, 61, 686}}},
         {61, 686, 1004, 727}, {61, 103, 1004, 686}},
        {"print size, time only", 1058, 768, {}, {},
         {},
         {21, 686, 1004, 727}, {21, 103, 1004, 686}},
        {"print size, V I C T", 1058, 768, {1, 2, 4, 6}, {},
         {{1, {0, 103, 61, 686}}, {2, {61, 103, 101, 686}}, {4, {101, 103, 141, 686}},
          {6, {141, 103, 181, 686}}},
         {181, 686, 1004, 727}, {181, 103, 1004, 686}},
        {"print size, I and C hidden", 1058, 768, {1, 2, 4}, {2, 4},
         {{1, {0, 103, 61, 686}}, {2, {61, 103, 61, 686}}, {4, {141, 103, 141, 686}}},
         {61, 686, 1004, 727}, {61, 103, 1004, 686}},
        {"print size, first axis hidden", 1058, 768, {1, 2}, {1},
         {{1, {21, 103, 21, 686}}, {2, {0, 103, 61, 686}}},
         {61, 686, 1004, 727}, {61, 103, 1004, 686}},
        // 1025 x 606: left margin 20.5 and plot bottom 539.5 both round up.
        {"halves", 1025, 606, {1}, {},
         {{1, {0, 83, 61, 540}}},
         {61, 540, 973, 573}, {61, 83, 973, 540}},
        // 500 x 400: the axis width 27.17 is below the cap.
        {"small window", 500, 400, {1, 2}, {},
         {{1, {0, 58, 37, 353}}, {2, {37, 58, 64, 353}}},
         {65, 353, 474, 376}, {65, 58, 474, 353}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCrvSelDlgXfer sel;
        sel.Clear();
        for (int q : c.shown)
            sel.flags[q - 1] = 1;
        TestHost host;
        std::vector<CYAxisUnit> units = BuildDiagramUnits(sel, false, false, NoGrid);
        CAkkuGraph graph(&host, &units, 1, 0);
        // Hiding must come before Layout, since only Layout computes the rectangles checked below.
        for (int k : c.hidden)
            graph.GetAxis(k)->SetVisible(false);
        graph.Layout(c.cx, c.cy);
        for (const auto& [slot, rect] : c.axes) {
            ASSERT_NE(graph.GetAxis(slot), nullptr) << slot;
            EXPECT_EQ(graph.GetAxis(slot)->GetRect(), rect) << "slot " << slot;
        }
        // Slot 0 is the time axis, laid out below the plot across the plot's width, 686..727 at
        // the print size.
        EXPECT_EQ(graph.GetAxis(0)->GetRect(), c.time);
        EXPECT_EQ(graph.GetPlotRect(), c.plot);
    }
}

// Each Y axis keeps a margin of 6 at both ends, so 583 pixels give 571; the time axis keeps 8, so
// 903 pixels give 887. The mapping tests below use both lengths.
TEST(HandworkedLayout, AxisLengthsLeaveTheMargins)
{
    Diagram d({1, 2});
    d.graph.Layout(1058, 768);
    EXPECT_EQ(d.graph.GetAxis(1)->GetMargin(), 6);
    EXPECT_EQ(d.graph.GetAxis(1)->GetAxisLength(), 583 - 12);
    EXPECT_EQ(d.graph.GetAxis(0)->GetMargin(), 8);
    EXPECT_EQ(d.graph.GetAxis(0)->GetAxisLength(), 903 - 16);
}

// ---------------------------------------------------------------------------
// Scales

struct StandaloneAxis
{
    // An axis outside any diagram on one table row; the boolean quantity != 0 is false only for
    // the time row, and decimal sets the digits of the unit.
    StandaloneAxis(int quantity, int decimal = 1)
        : unit(0, &AxisDefinitionTable[size_t(quantity)], 6, decimal, false, quantity != 0, true, false),
          axis(&host, &unit)
    {
    }
    void Feed(std::initializer_list<double> values)
    {
        FeedValues(axis, values);
    }
    // Drives EditMinMax through the scripted host answer, then turns the answer off so any later
    // dialog in the test is declined.
    void Manual(double low, double high)
    {
        host.minMax = true;
        host.minMaxLow = low;
        host.minMaxHigh = high;
        ASSERT_TRUE(axis.EditMinMax());
        host.minMax = false;
    }
    TestHost host;
    CYAxisUnit unit;
    CYAxis axis;
};

struct ScaleExpectation
{
    double low, high, step;
    int ticks;
    std::vector<const char*> majors;   // labels of ticks 0, 2, 4, ...
    const char* unitLabel;
};

// Checks the scale ends, the step and the tick count, and the labels of every second tick from 0;
// the size assertion needs ticks / 2 + 1 expected labels so the loop never reads past the last
// major tick.
void ExpectScale(CYAxis& axis, const ScaleExpectation& e)
{
    EXPECT_NEAR(axis.GetScaleLow(), e.low, 1e-9);
    EXPECT_NEAR(axis.GetScaleHigh(), e.high, 1e-9);
    EXPECT_NEAR(axis.GetStep(), e.step, 1e-9);
    EXPECT_EQ(axis.GetTickCount(), e.ticks);
    ASSERT_EQ(int(e.majors.size()), e.ticks / 2 + 1);
    for (size_t m = 0; m < e.majors.size(); ++m)
        EXPECT_EQ(axis.TickLabel(int(2 * m)).toStdString(), e.majors[m]) << "major " << m;
    EXPECT_EQ(axis.UnitLabel().toStdString(), e.unitLabel);
}

// Every fitted scale below has an even tick count, so both ends carry a major label; e.g.
// 12.0..16.8 V with step 500 would end at 16800 after 9.6 ticks and is widened to 17000, 10 ticks.
TEST(HandworkedScale, FitToTheData)
{
    {
        SCOPED_TRACE("Voltage 12.0 .. 16.8 V");
        StandaloneAxis a(1);
        a.Feed({12000, 14000, 16800});
        a.axis.Recalc();
        ExpectScale(a.axis, {12000, 17000, 500, 10, {"12.0", "13.0", "14.0", "15.0", "16.0", "17.0"}, "  [V]"});
    }
    {
        SCOPED_TRACE("Current 0.5 .. 2.3 A");
        StandaloneAxis a(2);
        a.Feed({500, 1500, 2300});
        a.axis.Recalc();
        ExpectScale(a.axis, {500, 2300, 100, 18,
                             {"0.5", "0.7", "0.9", "1.1", "1.3", "1.5", "1.7", "1.9", "2.1", "2.3"}, "  [A]"});
    }
    {
        // From -300 in steps of 100, 800 would be 11 ticks, odd, so the scale ends at 900 with 12;
        // these values are labelled in mA.
        SCOPED_TRACE("Current -300 .. 800 mA, labelled in mA");
        StandaloneAxis a(2);
        a.Feed({-300, 200, 800});
        a.axis.Recalc();
        ExpectScale(a.axis, {-300, 900, 100, 12, {"-300", "-100", "100", "300", "500", "700", "900"}, "  [mA]"});
    }
    {
        // Only zeros leave no maximum, and the scale falls back to 0..100000 in steps of 5000.
        SCOPED_TRACE("Current fed only zeros");
        StandaloneAxis a(2);
        a.Feed({0, 0, 0});
        EXPECT_FALSE(a.axis.HasMaximum());
        a.axis.Recalc();
        ExpectScale(a.axis, {0, 100000, 5000, 20,
                             {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}, "  [A]"});
    }
    {
        // 0..2500 with step 200 needs 12.5 ticks; 13 would be odd, so the scale ends at 2800 with
        // 14.
        SCOPED_TRACE("Capacity 0 .. 2500 mAh");
        StandaloneAxis a(4);
        a.Feed({0, 1200, 2500});
        a.axis.Recalc();
        ExpectScale(a.axis, {0, 2800, 200, 14, {"0", "400", "800", "1200", "1600", "2000", "2400", "2800"},
                             "  [mAh]"});
    }
    {
        // A constant value on a zero-decimal axis widens to 23..27 with step 0.5, and Fit leaves
        // that scale as it is.
        SCOPED_TRACE("Temperature constant 25");
        StandaloneAxis a(6, 0);
        a.Feed({25, 25, 25});
        a.axis.Recalc();
        ExpectScale(a.axis, {23, 27, 0.5, 8, {"23", "24", "25", "26", "27"}, "  [\u00B0C]"});
        a.axis.Fit();
        ExpectScale(a.axis, {23, 27, 0.5, 8, {"23", "24", "25", "26", "27"}, "  [\u00B0C]"});
    }
}

TEST(HandworkedScale, MilliAmperes)
{
    {
        // A span of 90 mA takes step 5, giving 18 ticks that land exactly on 990.
        SCOPED_TRACE("Current 900 .. 990 mA");
        StandaloneAxis a(2);
        a.Feed({900, 990});
        a.axis.Recalc();
        ExpectScale(a.axis, {900, 990, 5, 18, {"900", "910", "920", "930", "940", "950", "960", "970", "980", "990"},
                             "  [mA]"});
    }
    {
        // A steady value widens to 920..1060 with step 10 and is labelled in A with two decimals.
        SCOPED_TRACE("Current steady at 990 mA");
        StandaloneAxis a(2);
        a.Feed({990, 990});
        a.axis.Recalc();
        ExpectScale(a.axis, {920, 1060, 10, 14, {"0.92", "0.94", "0.96", "0.98", "1.00", "1.02", "1.04", "1.06"},
                             "  [A]"});
    }
}

// Recalc returns true only when the scale changed. A single 12000 gives 11200..12800 in steps of
// 100; 12000..12500 takes step 50 and 10 ticks; 12400 lies inside; 12600 makes 12 ticks; 11990
// moves the low end down to the step multiple 11950, so 12650 - 11950 = 700 gives 14 ticks.
TEST(HandworkedScale, FitRescaleReportsChanges)
{
    StandaloneAxis a(1);
    const std::pair<double, bool> steps[] = {
        {12000, true},    // flat: 11200 .. 12800 in 16 ticks
        {12500, true},    // 12000 .. 12500, step 50
        {12400, false},   // inside, same ticks
        {12600, true},    // 12 ticks
        {11990, true},    // 11950 .. 12650
    };
    bool first = true;
    for (const auto& [v, changed] : steps) {
        if (first)
            a.axis.StartValues(v);
        else
            a.axis.AddValue(v);
        first = false;
        EXPECT_EQ(a.axis.Recalc(), changed) << v;
    }
    EXPECT_EQ(a.axis.GetScaleLow(), 11950);
    EXPECT_EQ(a.axis.GetScaleHigh(), 12650);
    EXPECT_EQ(a.axis.GetTickCount(), 14);

    StandaloneAxis flat(1);
    flat.Feed({12000});
    flat.axis.Recalc();
    EXPECT_EQ(flat.axis.GetScaleLow(), 11200);
    EXPECT_EQ(flat.axis.GetScaleHigh(), 12800);
    EXPECT_EQ(flat.axis.GetStep(), 100);
}

// A manual range switches the axis to AxisModeManual; 10..15 V already falls on steps of 500 and
// is kept exactly.
TEST(HandworkedScale, ManualMinimumAndMaximum)
{
    {
        SCOPED_TRACE("Voltage 10 .. 15 V");
        StandaloneAxis a(1);
        a.Manual(10000, 15000);
        EXPECT_EQ(a.axis.GetMode(), AxisModeManual);
        ExpectScale(a.axis, {10000, 15000, 500, 10, {"10.0", "11.0", "12.0", "13.0", "14.0", "15.0"}, "  [V]"});
    }
    {
        SCOPED_TRACE("integer axis 20.4 .. 21.2");
        StandaloneAxis a(6, 0);
        a.Manual(20.4, 21.2);
        // Whole numbers on OK; the span below 3 widens the scale, not the request.
        EXPECT_EQ(a.axis.GetLow(), 20);
        EXPECT_EQ(a.axis.GetHigh(), 21);
        ExpectScale(a.axis, {19, 22, 0.5, 6, {"19", "20", "21", "22"}, "  [\u00B0C]"});
    }
    {
        // The time axis takes the request as is; 210 seconds in steps of 15 make 14 ticks,
        // labelled as minutes and seconds with a sign for negative times.
        SCOPED_TRACE("time axis -0:30 .. 3:00");
        StandaloneAxis a(0);
        a.Manual(-30, 180);
        ExpectScale(a.axis, {-30, 180, 15, 14,
                             {"-0:30", "0:00", "0:30", "1:00", "1:30", "2:00", "2:30", "3:00"}, "[min]"});
    }
}

// Offsets counted from the bottom 686 lose the margin of 6, so both drag directions give 180 and
// 380 pixels of the 571 that cover 5000 mV; the order of press and release does not matter.
TEST(HandworkedScale, ZoomByDragging)
{
    // Voltage 12..17 V over 571 pixels: 500 -> 300 covers offsets 186 .. 386.
    for (bool downwards : {false, true}) {
        SCOPED_TRACE(downwards ? "downwards" : "upwards");
        StandaloneAxis a(1);
        a.Feed({12000, 16800});
        a.axis.Recalc();
        a.axis.SetRect({0, 103, 61, 686});
        const QPoint from(30, downwards ? 300 : 500), to(30, downwards ? 500 : 300);
        a.axis.OnLButtonDown(from);
        a.axis.OnMouseMove(to, nullptr);
        ASSERT_TRUE(a.axis.EndZoomDrag());
        EXPECT_EQ(a.axis.GetMode(), AxisModeManual);
        EXPECT_NEAR(a.axis.GetLow(), 12000 + 180 * 5000.0 / 571, 1e-9);
        EXPECT_NEAR(a.axis.GetHigh(), 12000 + 380 * 5000.0 / 571, 1e-9);
        // 13576 .. 15327: step 100, 18 ticks from 13500 end at 15300, below 15400: 20 ticks.
        ExpectScale(a.axis, {13500, 15500, 100, 20,
                             {"13.5", "13.7", "13.9", "14.1", "14.3", "14.5", "14.7", "14.9", "15.1", "15.3", "15.5"},
                             "  [V]"});
    }
    {
        // A drag of four pixels is too short to zoom, and the axis stays in AxisModeFit.
        SCOPED_TRACE("four pixels");
        StandaloneAxis a(1);
        a.axis.SetRect({0, 103, 61, 686});
        a.axis.OnLButtonDown({30, 500});
        a.axis.OnMouseMove({30, 496}, nullptr);
        EXPECT_FALSE(a.axis.EndZoomDrag());
        EXPECT_EQ(a.axis.GetMode(), AxisModeFit);
    }
    {
        // The axis rectangle 61..1004 less 2 x 8 margin gives 927 pixels; x 561 and 161 lie 492
        // and 92 pixels in, so the zoom covers 20.8..111.5 seconds, widened to 18..114 in steps of
        // 6.
        SCOPED_TRACE("time axis");
        StandaloneAxis a(0);
        a.axis.SetTimebase(CTimebase(1.0));
        a.Feed({0, 200});
        a.axis.Recalc();
        a.axis.SetRect({61, 686, 1004, 727});   // length 927, scale 0..210
        a.axis.OnLButtonDown({561, 700});
        a.axis.OnMouseMove({161, 700}, nullptr);
        ASSERT_TRUE(a.axis.EndZoomDrag());
        EXPECT_NEAR(a.axis.GetLow(), 92 * 210.0 / 927, 1e-9);
        EXPECT_NEAR(a.axis.GetHigh(), 492 * 210.0 / 927, 1e-9);
        ExpectScale(a.axis, {18, 114, 6, 16,
                             {"0:18", "0:30", "0:42", "0:54", "1:06", "1:18", "1:30", "1:42", "1:54"}, "[min]"});
    }
}

struct RangeCase
{
    const char* name;
    int quantity;
    // Range letters A..F are passed as 1..6, the indices RangeIndexModes maps to axis modes.
    int k;   // 1..6 = A..F
    ScaleExpectation scale;
};

// A defined range returns 1 and switches the mode; its table limits are then widened to whole
// steps with an even tick count, e.g. Voltage A 1.5..6 V with step 500 would be 9 ticks and ends
// at 6.5 V with 10.
TEST(HandworkedScale, RangesAToFOfTheTable)
{
    const RangeCase cases[] = {
        {"Voltage A 1.5..6", 1, 1, {1500, 6500, 500, 10, {"1.5", "2.5", "3.5", "4.5", "5.5", "6.5"}, "  [V]"}},
        {"Voltage B 0..7", 1, 2,
         {0, 7000, 500, 14, {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0"}, "  [V]"}},
        {"Voltage C 12..21.9", 1, 3,
         {12000, 22000, 500, 20,
          {"12.0", "13.0", "14.0", "15.0", "16.0", "17.0", "18.0", "19.0", "20.0", "21.0", "22.0"}, "  [V]"}},
        {"Voltage D 20.5..22", 1, 4,
         {20500, 22100, 100, 16, {"20.5", "20.7", "20.9", "21.1", "21.3", "21.5", "21.7", "21.9", "22.1"}, "  [V]"}},
        {"Voltage E 14..21.9", 1, 5,
         {14000, 22000, 500, 16, {"14.0", "15.0", "16.0", "17.0", "18.0", "19.0", "20.0", "21.0", "22.0"}, "  [V]"}},
        {"Voltage F 12..20", 1, 6,
         {12000, 20000, 500, 16, {"12.0", "13.0", "14.0", "15.0", "16.0", "17.0", "18.0", "19.0", "20.0"}, "  [V]"}},
        {"Current A 8..12", 2, 1,
         {8000, 12000, 200, 20,
          {"8.0", "8.4", "8.8", "9.2", "9.6", "10.0", "10.4", "10.8", "11.2", "11.6", "12.0"}, "  [A]"}},
        {"Current B 9..11", 2, 2,
         {9000, 11000, 100, 20,
          {"9.0", "9.2", "9.4", "9.6", "9.8", "10.0", "10.2", "10.4", "10.6", "10.8", "11.0"}, "  [A]"}},
        {"Capacity B 2800..3300", 4, 2,
         {2800, 3300, 50, 10, {"2800", "2900", "3000", "3100", "3200", "3300"}, "  [mAh]"}},
        {"Cells A 2.6..4", 9, 1,
         {2600, 4000, 100, 14, {"2.6", "2.8", "3.0", "3.2", "3.4", "3.6", "3.8", "4.0"}, "  [v12]"}},
        {"Cells C 2.5..3.65", 9, 3,
         {2500, 3700, 100, 12, {"2.5", "2.7", "2.9", "3.1", "3.3", "3.5", "3.7"}, "  [v12]"}},
        {"Cells D 3.4..3.65", 9, 4,
         {3400, 3680, 20, 14, {"3.40", "3.44", "3.48", "3.52", "3.56", "3.60", "3.64", "3.68"}, "  [v12]"}},
        {"Time A 0..12 min", 0, 1,
         {0, 720, 60, 12, {"0:00", "2:00", "4:00", "6:00", "8:00", "10:00", "12:00"}, "[min]"}},
        {"Time B 11..13 min", 0, 2,
         {660, 780, 6, 20,
          {"11:00", "11:12", "11:24", "11:36", "11:48", "12:00", "12:12", "12:24", "12:36", "12:48", "13:00"},
          "[min]"}},
        {"Time D 15..22 min", 0, 4,
         {900, 1320, 30, 14, {"15:00", "16:00", "17:00", "18:00", "19:00", "20:00", "21:00", "22:00"}, "[min]"}},
        {"Umin A 1.5..6", 13, 1, {1500, 6500, 500, 10, {"1.5", "2.5", "3.5", "4.5", "5.5", "6.5"}, "  [V min]"}},
        {"Imax B 0..6", 14, 2,
         {0, 6000, 500, 12, {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0"}, "  [A max]"}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneAxis a(c.quantity);
        EXPECT_EQ(a.axis.SetRangeMode(c.k, false), 1);
        EXPECT_EQ(a.axis.GetMode(), RangeIndexModes[c.k]);
        ExpectScale(a.axis, c.scale);
    }
}

// Setting a range returns 0 and leaves the mode as it was when the range is undefined (set -1) or
// the row has no range.
TEST(HandworkedScale, RangesThatAreUndefinedOrNeedData)
{
    // Current C..F are not defined: nothing changes.
    StandaloneAxis current(2);
    current.Feed({1000, 2000});
    current.axis.Recalc();
    for (int k = 3; k <= 6; ++k) {
        EXPECT_EQ(current.axis.SetRangeMode(k, false), 0) << k;
        EXPECT_EQ(current.axis.GetMode(), AxisModeFit);
    }
    // Power has no range at all.
    StandaloneAxis power(3);
    EXPECT_EQ(power.axis.SetRangeMode(1, false), 0);
    EXPECT_EQ(power.axis.SetRangeMode(1, true), 0);

    // Capacity A (set 2): before any row it fits, afterwards 0..3500 mAh;
    // the diagram-wide command leaves an axis with data alone.
    StandaloneAxis cap(4);
    cap.axis.SetRangeMode(1, false);
    EXPECT_EQ(cap.axis.GetMode(), AxisModeFit);
    cap.Feed({100, 1500});
    cap.axis.Recalc();
    EXPECT_EQ(cap.axis.SetRangeMode(1, true), 0);
    EXPECT_EQ(cap.axis.GetMode(), AxisModeFit);
    EXPECT_EQ(cap.axis.SetRangeMode(1, false), 1);
    EXPECT_EQ(cap.axis.GetMode(), AxisModeRangeA);
    ExpectScale(cap.axis, {0, 3600, 200, 18,
                           {"0", "400", "800", "1200", "1600", "2000", "2400", "2800", "3200", "3600"}, "  [mAh]"});
}

// Samples times the timebase give seconds: 400 samples at 0.5 are 200 s, fitted to 0..210 in steps
// of 15.
TEST(HandworkedScale, TimeAxisInSecondsAndPercent)
{
    {
        SCOPED_TRACE("200 s at two samples per second");
        StandaloneAxis a(0);
        a.axis.SetTimebase(CTimebase(0.5));
        a.Feed({0, 200, 400});
        a.axis.Recalc();
        ExpectScale(a.axis, {0, 210, 15, 14, {"0:00", "0:30", "1:00", "1:30", "2:00", "2:30", "3:00", "3:30"},
                             "[min]"});
    }
    {
        // The seen maximum starts at 180 samples, 90 s at 0.5, so three samples up to 100 still
        // fit 0..96 in steps of 6.
        SCOPED_TRACE("fewer than 180 samples keep the initial 180");
        StandaloneAxis a(0);
        a.axis.SetTimebase(CTimebase(0.5));
        a.Feed({0, 50, 100});
        EXPECT_EQ(a.axis.GetMaximumSeen(), 180);
        a.axis.Recalc();
        ExpectScale(a.axis, {0, 96, 6, 16, {"0:00", "0:12", "0:24", "0:36", "0:48", "1:00", "1:12", "1:24", "1:36"},
                             "[min]"});
    }
    {
        // Percent mode keeps the data range as the scale and divides it into 10 steps of a tenth
        // each, labelled 0..100; on the voltage axis that step is 4800 / 10 = 480.
        SCOPED_TRACE("percent of 0..200 s");
        StandaloneAxis a(0);
        a.axis.SetTimebase(CTimebase(1.0));
        a.Feed({0, 100, 200});
        a.axis.SetPercentMode();
        EXPECT_EQ(a.axis.GetMode(), AxisModePercent);
        ExpectScale(a.axis, {0, 200, 20, 10, {"0", "20", "40", "60", "80", "100"}, "[%]"});
    }
    {
        SCOPED_TRACE("percent on a value axis");
        StandaloneAxis a(1);
        a.Feed({12000, 16800});
        a.axis.SetPercentMode();
        ExpectScale(a.axis, {12000, 16800, 480, 10, {"0", "20", "40", "60", "80", "100"}, "  [%]"});
    }
}

// Each text must parse back to its exact seconds; below a minute the sign goes before the zero
// minutes, so -1 is -0:01.
TEST(HandworkedScale, MinutesAndSecondsTexts)
{
    const std::pair<long, const char*> cases[] = {
        {0, "0:00"},     {59, "0:59"},   {60, "1:00"},  {210, "3:30"},  {3600, "60:00"},
        {-30, "-0:30"},  {-59, "-0:59"}, {-60, "-1:00"}, {-90, "-1:30"}, {-1, "-0:01"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FormatMinutesSeconds(seconds), text) << seconds;
        double back = 0;
        ASSERT_TRUE(ParseMinutesSeconds(text, back)) << text;
        EXPECT_EQ(back, double(seconds)) << text;
    }
}

// The spans match those of the scale tests above: 4800 gives step 500 for 12..16.8 V, and 200 with
// 60 and 3 gives 15 for the time axis at 0..210 s.
TEST(HandworkedScale, StepRule)
{
    EXPECT_DOUBLE_EQ(AxisStepFor(4800, 1000, 1), 500);
    EXPECT_DOUBLE_EQ(AxisStepFor(1800, 1000, 1), 100);
    EXPECT_DOUBLE_EQ(AxisStepFor(4000, 1000, 1), 200);
    EXPECT_DOUBLE_EQ(AxisStepFor(250, 1000, 1), 20);
    EXPECT_DOUBLE_EQ(AxisStepFor(4, 1, 1), 0.5);      // small integer span
    EXPECT_DOUBLE_EQ(AxisStepFor(2, 1, 1), 0.1);      // not above 2
    EXPECT_DOUBLE_EQ(AxisStepFor(10, 60, 3), 0.5);    // time axis below 10.5
    EXPECT_DOUBLE_EQ(AxisStepFor(200, 60, 3), 15);
    EXPECT_DOUBLE_EQ(AxisStepFor(720, 60, 3), 60);
    EXPECT_DOUBLE_EQ(AxisStepFor(0, 1000, 1), 0.05);  // 0 counts as 1
}

// ---------------------------------------------------------------------------
// Value to pixels

TEST(HandworkedMapping, ChosenPoints)
{
    // 14500 lies halfway through 12000..17000, 285.5 of 571 pixels, rounded up to 286 and shifted
    // by the margin 6; a missing value gives no pixels.
    StandaloneAxis v(1);
    v.Feed({12000, 16800});
    v.axis.Recalc();
    v.axis.SetRect({0, 103, 61, 686});   // length 571
    int pa = 0, pb = 0;
    ASSERT_TRUE(v.axis.ValueToPixels(14500, 12000, pa, pb));
    EXPECT_EQ(pa, 286 + 6);   // 285.5 goes up
    EXPECT_EQ(pb, 6);
    ASSERT_TRUE(v.axis.ValueToPixels(17000, 13000, pa, pb));
    EXPECT_EQ(pa, 571 + 6);
    EXPECT_EQ(pb, 114 + 6);   // 114.2
    EXPECT_FALSE(v.axis.ValueToPixels(NoValueMarkerD, 13000, pa, pb));
    // Point 285 below the top: position 12 + 571 - 285 = 298.
    EXPECT_NEAR(v.axis.PixelToValue(QPoint(10, 285)), 12000 + 5000.0 * 292 / 571, 1e-6);

    // Time 0..210 over 887 pixels: 100 s maps to 422.38 and 105 s to 443.5, both shifted by the
    // margin 8.
    StandaloneAxis t(0);
    t.axis.SetTimebase(CTimebase(1.0));
    t.Feed({0, 200});
    t.axis.Recalc();
    t.axis.SetRect({101, 686, 1004, 727});   // length 887, scale 0..210
    ASSERT_TRUE(t.axis.ValueToPixels(100, 105, pa, pb));
    EXPECT_EQ(pa, 422 + 8);   // 422.38
    EXPECT_EQ(pb, 444 + 8);   // 443.5 goes up
    ASSERT_TRUE(t.axis.ValueToPixels(0, 210, pa, pb));
    EXPECT_EQ(pa, 8);
    EXPECT_EQ(pb, 887 + 8);
    EXPECT_NEAR(t.axis.PixelToValue(QPoint(438, 0)), 210.0 * 430 / 887, 1e-9);
}

// Three Y axes push the plot to 141, so the time axis gets 863 - 16 = 847 pixels; each row is fed
// and the fitted axes updated before the next, as during loading.
TEST(HandworkedMapping, CurvePixelsOfARenderedDiagram)
{
    Diagram d({1, 2, 4});
    d.graph.Layout(1058, 768);
    // Three Y axes: the plot starts at nearest(21.16 - 16.53 + 136.56) = 141.
    ASSERT_EQ(d.graph.GetPlotRect(), (LRect{141, 103, 1004, 686}));

    std::vector<Row> rows;
    auto add = [&rows](double t, double u, double i, double c) {
        Row r = EmptyRow();
        r[0] = t;
        r[1] = u;
        r[2] = i;
        r[4] = c;
        rows.push_back(r);
    };
    // The first row carries no capacity, so the capacity curve starts at row 1 and its scale fits
    // 1000..3000 from the later rows.
    add(0, 12000, 1000, NoValueMarkerD);
    add(45, 16800, 2000, 2000);
    add(150, 14400, 1500, 2000);
    add(200, 13000, 1200, 3000);
    add(205, 12500, 1100, 1000);
    for (size_t r = 0; r < rows.size(); ++r) {
        d.graph.FeedRow(int(r), rows[r].data());
        d.graph.UpdateFitAxes();
    }
    // Time 0..210 over 847 pixels, capacity 1000..3000 over 571.
    EXPECT_EQ(d.graph.GetAxis(0)->GetScaleHigh(), 210);
    EXPECT_EQ(d.graph.GetAxis(4)->GetScaleLow(), 1000);
    EXPECT_EQ(d.graph.GetAxis(4)->GetScaleHigh(), 3000);
    EXPECT_EQ(d.graph.GetAxis(2)->GetScaleLow(), 1000);
    EXPECT_EQ(d.graph.GetAxis(2)->GetScaleHigh(), 2000);

    QImage image = WhiteImage();
    {
        QPainter p(&image);
        d.graph.DrawFrame(p, true);
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(d.graph.DrawRecord(&p, rows[r].data(), int(r), true, 1, 0), 1) << r;
    }
    // Expected pixels are absolute: plot left 141 plus the offset along time, and plot bottom 686
    // minus the offset along the capacity scale.
    const QRgb green = RgbOf(0x00D000);   // capacity, width 1
    const QRgb white = qRgb(255, 255, 255);
    // t = 45 lies at 181.5 + 8 -> 190 right of the plot's left edge; capacity
    // 2000 at 285.5 + 6 -> 292 above its bottom.
    EXPECT_EQ(image.pixel(331, 394), green);
    EXPECT_EQ(image.pixel(330, 394), white);   // no capacity before row 1
    EXPECT_EQ(image.pixel(500, 394), green);
    EXPECT_EQ(image.pixel(500, 393), white);
    EXPECT_EQ(image.pixel(500, 395), white);
    EXPECT_EQ(image.pixel(740, 394), green);   // up to t = 150: 605 + 8 -> 754
    // Nothing is drawn left of the first time.
    for (int y = 104; y < 686; ++y)
        ASSERT_EQ(image.pixel(145, y), white) << y;
    // Frame: with several axes only the right and the top side.
    const QRgb frame = RgbOf(0x010101);
    EXPECT_EQ(image.pixel(1004, 300), frame);
    EXPECT_EQ(image.pixel(1003, 300), white);
    EXPECT_EQ(image.pixel(600, 103), frame);
    EXPECT_EQ(image.pixel(600, 104), white);
    EXPECT_EQ(image.pixel(1004, 685), frame);
    // The left edge is the capacity axis's own line at right - 1.
    EXPECT_EQ(image.pixel(140, 300), green);
}

// Standardising acts only on the Voltage axis and only while it is the selected axis; with Current
// selected the factor stays 0.
TEST(HandworkedMapping, StandardisedVoltage)
{
    Diagram d({1, 2});
    d.graph.Layout(1058, 768);
    Row r0 = EmptyRow(), r1 = EmptyRow();
    r0[0] = 0, r0[1] = 12000, r0[2] = 1000;
    r1[0] = 100, r1[1] = 16800, r1[2] = 2000;
    d.graph.FeedRow(0, r0.data());
    d.graph.FeedRow(1, r1.data());
    d.graph.UpdateFitAxes();
    CYAxis& u = *d.graph.GetAxis(1);

    // Only the Voltage axis, and only while it is the selected one.
    d.graph.SetSelectedAxis(2);
    EXPECT_FALSE(d.graph.SetNormalize(0.5, true));
    EXPECT_EQ(d.graph.GetNormalizeFactor(), 0.0);
    EXPECT_FALSE(u.IsNormalized());
    EXPECT_TRUE(d.graph.SetNormalize(0.5, false));

    d.graph.SetSelectedAxis(1);
    EXPECT_FALSE(d.graph.SetNormalize(0.5, true));
    EXPECT_EQ(d.graph.GetNormalizeFactor(), 0.5);
    // 6000 .. 8400: step 200, 12 ticks; 14400 -> 7200 lies at 285.5 -> 286.
    EXPECT_EQ(u.GetScaleLow(), 6000);
    EXPECT_EQ(u.GetScaleHigh(), 8400);
    EXPECT_EQ(u.GetTickCount(), 12);
    int pa = 0, pb = 0;
    ASSERT_TRUE(u.ValueToPixels(14400, 16800, pa, pb));
    EXPECT_EQ(pa, 286 + 6);
    EXPECT_EQ(pb, 571 + 6);
    // Factor 0 switches standardising off and the scale returns to the raw 12000.
    EXPECT_TRUE(d.graph.SetNormalize(0, false));
    EXPECT_EQ(d.graph.GetNormalizeFactor(), 0.0);
    EXPECT_EQ(u.GetScaleLow(), 12000);
}

// Cells columns 11 and 12 feed the cells axis on range A, 2.6..4 V; the plot starts at 61, so time
// gets 927 pixels and t = 100 lands at x 69 + 441.4, rounded to 510.
TEST(HandworkedMapping, CellCurvesAndTheHighlightedCell)
{
    CCrvSelDlgXfer sel = SelectionOf({9});
    sel.rangeIndices[9] = 1;   // cells range A: 2.6 .. 4 V
    TestHost host;
    std::vector<CYAxisUnit> units = BuildDiagramUnits(sel, false, false, NoGrid);
    CAkkuGraph graph(&host, &units, 1, 0);
    graph.SetDrawMode(0);
    graph.SetCellThreshold(250);
    graph.Layout(1058, 768);
    ASSERT_EQ(graph.GetPlotRect(), (LRect{61, 103, 1004, 686}));
    ASSERT_EQ(graph.GetAxis(9)->GetMode(), AxisModeRangeA);
    std::vector<Row> rows;
    for (double t : {0.0, 100.0, 200.0}) {
        Row r = EmptyRow();
        r[0] = t;
        r[11] = 3000;
        r[12] = 3500;
        rows.push_back(r);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        graph.FeedRow(int(r), rows[r].data());
        graph.UpdateFitAxes();
    }
    // 3000 mV: 400 * 571 / 1400 = 163.1 -> 169 above the bottom; 3500 mV: 367.1 -> 373.
    auto draw = [&]() {
        QImage image = WhiteImage();
        QPainter p(&image);
        graph.DrawFrame(p, true);
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(graph.DrawRecord(&p, rows[r].data(), int(r), true, 1, 0), 1);
        p.end();
        return image;
    };
    QImage plain = draw();
    // Records 0 and 1 both start the curves: each sets its start pixel
    // (t = 0 at x 69, t = 100 at 441.4 + 8 -> 510) and the first segment
    // runs from record 1 to record 2.
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(plain.pixel(69, 517), RgbOf(0x004080));
    EXPECT_EQ(plain.pixel(69, 313), RgbOf(0x0000FF));
    EXPECT_EQ(plain.pixel(300, 517), white);
    EXPECT_EQ(plain.pixel(300, 313), white);
    EXPECT_EQ(plain.pixel(509, 517), white);
    EXPECT_EQ(plain.pixel(510, 517), RgbOf(0x004080));
    EXPECT_EQ(plain.pixel(700, 517), RgbOf(0x004080));
    EXPECT_EQ(plain.pixel(700, 313), RgbOf(0x0000FF));
    EXPECT_EQ(plain.pixel(700, 516), white);
    EXPECT_EQ(plain.pixel(700, 314), white);
    // The highlight lightens only the curve at 517 by ORing 0xC0C0C0 into its colour; the other
    // cell curve keeps 0x0000FF.
    graph.SetHighlight(1);
    QImage lit = draw();
    EXPECT_EQ(lit.pixel(700, 517), RgbOf(0x004080 | 0xC0C0C0));   // lightened
    EXPECT_EQ(lit.pixel(700, 313), RgbOf(0x0000FF));
}

// With no Y axis the plot gets a closed frame, its left side one pixel outside the plot at x 20.
TEST(HandworkedMapping, TimeOnlyDiagramHasAClosedBox)
{
    Diagram d({});
    d.graph.Layout(1058, 768);
    ASSERT_EQ(d.graph.GetPlotRect(), (LRect{21, 103, 1004, 686}));
    QImage image = WhiteImage();
    {
        QPainter p(&image);
        d.graph.DrawFrame(p, true);
    }
    const QRgb frame = RgbOf(0x010101);
    EXPECT_EQ(image.pixel(20, 400), frame);   // one pixel left of the plot
    EXPECT_EQ(image.pixel(21, 400), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1004, 400), frame);
    EXPECT_EQ(image.pixel(500, 103), frame);
    EXPECT_EQ(image.pixel(500, 686), frame);
}

TEST(HandworkedMapping, TicksAndGridLinesOfTheAxes)
{
    Diagram d({1});
    // The grid is switched on before Layout and drawing, so only this voltage axis draws grid
    // lines.
    d.graph.GetAxis(1)->ToggleGrid();
    d.graph.Layout(1058, 768);
    std::vector<Row> rows;
    for (double t : {0.0, 100.0, 200.0}) {
        Row r = EmptyRow();
        r[0] = t;
        r[1] = 12000 + t * 24;   // 12.0 .. 16.8 V
        rows.push_back(r);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        d.graph.FeedRow(int(r), rows[r].data());
        d.graph.UpdateFitAxes();
    }
    QImage image = WhiteImage();
    {
        QPainter p(&image);
        d.graph.DrawFrame(p, true);
    }
    const QRgb blue = RgbOf(0xFF0000);
    const QRgb white = qRgb(255, 255, 255);
    // Voltage axis 0..61: its line at x = 60; ticks every 57.1 pixels upwards
    // from 680; major tick 2 at nearest(565.8) = 566 reaches 6 to the left,
    // minor tick 1 at nearest(622.9) = 623 reaches nearest(55.7) = 56.
    EXPECT_EQ(image.pixel(60, 400), blue);
    EXPECT_EQ(image.pixel(56, 566), blue);
    EXPECT_EQ(image.pixel(58, 623), blue);
    EXPECT_EQ(image.pixel(54, 623), white);
    EXPECT_EQ(image.pixel(58, 600), white);
    // The grid: a dotted line at every major tick, lightened (colour OR 0x808080).
    const QRgb grid = RgbOf(0xFF0000 | 0x808080);
    // Counts matching pixels along a row from x 100 to 999; a dotted line across the plot gives
    // well over 200, a row with no line gives none.
    auto countIn = [&image](int y, QRgb c) {
        int n = 0;
        for (int x = 100; x < 1000; ++x)
            n += image.pixel(x, y) == c;
        return n;
    };
    EXPECT_GT(countIn(566, grid), 200);
    EXPECT_GT(countIn(452, grid), 200);   // major tick 4: nearest(451.6)
    EXPECT_EQ(countIn(565, grid), 0);
    EXPECT_EQ(countIn(567, grid), 0);
    EXPECT_EQ(countIn(623, grid), 0);     // no grid at minor ticks
    // Time axis 61..1004: 14 ticks of 66.2 pixels from 69, downwards from 687.
    const QRgb black = RgbOf(0x010101);
    EXPECT_EQ(image.pixel(500, 686), black);   // the axis line
    EXPECT_EQ(image.pixel(201, 690), black);   // major tick 2 at nearest(201.4)
    EXPECT_EQ(image.pixel(135, 689), black);   // minor tick 1 at nearest(135.2)
    EXPECT_EQ(image.pixel(135, 693), white);
    EXPECT_EQ(image.pixel(168, 689), white);
}

// Rows of 100 s give every axis data before the diagram-wide range commands, which matters for the
// set-2 capacity range.
TEST(HandworkedScale, RangesForAllAxes)
{
    Diagram d({1, 2, 4});
    d.graph.Layout(1058, 768);
    Row r0 = EmptyRow(), r1 = EmptyRow();
    r0[0] = 0, r0[1] = 12000, r0[2] = 1000, r0[4] = 100;
    r1[0] = 100, r1[1] = 12500, r1[2] = 1500, r1[4] = 900;
    d.graph.FeedRow(0, r0.data());
    d.graph.FeedRow(1, r1.data());
    d.graph.UpdateFitAxes();
    CYAxis& time = *d.graph.GetAxis(0);
    CYAxis& u = *d.graph.GetAxis(1);
    CYAxis& i = *d.graph.GetAxis(2);
    CYAxis& c = *d.graph.GetAxis(4);

    // Range A applies to every axis with a usable A; Capacity's A is set 2 and stays fitted, so
    // IsRangeAll(1) is false, yet every range slot of the curve selection records 1.
    d.graph.SetRangeAll(1);
    EXPECT_EQ(time.GetMode(), AxisModeRangeA);
    EXPECT_EQ(u.GetMode(), AxisModeRangeA);
    EXPECT_EQ(u.GetScaleLow(), 1500);
    EXPECT_EQ(u.GetScaleHigh(), 6500);
    EXPECT_EQ(i.GetScaleLow(), 8000);
    EXPECT_EQ(i.GetScaleHigh(), 12000);
    EXPECT_EQ(c.GetMode(), AxisModeFit);   // set 2 with data: kept
    EXPECT_FALSE(d.graph.IsRangeAll(1));
    for (int s = 0; s < CurveRangeSlotCount; ++s)
        EXPECT_EQ(d.graph.GetCurveSelection().rangeIndices[s], 1);

    // Range B is usable on every axis here, so all switch and IsRangeAll(2) holds; time B 11..13
    // min becomes 660..780 s.
    d.graph.SetRangeAll(2);
    EXPECT_EQ(c.GetMode(), AxisModeRangeA + 1);
    EXPECT_EQ(c.GetScaleLow(), 2800);
    EXPECT_EQ(c.GetScaleHigh(), 3300);
    EXPECT_EQ(i.GetScaleLow(), 9000);
    EXPECT_EQ(time.GetScaleLow(), 660);
    EXPECT_EQ(time.GetScaleHigh(), 780);
    EXPECT_TRUE(d.graph.IsRangeAll(2));

    // Axes without a range C keep their previous range B; only Voltage moves to C, 12..21.9 V
    // widened to 22 V.
    d.graph.SetRangeAll(3);   // C: Current and Capacity have none
    EXPECT_EQ(i.GetMode(), AxisModeRangeA + 1);
    EXPECT_EQ(c.GetMode(), AxisModeRangeA + 1);
    EXPECT_EQ(u.GetMode(), AxisModeRangeA + 2);
    EXPECT_EQ(u.GetScaleHigh(), 22000);

    // Index 0 returns every axis to fitting its data; capacity 100..900 takes step 50.
    d.graph.SetRangeAll(0);
    EXPECT_TRUE(d.graph.IsRangeAll(0));
    EXPECT_EQ(c.GetScaleLow(), 100);   // fit again: 100 .. 900, step 50
    EXPECT_EQ(c.GetScaleHigh(), 900);
}

// The range submenu always has six items; an undefined range still shows text, with the table's
// limits, but is disabled.
TEST(HandworkedScale, RangeMenuTexts)
{
    struct Case
    {
        int quantity;
        std::vector<std::pair<const char*, bool>> items;   // text, enabled
    };
    const Case cases[] = {
        {1, {{"A: 1.5 - 6 V", true}, {"B: 0 - 7 V", true}, {"C: 12 - 21.9 V", true}, {"D: 20.5 - 22 V", true},
             {"E: 14 - 21.9 V", true}, {"F: 12 - 20 V", true}}},
        {4, {{"A: 0 - 3500 mAh", true}, {"B: 2800 - 3300 mAh", true}, {"C: 0 - 100 mAh", false},
             {"D: 0 - 100 mAh", false}, {"E: 0 - 100 mAh", false}, {"F: 0 - 100 mAh", false}}},
        {9, {{"A: 2.6 - 4 V", true}, {"B: 2.4 - 3.6 V", true}, {"C: 2.5 - 3.65 V", true}, {"D: 3.4 - 3.65 V", true},
             {"E: 2.4 - 3.6 V", true}, {"F: 2.2 - 3.4 V", true}}},
        {0, {{"A: 0 - 12 min", true}, {"B: 11 - 13 min", true}, {"C: 0 - 22 min", true}, {"D: 15 - 22 min", true},
             {"E: 0 - 52 min", true}, {"F: 45 - 55 min", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        StandaloneAxis a(c.quantity);
        const MenuModel menu = a.axis.BuildMenu();
        const MenuItem* range = nullptr;
        for (const MenuItem& item : menu)
            if (!item.submenu.empty())
                range = &item;
        ASSERT_NE(range, nullptr);
        ASSERT_EQ(range->submenu.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            // The range's letter is the item's key.
            EXPECT_EQ(range->submenu[k].text.toStdString(), std::string("&") + c.items[k].first);
            EXPECT_EQ(range->submenu[k].enabled, c.items[k].second) << k;
            EXPECT_EQ(range->submenu[k].id, ID_AXIS_RANGE_A + int(k));
        }
    }
}

// ---------------------------------------------------------------------------
// Colours and pens of the axes

TEST(HandworkedColors, ByQuantityAndByOrderOfCreation)
{
    // Colour mode 0 colours axes by quantity from the curve table; Voltage and Current draw with
    // width 2, Capacity with 1.
    Diagram byQuantity({1, 2, 4, 15});
    EXPECT_EQ(byQuantity.graph.GetAxis(0)->GetColor(), 0x010101u);
    EXPECT_EQ(byQuantity.graph.GetAxis(1)->GetColor(), 0xFF0000u);
    EXPECT_EQ(byQuantity.graph.GetAxis(2)->GetColor(), 0x0000FFu);
    EXPECT_EQ(byQuantity.graph.GetAxis(4)->GetColor(), 0x00D000u);
    EXPECT_EQ(byQuantity.graph.GetAxis(1)->GetPenWidth(), 2);
    EXPECT_EQ(byQuantity.graph.GetAxis(2)->GetPenWidth(), 2);
    EXPECT_EQ(byQuantity.graph.GetAxis(4)->GetPenWidth(), 1);
    EXPECT_EQ(byQuantity.graph.GetAxis(0)->GetName(), "Time Axis");
    EXPECT_EQ(byQuantity.graph.GetAxis(1)->GetName(), "Axis Y");

    // By order: time takes colour 0, Current (created second) colour 1.
    Diagram byOrder({2}, 1);
    EXPECT_EQ(byOrder.graph.GetAxis(2)->GetColor(), 0xFF0000u);
    // Adding Voltage later: colour 1 is taken by Current, so it gets colour 2.
    byOrder.host.selectionEdit = [](CCrvSelDlgXfer& r) {
        r.flags[0] = 1;
        r.flags[1] = 1;
    };
    byOrder.graph.AddPackCurves(1);
    ASSERT_NE(byOrder.graph.GetAxis(1), nullptr);
    EXPECT_EQ(byOrder.graph.GetAxis(1)->GetColor(), 0x0000FFu);
    EXPECT_EQ(byOrder.graph.GetAxis(2)->GetColor(), 0xFF0000u);
}

// Units are indexed by quantity, 21 in all, even for quantities not shown.
TEST(HandworkedColors, UnitsFromTheSelection)
{
    CCrvSelDlgXfer sel = SelectionOf({1, 2, 4, 6});
    sel.rangeIndices[1] = 2;   // Voltage B (set 1)
    sel.rangeIndices[2] = 3;   // Current C (not defined)
    sel.rangeIndices[4] = 1;   // Capacity A (set 2)
    sel.rangeIndices[0] = 1;   // Time A
    const std::vector<CYAxisUnit> units = BuildDiagramUnits(sel, false, false, NoGrid);
    ASSERT_EQ(units.size(), 21u);
    // Time range A gives start mode 2 and Voltage B mode 3; Current C is undefined and Capacity A
    // is set 2, so both start in mode 0.
    EXPECT_EQ(units[0].startMode, 2);
    EXPECT_EQ(units[1].startMode, 3);
    EXPECT_EQ(units[2].startMode, 0);
    EXPECT_EQ(units[4].startMode, 0);
    EXPECT_EQ(units[0].initialMaxFactor, 3.0);
    EXPECT_EQ(units[1].initialMaxFactor, 100.0);
    EXPECT_EQ(units[6].decimal, 0);
    EXPECT_EQ(units[4].decimal, 1);
    EXPECT_EQ(units[16].decimal, 0);
    EXPECT_EQ(units[17].decimal, 1);
    for (int q = 0; q < 21; ++q) {
        EXPECT_EQ(units[size_t(q)].rangeCount, 6);
        EXPECT_EQ(units[size_t(q)].hidden, 0);
    }
    // A shown quantity's unit is visible and an unshown one is not; passing true as the second
    // argument hides temperature even though it is selected.
    EXPECT_EQ(units[6].visible, 1);
    EXPECT_EQ(units[3].visible, 0);
    // With the speed-controller kind the temperature is off.
    EXPECT_EQ(BuildDiagramUnits(sel, true, false, NoGrid)[6].visible, 0);

    CYAxisUnit limited(0, &AxisDefinitionTable[1], 9, 1, false, true, true, false);
    EXPECT_EQ(limited.rangeCount, 6);
}

// ---------------------------------------------------------------------------
// Curve selection masks

TEST(HandworkedCurveSelection, DefaultsWrittenPerDeviceKind)
{
    const char* expected[CurveDeviceKindCount] = {
        "000027 000127 000027",   // charger: 1 2 3 6 | + 9 | 1 2 3 6
        "000107 000003 000003",   // balancer: 1 2 3 9
        "01c107 000003 000003",   // speed controller: 1 2 3 9 15 16 17
        "000003 000003 000003",
        "003827 000003 000003",   // receiver battery: 1 2 3 6 12 13 14
    };
    ResetCurveSelections();
    for (int kind = 0; kind < CurveDeviceKindCount; ++kind) {
        LoadDeviceCurveSelection(kind, "");
        EXPECT_EQ(SaveDeviceCurveSelection(kind), expected[kind]) << kind;
        EXPECT_EQ(FormatCurveSelectionMasks(&DeviceCurveSelections[size_t(kind * 3)]), expected[kind]);
        // Reading what was written gives the same records.
        LoadDeviceCurveSelection(kind, expected[kind]);
        for (int out = 0; out < 3; ++out)
            for (int f = 0; f < CurveFlagCount; ++f)
                EXPECT_EQ(DeviceCurveSelections[size_t(kind * 3 + out)].flags[f],
                          CurveSelectionDefaults[size_t(kind)][size_t(out)][size_t(f)])
                    << kind << " " << out << " " << f;
    }
    EXPECT_EQ(CurveSelectionEntryName(0), "GraphSelectionDevice00.V2");
    EXPECT_EQ(CurveSelectionEntryName(4), "GraphSelectionDevice04.V2");
    ResetCurveSelections();
}

TEST(HandworkedCurveSelection, ReadingMasks)
{
    using Masks = std::array<uint32_t, 3>;
    // Masks are read left to right; the masks not read stay 3, quantities 1 and 2.
    EXPECT_EQ(ParseCurveSelectionMasks("000001 000002 000004"), (Masks{1, 2, 4}));
    EXPECT_EQ(ParseCurveSelectionMasks("000003"), (Masks{3, 3, 3}));
    EXPECT_EQ(ParseCurveSelectionMasks("000107 xyz"), (Masks{0x107, 3, 3}));
    // A bad first token stops parsing at once, so all three masks stay 3.
    EXPECT_EQ(ParseCurveSelectionMasks("zz 000001 000001"), (Masks{3, 3, 3}));
    EXPECT_EQ(ParseCurveSelectionMasks("ABCDEF 000002 000004"), (Masks{0xabcdef, 2, 4}));
    // A seventh digit is dropped from the mask it follows.
    EXPECT_EQ(ParseCurveSelectionMasks("1234567"), (Masks{0x123456, 3, 3}));

    ResetCurveSelections();
    // The charger holding one mask: outputs 2 and 3 show only V and I.
    LoadDeviceCurveSelection(0, "000003");
    for (int out = 0; out < 3; ++out) {
        const CCrvSelDlgXfer& r = DeviceCurveSelections[size_t(out)];
        for (int q = 1; q <= 20; ++q)
            EXPECT_EQ(r.GetFlag(q), q <= 2 ? 1 : 0) << out << " " << q;
    }
    // Bits above bit 8 of output 2 are ignored.
    LoadDeviceCurveSelection(0, "000027 ffffff 000027");
    const CCrvSelDlgXfer& out2 = DeviceCurveSelections[1];
    for (int q = 1; q <= 20; ++q)
        EXPECT_EQ(out2.GetFlag(q), q <= 9 ? 1 : 0) << q;
    EXPECT_EQ(SaveDeviceCurveSelection(0), "000027 0001ff 000027");
    // A flag other than 1 does not count.
    DeviceCurveSelections[0].flags[0] = 2;
    EXPECT_EQ(CurveSelectionMask(DeviceCurveSelections[0], 0), 0x26u);
    ResetCurveSelections();
}

// A new record shows quantities 1 and 2 with every range index 0; GetFlag rejects numbers below 1
// with std::invalid_argument.
TEST(HandworkedCurveSelection, RecordsAndKindChanges)
{
    CCrvSelDlgXfer r;
    for (int q = 1; q <= 20; ++q)
        EXPECT_EQ(r.GetFlag(q), q <= 2 ? 1 : 0);
    for (int s = 0; s < CurveRangeSlotCount; ++s)
        EXPECT_EQ(r.rangeIndices[s], 0);
    EXPECT_THROW(r.GetFlag(0), std::invalid_argument);
    EXPECT_THROW(r.GetFlag(-3), std::invalid_argument);
    r.Clear();
    EXPECT_EQ(r.GetFlag(1), 0);
    // SetBasicFlags and SetFlags change only flags and keep the range indices.
    r.rangeIndices[3] = 4;
    r.SetBasicFlags();
    EXPECT_EQ(r.GetFlag(1), 1);
    EXPECT_EQ(r.GetFlag(2), 1);
    EXPECT_EQ(r.rangeIndices[3], 4);
    r.SetFlags(CurveSelectionDefaults[2][0].data());
    EXPECT_EQ(r.GetFlag(17), 1);
    EXPECT_EQ(r.rangeIndices[3], 4);

    ResetCurveSelections();
    for (int kind = 0; kind < CurveDeviceKindCount; ++kind)
        LoadDeviceCurveSelection(kind, "");
    DeviceCurveSelections[2 * 3 + 0].rangeIndices[1] = 5;
    // A change to a real kind copies that kind's stored records, range indices included, into the
    // current ones.
    OnCurveDeviceKindChanged(-1, 2);
    EXPECT_EQ(CurrentCurveSelections[0].GetFlag(15), 1);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 5);
    CurrentCurveSelections[0].flags[14] = 0;
    // A repeated kind, -1 and an unknown kind 5 copy nothing, so the cleared flag stays cleared.
    OnCurveDeviceKindChanged(2, 2);    // same kind
    OnCurveDeviceKindChanged(2, -1);   // all kinds
    OnCurveDeviceKindChanged(2, 5);    // no such kind
    EXPECT_EQ(CurrentCurveSelections[0].GetFlag(15), 0);
    OnCurveDeviceKindChanged(2, 0);
    EXPECT_EQ(CurrentCurveSelections[1].GetFlag(9), 1);   // charger output 2 shows the cells
    ResetCurveSelections();
}

// ---------------------------------------------------------------------------
// Text items, fonts and colours

class ScriptedDialogs : public FontColorDialogs
{
public:
    bool ChooseFont(QWidget*, FontDescription& description, COLORREF& color, bool) override
    {
        description.faceName = QStringLiteral("Courier New");
        description.height = -13;
        color = fontColor;
        return true;
    }
    bool ChooseColor(QWidget*, COLORREF& color) override
    {
        color = pickedColor;
        return true;
    }
    COLORREF fontColor = 0;
    COLORREF pickedColor = 0;
};

// Installs the scripted dialogs for one scope and puts back whatever service was installed before,
// so other tests see the usual one.
struct DialogScope
{
    explicit DialogScope(FontColorDialogs* d) : previous(SetFontColorDialogService(d)) {}
    ~DialogScope() { SetFontColorDialogService(previous); }
    FontColorDialogs* previous;
};

TEST(HandworkedText, Defaults)
{
    TestHost host;
    CMyText text(&host);
    const FontDescription& d = text.GetFontDescription();
    EXPECT_EQ(d.faceName, "Arial");
    EXPECT_EQ(d.height, -11);
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(d.escapement, 0);
    EXPECT_EQ(d.orientation, 0);
    EXPECT_EQ(d.weight, 400);
    EXPECT_FALSE(d.italic);
    EXPECT_FALSE(d.underline);
    EXPECT_FALSE(d.strikeOut);
    EXPECT_FALSE(text.IsBold());
    EXPECT_EQ(text.GetColor(), 0u);
    EXPECT_TRUE(text.GetText().isEmpty());
    EXPECT_TRUE(text.IsVisible());
    EXPECT_FALSE(text.HasFrame());
    EXPECT_FALSE(text.IsPressed());
    EXPECT_EQ(text.GetRect(), LRect{});
    // No frame offered: the menu has Text, Font and Color only.
    MenuModel menu = text.BuildMenu();
    for (const MenuItem& item : menu)
        EXPECT_NE(item.id, ID_TEXT_FRAME);
    text.OfferFrame(true);
    text.SetFrame(true);
    bool found = false;
    for (const MenuItem& item : text.BuildMenu())
        if (item.id == ID_TEXT_FRAME) {
            found = true;
            EXPECT_TRUE(item.checked);
        }
    EXPECT_TRUE(found);

    // The axis carries the "Terminal" font of the mixin.
    CYAxisUnit unit(0, &AxisDefinitionTable[1], 6, 1, false, true, true, false);
    CYAxis axis(&host, &unit);
    EXPECT_EQ(axis.GetFontDescription().faceName, "Terminal");
    EXPECT_EQ(axis.GetFontDescription().height, -9);
    EXPECT_EQ(axis.GetFontDescription().weight, 400);
}

TEST(HandworkedText, FontAndColourRules)
{
    TestHost host;
    CMyText text(&host);
    text.SetColor(0x123456);
    // A new font resets the colour to 0, and SetBold builds a new font, so the colour set just
    // before it is lost as well.
    ASSERT_TRUE(text.CreateFont("Arial", -15, 0, 0, 0, 400));
    EXPECT_EQ(text.GetColor(), 0u);   // a new font resets the colour
    text.SetColor(0x123456);
    text.SetBold(true);
    EXPECT_TRUE(text.IsBold());
    EXPECT_EQ(text.GetFontDescription().weight, 700);
    EXPECT_EQ(text.GetFontDescription().height, -15);
    EXPECT_EQ(text.GetFontDescription().faceName, "Arial");
    EXPECT_EQ(text.GetColor(), 0u);
    text.SetBold(false);
    EXPECT_EQ(text.GetFontDescription().weight, 400);

    ScriptedDialogs dialogs;
    DialogScope scope(&dialogs);
    text.SetColor(0x00FF00);
    // Black from the font dialog keeps the current colour, while black from the colour dialog sets
    // black.
    dialogs.fontColor = 0;   // black in the font dialog keeps the colour
    EXPECT_TRUE(text.ChooseFont());
    EXPECT_EQ(text.GetFontDescription().faceName, "Courier New");
    EXPECT_EQ(text.GetColor(), 0x00FF00u);
    dialogs.fontColor = 0x0000FF;
    EXPECT_TRUE(text.ChooseFont());
    EXPECT_EQ(text.GetColor(), 0x0000FFu);
    dialogs.pickedColor = 0;   // black in the colour dialog sets black
    EXPECT_TRUE(text.ChooseColor());
    EXPECT_EQ(text.GetColor(), 0u);

    // An axis's colour through the dialog renews its pen at width 1.
    CYAxisUnit unit(0, &AxisDefinitionTable[1], 6, 1, false, true, true, false);
    CYAxis axis(&host, &unit);
    axis.SetPenWidth(3);
    dialogs.pickedColor = 0x00AA00;
    EXPECT_TRUE(axis.ChooseColor());
    EXPECT_EQ(axis.GetColor(), 0x00AA00u);
    EXPECT_EQ(axis.GetPenWidth(), 1);
    EXPECT_EQ(axis.GetPen().width(), 1);
    EXPECT_EQ(axis.GetPen().color(), QColor(0, 0xAA, 0));
}

TEST(HandworkedText, EditingAndHitTests)
{
    TestHost host;
    CMyText text(&host);
    // Without a buffer editing fails.
    EXPECT_FALSE(text.EditText());   // no buffer
    char buffer[126] = "old";
    text.SetText(buffer, 125);
    text.SetRect({10, 10, 110, 30});
    const QString longText(200, QChar('x'));
    host.textAnswer = &longText;
    // The buffer holds at most 125 characters, so the 200 answered characters are cut to 125 and
    // terminated; a declined dialog leaves the buffer as it was.
    EXPECT_TRUE(text.EditText());
    EXPECT_EQ(std::strlen(buffer), 125u);
    EXPECT_EQ(buffer[125], '\0');
    EXPECT_EQ(text.GetText(), QString(125, QChar('x')));
    host.textAnswer = nullptr;
    EXPECT_FALSE(text.EditText());
    EXPECT_EQ(std::strlen(buffer), 125u);

    EXPECT_TRUE(text.OnLButtonDown({50, 20}));
    EXPECT_TRUE(text.IsPressed());
    EXPECT_TRUE(text.OnLButtonUp({50, 20}));
    EXPECT_FALSE(text.IsPressed());
    // The right edge 110 lies outside the rectangle, so the press misses.
    EXPECT_FALSE(text.OnLButtonDown({110, 20}));   // right edge lies outside
    // An invisible item ignores presses, moves and right clicks; visible again, a move over it
    // sets the host caption and the I-beam cursor.
    text.SetVisible(false);
    EXPECT_FALSE(text.OnLButtonDown({50, 20}));
    EXPECT_FALSE(text.IsPressed());
    EXPECT_FALSE(text.OnMouseMove({50, 20}));
    EXPECT_FALSE(text.OnRButtonUp({50, 20}));
    text.SetVisible(true);
    EXPECT_TRUE(text.OnMouseMove({50, 20}));
    EXPECT_EQ(host.caption, "Top-/Bottomtext");
    EXPECT_EQ(host.cursor, Qt::IBeamCursor);
}

} // namespace
