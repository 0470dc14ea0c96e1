// The diagram model: axes, layout, feeding and what it draws.

#include "AkkuGraph.h"
#include "CNumber.h"
#include "DiagramTestHost.h"
#include "MenuLetters.h"
#include "PackGlobals.h"
#include "TestSupport.h"
#include "TextRecorder.h"
#include "UiServices.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <cstring>
#include <random>

namespace {

using Row = std::array<double, CAkkuDataClw::ColumnCount>;

Row MakeRow(double t, double u, double i, double temp = NoValueMarkerD, std::initializer_list<double> cells = {})
{
    CAkkuDataClw clw;
    Row row;
    std::copy(clw.col, clw.col + CAkkuDataClw::ColumnCount, row.begin());
    row[0] = t;
    row[1] = u;
    row[2] = i;
    row[3] = u * i / 1000;
    row[6] = temp;
    int k = 0;
    for (double c : cells)
        row[11 + k++] = c;
    return row;
}

struct GraphFixture
{
    GraphFixture(std::initializer_list<int> quantities, int pack = 1, int cx = 1058, int cy = 768)
        : units(BuildDiagramUnits(SelectionOf(quantities), false, false)), graph(&host, &units, pack, 0)
    {
        host.graph = &graph;
        graph.Layout(cx, cy);
    }
    void Feed(const std::vector<Row>& rows)
    {
        for (size_t r = 0; r < rows.size(); ++r) {
            graph.FeedRow(int(r), rows[r].data());
            graph.UpdateFitAxes();
        }
    }
    // Frame and every row the way an incremental view draws them (records
    // numbered from 1, so the second one draws the first segment).
    QImage DrawByRecords(const std::vector<Row>& rows)
    {
        QImage image = WhiteImage();
        QPainter p(&image);
        graph.DrawFrame(p, true);
        for (size_t r = 0; r < rows.size(); ++r)
            graph.DrawRecord(&p, rows[r].data(), int(r) + 1, true, 1, 0);
        return image;
    }
    QImage DrawAll(const std::vector<Row>& rows)
    {
        QImage image = WhiteImage();
        QPainter p(&image);
        graph.DrawFrame(p, true);
        graph.DrawAllRecords(p, int(rows.size()), [&rows](int r) { return rows[size_t(r)].data(); });
        return image;
    }
    QPoint PointOf(int axis, double t, double v)
    {
        int x = 0, y = 0, dummy = 0;
        graph.GetAxis(0)->ValueToPixels(t, t, x, dummy);
        graph.GetAxis(axis)->ValueToPixels(v, v, y, dummy);
        return QPoint(graph.GetPlotRect().left + x, graph.GetPlotRect().bottom - y);
    }
    void SetManual(int axis, double low, double high)
    {
        graph.SetSelectedAxis(axis);
        host.minMax = true;
        host.minMaxLow = low;
        host.minMaxHigh = high;
        graph.OnCommand(ID_AXIS_MINMAX);
        host.minMax = false;
    }

    TestHost host;
    std::vector<CYAxisUnit> units;
    CAkkuGraph graph;
};

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Pixels inside the plot that are not white: a pixel comparison means
// something only when curves were drawn.
int ColouredPixels(const QImage& image, const LRect& plot)
{
    int coloured = 0;
    for (int y = plot.top + 1; y < plot.bottom; ++y)
        for (int x = plot.left + 1; x < plot.right - 1; ++x)
            coloured += image.pixel(x, y) != qRgb(255, 255, 255);
    return coloured;
}

} // namespace

TEST(DiagramLayout, PrintSizeWithFourAxes)
{
    GraphFixture f({1, 2, 4, 6});
    const int expected[][2] = {{0, 61}, {61, 101}, {101, 141}, {141, 181}};
    int k = 0;
    for (int slot : {1, 2, 4, 6}) {
        const LRect& r = f.graph.GetAxis(slot)->GetRect();
        EXPECT_EQ(r.left, expected[k][0]) << slot;
        EXPECT_EQ(r.right, expected[k][1]) << slot;
        EXPECT_EQ(r.top, 103);
        EXPECT_EQ(r.bottom, 686);
        ++k;
    }
    EXPECT_EQ(f.graph.GetAxis(0)->GetRect(), (LRect{181, 686, 1004, 727}));
    EXPECT_EQ(f.graph.GetPlotRect(), (LRect{181, 103, 1004, 686}));
    EXPECT_EQ(f.graph.textOffset, 8);
    EXPECT_EQ(f.graph.textSideMarginLeft, 12);
}

TEST(DiagramLayout, OtherSizesHiddenAxesAndAMinimisedWindow)
{
    GraphFixture f({1, 2}, 1, 800, 600);
    EXPECT_EQ(f.graph.GetAxis(1)->GetRect(), (LRect{0, 83, 56, 534}));
    EXPECT_EQ(f.graph.GetAxis(2)->GetRect(), (LRect{56, 83, 96, 534}));
    EXPECT_EQ(f.graph.GetAxis(0)->GetRect(), (LRect{96, 534, 759, 567}));
    EXPECT_EQ(f.graph.GetPlotRect(), (LRect{96, 83, 759, 534}));

    // A hidden axis takes no width; the plot moves left.
    f.graph.GetAxis(1)->SetVisible(false);
    f.graph.Layout(800, 600);
    EXPECT_EQ(f.graph.GetAxis(1)->GetRect(), (LRect{16, 83, 16, 534}));
    EXPECT_EQ(f.graph.GetAxis(2)->GetRect(), (LRect{0, 83, 56, 534}));
    EXPECT_EQ(f.graph.GetPlotRect().left, 56);

    // A wide window keeps the axis width at 40.
    f.graph.Layout(2000, 768);
    EXPECT_DOUBLE_EQ(f.graph.yAxisWidth, 40);

    // Zero size: nothing divides by a zero axis length and drawing still works.
    GraphFixture z({1, 2, 9});
    z.graph.Layout(0, 0);
    std::vector<Row> rows = {MakeRow(0, 12000, 1000, 20, {3000, 3100}), MakeRow(1, 12100, 1100, 21, {3010, 3110})};
    z.Feed(rows);
    EXPECT_EQ(z.graph.GetAxis(1)->GetAxisLength(), 0);
    QImage image = WhiteImage(10, 10);
    QPainter p(&image);
    z.graph.DrawFrame(p, false);
    for (size_t r = 0; r < rows.size(); ++r)
        z.graph.DrawRecord(&p, rows[r].data(), int(r), true, 1, 0);
}

TEST(DiagramAxes, ColoursPensAndNames)
{
    GraphFixture f({1, 2, 15});
    EXPECT_EQ(f.graph.GetAxis(1)->GetColor(), 0xFF0000u);   // Voltage blue
    EXPECT_EQ(f.graph.GetAxis(2)->GetColor(), 0x0000FFu);   // Current red
    EXPECT_EQ(f.graph.GetAxis(1)->GetPenWidth(), 2);
    EXPECT_EQ(f.graph.GetAxis(2)->GetPenWidth(), 2);
    EXPECT_EQ(f.graph.GetAxis(0)->GetName(), "Time Axis");
    EXPECT_EQ(f.graph.GetAxis(1)->GetName(), "Axis Y");
    EXPECT_EQ(f.graph.GetAxis(3), nullptr);
    EXPECT_EQ(f.graph.GetAxis(99), nullptr);

    // Colour by creation order: the third shown quantity takes the third Y colour.
    std::vector<CYAxisUnit> units = BuildDiagramUnits(SelectionOf({1, 2, 4}), false, false);
    TestHost host;
    CAkkuGraph byOrder(&host, &units, 1, 1);
    EXPECT_EQ(byOrder.GetAxis(4)->GetColor(), DiagramCurveColors[3]);
}

TEST(DiagramAxes, AGrownUnitListGetsAxesWithUsablePens)
{
    // A unit list longer than the 21 quantities: the extra axes take the 21
    // curve pen sizes from their start again. Axis 21 takes the 21st width
    // (the table's first again), axes 22 to 24 the first three: 2, 2, 2, 1.
    std::vector<CYAxisUnit> units = BuildDiagramUnits(SelectionOf({1}), false, false);
    for (int k = 0; k < 4; ++k)
        units.push_back(units[1]);
    TestHost host;
    CAkkuGraph graph(&host, &units, 1, 0);
    const int widths[] = {2, 2, 2, 1};
    for (int i = 21; i < 25; ++i) {
        ASSERT_NE(graph.GetAxis(i), nullptr) << i;
        EXPECT_EQ(graph.GetAxis(i)->GetPenWidth(), widths[i - 21]) << i;
    }
}

TEST(DiagramFeeding, CellThresholdAndTemperatureWindow)
{
    GraphFixture f({1, 6, 9});
    f.Feed({MakeRow(0, 12000, 0, 25, {3000, 3100}), MakeRow(1, 12000, 0, 204, {100, 3200}),
            MakeRow(2, 12000, 0, -50, {3050, 3150})});
    CYAxis* temp = f.graph.GetAxis(6);
    CYAxis* cells = f.graph.GetAxis(9);
    EXPECT_DOUBLE_EQ(temp->GetMinimumSeen(), 25);
    EXPECT_DOUBLE_EQ(temp->GetMaximumSeen(), 25);
    EXPECT_DOUBLE_EQ(cells->GetMinimumSeen(), 3000);   // 100 mV lies below 250
    f.graph.FeedRow(3, MakeRow(3, 12000, 0, 203.9, {-5}).data());
    EXPECT_DOUBLE_EQ(temp->GetMaximumSeen(), 203.9);
    EXPECT_DOUBLE_EQ(cells->GetMinimumSeen(), -5);
    EXPECT_EQ(f.graph.GetAxisColumn(9), 11);
    EXPECT_EQ(f.graph.GetAxisColumn(6), 6);
}

TEST(DiagramDrawing, CurvesLieWhereTheMappingPutsThemAndCrossingsDarken)
{
    GraphFixture f({1, 2});
    std::vector<Row> rows;
    for (int r = 0; r < 5; ++r)
        rows.push_back(MakeRow(r * 100, 1000 + 2000 * r, 9000 - 2000 * r));
    f.Feed(rows);
    f.SetManual(1, 0, 10000);
    f.SetManual(2, 0, 10000);
    const QImage image = f.DrawByRecords(rows);

    const QRgb blue = Rgb(0xFF0000), red = Rgb(0x0000FF);
    for (int r : {1, 3}) {
        EXPECT_EQ(image.pixel(f.PointOf(1, rows[r][0], rows[r][1])), blue) << r;
        EXPECT_EQ(image.pixel(f.PointOf(2, rows[r][0], rows[r][2])), red) << r;
    }
    // Both curves pass the middle row's point: blue AND red is black.
    const QPoint cross = f.PointOf(1, 200, 5000);
    ASSERT_EQ(cross, f.PointOf(2, 200, 5000));
    EXPECT_EQ(image.pixel(cross), qRgb(0, 0, 0));
    // Nothing was drawn to the right of the last row inside the plot.
    const QPoint last = f.PointOf(1, 400, 9000);
    EXPECT_EQ(image.pixel(last + QPoint(5, 0)), qRgb(255, 255, 255));
}

TEST(DiagramDrawing, BackwardTimeDrawsNoSegmentButMovesTheStart)
{
    GraphFixture f({1});
    std::vector<Row> rows = {MakeRow(0, 1000, 0), MakeRow(200, 9000, 0), MakeRow(100, 1000, 0),
                             MakeRow(300, 1000, 0)};
    f.Feed(rows);
    f.SetManual(1, 0, 10000);
    const QImage image = f.DrawByRecords(rows);
    const QRgb white = qRgb(255, 255, 255), blue = Rgb(0xFF0000);
    // The segment 100 -> 300 at 1 V exists, the backward one 200 -> 100 does not.
    EXPECT_EQ(image.pixel(f.PointOf(1, 250, 1000)), blue);
    EXPECT_EQ(image.pixel(f.PointOf(1, 150, 5000)), white);
}

TEST(DiagramDrawing, DrawModeSkipsPointsCloserThanItsValue)
{
    GraphFixture f({1});
    f.graph.SetDrawMode(2);
    // Rows one pixel apart; row 1 is a spike that must be skipped (row 0
    // starts the curve, row 1 lies one pixel from it, row 2 two).
    std::vector<Row> rows;
    for (int r = 0; r < 5; ++r)
        rows.push_back(MakeRow(r, 5000, 0));
    rows[1][1] = 9000;
    f.Feed(rows);
    f.SetManual(1, 0, 10000);
    f.SetManual(0, 0, 1000);   // the time axis in ticks
    CYAxis* time = f.graph.GetAxis(0);
    // Find times whose pixels lie exactly one apart.
    std::vector<double> times;
    int last = -1000, dummy;
    for (double t = 0; times.size() < 5 && t < 1000; t += 0.25) {
        int x;
        time->ValueToPixels(t, t, x, dummy);
        if (times.empty() || x == last + 1) {
            times.push_back(t);
            last = x;
        }
    }
    ASSERT_EQ(times.size(), 5u);
    for (int r = 0; r < 5; ++r)
        rows[r][0] = times[r];
    const QImage image = f.DrawByRecords(rows);
    EXPECT_EQ(image.pixel(f.PointOf(1, times[1], 9000)), qRgb(255, 255, 255));
    // Rows 2 and 4 are drawn, each from the last drawn row.
    EXPECT_EQ(image.pixel(f.PointOf(1, times[1], 5000)), Rgb(0xFF0000));
    EXPECT_EQ(image.pixel(f.PointOf(1, times[3], 5000)), Rgb(0xFF0000));
}

TEST(DiagramDrawing, FullRepaintEqualsRecordByRecordDrawing)
{
    GraphFixture f({1, 2, 6, 9});
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-30, 30);
    std::vector<Row> rows;
    for (int r = 0; r < 10000; ++r) {
        Row row = MakeRow(r, 12000 + 3000 * std::sin(r / 900.0) + noise(rng), 2000 + noise(rng) * 10,
                          25 + r / 2000);
        for (int c = 0; c < 14; ++c)
            row[11 + c] = 3000 + 40 * c + 300 * std::sin(r / (300.0 + 20 * c)) + noise(rng);
        if (r % 997 == 5)
            row[1] = NoValueMarkerD;   // gaps
        rows.push_back(row);
    }
    f.Feed(rows);
    const QImage incremental = f.DrawByRecords(rows);
    const QImage full = f.DrawAll(rows);
    EXPECT_EQ(full, incremental);
    // The comparison means something only when curves were drawn.
    EXPECT_GT(ColouredPixels(full, f.graph.GetPlotRect()), 20000);
}

// Long packs put hundreds of records into one pixel column: the lowest and
// highest value of a column, and whether all of its values make a point,
// must come out as record-by-record drawing finds them, also where a column
// holds values without a point, NaN, infinities or the same value with both
// signs of zero.
TEST(DiagramDrawing, FullRepaintEqualsRecordByRecordDrawingWithHundredsOfRecordsPerColumn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    GraphFixture f({1, 2, 6, 9}, 1, 420, 300);
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> noise(-60, 60);
    std::uniform_int_distribution<int> pick(0, 400);
    std::vector<Row> rows;
    for (int r = 0; r < 60000; ++r) {
        Row row = MakeRow(r, 12000 + 3000 * std::sin(r / 7000.0) + noise(rng), 2000 + noise(rng) * 10,
                          25 + (r / 9000) % 7);
        for (int c = 0; c < 14; ++c)
            row[size_t(11 + c)] = 3000 + 40 * c + 300 * std::sin(r / (2500.0 + 90 * c)) + noise(rng);
        // The first half keeps every value; the second has gaps of every kind.
        if (r >= 30000) {
            switch (pick(rng)) {
            case 0: row[1] = NoValueMarkerD; break;
            case 1: row[12] = nan; break;
            case 2: row[13] = inf; break;
            case 3: row[2] = -inf; break;
            case 4: row[14] = NoValueMarkerD - 5; break;
            default: break;
            }
        }
        if (r >= 20000 && r < 20800)
            row[2] = (r % 2) ? 0.0 : -0.0;
        rows.push_back(row);
    }
    f.Feed(rows);
    const QImage full = f.DrawAll(rows);
    EXPECT_EQ(full, f.DrawByRecords(rows));
    EXPECT_GT(ColouredPixels(full, f.graph.GetPlotRect()), 5000);
}

// The full repaint draws from a few values per pixel column; every shape of
// pack must still give exactly the pixels of record-by-record drawing.
TEST(DiagramDrawing, FullRepaintEqualsRecordByRecordDrawingForEveryShapeOfPack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int records;
        // The row of record r, given a random source.
        std::function<Row(int, std::mt19937&)> row;
        std::function<void(GraphFixture&)> setup;
        // A highlighted cell: the full repaint draws it over every other curve.
        int highlight = -1;
    };
    auto wave = [](int r, std::mt19937& rng, double t) {
        std::uniform_real_distribution<double> noise(-40, 40);
        Row row = MakeRow(t, 12000 + 3000 * std::sin(r / 700.0) + noise(rng), 2000 + noise(rng) * 10,
                          25 + (r / 1500) % 20);
        for (int c = 0; c < 14; ++c)
            row[size_t(11 + c)] = 3000 + 40 * c + 300 * std::sin(r / (250.0 + 20 * c)) + noise(rng);
        return row;
    };
    const std::vector<Case> cases = {
        {"values and times missing here and there, NaN and infinities", 12000,
         [&](int r, std::mt19937& rng) {
             Row row = wave(r, rng, r);
             std::uniform_int_distribution<int> pick(0, 60);
             switch (pick(rng)) {
             case 0: row[1] = NoValueMarkerD; break;
             case 1: row[12] = NoValueMarkerD; break;
             case 2: row[0] = NoValueMarkerD; break;   // no time: the record is not drawn
             case 3: row[2] = nan; break;
             case 4: row[13] = inf; break;
             case 5: row[14] = -inf; break;
             case 6: row[0] = nan; break;
             default: break;
             }
             if (r >= 4000 && r < 4300)
                 row[1] = NoValueMarkerD;   // a long gap
             return row;
         },
         nullptr},
        {"time going back, also into columns drawn before", 9000,
         [&](int r, std::mt19937& rng) {
             const double t = r < 3000 ? r : (r < 4500 ? r - 2500 : r - 1000);
             return wave(r, rng, t);
         },
         nullptr},
        {"values beyond the shown scales, on both sides and across", 9000,
         [&](int r, std::mt19937& rng) { return wave(r, rng, r); },
         [](GraphFixture& f) {
             f.SetManual(1, 11000, 13000);
             f.SetManual(2, 1900, 2100);
             f.SetManual(9, 3100, 3300);
         }},
        {"fewer records than pixel columns, the first without a time", 300,
         [&](int r, std::mt19937& rng) {
             Row row = wave(r * 40, rng, r);
             if (r == 1)
                 row[0] = NoValueMarkerD;
             return row;
         },
         nullptr},
        {"every record in one pixel column", 2000,
         [&](int r, std::mt19937& rng) { return wave(r, rng, 100 + (r % 2) * 1e-9); }, nullptr},
        {"a highlighted cell is drawn over the others", 8000,
         [&](int r, std::mt19937& rng) { return wave(r, rng, r); }, nullptr, 3},
        {"drawing mode 2 skips records", 8000,
         [&](int r, std::mt19937& rng) {
             Row row = wave(r, rng, r);
             if (r % 50 == 7)
                 row[11] = NoValueMarkerD;
             return row;
         },
         [](GraphFixture& f) { f.graph.SetDrawMode(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphFixture f({1, 2, 6, 9});
        f.graph.SetDrawMode(0);
        std::mt19937 rng(11);
        std::vector<Row> rows;
        for (int r = 0; r < c.records; ++r)
            rows.push_back(c.row(r, rng));
        f.Feed(rows);
        if (c.setup)
            c.setup(f);
        f.graph.SetHighlight(c.highlight);
        const QImage full = f.DrawAll(rows);
        QImage byRecords = f.DrawByRecords(rows);
        if (c.highlight >= 0) {
            // Record by record the highlighted cell lies on top only where no
            // later segment crossed it; drawn once more, alone, it lies on top.
            QPainter p(&byRecords);
            p.setPen(QPen(ColorFromRef(f.graph.GetCellColor(c.highlight)), f.graph.GetCellPenSize(c.highlight)));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            for (size_t r = 0; r < rows.size(); ++r)
                f.graph.DrawRecord(&p, rows[r].data(), int(r) + 1, false, 9, c.highlight);
        }
        EXPECT_EQ(full, byRecords);
        EXPECT_GT(ColouredPixels(full, f.graph.GetPlotRect()), 500);

        // One curve at a time with the pen the caller selected, as the view draws them.
        for (const auto& [axis, value] : {std::pair{1, 0}, std::pair{9, 3}}) {
            auto draw = [&, axis = axis, value = value](bool full) {
                QImage image = WhiteImage();
                QPainter p(&image);
                p.setPen(QPen(ColorFromRef(0x0080FF), 2));
                p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                if (full)
                    f.graph.DrawAllRecords(p, int(rows.size()), [&rows](int r) { return rows[size_t(r)].data(); },
                                           axis, value);
                else
                    for (size_t r = 0; r < rows.size(); ++r)
                        f.graph.DrawRecord(&p, rows[r].data(), int(r) + 1, false, axis, value);
                return image;
            };
            EXPECT_EQ(draw(true), draw(false)) << "axis " << axis << ", value " << value;
        }
    }
}

TEST(DiagramDrawing, AFullRepaintDrawsTheFirstSegmentOfEveryCurve)
{
    // A pack of two records: its curves are the segment between them.
    GraphFixture f({1, 2});
    std::vector<Row> rows = {MakeRow(0, 2000, 8000), MakeRow(100, 8000, 2000)};
    f.Feed(rows);
    f.SetManual(1, 0, 10000);
    f.SetManual(2, 0, 10000);
    const QImage full = f.DrawAll(rows);
    EXPECT_EQ(full.pixel(f.PointOf(1, 50, 5000)), qRgb(0, 0, 0)) << "blue and red cross at the middle";
    EXPECT_EQ(full.pixel(f.PointOf(1, 25, 3500)), Rgb(0xFF0000));
    EXPECT_EQ(full.pixel(f.PointOf(2, 25, 6500)), Rgb(0x0000FF));
    EXPECT_EQ(full, f.DrawByRecords(rows));
}

TEST(DiagramDrawing, OneCurveAtATimeTakesThePenTheCallerSelected)
{
    // A cell curve drawn alone: its cell's colour and width, not the axis's.
    GraphFixture f({9});
    std::vector<Row> rows = {MakeRow(0, 0, 0, NoValueMarkerD, {3000, 3500}),
                             MakeRow(100, 0, 0, NoValueMarkerD, {3000, 3500})};
    f.Feed(rows);
    const QRgb cell = Rgb(0x00D0D0), white = qRgb(255, 255, 255);
    auto draw = [&](bool batched) {
        QImage image = WhiteImage();
        QPainter p(&image);
        f.graph.DrawFrame(p, true);
        p.setPen(QPen(ColorFromRef(0x00D0D0), 2));
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        if (batched)
            f.graph.DrawAllRecords(p, 2, [&rows](int r) { return rows[size_t(r)].data(); }, 9, 1);
        else
            for (int r = 0; r < 2; ++r)
                f.graph.DrawRecord(&p, rows[size_t(r)].data(), r + 1, false, 9, 1);
        return image;
    };
    for (bool batched : {false, true}) {
        const QImage image = draw(batched);
        const QPoint mid = f.PointOf(9, 50, 3500);
        EXPECT_EQ(image.pixel(mid), cell) << batched;
        // Two pixels wide: the line covers one of the rows next to it.
        EXPECT_TRUE(image.pixel(mid + QPoint(0, -1)) == cell || image.pixel(mid + QPoint(0, 1)) == cell) << batched;
        EXPECT_EQ(image.pixel(f.PointOf(9, 50, 3000)), white) << "only the chosen cell, " << batched;
        EXPECT_EQ(image.pixel(f.PointOf(9, 0, 3500)), cell) << "the start point in the curve's colour";
    }
}

TEST(DiagramDrawing, NothingDrawnWhileRescaleIsPendingOrTheRingIsHigh)
{
    GraphFixture f({1});
    std::vector<Row> rows = {MakeRow(0, 1000, 0), MakeRow(10, 2000, 0)};
    f.graph.FeedRow(0, rows[0].data());
    EXPECT_TRUE(f.graph.UpdateFitAxes());
    EXPECT_TRUE(f.graph.IsFullRedrawPending());
    QImage image = WhiteImage();
    QPainter p(&image);
    EXPECT_EQ(f.graph.DrawRecord(&p, rows[0].data(), 0, true, 1, 0), 0);
    f.graph.DrawFrame(p, true);
    EXPECT_FALSE(f.graph.IsFullRedrawPending());
    RingHighFlag = 1;
    EXPECT_EQ(f.graph.DrawRecord(&p, rows[0].data(), 0, true, 1, 0), 0);
    RingHighFlag = 0;
    EXPECT_EQ(f.graph.DrawRecord(&p, rows[0].data(), 0, true, 1, 0), 1);
    EXPECT_EQ(f.graph.DrawRecord(&p, rows[1].data(), 1, true, 0, 0), 0);   // axis index 0
    EXPECT_EQ(f.graph.DrawRecord(nullptr, rows[1].data(), 1, true, 1, 0), 0);
}

TEST(DiagramDrawing, DamagedValuesStayInsideThePlot)
{
    GraphFixture f({1, 2});
    std::vector<Row> rows = {MakeRow(0, 12000, 1000), MakeRow(1, 2147483647.0, -2147483646.0),
                             MakeRow(2, 12000, 1000), MakeRow(3, 1e300, 1000)};
    f.Feed({rows[0], rows[2]});
    const QImage image = f.DrawByRecords(rows);
    const LRect plot = f.graph.GetPlotRect();
    // Curve pixels above the plot would be non-white outside the frame.
    for (int x = plot.left + 1; x < plot.right - 1; ++x)
        ASSERT_EQ(image.pixel(x, plot.top - 5), qRgb(255, 255, 255)) << x;
}

TEST(DiagramCursor, NotXorLinesVanishOnTheSecondDrawing)
{
    GraphFixture f({1, 2});
    std::vector<Row> rows = {MakeRow(0, 12000, 1000), MakeRow(100, 14000, 1500)};
    f.Feed(rows);
    QImage image = f.DrawByRecords(rows);
    const QImage before = image.copy();
    QPainter p(&image);
    const LRect plot = f.graph.GetPlotRect();
    f.graph.TrackCursor(&p, QPoint(plot.left + 100, plot.top + 50));
    EXPECT_EQ(f.graph.GetCursorX(), plot.left + 100);
    EXPECT_NE(image, before);
    f.graph.TrackCursor(&p, QPoint(plot.left + 300, plot.top + 200));
    // With the horizontal line as well.
    EXPECT_EQ(f.graph.OnLButtonDblClk(QPoint(plot.left + 5, plot.top + 5)), 0);
    EXPECT_TRUE(f.graph.GetHorizontalCursor());
    f.graph.TrackCursor(&p, QPoint(plot.left + 200, plot.top + 100));
    EXPECT_EQ(f.graph.GetCursorY(), plot.top + 100);
    // Leaving the plot removes every line: the image is as before, byte for byte.
    f.graph.TrackCursor(&p, QPoint(2, 2));
    p.end();
    EXPECT_EQ(f.graph.GetCursorX(), 0);
    ASSERT_EQ(image.sizeInBytes(), before.sizeInBytes());
    EXPECT_EQ(std::memcmp(image.constBits(), before.constBits(), size_t(image.sizeInBytes())), 0);
}

TEST(DiagramCursor, LinesStopShortOfTheFrame)
{
    // Like the window library's lines, the cursor lines leave out their end
    // point: the top and right sides of the frame stay as they are.
    GraphFixture f({1, 2});
    QImage image = WhiteImage();
    QPainter p(&image);
    f.graph.DrawFrame(p, true);
    f.graph.OnLButtonDblClk(QPoint(f.graph.GetPlotRect().left + 5, f.graph.GetPlotRect().top + 5));
    const LRect plot = f.graph.GetPlotRect();
    const QPoint mouse(plot.left + 100, plot.top + 50);
    f.graph.TrackCursor(&p, mouse);
    p.end();
    const QRgb frame = Rgb(0x010101);
    EXPECT_EQ(image.pixel(mouse.x(), plot.top), frame);
    EXPECT_EQ(image.pixel(plot.right, mouse.y()), frame);
    EXPECT_NE(image.pixel(mouse.x(), plot.top + 1), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(plot.right - 1, mouse.y()), qRgb(255, 255, 255));
}

TEST(DiagramFrame, ClosedBoxWithOnlyTheTimeAxis)
{
    GraphFixture f({});
    ASSERT_NE(f.graph.GetAxis(0), nullptr);
    QImage image = WhiteImage();
    QPainter p(&image);
    f.graph.DrawFrame(p, false);
    p.end();
    const LRect plot = f.graph.GetPlotRect();
    const QRgb frame = Rgb(0x010101);
    const int midY = (plot.top + plot.bottom) / 2, midX = (plot.left + plot.right) / 2;
    EXPECT_EQ(image.pixel(plot.left - 1, midY), frame);
    EXPECT_EQ(image.pixel(plot.right, midY), frame);
    EXPECT_EQ(image.pixel(midX, plot.top), frame);
}

// A tick label is whole or not drawn at all. In a narrow window (three or
// four windows tiled side by side at 1366 pixels, or one of 630) the labels of a
// Y axis may need more room than the axis has; drawn anyway, they ran off the
// window's left edge or under the axis to their left, which cut off their
// first digits ("16" for 26.16, "03.76" for 103.76). The diagram is drawn 60
// pixels in from the picture's left edge, so that what would run off the
// window shows.
TEST(DiagramFrame, AxisLabelsAreWholeOrNotDrawn)
{
    constexpr int off = 60;
    // A pixel of text in colour c: c blended into the white background.
    auto inkOf = [](QRgb p, COLORREF c) {
        const int want[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        const int have[3] = {qRed(p), qGreen(p), qBlue(p)};
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (255 - want[i] > 255 - want[k])
                k = i;
        const double t = double(255 - have[k]) / (255 - want[k]);
        if (t < 0.3)
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(have[i] - (255 - t * (255 - want[i]))) > 40)
                return false;
        return true;
    };
    for (int cx : {341, 455, 630, 1058}) {
        // Voltage 26.16 .. 25.88 V, current about 103.7 A, capacity above 10,000 mAh.
        GraphFixture f({1, 2, 4}, 1, cx, 600);
        std::vector<Row> rows;
        for (int r = 0; r < 50; ++r) {
            Row row = MakeRow(r, 26160 - r * 280 / 49, 103600 + 6 * r);
            row[4] = 10376 + 3 * r;
            rows.push_back(row);
        }
        f.Feed(rows);
        QImage image = WhiteImage(cx + off, 600);
        QPainter p(&image);
        p.translate(off, 0);
        f.graph.DrawFrame(p, false);
        p.end();
        if (cx == 455)
            image.save(kvtest::ArtifactPath(QStringLiteral("diagram-narrow-axis-labels.png")));
        for (int slot : {1, 2, 4}) {
            const CYAxis* axis = f.graph.GetAxis(slot);
            ASSERT_NE(axis, nullptr);
            const LRect r = axis->GetRect();
            int outside = 0, inside = 0;
            // An axis with room for no label at all may reach over the ticks
            // of the axis to its left (covering them), short of its labels;
            // the first axis starts at the window's edge.
            const int reach = r.left > 0 ? 5 : 0;
            // The rows of the tick labels, below the unit label.
            for (int y = axis->GetUnitLabelRect().bottom + 1; y <= r.bottom; ++y) {
                for (int x = 0; x < off + r.right; ++x)
                    (x < off + r.left - reach ? outside : inside) += inkOf(image.pixel(x, y), axis->GetColor());
            }
            EXPECT_EQ(outside, 0) << "window " << cx << ", axis " << slot << ": labels left of their axis";
            if (cx == 1058) {
                EXPECT_GT(inside, 200) << "axis " << slot << ": labels that fit are drawn";
            }
        }
    }
}

// Tick labels never run together and never pass the window's edge: along the
// time axis of narrow tiled windows and of long packs ("0:0030:001:32:00",
// "20000:0040000:00"), up a Y axis in a low window, and the unit labels in
// their row above the Y axes ("[A[mAh]"). Labels that would are left out;
// every one drawn reads as one number. The diagram is drawn into a picture
// wider than its window, so that what passes the edge shows.
TEST(DiagramFrame, LabelsStandApartAndWithinTheWindow)
{
    struct Case
    {
        int cx, cy, seconds;
    };
    const Case cases[] = {{341, 600, 200},     {341, 600, 39600},   {455, 600, 10800}, {455, 500, 1080000},
                          {630, 600, 1080000}, {630, 150, 10800},   {1058, 768, 200},  {1058, 768, 1080000}};
    // The axes' font.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setStyleHint(QFont::SansSerif);
    const QFontMetrics metrics(font);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.cx << " x " << c.cy << ", " << c.seconds << " s");
        // Voltage, current and a capacity of up to 9000 mAh.
        GraphFixture f({1, 2, 4}, 1, c.cx, c.cy);
        std::vector<Row> rows;
        for (int r = 0; r <= 100; ++r) {
            Row row = MakeRow(double(r) * c.seconds / 100, 8000 + 6 * r, 2000 + 20 * r);
            row[4] = 90 * r;
            rows.push_back(row);
        }
        f.Feed(rows);
        QImage image = WhiteImage(c.cx + 60, c.cy);
        QPainter p(&image);
        f.graph.DrawFrame(p, false);
        p.end();
        if (c.cx == 455 && c.seconds == 1080000)
            image.save(kvtest::ArtifactPath(QStringLiteral("diagram-labels-apart.png")));

        EXPECT_TRUE(kvtest::InkRuns(image, QRect(c.cx, 0, 60, c.cy), true, qRgb(255, 255, 255), 1).empty())
            << "something passes the window's edge";

        // Along the time axis: each run of ink is one label, and the labels
        // that fit a wide window are all there.
        CYAxis* time = f.graph.GetAxis(0);
        int widest = metrics.horizontalAdvance(time->UnitLabel());
        for (int i = 0; i <= time->GetTickCount(); i += 2)
            widest = std::max(widest, metrics.horizontalAdvance(time->TickLabel(i)));
        const LRect t = time->GetRect();
        const auto timeRuns = kvtest::InkRuns(image, QRect(0, t.top + 8, image.width(), 13), true, qRgb(255, 255, 255), 3);
        for (const auto& [first, last] : timeRuns)
            EXPECT_LE(last - first + 1, widest + 1) << "time labels run together at x " << first;

        EXPECT_GE(timeRuns.size(), 3u);
        if (c.cx == 1058 && c.seconds == 200) {
            EXPECT_EQ(int(timeRuns.size()), time->GetTickCount() / 2 + 2) << "every label and the unit";
        }

        // Up each Y axis: each run of ink is one line of text.
        for (int slot : {1, 2, 4}) {
            // Below the unit label, left of the ticks.
            const LRect y = f.graph.GetAxis(slot)->GetRect();
            const int top = f.graph.GetAxis(slot)->GetUnitLabelRect().bottom + 1;
            const auto rowRuns = kvtest::InkRuns(image, QRect(y.left, top, y.Width() - 8, y.bottom + 6 - top), false,
                                                 qRgb(255, 255, 255), 2);
            for (const auto& [first, last] : rowRuns)
                EXPECT_LE(last - first + 1, metrics.height()) << "axis " << slot << ": labels run together at y " << first;
            if (c.cx >= 630) {
                EXPECT_GE(rowRuns.size(), 2u) << "axis " << slot;
            }
        }

        // The unit labels above the Y axes.
        int unitWidest = 0;
        for (int slot : {1, 2, 4})
            unitWidest = std::max(unitWidest, metrics.horizontalAdvance(f.graph.GetAxis(slot)->UnitLabel().trimmed()));
        const LRect u = f.graph.GetAxis(1)->GetUnitLabelRect();
        const auto unitRuns = kvtest::InkRuns(image, QRect(0, u.top, f.graph.GetPlotRect().left, u.Height()), true,
                                              qRgb(255, 255, 255), 1);
        for (const auto& [first, last] : unitRuns)
            EXPECT_LE(last - first + 1, unitWidest + 1) << "unit labels run together at x " << first;
        EXPECT_FALSE(unitRuns.empty());
    }
}

// A discharge held at -1,000 mA with one record at -1,001 mA draws its flat
// line beside the current axis's "-1.000" label, not a grid line away from
// it: the labels beside the narrow axis are those of the ticks they stand at.
TEST(DiagramFrame, AFlatDischargeLineStandsAtItsLabel)
{
    GraphFixture f({1, 2});
    std::vector<Row> rows;
    for (int r = 0; r < 60; ++r)
        rows.push_back(MakeRow(r * 10, 12000 + 5 * r, r == 25 ? -1001 : -1000));
    f.Feed(rows);
    const QImage image = f.DrawAll(rows);
    image.save(kvtest::ArtifactPath(QStringLiteral("diagram-flat-discharge-labels.png")));

    // The flat line: the rows (as wide as its pen) mostly of the current's
    // colour.
    const LRect plot = f.graph.GetPlotRect();
    const QRgb red = Rgb(0x0000FF);
    int first = -1, last = -1;
    for (int y = plot.top + 1; y < plot.bottom; ++y) {
        int n = 0;
        for (int x = plot.left + 1; x < plot.right - 1; ++x)
            n += image.pixel(x, y) == red;
        if (n > plot.Width() / 2) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    ASSERT_GE(first, 0) << "no flat line";
    ASSERT_LE(last - first, 2);
    const int line = (first + last + 1) / 2;
    EXPECT_NEAR(line, f.PointOf(2, 300, -1000).y(), 1);

    // Which label stands where, as the frame draws them.
    kvtest::TextRecorder device;
    {
        QPainter p(&device);
        f.graph.DrawFrame(p, true);
    }
    const CYAxis* current = f.graph.GetAxis(2);
    const LRect r = current->GetRect();
    int label = -1;
    for (int k = 0; k < device.Texts().size(); ++k)
        if (device.Texts()[k] == "-1.000" && device.Lines()[k].right() <= r.right && device.Lines()[k].left() >= r.left)
            label = int(std::lround(device.Lines()[k].center().y()));
    ASSERT_NE(label, -1) << device.Texts().join(", ").toStdString();
    EXPECT_NEAR(label, line, 2);

    // In the picture, the line runs out of a label's ink.
    const int top = current->GetUnitLabelRect().bottom + 1;
    const auto labelRows =
        kvtest::InkRuns(image, QRect(r.left, top, r.Width() - 8, r.bottom + 6 - top), false, qRgb(255, 255, 255), 2);
    bool beside = false;
    for (const auto& [first, last] : labelRows)
        beside = beside || (first <= line && line <= last && std::abs((first + last) / 2 - line) <= 2);
    EXPECT_TRUE(beside) << "line at y " << line;
}

// A pack window at its first size on a 1366x768 screen gives each Y axis
// about 29 pixels: too few for the labels of 500.0 W, -2.14 mA or 10100 W,
// and such an axis showed ticks without a single number. Every value axis
// carries at least two labels, each beside the tick of its own value: fewer
// digits at the ticks round enough to show their values in them, or, where
// no label fits at all, a label reaching over the neighbour's ticks.
TEST(DiagramFrame, EveryValueAxisOfAFirstSizePackWindowIsLabelled)
{
    struct Case
    {
        const char* what;
        double u0, u1, i;   // voltage from u0 to u1 in mV, current in mA
    };
    const Case cases[] = {
        {"500 to 506 W at 25 V and 20 A", 25000, 25300, 20000},
        {"a discharge held at 2 mA", 3700, 3700, -2},
        {"99.999 V at 99.999 A", 99999, 99999, 99999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphFixture f({1, 2, 3, 6}, 1, 530, 290);
        std::vector<Row> rows;
        for (int r = 0; r < 60; ++r)
            rows.push_back(MakeRow(r * 5, c.u0 + (c.u1 - c.u0) * r / 59, c.i, 21));
        f.Feed(rows);
        kvtest::TextRecorder device;
        {
            QPainter p(&device);
            f.graph.DrawFrame(p, true);
        }
        {
            QImage image = WhiteImage(530, 290);
            QPainter p(&image);
            f.graph.DrawFrame(p, true);
            p.end();
            image.save(kvtest::ArtifactPath(QStringLiteral("diagram-first-size-axis-labels-%1.png").arg(&c - cases)));
        }
        for (int slot : {1, 2, 3, 6}) {
            CYAxis* axis = f.graph.GetAxis(slot);
            ASSERT_NE(axis, nullptr);
            const LRect r = axis->GetRect();
            const double perLabelUnit = axis->UnitLabel().contains("[m") ? 1.0 : axis->GetDivisor();
            const double pixel = (axis->GetScaleHigh() - axis->GetScaleLow()) / axis->GetAxisLength();
            QStringList labels;
            for (int k = 0; k < device.Texts().size(); ++k) {
                const QRectF line = device.Lines()[k];
                const QString text = device.Texts()[k];
                if (text.contains('[') || line.right() > r.right || line.right() <= r.left ||
                    line.center().y() < r.top || line.center().y() > r.bottom)
                    continue;
                labels << text;
                double read = 0;
                ASSERT_TRUE(kv::ParseDoubleC(text.toStdString(), read)) << text.toStdString();
                const int y = int(std::lround(line.center().y()));
                const double there = axis->PixelToValue(QPoint(0, y - r.top));
                EXPECT_NEAR(read * perLabelUnit, there, 2 * pixel)
                    << "axis " << slot << ": \"" << text.toStdString() << "\" at y " << y;
            }
            EXPECT_GE(labels.size(), 2) << "axis " << slot << " of " << r.Width() << " pixels: "
                                        << labels.join(", ").toStdString();
        }
    }
}

TEST(DiagramCommands, RangesForAllAxes)
{
    GraphFixture f({1, 2, 4});
    f.graph.SetRangeAll(1);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(2)->GetLow(), 8000);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(2)->GetHigh(), 12000);
    EXPECT_EQ(f.graph.GetAxis(4)->GetMode(), AxisModeFit);   // no data yet: fitted
    for (int k : f.graph.GetCurveSelection().rangeIndices)
        EXPECT_EQ(k, 1);
    f.Feed({MakeRow(0, 12000, 10000), MakeRow(1, 12000, 10000)});
    f.graph.GetAxis(4)->StartValues(100);
    f.graph.GetAxis(4)->AddValue(200);
    f.graph.SetRangeAll(1);
    EXPECT_EQ(f.graph.GetAxis(4)->GetMode(), AxisModeFit);   // holds data: keeps its scale
    f.graph.SetRangeAll(2);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(4)->GetLow(), 2800);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(4)->GetHigh(), 3300);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(2)->GetLow(), 9000);
    f.graph.SetRangeAll(3);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(2)->GetLow(), 9000);   // range C undefined for Current
    f.graph.SetRangeAll(0);
    EXPECT_TRUE(f.graph.IsRangeAll(0));
}

TEST(DiagramCommands, HideShowMenusAndMissingAxis)
{
    GraphFixture three({1, 2});
    three.graph.HideAllButFirst();
    EXPECT_FALSE(three.graph.GetAxis(1)->IsHidden());
    EXPECT_TRUE(three.graph.GetAxis(2)->IsHidden());
    three.graph.ShowAllAxes();
    EXPECT_FALSE(three.graph.GetAxis(2)->IsHidden());
    GraphFixture two({1});
    two.graph.HideAllButFirst();
    EXPECT_FALSE(two.graph.GetAxis(1)->IsHidden());

    GraphFixture pack2({1}, 2);
    int addItems = 0;
    for (const MenuItem& item : pack2.graph.BuildContextMenu())
        if (item.text.startsWith("Add Pack")) {
            ++addItems;
            EXPECT_EQ(item.text, "Add Pack&2...");
        }
    EXPECT_EQ(addItems, 1);
    // Each item of the diagram's menu is chosen by a letter of its own.
    QMenu menu;
    FillMenu(menu, pack2.graph.BuildContextMenu());
    const std::vector<std::string> problems = kvtest::MenuLetterProblems(menu, "diagram");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);

    kv::ScopedRecordingUi ui;
    two.graph.SetSelectedAxis(5);
    EXPECT_TRUE(two.graph.OnCommand(ID_AXIS_FIT));
    auto boxes = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Axis not active");
    EXPECT_EQ(boxes[0].caption, "Error");

    // Right click on an axis selects it and opens its menu; the chosen command reaches it.
    three.host.menuAnswer = ID_AXIS_GRID;
    const LRect& r = three.graph.GetAxis(2)->GetRect();
    EXPECT_TRUE(three.graph.OnRButtonUp(QPoint(r.left + 2, r.top + 10)));
    EXPECT_EQ(three.graph.GetSelectedAxis(), 2);
    EXPECT_TRUE(three.graph.GetAxis(2)->HasGrid());
    three.graph.OnCommand(ID_AXIS_DELETE);
    EXPECT_EQ(three.graph.GetAxis(2), nullptr);
}

TEST(DiagramCommands, DeleteChosenFromTheAxisMenuRemovesThatAxis)
{
    // The axis whose menu is open is destroyed by its own command.
    GraphFixture f({1, 2});
    f.host.menuAnswer = ID_AXIS_DELETE;
    const LRect r = f.graph.GetAxis(2)->GetRect();
    EXPECT_TRUE(f.graph.OnRButtonUp(QPoint(r.left + 2, r.top + 10)));
    EXPECT_EQ(f.graph.GetAxis(2), nullptr);
    EXPECT_NE(f.graph.GetAxis(1), nullptr);
}

TEST(DiagramCommands, AddCurvesOnlyForTheOwnPack)
{
    GraphFixture f({1}, 1);
    f.host.selectionEdit = [](CCrvSelDlgXfer& r) { r.flags[3] = 1; };
    f.graph.OnCommand(ID_GRAPH_ADD_PACK1 + 1);   // pack 2: not this diagram
    EXPECT_EQ(f.graph.GetAxis(4), nullptr);
    f.graph.OnCommand(ID_GRAPH_ADD_PACK1);
    ASSERT_NE(f.graph.GetAxis(4), nullptr);
    EXPECT_NE(f.graph.GetAxis(1), nullptr);   // existing axes stay
}

TEST(DiagramCells, CellColoursAndHighlight)
{
    GraphFixture f({1, 9});
    EXPECT_EQ(f.graph.GetCellColor(14), static_cast<COLORREF>(-1));
    EXPECT_EQ(f.graph.GetCellColor(-1), static_cast<COLORREF>(-1));
    f.graph.SetCellColor(0x123456, 14);
    f.graph.SetCellColor(0x000001, 2);
    EXPECT_EQ(f.graph.GetCellColor(2), 0x000001u);
    f.graph.SetHighlight(2);
    EXPECT_EQ(f.graph.GetCellColor(2), 0x000001u);
    EXPECT_EQ(f.graph.GetCellColor(0), DiagramCellColors[0] | 0xC0C0C0);
    f.graph.SetHighlight(-7);
    EXPECT_FALSE(f.graph.HasHighlight());
}

TEST(DiagramCursorInfo, StopsAtTwentyFourRows)
{
    GraphFixture f({1, 2, 3, 4, 5, 6, 7, 8, 9});
    f.units[10].visible = 1;
    f.units[11].visible = 1;
    f.graph.CreateAxes();
    ASSERT_NE(f.graph.GetAxis(11), nullptr);
    Row row = MakeRow(0, 12000, 1000, 25, {3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010, 3011,
                                           3012, 3013});
    f.Feed({row});
    CAkkuDataClw record;
    std::copy(row.begin(), row.end(), record.col);
    record.flag = 'i';
    const LRect plot = f.graph.GetPlotRect();
    const auto rows = f.graph.CursorRows(QPoint(plot.left + 10, plot.top + 10), &record, 14);
    ASSERT_EQ(rows.size(), size_t(CursorInfoRowCount));
    EXPECT_EQ(rows[0].divisor, 60);
    EXPECT_EQ(rows[6].caption, "Tint [°C]");
    EXPECT_EQ(rows[9].caption, "Uc1[v]");
    EXPECT_DOUBLE_EQ(rows[9].value, 3000);
    EXPECT_EQ(rows[22].caption, "Uc14[v]");
    EXPECT_EQ(rows[23].caption, "U12 [V]");
}

TEST(DiagramCommands, PropertiesApplyRangesAndOptionallyBecomeDefaults)
{
    const auto savedTable = AxisDefinitionTable;
    const auto savedCurrent = CurrentCurveSelections;
    GraphFixture f({1, 2});
    f.host.rangesEdit = [](int* indices, AxisDefinition* defs, bool& asDefault) {
        indices[1] = 2;                 // Voltage: range B
        defs[1].ranges[1] = {1, 5, 1};  // edited to 1..5 V
        asDefault = true;
        return 1;
    };
    f.graph.OnCommand(ID_GRAPH_PROPERTIES);
    EXPECT_EQ(f.graph.GetAxis(1)->GetMode(), 3);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(1)->GetLow(), 1000);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(1)->GetHigh(), 5000);
    EXPECT_DOUBLE_EQ(AxisDefinitionTable[1].ranges[1].max, 5);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 2);
    AxisDefinitionTable = savedTable;
    CurrentCurveSelections = savedCurrent;

    // Cancelled: nothing changes.
    GraphFixture g({1});
    g.graph.OnCommand(ID_GRAPH_PROPERTIES);
    EXPECT_EQ(g.graph.GetAxis(1)->GetMode(), AxisModeFit);
}

TEST(DiagramCommands, StandardisationAppliesToTheSelectedVoltageAxis)
{
    GraphFixture f({1, 2});
    f.Feed({MakeRow(0, 12000, 1000), MakeRow(1, 13000, 1000)});
    EXPECT_FALSE(f.graph.SetNormalize(0.5, true));
    EXPECT_DOUBLE_EQ(f.graph.GetNormalizeFactor(), 0.5);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(1)->GetNormalizeFactor(), 0.5);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(1)->GetLow(), 6000);
    EXPECT_TRUE(f.graph.SetNormalize(0, false));
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(1)->GetNormalizeFactor(), 0);
    f.graph.SetSelectedAxis(2);
    f.graph.SetNormalize(0.5, true);
    EXPECT_DOUBLE_EQ(f.graph.GetAxis(1)->GetNormalizeFactor(), 0);
}

TEST(DiagramMouse, HoverAndZoomThroughTheDiagram)
{
    GraphFixture f({1, 2});
    f.Feed({MakeRow(0, 12000, 1000), MakeRow(1, 16800, 1000)});
    const LRect& r = f.graph.GetAxis(1)->GetRect();
    EXPECT_FALSE(f.graph.OnMouseMove(QPoint(r.left + 5, r.top + 100), nullptr));
    EXPECT_EQ(f.host.caption, "Axis Y");
    ASSERT_EQ(f.host.info.size(), 1u);
    EXPECT_EQ(f.host.info[0].caption, "U [V]");
    EXPECT_EQ(f.host.cursor, Qt::CrossCursor);
    EXPECT_FALSE(f.graph.OnMouseMove(QPoint(1050, 5), nullptr));
    EXPECT_EQ(f.host.cursor, Qt::ArrowCursor);
    EXPECT_TRUE(f.host.caption.isEmpty());

    EXPECT_FALSE(f.graph.OnLButtonDown(QPoint(r.left + 5, r.top + 400)));
    f.graph.OnMouseMove(QPoint(r.left + 5, r.top + 200), nullptr);
    const int before = f.host.invalidations;
    EXPECT_EQ(f.graph.OnLButtonUp(nullptr), 0);
    EXPECT_GT(f.host.invalidations, before);
    EXPECT_EQ(f.graph.GetAxis(1)->GetMode(), AxisModeManual);
    EXPECT_EQ(f.graph.GetAxis(2)->GetMode(), AxisModeFit);
}
