// Diagram drawing: a full repaint of a large pack and the incremental segment
// of one new record.

#include "AkkuGraph.h"
#include "PackGlobals.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Row = std::array<double, CAkkuDataClw::ColumnCount>;

constexpr int RecordCount = 1000000;

Row MakeRow(int r)
{
    CAkkuDataClw clw;
    Row row;
    std::copy(clw.col, clw.col + CAkkuDataClw::ColumnCount, row.begin());
    row[0] = r;
    row[1] = 16000 + 2500 * std::sin(r / 40000.0) + 30 * std::sin(r * 0.7);
    row[2] = 5000 + 800 * std::cos(r / 25000.0) + 40 * std::sin(r * 1.3);
    row[3] = row[1] * row[2] / 1000;
    row[4] = r * 0.0014;
    row[6] = 25 + 10 * std::sin(r / 90000.0);
    for (int c = 0; c < 14; ++c)
        row[11 + c] = 3300 + 15 * c + 250 * std::sin(r / (30000.0 + 1000 * c)) + 5 * std::sin(r * (0.3 + c));
    return row;
}

struct Pack
{
    Pack()
    {
        rows.reserve(RecordCount);
        for (int r = 0; r < RecordCount; ++r)
            rows.push_back(MakeRow(r));
        CCrvSelDlgXfer selection;
        selection.Clear();
        for (int q : {1, 2, 4, 6, 9})   // four curves and the 14 cells
            selection.flags[q - 1] = 1;
        units = BuildDiagramUnits(selection, false, false);
        graph = std::make_unique<CAkkuGraph>(&host, &units, 1, 0);
        graph->SetDrawMode(0);
        graph->Layout(1058, 768);
        for (int r = 0; r < RecordCount; ++r) {
            graph->FeedRow(r, rows[size_t(r)].data());
            graph->UpdateFitAxes();
        }
    }
    CDiagramHost host;
    std::vector<Row> rows;
    std::vector<CYAxisUnit> units;
    std::unique_ptr<CAkkuGraph> graph;
};

Pack& ThePack()
{
    static Pack pack;
    return pack;
}

void BM_FullRepaint(benchmark::State& state)
{
    Pack& pack = ThePack();
    QImage image(1058, 768, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        pack.graph->DrawFrame(p, false);
        pack.graph->DrawAllRecords(p, RecordCount, [&pack](int r) { return pack.rows[size_t(r)].data(); });
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["records"] = RecordCount;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AddRecord(benchmark::State& state)
{
    Pack& pack = ThePack();
    CAkkuGraph& graph = *pack.graph;
    QImage image(1058, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    graph.DrawFrame(p, false);
    graph.DrawAllRecords(p, RecordCount, [&pack](int r) { return pack.rows[size_t(r)].data(); });
    int index = RecordCount;
    int64_t drawn = 0;
    // New records continue the pack with values inside the shown scales, the
    // usual case while recording (a scale change repaints everything instead).
    for (auto _ : state) {
        Row row = pack.rows[size_t(index % RecordCount)];
        row[0] = RecordCount - 1 + (index - RecordCount) * 1e-6;
        graph.FeedRow(index, row.data());
        if (graph.UpdateFitAxes())
            graph.DrawFrame(p, true);
        drawn += graph.DrawRecord(&p, row.data(), index, true, 1, 0);
        ++index;
    }
    p.end();
    // Share of the new records that were drawn incrementally (1 = all).
    state.counters["drawn"] = double(drawn) / double(std::max<int64_t>(1, index - RecordCount));
}
BENCHMARK(BM_AddRecord)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
