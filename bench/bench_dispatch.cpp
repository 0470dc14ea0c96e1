// Dispatch cost per line: charger data lines with 14 cells go through the line
// ring and the dispatcher into a pack document (no views, no drawing).
#include "MainAkku.h"
#include "PackGlobals.h"
#include "SerFifo.h"
#include "TessarinDoc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Counts every allocation, so the benchmark can show what one line costs in
// allocations: the record the document keeps (plus the rare growth of its
// record list) and nothing else.
static std::atomic<long> AllocationCount{0};

void* operator new(std::size_t size)
{
    AllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
class BenchEngine : public CMainAkku
{
public:
    CTessarinDoc* CreatePackDocument(int n) override
    {
        doc = std::make_unique<CTessarinDoc>();
        doc->OnNewDocument();
        return doc.get();
    }
    ~BenchEngine() override
    {
        if (doc)
            doc->EndOnline(nullptr, FALSE);
    }
    std::unique_ptr<CTessarinDoc> doc;
};

// A block of consecutive data lines of output 1 with 14 cells; six-digit
// ticks keep the cell list at column 25.
std::string MakeBlock(int firstTick, int count)
{
    std::string block;
    char line[160];
    for (int i = 0; i < count; ++i) {
        int t = firstTick + i;
        int n = std::snprintf(line, sizeof line, "1:%06d:%05d:%04d C%03di", t, 52000 + (t % 300), 1500, 25);
        for (int c = 0; c < 14; ++c)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%d;", 3700 + c + (t % 40));
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "\r\n");
        block += line;
    }
    return block;
}

void BM_DispatchChargerLines(benchmark::State& state)
{
    const int total = static_cast<int>(state.range(0));
    const int perBlock = 160; // about 16 KiB, what one tick reads at most
    std::vector<std::string> blocks;
    for (int first = 0; first < total; first += perBlock)
        blocks.push_back(MakeBlock(first, perBlock < total - first ? perBlock : total - first));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<BenchEngine>();
        engine->SetAutoWindow(0, 1);
        bool charger[5] = {true, false, false, false, false};
        engine->SetDeviceKindFlags(charger);
        engine->SetDeviceKinds(0, 0);
        CSerFifo* ring = engine->GetLineRing();
        long allocationsBefore = AllocationCount.load();
        state.ResumeTiming();
        long lines = 0;
        for (const std::string& b : blocks) {
            ring->Put(b.data(), static_cast<int>(b.size()));
            lines += engine->DispatchRingLines(true);
        }
        state.PauseTiming();
        state.counters["allocs/line"] =
            static_cast<double>(AllocationCount.load() - allocationsBefore) / static_cast<double>(total);
        if (lines != total || !engine->doc || engine->doc->GetRecordCount() != total)
            state.SkipWithError("not every line became a record");
        engine.reset();
        state.ResumeTiming();
    }
    // items_per_second is the figure: lines per second.
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_DispatchChargerLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

int main(int argc, char** argv)
{
    // The engine reads and writes its presets: keep them in a private folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
