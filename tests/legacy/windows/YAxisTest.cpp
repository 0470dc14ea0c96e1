/*
 * Tests the value axis of a diagram: how collected values become a scale (start, end, step,
 * interval count), how ticks are labelled and drawn, how values and pixels convert, and how menus,
 * range selections, dialogs, drags and pointer events change it. The fixture builds an axis for a
 * table row through MakeUnit, placing the time row on a wide horizontal rectangle and every other
 * row on a tall narrow one. Feed imitates a document: the first value through TakeFirstValue, the
 * rest through TakeValue, then a fit or the 0..100% scale. Painting into a text recorder lets
 * tests read back each drawn label and where it stands.
 */
#include "CNumber.h"
#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyMinMaxDlg.h"
#include "LegacyWindowsTestSupport.h"
#include "LegacyYAxis.h"
#include "TestSupport.h"
#include "TextRecorder.h"
#include "UiServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace legacy;
using namespace legacytest;

namespace {

// Row indices of the axis definition table that the cases use.
enum Row { TimeRow = 0, VoltageRow = 1, CurrentRow = 2, CapacityRow = 3, TemperatureRow = 5, CellRow = 8 };

class YAxisTest : public LegacyTest {
protected:
    // An axis of a table row, laid out on a rectangle of the usual size.
    TYAxis& Axis(int row, TDiagramWindow* window = nullptr)
    {
        // Each call rebuilds the unit and the axis, so any earlier collection, range mode or
        // window is dropped; the old axis is released by the unique_ptr.
        unit = MakeUnit(row);
        axis = std::make_unique<TYAxis>(window, &unit, nullptr);
        // The time row lies horizontally on 800 by 40 pixels; every other row stands vertically on
        // 54 by 451 pixels.
        if (row == TimeRow)
            axis->SetRect(LRect{100, 500, 900, 540});
        else
            axis->SetRect(LRect{20, 83, 74, 534});
        return *axis;
    }
    // Feeds values as a document feeds them, then fits the axis (or takes
    // the 0..100% scale).
    void Feed(const std::vector<double>& values, bool percent = false)
    {
        bool first = true;
        for (double v : values) {
            // The first value opens the collection; each later one can only widen it.
            first ? axis->TakeFirstValue(v) : axis->TakeValue(v);
            first = false;
        }
        percent ? axis->Cm0to100() : axis->CmFit();
    }

    TYAxisUnit unit;
    std::unique_ptr<TYAxis> axis;
};

// One expected scale: the display range, the tick range, step and interval count, some tick labels
// by index, and the unit label as table text.
struct ScaleCase {
    const char* name;
    int row;
    std::vector<double> values;
    double displayLow, displayHigh;
    double start, end, step;
    int intervals;
    std::vector<std::pair<int, const char*>> labels;
    const char* unitLabel;
};

// Worked example of the first case: a constant 12000 mV is widened by 12000/15.15, about 792, each
// way to 11208..12792, then snapped outward to steps of 100, giving 11200..12800 in 16 intervals
// labelled in volts on every second tick.
TEST_F(YAxisTest, ScalesOfFittedRanges)
{
    const ScaleCase cases[] = {
        {"a constant voltage gets a band of 1/15.15 of its value", VoltageRow, {12000, 12000},
         11208, 12792, 11200, 12800, 100, 16, {{0, "11.2"}, {16, "12.8"}}, "  [V]"},
        {"span 4000 mV: step 200, labels every 400 mV with one decimal", VoltageRow, {0, 4000}, 0, 4000, 0, 4000,
         200, 20, {{0, "0.0"}, {2, "0.4"}, {20, "4.0"}}, "  [V]"},
        {"a range below 1 V is labelled in millivolts", VoltageRow, {300, 800}, 300, 800, 300, 800, 50, 10,
         {{0, "300"}, {2, "400"}, {10, "800"}}, "  [mV]"},
        {"one hour: step 5 minutes, labels every 10", TimeRow, {0, 3600}, 0, 3600, 0, 3600, 300, 12,
         {{0, "0:00"}, {2, "10:00"}, {12, "60:00"}}, "[min]"},
        {"a whole-number span of 1 is widened to 2", TemperatureRow, {20, 21}, 20, 22, 20, 22, 0.1, 20,
         {{0, "20.0"}, {2, "20.2"}, {20, "22.0"}}, "  [\xB0" "C]"},
        {"small spans of a unit divisor step by halves", TemperatureRow, {20, 27}, 20, 27, 20, 27, 0.5, 14,
         {{0, "20.0"}}, "  [\xB0" "C]"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Axis(c.row);
        Feed(c.values);
        EXPECT_DOUBLE_EQ(axis->GetScaleStart(), c.start);
        EXPECT_DOUBLE_EQ(axis->GetScaleEnd(), c.end);
        EXPECT_NEAR(axis->GetStep(), c.step, 1e-9);
        EXPECT_EQ(axis->GetIntervals(), c.intervals);
        EXPECT_NEAR(axis->GetDisplayMinimum(), c.displayLow, 0.01);
        EXPECT_NEAR(axis->GetDisplayMaximum(), c.displayHigh, 0.01);
        for (const auto& [k, text] : c.labels)
            EXPECT_EQ(axis->TickLabel(k).toStdString(), text) << "tick " << k;
        // The expected unit is table text, so it goes through FromTableText before the comparison.
        EXPECT_EQ(axis->UnitLabel(), FromTableText(c.unitLabel));
    }
}

// A scale so narrow that the labels' usual decimals would show neighbouring
// ticks alike (a discharge current of -1 A that moves by a milliampere read
// "-1.000, -1.000, -1.001") gets the digits that tell them apart, or, where
// those do not fit beside the axis, fewer labels with the usual decimals; a
// scale whose labels differ keeps its decimals.
TEST_F(YAxisTest, NeighbouringLabelsNeverReadAlike)
{
    // A zero reads as one whatever its sign.
    auto reading = [](std::string text) {
        // Searching from index 1 checks every character after the minus, so "-0.00" reads like
        // "0.00" while "-0.01" keeps its sign.
        if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
            text.erase(0, 1);
        return text;
    };
    struct Case {
        const char* what;
        int row;
        std::vector<double> values;
        const char* firstLabel;   // the label of tick 0; null: not looked at
        bool narrowRoom = true;   // a 36-pixel axis has room for labels of the usual decimals
    };
    // Narrow currents around 1 A, 2.5 A and 10 A, ranges across zero, and voltages and
    // temperatures that hardly move; only the 10 A case has no room for two labels on a 36-pixel
    // axis.
    const Case cases[] = {
        {"discharge at 1 A, moving by 1 mA", CurrentRow, {-1000, -1001, -1000}, "-1.0010"},
        {"discharge held at 1 A", CurrentRow, {-1000, -1000}, nullptr},
        {"discharge at 2.5 A, moving by 12 mA", CurrentRow, {-2500, -2512}, nullptr},
        {"discharge at 10 A, moving by 2 mA", CurrentRow, {-10000, -10002}, nullptr, false},
        {"discharge from 1 A to 0.999 A", CurrentRow, {-1001, -999}, nullptr},
        {"charge at 1 A, moving by 1 mA", CurrentRow, {1000, 1001}, nullptr},
        {"small currents around zero, in mA", CurrentRow, {-1, 1}, nullptr},
        {"charge and discharge", CurrentRow, {-5000, 3000}, "-5.0"},
        {"span 4000 mV", VoltageRow, {0, 4000}, "0.0"},
        {"a voltage that hardly moves", VoltageRow, {16800, 16801}, nullptr},
        {"a temperature that hardly moves", TemperatureRow, {25, 26}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Axis(c.row);
        Feed(c.values);
        std::vector<std::string> labels;
        std::string all;
        // Only every second tick carries a label, so k steps by two up to the last interval.
        for (int k = 0; k <= axis->GetIntervals(); k += 2) {
            labels.push_back(axis->TickLabel(k).toStdString());
            all += (all.empty() ? "" : ", ") + labels.back();
        }
        ASSERT_GE(labels.size(), 2u) << all;
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_NE(reading(labels[i - 1]), reading(labels[i])) << all;
        if (c.firstLabel) {
            EXPECT_EQ(labels.front(), c.firstLabel) << all;
        }
        // Drawn beside an axis with room for them, every label shows; where
        // the added digits do not fit, fewer labels with the usual ones.
        for (const int width : {120, 36}) {
            axis->SetRect(LRect{20, 83, 20 + width, 534});
            kvtest::TextRecorder device;
            {
                // The painter lives in its own scope so it has ended before the recorded texts are
                // read.
                QPainter dc(&device);
                axis->Paint(dc, 1);
            }
            QStringList drawn = device.Texts();
            drawn.removeLast();   // the unit label
            std::string shown;
            for (const QString& text : drawn)
                shown += (shown.empty() ? "" : ", ") + text.toStdString();
            if (width == 120) {
                EXPECT_EQ(shown, all);
            }
            if (width == 120 || c.narrowRoom) {
                EXPECT_GE(drawn.size(), 2) << width << " pixels: " << all;
            }
            for (int i = 1; i < drawn.size(); ++i)
                EXPECT_NE(reading(drawn[i - 1].toStdString()), reading(drawn[i].toStdString()))
                    << width << " pixels: " << shown;
        }
    }
}

// Every tick label stands at its own value: read back, it is the value of
// the scale where it is drawn, to within the pixels of the drawing, never a
// neighbouring tick's value rounded to the label's digits ("-1.000" beside
// the tick of -1.0002 A, "-0.999" beside -0.9994 A). Where the digits would
// not tell the ticks apart, fewer of them are labelled. Narrow and wide
// scales, below and across zero, fitted and set by hand, beside an axis
// with room for more digits and one with little.
TEST_F(YAxisTest, EveryLabelStandsAtItsOwnValue)
{
    struct Case {
        const char* what;
        int row;
        std::vector<double> values;
        bool manual = false;   // then the range set by hand
        double low = 0, high = 0;
        bool narrowRoom = true;   // a 36-pixel axis has room for two labels at least
    };
    // Fitted narrow and wide ranges below, above and across zero, and two ranges set by hand; the
    // narrow hand-set range and the 10 A case are not required to keep two labels on 36 pixels.
    const Case cases[] = {
        {"discharge at 1 A with one record at 1.001 A", CurrentRow, {-1000, -1000, -1001, -1000, -1000}},
        {"discharge held at 1 A", CurrentRow, {-1000, -1000, -1000}},
        {"discharge from 1.001 to 0.999 A", CurrentRow, {-1001, -999}},
        {"charge from 1.000 to 1.001 A", CurrentRow, {1000, 1001}},
        {"discharge at 10 A, moving by 2 mA", CurrentRow, {-10000, -10002}, false, 0, 0, false},
        {"discharge at 2.5 A, moving by 12 mA", CurrentRow, {-2500, -2512}},
        {"small currents around zero, in mA", CurrentRow, {-1, 1}},
        {"a discharge of a few ampere", CurrentRow, {-5000, -2000}},
        {"charge and discharge across zero", CurrentRow, {-5000, 3000}},
        {"currents of a hundred ampere across zero", CurrentRow, {-150000, 120000}},
        {"a voltage from 12 to 16.8 V", VoltageRow, {12000, 16800}},
        {"a voltage that hardly moves", VoltageRow, {16800, 16801}},
        {"a large capacity", CapacityRow, {0, 43000}},
        {"a temperature that hardly moves", TemperatureRow, {25, 26}},
        {"a narrow range set by hand between the milliamperes", CurrentRow, {-1000, -1001}, true, -1000.9, -999.3,
         false},
        {"a range set by hand across zero", CurrentRow, {-1000, -1001}, true, -1.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Axis(c.row);
        Feed(c.values);
        if (c.manual) {
            // Setting the range and then mode 1 makes the display follow the hand-set ends instead
            // of the fit.
            axis->SetDisplayRange(c.low, c.high);
            axis->SetRangeMode(1);
        }
        // Labels in a milli unit are already in stored units; others are scaled back by the axis
        // divisor, so "1.5" on a volt axis with divisor 1000 reads 1500.
        const double perLabelUnit = axis->UnitLabel().contains("[m") ? 1.0 : axis->GetDivisor();
        for (const int width : {36, 120}) {
            const LRect r{20, 83, 20 + width, 534};
            axis->SetRect(r);
            kvtest::TextRecorder device;
            {
                QPainter dc(&device);
                axis->Paint(dc, 1);
            }
            QStringList drawn = device.Texts();
            drawn.removeLast();   // the unit label
            const std::string shown = drawn.join(", ").toStdString();
            // The value of one pixel; a label may sit up to two pixels from its own value to allow
            // for the rounding of its position.
            const double pixel = (axis->GetScaleEnd() - axis->GetScaleStart()) / axis->GetPixelLength();
            for (int k = 0; k < drawn.size(); ++k) {
                double read = 0;
                // Every drawn label must parse as a number to be compared at all.
                ASSERT_TRUE(kv::ParseDoubleC(drawn[k].toStdString(), read)) << shown;
                // Offsets count upwards from the rectangle's bottom.
                const int y = int(std::lround(device.Lines()[k].center().y()));
                double there = 0, unused = 0;
                // PixelsToValues takes offsets from the bottom, so the row is flipped against
                // r.bottom; only the first result is used.
                axis->PixelsToValues(r.bottom - y, r.bottom - y, there, unused);
                EXPECT_NEAR(read * perLabelUnit, there, 2 * pixel)
                    << width << " pixels: \"" << drawn[k].toStdString() << "\" at y " << y << " of " << shown;
            }
            // Hand-set ranges, and cases without room, may keep fewer than two labels on 36
            // pixels.
            if (width == 120 || (c.narrowRoom && !c.manual)) {
                EXPECT_GE(drawn.size(), 2) << width << " pixels: " << shown;
            }
        }
    }
}

// With nothing collected a fit falls back to 0..100000 stored units, labelled 0 to 100, and the
// time axis to 180 seconds.
TEST_F(YAxisTest, BeforeAnyValueAYAxisShowsZeroToHundredUnits)
{
    Axis(VoltageRow);
    axis->CmFit();
    EXPECT_EQ(axis->GetScaleStart(), 0);
    EXPECT_EQ(axis->GetScaleEnd(), 100000);
    EXPECT_EQ(axis->TickLabel(0), "0");
    EXPECT_EQ(axis->TickLabel(axis->GetIntervals()), "100");
    // The time axis starts with three minutes.
    Axis(TimeRow);
    axis->CmFit();
    EXPECT_EQ(axis->GetDisplayMaximum(), 180);
}

// A first 0 collects the minimum but leaves the maximum open; the missing marker, NaN and infinity
// are skipped, and later values widen either end.
TEST_F(YAxisTest, AutoRangingCollectsMinimumAndMaximum)
{
    Axis(CurrentRow);
    axis->TakeFirstValue(0);
    EXPECT_TRUE(axis->HasCollectedMinimum());
    EXPECT_FALSE(axis->HasCollectedMaximum()) << "a first 0 leaves the maximum open";
    axis->TakeValue(NoValueD);
    axis->TakeValue(std::numeric_limits<double>::quiet_NaN());
    axis->TakeValue(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(axis->HasCollectedMaximum()) << "missing values are not values";
    axis->TakeValue(500);
    EXPECT_TRUE(axis->HasCollectedMaximum());
    EXPECT_EQ(axis->GetCollectedMinimum(), 0);
    EXPECT_EQ(axis->GetCollectedMaximum(), 500);
    axis->TakeValue(-20);
    EXPECT_EQ(axis->GetCollectedMinimum(), -20);

    // The time axis counts its maximum as collected from the first value on.
    Axis(TimeRow);
    axis->TakeFirstValue(0);
    EXPECT_TRUE(axis->HasCollectedMaximum());
    // The time axis starts its maximum at 180, the three minutes of the empty axis.
    EXPECT_EQ(axis->GetCollectedMaximum(), 180);
}

// Constant values, even below zero, must still give a positive step, at least two intervals, a
// scale that strictly contains the value and a pixel strictly inside the axis length.
TEST_F(YAxisTest, DegenerateRangesStillGiveAScale)
{
    struct Case {
        const char* name;
        int row;
        std::vector<double> values;
        bool percent;
    } cases[] = {
        {"a constant below zero", CurrentRow, {-5, -5}, false},
        {"the 0..100% scale of a constant below zero", CurrentRow, {-5, -5}, true},
        {"a constant negative cell voltage", CellRow, {-5, -5, -5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Axis(c.row);
        Feed(c.values, c.percent);
        EXPECT_GE(axis->GetIntervals(), 2);
        EXPECT_GT(axis->GetStep(), 0);
        EXPECT_LT(axis->GetScaleStart(), c.values.front());
        EXPECT_GT(axis->GetScaleEnd(), c.values.front());
        int pa, pb;
        ASSERT_TRUE(axis->ValuesToPixels(c.values.front(), c.values.front(), pa, pb));
        EXPECT_GT(pa, axis->GetMargin());
        EXPECT_LT(pa, axis->GetMargin() + axis->GetPixelLength());
        if (c.percent) {
            EXPECT_EQ(axis->TickLabel(axis->GetIntervals()), "100");
        }
    }
}

// The 451-pixel height less 12 pixels of margins leaves 439; values map linearly from the margin
// with halves rounded up, so 2000 of 0..4000 lands at margin + floor(219.5 + 0.5) = margin + 220.
TEST_F(YAxisTest, PixelConversionMapsMissingAndHugeValuesSafely)
{
    Axis(VoltageRow);
    Feed({0, 4000});
    const int margin = axis->GetMargin();
    const int length = axis->GetPixelLength();
    ASSERT_EQ(length, 534 - 83 - 12);
    int pa, pb;
    ASSERT_TRUE(axis->ValuesToPixels(0, 4000, pa, pb));
    EXPECT_EQ(pa, margin);
    EXPECT_EQ(pb, margin + length);
    ASSERT_TRUE(axis->ValuesToPixels(2000, 1000, pa, pb));
    EXPECT_EQ(pa, margin + static_cast<int>(std::floor(length * 0.5 + 0.5)));
    EXPECT_EQ(pb, margin + static_cast<int>(std::floor(length * 0.25 + 0.5)));

    // Each of these counts as missing, -3e9 included, while -2e9 further down still converts.
    const double missing[] = {NoValueD, -3e9, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double v : missing)
        EXPECT_FALSE(axis->ValuesToPixels(v, 1000, pa, pb)) << v;
    // Far outside the scale: a finite offset, never an overflow.
    ASSERT_TRUE(axis->ValuesToPixels(1e15, -2e9, pa, pb));
    EXPECT_GT(pa, margin + length);
    EXPECT_LT(pb, margin);

    // Back from pixels: the value under a point, rounded with halves up.
    double va, vb;
    // The result here equals the length between the two offsets.
    EXPECT_EQ(axis->PixelsToValues(margin, margin + length, va, vb), length);
    EXPECT_DOUBLE_EQ(va, 0);
    EXPECT_DOUBLE_EQ(vb, 4000);
    // The vertical axis counts y from the top, so the midpoint offset from the bottom is turned
    // into a top-based y; 219 of 439 pixels read as floor(1995.4 + 0.5) = 1995.
    const int y = 2 * margin + length - (margin + length / 2);   // the middle, measured from the top
    EXPECT_EQ(axis->PixelToValue(QPoint(0, y)), std::floor((length / 2) * 4000.0 / length + 0.5));
}

// An 8-pixel-tall rectangle, smaller than the margins, clamps the length to 0, so every value
// lands at the margin and every pixel reads the scale start.
TEST_F(YAxisTest, AWindowSmallerThanTheMarginsHasNoNegativeLength)
{
    Axis(VoltageRow);
    axis->SetRect(LRect{0, 10, 40, 18});
    EXPECT_EQ(axis->GetPixelLength(), 0);
    int pa, pb;
    ASSERT_TRUE(axis->ValuesToPixels(0, 100000, pa, pb));
    EXPECT_EQ(pa, axis->GetMargin());
    EXPECT_EQ(pb, axis->GetMargin());
    double va, vb;
    axis->PixelsToValues(3, 9, va, vb);
    EXPECT_EQ(va, axis->GetScaleStart());
}

// Seconds are cut, not rounded (65.9 gives "1:05"), and the sign stands in front even below one
// minute.
TEST_F(YAxisTest, MinutesAndSecondsCarryTheirSign)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"}, {59, "0:59"}, {65.9, "1:05"}, {3600, "60:00"}, {-1, "-0:01"},
        {-5, "-0:05"}, {-59, "-0:59"}, {-60, "-1:00"}, {-61, "-1:01"}, {-125, "-2:05"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MinutesSecondsText(seconds).toStdString(), text) << seconds;
}

// Range A of the voltage row is fixed at 1.5..6 V and B at 0..7 V, while C is undefined: it keeps
// the current mode once both ends are collected and fits before that; an index past the ranges is
// ignored.
TEST_F(YAxisTest, RangesFollowTheirDefinitionMode)
{
    RecordingWindow window;
    Axis(VoltageRow, &window);
    Feed({11000, 12000});
    // Range A of the voltage row is fixed at 1.5 to 6 V.
    axis->SelectRange(0);
    EXPECT_EQ(axis->GetRangeMode(), AxisRangeA);
    EXPECT_EQ(axis->GetDisplayMinimum(), 1500);
    EXPECT_EQ(axis->GetDisplayMaximum(), 6000);
    EXPECT_GT(window.erases, 0);
    // Range C is undefined: with both ends collected it changes nothing.
    axis->SelectRange(2);
    EXPECT_EQ(axis->GetRangeMode(), AxisRangeA);
    // Before anything is collected an undefined range fits.
    Axis(VoltageRow, &window);
    axis->SelectRange(2);
    EXPECT_EQ(axis->GetRangeMode(), AxisFit);
    // A fitted range (mode 0) fits; an index out of range does nothing.
    AxisDefinitionTable[VoltageRow].ranges[3].mode = RangeFit;
    Axis(VoltageRow, &window);
    axis->SelectRange(0);
    axis->SelectRange(3);
    EXPECT_EQ(axis->GetRangeMode(), AxisFit);
    axis->SelectRange(6);
    EXPECT_EQ(axis->GetRangeMode(), AxisFit);

    // A unit that starts in range B shows it from the start and after a reset.
    unit = MakeUnit(VoltageRow);
    // The unit's rangeMode picks the starting range, and ResetScale returns to it rather than to a
    // fit.
    unit.rangeMode = AxisRangeA + 1;
    TYAxis started(nullptr, &unit, nullptr);
    EXPECT_EQ(started.GetDisplayMinimum(), 0);
    EXPECT_EQ(started.GetDisplayMaximum(), 7000);
    started.ResetScale();
    EXPECT_EQ(started.GetRangeMode(), AxisRangeA + 1);
    EXPECT_EQ(started.GetDisplayMaximum(), 7000);
}

// NeedsRescale compares the scale with the one of its last call: true once after 3000..4000, then
// false until a value leaves the scale.
TEST_F(YAxisTest, NeedsRescaleReportsOnlyAChangedScale)
{
    Axis(VoltageRow);
    axis->TakeFirstValue(3000);
    axis->TakeValue(4000);
    EXPECT_TRUE(axis->NeedsRescale());
    EXPECT_FALSE(axis->NeedsRescale()) << "the same values keep the scale";
    axis->TakeValue(3900);
    EXPECT_FALSE(axis->NeedsRescale()) << "a value inside the scale";
    axis->TakeValue(4400);
    EXPECT_TRUE(axis->NeedsRescale()) << "a value above the scale";
}

// Menu lines read "id text", with " [x]" on the active choice and a two-space indent on range
// entries, and "(grey)" on the undefined range C; the time axis ends with a 0..100% entry before
// Color and Grid and has no Info, Hide or Delete.
TEST_F(YAxisTest, MenusOfTheTwoAxisKinds)
{
    Axis(VoltageRow);
    Feed({1000, 2000});
    const auto lines = MenuLines(axis->BuildMenu());
    EXPECT_EQ(lines.front(), "12701 &Fit [x]");
    EXPECT_EQ(lines[1], "12702 &Min/Max...");
    EXPECT_EQ(lines[3], "  12703 A: 1.5 - 6 V");
    EXPECT_EQ(lines[5], "  12705 C: 0 - 100 V (grey)");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.end()),
              (std::vector<std::string>{"12710 &Color...", "12711 &Grid", "-", "12712 &Info...", "-",
                                        "12716 &Hide Axis", "12717 &Delete"}));
    axis->SelectRange(1);
    axis->CmGrid();
    const auto ranged = MenuLines(axis->BuildMenu());
    EXPECT_EQ(ranged.front(), "12701 &Fit");
    EXPECT_EQ(ranged[4], "  12704 B: 0 - 7 V [x]");
    EXPECT_EQ(ranged[10], "12711 &Grid [x]");

    Axis(TimeRow);
    axis->Cm0to100();
    const auto time = MenuLines(axis->BuildMenu());
    EXPECT_EQ(std::vector<std::string>(time.begin() + 9, time.end()),
              (std::vector<std::string>{"12709 &0..100% [x]", "-", "12710 &Color...", "12711 &Grid"}));
    EXPECT_EQ(time[3], "  12703 A: 0 - 12 min");
}

TEST_F(YAxisTest, ShowMenuRoutesTheChosenCommand)
{
    RecordingWindow window;
    Axis(VoltageRow, &window);
    window.menuAnswer = CM_AXIS_GRID;
    // x 30 lies inside the 20..74 column, so the menu opens and the answered command is routed; x
    // 80 lies outside.
    EXPECT_TRUE(axis->HitRightButton(QPoint(30, 100)));
    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(window.routed, std::vector<int>{CM_AXIS_GRID});
    EXPECT_FALSE(axis->HitRightButton(QPoint(80, 100)));
    // Without a window there is no menu.
    Axis(VoltageRow);
    // Without a window the click is still claimed, but no menu can be shown.
    EXPECT_TRUE(axis->HitRightButton(QPoint(30, 100)));
}

// A 3-pixel drag is dropped and leaves 0..4000; 200 pixels upward or downward zoom to the same
// range strictly inside 0..4000.
TEST_F(YAxisTest, ZoomDragNeedsMoreThanFourPixelsAndWorksBothWays)
{
    RecordingWindow window;
    auto zoomed = [&](QPoint from, QPoint to) {
        Axis(VoltageRow, &window);
        Feed({0, 4000});
        const LRect r = axis->GetRect();
        EXPECT_TRUE(axis->BeginDrag(&window, from, r));
        EXPECT_TRUE(window.captured);
        const QImage before = window.image;
        axis->DragTo(to);
        // The drag rectangle is drawn straight into the window image while dragging.
        EXPECT_GT(DifferingPixels(before, window.image), 0) << "the drag rectangle shows";
        const bool applied = axis->EndDrag();
        EXPECT_FALSE(window.captured);
        return std::make_tuple(applied, axis->GetDisplayMinimum(), axis->GetDisplayMaximum());
    };
    const auto [small, smallLow, smallHigh] = zoomed(QPoint(40, 300), QPoint(40, 297));
    EXPECT_FALSE(small);
    EXPECT_EQ(smallLow, 0);
    EXPECT_EQ(smallHigh, 4000);
    const auto [up, upLow, upHigh] = zoomed(QPoint(40, 400), QPoint(40, 200));
    const auto [down, downLow, downHigh] = zoomed(QPoint(40, 200), QPoint(40, 400));
    EXPECT_TRUE(up);
    EXPECT_TRUE(down);
    EXPECT_EQ(upLow, downLow);
    EXPECT_EQ(upHigh, downHigh);
    EXPECT_LT(upLow, upHigh);
    EXPECT_GT(upLow, 0);
    EXPECT_LT(upHigh, 4000);

    // The drag rectangle drawn twice leaves the image as it was.
    Axis(VoltageRow, &window);
    const QImage clean = window.image;
    axis->BeginDrag(&window, QPoint(40, 400), axis->GetRect());
    axis->DragTo(QPoint(40, 250));
    axis->DragTo(QPoint(40, 150));
    axis->DragTo(QPoint(40, 400));
    // Ending back at the start point leaves no span, so nothing is applied.
    EXPECT_FALSE(axis->EndDrag());
    EXPECT_EQ(DifferingPixels(clean, window.image), 0);
    // No window, no drag.
    EXPECT_FALSE(axis->BeginDrag(nullptr, QPoint(40, 400), axis->GetRect()));
}

// The Min/Max dialog shows volts with three decimals and hides its range selector; OK turns the
// mode to user and stores 5 V as 5000. The 0..100% command relabels in percent, the colour command
// sets colour and pen, averaging reports through one message box, and delete hides the axis.
TEST_F(YAxisTest, CommandsChangeModeAndReportThroughTheWindow)
{
    RecordingWindow window;
    Axis(VoltageRow, &window);
    Feed({3000, 4000});

    // Min/Max: the dialog shows the range in volts; OK makes it the user's.
    Modal().QueueAccept([](QDialog& d) {
        auto& dialog = dynamic_cast<TMinMaxDlg&>(d);
        EXPECT_EQ(dialog.MaximumEdit()->text(), "4.000");
        EXPECT_EQ(dialog.MinimumEdit()->text(), "3.000");
        EXPECT_FALSE(dialog.RangeSelector()->isVisibleTo(&dialog));
        dialog.MaximumEdit()->setText("5");
    });
    axis->CmMinMax();
    EXPECT_EQ(axis->GetRangeMode(), AxisUser);
    EXPECT_EQ(axis->GetDisplayMaximum(), 5000);
    // A cancelled dialog changes nothing.
    axis->CmMinMax();
    EXPECT_EQ(axis->GetDisplayMaximum(), 5000);

    axis->Cm0to100();
    EXPECT_EQ(axis->GetRangeMode(), AxisPercent);
    EXPECT_EQ(axis->TickLabel(0), "0");
    EXPECT_EQ(axis->UnitLabel(), "  [%]");

    dialogs.color = 0x00FF00;
    axis->CmColor();
    EXPECT_EQ(axis->GetColor(), 0x00FF00u);
    EXPECT_EQ(axis->GetPen().color(), ColorFromRef(0x00FF00));

    kvtest::Ui().Clear();
    axis->CmAveraging();
    const auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Averaging");

    axis->CmDelete();
    EXPECT_FALSE(axis->IsVisible());
}

TEST_F(YAxisTest, MouseMoveShowsTheValueUnderThePointer)
{
    RecordingWindow window;
    window.infoOn = true;
    Axis(VoltageRow, &window);
    Feed({0, 4000});
    // Top edge plus 6 pixels of margin is the scale maximum, 4000 mV, reported with divisor 1000
    // under "U [V]".
    EXPECT_TRUE(axis->HitMouseMove(QPoint(40, 83 + 6)));
    EXPECT_EQ(window.cursor, Qt::CrossCursor);
    ASSERT_EQ(window.infoCalls, 1);
    EXPECT_EQ(window.infoCaption, "Axis Y");
    EXPECT_EQ(window.lastInfo.entries[0].value, 4000);
    EXPECT_STREQ(window.lastInfo.entries[0].label, "U [V]");
    EXPECT_EQ(window.lastInfo.entries[0].divisor, 1000);
    // A hidden axis is not hit.
    axis->SetVisible(false);
    EXPECT_FALSE(axis->HitMouseMove(QPoint(40, 100)));
    EXPECT_FALSE(axis->HitDoubleClick(QPoint(40, 100)));
}

// On the time axis the "0:00" label starts at the left edge of the rectangle, so no ink falls left
// of r.left and the first ink lies within 3 pixels after it.
TEST_F(YAxisTest, TheTimeAxisLabelsItsFirstTickFromTheAxisStart)
{
    Axis(TimeRow);
    Feed({0, 3600});
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    axis->Paint(dc, 0);
    dc.end();
    const LRect r = axis->GetRect();
    // Label row: from y + 6 to y + 20 below the axis line.
    int leftmost = image.width();
    for (int y = r.top + 7; y < r.top + 21; ++y)
        for (int x = 0; x < 140; ++x)
            if (image.pixelColor(x, y) != Qt::white)
                leftmost = std::min(leftmost, x);
    EXPECT_GE(leftmost, r.left);
    EXPECT_LE(leftmost, r.left + 3);
    // The drawn axis is saved as an artifact to look at.
    image.save(ArtifactPath("time-axis.png"));
}

} // namespace
