// Tessarin in a long session with automatic windows: the charger restarts its
// charge again and again, and every restart opens a new diagram window for
// the pack while the old ones stay open behind it. With 10 and with 1,000 pack
// windows open:
// - a live line's cost: the data lines a tick finds of the pack being
//   recorded (1, a device at its own pace, or 53, a full-speed run), from the
//   line ring through the dispatcher into the document, its diagram and the
//   list echo, and the repaint at the next turn of the event loop, per line,
//   by the clock on the wall and by the processor time of the thread;
// - a restart: a run of 53 lines beginning a new pack, which opens one more
//   window, per line;
// - the memory a pack window keeps: the heap grown while the windows were
//   opened, per window, beside the bytes of its records. With 10 windows
//   several of them still show in part and keep their pictures; with 1,000
//   nearly all lie under the newest.
// Target: the line's cost the same within 1.2x with 1,000 windows as with
// 10, and a window's memory in line with its data. A busy machine moves the
// figures of one run: compare runs made one after the other.
#include "BenchMain.h"
#include "BenchMemory.h"
#include "ClassicFrameLayer.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "SerFifo.h"
#include "SimCharger.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "UiServices.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int RunLines = 53;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The program as the desktop starts it, with its main window at the size of a
// small screen, connected to no port (the lines go into its line ring here)
// and with automatic windows for the three outputs.
class Session
{
public:
    static Session& Get()
    {
        if (!current)
            current.reset(new Session);
        return *current;
    }
    // Ends the program before the Qt application goes.
    static void End() { current.reset(); }
    ~Session()
    {
        m_app->ExitInstance();
        m_app.reset();
        kv::SetUiServices(nullptr);
    }

    // Restarts of output 1 until `count` pack windows are open; the heap they
    // grew and the bytes of their records are kept for the counters.
    void GrowTo(int count)
    {
        const size_t heap0 = HeapInUse();
        const int windows0 = Windows();
        long long data = 0;
        while (Windows() < count) {
            Run(true);
            if (CTessarinDoc* doc = PackDocSlotTable[0])
                data += (long long)doc->GetRecordCount() * (long long)doc->GetRecordLength();
        }
        const int added = Windows() - windows0;
        if (added > 0) {
            bytesPerWindow = (double(HeapInUse()) - double(heap0)) / added;
            dataPerWindow = double(data) / added;
        }
    }

    // One run of data lines of output 1, dispatched as one tick dispatches
    // them, then the event loop's turn (repaints). A restart begins with the
    // first tick again, which makes the engine start a new pack.
    void Run(bool restart, int lines = RunLines)
    {
        if (restart)
            m_tick = 1;
        const std::vector<kvsim::ChargerSample> run = kvsim::ChargeRun(1, lines, 7, m_tick);
        std::string block;
        for (const kvsim::ChargerSample& s : run)
            block += kvsim::DataLine(s);
        m_tick += lines;
        CSerFifo* ring = frame().GetLineRing();
        ring->Put(block.data(), int(block.size()));
        frame().DispatchRingLines(true);
        QApplication::processEvents();
    }

    int Windows() { return int(frame().GetChildren().size()); }

    double bytesPerWindow = 0;
    double dataPerWindow = 0;

private:
    Session()
    {
        kv::SetUiServices(&m_ui);
        kv::Profile::Current().SetRegistryKey(kv::ProgramVariant::Tessarin().RegistryRoot(), "Tessarin");
        // A port that never opens: the benchmark puts the lines into the ring itself.
        WriteProfileString("CommPort", "CommPort", m_folder.filePath("no-port").toStdString());
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        kv::shell::InstallProgramWindows();
        CTessarinApp::SetSplashFactory(nullptr);
        kv::classic::InstallClassicFrameLayer();
        m_app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Tessarin());
        m_app->SetCommandLine({});
        m_app->InitInstance();
        for (int k = 0; k < 3; ++k)
            frame().SetAutoWindow(k, 1);
        if (auto* window = qobject_cast<QMainWindow*>(frame().GetWidget()))
            window->resize(1366, 768);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until)
            QApplication::processEvents();
    }

    CMainFrame& frame() { return *m_app->GetMainFrame(); }

    static inline std::unique_ptr<Session> current;
    kv::RecordingUiServices m_ui;
    QTemporaryDir m_folder;
    std::unique_ptr<CTessarinApp> m_app;
    int m_tick = 1;
};

void Report(benchmark::State& state, Session& session, double wall, double cpu, long long lines)
{
    state.counters["windows"] = session.Windows();
    state.counters["line_us"] = lines ? wall / double(lines) * 1e6 : 0.0;
    state.counters["line_cpu_us"] = lines ? cpu / double(lines) * 1e6 : 0.0;
    state.counters["window_kB"] = session.bytesPerWindow / 1024.0;
    state.counters["window_data_kB"] = session.dataPerWindow / 1024.0;
}

// Lines of the pack being recorded, its window in front of the others; the
// second argument is the lines a tick finds: 1 for a device at its own pace,
// 53 for a replay or a device at full speed.
void BM_LiveLine(benchmark::State& state)
{
    Session& session = Session::Get();
    session.GrowTo(int(state.range(0)));
    session.Run(true);
    const int perTick = int(state.range(1));
    double wall = 0, cpu = 0;
    long long lines = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        session.Run(false, perTick);
        const auto t1 = std::chrono::steady_clock::now();
        const double spent = std::chrono::duration<double>(t1 - t0).count();
        cpu += ThreadCpuSeconds() - cpu0;
        wall += spent;
        lines += perTick;
        state.SetIterationTime(spent);
    }
    Report(state, session, wall, cpu, lines);
}

// A run that begins a new pack: one more window each time.
void BM_RestartRun(benchmark::State& state)
{
    Session& session = Session::Get();
    session.GrowTo(int(state.range(0)));
    double wall = 0, cpu = 0;
    long long lines = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        session.Run(true);
        const auto t1 = std::chrono::steady_clock::now();
        const double spent = std::chrono::duration<double>(t1 - t0).count();
        cpu += ThreadCpuSeconds() - cpu0;
        wall += spent;
        lines += RunLines;
        state.SetIterationTime(spent);
    }
    Report(state, session, wall, cpu, lines);
}

// The session only grows: 10 windows first, then 1,000.
BENCHMARK(BM_LiveLine)->Args({10, 1})->Args({10, 53})->ArgNames({"windows", "lines_per_tick"})->UseManualTime()
    ->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartRun)->Arg(10)->ArgName("windows")->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveLine)->Args({1000, 1})->Args({1000, 53})->ArgNames({"windows", "lines_per_tick"})->UseManualTime()
    ->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartRun)->Arg(1000)->ArgName("windows")->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's profile and its desktop files in folders of their own.
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    kv::ScopedProgramVariant tessarin{kv::ProgramVariant::Tessarin()};
    const int rc = RunBenchmarks(argc, argv);
    Session::End();
    return rc;
}
