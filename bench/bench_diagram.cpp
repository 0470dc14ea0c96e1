// Diagram drawing: a full repaint of a large pack and the incremental segment
// of one new record. The full repaint draws a pack document's records beside
// its baseline, the least a repaint must do with them: the minimum and
// maximum of every curve per pixel column, then the same lines drawn.

#include "BenchMain.h"
#include "AkkuGraph.h"
#include "BenchRatio.h"
#include "PackGlobals.h"
#include "TessarinDoc.h"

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
constexpr int ValueCount = 19;   // 76-byte records: t, U, I, T, 14 cells, U12

CAkkuData MakeRecord(int r)
{
    CAkkuData rec(ValueCount * 4);
    rec.SetValue(PackRecord::Ticks, r);
    rec.SetValue(PackRecord::Voltage, int32_t(16000 + 2500 * std::sin(r / 40000.0) + 30 * std::sin(r * 0.7)));
    rec.SetValue(PackRecord::Current, int32_t(5000 + 800 * std::cos(r / 25000.0) + 40 * std::sin(r * 1.3)));
    rec.SetValue(PackRecord::Temperature, int32_t(25 + 10 * std::sin(r / 90000.0)));
    for (int c = 0; c < 14; ++c)
        rec.SetValue(PackRecord::CellIndex(c), int32_t(3300 + 15 * c + 250 * std::sin(r / (30000.0 + 1000 * c)) +
                                                       5 * std::sin(r * (0.3 + c))));
    rec.SetValue(PackRecord::Voltage12, 4100);
    return rec;
}

struct Pack
{
    Pack()
    {
        doc.m_bAutoDelete = false;
        doc.OnNewDocument();
        for (int r = 0; r < RecordCount; ++r)
            doc.AddRecord(MakeRecord(r), TRUE);
        CCrvSelDlgXfer selection;
        selection.Clear();
        for (int q : {1, 2, 4, 6, 9})   // four curves and the 14 cells
            selection.flags[q - 1] = 1;
        units = BuildDiagramUnits(selection, false, false);
        graph = std::make_unique<CAkkuGraph>(&host, &units, 1, 0);
        graph->SetDrawMode(0);
        graph->Layout(1058, 768);
        const CPackRecordStore& records = doc.GetRecordList();
        for (int r = 0; r < RecordCount; ++r) {
            graph->FeedRow(r, records[size_t(r)].GetRow());
            graph->UpdateFitAxes();
        }
        // The baseline's copy: the raw values as the file holds them and the charge.
        raw.resize(size_t(RecordCount) * ValueCount);
        charge.resize(RecordCount);
        for (int r = 0; r < RecordCount; ++r) {
            for (int k = 0; k < ValueCount; ++k)
                raw[size_t(r) * ValueCount + size_t(k)] = records[size_t(r)].GetValue(k);
            charge[size_t(r)] = records[size_t(r)].GetColumn(CAkkuDataClw::ColC);
        }
    }
    CDiagramHost host;
    CTessarinDoc doc;
    std::vector<CYAxisUnit> units;
    std::unique_ptr<CAkkuGraph> graph;
    std::vector<int32_t> raw;
    std::vector<double> charge;
};

Pack& ThePack()
{
    static Pack pack;
    return pack;
}

// The baseline repaint: per curve the first, last, minimum and maximum value
// of every pixel column, then one line into each column and one along it.
void BaselineRepaint(Pack& pack, QPainter& p)
{
    CAkkuGraph& graph = *pack.graph;
    CYAxis* time = graph.GetAxis(0);
    const LRect plot = graph.GetPlotRect();
    const int width = plot.right - plot.left + 1;
    struct Curve
    {
        CYAxis* axis;
        int slot;   // raw value slot, -1 for the charge
        QPen pen;
    };
    std::vector<Curve> curves;
    for (int i = 1; i < graph.GetAxisCount(); ++i) {
        CYAxis* axis = graph.GetAxis(i);
        if (!axis)
            continue;
        int dummy;
        axis->ValueToPixel(0, dummy);   // the scale, computed once
        if (axis->GetValueCount() > 1) {
            for (int c = 0; c < 14; ++c)
                curves.push_back({axis, PackRecord::CellIndex(c),
                                  QPen(ColorFromRef(graph.GetCellColor(c)), graph.GetCellPenSize(c))});
        } else {
            static const int slotOf[] = {-2, PackRecord::Voltage, PackRecord::Current, -2, -1, -2, PackRecord::Temperature};
            curves.push_back({axis, i < 7 ? slotOf[i] : -2, axis->GetPen()});
        }
    }
    int dummy;
    time->ValueToPixel(0, dummy);
    const size_t n = curves.size();
    std::vector<double> lo(n * size_t(width)), hi(n * size_t(width)), first(n * size_t(width)), last(n * size_t(width));
    std::vector<char> filled(static_cast<size_t>(width), 0);
    const int32_t* raw = pack.raw.data();
    for (int r = 0; r < RecordCount; ++r, raw += ValueCount) {
        int x;
        if (!time->MapToPixel(raw[0], x) || x < 0 || x >= width)
            continue;
        const size_t base = size_t(x) * n;
        const bool fresh = !filled[size_t(x)];
        filled[size_t(x)] = 1;
        for (size_t c = 0; c < n; ++c) {
            const double v = curves[c].slot >= 0 ? double(raw[curves[c].slot]) : pack.charge[size_t(r)];
            if (fresh) {
                lo[base + c] = hi[base + c] = first[base + c] = v;
            } else {
                lo[base + c] = std::min(lo[base + c], v);
                hi[base + c] = std::max(hi[base + c], v);
            }
            last[base + c] = v;
        }
    }
    p.save();
    p.setClipRect(plot.ToQRect());
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    std::vector<QLine> lines;
    for (size_t c = 0; c < n; ++c) {
        lines.clear();
        const CYAxis& axis = *curves[c].axis;
        bool havePrevious = false;
        int px = 0, py = 0;
        for (int x = 0; x < width; ++x) {
            if (!filled[size_t(x)])
                continue;
            const size_t k = size_t(x) * n + c;
            int y0 = 0, y1 = 0, yf = 0, yl = 0; // MapToPixel leaves them as they are for a missing value
            axis.MapToPixel(lo[k], y0);
            axis.MapToPixel(hi[k], y1);
            axis.MapToPixel(first[k], yf);
            axis.MapToPixel(last[k], yl);
            if (havePrevious)
                lines.emplace_back(plot.left + px, plot.bottom - py, plot.left + x, plot.bottom - yf);
            lines.emplace_back(plot.left + x, plot.bottom - y0, plot.left + x, plot.bottom - y1);
            havePrevious = true;
            px = x;
            py = yl;
        }
        p.setPen(curves[c].pen);
        p.drawLines(lines.data(), int(lines.size()));
    }
    p.restore();
}

void BM_FullRepaint(benchmark::State& state)
{
    Pack& pack = ThePack();
    QImage image(1058, 768, QImage::Format_RGB32);
    SideBySide timing;
    for (auto _ : state) {
        timing.Run(
            state,
            [&] {
                image.fill(Qt::white);
                QPainter p(&image);
                pack.graph->DrawFrame(p, false);
                BaselineRepaint(pack, p);
                p.end();
                benchmark::DoNotOptimize(image.constBits());
            },
            [&] {
                image.fill(Qt::white);
                QPainter p(&image);
                pack.graph->DrawFrame(p, false);
                pack.graph->DrawAllRecords(p, pack.doc.GetRecordList());
                p.end();
                benchmark::DoNotOptimize(image.constBits());
            });
    }
    timing.Report(state);
    state.counters["records"] = RecordCount;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The baseline of one new record: each shown curve's segment from the
// record before, its two ends mapped to pixels, drawn with the curve's pen
// under the mask raster operation.
struct SegmentBaseline
{
    struct Curve
    {
        CYAxis* axis;
        int column;
        QPen pen;
    };
    explicit SegmentBaseline(CAkkuGraph& graph) : time(graph.GetAxis(0)), plot(graph.GetPlotRect())
    {
        for (int i = 1; i < graph.GetAxisCount(); ++i) {
            CYAxis* axis = graph.GetAxis(i);
            if (!axis)
                continue;
            const int column = graph.GetAxisColumn(i);
            if (axis->GetValueCount() > 1) {
                for (int c = 0; c < 14; ++c)
                    curves.push_back({axis, column + c, QPen(ColorFromRef(graph.GetCellColor(c)), graph.GetCellPenSize(c))});
            } else {
                curves.push_back({axis, column, axis->GetPen()});
            }
        }
    }
    void Draw(QPainter& p, const double* before, const double* row) const
    {
        int x0 = 0, x1 = 0;
        if (!time->MapToPixel(before[0], x0) || !time->MapToPixel(row[0], x1))
            return;
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        for (const Curve& c : curves) {
            int y0 = 0, y1 = 0;
            if (!c.axis->MapToPixel(before[c.column], y0) || !c.axis->MapToPixel(row[c.column], y1))
                continue;
            p.setPen(c.pen);
            p.drawLine(plot.left + x0, plot.bottom - y0, plot.left + x1, plot.bottom - y1);
        }
    }
    CYAxis* time;
    LRect plot;
    std::vector<Curve> curves;
};

// New records on a shown diagram of the large pack: fed to the axes, fitted,
// their segments drawn. Records come in runs (timed together, the time per
// record is the figure), beside the baseline drawing the same segments.
void BM_AddRecord(benchmark::State& state)
{
    Pack& pack = ThePack();
    CAkkuGraph& graph = *pack.graph;
    QImage image(1058, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    graph.DrawFrame(p, false);
    graph.DrawAllRecords(p, pack.doc.GetRecordList());
    const SegmentBaseline baseline(graph);
    constexpr int Run = 256;
    int index = RecordCount;
    int64_t drawn = 0;
    SideBySide timing;
    // New records continue the pack with values inside the shown scales, the
    // usual case while recording (a scale change repaints everything instead).
    std::vector<Row> rows(Run + 1);
    for (auto _ : state) {
        for (int k = 0; k <= Run; ++k) {
            const CAkkuDataClw clw = pack.doc.GetRecordList()[size_t((index + k - 1) % RecordCount)].GetRow();
            std::copy(clw.col, clw.col + CAkkuDataClw::ColumnCount, rows[size_t(k)].begin());
            rows[size_t(k)][0] = RecordCount - 1 + (index + k - 1 - RecordCount) * 1e-6;
        }
        timing.Run(
            state,
            [&] {
                for (int k = 1; k <= Run; ++k)
                    baseline.Draw(p, rows[size_t(k - 1)].data(), rows[size_t(k)].data());
            },
            [&] {
                for (int k = 1; k <= Run; ++k) {
                    graph.FeedRow(index, rows[size_t(k)].data());
                    if (graph.UpdateFitAxes())
                        graph.DrawFrame(p, true);
                    drawn += graph.DrawRecord(&p, rows[size_t(k)].data(), index, true, 1, 0);
                    ++index;
                }
            });
    }
    p.end();
    timing.Report(state, 1e6 / Run, "us_per_record");
    // Share of the new records that were drawn incrementally (1 = all).
    state.counters["drawn"] = double(drawn) / double(std::max<int64_t>(1, index - RecordCount));
}
BENCHMARK(BM_AddRecord)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
