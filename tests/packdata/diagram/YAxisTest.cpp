// Scale, ticks, labels, modes and pixel mapping of one axis.

#include "AkkuGraph.h"
#include "CNumber.h"
#include "DiagramTestHost.h"
#include "MenuLetters.h"
#include "TextRecorder.h"
#include "YAxis.h"

#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

CYAxisUnit UnitFor(int quantity, int mode = 0, int decimal = 1)
{
    return CYAxisUnit(mode, &AxisDefinitionTable[quantity], 6, decimal, false, quantity > 0, true, false);
}

// An axis of the given quantity with a 600-pixel rectangle, fed like a diagram feeds it.
struct AxisFixture
{
    explicit AxisFixture(int quantity, int decimal = 1, int mode = 0)
        : unit(UnitFor(quantity, mode, decimal)), axis(&host, &unit)
    {
        if (quantity == 0)
            axis.SetRect({100, 600, 712, 640});
        else
            axis.SetRect({0, 100, 40, 712});
    }
    void Feed(std::initializer_list<double> values)
    {
        FeedValues(axis, values);
        axis.Recalc();
    }
    TestHost host;
    CYAxisUnit unit;
    CYAxis axis;
};

} // namespace

TEST(YAxisScale, VoltageFitHasTidyTicksAndOneDecimal)
{
    AxisFixture f(1);
    f.Feed({12000, 14000, 16800});
    EXPECT_DOUBLE_EQ(f.axis.GetStep(), 500);
    EXPECT_EQ(f.axis.GetTickCount(), 10);
    EXPECT_DOUBLE_EQ(f.axis.GetScaleLow(), 12000);
    EXPECT_DOUBLE_EQ(f.axis.GetScaleHigh(), 17000);
    EXPECT_EQ(f.axis.TickLabel(0), "12.0");
    EXPECT_EQ(f.axis.TickLabel(2), "13.0");
    EXPECT_EQ(f.axis.TickLabel(10), "17.0");
    EXPECT_EQ(f.axis.UnitLabel(), "  [V]");
}

TEST(YAxisScale, ConstantTemperatureWidensAroundTheValue)
{
    AxisFixture f(6, /*decimal*/ 0);
    f.Feed({25, 25, 25});
    EXPECT_DOUBLE_EQ(f.axis.GetLow(), 23);
    EXPECT_DOUBLE_EQ(f.axis.GetHigh(), 27);
    EXPECT_DOUBLE_EQ(f.axis.GetStep(), 0.5);
    EXPECT_EQ(f.axis.GetTickCount(), 8);
    EXPECT_EQ(f.axis.TickLabel(0), "23");
    EXPECT_EQ(f.axis.TickLabel(8), "27");
}

TEST(YAxisScale, OnlyZerosShowZeroToHundredUnits)
{
    AxisFixture f(2);
    f.Feed({0, 0, 0});
    EXPECT_FALSE(f.axis.HasMaximum());
    EXPECT_DOUBLE_EQ(f.axis.GetScaleLow(), 0);
    EXPECT_DOUBLE_EQ(f.axis.GetScaleHigh(), 100000);
    EXPECT_EQ(f.axis.TickLabel(0), "0");
    EXPECT_EQ(f.axis.TickLabel(f.axis.GetTickCount()), "100");
}

TEST(YAxisScale, SmallCurrentIsLabelledInMilliamperes)
{
    AxisFixture f(2);
    f.Feed({-800, 200, 900});
    EXPECT_TRUE(f.axis.IsMilli());
    EXPECT_EQ(f.axis.UnitLabel(), "  [mA]");
    EXPECT_EQ(f.axis.TickLabel(0), QString::number(f.axis.GetScaleLow(), 'f', 0));
}

// Milli only strictly inside -1000..1000 mA: an end at 1000 is shown in A.
TEST(YAxisScale, MilliEndsBelowAThousand)
{
    const struct { double low, high; bool milli; } cases[] = {
        {-500, 999, true}, {-500, 1000, false}, {-999, 500, true}, {-1000, 500, false},
    };
    for (const auto& c : cases) {
        AxisFixture f(2);
        f.axis.SetRange(c.low, c.high);
        EXPECT_EQ(f.axis.IsMilli(), c.milli) << c.low << ".." << c.high;
    }
}

TEST(YAxisScale, TickLabelsAndUnitLabelAgreeOnMilli)
{
    // A steady 990 mA, fitted: the requested ends lie below 1000 mA, the
    // widened scale (920..1060 mA) above. Labels and unit must agree.
    AxisFixture f(2);
    f.Feed({990, 990});
    f.axis.Fit();
    kvtest::TextRecorder device;
    {
        QPainter p(&device);
        f.axis.Draw(p, 0);
    }
    const QStringList expected = {"920", "940", "960", "980", "1000", "1020", "1040", "1060", "  [mA]"};
    EXPECT_EQ(device.Texts(), expected);
    // The helpers report what the drawing shows.
    f.axis.Fit();
    EXPECT_EQ(f.axis.TickLabel(0), "920");
    f.axis.Fit();
    EXPECT_EQ(f.axis.UnitLabel(), "  [mA]");
}

// A scale so narrow that the labels' usual decimals would show neighbouring
// ticks alike (a discharge current of -1 A that moves by a milliampere read
// "-1.000, -1.000, -1.001") gets the digits that tell them apart, on the
// axis and in its drawing, or, where those do not fit beside the axis, fewer
// labels with the usual decimals; a scale whose labels differ keeps its
// decimals.
TEST(YAxisScale, NeighbouringLabelsNeverReadAlike)
{
    // A zero reads as one whatever its sign.
    auto reading = [](QString text) {
        if (text.startsWith('-') && text.mid(1).count(QRegularExpression("[^0.]")) == 0)
            text.remove(0, 1);
        return text;
    };
    struct Case {
        const char* what;
        int quantity;
        int decimal;
        std::vector<double> values;
        const char* firstLabel;   // the label of tick 0; null: not looked at
        bool narrowRoom = true;   // a 40-pixel axis has room for labels of the usual decimals
    };
    const Case cases[] = {
        {"discharge at 1 A, moving by 1 mA", 2, 1, {-1000, -1001, -1000}, "-1.0010"},
        {"discharge held at 1 A", 2, 1, {-1000, -1000, -1000}, "-1.07"},
        {"discharge at 2.5 A, moving by 12 mA", 2, 1, {-2500, -2512}, nullptr},
        {"discharge at 10 A, moving by 2 mA", 2, 1, {-10000, -10002}, nullptr, false},
        {"discharge from 1 A to 0.999 A", 2, 1, {-1001, -999}, nullptr},
        {"charge at 1 A, moving by 1 mA", 2, 1, {1000, 1001}, nullptr},
        {"charge held at 1 A", 2, 1, {1000, 1000}, "0.93"},
        {"small currents around zero, in mA", 2, 1, {-1, 1}, nullptr},
        {"charge and discharge", 2, 1, {-5000, 3000}, "-5.0"},
        {"a voltage from 12 to 16.8 V", 1, 1, {12000, 16800}, "12.0"},
        {"a voltage that hardly moves", 1, 1, {16800, 16801}, nullptr},
        {"a temperature that hardly moves", 6, 0, {25, 26}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AxisFixture f(c.quantity, c.decimal);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            i == 0 ? f.axis.StartValues(c.values[i]) : f.axis.AddValue(c.values[i]);
        f.axis.Fit();
        QStringList labels;
        for (int i = 0; i <= f.axis.GetTickCount(); i += 2)
            labels << f.axis.TickLabel(i);
        ASSERT_GE(labels.size(), 2) << labels.join(", ").toStdString();
        for (int i = 1; i < labels.size(); ++i)
            EXPECT_NE(reading(labels[i - 1]), reading(labels[i])) << labels.join(", ").toStdString();
        if (c.firstLabel) {
            EXPECT_EQ(labels.front().toStdString(), c.firstLabel) << labels.join(", ").toStdString();
        }
        // Drawn beside an axis with room for them, every label shows; where
        // the added digits do not fit, fewer labels with the usual ones.
        for (const int width : {120, 40}) {
            f.axis.SetRect({0, 100, width, 712});
            kvtest::TextRecorder device;
            {
                QPainter p(&device);
                f.axis.Draw(p, 0);
            }
            QStringList drawn = device.Texts();
            drawn.removeLast();   // the unit label
            if (width == 120) {
                EXPECT_EQ(drawn, labels);
            }
            if (width == 120 || c.narrowRoom) {
                EXPECT_GE(drawn.size(), 2) << width << " pixels: " << labels.join(", ").toStdString();
            }
            for (int i = 1; i < drawn.size(); ++i)
                EXPECT_NE(reading(drawn[i - 1]), reading(drawn[i])) << width << " pixels: " << drawn.join(", ").toStdString();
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
TEST(YAxisScale, EveryLabelStandsAtItsOwnValue)
{
    struct Case {
        const char* what;
        int quantity;
        int decimal;
        std::vector<double> values;
        bool manual = false;   // then the range set by hand
        double low = 0, high = 0;
        bool narrowRoom = true;   // a 40-pixel axis has room for two labels at least
    };
    const Case cases[] = {
        {"discharge at 1 A with one record at 1.001 A", 2, 1, {-1000, -1000, -1001, -1000, -1000}},
        {"discharge held at 1 A", 2, 1, {-1000, -1000, -1000}},
        {"discharge from 1.001 to 0.999 A", 2, 1, {-1001, -999}},
        {"charge from 1.000 to 1.001 A", 2, 1, {1000, 1001}},
        {"discharge at 10 A, moving by 2 mA", 2, 1, {-10000, -10002}, false, 0, 0, false},
        {"discharge at 2.5 A, moving by 12 mA", 2, 1, {-2500, -2512}},
        {"small currents around zero, in mA", 2, 1, {-1, 1}},
        {"a discharge of a few ampere", 2, 1, {-5000, -2000}},
        {"charge and discharge across zero", 2, 1, {-5000, 3000}},
        {"currents of a hundred ampere across zero", 2, 1, {-150000, 120000}},
        {"a voltage from 12 to 16.8 V", 1, 1, {12000, 16800}},
        {"a voltage that hardly moves", 1, 1, {16800, 16801}},
        {"a large capacity", 4, 1, {0, 43000}},
        {"a temperature that hardly moves", 6, 0, {25, 26}},
        {"a narrow range set by hand between the milliamperes", 2, 1, {-1000, -1001}, true, -1000.9, -999.3, false},
        {"a range set by hand across zero", 2, 1, {-1000, -1001}, true, -1.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AxisFixture f(c.quantity, c.decimal);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            i == 0 ? f.axis.StartValues(c.values[i]) : f.axis.AddValue(c.values[i]);
        f.axis.Fit();
        if (c.manual) {
            f.host.minMax = true;
            f.host.minMaxLow = c.low;
            f.host.minMaxHigh = c.high;
            ASSERT_TRUE(f.axis.EditMinMax());
        }
        const double perLabelUnit = f.axis.UnitLabel().contains("[m") ? 1.0 : f.axis.GetDivisor();
        for (const int width : {40, 120}) {
            f.axis.SetRect({0, 100, width, 712});
            kvtest::TextRecorder device;
            {
                QPainter p(&device);
                f.axis.Draw(p, 0);
            }
            QStringList drawn = device.Texts();
            drawn.removeLast();   // the unit label
            const std::string shown = drawn.join(", ").toStdString();
            const double pixel = (f.axis.GetScaleHigh() - f.axis.GetScaleLow()) / f.axis.GetAxisLength();
            for (int k = 0; k < drawn.size(); ++k) {
                double read = 0;
                ASSERT_TRUE(kv::ParseDoubleC(drawn[k].toStdString(), read)) << shown;
                const int y = int(std::lround(device.Lines()[k].center().y()));
                const double there = f.axis.PixelToValue(QPoint(0, y - 100));
                EXPECT_NEAR(read * perLabelUnit, there, 2 * pixel)
                    << width << " pixels: \"" << drawn[k].toStdString() << "\" at y " << y << " of " << shown;
            }
            if (width == 120 || (c.narrowRoom && !c.manual)) {
                EXPECT_GE(drawn.size(), 2) << width << " pixels: " << shown;
            }
        }
    }
}

TEST(YAxisScale, TimeAxisInMinutesAndSeconds)
{
    AxisFixture f(0);
    f.Feed({0, 100, 200});
    EXPECT_DOUBLE_EQ(f.axis.GetStep(), 15);
    EXPECT_EQ(f.axis.GetTickCount(), 14);
    EXPECT_DOUBLE_EQ(f.axis.GetScaleLow(), 0);
    EXPECT_DOUBLE_EQ(f.axis.GetScaleHigh(), 210);
    EXPECT_EQ(f.axis.TickLabel(0), "0:00");
    EXPECT_EQ(f.axis.TickLabel(2), "0:30");
    EXPECT_EQ(f.axis.TickLabel(14), "3:30");
}

TEST(YAxisScale, PercentModeLabelsTheMajorTicks)
{
    AxisFixture f(0);
    f.Feed({0, 100, 200});
    f.axis.SetPercentMode();
    EXPECT_EQ(f.axis.GetTickCount(), 10);
    for (int i = 0; i <= 10; i += 2)
        EXPECT_EQ(f.axis.TickLabel(i), QString::number(i * 10));
}

TEST(YAxisScale, StepTable)
{
    struct Case
    {
        double span, divisor, f, step;
    } cases[] = {
        {4800, 1000, 1, 500}, {4, 1, 1, 0.5},    {200, 60, 3, 15},  {10, 60, 3, 0.5},
        {1, 1000, 1, 0.05},   {2, 1, 1, 0.1},    {150, 1, 1, 10},   {0, 1000, 1, 0.05},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AxisStepFor(c.span, c.divisor, c.f), c.step, 1e-12) << c.span << " " << c.divisor;
}

TEST(YAxisMinutesSeconds, FormatAndReadBackKeepTheSign)
{
    struct Case
    {
        long seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {30, "0:30"}, {-30, "-0:30"}, {-59, "-0:59"}, {-90, "-1:30"}, {125, "2:05"}, {-600, "-10:00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMinutesSeconds(c.seconds), c.text);
        double back = 0;
        ASSERT_TRUE(ParseMinutesSeconds(c.text, back)) << c.text;
        EXPECT_DOUBLE_EQ(back, double(c.seconds)) << c.text;
    }
    double v = 0;
    EXPECT_TRUE(ParseMinutesSeconds("2,5", v));
    EXPECT_DOUBLE_EQ(v, 150);
    EXPECT_FALSE(ParseMinutesSeconds("abc", v));
    for (const char* text : {"inf", "-inf:30", "nan", "infinity"}) {
        v = 7;
        EXPECT_FALSE(ParseMinutesSeconds(text, v)) << text;
        EXPECT_EQ(v, 7) << "unchanged after " << text;
    }
    v = 7;
    EXPECT_FALSE(ParseMinutesSeconds("1" + std::string(307, '0'), v)) << "overflows as seconds";
    EXPECT_EQ(v, 7);
}

TEST(YAxisFaults, ConstantAtOrBelowZeroStillHasAScale)
{
    for (double value : {-500.0, -1.0, -2147483.0}) {
        AxisFixture f(2);
        f.Feed({value, value, value});
        EXPECT_GE(f.axis.GetTickCount(), 2) << value;
        EXPECT_GT(f.axis.GetScaleHigh(), f.axis.GetScaleLow()) << value;
        EXPECT_LE(f.axis.GetScaleLow(), value);
        EXPECT_GE(f.axis.GetScaleHigh(), value);
        // Drawing the scale must not divide by zero.
        QImage image = WhiteImage(200, 800);
        QPainter p(&image);
        f.axis.Draw(p, 0);
    }
}

TEST(YAxisFaults, PercentModeOnEmptySpanIsFinite)
{
    // A steady discharge current: minimum and maximum seen are the same value.
    AxisFixture g(2);
    g.Feed({-500, -500});
    g.axis.SetPercentMode();
    EXPECT_TRUE(std::isfinite(g.axis.GetScaleLow()));
    EXPECT_TRUE(std::isfinite(g.axis.GetScaleHigh()));
    EXPECT_GT(g.axis.GetStep(), 0);
    int pa = 0, pb = 0;
    EXPECT_TRUE(g.axis.ValueToPixels(-500, -500, pa, pb));
    EXPECT_EQ(g.axis.TickLabel(10), "100");
}

TEST(YAxisPixels, MappingAndInverse)
{
    AxisFixture f(1);
    f.Feed({12000, 16800});
    // Length 612 - 12 = 600 pixels for 12000..17000 mV.
    ASSERT_EQ(f.axis.GetAxisLength(), 600);
    int a = 0, b = 0;
    ASSERT_TRUE(f.axis.ValueToPixels(12000, 17000, a, b));
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 606);
    ASSERT_TRUE(f.axis.ValueToPixels(14500, 12004, a, b));
    EXPECT_EQ(a, 306);
    EXPECT_EQ(b, 6);   // 0.48 rounds down
    ASSERT_TRUE(f.axis.ValueToPixels(12004.1667, 12004.2, a, b));
    EXPECT_EQ(a, 7);   // exactly half a pixel and above go up
    EXPECT_FALSE(f.axis.ValueToPixels(NoValueMarkerD, 12000, a, b));
    // Back from a point relative to the axis rectangle: bottom - margin is the scale low.
    EXPECT_NEAR(f.axis.PixelToValue(QPoint(0, 606)), 12000, 1e-9);
    EXPECT_NEAR(f.axis.PixelToValue(QPoint(0, 6)), 17000, 1e-9);
}

TEST(YAxisPixels, ExactHalvesGoUp)
{
    // 113 pixels for 5000 mV: 2500 mV lie on exactly 56.5 pixels, 625 mV of
    // 116 pixels on 14.5, 375 mV of 180 pixels on 13.5.
    struct Case
    {
        int height;
        double value;
        int pixel;
    } cases[] = {{113, 14500, 57}, {116, 12625, 15}, {180, 12375, 14}, {180, 14875, 104}};
    for (const Case& c : cases) {
        AxisFixture f(1);
        f.axis.SetRect({0, 100, 40, 100 + c.height + 12});
        f.Feed({12000, 16800});
        ASSERT_EQ(f.axis.GetScaleLow(), 12000);
        ASSERT_EQ(f.axis.GetScaleHigh(), 17000);
        int a = 0, b = 0;
        ASSERT_TRUE(f.axis.ValueToPixels(c.value, c.value, a, b));
        EXPECT_EQ(a, c.pixel + f.axis.GetMargin()) << c.height << " " << c.value;
    }
}

TEST(YAxisPixels, DamagedValuesAndEmptyAxesStayBounded)
{
    AxisFixture f(1);
    f.Feed({12000, 12001});
    int a = 0, b = 0;
    ASSERT_TRUE(f.axis.ValueToPixels(2147483647.0, -2147483646.0, a, b));
    EXPECT_LE(std::abs(a), 5000000);
    EXPECT_LE(std::abs(b), 5000000);
    EXPECT_FALSE(f.axis.ValueToPixels(std::nan(""), 1, a, b));
    f.axis.SetRect({0, 0, 0, 0});   // a minimised window
    EXPECT_EQ(f.axis.GetAxisLength(), 0);
    EXPECT_TRUE(std::isfinite(f.axis.PixelToValue(QPoint(0, 0))));
    ASSERT_TRUE(f.axis.ValueToPixels(12000, 13000, a, b));
    EXPECT_EQ(a, f.axis.GetMargin());
}

TEST(YAxisModes, RangeModesFollowTheSetValues)
{
    AxisFixture capacity(4);
    // Range A of Capacity has set 2: without data it fits.
    EXPECT_EQ(capacity.axis.SetRangeMode(1, false), 1);
    EXPECT_EQ(capacity.axis.GetMode(), AxisModeFit);
    capacity.Feed({100, 2000});
    EXPECT_EQ(capacity.axis.SetRangeMode(1, false), 1);
    EXPECT_EQ(capacity.axis.GetMode(), AxisModeRangeA);
    EXPECT_DOUBLE_EQ(capacity.axis.GetLow(), 0);
    EXPECT_DOUBLE_EQ(capacity.axis.GetHigh(), 3500);
    // With data, the global command leaves a set-2 range alone.
    capacity.axis.Fit();
    EXPECT_EQ(capacity.axis.SetRangeMode(1, true), 0);
    EXPECT_EQ(capacity.axis.GetMode(), AxisModeFit);

    AxisFixture current(2);
    EXPECT_EQ(current.axis.SetRangeMode(3, false), 0);   // range C undefined
    EXPECT_EQ(current.axis.SetRangeMode(1, true), 1);
    EXPECT_DOUBLE_EQ(current.axis.GetLow(), 8000);
    EXPECT_DOUBLE_EQ(current.axis.GetHigh(), 12000);

    bool enabled = false, checked = false;
    current.axis.UpdateRangeItem(ID_AXIS_RANGE_A, enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    current.axis.UpdateRangeItem(ID_AXIS_RANGE_A + 1, enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    current.axis.UpdateRangeItem(ID_AXIS_RANGE_A + 2, enabled, checked);
    EXPECT_FALSE(enabled);
}

TEST(YAxisModes, IntegerManualRangeRoundsAndWidens)
{
    AxisFixture t(6, /*decimal*/ 0);
    t.axis.SetRange(20.4, 21.2);
    EXPECT_DOUBLE_EQ(t.axis.GetLow(), 19);
    EXPECT_DOUBLE_EQ(t.axis.GetHigh(), 22);
}

TEST(YAxisModes, StartModeAppliesARangeWithSetOne)
{
    AxisFixture v(1, 1, /*mode*/ 3);   // range B of Voltage
    EXPECT_EQ(v.axis.GetMode(), 3);
    EXPECT_DOUBLE_EQ(v.axis.GetLow(), 0);
    EXPECT_DOUBLE_EQ(v.axis.GetHigh(), 7000);
    AxisFixture c(4, 1, /*mode*/ 2);   // range A of Capacity has set 2: fit
    EXPECT_EQ(c.axis.GetMode(), AxisModeFit);
}

TEST(YAxisModes, MinMaxDialogAndColour)
{
    AxisFixture t(6, 0);
    t.host.minMax = true;
    t.host.minMaxLow = 10.4;
    t.host.minMaxHigh = 40.6;
    EXPECT_TRUE(t.axis.EditMinMax());
    EXPECT_EQ(t.axis.GetMode(), AxisModeManual);
    EXPECT_DOUBLE_EQ(t.axis.GetLow(), 10);
    EXPECT_DOUBLE_EQ(t.axis.GetHigh(), 41);
    t.host.minMax = false;
    EXPECT_FALSE(t.axis.EditMinMax());
    EXPECT_DOUBLE_EQ(t.axis.GetLow(), 10);

    // Changing the colour through the axis menu sets the curve width back to 1.
    t.axis.SetPenWidth(3);
    struct Dialogs : FontColorDialogs
    {
        bool ChooseColor(QWidget*, COLORREF& c) override
        {
            c = 0x123456;
            return true;
        }
    } dialogs;
    FontColorDialogs* previous = SetFontColorDialogService(&dialogs);
    EXPECT_TRUE(t.axis.EditColor());
    SetFontColorDialogService(previous);
    EXPECT_EQ(t.axis.GetColor(), 0x123456u);
    EXPECT_EQ(t.axis.GetPenWidth(), 1);
}

TEST(YAxisFeeding, ExtremesIgnoreMissingValues)
{
    AxisFixture f(1);
    f.axis.StartValues(NoValueMarkerD);
    EXPECT_FALSE(f.axis.HasMinimum());
    f.axis.StartValues(12000);
    f.axis.AddValue(NoValueMarkerD);
    f.axis.AddValue(-2147483648.0);
    f.axis.AddValue(11000);
    EXPECT_DOUBLE_EQ(f.axis.GetMinimumSeen(), 11000);
    EXPECT_DOUBLE_EQ(f.axis.GetMaximumSeen(), 12000);
    // The time axis keeps its empty maximum (3 minutes) until data pass it.
    AxisFixture t(0);
    t.axis.StartValues(0);
    EXPECT_TRUE(t.axis.HasMaximum());
    EXPECT_DOUBLE_EQ(t.axis.GetMaximumSeen(), 180);
}

TEST(YAxisZoom, DragSetsARangeOnlyBeyondFourPixels)
{
    AxisFixture f(1);
    f.Feed({12000, 16800});
    QImage image = WhiteImage(200, 800);
    QPainter p(&image);
    const QImage before = image.copy();
    // 4 pixels: nothing.
    f.axis.OnLButtonDown(QPoint(20, 400));
    f.axis.OnMouseMove(QPoint(20, 396), &p);
    EXPECT_FALSE(f.axis.EndZoomDrag(&p));
    EXPECT_EQ(f.axis.GetMode(), AxisModeFit);
    // Up and down over the same pixels give the same range; the band leaves nothing behind.
    f.axis.OnLButtonDown(QPoint(20, 500));
    f.axis.OnMouseMove(QPoint(20, 450), &p);
    f.axis.OnMouseMove(QPoint(20, 300), &p);
    EXPECT_TRUE(f.axis.EndZoomDrag(&p));
    p.end();
    EXPECT_EQ(std::memcmp(image.constBits(), before.constBits(), size_t(image.sizeInBytes())), 0);
    const double low = f.axis.GetLow(), high = f.axis.GetHigh();
    EXPECT_EQ(f.axis.GetMode(), AxisModeManual);

    AxisFixture g(1);
    g.Feed({12000, 16800});
    g.axis.OnLButtonDown(QPoint(20, 300));
    g.axis.OnMouseMove(QPoint(20, 500), nullptr);
    EXPECT_TRUE(g.axis.EndZoomDrag(nullptr));
    EXPECT_DOUBLE_EQ(g.axis.GetLow(), low);
    EXPECT_DOUBLE_EQ(g.axis.GetHigh(), high);
    EXPECT_LT(low, high);
}

TEST(YAxisMenu, ItemsPerAxisKind)
{
    auto ids = [](const MenuModel& menu) {
        std::vector<int> out;
        for (const MenuItem& item : menu)
            if (item.id)
                out.push_back(item.id);
        return out;
    };
    AxisFixture time(0), voltage(1), cells(9), current(2);
    EXPECT_EQ(ids(time.axis.BuildMenu()),
              (std::vector<int>{ID_AXIS_FIT, ID_AXIS_MINMAX, ID_AXIS_PERCENT, ID_AXIS_COLOR, ID_AXIS_GRID}));
    EXPECT_EQ(ids(voltage.axis.BuildMenu()),
              (std::vector<int>{ID_AXIS_FIT, ID_AXIS_MINMAX, ID_AXIS_COLOR, ID_AXIS_GRID, ID_AXIS_INFO,
                                ID_AXIS_STANDARDIZE, ID_AXIS_HIDE, ID_AXIS_DELETE}));
    EXPECT_EQ(ids(cells.axis.BuildMenu()),
              (std::vector<int>{ID_AXIS_FIT, ID_AXIS_MINMAX, ID_AXIS_COLOR, ID_AXIS_GRID, ID_AXIS_INFO,
                                ID_AXIS_CELLCOLOR, ID_AXIS_HIDE, ID_AXIS_DELETE}));
    EXPECT_EQ(ids(current.axis.BuildMenu()),
              (std::vector<int>{ID_AXIS_FIT, ID_AXIS_MINMAX, ID_AXIS_COLOR, ID_AXIS_GRID, ID_AXIS_INFO,
                                ID_AXIS_HIDE, ID_AXIS_DELETE}));
    // Where the separators sit: -1 a separator, 0 the range sub-menu.
    auto shape = [](const MenuModel& menu) {
        std::vector<int> out;
        for (const MenuItem& item : menu)
            out.push_back(item.separator ? -1 : item.id);
        return out;
    };
    EXPECT_EQ(shape(time.axis.BuildMenu()),
              (std::vector<int>{ID_AXIS_FIT, ID_AXIS_MINMAX, 0, ID_AXIS_PERCENT, -1, ID_AXIS_COLOR, ID_AXIS_GRID}));
    EXPECT_EQ(shape(current.axis.BuildMenu()), (std::vector<int>{ID_AXIS_FIT, ID_AXIS_MINMAX, 0, -1, ID_AXIS_COLOR,
                                                                 ID_AXIS_GRID, ID_AXIS_INFO, -1, ID_AXIS_HIDE,
                                                                 ID_AXIS_DELETE}));
    const MenuModel menu = voltage.axis.BuildMenu();
    const MenuItem& range = menu[2];
    ASSERT_EQ(range.submenu.size(), 6u);
    EXPECT_EQ(range.submenu[0].text, "&A: 1.5 - 6 V");
    EXPECT_EQ(range.submenu[2].text, "&C: 12 - 21.9 V");
}

// Each item of an axis's menu, the ranges included, is chosen by a letter of its own.
TEST(YAxisMenu, EveryItemHasALetterOfItsOwn)
{
    AxisFixture time(0), voltage(1), cells(9), current(2);
    const std::pair<const char*, const CYAxis*> axes[] = {
        {"time axis", &time.axis}, {"voltage axis", &voltage.axis}, {"cell axis", &cells.axis},
        {"current axis", &current.axis}};
    for (const auto& [name, axis] : axes) {
        QMenu menu;
        FillMenu(menu, axis->BuildMenu());
        const std::vector<std::string> problems = kvtest::MenuLetterProblems(menu, name);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
}
