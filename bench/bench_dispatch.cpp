// Dispatch cost per line: charger data lines with 14 cells go through the line
// ring and the dispatcher into a pack document (no views, no drawing), beside
// the least a dispatcher must do with them (the baseline): split the bytes at
// CR LF with memchr, read the 19 integer fields with std::from_chars and keep
// one fixed-size record per line.
#include "BenchMain.h"
#include "BenchRatio.h"
#include "MainAkku.h"
#include "PackGlobals.h"
#include "SerFifo.h"
#include "TessarinDoc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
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

using BaselineRecord = std::array<int32_t, 19>;

// The baseline's lines: every number of a line in order (output, ticks,
// voltage, current, temperature, 14 cells).
long BaselineDispatch(const std::vector<std::string>& blocks, std::vector<BaselineRecord>& records)
{
    long lines = 0;
    for (const std::string& b : blocks) {
        const char* p = b.data();
        const char* const end = p + b.size();
        while (p < end) {
            const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!eol)
                break;
            const char* lineEnd = eol > p && eol[-1] == '\r' ? eol - 1 : eol;
            BaselineRecord r{};
            const char* q = p;
            for (int32_t& v : r) {
                while (q < lineEnd && !(*q >= '0' && *q <= '9') && *q != '-')
                    ++q;
                q = std::from_chars(q, lineEnd, v).ptr;
            }
            records.push_back(r);
            ++lines;
            p = eol + 1;
        }
    }
    return lines;
}

void BM_DispatchChargerLines(benchmark::State& state)
{
    const int total = static_cast<int>(state.range(0));
    const int perBlock = 160; // about 16 KiB, what one tick reads at most
    std::vector<std::string> blocks;
    for (int first = 0; first < total; first += perBlock)
        blocks.push_back(MakeBlock(first, perBlock < total - first ? perBlock : total - first));
    SideBySide timing;
    for (auto _ : state) {
        auto engine = std::make_unique<BenchEngine>();
        engine->SetAutoWindow(0, 1);
        bool charger[5] = {true, false, false, false, false};
        engine->SetDeviceKindFlags(charger);
        engine->SetDeviceKinds(0, 0);
        CSerFifo* ring = engine->GetLineRing();
        long lines = 0, baselineLines = 0, allocations = 0;
        std::vector<BaselineRecord> records;
        timing.Run(
            state, [&] { baselineLines = BaselineDispatch(blocks, records); },
            [&] {
                const long allocationsBefore = AllocationCount.load();
                for (const std::string& b : blocks) {
                    ring->Put(b.data(), static_cast<int>(b.size()));
                    lines += engine->DispatchRingLines(true);
                }
                allocations = AllocationCount.load() - allocationsBefore;
            });
        state.counters["allocs/line"] = static_cast<double>(allocations) / static_cast<double>(total);
        if (lines != total || !engine->doc || engine->doc->GetRecordCount() != total)
            state.SkipWithError("not every line became a record");
        if (baselineLines != total || records.back()[18] != 3700 + 13 + ((total - 1) % 40))
            state.SkipWithError("the baseline did not read every line");
        engine.reset();
    }
    timing.Report(state);
    // items_per_second is the figure: lines per second.
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_DispatchChargerLines)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
}

int main(int argc, char** argv)
{
    // The engine reads and writes its presets: keep them in a private folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
