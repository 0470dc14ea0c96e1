// TessarinFull through a long day: a million charger lines, as a charger
// sends them at full speed, restarting now and then, read from a
// pseudo-terminal by the program's own tick into its engine and windows: the
// pack windows its automatic window opens for every charge, the pack, cell
// and cursor info windows, the online window (its line list, or with the
// first argument its terminal) and a recording of the received bytes.
//
// Reports what the program keeps per line (the growth of its resident memory
// and of its heap over the million lines, divided by the lines) and the
// processor time per line over the first and the last 10,000 lines.
//
// A charge runs the second argument's samples per output (output 1 with
// seven cells, outputs 2 and 3 without), then the device restarts: every
// other restart it sends its start lines again (each output "dran" and its
// header), else only its ticks start again from 1.
//
// Run each case on its own for the resident figures (a case after another
// finds the memory the first gave back), e.g.
//   bench_legacy_longday --benchmark_filter='terminal:0/samples:1000'
#include "BenchMain.h"
#include "BenchMemory.h"
#include "LegacyDrawDocument.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelFrame.h"
#include "LegacyPresets.h"
#include "LegacyProgramWindows.h"
#include "LegacyStrings.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "UiServices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long kLines = 1000000;
constexpr long kWindow = 10000;

QTemporaryDir* g_dir = nullptr;

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The device's lines in the order it sends them, a charge after another.
class Charger {
public:
    explicit Charger(int samples)
        : m_samples(samples),
          m_runs{kvsim::ChargeRun(1, samples, 7), kvsim::ChargeRun(2, samples, 0), kvsim::ChargeRun(3, samples, 0)}
    {
    }
    // The next line; `restarts` counts the restarts so far.
    std::string Next()
    {
        if (m_start < 6) {
            const int n = m_start / 2 + 1;
            return m_start++ % 2 == 0 ? kvsim::StatusLine(n, "dran")
                                      : kvsim::HeaderLine(n, "12.12.26", "18:30:00", "long day");
        }
        const std::string line = kvsim::DataLine(m_runs[m_output][std::size_t(m_sample)]);
        if (++m_output == 3) {
            m_output = 0;
            if (++m_sample == m_samples) {
                m_sample = 0;
                ++restarts;
                // Every other restart brings the start lines again.
                m_start = restarts % 2 == 0 ? 0 : 6;
            }
        }
        return line;
    }
    long restarts = 0;

private:
    int m_samples;
    std::vector<kvsim::ChargerSample> m_runs[3];
    int m_start = 0;
    int m_output = 0;
    int m_sample = 0;
};

// No question waits for a user, and nothing is kept of them: every one is
// answered as a cautious user would (Cancel, No, OK for a plain message).
class QuietUi : public kv::UiServices {
public:
    int MessageBox(const std::string&, const std::string&, UINT type) override
    {
        return kv::RecordingUiServices::DefaultAnswer(type);
    }
    void MessageBeep(UINT) override {}
    bool PromptFile(kv::FilePromptRequest&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    int RunModal(QDialog&) override { return QDialog::Rejected; }
    QAction* RunPopupMenu(QMenu&, const QPoint&) override { return nullptr; }
    int AskReplaceAppend(const std::string&, const std::string&, UINT) override { return IDCANCEL; }
};

int Unread(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

void BM_LegacyLongDay(benchmark::State& state)
{
    const bool terminal = state.range(0) != 0;
    const int samples = int(state.range(1));
    for (auto _ : state) {
        kvsim::SimDevice sim;
        if (!sim.IsValid()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        const std::string folder = (g_dir->path() + (terminal ? "/terminal" : "/list")).toStdString();
        QDir().mkpath(QString::fromStdString(folder));
        const std::string ini = folder + "/Tessarin.ini";
        std::ofstream(ini) << "[Tessarin]\nSplash=0\nLadPath=" << folder << "\nPackPath=" << folder
                           << "\nonlnclnwshow=1\nCellInfoShow=1\ncursrinfshow=1\n"
                           << "[Commport]\nCommPort=" << sim.SlavePath() << "\nComSetup=115200 8 None 1 None\n"
                           << "[Presets]\nAutoWindowGraph=1 1 1\nTerminalMode=" << (terminal ? 1 : 0) << "\n";
        legacy::SetIniPath(ini);
        legacy::ResetPresets();
        auto app = std::make_unique<legacy::TMirelApp>();
        app->InitApplication({});
        app->InitInstance();
        app->GetFrame()->GetWidget()->setGeometry(0, 0, 1366, 740);
        while (!app->IsPortOpen()) {
            app->EvTimer();
            QApplication::processEvents();
        }
        app->OpenRecordingFile(folder + "/longday.lad");
        QApplication::processEvents();

        const double rss0 = ResidentBytes(), heap0 = HeapInUse();
        Charger charger(samples);
        long lines = 0;
        double firstCpu = 0, lastCpu = 0;
        long firstLines = 0, lastLines = 0;
        double traceCpu = 0;
        long traceLines = 0;
        std::string block;
        while (lines < kLines) {
            // What the device sends while the program's tick waits: a read's worth.
            long blockLines = 0;
            block.clear();
            while (block.size() < 3800 && lines + blockLines < kLines) {
                block += charger.Next();
                ++blockLines;
            }
            const double cpu0 = ProcessCpuSeconds();
            sim.Send(block);
            do {
                app->EvTimer();
            } while (Unread(sim.SlaveFd()) > 0);
            // The windows draw what came before the next tick.
            QApplication::processEvents();
            const double cpu = ProcessCpuSeconds() - cpu0;
            // The course of the day: at each 100,000th line, the 10,000 before it.
            if (lines % 100000 >= 90000) {
                traceCpu += cpu;
                traceLines += blockLines;
            }
            if ((lines + blockLines) / 100000 != lines / 100000 && traceLines > 0) {
                std::fprintf(stderr, "%7ld lines: %6.1f us/line over the 10,000 before, resident %6.1f MB\n",
                             lines + blockLines, traceCpu * 1e6 / double(traceLines), ResidentBytes() / 1e6);
                traceCpu = 0;
                traceLines = 0;
            }
            if (lines < kWindow) {
                firstCpu += cpu;
                firstLines += blockLines;
            } else if (lines >= kLines - kWindow) {
                lastCpu += cpu;
                lastLines += blockLines;
            }
            lines += blockLines;
        }
        const double rss1 = ResidentBytes(), heap1 = HeapInUse();
        state.counters["resident_MB"] = rss1 / 1e6;
        state.counters["resident_bytes/line"] = (rss1 - rss0) / double(lines);
        state.counters["heap_bytes/line"] = (heap1 - heap0) / double(lines);
        state.counters["cpu_us/line_first"] = firstCpu * 1e6 / double(firstLines);
        state.counters["cpu_us/line_last"] = lastCpu * 1e6 / double(lastLines);
        state.counters["cpu_last/first"] = firstCpu > 0 ? (lastCpu / double(lastLines)) / (firstCpu / double(firstLines)) : 0;
        state.counters["restarts"] = double(charger.restarts);
        state.counters["pack_windows"] = double(app->GetFrame()->GetChildren().size());
        app.reset();
        for (int i = 0; i < 3; ++i)
            legacy::PackDocumentCounts[i] = 0;
    }
}
BENCHMARK(BM_LegacyLongDay)
    ->Args({0, 1000})
    ->Args({1, 1000})
    // Restarts three times as often: a pack window costs more than its lines.
    ->Args({0, 300})
    ->ArgNames({"terminal", "samples"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    kv::SetCurrentProgram(kv::ProgramVariant::TessarinFull());
    kv::resources::InstallProgramResources(kv::ProgramVariant::TessarinFull());
    legacy::InstallLegacyWindows();
    QuietUi ui;
    kv::SetUiServices(&ui);
    QTemporaryDir dir;
    g_dir = &dir;
    const int result = RunBenchmarks(argc, argv);
    g_dir = nullptr;
    kv::SetUiServices(nullptr);
    return result;
}
