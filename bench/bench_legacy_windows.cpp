// TessarinFull's windows on large data: opening the list view of a
// 1,000,000-record pack, a record arriving in it, and appending to the online window's line list and
// terminal while each holds 1,000,000 lines.

#include "BenchMain.h"
#include "LegacyDrawDocument.h"
#include "LegacyListView.h"
#include "LegacyOnlineWindows.h"
#include "LegacyPresets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace legacy;

constexpr int LargeCount = 1000000;

TDrawDocument& LargePack()
{
    static std::unique_ptr<TDrawDocument> doc = [] {
        auto d = std::make_unique<TDrawDocument>();
        d->m_bAutoDelete = false;
        d->OnNewDocument();
        for (int i = 0; i < LargeCount; ++i) {
            TAkkuData r(76);
            int32_t* v = r.GetValues();
            v[Rec::Time] = i;
            v[Rec::Voltage] = 12000 + i % 4000;
            v[Rec::Current] = 2000;
            v[Rec::Temperature] = 25;
            for (int k = 0; k < 14; ++k)
                v[Rec::CellSlot(k)] = 3500 + k;
            v[Rec::Voltage12] = 12010;
            d->AddRecord(r);
        }
        return d;
    }();
    return *doc;
}

// The view made, its lines loaded, shown and painted once.
TMirelLView* OpenListView(TDrawDocument& doc)
{
    auto* view = new TMirelLView;
    doc.AddView(view);
    view->OnInitialUpdate();
    view->List()->resize(900, 600);
    view->List()->show();
    QApplication::processEvents();
    return view;
}

void BM_LegacyListViewOpen(benchmark::State& state)
{
    TDrawDocument& doc = LargePack();
    for (auto _ : state) {
        TMirelLView* view = OpenListView(doc);
        benchmark::DoNotOptimize(view->List()->GetCount());
        state.PauseTiming();
        doc.RemoveView(view);
        delete view;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LegacyListViewOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Format 1 instead of format 2 on the same view.
void BM_LegacyListViewFormatSwitch(benchmark::State& state)
{
    TDrawDocument& doc = LargePack();
    TMirelLView* view = OpenListView(doc);
    int format = 1;
    for (auto _ : state) {
        view->SetFormat(format);
        QApplication::processEvents();
        format = 3 - format;
    }
    doc.RemoveView(view);
    delete view;
}
BENCHMARK(BM_LegacyListViewFormatSwitch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor the platform sets for a list that follows a new line: a bare
// widget of the list's size that shows a line of text per row, scrolls its
// picture up by one row and paints the row that came in. Most of its time is
// the shift itself: the window's picture (900 x 600 pixels, 2 MB) moved in
// memory, out of the processor's caches after an idle pause.
class BareLines : public QWidget
{
public:
    BareLines()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_row = fontMetrics().height();
    }
    void Add()
    {
        ++m_count;
        scroll(0, -m_row);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), palette().base());
        const int rows = height() / m_row + 1;
        const int first = std::max(0, m_count - rows);
        for (int i = 0; i < rows; ++i) {
            const QRect line(0, height() - (rows - i) * m_row, width(), m_row);
            if (!line.intersects(e->rect()))
                continue;
            const int n = first + i;
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1  12.000  2.000  25  3.600  3.601  3.602  3.603  12.010").arg(n));
        }
    }

private:
    int m_row = 16;
    int m_count = LargeCount;
};

// A record arriving online in the open list of the large pack, painted
// before the next one. Shown at the end: Scroll is on and the list follows
// the new line. Shown in the middle: Scroll is off (Scroll Lock) and the
// list stays where the user left it, half way down. The records come one
// right after the other (a replay, a fast device), or apart: each one alone
// after the list has drawn everything before it (a device's line a second).
void BM_LegacyListViewNewRecord(benchmark::State& state)
{
    TDrawDocument& doc = LargePack();
    const bool middle = state.range(0) != 0;
    const bool apart = state.range(1) != 0;
    TMirelLView* view = OpenListView(doc);
    if (middle) {
        view->HandleKey(Qt::Key_ScrollLock, Qt::NoModifier, false);
        view->List()->SetTopIndex(doc.GetRecordCount() / 2);
    }
    QApplication::processEvents();
    TAkkuData r(76);
    int32_t* v = r.GetValues();
    v[Rec::Voltage] = 12000;
    v[Rec::Current] = 2000;
    v[Rec::Temperature] = 25;
    for (int k = 0; k < 14; ++k)
        v[Rec::CellSlot(k)] = 3600 + k;
    v[Rec::Voltage12] = 12010;
    int t = doc.GetRecordCount();
    double ta = 0, tb = 0;
    // At the end and apart, the bare widget's shift by a line runs beside
    // the list in the same process, each after an idle pause of its own, so
    // that a load on the machine weighs on both alike.
    const bool beside = apart && !middle;
    std::unique_ptr<BareLines> bare;
    if (beside) {
        bare = std::make_unique<BareLines>();
        bare->resize(900, 600);
        bare->show();
        QApplication::processEvents();
    }
    auto idle = [] {
        // The list idles between records, as between a device's lines.
        for (int k = 0; k < 4; ++k) {
            QThread::msleep(10);
            QApplication::processEvents();
        }
    };
    std::vector<double> listTimes, bareTimes;
    for (auto _ : state) {
        if (apart) {
            state.PauseTiming();
            if (beside) {
                idle();
                const auto b0 = std::chrono::steady_clock::now();
                bare->Add();
                QApplication::processEvents();
                bareTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count());
            }
            idle();
            state.ResumeTiming();
        }
        v[Rec::Time] = t++;
        const auto t0 = std::chrono::steady_clock::now();
        doc.AddRecord(r);
        const auto t1 = std::chrono::steady_clock::now();
        QApplication::processEvents();
        const auto t2 = std::chrono::steady_clock::now();
        ta += std::chrono::duration<double>(t1 - t0).count();
        tb += std::chrono::duration<double>(t2 - t1).count();
        listTimes.push_back(std::chrono::duration<double>(t2 - t0).count());
    }
    // The record into the document and its list, and the event loop after it.
    state.counters["add_us"] = ta * 1e6 / double(state.iterations());
    state.counters["events_us"] = tb * 1e6 / double(state.iterations());
    // Medians: the record with its turn of the event loop (a rare record
    // that also moves the scroll bar's handle by a pixel, or finds the
    // document's store full, weighs on the mean only), and the bare shift.
    auto median = [](std::vector<double> x) {
        std::sort(x.begin(), x.end());
        return x.empty() ? 0.0 : x[x.size() / 2];
    };
    const double list = median(listTimes);
    state.counters["record_us"] = list * 1e6;
    if (beside) {
        const double floor = median(bareTimes);
        state.counters["bare_us"] = floor * 1e6;
        state.counters["ratio"] = floor > 0 ? list / floor : 0.0;
    }
    state.counters["records"] = doc.GetRecordCount();
    state.counters["top"] = view->List()->GetTopIndex();
    doc.RemoveView(view);
    delete view;
}

// The bare widget alone, timed as the list is: its lines one after the
// other, or apart.
void BM_BareListNewLine(benchmark::State& state)
{
    const bool apart = state.range(0) != 0;
    BareLines bare;
    bare.resize(900, 600);
    bare.show();
    QApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        if (apart) {
            state.PauseTiming();
            for (int k = 0; k < 4; ++k) {
                QThread::msleep(10);
                QApplication::processEvents();
            }
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        bare.Add();
        QApplication::processEvents();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["line_us"] = total * 1e6 / double(state.iterations());
}
BENCHMARK(BM_BareListNewLine)->Arg(0)->ArgName("apart")->Unit(benchmark::kMicrosecond)->Iterations(4000);
BENCHMARK(BM_BareListNewLine)->Arg(1)->ArgName("apart")->Unit(benchmark::kMicrosecond)->Iterations(200);

// One after the other long enough for the list to draw many frames.
BENCHMARK(BM_LegacyListViewNewRecord)
    ->Args({0, 0})
    ->Args({1, 0})
    ->ArgNames({"middle", "apart"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(4000);
BENCHMARK(BM_LegacyListViewNewRecord)
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"middle", "apart"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

TOnlineListBox& ListOf(int count)
{
    static std::map<int, TOnlineListBox*> lists;
    TOnlineListBox*& list = lists[count];
    if (!list) {
        auto* l = new TOnlineListBox;
        l->resize(600, 300);
        l->show();
        for (int i = 0; i < count; ++i)
            l->AddLine(QStringLiteral("1:%1:12000:+2000 C025i3500;3501;3502;3503;3504;3505;3506;12010;").arg(i, 5, 10,
                                                                                                            QLatin1Char('0')));
        QApplication::processEvents();
        list = l;
    }
    return *list;
}

TOnlineEdit& LargeTerminal()
{
    static TOnlineEdit* edit = [] {
        auto* e = new TOnlineEdit;
        e->resize(600, 300);
        e->show();
        std::string block;
        block.reserve(std::size_t(LargeCount) * 70);
        for (int i = 0; i < LargeCount; ++i)
            block += "1:" + std::to_string(i) + ":12000:+2000 C025i3500;3501;3502;3503;3504;3505;3506;12010;\r\n";
        e->AppendText(block.data(), int(block.size()));
        QApplication::processEvents();
        return e;
    }();
    return *edit;
}

// One received line (Scroll on: the list follows the end), with the list
// painted after each line or not; the lines held as the second argument.
void BM_LegacyOnlineListAppend(benchmark::State& state)
{
    TOnlineListBox& list = ListOf(int(state.range(1)));
    const QString line = QStringLiteral("1:99999:12050:+1990 C025i3510;3511;3512;3513;3514;3515;3516;12060;");
    const bool paint = state.range(0) != 0;
    // What earlier runs left for the event loop is not this run's.
    QApplication::processEvents();
    for (auto _ : state) {
        list.AddLine(line);
        if (paint)
            QApplication::processEvents();
    }
    state.counters["lines"] = list.GetCount();
}
BENCHMARK(BM_LegacyOnlineListAppend)
    ->Args({0, LargeCount})
    ->Args({1, LargeCount})
    ->Args({1, 1000})
    ->ArgNames({"paint", "held"})
    ->Unit(benchmark::kMicrosecond);

// One block of received bytes as the tick hands it on (the caret at the end follows).
void BM_LegacyTerminalAppend(benchmark::State& state)
{
    TOnlineEdit& terminal = LargeTerminal();
    const std::string block = "1:99999:12050:+1990 C025i3510;3511;3512;3513;3514;3515;3516;12060;\r\n";
    const bool paint = state.range(0) != 0;
    QApplication::processEvents();
    for (auto _ : state) {
        terminal.AppendText(block.data(), int(block.size()));
        if (paint)
            QApplication::processEvents();
    }
    state.counters["lines"] = double(terminal.LineCount());
}
BENCHMARK(BM_LegacyTerminalAppend)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows keep their fonts in an ini file of their own.
    QTemporaryDir config;
    SetIniPath(QDir(config.path()).filePath(QStringLiteral("Tessarin.ini")).toStdString());
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
