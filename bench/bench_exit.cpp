// File > Exit after a long day: a charger that restarted again and again
// has left N pack windows open (automatic windows on, three packs a charge,
// their records interleaved as the device sends them), and the user ends the
// program with the Exit command. Timed: from the command to the end of the
// program's own closing (every window and document gone, the settings
// written), per program and N. What closing one window costs must not grow
// with the windows closed before it: the time per window with 3,000 windows
// stays within 1.5x of the time per window with 500.
// Each N runs in a fresh program; opening the windows is not timed (several
// minutes for 3,000). KV_EXIT_SAMPLES sets the records of each pack (default
// 100); with KV_PERF_CONTROL naming the control fifo of `perf record -D -1
// --control fifo:...`, the profile holds the exit alone. Offscreen unless
// QT_QPA_PLATFORM says otherwise. Run by hand.
#include "BenchMain.h"
#include "ClassicFrameLayer.h"
#include "LegacyDrawDocument.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelFrame.h"
#include "LegacyPresets.h"
#include "LegacyProgramWindows.h"
#include "MainFrame.h"
#include "Profile.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "SerFifo.h"
#include "SimCharger.h"
#include "TessarinApp.h"
#include "UiServices.h"
#include "WinTypes.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// TessarinFull's File > Exit.
constexpr UINT ExitCommand = 24310;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Records of each output in one charge.
int ChargeSamples = 100;

// One charge of the three outputs after a restart, as the charger sends it:
// the status and header lines of each output, then their records in turn
// (the records of the three packs grow side by side, as in the program's
// heap). Each charge opens three pack windows.
std::string Charge()
{
    std::string block;
    for (int n = 1; n <= 3; ++n)
        block += kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "long day");
    std::vector<std::vector<kvsim::ChargerSample>> runs;
    for (int n = 1; n <= 3; ++n)
        runs.push_back(kvsim::ChargeRun(n, ChargeSamples, n == 1 ? 7 : 0));
    for (int i = 0; i < ChargeSamples; ++i)
        for (const auto& run : runs)
            block += kvsim::DataLine(run[std::size_t(i)]);
    return block;
}

// Corvane or Tessarin as the desktop starts it, connected to no port (the
// benchmark puts the device's lines into its line ring).
class ShellSession
{
public:
    ShellSession(const QString& folder, const kv::ProgramVariant& program) : m_variant(program)
    {
        kv::SetUiServices(&m_ui);
        const bool tessarin = program.IsTessarin();
        kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), tessarin ? "Tessarin" : "Corvane");
        WriteProfileString("CommPort", "CommPort", (folder + "/no-port").toStdString());
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        kv::shell::InstallProgramWindows();
        CTessarinApp::SetSplashFactory(nullptr);
        if (tessarin)
            kv::classic::InstallClassicFrameLayer();
        else
            CTessarinApp::SetDeviceSelectionStart([](CTessarinApp&, CMainFrame&, CSettingsArray&, bool) {});
        m_app = std::make_unique<CTessarinApp>(program);
        m_app->SetCommandLine({});
        m_app->InitInstance();
        if (auto* window = qobject_cast<QMainWindow*>(Frame().GetWidget()))
            window->resize(1366, 768);
        if (!tessarin) {
            const bool charger[5] = {true, false, false, false, false};
            Frame().SetDeviceKindFlags(charger);
            Frame().SetDeviceKinds(0, 0);
        }
        for (int k = 0; k < 3; ++k)
            Frame().SetAutoWindow(k, 1);
        const auto start = std::chrono::steady_clock::now();
        while (Seconds(start) < 2)
            QApplication::processEvents();
    }
    ~ShellSession()
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        kv::SetUiServices(nullptr);
    }

    int Windows() { return m_app->GetMainFrame() ? int(Frame().GetChildren().size()) : 0; }

    void OpenWindows(int count)
    {
        const std::string block = Charge();
        while (Windows() < count) {
            Frame().GetLineRing()->Put(block.data(), int(block.size()));
            Frame().DispatchRingLines(true);
            QApplication::processEvents();
        }
    }

    // File > Exit, up to the end of the program's closing.
    void Exit()
    {
        Frame().SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        while (m_app->GetMainFrame() && Frame().GetWidget())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_app->ExitInstance();
        m_app.reset();
    }

private:
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }

    kv::ScopedProgramVariant m_variant;
    kv::RecordingUiServices m_ui;
    std::unique_ptr<CTessarinApp> m_app;
};

// TessarinFull with automatic windows for the three packs, its lines
// dispatched as its engine dispatches a line from the port.
class LegacySession
{
public:
    explicit LegacySession(const QString& folder) : m_variant(kv::ProgramVariant::TessarinFull())
    {
        kv::SetUiServices(&m_ui);
        kv::resources::InstallProgramResources(kv::ProgramVariant::TessarinFull());
        legacy::InstallLegacyWindows();
        const std::string f = folder.toStdString();
        const std::string ini = f + "/Tessarin.ini";
        std::ofstream(ini) << "[Tessarin]\nSplash=0\nLadPath=" << f << "\nPackPath=" << f << "\n[Commport]\nCommPort="
                           << f << "/no-port\n[Presets]\nAutoWindowGraph=1 1 1\nDoNotSavePackFiles=1\n";
        legacy::SetIniPath(ini);
        legacy::ResetPresets();
        m_app = std::make_unique<legacy::TMirelApp>();
        m_app->InitApplication({});
        m_app->InitInstance();
        m_app->GetFrame()->GetWidget()->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
    }
    ~LegacySession()
    {
        m_app.reset();
        for (int i = 0; i < 3; ++i)
            legacy::PackDocumentCounts[i] = 0;
        kv::SetUiServices(nullptr);
    }

    int Windows() { return int(m_app->GetFrame()->GetChildren().size()); }

    void OpenWindows(int count)
    {
        const std::string block = Charge();
        while (Windows() < count) {
            size_t at = 0;
            while (at < block.size()) {
                size_t end = block.find('\n', at);
                std::string line = block.substr(at, end - at);
                at = end + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                legacy::PresetFlags[legacy::FlagLiveDispatch] = 1;
                m_app->DispatchLine(line.c_str());
                legacy::PresetFlags[legacy::FlagLiveDispatch] = 0;
            }
            QApplication::processEvents();
        }
    }

    // File > Exit: the main window closes, the application's destructor
    // writes the presets.
    void Exit()
    {
        m_app->GetFrame()->SendMessage(WM_COMMAND, ExitCommand, 0);
        QApplication::processEvents();
        m_app.reset();
    }

private:
    kv::ScopedProgramVariant m_variant;
    kv::RecordingUiServices m_ui;
    std::unique_ptr<legacy::TMirelApp> m_app;
};

// Tells a waiting `perf record` (KV_PERF_CONTROL) to start or stop.
void Profile(const char* command)
{
    if (const char* fifo = std::getenv("KV_PERF_CONTROL"))
        std::ofstream(fifo) << command << '\n' << std::flush;
}

template <class Session, class... Args>
void ExitAfter(benchmark::State& state, Args&&... args)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir folder;
        Session session(folder.path(), std::forward<Args>(args)...);
        session.OpenWindows(count);
        state.counters["windows"] = session.Windows();
        Profile("enable");
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        session.Exit();
        const double spent = Seconds(t0);
        const double cpu = ThreadCpuSeconds() - cpu0;
        Profile("disable");
        state.SetIterationTime(spent);
        state.counters["ms_per_window"] = spent * 1e3 / count;
        // The processor time of the exit, which a busy machine disturbs less.
        state.counters["cpu_ms"] = cpu * 1e3;
        state.counters["cpu_ms_per_window"] = cpu * 1e3 / count;
    }
}

void BM_CorvaneExit(benchmark::State& state)
{
    ExitAfter<ShellSession>(state, kv::ProgramVariant::Corvane());
}
void BM_TessarinExit(benchmark::State& state)
{
    ExitAfter<ShellSession>(state, kv::ProgramVariant::Tessarin());
}
void BM_TessarinFullExit(benchmark::State& state)
{
    ExitAfter<LegacySession>(state);
}

// 500, 1,000 and 3,000 windows, each in a fresh program.
BENCHMARK(BM_CorvaneExit)->Arg(500)->Arg(1000)->Arg(3000)->ArgName("windows")->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessarinExit)->Arg(500)->Arg(1000)->Arg(3000)->ArgName("windows")->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessarinFullExit)->Arg(500)->Arg(1000)->Arg(3000)->ArgName("windows")->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    bool ok = false;
    if (const int samples = qEnvironmentVariableIntValue("KV_EXIT_SAMPLES", &ok); ok && samples > 0)
        ChargeSamples = samples;
    return RunBenchmarks(argc, argv);
}
