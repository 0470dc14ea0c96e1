#include "CNumber.h"
#include "GraphFixture.h"
#include "LegacyGdi.h"
#include "TestSupport.h"
#include "TextRecorder.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace legacy;
using namespace legacytest;

namespace {

class DiagramDrawingTest : public GraphFixture {
protected:
    // A frame into a fresh image of the window's size.
    QImage Frame()
    {
        QImage image(1000, 600, QImage::Format_RGB32);
        image.fill(ColorFromRef(WindowColor()));
        QPainter dc(&image);
        graph->DrawFrame(dc, 1);
        return image;
    }
    // Record by record as the view appends them (all axes, each in its pen).
    void DrawPerRecord(QImage& image, const std::vector<TAkkuDataClw>& rows, int first = 0)
    {
        QPainter dc(&image);
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        for (std::size_t k = static_cast<std::size_t>(first); k < rows.size(); ++k)
            graph->DrawRecord(dc, rows[k], static_cast<int>(k) + 1, true, 1);
    }
    // Axis by axis, each with its pen selected by the caller, as the view's
    // full paint did before it drew in batches.
    void DrawPerAxis(QImage& image, const std::vector<TAkkuDataClw>& rows)
    {
        QPainter dc(&image);
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        for (int i = 1; i < graph->GetAxisCount(); ++i) {
            TYAxis* axis = graph->GetAxis(i);
            if (!axis)
                continue;
            dc.setPen(axis->GetPen());
            for (std::size_t k = 0; k < rows.size(); ++k)
                graph->DrawRecord(dc, rows[k], static_cast<int>(k) + 1, false, i);
        }
    }
    void DrawBatched(QImage& image, const std::vector<TAkkuDataClw>& rows, bool fast)
    {
        QPainter dc(&image);
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        graph->DrawAllRecords(
            dc, static_cast<int>(rows.size()),
            [&rows](int k) { return k < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(k)] : nullptr; },
            fast);
    }
    // A charge of n rows: voltage and current that cross, seven cells, noise
    // that makes runs inside pixel columns, and gaps without values.
    static std::vector<TAkkuDataClw> Charge(int n, double seconds)
    {
        std::vector<TAkkuDataClw> rows;
        unsigned seed = 12345;
        auto noise = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<double>((seed >> 16) % 200) - 100.0;
        };
        for (int k = 0; k < n; ++k) {
            const double f = static_cast<double>(k) / n;
            std::vector<double> cells;
            for (int c = 0; c < 7; ++c)
                cells.push_back(3300 + 600 * f + 40 * c + noise());
            TAkkuDataClw row = Row(f * seconds, 3000 + 4000 * f + noise() * 3, 6500 - 4000 * f + noise() * 3, cells);
            if (k % 97 == 50)
                row.v[TAkkuDataClw::Voltage] = NoValueD;
            rows.push_back(row);
        }
        return rows;
    }
    int Count(const QImage& image, COLORREF color, const LRect& area)
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (ColorFromRef(color).rgb() & 0xFFFFFF))
                    ++n;
        return n;
    }
};

TEST_F(DiagramDrawingTest, TheFirstRowIsADot)
{
    Make({QVoltage, QCurrent});
    const std::vector<TAkkuDataClw> rows{Row(0, 3000, 5000), Row(600, 4000, 4000)};
    FeedAll(rows);
    QImage image = Frame();
    const QImage frame = image;
    {
        QPainter dc(&image);
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        EXPECT_TRUE(graph->DrawRecord(dc, rows[0], 1, true, 1));
    }
    EXPECT_EQ(DifferingPixels(frame, image), 2) << "one pixel per curve";
    for (int mode : {0, 2}) {
        GraphDrawMode = mode;
        image = frame;
        DrawPerRecord(image, {rows[0]});
        EXPECT_EQ(DifferingPixels(frame, image), 2) << "draw mode " << mode;
    }
    GraphDrawMode = 0;
    DrawPerRecord(image, rows, 1);
    EXPECT_GT(DifferingPixels(frame, image), 100) << "the second row draws the segments";
}

TEST_F(DiagramDrawingTest, DrawModeSkipsCloseRowsAndGoesOnFromTheLastDrawn)
{
    Make({QVoltage});
    // 3600 s over about 800 pixels: 2 s and 4 s lie in the first columns.
    const std::vector<TAkkuDataClw> rows{Row(0, 3000, 0), Row(2, 3900, 0), Row(4, 3100, 0), Row(20, 3500, 0),
                                         Row(3600, 4000, 0)};
    FeedAll(rows);
    const QImage frame = Frame();
    GraphDrawMode = 2;
    QImage skipped = frame;
    DrawPerRecord(skipped, rows);
    QImage batched = frame;
    DrawBatched(batched, rows, true);
    GraphDrawMode = 0;
    QImage expected = frame;
    DrawPerRecord(expected, {rows[0], rows[3], rows[4]});
    EXPECT_EQ(DifferingPixels(skipped, expected), 0);
    EXPECT_EQ(DifferingPixels(batched, expected), 0);
    QImage all = frame;
    DrawPerRecord(all, rows);
    EXPECT_GT(DifferingPixels(all, expected), 0);
}

TEST_F(DiagramDrawingTest, SegmentsAreClippedAndSkippedAgainstThePlot)
{
    Make({QVoltage});
    FeedAll({Row(0, 0, 0), Row(3600, 0, 0)});
    TYAxis& u = *graph->GetAxis(QVoltage);
    u.SetDisplayRange(3000, 4000);
    u.SetRangeMode(AxisUser);
    const LRect plot = graph->GetPlotRect();
    const QImage frame = Frame();
    struct Case {
        const char* name;
        std::vector<TAkkuDataClw> rows;
        bool drawn;
    } cases[] = {
        {"one end above the plot", {Row(0, 3500, 0), Row(1800, 9000, 0)}, true},
        {"both ends outside, crossing the plot", {Row(0, 9000, 0), Row(1800, -9000, 0)}, false},
        {"both ends below", {Row(0, 100, 0), Row(1800, 200, 0)}, false},
    };
    const COLORREF blue = u.GetColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = frame;
        DrawPerRecord(image, c.rows);
        const int inside = Count(image, blue, plot);
        const int everywhere = Count(image, blue, LRect{0, 0, 1000, 600});
        const int frameBlue = Count(frame, blue, LRect{0, 0, 1000, 600});
        EXPECT_EQ(everywhere - frameBlue, inside - Count(frame, blue, plot)) << "nothing outside the plot";
        EXPECT_EQ(inside - Count(frame, blue, plot) > 0, c.drawn);
    }
}

TEST_F(DiagramDrawingTest, AMissingValueDrawsNoSpike)
{
    Make({QVoltage});
    std::vector<TAkkuDataClw> rows{Row(0, 3000, 0), Row(600, 3200, 0), Row(1200, NoValueD, 0), Row(1800, 3400, 0),
                                   Row(2400, 3600, 0), Row(3000, 4000, 0)};
    FeedAll(rows);
    TYAxis& u = *graph->GetAxis(QVoltage);
    u.SetDisplayRange(0, 8000);
    u.SetRangeMode(AxisUser);
    const QImage frame = Frame();
    QImage image = frame;
    DrawPerRecord(image, rows);
    const LRect plot = graph->GetPlotRect();
    const COLORREF blue = u.GetColor();
    auto x = [this, &plot](double t) {
        int p = 0;
        graph->GetAxis(0)->ValueToPixel(t, p);
        return plot.left + p;
    };
    // Nothing of the curve in the lower and upper quarter of the plot, where
    // the missing value would have pulled a line to.
    EXPECT_EQ(Count(image, blue, LRect{plot.left, plot.bottom - plot.Height() / 4, plot.right, plot.bottom}), 0);
    EXPECT_EQ(Count(image, blue, LRect{plot.left, plot.top, plot.right, plot.top + plot.Height() / 4}), 0);
    // The segments into and out of the gap are missing, the others drawn.
    EXPECT_EQ(Count(image, blue, LRect{x(600) + 1, plot.top, x(1800), plot.bottom}), 0);
    EXPECT_GT(Count(image, blue, LRect{x(0) + 1, plot.top, x(600), plot.bottom}), 10);
    EXPECT_GT(Count(image, blue, LRect{x(1800) + 1, plot.top, x(2400), plot.bottom}), 10);
    QImage batched = frame;
    DrawBatched(batched, rows, false);
    EXPECT_EQ(DifferingPixels(image, batched), 0);
}

TEST_F(DiagramDrawingTest, TheFrameIsClosedOnlyWithoutAYAxis)
{
    auto leftEdge = [this](const QImage& image) {
        const LRect plot = graph->GetPlotRect();
        int dark = 0;
        for (int y = plot.top; y < plot.bottom; ++y)
            if ((image.pixel(plot.left - 1, y) & 0xFFFFFF) == 0x010101)
                ++dark;
        return dark;
    };
    Make({});
    EXPECT_EQ(leftEdge(Frame()), graph->GetPlotRect().Height());
    Make({QVoltage});
    EXPECT_EQ(leftEdge(Frame()), 0);
    // A frame of a window too small for a plot draws nothing and does not fail.
    graph->Layout(20, 10);
    QImage tiny(20, 10, QImage::Format_RGB32);
    QPainter dc(&tiny);
    graph->DrawFrame(dc, 0);
}

// A tick label of a Y axis is whole or not drawn. In a narrow window an axis
// strip is a few dozen pixels wide, and a label such as 10000 may need more:
// drawn anyway, it ran off the window's left edge or over the axis to its
// left, which cut off or hid its first digits. Each axis is painted alone,
// 40 pixels in from the picture's edge, so that whatever it draws left of its
// strip shows; only its unit label, which is no value, may reach there.
TEST_F(DiagramDrawingTest, YAxisLabelsAreWholeOrNotDrawn)
{
    constexpr int off = 40;
    const QRgb background = ColorFromRef(WindowColor()).rgb();
    const int lineHeight = QFontMetrics(GdiFont(QStringLiteral("Arial"), -9, 400)).height();
    const std::vector<std::vector<int>> axisSets{{QCapacity}, {QVoltage, QCurrent, QCapacity}};
    for (const std::vector<int>& shown : axisSets) {
        for (const int width : {341, 455, 480, 630, 1000}) {
            SCOPED_TRACE(testing::Message() << shown.size() << " axes, window " << width);
            Make(shown);
            graph->Layout(width, 600);
            // 25.2 to 28 V, 5 to 1 A, 0 to 10400 mAh: labels 25.5, 1.0, 0 to 11000.
            std::vector<TAkkuDataClw> rows;
            for (int k = 0; k <= 40; ++k) {
                TAkkuDataClw row = Row(90 * k, 25200 + 70 * k, 5000 - 100 * k);
                row.v[TAkkuDataClw::Capacity] = 260 * k;
                rows.push_back(row);
            }
            FeedAll(rows);
            if (width == 455 && shown.size() == 3) {
                QImage frame = Frame();
                frame.save(ArtifactPath("diagram-narrow-axis-labels.png"));
            }
            // The voltage, or the capacity alone, stands leftmost, with the
            // diagram's left margin free up to the window's edge.
            const int leftmost = shown.front();
            for (const int q : shown) {
                TYAxis* axis = graph->GetAxis(q);
                ASSERT_NE(axis, nullptr);
                QImage image(width + off, 600, QImage::Format_RGB32);
                image.fill(background);
                {
                    QPainter dc(&image);
                    dc.translate(off, 0);
                    axis->Paint(dc, 1);
                }
                const LRect r = axis->GetRect();
                const int freeLeft = q == leftmost ? 0 : r.left;
                auto ink = [&](int left, int top, int right, int bottom) {
                    int n = 0;
                    for (int y = std::max(top, 0); y < bottom; ++y)
                        for (int x = left + off; x < right + off; ++x)
                            n += (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
                    return n;
                };
                // Below the unit label's line, nothing beyond the window's
                // edge or over the axis to the left.
                EXPECT_EQ(ink(-off, axis->GetLabelRect().top + lineHeight, freeLeft, r.bottom), 0) << "axis " << q;
                // A label that fits stays: the lowest label of the leftmost
                // axis at every size, and of every axis in a wide window.
                const int bottomTick = r.bottom - axis->GetMargin();
                const int labels =
                    ink(freeLeft, bottomTick - lineHeight / 2, r.right - 7, bottomTick + lineHeight / 2 + 1);
                if (q == leftmost || width == 1000) {
                    EXPECT_GT(labels, 0) << "axis " << q << ": its lowest label";
                }
                // A rescale repaints all the labels may have covered, so that
                // no old number stays beside the new ones.
                if (q == leftmost) {
                    window.rects.clear();
                    TAkkuDataClw wider = rows.back();
                    wider.v[AxisValueIndex[q]] *= 3;
                    graph->TakeSample(wider);
                    graph->CheckRescale();
                    bool covered = false;
                    for (const auto& [rect, erase] : window.rects)
                        covered = covered || (erase && rect.left <= 0 && rect.right >= r.right &&
                                              rect.top <= r.top && rect.bottom >= r.bottom);
                    EXPECT_TRUE(covered) << "axis " << q << ": the repaint after a rescale";
                }
            }
        }
    }
}

// Tick labels never run together and never pass the window's edge: along the
// time axis of narrow tiled windows and of long packs ("0:0030:001:32:00",
// "20000:0040000:00"), up a Y axis in a low window, and the unit labels in
// their row above the Y axes. Labels that would are left out; every one
// drawn reads as one number. The diagram is drawn into a picture wider than
// its window, so that what passes the edge shows.
TEST_F(DiagramDrawingTest, LabelsStandApartAndWithinTheWindow)
{
    struct Case {
        int width, height, seconds;
    };
    const Case cases[] = {{341, 600, 200},     {341, 600, 39600}, {455, 600, 10800}, {455, 500, 1080000},
                          {630, 600, 1080000}, {630, 150, 10800}, {1000, 600, 200},  {1000, 600, 1080000}};
    const QRgb background = ColorFromRef(WindowColor()).rgb();
    const QFontMetrics metrics(GdiFont(QStringLiteral("Arial"), -9, 400));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.width << " x " << c.height << ", " << c.seconds << " s");
        Make({QVoltage, QCurrent, QCapacity});
        graph->Layout(c.width, c.height);
        // Up to 9000 mAh.
        std::vector<TAkkuDataClw> rows;
        for (int k = 0; k <= 100; ++k) {
            TAkkuDataClw row = Row(double(k) * c.seconds / 100, 8000 + 6 * k, 2000 + 20 * k);
            row.v[TAkkuDataClw::Capacity] = 90 * k;
            rows.push_back(row);
        }
        FeedAll(rows);
        QImage image(c.width + 60, c.height, QImage::Format_RGB32);
        image.fill(background);
        {
            QPainter dc(&image);
            graph->DrawFrame(dc, 1);
        }
        if (c.width == 455 && c.seconds == 1080000)
            image.save(ArtifactPath("diagram-labels-apart.png"));

        EXPECT_TRUE(kvtest::InkRuns(image, QRect(c.width, 0, 60, c.height), true, background, 1).empty())
            << "something passes the window's edge";

        // Along the time axis: each run of ink is one label, and the labels
        // that fit a wide window are all there.
        TYAxis* time = graph->GetAxis(0);
        int widest = metrics.horizontalAdvance(time->UnitLabel());
        for (int k = 0; k <= time->GetIntervals(); k += 2)
            widest = std::max(widest, metrics.horizontalAdvance(time->TickLabel(k)));
        const LRect t = time->GetRect();
        const auto timeRuns = kvtest::InkRuns(image, QRect(0, t.top + 8, image.width(), 13), true, background, 3);
        for (const auto& [first, last] : timeRuns)
            EXPECT_LE(last - first + 1, widest + 1) << "time labels run together at x " << first;
        EXPECT_GE(timeRuns.size(), 3u);
        if (c.width == 1000 && c.seconds == 200) {
            EXPECT_EQ(int(timeRuns.size()), time->GetIntervals() / 2 + 2) << "every label and the unit";
        }

        // Up each Y axis, below its unit label and left of its ticks: each
        // run of ink is one line of text.
        for (const int q : {QVoltage, QCurrent, QCapacity}) {
            TYAxis* axis = graph->GetAxis(q);
            const LRect y = axis->GetRect();
            const int top = axis->GetLabelRect().top + metrics.height() + 1;
            const auto rowRuns = kvtest::InkRuns(image, QRect(y.left, top, y.Width() - 8, y.bottom + 6 - top), false,
                                                 background, 2);
            for (const auto& [first, last] : rowRuns)
                EXPECT_LE(last - first + 1, metrics.height()) << "axis " << q << ": labels run together at y " << first;
            if (c.width >= 630) {
                EXPECT_GE(rowRuns.size(), 2u) << "axis " << q;
            }
        }

        // The unit labels above the Y axes.
        int unitWidest = 0;
        for (const int q : {QVoltage, QCurrent, QCapacity})
            unitWidest = std::max(unitWidest, metrics.horizontalAdvance(graph->GetAxis(q)->UnitLabel().trimmed()));
        const int unitTop = graph->GetAxis(QVoltage)->GetLabelRect().top;
        const auto unitRuns = kvtest::InkRuns(image, QRect(0, unitTop, graph->GetPlotRect().left, metrics.height()),
                                              true, background, 1);
        for (const auto& [first, last] : unitRuns)
            EXPECT_LE(last - first + 1, unitWidest + 1) << "unit labels run together at x " << first;
        EXPECT_FALSE(unitRuns.empty());
    }
}

// A discharge held at -1,000 mA with one record at -1,001 mA draws its flat
// line beside the current axis's "-1.000" label, not a grid line away from
// it: the labels beside the narrow axis are those of the ticks they stand at.
TEST_F(DiagramDrawingTest, AFlatDischargeLineStandsAtItsLabel)
{
    for (const int width : {630, 1000}) {
        SCOPED_TRACE(testing::Message() << "window " << width);
        Make({QVoltage, QCurrent});
        graph->Layout(width, 600);
        std::vector<TAkkuDataClw> rows;
        for (int k = 0; k < 60; ++k)
            rows.push_back(Row(10 * k, 12000 + 5 * k, k == 25 ? -1001 : -1000));
        FeedAll(rows);
        QImage image = Frame().copy(0, 0, width, 600);
        DrawBatched(image, rows, false);
        if (width == 630)
            image.save(ArtifactPath("legacy-diagram-flat-discharge-labels.png"));

        // The flat line: the rows (as wide as its pen) mostly of the
        // current's colour.
        const LRect plot = graph->GetPlotRect();
        TYAxis* current = graph->GetAxis(QCurrent);
        const QRgb colour = ColorFromRef(current->GetColor()).rgb() & 0xFFFFFF;
        int first = -1, last = -1;
        for (int y = plot.top + 1; y < plot.bottom; ++y) {
            int n = 0;
            for (int x = plot.left + 1; x < plot.right - 1; ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == colour;
            if (n > plot.Width() / 2) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        ASSERT_GE(first, 0) << "no flat line";
        ASSERT_LE(last - first, 2);
        const int line = (first + last + 1) / 2;

        // Which label stands where, as the frame draws them: the one that
        // reads -1 A ("-1.000", or "-1.0000" where the axis has room).
        kvtest::TextRecorder device;
        {
            QPainter dc(&device);
            graph->DrawFrame(dc, 1);
        }
        const LRect r = current->GetRect();
        int label = -1;
        for (int k = 0; k < device.Texts().size(); ++k) {
            const QRectF& at = device.Lines()[k];
            if (device.Texts()[k].startsWith("-1.000") && device.Texts()[k].count('0') == device.Texts()[k].size() - 3 &&
                at.right() <= r.right && at.left() >= r.left - current->GetLabelRoom())
                label = int(std::lround(at.center().y()));
        }
        ASSERT_NE(label, -1) << device.Texts().join(", ").toStdString();
        EXPECT_NEAR(label, line, 2) << device.Texts().join(", ").toStdString();

        // In the picture, the line runs out of a label's ink.
        const QRgb background = ColorFromRef(WindowColor()).rgb();
        const int top =
            current->GetLabelRect().top + QFontMetrics(GdiFont(QStringLiteral("Arial"), -9, 400)).height() + 1;
        const auto labelRows =
            kvtest::InkRuns(image, QRect(r.left, top, r.Width() - 8, r.bottom + 6 - top), false, background, 2);
        bool beside = false;
        for (const auto& [from, to] : labelRows)
            beside = beside || (from <= line && line <= to && std::abs((from + to) / 2 - line) <= 2);
        EXPECT_TRUE(beside) << "line at y " << line;
    }
}

// A pack window at its first size on a 1366x768 screen gives each Y axis
// about 29 pixels: too few for labels such as 10530 or 99000 mAh, and such
// an axis showed ticks without a single number. Every value axis carries at
// least two labels, each beside the tick of its own value.
TEST_F(DiagramDrawingTest, EveryValueAxisOfAFirstSizeWindowIsLabelled)
{
    struct Case
    {
        const char* what;
        double u0, u1, i, c0, c1;   // voltage from u0 to u1 and current in mV and mA, capacity in mAh
    };
    const Case cases[] = {
        {"25 V at 20 A", 25000, 25300, 20000, 10376, 10523},
        {"a discharge held at 2 mA", 3700, 3700, -2, -7, -7},
        {"99.999 V at 99.999 A", 99999, 99999, 99999, 99999, 99999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make({QVoltage, QCurrent, QCapacity, QTemperature});
        graph->Layout(530, 290);
        std::vector<TAkkuDataClw> rows;
        for (int k = 0; k < 60; ++k) {
            TAkkuDataClw row = Row(5 * k, c.u0 + (c.u1 - c.u0) * k / 59, c.i);
            row.v[TAkkuDataClw::Capacity] = c.c0 + (c.c1 - c.c0) * k / 59;
            row.v[TAkkuDataClw::Temperature] = 21;
            rows.push_back(row);
        }
        FeedAll(rows);
        {
            QImage image(530, 290, QImage::Format_RGB32);
            image.fill(ColorFromRef(WindowColor()));
            QPainter dc(&image);
            graph->DrawFrame(dc, 1);
            dc.end();
            image.save(ArtifactPath(QStringLiteral("legacy-first-size-axis-labels-%1.png").arg(&c - cases)));
        }
        kvtest::TextRecorder device;
        {
            QPainter dc(&device);
            graph->DrawFrame(dc, 1);
        }
        for (const int q : {QVoltage, QCurrent, QCapacity, QTemperature}) {
            TYAxis* axis = graph->GetAxis(q);
            ASSERT_NE(axis, nullptr);
            const LRect r = axis->GetRect();
            const double perLabelUnit = axis->UnitLabel().contains("[m") ? 1.0 : axis->GetDivisor();
            QStringList labels;
            for (int k = 0; k < device.Texts().size(); ++k) {
                const QRectF& line = device.Lines()[k];
                const QString& text = device.Texts()[k];
                if (text.contains('[') || line.right() > r.right || line.right() <= r.left ||
                    line.center().y() < r.top || line.center().y() > r.bottom)
                    continue;
                labels << text;
                double read = 0;
                ASSERT_TRUE(kv::ParseDoubleC(text.toStdString(), read)) << text.toStdString();
                const int y = static_cast<int>(std::lround(line.center().y()));
                // The value of the scale at the label's middle.
                const double pixel = (axis->GetScaleEnd() - axis->GetScaleStart()) / axis->GetPixelLength();
                const double there = axis->GetScaleStart() + (r.bottom - axis->GetMargin() - y) * pixel;
                EXPECT_NEAR(read * perLabelUnit, there, 2 * pixel)
                    << "axis " << q << ": \"" << text.toStdString() << "\" at y " << y;
            }
            EXPECT_GE(labels.size(), 2) << "axis " << q << " of " << r.Width() << " pixels: "
                                        << labels.join(", ").toStdString();
        }
    }
}

TEST_F(DiagramDrawingTest, CursorLinesDrawnTwiceRestoreTheImage)
{
    Make({QVoltage});
    window.infoOn = window.infoVisible = true;
    graph->SetCrosshair(true);
    const QImage before = window.image;
    graph->SetCursorPos(QPoint(400, 300));
    EXPECT_EQ(graph->GetDrawnCursorX(), 400);
    EXPECT_EQ(graph->GetDrawnCursorY(), 300);
    EXPECT_GT(DifferingPixels(before, window.image), 800);
    graph->SetCursorPos(QPoint(600, 200));
    graph->SetCursorPos(QPoint(5, 5));   // leaves the plot
    EXPECT_EQ(graph->GetDrawnCursorX(), 0);
    EXPECT_EQ(window.image, before);
    // Not drawn while the cursor-info window is hidden.
    window.infoVisible = false;
    graph->SetCursorPos(QPoint(400, 300));
    EXPECT_EQ(window.image, before);
}

TEST_F(DiagramDrawingTest, PerAxisPerRecordAndBatchedPassesGiveTheSamePixels)
{
    for (const int penWidth : {1, 2}) {
        SCOPED_TRACE(penWidth);
        for (int32_t& w : CellPenSizes)
            w = penWidth;
        Make({QVoltage, QCurrent, QCells});
        const std::vector<TAkkuDataClw> rows = Charge(4000, 7200);
        FeedAll(rows);
        const QImage frame = Frame();
        QImage perAxis = frame, perRecord = frame, batchedAxis = frame, batchedRecord = frame;
        DrawPerAxis(perAxis, rows);
        DrawPerRecord(perRecord, rows);
        DrawBatched(batchedAxis, rows, false);
        DrawBatched(batchedRecord, rows, true);
        EXPECT_GT(DifferingPixels(frame, perAxis), 5000);
        EXPECT_EQ(DifferingPixels(perAxis, perRecord), 0);
        EXPECT_EQ(DifferingPixels(perAxis, batchedAxis), 0);
        EXPECT_EQ(DifferingPixels(perRecord, batchedRecord), 0);
        if (penWidth == 1)
            perAxis.save(ArtifactPath("curves.png"));
    }
}

TEST_F(DiagramDrawingTest, CrossingCurvesDarken)
{
    Make({QVoltage, QCurrent});
    const std::vector<TAkkuDataClw> rows{Row(0, 3000, 5000), Row(3600, 5000, 3000)};
    FeedAll(rows);
    graph->GetAxis(QCurrent)->SetDisplayRange(3000, 5000);
    graph->GetAxis(QCurrent)->SetRangeMode(AxisUser);
    graph->GetAxis(QVoltage)->SetDisplayRange(3000, 5000);
    graph->GetAxis(QVoltage)->SetRangeMode(AxisUser);
    QImage image = Frame();
    DrawPerRecord(image, rows);
    // Blue AND red is black where the two lines meet.
    const COLORREF blue = graph->GetAxis(QVoltage)->GetColor(), red = graph->GetAxis(QCurrent)->GetColor();
    ASSERT_EQ(blue & red, 0u);
    const LRect plot = graph->GetPlotRect();
    const LRect middle{plot.left + plot.Width() / 2 - 10, plot.top + 10, plot.left + plot.Width() / 2 + 10,
                       plot.bottom - 10};
    EXPECT_GT(Count(image, 0x000000, middle), 0);
    EXPECT_GT(Count(image, blue, middle), 0);
    EXPECT_GT(Count(image, red, middle), 0);
}

TEST_F(DiagramDrawingTest, AnAppendedSegmentEqualsTheFullRepaint)
{
    Make({QVoltage, QCurrent, QCells});
    const std::vector<TAkkuDataClw> rows = Charge(600, 3600);
    FeedAll(rows);
    const QImage frame = Frame();
    QImage incremental = frame;
    DrawBatched(incremental, std::vector<TAkkuDataClw>(rows.begin(), rows.end() - 1), false);
    DrawPerRecord(incremental, rows, static_cast<int>(rows.size()) - 1);
    QImage full = frame;
    DrawBatched(full, rows, false);
    EXPECT_EQ(DifferingPixels(incremental, full), 0);
}

TEST_F(DiagramDrawingTest, NothingIsDrawnWhileARescaleOrTheFifoHoldsIt)
{
    Make({QVoltage});
    std::vector<TAkkuDataClw> rows{Row(0, 3000, 0), Row(60, 3100, 0)};
    FeedAll(rows);
    QImage image = Frame();
    graph->TakeSample(Row(120, 9000, 0));
    graph->CheckRescale();
    ASSERT_FALSE(graph->CanDrawIncrementally());
    const QImage before = image;
    {
        QPainter dc(&image);
        EXPECT_FALSE(graph->DrawRecord(dc, rows[1], 2, true, 1));
    }
    EXPECT_EQ(image, before);
    image = Frame();
    EXPECT_TRUE(graph->CanDrawIncrementally());

    PresetFlags[FlagFifoHigh] = 1;
    QImage held = image;
    {
        QPainter dc(&held);
        EXPECT_FALSE(graph->DrawRecord(dc, rows[0], 1, true, 1));
    }
    EXPECT_EQ(held, image);
    // A full repaint draws the curves all the same.
    DrawBatched(held, rows, false);
    EXPECT_GT(DifferingPixels(held, image), 0);
}

} // namespace
