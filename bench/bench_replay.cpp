// Corvane replaying a long recording of a charger at full speed (the three
// outputs in turn, output 1 with seven cells, 80,000 records each), with its
// pack windows, panes and the "Datafile" tab in front, on a window of the
// size of a small screen. Past the file's first 512 KiB the replay passes one
// line per timer tick (10 ms), so the replay keeps its pace for as long as a
// tick's work stays well inside the interval. A tick is timed as the timer
// runs it (the replayed lines, the engine tick, then the repaint at the next
// turn of the event loop) at the start of the packs and again after each pack
// holds N records, per tick and per replayed line, by the clock on the wall
// and by the processor time of the thread.
// Target: a line costs the same, within 1.5x, with 40,000 records in each
// pack as with 5,000, and a tick far less than its 10 ms. A busy machine moves
// the figures of one run: compare runs made one after the other.
// Offscreen by default; with QT_QPA_PLATFORM=xcb and a DISPLAY the repaints
// go to a real X server as they do for the user.
#include "BenchMain.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "SimCharger.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "UiServices.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 80000;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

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
        frame().GetLadSession().ClosePlayback();
        m_app->ExitInstance();
        m_app.reset();
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        kv::SetUiServices(nullptr);
    }

    // The records of output 1's pack; every replayed data line adds one record to one pack.
    int Records() const
    {
        const CTessarinDoc* doc = PackDocSlotTable[0];
        return doc ? int(doc->GetRecordCount()) : 0;
    }
    long long AllRecords() const
    {
        long long n = 0;
        for (const CTessarinDoc* doc : PackDocSlotTable)
            n += doc ? doc->GetRecordCount() : 0;
        return n;
    }

    // Lines as fast as they go, with a turn of the event loop now and then,
    // until the pack holds `records`.
    void GrowTo(int records)
    {
        int n = 0;
        while (Records() < records && frame().PlayBackLadLine())
            if (++n % 64 == 0)
                QApplication::processEvents();
        QApplication::processEvents();
    }

    // Where the replay reads; 0 once it has ended.
    unsigned long long Position() const
    {
        const COriginalLadFile* file = frame().GetLadSession().GetPlayback();
        return file ? file->GetPosition() : 0;
    }

    // The program left to itself: its own timer replays.
    void Run(double seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    int Windows() const { return int(frame().GetChildren().size()); }

    // One timer tick as the frame gets it, then the event loop's turn.
    bool Tick()
    {
        frame().OnTimer(1);
        QApplication::processEvents();
        return frame().GetLadSession().IsReplaying();
    }

private:
    Session()
    {
        kv::SetUiServices(&m_ui);
        kv::Profile::Current().SetRegistryKey(kv::ProgramVariant::Corvane().RegistryRoot(), "Corvane");
        // A port that never opens: the lines come from the replay only.
        WriteProfileString("CommPort", "CommPort", m_folder.filePath("no-port").toStdString());
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        kv::shell::InstallProgramWindows();
        CTessarinApp::SetSplashFactory(nullptr);
        // The user's choice of the charger stands in for the selection dialog.
        CTessarinApp::SetDeviceSelectionStart([](CTessarinApp&, CMainFrame&, CSettingsArray&, bool) {});
        m_app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        m_app->SetCommandLine({});
        m_app->InitInstance();
        if (auto* window = qobject_cast<QMainWindow*>(frame().GetWidget()))
            window->resize(1366, 768);
        const bool charger[5] = {true, false, false, false, false};
        frame().SetDeviceKindFlags(charger);
        frame().SetDeviceKinds(0, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until)
            QApplication::processEvents();
        const std::string lad = WriteLad();
        if (!frame().OpenLadPlayback(lad))
            std::fprintf(stderr, "the replay of %s did not start\n", lad.c_str());
    }

    std::string WriteLad()
    {
        const std::string path = m_folder.filePath("full-speed.lad").toStdString();
        std::string data;
        for (int n = 1; n <= 3; ++n)
            data += kvsim::HeaderLine(n, "12.12.26", "18:30:00", "bench");
        const std::vector<kvsim::ChargerSample> runs[3] = {kvsim::ChargeRun(1, kSamples, 7),
                                                           kvsim::ChargeRun(2, kSamples, 0),
                                                           kvsim::ChargeRun(3, kSamples, 0)};
        for (int i = 0; i < kSamples; ++i)
            for (const auto& run : runs)
                data += kvsim::DataLine(run[size_t(i)]);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        return path;
    }

    CMainFrame& frame() const { return *m_app->GetMainFrame(); }

    static inline std::unique_ptr<Session> current;
    kv::RecordingUiServices m_ui;
    QTemporaryDir m_folder;
    std::unique_ptr<CTessarinApp> m_app;
};

// The replay only goes forward: the arguments run in rising order.
void BM_ReplayLine(benchmark::State& state)
{
    Session& session = Session::Get();
    session.GrowTo(int(state.range(0)));
    const int records0 = session.Records();
    double wall = 0, cpu = 0;
    long long ticks = 0;
    const long long lines0 = session.AllRecords();
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const bool more = session.Tick();
        const auto t1 = std::chrono::steady_clock::now();
        const double spent = std::chrono::duration<double>(t1 - t0).count();
        cpu += ThreadCpuSeconds() - cpu0;
        wall += spent;
        ++ticks;
        state.SetIterationTime(spent);
        if (!more) {
            state.SkipWithError("the recording ended");
            break;
        }
    }
    const long long lines = session.AllRecords() - lines0;
    state.counters["records"] = records0;
    state.counters["windows"] = session.Windows();
    state.counters["lines_per_tick"] = ticks ? double(lines) / double(ticks) : 0.0;
    state.counters["tick_us"] = ticks ? wall / double(ticks) * 1e6 : 0.0;
    state.counters["line_us"] = lines ? wall / double(lines) * 1e6 : 0.0;
    state.counters["line_cpu_us"] = lines ? cpu / double(lines) * 1e6 : 0.0;
}

// The pace the user sees: the event loop left running for 2 seconds in each
// iteration, lines and bytes per second as the frame's own timer replays them.
void BM_ReplayPace(benchmark::State& state)
{
    Session& session = Session::Get();
    session.GrowTo(int(state.range(0)));
    const int records0 = session.Records();
    const long long lines0 = session.AllRecords();
    const unsigned long long position0 = session.Position();
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        session.Run(2.0);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        wall += spent;
        state.SetIterationTime(spent);
    }
    state.counters["records"] = records0;
    state.counters["lines_per_s"] = wall > 0 ? double(session.AllRecords() - lines0) / wall : 0.0;
    state.counters["bytes_per_s"] = wall > 0 ? double(session.Position() - position0) / wall : 0.0;
}

BENCHMARK(BM_ReplayLine)->Arg(0)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(40000)->ArgName("records")->UseManualTime()
    ->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplayPace)->Arg(45000)->Arg(60000)->ArgName("records")->UseManualTime()->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless asked otherwise: under a real X server the repaints
    // reach the display as they do for the user.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's profile and its desktop files in folders of their own.
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    kv::ScopedProgramVariant corvane{kv::ProgramVariant::Corvane()};
    const int rc = RunBenchmarks(argc, argv);
    Session::End();
    return rc;
}
