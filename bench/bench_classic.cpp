// Tessarin's online dialog in a long session: appending a received line to
// its list and a received block to its terminal while each already holds
// 1,000,000 lines (target: under 200 microseconds each, the output pane's).

#include "BenchMain.h"
#include "OnlineDlg.h"
#include "Profile.h"
#include "Settings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int LargeCount = 1000000;

COnlineDlg* MakeDialog(bool terminal)
{
    TerminalModeSetting.SetValue(terminal ? 1 : 0);
    auto* d = new COnlineDlg(nullptr, nullptr);
    d->Create();
    d->resize(800, 300);
    d->show();
    return d;
}

COnlineDlg& LargeList()
{
    static COnlineDlg* dialog = [] {
        COnlineDlg* d = MakeDialog(false);
        for (int i = 0; i < LargeCount; ++i)
            d->AddListLine(QStringLiteral("1;1;12000;2000;25;3500;3501;3502;%1").arg(i).toStdString());
        QApplication::processEvents();
        return d;
    }();
    return *dialog;
}

COnlineDlg& LargeTerminal()
{
    static COnlineDlg* dialog = [] {
        COnlineDlg* d = MakeDialog(true);
        std::string block;
        block.reserve(std::size_t(LargeCount) * 40);
        for (int i = 0; i < LargeCount; ++i)
            block += "1;1;12000;2000;25;3500;3501;3502;" + std::to_string(i) + "\r\n";
        d->AppendTerminalText(block);
        QApplication::processEvents();
        return d;
    }();
    return *dialog;
}

// One received line, as the engine hands it on (selected while auto-scroll
// is on). Argument: lines appended between two repaints (0: no repaint); a
// tick appends every line it has and the window repaints once afterwards.
void BM_OnlineDialogListLine(benchmark::State& state)
{
    COnlineDlg& d = LargeList();
    const std::string line = "1;1;12050;1990;25;3510;3511;3512;123456";
    const int perPaint = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < std::max(perPaint, 1); ++i)
            d.AddListLine(line);
        if (perPaint)
            QApplication::processEvents();
    }
    state.counters["lines"] = d.List()->GetCount();
    state.counters["per_line"] = benchmark::Counter(std::max(perPaint, 1),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OnlineDialogListLine)->Arg(0)->Arg(1)->Arg(100)->ArgName("perPaint")->Unit(benchmark::kMicrosecond);

// One block of received bytes in the terminal; the argument as above.
void BM_OnlineDialogTerminalBlock(benchmark::State& state)
{
    COnlineDlg& d = LargeTerminal();
    const std::string block = "1;1;12050;1990;25;3510;3511;3512;123456\r\n";
    const int perPaint = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < std::max(perPaint, 1); ++i)
            d.AppendTerminalText(block);
        if (perPaint)
            QApplication::processEvents();
    }
    state.counters["lines"] = d.Terminal()->blockCount();
    state.counters["per_block"] = benchmark::Counter(std::max(perPaint, 1),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OnlineDialogTerminalBlock)->Arg(0)->Arg(1)->Arg(100)->ArgName("perPaint")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialogs read their places and font from a profile of their own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    kv::Profile::Current().SetRegistryKey("Ondel", "Tessarin");
    return RunBenchmarks(argc, argv);
}
