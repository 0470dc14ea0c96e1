// A firmware update's speed against the line it runs on: the real engine,
// with its default timer, writes a 4,352-byte image (256 records in 64
// blocks) into a simulated boot loader on a pseudo-terminal that paces every
// byte as a serial line of the given baud would. The conversation never
// overlaps its bytes, so the line's own time (the baseline) is all bytes
// exchanged both ways x 10 bits / baud; "measured" is the update's time from
// powering the boot loader to its 'E', and "ratio" measured over baseline
// (medians over the iterations).
#include "BenchMain.h"
#include "ComPortListMonitor.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "SimBootLoader.h"
#include "UiServices.h"
#include "Window.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kImageSize = 4352;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the event loop as the program does (blocking until something
// happens) until pred() holds or the time is up.
bool RunUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(2);
    if (!pred())
        loop.exec();
    return pred();
}

// The online engine with the firmware update installed on it, as the frame has them.
class BenchEngine : public CMainAkku, public CMainFirmUpd
{
public:
    BenchEngine() : CMainFirmUpd(static_cast<CMainAkku&>(*this)) {}
    void ShowFirmwareReport(const std::string&, UINT) override {}
    void ShowReport(const std::string&) override {}
};

// The frame: every WM_TIMER runs the engine, as the main frame's timer does.
class BenchFrame : public CWnd
{
public:
    explicit BenchFrame(BenchEngine& engine) : m_engine(engine) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            m_engine.OnTimer();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    BenchEngine& m_engine;
};

void BM_FirmwareUpdateOnALine(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/QBAL.PSD";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kImageSize; ++i)
            out.put(static_cast<char>((i * 13 + i / 17) & 0xFF));
    }
    std::vector<double> wireTimes, updateTimes, ratios;
    for (auto _ : state) {
        state.PauseTiming();
        BenchEngine engine;
        BenchFrame frame(engine);
        kvsim::SimBootLoader sim(kvsim::BootRow::FromTable(0));
        sim.SetBaud(baud);
        engine.SetPortMonitor(std::make_unique<CInjectedPortMonitor>());
        CMainCom::FirstTickDone = true;
        engine.Start(&frame, engine.GetInterval());
        if (!engine.OpenPort(sim.SlavePath().c_str())) {
            state.SkipWithError("the simulated port did not open");
            break;
        }
        engine.SetTargetId(0);
        engine.SetFirmwarePath(path);
        RunUntil([&] { return engine.GetBootState() == 2; }, 5000);
        engine.OnProceed(1);
        RunUntil([&] { return engine.GetBootState() == 4; }, 5000);
        const std::size_t wireBefore = sim.WireBytes();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        sim.PowerOn();
        int ends = 0;
        RunUntil(
            [&] {
                sim.Inspect([&](const kvsim::BootLoaderDevice& d) { ends = d.EndCount(); });
                return ends > 0;
            },
            120000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (ends != 1) {
            state.SkipWithError("the update did not end with 'E'");
            break;
        }
        const double wire = static_cast<double>(sim.WireBytes() - wireBefore) * 10.0 / baud;
        wireTimes.push_back(wire);
        updateTimes.push_back(seconds);
        ratios.push_back(seconds / wire);
        engine.Cancel();
        RunUntil([&] { return engine.GetBootState() == 0; }, 5000);
        engine.Stop(&frame);
        engine.ClosePort();
        state.ResumeTiming();
    }
    state.counters["baseline_ms"] = Median(wireTimes) * 1e3;
    state.counters["measured_ms"] = Median(updateTimes) * 1e3;
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_FirmwareUpdateOnALine)->Arg(9600)->Arg(115200)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The engine reads and writes its presets: keep them in a private folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The update's beeps and reports go nowhere.
    kv::ScopedRecordingUi quiet;
    return RunBenchmarks(argc, argv);
}
