// Pack data at scale: a pack of 1,000,000 records of 76 bytes (14 cells).
// Measures loading into a document with every row integrated, saving,
// exporting with the computed columns, and one plain read of the same file
// into memory. Each runs beside its baseline, the least it must do:
// - load: read the file, copy its records into a vector;
// - save: the header and the records, lying in one piece of memory, written
//   in one go to a file that replaces the old one as a save does it
//   (temporary file, sync, rename);
// - export: the same fields, from values lying ready in memory, formatted
//   with std::to_chars into one buffer, written like the export's file.
// Memory per loaded record is a counter of the load benchmark. Closing the
// pack is timed with the resident memory it gives back while a small pack,
// opened after it, stays open.
#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchRatio.h"
#include "Archive.h"
#include "TessarinDoc.h"
#include "TextExport.h"

#include "Settings.h"
#include "UiServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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

// A second, tighter baseline: the records read from the file straight into
// their place, each byte of memory written once (the baseline above fills
// two buffers, the file's and the records', which on a machine with dear
// page faults costs nearly twice as much).
size_t ReadRecordsDirect(const std::string& path)
{
    using Record = std::array<int32_t, kValueCount>;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, PackFileHeader::Size, SEEK_SET);
    const size_t count = size > long(PackFileHeader::Size) ? size_t(size - PackFileHeader::Size) / sizeof(Record) : 0;
    auto records = std::make_unique_for_overwrite<Record[]>(count);
    const size_t got = std::fread(records.get(), sizeof(Record), count, f);
    std::fclose(f);
    benchmark::DoNotOptimize(records.get());
    return got;
}

void BM_LoadIntegrated(benchmark::State& state)
{
    const std::string& path = PackFile();
    double bytesPerRecord = 0;
    SideBySide timing;
    std::vector<double> direct, measured;
    // The heap is trimmed outside the timed part, so the load alone is timed.
    malloc_trim(0);
    for (auto _ : state) {
        direct.push_back(SideBySide::Seconds([&] { benchmark::DoNotOptimize(ReadRecordsDirect(path)); }));
        malloc_trim(0);
        std::unique_ptr<CTessarinDoc> doc;
        size_t before = 0, after = 0;
        timing.Run(
            state, [&] { benchmark::DoNotOptimize(ReadRecordsIntoVector(path)); },
            [&] {
                before = HeapInUse();
                const auto t0 = std::chrono::steady_clock::now();
                doc = LoadDoc();
                measured.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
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
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double d = median(direct), m = median(measured);
    state.counters["direct_baseline_ms"] = d * 1e3;
    state.counters["direct_ratio"] = d > 0 ? m / d : 0.0;
    state.counters["bytes_per_record"] = bytesPerRecord;
}

// What the baselines write from: the file's bytes and, per record, the values
// and computed columns the export writes.
struct Flat
{
    std::vector<unsigned char> file;   // header and records as the pack file holds them
    std::vector<std::array<int32_t, kValueCount>> values;
    struct Computed
    {
        double P, C, E, Uavg, slope;
    };
    std::vector<Computed> computed;
    std::string text1, text2;
};

const Flat& FlatPack(const CTessarinDoc& doc)
{
    static Flat flat = [&doc] {
        Flat f;
        f.file = ReadWholeFile(PackFile());
        const CPackRecordStore& records = doc.GetRecordList();
        f.values.resize(records.size());
        f.computed.resize(records.size());
        for (int i = 0; i < records.GetCount(); ++i) {
            const CAkkuDataRef r = records[size_t(i)];
            std::copy(r.GetValues(), r.GetValues() + kValueCount, f.values[size_t(i)].begin());
            const CAkkuDataClw row = r.GetRow();
            f.computed[size_t(i)] = {row.col[CAkkuDataClw::ColP], row.col[CAkkuDataClw::ColC],
                                     row.col[CAkkuDataClw::ColE], row.col[CAkkuDataClw::ColUavg],
                                     row.col[CAkkuDataClw::ColSlope]};
        }
        f.text1 = doc.GetHeader()->GetTextBuffer(1);
        f.text2 = doc.GetHeader()->GetTextBuffer(2);
        return f;
    }();
    return flat;
}

void WriteBytesSafely(const std::string& path, const char* data, size_t size)
{
    kv::WriteFileSafely(path, [&](CFile& file) { file.Write(data, UINT(size)); });
}

void BM_Save(benchmark::State& state)
{
    auto doc = LoadDoc();
    if (!doc) {
        state.SkipWithError("load failed");
        return;
    }
    const Flat& flat = FlatPack(*doc);
    const std::string out = PathOf("saved.ak1"), baselineOut = PathOf("saved-baseline.ak1");
    SideBySide timing;
    for (auto _ : state) {
        bool ok = true;
        timing.Run(
            state,
            [&] {
                WriteBytesSafely(baselineOut, reinterpret_cast<const char*>(flat.file.data()), flat.file.size());
            },
            [&] { ok = doc->OnSaveDocument(out); });
        if (!ok)
            state.SkipWithError("save failed");
    }
    timing.Report(state);
    if (ReadWholeFile(out) != flat.file)
        state.SkipWithError("the saved file differs from the pack file");
}

// The baseline's export: every field of the computed set, in the export's
// form, straight into one buffer.
namespace baseline {
char* Milli(char* p, int64_t v)
{
    *p++ = '"';
    const uint64_t a = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    if (v < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 20, a / 1000).ptr;
    const unsigned rest = unsigned(a % 1000);
    p[0] = ',';
    p[1] = char('0' + rest / 100);
    p[2] = char('0' + rest / 10 % 10);
    p[3] = char('0' + rest % 10);
    p[4] = '"';
    p[5] = ';';
    return p + 6;
}
char* Whole(char* p, int64_t v)
{
    *p++ = '"';
    p = std::to_chars(p, p + 20, v).ptr;
    std::memcpy(p, ",000\";", 6);
    return p + 6;
}
char* Text(char* p, const char* text)
{
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}
} // namespace baseline

// The text and its length, in one buffer with room for the longest fields.
// The buffer is made and its pages touched once, before anything is timed:
// what the baseline does is the formatting and the writing.
struct ExportText
{
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t size = 0;
};

ExportText& ExportBuffer(const Flat& flat)
{
    static ExportText text = [&flat] {
        ExportText t;
        t.capacity = 1024 + flat.text1.size() + flat.text2.size() + flat.values.size() * (23 * 30 + 2);
        t.data = std::make_unique_for_overwrite<char[]>(t.capacity);
        std::memset(t.data.get(), 0, t.capacity);
        return t;
    }();
    return text;
}

void BaselineExport(const Flat& flat, ExportText& out)
{
    using namespace baseline;
    char* p = out.data.get();
    p = Text(p, "***** ozb export *****\r\n");
    p = Text(p, flat.text1.c_str());
    p = Text(p, "\r\n");
    p = Text(p, flat.text2.c_str());
    p = Text(p, "\r\n***** ozb end *****\r\n");
    p = Text(p, "\"t[s]\";\"U[V]\";\"I[A]\";\"P[W]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";\"Uavg[V]\";\"Us[mV/s]\";");
    for (int k = 1; k <= 14; ++k) {
        p = Text(p, "\"C");
        p = std::to_chars(p, p + 4, k).ptr;
        p = Text(p, "[V]\";");
    }
    p = Text(p, "\r\n");
    for (size_t i = 0; i < flat.values.size(); ++i) {
        const auto& v = flat.values[i];
        const Flat::Computed& c = flat.computed[i];
        p = Whole(p, v[PackRecord::Ticks]);
        p = Milli(p, v[PackRecord::Voltage]);
        p = Milli(p, v[PackRecord::Current]);
        p = Milli(p, int64_t(c.P));
        p = Whole(p, int64_t(c.C));
        p = Milli(p, int64_t(c.E));
        p = Whole(p, v[PackRecord::Temperature] < -273 ? 0 : v[PackRecord::Temperature]);
        p = Milli(p, int64_t(c.Uavg));
        p = Milli(p, int64_t(c.slope));
        for (int k = 0; k < 14; ++k)
            p = Milli(p, v[size_t(PackRecord::CellIndex(k))]);
        *p++ = '\r';
        *p++ = '\n';
    }
    out.size = size_t(p - out.data.get());
}

void BM_ExportComputed(benchmark::State& state)
{
    auto doc = LoadDoc();
    if (!doc) {
        state.SkipWithError("load failed");
        return;
    }
    const Flat& flat = FlatPack(*doc);
    kv::ScopedRecordingUi ui;
    const std::string out = PathOf("export.csv"), baselineOut = PathOf("export-baseline.csv");
    SideBySide timing;
    ExportText& expected = ExportBuffer(flat);
    for (auto _ : state) {
        bool ok = true;
        timing.Run(
            state,
            [&] {
                BaselineExport(flat, expected);
                WriteBytesSafely(baselineOut, expected.data.get(), expected.size);
            },
            [&] {
                ui->QueueFile(out, 1);
                ok = doc->ExportCsv(nullptr, FALSE);
            });
        if (!ok)
            state.SkipWithError("export failed");
    }
    timing.Report(state);
    const std::vector<unsigned char> written = ReadWholeFile(out);
    if (written.size() != expected.size || std::memcmp(written.data(), expected.data.get(), expected.size) != 0)
        state.SkipWithError("the export differs from the baseline's text");
}

// File > Close of the large pack while a pack opened after it stays open (its
// records lie above the large pack's in the heap): the time of the close and
// the resident memory above what the process held before the large pack.
void BM_CloseLarge(benchmark::State& state)
{
    const std::string small = PathOf("small.ak2");
    {
        auto doc = std::make_unique<CTessarinDoc>();
        doc->m_bAutoDelete = false;
        doc->OnNewDocument();
        CAkkuData r(kValueCount * 4);
        doc->AddRecord(r);
        doc->OnSaveDocument(small);
    }
    double opened = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = ResidentBytes();
        CTessarinDoc* large = LoadDoc().release();
        auto other = std::make_unique<CTessarinDoc>();
        other->m_bAutoDelete = false;
        if (!large || !other->OnOpenDocument(small)) {
            state.SkipWithError("open failed");
            break;
        }
        large->m_bAutoDelete = true;
        opened = double(ResidentBytes()) - double(before);
        state.ResumeTiming();
        large->OnCloseDocument();
        state.PauseTiming();
        kept = double(ResidentBytes()) - double(before);
        other.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    const double mb = 1.0 / (1 << 20);
    state.counters["opened_rss_MB"] = opened * mb;
    state.counters["after_close_rss_MB"] = kept * mb;
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIntegrated)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExportComputed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CloseLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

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
