#pragma once
// An operation and its baseline timed side by side: both run in every
// iteration, one after the other in the same process, so a load on the
// machine weighs on both alike. The benchmark's own time is the operation's
// (manual time); the counters give the medians of both and their ratio, by
// the clock on the wall and by the processor time of the running thread
// (which a busy machine disturbs less: waiting for a processor is not in it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

class SideBySide
{
public:
    struct Times
    {
        double wall = 0, cpu = 0;
    };

    template <class F>
    static Times Measure(F&& f)
    {
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::forward<F>(f)();
        const auto t1 = std::chrono::steady_clock::now();
        return {std::chrono::duration<double>(t1 - t0).count(), ThreadCpuSeconds() - cpu0};
    }

    template <class F>
    static double Seconds(F&& f)
    {
        return Measure(std::forward<F>(f)).wall;
    }

    // Runs the baseline, then the operation; the operation's time is the iteration's.
    template <class Baseline, class Operation>
    void Run(benchmark::State& state, Baseline&& baseline, Operation&& operation)
    {
        const Times b = Measure(std::forward<Baseline>(baseline));
        const Times m = Measure(std::forward<Operation>(operation));
        m_baseline.push_back(b.wall);
        m_measured.push_back(m.wall);
        m_baselineCpu.push_back(b.cpu);
        m_measuredCpu.push_back(m.cpu);
        state.SetIterationTime(m.wall);
    }

    void Report(benchmark::State& state, double unit = 1e3, const char* suffix = "ms")
    {
        const double base = Median(m_baseline), measured = Median(m_measured);
        const double baseCpu = Median(m_baselineCpu), measuredCpu = Median(m_measuredCpu);
        state.counters[std::string("baseline_") + suffix] = base * unit;
        state.counters[std::string("measured_") + suffix] = measured * unit;
        state.counters["ratio"] = base > 0 ? measured / base : 0.0;
        state.counters["cpu_ratio"] = baseCpu > 0 ? measuredCpu / baseCpu : 0.0;
    }

private:
    static double ThreadCpuSeconds()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<double> m_baseline, m_measured, m_baselineCpu, m_measuredCpu;
};
