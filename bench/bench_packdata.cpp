// Pack data at scale: a pack of 1,000,000 records of 76 bytes (14 cells).
// Measures loading into a document with every row integrated, saving,
// exporting with the computed columns, and one plain read of the same file
// into memory. The load runs beside its baseline, the least a load must do
// (read the file, copy its records into a vector); memory per loaded record
// is a counter of the load benchmark.
#include "BenchMain.h"
#include "BenchRatio.h"
#include "TessarinDoc.h"
#include "TextExport.h"

#include "Settings.h"
#include "UiServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
constexpr int kValueCount = 19;   // 76 bytes: t, U, I, T, 14 cells, U12

QTemporaryDir* g_dir = nullptr;

std::string PathOf(const char* name)
{
    return (g_dir->path() + "/" + name).toStdString();
}

// Writes the pack file once: a version-83 header and records of a plausible charge.
const std::string& PackFile()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = PathOf("big.ak1");
    CAkkuDataHd hd(1);
    hd.SetText("Benchmark pack", 1);
    hd.SetRecordLength(kValueCount * 4);
    std::vector<unsigned char> bytes(size_t(PackFileHeader::Size) + size_t(kRecords) * kValueCount * 4);
    std::memcpy(bytes.data(), hd.Block().bytes, PackFileHeader::Size);
    unsigned char* p = bytes.data() + PackFileHeader::Size;
    for (int i = 0; i < kRecords; ++i) {
        CAkkuData r(kValueCount * 4);
        r.SetValue(PackRecord::Ticks, i);
        r.SetValue(PackRecord::Voltage, 16800 + (i % 977));
        r.SetValue(PackRecord::Current, 5000 - (i % 1231));
        r.SetValue(PackRecord::Temperature, 25 + i % 7);
        for (int k = 0; k < 14; ++k)
            r.SetValue(PackRecord::CellIndex(k), 3900 + (i + 13 * k) % 300);
        r.SetValue(PackRecord::Voltage12, 4100);
        std::memcpy(p, r.GetValues(), kValueCount * 4);
        p += kValueCount * 4;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Bytes in use on the heap, small blocks and mapped ones.
size_t HeapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

std::unique_ptr<CTessarinDoc> LoadDoc()
{
    auto doc = std::make_unique<CTessarinDoc>();
    doc->m_bAutoDelete = false;
    if (!doc->OnOpenDocument(PackFile()))
        return nullptr;
    return doc;
}

// The whole file in memory; empty when it could not be read whole.
std::vector<unsigned char> ReadWholeFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<unsigned char> data(static_cast<size_t>(size));
    const size_t got = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    if (got != data.size())
        data.clear();
    return data;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = PackFile();
    for (auto _ : state) {
        const std::vector<unsigned char> data = ReadWholeFile(path);
        benchmark::DoNotOptimize(data.data());
        if (data.empty())
            state.SkipWithError("short read");
    }
}

// The baseline: the file read into memory and its records copied into a
// vector of fixed-size records.
size_t ReadRecordsIntoVector(const std::string& path)
{
    using Record = std::array<int32_t, kValueCount>;
    const std::vector<unsigned char> data = ReadWholeFile(path);
    if (data.size() < PackFileHeader::Size)
        return 0;
    const size_t count = (data.size() - PackFileHeader::Size) / sizeof(Record);
    std::vector<Record> records;
    records.reserve(count);
    const unsigned char* p = data.data() + PackFileHeader::Size;
    for (size_t i = 0; i < count; ++i, p += sizeof(Record)) {
        Record r;
        std::memcpy(r.data(), p, sizeof r);
        records.push_back(r);
    }
    benchmark::DoNotOptimize(records.data());
    return records.size();
}

void BM_LoadIntegrated(benchmark::State& state)
{
    const std::string& path = PackFile();
    double bytesPerRecord = 0;
    SideBySide timing;
    // The heap is trimmed outside the timed part, so the load alone is timed.
    malloc_trim(0);
    for (auto _ : state) {
        std::unique_ptr<CTessarinDoc> doc;
        size_t before = 0, after = 0;
        timing.Run(
            state, [&] { benchmark::DoNotOptimize(ReadRecordsIntoVector(path)); },
            [&] {
                before = HeapInUse();
                doc = LoadDoc();
                after = HeapInUse();
            });
        if (!doc || doc->GetRecordCount() != kRecords) {
            state.SkipWithError("load failed");
            break;
        }
        bytesPerRecord = double(after - before) / kRecords;
        doc.reset();
        malloc_trim(0);
    }
    timing.Report(state);
    state.counters["bytes_per_record"] = bytesPerRecord;
}

void BM_Save(benchmark::State& state)
{
    auto doc = LoadDoc();
    if (!doc) {
        state.SkipWithError("load failed");
        return;
    }
    const std::string out = PathOf("saved.ak1");
    for (auto _ : state) {
        if (!doc->OnSaveDocument(out))
            state.SkipWithError("save failed");
    }
}

void BM_ExportComputed(benchmark::State& state)
{
    auto doc = LoadDoc();
    if (!doc) {
        state.SkipWithError("load failed");
        return;
    }
    kv::ScopedRecordingUi ui;
    const std::string out = PathOf("export.csv");
    for (auto _ : state) {
        ui->QueueFile(out, 1);
        if (!doc->ExportCsv(nullptr, FALSE))
            state.SkipWithError("export failed");
    }
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIntegrated)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportComputed)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // Saving is refused while pack files are not to be saved.
    DoNotSavePackFilesSetting.SetValue(0);
    const int result = RunBenchmarks(argc, argv);
    g_dir = nullptr;
    return result;
}
