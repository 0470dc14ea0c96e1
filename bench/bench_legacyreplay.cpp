// The legacy program's replay at scale: an online-data file of 1,000,000
// charger lines (outputs 1 to 3 in turn, output 1 with seven cells) replayed
// through the idle work into pack documents that have no views. Reports the
// lines per second and the memory the documents keep per line and per record;
// and the memory per record of a pack of 1,000,000 records of 76 bytes.
#include "BenchMain.h"
#include "BenchMemory.h"
#include "LegacyDrawDocument.h"
#include "LegacyMirelApp.h"
#include "LegacyPresets.h"
#include "LegacyWindowsHooks.h"
#include "SimCharger.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kLines = 1000000;

QTemporaryDir* g_dir = nullptr;

std::string PathOf(const char* name)
{
    return (g_dir->path() + "/" + name).toStdString();
}

// Written once: three header lines, then data lines of the three outputs in turn.
const std::string& LadFile()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = PathOf("million.lad");
    std::string data;
    for (int n = 1; n <= 3; ++n)
        data += kvsim::HeaderLine(n, "12.12.26", "18:30:00", "bench");
    const int samples = (kLines - 3) / 3 + 1;
    const std::vector<kvsim::ChargerSample> runs[3] = {kvsim::ChargeRun(1, samples, 7), kvsim::ChargeRun(2, samples, 0),
                                                       kvsim::ChargeRun(3, samples, 0)};
    int written = 3;
    for (int i = 0; i < samples && written < kLines; ++i)
        for (int n = 0; n < 3 && written < kLines; ++n, ++written)
            data += kvsim::DataLine(runs[n][std::size_t(i)]);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return path;
}

// Templates without views: the documents alone.
struct NoViews : legacy::TLegacyWindows {
    bool AddDocTemplates(legacy::TMirelApp& app) override
    {
        auto* tmpl = new CMultiDocTemplate(0, MakeFactoryAs<legacy::TDrawDocument, CDocument>(), FrameFactory(),
                                           ViewFactory());
        tmpl->SetDocString("\nPack File\nPack\nPack File (*.ak?)\n.ak1;.ak2;.ak3\nTessarin.Document.1\nPack File");
        app.AddDocTemplate(tmpl);
        return true;
    }
};

void BM_ReplayMillionLines(benchmark::State& state)
{
    const std::string lad = LadFile();
    NoViews noViews;
    legacy::SetLegacyWindows(&noViews);
    size_t kept = 0;
    long records = 0;
    double onDisk = 0;
    for (auto _ : state) {
        state.PauseTiming();
        legacy::ResetPresets();
        auto app = std::make_unique<legacy::TMirelApp>();
        app->InitMainWindow();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        app->StartReplay(lad);
        long calls = 0;
        while (app->IdleAction(++calls)) {
        }
        state.PauseTiming();
        kept = HeapInUse() - before;
        records = 0;
        onDisk = 0;
        for (CDocument* d : app->m_pDocManager->GetAllDocuments()) {
            auto* doc = static_cast<legacy::TDrawDocument*>(d);
            records += doc->GetRecordCount();
            onDisk += double(doc->GetRecordCount()) * doc->GetRecordLength();
        }
        app.reset();
        for (int i = 0; i < 3; ++i)
            legacy::PackDocumentCounts[i] = 0;
        state.ResumeTiming();
    }
    legacy::SetLegacyWindows(nullptr);
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["records"] = double(records);
    state.counters["bytes/line"] = double(kept) / double(kLines);
    state.counters["bytes/record"] = records ? double(kept) / double(records) : 0.0;
    // What the same records take in their pack files.
    state.counters["file_bytes/record"] = records ? onDisk / double(records) : 0.0;
}

// A pack of 1,000,000 records of 76 bytes (14 cells and the 12-bit voltage),
// appended one by one as the engine does: the memory the document keeps per
// record against the 76 bytes the record takes in the pack file.
void BM_PackMillionRecords(benchmark::State& state)
{
    constexpr int kRecords = 1000000;
    size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        legacy::ResetPresets();
        auto doc = std::make_unique<legacy::TDrawDocument>();
        doc->m_bAutoDelete = false;
        doc->OnNewDocument();
        legacy::TAkkuData r(76);
        int32_t* v = r.GetValues();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) {
            v[legacy::Rec::Time] = i;
            v[legacy::Rec::Voltage] = 16000 + i % 3000;
            v[legacy::Rec::Current] = 2000 - i % 7;
            v[legacy::Rec::Temperature] = 25 + i % 5;
            for (int k = 0; k < 14; ++k)
                v[legacy::Rec::CellSlot(k)] = 3500 + k + i % 300;
            v[legacy::Rec::Voltage12] = 16010 + i % 3000;
            doc->AddRecord(r);
        }
        state.PauseTiming();
        kept = HeapInUse() - before;
        doc.reset();
        state.ResumeTiming();
    }
    constexpr double kFileBytes = 76.0;
    const double perRecord = double(kept) / double(kRecords);
    state.counters["bytes/record"] = perRecord;
    state.counters["file_bytes/record"] = kFileBytes;
    state.counters["ratio"] = perRecord / kFileBytes;
    state.counters["records/s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ReplayMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    legacy::SetIniPath((config.path() + "/TessarinFull/Tessarin.ini").toStdString());
    const int result = RunBenchmarks(argc, argv);
    g_dir = nullptr;
    return result;
}
