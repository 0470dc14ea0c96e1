// Start-up: Corvane from its start to its first shown frame and straight out
// again (the event loop ends at its first turn), beside the least a Qt program
// must do for that (a bare QApplication that shows an empty main window, the
// baseline). Both run as programs of their own, one after the other, on a
// profile that the first start wrote, as a user's second start finds it.
// Beside them runs the bare window with one line of text (text_ms): what a
// window with any text at all costs more, the fonts found and loaded, which
// the bare window never does and every program window must.
//
// The profile writes of one such start and quit are counted from the system
// calls (when strace is installed): the atomic replacements of the profile
// file and the syncs to the disk.
#include "BenchMain.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QTemporaryDir* g_root = nullptr;

std::string BinaryPath(const char* relative)
{
    return std::string(KV_BINARY_DIR) + "/" + relative;
}

// The environment of one program run: offscreen, with private config, data
// and runtime folders, quitting at the first turn of the event loop.
std::vector<std::string> ProgramEnvironment()
{
    const std::string root = g_root->path().toStdString();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("KV_QUIT_AFTER_MS=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + root + "/config");
    env.push_back("XDG_DATA_HOME=" + root + "/data");
    env.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
    env.push_back("KV_QUIT_AFTER_MS=0");
    return env;
}

// Runs a program to its end; false when it could not start or failed.
// `cpuSeconds` gets the processor time the program used (user and system).
bool Run(const std::vector<std::string>& argv, double* cpuSeconds = nullptr)
{
    static const std::vector<std::string> env = ProgramEnvironment();
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The offscreen platform's notes on stderr are of no interest here.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (cpuSeconds)
        *cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PrepareFolders()
{
    const QString root = g_root->path();
    QDir().mkpath(root + "/config/Korvath");
    QDir().mkpath(root + "/data");
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A port that does not exist: no real port is opened.
    QFile profile(root + "/config/Korvath/Corvane.profile");
    if (profile.open(QIODevice::WriteOnly))
        profile.write("[CommPort]\nCommPort=sz:/nonexistent/ttyKV\n");
}

void BM_StartUp(benchmark::State& state)
{
    const std::string corvane = BinaryPath("apps/corvane");
    const std::string bare = BinaryPath("bench/bench_bare_window");
    // The first start writes the profile and the desktop registration.
    if (!Run({corvane}) || !Run({bare})) {
        state.SkipWithError("a program did not run");
        return;
    }
    SideBySide timing;
    std::vector<double> bareCpu, corvaneCpu, withText, bareWall;
    for (auto _ : state) {
        bool ok = true;
        double b = 0, c = 0;
        timing.Run(
            state, [&] { bareWall.push_back(SideBySide::Seconds([&] { ok = Run({bare}, &b) && ok; })); },
            [&] { ok = Run({corvane}, &c) && ok; });
        withText.push_back(SideBySide::Seconds([&] { ok = Run({bare, "text"}) && ok; }));
        if (!ok) {
            state.SkipWithError("a program did not run");
            break;
        }
        bareCpu.push_back(b);
        corvaneCpu.push_back(c);
    }
    timing.Report(state);
    // The programs' own processor time (the benchmark's thread does nothing
    // but wait for them).
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double b = median(bareCpu), c = median(corvaneCpu);
    state.counters["baseline_cpu_ms"] = b * 1e3;
    state.counters["measured_cpu_ms"] = c * 1e3;
    state.counters["cpu_ratio"] = b > 0 ? c / b : 0.0;
    state.counters["text_ms"] = median(withText) * 1e3;
    // The bare window with one line of text against the bare window: how much
    // of the start-up limit any window with text uses up before it shows
    // anything of its own.
    const double bareMedian = median(bareWall);
    state.counters["text_ratio"] = bareMedian > 0 ? median(withText) / bareMedian : 0.0;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One start and quit on an unchanged profile, its system calls traced.
void BM_ProfileWritesPerStart(benchmark::State& state)
{
    const std::string corvane = BinaryPath("apps/corvane");
    const std::string trace = g_root->path().toStdString() + "/trace.txt";
    const std::string profile = g_root->path().toStdString() + "/config/Korvath/Corvane.profile";
    if (!Run({corvane})) {
        state.SkipWithError("corvane did not run");
        return;
    }
    long replacements = 0, syncs = 0;
    for (auto _ : state) {
        if (!Run({"strace", "-f", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2,linkat", "-o", trace,
                  corvane})) {
            state.SkipWithError("strace is not installed or corvane failed under it");
            return;
        }
        std::ifstream in(trace);
        std::string line;
        replacements = syncs = 0;
        while (std::getline(in, line)) {
            if (line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos)
                ++syncs;
            // A new name for the profile file that took effect.
            const bool rename = line.find("rename") != std::string::npos || line.find("linkat(") != std::string::npos;
            if (rename && line.find("\"" + profile + "\"") != std::string::npos && line.find(") = 0") != std::string::npos)
                ++replacements;
        }
    }
    state.counters["profile_replacements"] = double(replacements);
    state.counters["fsyncs"] = double(syncs);
}
BENCHMARK(BM_ProfileWritesPerStart)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    g_root = &root;
    PrepareFolders();
    const int result = RunBenchmarks(argc, argv);
    g_root = nullptr;
    return result;
}
