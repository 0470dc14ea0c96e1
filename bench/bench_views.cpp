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
#include <QHeaderView>
#include <QScrollBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// A record arriving online in an open list of the large pack, with the list
// at its end while auto-scroll is on (each new line is scrolled into view), or
// scrolled to the middle with auto-scroll off (the new line is out of view).
// The time is all of it: the document's notification, what the list does
// with it and the repaint at the next turn of the event loop (lines that came
// into view, the scroll bar, the window's copy to the screen).
// - "in a run": records come back to back, as a device's stored history or a
//   replay brings them; one turn of the event loop follows a run of them and
//   the figure is the time per record.
// - "alone": one record, then the turn of the event loop, as a charger sends
//   one a second. At the end of the list that is one shift of the picture by
//   a line and the painting of that line, which the platform bounds: beside
//   it runs the baseline, a bare widget of the same size shifted by one line
//   that paints the same texts where the list has them. The list's scroll
//   bar also takes the new range and paints itself again; the same bar alone,
//   its range grown by one, is given as scrollbar_us.
class LineWidget : public QWidget
{
public:
    struct Cell
    {
        QRect rect;
        QString text;
    };
    std::vector<Cell> cells;   // in the line's place at the bottom
    int lineHeight = 1;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Text));
        for (const Cell& c : cells)
            if (c.rect.intersects(e->rect()))
                p.drawText(c.rect, Qt::AlignRight | Qt::AlignVCenter, c.text);
    }
};

void BM_ListWindowNewRecord(benchmark::State& state)
{
    const bool atEnd = state.range(0) == 0;
    const bool alone = state.range(1) == 1;
    constexpr int Run = 256;
    CTessarinDoc& doc = LargePack();
    auto view = std::make_unique<CTessarinListView>();
    doc.AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);
    view->Widget()->show();
    QApplication::processEvents();
    QAbstractItemView* table = view->Table();
    if (!atEnd) {
        view->SetAutoScroll(false);
        QScrollBar* bar = table->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
    }
    const int topBefore = table->verticalScrollBar()->value();

    // The baseline: the list's viewport size, font and palette; the last
    // line's texts in the list's columns.
    QWidget* viewport = table->viewport();
    LineWidget bare;
    bare.setAutoFillBackground(true);
    bare.setPalette(viewport->palette());
    bare.setFont(table->font());
    bare.resize(viewport->size());
    bare.lineHeight = table->visualRect(table->model()->index(0, 0)).height();
    {
        const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        const int line = view->GetLineCount() - 1;
        const int y = (viewport->height() / bare.lineHeight - 1) * bare.lineHeight;
        for (int c = 0; c < view->GetColumnCount(); ++c) {
            const int x = view->Header()->sectionViewportPosition(c);
            const int room = view->Header()->sectionSize(c) - 2 * margin;
            bare.cells.push_back({QRect(x + margin, y, room, bare.lineHeight), view->CellText(line, c)});
        }
    }
    bare.show();
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(table->verticalScrollBar()->style());
    bar.resize(table->verticalScrollBar()->size());
    bar.setRange(0, table->verticalScrollBar()->maximum());
    bar.setValue(atEnd ? bar.maximum() : bar.maximum() / 2);
    bar.show();
    QApplication::processEvents();
    double barSeconds = 0;

    CAkkuData r(76);
    r.SetValue(PackRecord::Voltage, 12000);
    SideBySide timing;
    int added = 0;
    for (auto _ : state) {
        if (alone) {
            timing.Run(
                state,
                [&] {
                    bare.scroll(0, -bare.lineHeight);
                    QApplication::processEvents();
                },
                [&] {
                    doc.AddRecord(r);
                    QApplication::processEvents();
                });
            barSeconds += SideBySide::Seconds([&] {
                bar.setMaximum(bar.maximum() + 1);
                if (atEnd)
                    bar.setValue(bar.maximum());
                QApplication::processEvents();
            });
            ++added;
        } else {
            timing.Run(
                state, [] {},
                [&] {
                    for (int k = 0; k < Run; ++k)
                        doc.AddRecord(r);
                    QApplication::processEvents();
                });
            added += Run;
        }
    }
    const int top = table->verticalScrollBar()->value();
    if (view->GetLineCount() != doc.GetRecordCount() || (atEnd ? top <= topBefore : top != topBefore))
        state.SkipWithError("the list did not follow the document");
    const double perRecord = alone ? 1e6 : 1e6 / Run;
    timing.Report(state, perRecord, "us");
    if (alone)
        state.counters["scrollbar_us"] = barSeconds / double(state.iterations()) * 1e6;
    else {
        state.counters.erase("baseline_us");
        state.counters.erase("ratio");
        state.counters.erase("cpu_ratio");
    }
    state.counters["lines"] = view->GetLineCount();
    doc.RemoveView(view.get());
    // The records added here leave the pack as it was for the next case.
    for (int k = 0; k < added; ++k)
        doc.DeleteRecord(doc.GetRecordCount() - 1);
}
BENCHMARK(BM_ListWindowNewRecord)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"middle", "alone"})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(400);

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
