// The print preview of a pack of 1,000,000 records: the command to the first
// page shown, for the value list and for the diagram, and the memory it
// takes at its peak against the pack's own.
//
// - first page: from the Print Preview command until the preview window has
//   drawn its first page and painted it (the list plans all its pages first,
//   from every line's values);
// - pack memory: what the pack document took on the heap when it was filled;
// - peak: the most the process held while the preview ran, above what it held
//   before, as the heap counts it (sampled whenever the preview draws) and as
//   the kernel counts resident memory (its high-water mark, reset before);
// - after close: heap and resident memory once the preview is closed, above
//   what they were before.
#include "BenchMain.h"
#include "DiagramPrint.h"
#include "PackGlobals.h"
#include "PrintPreview.h"
#include "TessarinDoc.h"
#include "TessarinListView.h"
#include "TessarinView.h"
#include "UiServices.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kRecords = 1000000;

size_t HeapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Resident memory now and its high-water mark, in bytes (0 where unknown).
size_t StatusField(const char* name)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    size_t kb = 0;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
            kb = size_t(std::strtoull(line + n + 1, nullptr, 10));
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

// Starts a new high-water mark of the resident memory; false where the kernel does not allow it.
bool ResetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

struct Pack
{
    std::unique_ptr<CTessarinDoc> doc;
    size_t bytes = 0;
};

Pack& LargePack()
{
    static Pack pack = [] {
        Pack p;
        malloc_trim(0);
        const size_t before = HeapInUse();
        NewPackNumber = 1;
        p.doc = std::make_unique<CTessarinDoc>();
        NewPackNumber = 0;
        p.doc->m_bAutoDelete = false;
        p.doc->OnNewDocument();
        const CTimebase tb(0.5);
        p.doc->SetTimebase(&tb);
        CAkkuData r(76);
        for (int i = 0; i < kRecords; ++i) {
            r.SetValue(PackRecord::Ticks, i);
            r.SetValue(PackRecord::Voltage, 16800 + i % 977);
            r.SetValue(PackRecord::Current, 5000 - i % 1231);
            r.SetValue(PackRecord::Temperature, 25 + i % 7);
            for (int k = 0; k < 14; ++k)
                r.SetValue(PackRecord::CellIndex(k), 3900 + (i + 13 * k) % 300);
            p.doc->AddRecord(r, TRUE);
        }
        p.bytes = HeapInUse() - before;
        return p;
    }();
    return pack;
}

// Runs the view's Print Preview until its first page is shown.
template <class View>
void PreviewFirstPage(benchmark::State& state, View& view)
{
    Pack& pack = LargePack();
    kv::ScopedRecordingUi ui;
    double peakHeap = 0, peakRss = 0, afterHeap = 0, afterRss = 0;
    int pages = 0;
    const bool peakKnown = ResetPeak();
    for (auto _ : state) {
        malloc_trim(0);
        const size_t heap0 = HeapInUse(), rss0 = StatusField("VmRSS");
        ResetPeak();
        size_t heapPeak = heap0;
        QElapsedTimer clock;
        double seconds = 0;
        ui->QueueModal([&](QDialog& d) {
            auto& dialog = dynamic_cast<ViewPrinting::CPrintPreviewDlg&>(d);
            ViewPrinting::CPreviewPages& shown = *dialog.Pages();
            dialog.show();
            while (shown.PagePicture(0).isNull()) {
                QApplication::processEvents();
                heapPeak = std::max(heapPeak, HeapInUse());
            }
            // The drawn page onto the screen.
            QApplication::processEvents();
            seconds = double(clock.nsecsElapsed()) * 1e-9;
            heapPeak = std::max(heapPeak, HeapInUse());
            pages = shown.PageCount();
            return int(QDialog::Rejected);
        });
        clock.start();
        view.OnCmdMsg(ID_FILE_PRINT_PREVIEW, nullptr);
        state.SetIterationTime(seconds);
        QApplication::processEvents();
        peakHeap = std::max(peakHeap, double(heapPeak - heap0));
        peakRss = std::max(peakRss, double(StatusField("VmHWM")) - double(rss0));
        afterHeap = double(HeapInUse()) - double(heap0);
        afterRss = double(StatusField("VmRSS")) - double(rss0);
    }
    const double mb = 1.0 / (1 << 20);
    state.counters["pages"] = pages;
    state.counters["pack_MB"] = double(pack.bytes) * mb;
    state.counters["peak_heap_MB"] = peakHeap * mb;
    state.counters["peak_heap_ratio"] = pack.bytes ? peakHeap / double(pack.bytes) : 0.0;
    if (peakKnown) {
        state.counters["peak_rss_MB"] = peakRss * mb;
        state.counters["peak_rss_ratio"] = pack.bytes ? peakRss / double(pack.bytes) : 0.0;
    }
    state.counters["after_close_heap_MB"] = afterHeap * mb;
    state.counters["after_close_rss_MB"] = afterRss * mb;
}

void BM_ListPreviewFirstPage(benchmark::State& state)
{
    CTessarinDoc& doc = *LargePack().doc;
    auto view = std::make_unique<CTessarinListView>();
    doc.AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);
    view->Widget()->show();
    QApplication::processEvents();
    PreviewFirstPage(state, *view);
    doc.RemoveView(view.get());
}
BENCHMARK(BM_ListPreviewFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The list's part of the first page: its longest texts, read from every
// line's values.
void BM_ListLongestTexts(benchmark::State& state)
{
    CTessarinDoc& doc = *LargePack().doc;
    auto view = std::make_unique<CTessarinListView>();
    doc.AddView(view.get());
    view->OnInitialUpdate();
    for (auto _ : state)
        benchmark::DoNotOptimize(view->LongestTexts());
    doc.RemoveView(view.get());
}
BENCHMARK(BM_ListLongestTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiagramPreviewFirstPage(benchmark::State& state)
{
    CTessarinDoc& doc = *LargePack().doc;
    auto view = std::make_unique<CTessarinView>();
    doc.AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);
    view->Widget()->show();
    QApplication::processEvents();
    PreviewFirstPage(state, *view);
    doc.RemoveView(view.get());
}
BENCHMARK(BM_DiagramPreviewFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DiagramPrint::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(15, 31)); });
    return RunBenchmarks(argc, argv);
}
