// The legacy diagram: a full per-axis repaint of a pack of a million records
// (four single curves and seven cell curves), the same drawn from a pack
// document's records, and one appended record on a shown diagram.

#include "BenchMain.h"
#include "LegacyAkkuGraph.h"
#include "LegacyDrawDocument.h"
#include "LegacyMirelWindowView.h"
#include "LegacyPackChart.h"
#include "LegacyPresets.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace legacy;

// One million rows for the pack and for the document; the row callbacks below return nullptr from
// this index on.
constexpr int RecordCount = 1000000;
constexpr int Width = 1000, Height = 600;

// Builds a deterministic row from its index: slow sine and cosine waves with a small fast ripple,
// capacity rising linearly (1,400 at row 999,999), and seven cells offset 15 apart, each on its
// own slow period.
TAkkuDataClw MakeRow(int r)
{
    TAkkuDataClw row;
    row.v[TAkkuDataClw::Time] = r;
    row.v[TAkkuDataClw::Voltage] = 16000 + 2500 * std::sin(r / 40000.0) + 30 * std::sin(r * 0.7);
    row.v[TAkkuDataClw::Current] = 5000 + 800 * std::cos(r / 25000.0) + 40 * std::sin(r * 1.3);
    row.v[TAkkuDataClw::Capacity] = r * 0.0014;
    row.v[TAkkuDataClw::Temperature] = 25 + 10 * std::sin(r / 90000.0);
    for (int c = 0; c < 7; ++c)
        row.v[TAkkuDataClw::Cell1 + c] = 3300 + 15 * c + 250 * std::sin(r / (30000.0 + 1000 * c)) +
                                          5 * std::sin(r * (0.3 + c));
    row.cellCount = 7;
    return row;
}

// Builds one axis unit per row of the axis definition table, with only rows 0, 1, 2, 3, 5 and 8
// shown; row 0 is the horizontal axis with scale 3.0, the rest are vertical with scale 100. It
// then feeds every row to the graph and refits the automatic axes.
struct Pack {
    Pack()
    {
        for (int i = 0; i < AxisRowCount; ++i) {
            TYAxisUnit& u = units[static_cast<std::size_t>(i)];
            const TAxisDefinition& def = AxisDefinitionTable[i];
            u.row = def;
            std::copy(def.unitTag, def.unitTag + 10, u.unitTag);
            std::copy(def.caption, def.caption + 10, u.caption);
            u.rangeCount = RangeCount;
            u.valueCount = def.valueCount;
            u.vertical = i == 0 ? 0 : 1;
            u.scale = i == 0 ? 3.0 : 100.0;
            u.shown = i == 0 || i == 1 || i == 2 || i == 3 || i == 5 || i == 8;
            pointers[static_cast<std::size_t>(i)] = &u;
        }
        graph = std::make_unique<TAkkuGraph>(nullptr, pointers.data(), AxisRowCount, 1, true, 250.0);
        graph->Layout(Width, Height);
        // Reserving keeps the million push_backs from reallocating the rows while the graph is
        // being fed.
        rows.reserve(RecordCount);
        for (int r = 0; r < RecordCount; ++r) {
            rows.push_back(MakeRow(r));
            // Only the first row goes through TakeFirstSample; every later row goes through
            // TakeSample.
            r == 0 ? graph->TakeFirstSample(rows.back()) : graph->TakeSample(rows.back());
        }
        graph->RefitAutoAxes();
    }
    std::array<TYAxisUnit, AxisRowCount> units;
    // The graph is handed pointers into this array. Declaring it before graph means the graph is
    // destroyed first.
    std::array<TYAxisUnit*, AxisRowCount> pointers{};
    std::vector<TAkkuDataClw> rows;
    std::unique_ptr<TAkkuGraph> graph;
};

void BM_FullRepaintPerAxis(benchmark::State& state)
{
    // Static, so the million-row pack is built on the first call only and never inside the timed
    // loop.
    static Pack pack;
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter dc(&image);
        pack.graph->DrawFrame(dc, 1);
        // Set after the frame is drawn, so only the record curves are combined with the image by
        // AND.
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        pack.graph->DrawAllRecords(
            dc, RecordCount, [](int k) { return k < RecordCount ? &pack.rows[static_cast<std::size_t>(k)] : nullptr; },
            false);
        dc.end();
        // Keeps the compiler from discarding the drawing as unused.
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["records"] = RecordCount;
}
BENCHMARK(BM_FullRepaintPerAxis)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Turns MakeRow(i) into a record of Rec::Count values, with NoValue in every unused slot. The time
// is passed separately so the append benchmark can choose times and values independently; the
// casts truncate toward zero.
TAkkuData Record(int t, int i)
{
    int32_t values[Rec::Count];
    for (int32_t& v : values)
        v = NoValue;
    const TAkkuDataClw row = MakeRow(i);
    values[Rec::Time] = t;
    values[Rec::Voltage] = static_cast<int32_t>(row.v[TAkkuDataClw::Voltage]);
    values[Rec::Current] = static_cast<int32_t>(row.v[TAkkuDataClw::Current]);
    values[Rec::Temperature] = static_cast<int32_t>(row.v[TAkkuDataClw::Temperature]);
    for (int c = 0; c < 7; ++c)
        values[Rec::CellSlot(c)] = static_cast<int32_t>(row.v[TAkkuDataClw::Cell1 + c]);
    return TAkkuData(values, 48);
}

// The graph view of a pack document of 1,000,000 records drawn whole, its
// rows read from the document's records.
void BM_FullRepaintFromDocument(benchmark::State& state)
{
    InstallLegacyDiagram();
    for (int q : {0, 1, 2, 4, 7})
        CurrentCurveSelections[0].checks[q] = 1;
    // Filled once, on the first call, and kept across runs.
    static std::unique_ptr<TDrawDocument> doc = [] {
        auto d = std::make_unique<TDrawDocument>();
        d->m_bAutoDelete = false;
        d->SetPathName("bench-full.ak1", FALSE);
        d->Open(std::string());
        for (int k = 0; k < RecordCount; ++k)
            d->AddRecord(Record(k, k));
        return d;
    }();
    // The view is attached, sized and initialised before the loop, so the loop times only Render.
    TMirelWindowView view;
    doc->AddView(&view);
    view.Widget()->resize(Width, Height);
    view.OnInitialUpdate();
    for (auto _ : state)
        view.Render();
    state.counters["records"] = doc->GetRecordCount();
    // The static document outlives this view, so the view is detached before it goes out of scope.
    doc->RemoveView(&view);
}
BENCHMARK(BM_FullRepaintFromDocument)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The graph view of a document of 100,000 records; each new record lies
// inside the shown scales, the usual case while recording.
void BM_AppendRecordOnShownDiagram(benchmark::State& state)
{
    InstallLegacyDiagram();
    for (int q : {0, 1, 2, 4, 7})
        CurrentCurveSelections[0].checks[q] = 1;
    auto doc = std::make_unique<TDrawDocument>();
    doc->m_bAutoDelete = false;
    doc->SetPathName("bench.ak1", FALSE);
    doc->Open(std::string());
    doc->GetHeader()->SetRecordLength(48);
    // Prefilled times run from 0 to 999,990 in steps of 10.
    constexpr int Prefilled = 100000;
    for (int k = 0; k < Prefilled; ++k)
        doc->AddRecord(Record(k * 10, k));
    TMirelWindowView view;
    doc->AddView(&view);
    view.Widget()->resize(Width, Height);
    view.OnInitialUpdate();
    view.Render();
    int k = 0;
    int64_t repaints = 0;
    for (auto _ : state) {
        // Times and values from inside what is shown.
        doc->AddRecord(Record((k * 7919) % (Prefilled * 10), (k * 104729) % Prefilled));
        // Only the append is timed; a repaint the append makes necessary is counted but runs with
        // the timer paused.
        if (view.IsBackingDirty()) {
            ++repaints;
            state.PauseTiming();
            view.Render();
            state.ResumeTiming();
        }
        ++k;
    }
    state.counters["repaints"] = static_cast<double>(repaints);
    doc->RemoveView(&view);
}
// A fixed 20,000 iterations, so the document grows to 120,000 records.
BENCHMARK(BM_AppendRecordOnShownDiagram)->Unit(benchmark::kMicrosecond)->Iterations(20000);

} // namespace

int main(int argc, char** argv)
{
    // Forced to offscreen, so QApplication needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
