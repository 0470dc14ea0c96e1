// Windows on large data: opening the value list of a 1,000,000-record pack, a
// new record in it, and appending to the output pane's Terminal and ListView
// tabs while they hold 1,000,000 lines.

#include "BenchMain.h"
#include "BenchRatio.h"
#include "OutputEdit.h"
#include "OutputList.h"
#include "OutputWnd.h"
#include "PackGlobals.h"
#include "TessarinDoc.h"
#include "TessarinListView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int LargeCount = 1000000;

CTessarinDoc& LargePack()
{
    static std::unique_ptr<CTessarinDoc> doc = [] {
        NewPackNumber = 1;
        auto d = std::make_unique<CTessarinDoc>();
        NewPackNumber = 0;
        d->m_bAutoDelete = false;
        d->OnNewDocument();
        CAkkuData r(76);
        for (int i = 0; i < LargeCount; ++i) {
            r.SetValue(PackRecord::Ticks, i);
            r.SetValue(PackRecord::Voltage, 12000 + i % 4000);
            r.SetValue(PackRecord::Current, 2000);
            for (int k = 0; k < 14; ++k)
                r.SetValue(PackRecord::CellIndex(k), 3500 + k);
            d->AddRecord(r, TRUE);
        }
        return d;
    }();
    return *doc;
}

// Initial update, shown and painted once.
void BM_ListWindowOpen(benchmark::State& state)
{
    CTessarinDoc& doc = LargePack();
    for (auto _ : state) {
        auto view = std::make_unique<CTessarinListView>();
        doc.AddView(view.get());
        view->OnInitialUpdate();
        view->Widget()->resize(900, 600);
        view->Widget()->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(view->GetLineCount());
        state.PauseTiming();
        doc.RemoveView(view.get());
        view.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = doc.GetRecordCount();
}
BENCHMARK(BM_ListWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// A record arriving online in an open list of the large pack: with the list
// at its end while auto-scroll is on (each new line is scrolled into view),
// or scrolled to the middle with auto-scroll off (the new line is out of
// view). The time is the list's share of the new record: the document's
// notification and what the list does with it (counting the line, moving the
// current line, scrolling). The repaint that follows once per turn of the
// event loop (the lines that came into view, the scroll bar, the window's
// copy to the screen) is given apart, as paint_us.
void BM_ListWindowNewRecord(benchmark::State& state)
{
    const bool atEnd = state.range(0) == 0;
    CTessarinDoc& doc = LargePack();
    auto view = std::make_unique<CTessarinListView>();
    doc.AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);
    view->Widget()->show();
    QApplication::processEvents();
    if (!atEnd) {
        view->SetAutoScroll(false);
        QScrollBar* bar = view->Table()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
    }
    const int topBefore = view->Table()->verticalScrollBar()->value();
    CAkkuData r(76);
    r.SetValue(PackRecord::Voltage, 12000);
    double paint = 0;
    for (auto _ : state) {
        doc.AddRecord(r);
        state.PauseTiming();
        paint += SideBySide::Seconds([] { QApplication::processEvents(); });
        state.ResumeTiming();
    }
    const int top = view->Table()->verticalScrollBar()->value();
    if (view->GetLineCount() != doc.GetRecordCount() || (atEnd ? top <= topBefore : top != topBefore))
        state.SkipWithError("the list did not follow the document");
    state.counters["paint_us"] = paint / double(state.iterations()) * 1e6;
    state.counters["lines"] = view->GetLineCount();
    doc.RemoveView(view.get());
}
BENCHMARK(BM_ListWindowNewRecord)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("middle")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(500);

COutputWnd& LargePane()
{
    static COutputWnd* pane = [] {
        auto* p = new COutputWnd;
        p->resize(800, 300);
        p->show();
        QString block;
        block.reserve(LargeCount * 40);
        for (int i = 0; i < LargeCount; ++i)
            block += QStringLiteral("1;1;12000;2000;25;3500;3501;3502;%1\r\n").arg(i);
        p->Terminal()->AppendText(block);
        for (int i = 0; i < LargeCount; ++i)
            p->List()->AddLine(QStringLiteral("1;1;12000;2000;25;3500;3501;3502;%1").arg(i));
        QApplication::processEvents();
        return p;
    }();
    return *pane;
}

// A block of received bytes as the engine's tick hands it on.
void BM_TerminalAppend(benchmark::State& state)
{
    COutputWnd& pane = LargePane();
    const std::string block = "1;1;12050;1990;25;3510;3511;3512;123456\r\n";
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        pane.AppendTerminal(block);
        if (paint)
            QApplication::processEvents();
    }
    state.counters["lines"] = pane.Terminal()->blockCount();
}
BENCHMARK(BM_TerminalAppend)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMicrosecond);

// One received line in the list (selected, as auto-scroll does).
void BM_ListAppend(benchmark::State& state)
{
    COutputWnd& pane = LargePane();
    const std::string line = "1;1;12050;1990;25;3510;3511;3512;123456";
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        pane.AddListLine(line);
        if (paint)
            QApplication::processEvents();
    }
    state.counters["lines"] = pane.List()->GetCount();
}
BENCHMARK(BM_ListAppend)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
