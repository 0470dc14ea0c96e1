// The road of a charger's lines through the legacy program: a simulated
// charger on a pseudo-terminal, the program's timer ticks, the online
// documents with automatic saving, the recording, and its replay.
#include "LegacyAppFixture.h"

#include "FieldScan.h"
#include "LegacyMirelFrame.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "Window.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using kvtest::LegacyAppTest;
using namespace legacy;

using Records = std::vector<std::vector<int32_t>>;

Records Values(TDrawDocument& doc)
{
    Records out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const TAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

// The lines of a charge of outputs 1 (7 cells), 2 and 3, as the charger sends them.
std::vector<std::string> ChargeSession(int samples)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= 3; ++n) {
        lines.push_back(kvsim::StatusLine(n, "dran"));
        lines.push_back(kvsim::HeaderLine(n, "12.12.26", "18:30:00", "sim charger"));
    }
    const std::vector<kvsim::ChargerSample> runs[3] = {kvsim::ChargeRun(1, samples, 7), kvsim::ChargeRun(2, samples, 0),
                                                       kvsim::ChargeRun(3, samples, 0)};
    for (int i = 0; i < samples; ++i)
        for (const auto& run : runs)
            lines.push_back(kvsim::DataLine(run[std::size_t(i)]));
    for (int n = 1; n <= 3; ++n)
        lines.push_back(kvsim::StatusLine(n, "voll"));
    return lines;
}

class LegacyEndToEnd : public LegacyAppTest {
protected:
    kvsim::SimDevice sim;
};

TEST_F(LegacyEndToEnd, ALiveChargeIsRecordedAutoSavedAndReplayedIntoTheSameRecords)
{
    ASSERT_TRUE(sim.IsValid());
    const std::string packs = Path("packs");
    std::filesystem::create_directories(packs);
    MakeApp("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash=0\nPackPath="
            + packs + "\n[Presets]\nAutoSave=1\n");
    app->InitApplication({});
    app->InitInstance();
    // The first tick connects.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
    const std::string lad = Path("charge.lad");
    ASSERT_TRUE(app->OpenRecordingFile(lad));

    const int samples = 30;
    std::string sent;
    for (const std::string& line : ChargeSession(samples)) {
        ASSERT_TRUE(sim.Send(line));
        sent += line;
        if (line.find("voll") != std::string::npos || line.rfind("3:", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // All lines may come within one tick: the documents are found in the document manager.
    TDrawDocument* docs[3] = {};
    auto released = [&] {
        for (CDocument* d : app->m_pDocManager->GetAllDocuments())
            if (auto* doc = dynamic_cast<TDrawDocument*>(d); doc && doc->GetPackNumber() >= 1)
                docs[doc->GetPackNumber() - 1] = doc;
        return docs[0] && docs[1] && docs[2] && !PackDocuments[0] && !PackDocuments[1] && !PackDocuments[2];
    };
    ASSERT_TRUE(kv::ProcessMessagesUntil(released, 15000));

    const std::vector<kvsim::ChargerSample> expected[3] = {
        kvsim::ChargeRun(1, samples, 7), kvsim::ChargeRun(2, samples, 0), kvsim::ChargeRun(3, samples, 0)};
    Records live[3];
    for (int n = 1; n <= 3; ++n) {
        TDrawDocument& doc = *docs[n - 1];
        live[n - 1] = Values(doc);
        ASSERT_EQ(doc.GetRecordCount(), samples) << n;
        const kvsim::ChargerSample& last = expected[n - 1].back();
        const TAkkuData& r = *doc.GetRecord(samples - 1);
        EXPECT_EQ(r.GetLength(), n == 1 ? 48 : 20) << n;
        EXPECT_EQ(r.GetValue(Rec::Time), last.ticks) << n;
        EXPECT_EQ(r.GetValue(Rec::Voltage), last.millivolts) << n;
        EXPECT_EQ(r.GetValue(Rec::Current), last.milliamps) << n;
        if (n == 1) {
            EXPECT_EQ(r.GetValue(Rec::Cell1 + 6), last.cells[6]);
            EXPECT_EQ(r.GetValue(Rec::Voltage12), last.voltage12);
        }
        // Rows: capacity from t = 0 at the charger's current.
        EXPECT_NEAR(r.GetClw().v[TAkkuDataClw::Capacity], samples * double(last.milliamps) / 3600.0, 1e-6) << n;
        // Named on the first record, saved at "voll", titled and released.
        const std::string name = FormatString("121226%02d.ak%d", 3, n);
        EXPECT_EQ(doc.GetPathName(), packs + "/" + name) << n;
        EXPECT_EQ(doc.GetTitle(), FormatString("Graph Pack%d (1) [Offline] [%s]", n, name.c_str())) << n;
        EXPECT_FALSE(doc.IsModified());
        auto saved = std::make_unique<TDrawDocument>();
        ASSERT_TRUE(saved->OnOpenDocument(doc.GetPathName()));
        EXPECT_EQ(Values(*saved), live[n - 1]) << n;
        EXPECT_EQ(saved->GetHeader()->GetDate(), "12.12.26");
        EXPECT_EQ(saved->GetHeader()->GetTime(), "18:30");
        EXPECT_EQ(saved->GetHeader()->GetTopText().rfind("  12.12.26    18:30:00  Pack", 0), 0u);
        EXPECT_NE(saved->GetHeader()->GetTopText().find("C[mAh]:"), std::string::npos);
    }
    // Three "voll" lines: the following ticks beep, one per tick.
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return Beeps(MB_ICONASTERISK) >= 3; }, 5000));

    app->CloseRecordingFile();
    EXPECT_EQ(kvtest::ReadAll(lad), sent); // exactly the bytes sent
    app->CmDisconnect();

    ASSERT_TRUE(app->StartReplay(lad));
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsReplaying(); }, 15000));
    std::vector<TDrawDocument*> replayed;
    for (CDocument* d : app->m_pDocManager->GetAllDocuments()) {
        auto* doc = dynamic_cast<TDrawDocument*>(d);
        if (doc && doc->IsReplay())
            replayed.push_back(doc);
    }
    ASSERT_EQ(replayed.size(), 3u);
    for (TDrawDocument* doc : replayed) {
        EXPECT_EQ(Values(*doc), live[doc->GetPackNumber() - 1]) << doc->GetPackNumber();
        EXPECT_EQ(doc->GetNameText(), lad);
    }
}

} // namespace
