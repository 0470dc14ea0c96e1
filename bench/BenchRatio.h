#pragma once
// An operation and its baseline timed side by side: both run in every
// iteration, one after the other in the same process, so a load on the
// machine weighs on both alike. The benchmark's own time is the operation's
// (manual time); the counters give the medians of both and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

class SideBySide
{
public:
    template <class F>
    static double Seconds(F&& f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        std::forward<F>(f)();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    // Runs the baseline, then the operation; the operation's time is the iteration's.
    template <class Baseline, class Operation>
    void Run(benchmark::State& state, Baseline&& baseline, Operation&& operation)
    {
        m_baseline.push_back(Seconds(std::forward<Baseline>(baseline)));
        const double measured = Seconds(std::forward<Operation>(operation));
        m_measured.push_back(measured);
        state.SetIterationTime(measured);
    }

    void Report(benchmark::State& state)
    {
        const double base = Median(m_baseline), measured = Median(m_measured);
        state.counters["baseline_ms"] = base * 1e3;
        state.counters["measured_ms"] = measured * 1e3;
        state.counters["ratio"] = base > 0 ? measured / base : 0.0;
    }

private:
    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<double> m_baseline, m_measured;
};
