// The output pane's Terminal tab after a long recording: 1.6 million lines,
// 125 MB, arrived block by block as the engine's ticks hand them on. Times
// Save (from the command to its file prompt, and the whole save with the
// file written), the longest the window goes unanswered while the file is
// written, and Clear All, each as the user starts it from the tool bar and up
// to the window drawn again.

#include "BenchMain.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "UiServices.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LineCount = 1600000;
constexpr int LinesPerBlock = 16;

// Answers the file prompt at once, noting when it was asked.
class PromptClock : public kv::RecordingUiServices
{
public:
    bool PromptFile(kv::FilePromptRequest& request) override
    {
        asked = Clock::now();
        return kv::RecordingUiServices::PromptFile(request);
    }
    Clock::time_point asked{};
};

PromptClock& Ui()
{
    static PromptClock* ui = [] {
        auto* u = new PromptClock;
        kv::SetUiServices(u);
        return u;
    }();
    return *ui;
}

// A charger's three outputs, one line each per second, as they come.
void Fill(COutputWnd& pane)
{
    std::string block;
    int line = 0;
    while (line < LineCount) {
        block.clear();
        for (int i = 0; i < LinesPerBlock && line < LineCount; ++i, ++line) {
            char text[96];
            std::snprintf(text, sizeof text, "%d:%05d:26%03d:+1510 C026i3747;3748;3749;3750;3751;3752;3753;26250;\r\n",
                          line % 3 + 1, line / 3 % 100000, line % 1000);
            block += text;
        }
        pane.AppendTerminal(block);
    }
    QApplication::processEvents();
}

COutputWnd& Pane()
{
    static COutputWnd* pane = [] {
        Ui();
        auto* p = new COutputWnd;
        p->resize(900, 300);
        p->show();
        Fill(*p);
        return p;
    }();
    return *pane;
}

void RunCommand(COutputWnd& pane, UINT id)
{
    pane.OnCmdMsg(id, nullptr);
    QApplication::processEvents();
}

// Save with the prompt cancelled: how long the window is held before the
// user is asked for a file.
void BM_TerminalSaveUntilPrompt(benchmark::State& state)
{
    COutputWnd& pane = Pane();
    for (auto _ : state) {
        Ui().QueueFile(std::nullopt);
        const auto start = Clock::now();
        RunCommand(pane, ID_OUTPUT_SAVE_AS);
        state.SetIterationTime(std::chrono::duration<double>(Ui().asked - start).count());
    }
    state.counters["lines"] = pane.Terminal()->blockCount();
}
BENCHMARK(BM_TerminalSaveUntilPrompt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The whole save, the file written.
void BM_TerminalSaveWhole(benchmark::State& state)
{
    COutputWnd& pane = Pane();
    QTemporaryDir folder;
    const std::string path = folder.filePath("terminal.lad").toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromStdString(path));   // no replace-or-append question
        Ui().QueueFile(path);
        state.ResumeTiming();
        RunCommand(pane, ID_OUTPUT_SAVE_AS);
    }
    state.counters["MB"] = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
}
BENCHMARK(BM_TerminalSaveWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole save again, timed by the longest stretch in which the event loop
// did not run (no repaint, no input): from the file prompt to the first turn
// of the loop, between two turns, and from the last turn to the end.
void BM_TerminalSaveLongestUnanswered(benchmark::State& state)
{
    COutputWnd& pane = Pane();
    QTemporaryDir folder;
    const std::string path = folder.filePath("terminal.lad").toStdString();
    double longest = 0;
    Clock::time_point last{};
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (Ui().asked.time_since_epoch().count() != 0 && now > Ui().asked) {
            const auto from = last > Ui().asked ? last : Ui().asked;
            longest = std::max(longest, std::chrono::duration<double>(now - from).count());
        }
        last = now;
    });
    for (auto _ : state) {
        QFile::remove(QString::fromStdString(path));
        Ui().QueueFile(path);
        Ui().asked = {};
        longest = 0;
        turns.start(0);
        RunCommand(pane, ID_OUTPUT_SAVE_AS);
        const auto end = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(end - std::max(last, Ui().asked)).count());
        turns.stop();
        state.SetIterationTime(longest);
    }
    state.counters["MB"] = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
}
BENCHMARK(BM_TerminalSaveLongestUnanswered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Clear All of the full tab (filled again between the runs, untimed).
void BM_TerminalClearAll(benchmark::State& state)
{
    COutputWnd& pane = Pane();
    for (auto _ : state) {
        RunCommand(pane, ID_EDIT_CLEAR_ALL);
        state.PauseTiming();
        Fill(pane);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TerminalClearAll)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
