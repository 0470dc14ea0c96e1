// The road of a charger's lines through the legacy program: a simulated
// charger on a pseudo-terminal, the program's timer ticks, the online
// documents with automatic saving, the recording, and its replay.
#include "LegacyAppFixture.h"

#include "FieldScan.h"
#include "LegacyMirelFrame.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "Window.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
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

// A charger that sends as fast as the port takes its bytes: every poll finds
// far more waiting than one read takes. Whether the program ticks on its own
// timer or only now and then, no byte may be lost or two lines run into one:
// a mangled line would show as a wrong value or, with a time that went back,
// as a new charge and another pack window.
TEST_F(LegacyEndToEnd, AFullSpeedStreamKeepsOnePackPerOutputWithEveryRecordIntact)
{
    ASSERT_TRUE(sim.IsValid());
    struct Case {
        const char* name;
        int tickMs; // 0: the program's own timer
    } cases[] = {{"own timer", 0}, {"slow tick", 150}};
    const int samples = 400;
    std::string stream;
    for (const std::string& line : ChargeSession(samples))
        stream += line;
    const std::vector<kvsim::ChargerSample> expected[3] = {
        kvsim::ChargeRun(1, samples, 7), kvsim::ChargeRun(2, samples, 0), kvsim::ChargeRun(3, samples, 0)};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeApp("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash=0\n");
        app->InitApplication({});
        app->InitInstance();
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
        std::function<bool()> tick = [] { return false; };
        if (c.tickMs > 0) {
            app->Stop();
            tick = [&] {
                kv::ProcessMessages(c.tickMs);
                app->EvTimer();
                return false;
            };
        }
        // One write of the whole stream: the pseudo-terminal passes it on as fast as it is read.
        bool sent = false;
        std::thread sender([&] { sent = sim.Send(stream); });
        auto released = [&] {
            tick();
            return !PackDocuments[0] && !PackDocuments[1] && !PackDocuments[2]
                && app->m_pDocManager->GetAllDocuments().size() >= 3;
        };
        const bool done = kv::ProcessMessagesUntil(released, 60000);
        sender.join();
        ASSERT_TRUE(sent);
        ASSERT_TRUE(done);

        std::vector<TDrawDocument*> docs;
        for (CDocument* d : app->m_pDocManager->GetAllDocuments())
            if (auto* doc = dynamic_cast<TDrawDocument*>(d))
                docs.push_back(doc);
        ASSERT_EQ(docs.size(), 3u);
        for (TDrawDocument* doc : docs) {
            const int n = doc->GetPackNumber();
            ASSERT_TRUE(n >= 1 && n <= 3);
            SCOPED_TRACE(n);
            EXPECT_EQ(doc->GetRecordCount(), samples);
            int wrong = 0;
            for (int i = 0; i < std::min(samples, doc->GetRecordCount()); ++i) {
                const kvsim::ChargerSample& s = expected[n - 1][std::size_t(i)];
                const TAkkuData& r = *doc->GetRecord(i);
                bool same = r.GetLength() == (n == 1 ? 48 : 20) && r.GetValue(Rec::Time) == s.ticks
                    && r.GetValue(Rec::Voltage) == s.millivolts && r.GetValue(Rec::Current) == s.milliamps
                    && r.GetValue(Rec::Temperature) == s.temperature;
                for (std::size_t k = 0; same && k < s.cells.size(); ++k)
                    same = r.GetValue(Rec::CellSlot(int(k))) == s.cells[k];
                if (n == 1 && same)
                    same = r.GetValue(Rec::Voltage12) == s.voltage12;
                if (!same && ++wrong <= 3)
                    ADD_FAILURE() << "record " << i << " differs from what the charger sent (t " << r.GetValue(Rec::Time)
                                  << ", U " << r.GetValue(Rec::Voltage) << ", I " << r.GetValue(Rec::Current) << ")";
            }
            EXPECT_EQ(wrong, 0);
        }
        // Nothing was lost on the way in, so the engine never had to beep for it.
        EXPECT_EQ(Beeps(MB_SIMPLEBEEP), 0);
        app.reset();
    }
}

// A charger charges pack 1; its balancer lead is pulled for a minute and
// plugged in again, and its line later carries 14 cell places whose last six
// are "-"; it reports the pack full. One charge: one pack window, from its
// first record, whose capacity counts all of it, saved automatically as one
// pack file.
TEST_F(LegacyEndToEnd, AChargeWhoseCellsComeAndGoIsOnePackAndOneFile)
{
    ASSERT_TRUE(sim.IsValid());
    const std::string packs = Path("packs");
    std::filesystem::create_directories(packs);
    MakeApp("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash=0\nPackPath="
            + packs + "\n[Presets]\nAutoSave=1\n");
    app->InitApplication({});
    app->InitInstance();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));

    int samples = 0;
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 31, 7)) {
        std::string line = kvsim::DataLine(s);
        if (s.ticks > 10 && s.ticks <= 16)
            line = FormatString("1:%05d:25890:02000 C 25\r\n", s.ticks); // the lead pulled
        else if (s.ticks > 26)
            line.insert(line.size() - 2, "-;-;-;-;-;-;");
        ASSERT_TRUE(sim.Send(line));
        ++samples;
    }
    ASSERT_TRUE(sim.Send(kvsim::StatusLine(1, "voll")));
    std::vector<TDrawDocument*> docs;
    auto released = [&] {
        docs.clear();
        for (CDocument* d : app->m_pDocManager->GetAllDocuments())
            if (auto* doc = dynamic_cast<TDrawDocument*>(d))
                docs.push_back(doc);
        return !docs.empty() && !PackDocuments[0];
    };
    ASSERT_TRUE(kv::ProcessMessagesUntil(released, 15000));

    ASSERT_EQ(docs.size(), 1u) << "one pack window";
    TDrawDocument& doc = *docs[0];
    ASSERT_EQ(doc.GetRecordCount(), samples);
    EXPECT_EQ(doc.GetRecord(0)->GetValue(Rec::Time), 1);
    EXPECT_EQ(doc.GetRecord(10)->GetLength(), 20);
    EXPECT_EQ(doc.GetRecord(samples - 1)->GetLength(), 76);
    // Thirty-one seconds of at least 1.5 A.
    EXPECT_GT(doc.GetRecord(samples - 1)->GetClw().v[TAkkuDataClw::Capacity], 31 * 1500 / 3600.0);
    EXPECT_EQ(doc.GetTitle().rfind("Graph Pack1 (1) [Offline]", 0), 0u) << doc.GetTitle();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(packs))
        files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u) << "one pack file";
    EXPECT_EQ(files[0], doc.GetPathName());
    auto saved = std::make_unique<TDrawDocument>();
    ASSERT_TRUE(saved->OnOpenDocument(files[0]));
    // The file keeps one record length, that of the longest record.
    ASSERT_EQ(saved->GetRecordCount(), samples);
    for (int i = 0; i < samples; ++i)
        for (int slot : {Rec::Time, Rec::Voltage, Rec::Current})
            EXPECT_EQ(saved->GetRecord(i)->GetValue(slot), doc.GetRecord(i)->GetValue(slot)) << i << " " << slot;
}

} // namespace
