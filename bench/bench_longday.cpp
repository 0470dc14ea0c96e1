// A long day at full speed: a million charger lines, as a charger sends them
// over its port, through Corvane (its frame with the panes, the online pane's
// tabs and a pack window for every pack) and through Tessarin (its frame with
// its dialogs and pack windows), with automatic windows on. The charger
// restarts its charge every SAMPLES samples of each output (a new pack, so a
// new window, for each of its three outputs), as simcharger's RUNS do. The
// lines go through a pseudo-terminal that the program opens as its port, so
// the program reads, echoes, records and draws them as it does for a device.
//
// Reported per program: the memory a line keeps (growth of the resident set
// and of the heap over the million lines, per line), and the processor time
// per line over the first 10,000 and over the last 10,000 lines (each
// measured up to the moment the program has taken every line), and their
// ratio: of the user-interface thread, which does all the work of a line,
// and of the whole process, which adds what goes on by the clock whatever
// the lines (the info panes' redraw threads, the timer's ticks while the
// last lines are taken), so that its figure grows when a busy machine
// stretches the time the lines take.
// Targets: under 400 MB resident after the million lines, and the last
// 10,000 lines within 1.2x of the first.
// What Corvane's last lines cost more than its first is the pack windows
// that the restarts have left open, not the lines: Qt's MDI area walks every
// sub-window each time a new one is shown and activated (each inactive one
// lays out its title bar again, and the raise looks each one up in its list),
// so a new window costs about 10 ms with 500 open and 20 with 1,000 (a bare
// QMdiArea of labels: 11 and 16 ms). KV_LONGDAY_SAMPLES=200 (a new window
// every 200 lines or so) shows it at once.
//
// Each program runs in a process of its own (memory once given to a program
// stays with the process): without a filter the benchmark starts one process
// per program; with --benchmark_filter the chosen ones run here.
// Arguments of a benchmark: samples per charge (KV_LONGDAY_SAMPLES, default
// 2000) and lines (KV_LONGDAY_LINES, default 1,000,000). Offscreen by default;
// with QT_QPA_PLATFORM=xcb and a DISPLAY the windows go to an X server.
// Run by hand: it takes a few minutes per program.
#include "BenchMain.h"
#include "BenchMemory.h"
#include "ClassicFrameLayer.h"
#include "MainFrame.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "SerFifo.h"
#include "SimCharger.h"
#include "TessarinApp.h"
#include "UiServices.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long long MeasuredLines = 10000;

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Processor time of the user-interface thread (the benchmark's) and of the process.
struct Cpu
{
    double thread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    Cpu Since(const Cpu& start) const
    {
        Cpu d = *this;
        d.thread -= start.thread;
        d.process -= start.process;
        return d;
    }
};

// The charger's side of the line: a pseudo-terminal whose master the
// benchmark writes without blocking, and a slave descriptor of its own to
// see what the program has not read yet.
class Line
{
public:
    Line()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_path = ptsname(m_master);
        m_watch = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (m_watch >= 0 && tcgetattr(m_watch, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_watch, TCSANOW, &t);
        }
    }
    ~Line()
    {
        if (m_watch >= 0)
            close(m_watch);
        if (m_master >= 0)
            close(m_master);
    }
    const std::string& Path() const { return m_path; }
    // Bytes written, or 0 when the line takes nothing now.
    size_t Write(const char* bytes, size_t count)
    {
        const ssize_t n = write(m_master, bytes, count);
        return n > 0 ? size_t(n) : 0;
    }
    // Bytes on the line that the program has not read yet.
    int Pending() const
    {
        int n = 0;
        return ioctl(m_watch, FIONREAD, &n) == 0 ? n : 0;
    }
    // What the program sent (nothing is expected); read so that it never blocks.
    void Drain()
    {
        char buffer[4096];
        while (read(m_master, buffer, sizeof buffer) > 0) {
        }
    }

private:
    int m_master = -1;
    int m_watch = -1;
    std::string m_path;
};

// A charger of three outputs at full speed that restarts its charge every
// `samples` samples: each charge begins with the status and header lines of
// the three outputs, then their data lines in turn (output 1 with 7 cells).
class Charger
{
public:
    explicit Charger(int samples) : m_samples(samples)
    {
        for (int n = 1; n <= 3; ++n)
            m_runs.push_back(kvsim::ChargeRun(n, samples, n == 1 ? 7 : 0));
    }
    std::string NextLine()
    {
        if (m_step < 6) {
            const int n = m_step / 2 + 1;
            const std::string line = m_step % 2 == 0 ? kvsim::StatusLine(n, "dran")
                                                     : kvsim::HeaderLine(n, "12.12.26", "18:30:00", "long day");
            ++m_step;
            return line;
        }
        const int i = m_step - 6;
        std::string line = kvsim::DataLine(m_runs[size_t(i % 3)][size_t(i / 3)]);
        if (++m_step == 6 + 3 * m_samples)
            m_step = 0;
        return line;
    }

private:
    int m_samples;
    std::vector<std::vector<kvsim::ChargerSample>> m_runs;
    int m_step = 0;
};

// One program as the desktop starts it, its main window at the size of a
// small screen, its port the benchmark's pseudo-terminal, automatic windows
// on for the three outputs; Corvane with the charger chosen.
class Session
{
public:
    explicit Session(const kv::ProgramVariant& program) : m_variant(program)
    {
        kv::SetUiServices(&m_ui);
        const bool tessarin = program.IsTessarin();
        kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), tessarin ? "Tessarin" : "Corvane");
        WriteProfileString("CommPort", "CommPort", m_line.Path());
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
        if (auto* window = qobject_cast<QMainWindow*>(frame().GetWidget()))
            window->resize(1366, 768);
        if (!tessarin) {
            const bool charger[5] = {true, false, false, false, false};
            frame().SetDeviceKindFlags(charger);
            frame().SetDeviceKinds(0, 0);
        }
        for (int k = 0; k < 3; ++k)
            frame().SetAutoWindow(k, 1);
        // Up to the first tick's connection and a quiet moment after it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until)
            QApplication::processEvents();
    }
    ~Session()
    {
        m_app->ExitInstance();
        m_app.reset();
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        kv::SetUiServices(nullptr);
    }

    bool IsConnected() { return frame().IsPortOpen(); }
    int Windows() { return int(frame().GetChildren().size()); }

    // `count` lines as fast as the program takes them, then until it has
    // dispatched every one of them.
    void Feed(Charger& charger, long long count)
    {
        std::string pending;
        size_t at = 0;
        long long made = 0;
        for (;;) {
            while (at == pending.size() && made < count) {
                pending.clear();
                at = 0;
                for (int i = 0; i < 64 && made < count; ++i, ++made)
                    pending += charger.NextLine();
            }
            if (at == pending.size())
                break;
            const size_t n = m_line.Write(pending.data() + at, pending.size() - at);
            at += n;
            m_line.Drain();
            if (n == 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The ring keeps the line feed behind the last line's carriage
        // return until the next line comes.
        CSerFifo* ring = frame().GetLineRing();
        while (m_line.Pending() > 0 || (ring && ring->GetCount() > 1))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
    }

private:
    CMainFrame& frame() { return *m_app->GetMainFrame(); }

    kv::ScopedProgramVariant m_variant;
    kv::RecordingUiServices m_ui;
    Line m_line;
    std::unique_ptr<CTessarinApp> m_app;
};

void LongDay(benchmark::State& state, const kv::ProgramVariant& program)
{
    const int samples = int(state.range(0));
    const long long lines = state.range(1);
    for (auto _ : state) {
        Session session(program);
        if (!session.IsConnected()) {
            state.SkipWithError("the program did not open the benchmark's port");
            return;
        }
        Charger charger(samples);
        const auto t0 = std::chrono::steady_clock::now();
        const double resident0 = ResidentBytes();
        const double heap0 = HeapInUse();
        Cpu start;
        session.Feed(charger, MeasuredLines);
        const Cpu first = Cpu().Since(start);
        session.Feed(charger, lines - 2 * MeasuredLines);
        start = Cpu();
        session.Feed(charger, MeasuredLines);
        const Cpu last = Cpu().Since(start);
        const double resident1 = ResidentBytes();
        const double heap1 = HeapInUse();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.counters["lines"] = double(lines);
        state.counters["windows"] = session.Windows();
        state.counters["resident_MB"] = resident1 / 1e6;
        state.counters["resident_B_per_line"] = (resident1 - resident0) / double(lines);
        state.counters["heap_B_per_line"] = (heap1 - heap0) / double(lines);
        const double perLine = 1e6 / double(MeasuredLines);
        state.counters["cpu_us_first_10k"] = first.thread * perLine;
        state.counters["cpu_us_last_10k"] = last.thread * perLine;
        state.counters["last_to_first"] = first.thread > 0 ? last.thread / first.thread : 0.0;
        state.counters["process_cpu_us_first_10k"] = first.process * perLine;
        state.counters["process_cpu_us_last_10k"] = last.process * perLine;
        state.counters["process_last_to_first"] = first.process > 0 ? last.process / first.process : 0.0;
    }
}

void BM_LongDayCorvane(benchmark::State& state)
{
    LongDay(state, kv::ProgramVariant::Corvane());
}
void BM_LongDayTessarin(benchmark::State& state)
{
    LongDay(state, kv::ProgramVariant::Tessarin());
}

long long FromEnvironment(const char* name, long long fallback, long long least)
{
    const QByteArray text = qgetenv(name);
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    return ok && value >= least ? value : fallback;
}

void Register()
{
    const long long samples = FromEnvironment("KV_LONGDAY_SAMPLES", 2000, 1);
    const long long lines = FromEnvironment("KV_LONGDAY_LINES", 1000000, 3 * MeasuredLines);
    for (auto* b : {benchmark::RegisterBenchmark("BM_LongDayCorvane", BM_LongDayCorvane),
                    benchmark::RegisterBenchmark("BM_LongDayTessarin", BM_LongDayTessarin)})
        b->Args({samples, lines})->ArgNames({"samples", "lines"})->UseManualTime()->Iterations(1)->Unit(
            benchmark::kSecond);
}

int RunHere(int argc, char** argv)
{
    // Offscreen unless asked otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's profile and its desktop files in folders of their own.
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    Register();
    return RunBenchmarks(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0)
            return RunHere(argc, argv);
    // One process per program, one after the other.
    int status = 0;
    for (const char* filter : {"--benchmark_filter=BM_LongDayCorvane", "--benchmark_filter=BM_LongDayTessarin"}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            std::vector<char*> args(argv, argv + argc);
            args.push_back(const_cast<char*>(filter));
            args.push_back(nullptr);
            std::_Exit(RunHere(int(args.size()) - 1, args.data()));
        }
        int rc = 1;
        if (child < 0 || waitpid(child, &rc, 0) != child || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0)
            status = 1;
    }
    return status;
}
