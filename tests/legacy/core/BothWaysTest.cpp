// The legacy program and Corvane share their pack files, their online-data
// files and the raw text export: each reads what the other writes.
#include "LegacyAppFixture.h"

#include "AkkuData.h"
#include "EngineHost.h"
#include "MainAkku.h"
#include "OriginalLadFileSession.h"
#include "PackGlobals.h"
#include "Settings.h"
#include "SimCharger.h"
#include "TessarinDoc.h"
#include "TextExport.h"

#include <cstring>

namespace {

using Records = std::vector<std::vector<int32_t>>;

// Copies each record's values into a plain vector so that records from either program can be
// compared with ==. GetLength() counts bytes at four per value, so a 76-byte record yields 19
// values.
Records LegacyValues(legacy::TDrawDocument& doc)
{
    Records out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const legacy::TAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

// This is the Corvane counterpart of LegacyValues and uses the same byte-to-value rule. That lets
// the two programs' records be compared directly.
Records CorvaneValues(CTessarinDoc& doc)
{
    Records out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const CAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

// Corvane's engine without a frame: its pack documents are made here.
struct CorvaneEngine : ::CMainAkku {
    CEngineHost host;
    // Owns every pack document the engine asks for. Each one has m_bAutoDelete cleared, so this
    // vector alone decides when it is destroyed.
    std::vector<std::unique_ptr<CTessarinDoc>> docs;
    // Sets up the engine without a frame. It attaches the local host, marks the first tick as
    // done, and sets the first of the five device-kind flags while leaving the other four off.
    CorvaneEngine()
    {
        SetEngineHost(&host);
        FirstTickDone = true;
        bool charger[5] = {true, false, false, false, false};
        SetDeviceKindFlags(charger);
        SetDeviceKinds(0, 0);
    }
    // Detaches the host before the documents are ended. Each owned document gets EndOnline, and
    // the vector then frees the documents after this body.
    ~CorvaneEngine() override
    {
        SetEngineHost(nullptr);
        for (auto& d : docs)
            d->EndOnline(nullptr, FALSE);
    }
    // Called by the engine whenever it needs a document for a pack, and the pack argument is
    // ignored. The returned pointer stays valid for the engine's lifetime because the vector keeps
    // ownership.
    CTessarinDoc* CreatePackDocument(int) override
    {
        auto doc = std::make_unique<CTessarinDoc>();
        doc->m_bAutoDelete = false;
        doc->OnNewDocument();
        docs.push_back(std::move(doc));
        return docs.back().get();
    }
    // Gathers the records of every document carrying the given pack number, in creation order. If
    // one pack was split over several documents, the result still reads as a single sequence.
    Records Values(int pack)
    {
        Records out;
        for (auto& d : docs)
            if (d->GetPackNumber() == pack)
                for (auto& r : CorvaneValues(*d))
                    out.push_back(r);
        return out;
    }
};

// Builds a charger byte stream for packs 1 to 3: a status line and a header line per pack, then
// the samples, then a closing status line per pack. With 12 samples this gives 6 lead lines, 36
// data lines and 3 closing lines.
std::string ChargeStream(int samples)
{
    std::string s;
    for (int n = 1; n <= 3; ++n)
        s += kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "both ways");
    const std::vector<kvsim::ChargerSample> runs[3] = {kvsim::ChargeRun(1, samples, 7), kvsim::ChargeRun(2, samples, 0),
                                                       kvsim::ChargeRun(3, samples, 0)};
    // Data lines are interleaved sample by sample, so the order runs pack 1, 2, 3, then pack 1
    // again. Each pack therefore receives exactly `samples` data lines.
    for (int i = 0; i < samples; ++i)
        for (const auto& run : runs)
            s += kvsim::DataLine(run[std::size_t(i)]);
    for (int n = 1; n <= 3; ++n)
        s += kvsim::StatusLine(n, "voll");
    return s;
}

class BothWays : public kvtest::LegacyAppTest {
protected:
    // Resets the shared globals so each test starts from the same pack number, export filter and
    // pack-file settings whatever ran before.
    void SetUp() override
    {
        LegacyAppTest::SetUp();
        DoNotSavePackFilesSetting.SetValue(0);
        DisplayFullPathSetting.SetValue(0);
        NewPackNumber = 0;
        LiveLineFlag = 0;
        ExportFilterIndex = 0;
    }
    void TearDown() override
    {
        // Clears the replay and recording paths that tests leave set, so they do not carry over
        // into the next test.
        ReplayFilePath.clear();
        RecordingFilePath.clear();
        LegacyAppTest::TearDown();
    }
    // Returns nullptr when the open fails. The path name is set only after a successful open.
    std::unique_ptr<CTessarinDoc> CorvaneOpen(const std::string& path)
    {
        auto doc = std::make_unique<CTessarinDoc>();
        doc->m_bAutoDelete = false;
        if (!doc->OnOpenDocument(path))
            return nullptr;
        doc->SetPathName(path, FALSE);
        return doc;
    }
    // The legacy program's replay of a file, to its end.
    std::vector<legacy::TDrawDocument*> LegacyReplay(const std::string& lad)
    {
        // Starts the legacy app with the splash screen turned off.
        MakeApp("[Tessarin]\nSplash=0\n");
        app->InitMainWindow();
        EXPECT_TRUE(app->StartReplay(lad));
        // Drives idle processing until IdleAction reports no more work, which is when the replay
        // has reached its end.
        while (app->IdleAction(1)) {
        }
        // Slot n-1 holds the document for pack n. A slot stays nullptr when no document for that
        // pack was created.
        std::vector<legacy::TDrawDocument*> docs(3, nullptr);
        for (CDocument* d : app->m_pDocManager->GetAllDocuments())
            if (auto* doc = dynamic_cast<legacy::TDrawDocument*>(d))
                docs[std::size_t(doc->GetPackNumber() - 1)] = doc;
        return docs;
    }
};

TEST_F(BothWays, LegacyPackFilesOpenInCorvaneWithTheSameRecordsTextsDateAndTime)
{
    legacy::TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string one = "1:00100:26700:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;";
    const std::string two = "2:00100:26800:01000:B024i03808;03809;03810;03811;03812;03813;03814;26800;";
    const std::string lines[] = {"1:00001:11100:+1500 C024i", one, one + two,
                                 "1:00101:12600:01500:C024i03700;03701;03702;03703;03704;03705;03706;03300;"};
    for (const std::string& line : lines) {
        const legacy::TOnlineObj r(line.c_str(), legacy::TOnlineObj::KindData);
        doc.AddRecord(legacy::TAkkuData(r.GetValueBlock(), r.GetLength()));
    }
    doc.GetHeader()->SetTopText("  12.12.26    18:30:00  Pack 1  both ways  t[min]:1:40");
    // The literal is split so that C is not read as a third hex digit of the \xB0 escape.
    doc.GetHeader()->SetBottomText("Notes \xB0" "C");
    doc.GetHeader()->SetDate("12.12.26");
    doc.GetHeader()->SetTime("18:30");
    const std::string path = Path("legacy.ak1");
    doc.SetPathName(path, FALSE);
    ASSERT_TRUE(doc.Commit(true));

    auto corvane = CorvaneOpen(path);
    ASSERT_NE(corvane, nullptr);
    // The file holds every record at the longest length, with the marker behind the shorter ones.
    legacy::TDrawDocument reread;
    ASSERT_TRUE(reread.OnOpenDocument(path));
    // Both programs read the same file here, so the full padded value lists must match, including
    // the marker written behind the shorter records.
    EXPECT_EQ(CorvaneValues(*corvane), LegacyValues(reread));
    ASSERT_EQ(corvane->GetRecordCount(), doc.GetRecordCount());
    // The first 19 values of each record must also match the in-memory legacy document that was
    // written.
    for (int k = 0; k < doc.GetRecordCount(); ++k)
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ(corvane->GetRecord(k)->GetValue(i), doc.GetRecord(k)->GetValue(i)) << k << " " << i;
    // The expected length is 76 bytes, which is 19 values at four bytes each.
    EXPECT_EQ(corvane->GetRecordLength(), 76);
    EXPECT_STREQ(corvane->GetHeader()->GetTextBuffer(1), doc.GetHeader()->GetTopText().c_str());
    EXPECT_STREQ(corvane->GetHeader()->GetTextBuffer(2), "Notes \xB0" "C");
    EXPECT_STREQ(corvane->GetHeader()->GetDate(), "12.12.26");
    EXPECT_STREQ(corvane->GetHeader()->GetTime(), "18:30");
}

TEST_F(BothWays, CorvaneChargerPacksOpenInTheLegacyProgram)
{
    NewPackNumber = 0;
    CTessarinDoc corvane;
    corvane.m_bAutoDelete = false;
    ASSERT_TRUE(corvane.OnNewDocument());
    // These lengths are 5, 12, 13, 19 and 4 values, so the records saved in one file have
    // differing sizes.
    const int lengths[] = {20, 48, 52, 76, 16};
    for (int k = 0; k < 5; ++k) {
        CAkkuData r(lengths[k]);
        r.SetValue(PackRecord::Ticks, 10 * k);
        r.SetValue(PackRecord::Voltage, 12000 + k);
        r.SetValue(PackRecord::Current, -1500);
        r.SetValue(PackRecord::Temperature, 23);
        for (int c = 0; c < 14; ++c)
            r.SetValue(PackRecord::CellIndex(c), 3600 + 10 * k + c);
        r.SetValue(PackRecord::Voltage12, 12001);
        corvane.AddRecord(r);
    }
    corvane.GetHeader()->SetText("Corvane top", 1);
    corvane.GetHeader()->SetText("Corvane bottom", 2);
    ASSERT_TRUE(corvane.GetHeader()->SetDateTime("24.12.2025", "06:07:08"));
    const std::string path = Path("corvane.ak2");
    ASSERT_TRUE(corvane.OnSaveDocument(path));

    legacy::TDrawDocument doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const Records got = LegacyValues(doc);
    ASSERT_EQ(int(got.size()), corvane.GetRecordCount());
    // Only 19 values are compared for each record, matching the longest length used above.
    for (std::size_t k = 0; k < got.size(); ++k)
        for (std::size_t i = 0; i < 19; ++i)
            EXPECT_EQ(got[k][i], corvane.GetRecord(int(k))->GetValue(int(i))) << k << " " << i;
    EXPECT_EQ(doc.GetPackNumber(), 2);
    EXPECT_EQ(doc.GetHeader()->GetTopText(), "Corvane top");
    EXPECT_EQ(doc.GetHeader()->GetBottomText(), "Corvane bottom");
    // The legacy side is expected to keep only the first eight characters of the date, and the
    // time only to the minute.
    EXPECT_EQ(doc.GetHeader()->GetDate(), "24.12.20");
    EXPECT_EQ(doc.GetHeader()->GetTime(), "06:07");
}

TEST_F(BothWays, OnlineDataFilesOfEitherReplayInTheOtherIntoTheSameRecords)
{
    // 12 samples per pack.
    const std::string stream = ChargeStream(12);
    // Corvane records the bytes.
    const std::string corvaneLad = Path("corvane.lad");
    {
        CLadSession session;
        ASSERT_TRUE(session.StartRecording(corvaneLad, false, false));
        session.WriteBytes(stream.data(), int(stream.size()));
        session.CloseRecording();
    }
    // The legacy program records the same bytes.
    const std::string legacyLad = Path("legacy.lad");
    {
        MakeApp("[Tessarin]\nSplash=0\n");
        ASSERT_TRUE(app->OpenRecordingFile(legacyLad));
        app->RecordRawBlock(stream.data(), int(stream.size()));
        app->CloseRecordingFile();
    }
    // Both recordings must equal the raw stream byte for byte, so neither program adds framing of
    // its own.
    EXPECT_EQ(kvtest::ReadAll(corvaneLad), stream);
    EXPECT_EQ(kvtest::ReadAll(legacyLad), stream);

    // Each recording is replayed in both programs, and the resulting records are compared pack by
    // pack.
    for (const std::string& lad : {corvaneLad, legacyLad}) {
        CorvaneEngine engine;
        ASSERT_TRUE(engine.OpenLadPlayback(lad));
        // The 1000-tick cap stops the loop if replay never ends. The assertion that follows then
        // reports that case as a failure.
        for (int i = 0; i < 1000 && engine.GetLadSession().IsReplaying(); ++i)
            engine.OnTimer();
        ASSERT_FALSE(engine.GetLadSession().IsReplaying());
        const std::vector<legacy::TDrawDocument*> docs = LegacyReplay(lad);
        for (int n = 1; n <= 3; ++n) {
            ASSERT_NE(docs[std::size_t(n - 1)], nullptr) << n;
            const Records mine = LegacyValues(*docs[std::size_t(n - 1)]);
            // 12 records per pack means one record for each data line sent to that pack.
            EXPECT_EQ(mine.size(), 12u) << n;
            EXPECT_EQ(mine, engine.Values(n)) << lad << " pack " << n;
        }
        // Cleared between iterations, as TearDown does at the end, so the second replay starts
        // with no path left over.
        ReplayFilePath.clear();
    }
}

TEST_F(BothWays, TheRawExportOfOnePackIsTheSameInBothPrograms)
{
    legacy::TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string lines[] = {"1:00001:11100:-1500 C024i", "1:00002:11100:+1500 C250i",
                                 "1:00003:25907:+1510 C024i3700;3701;3702;3703;3704;3705;3706;25907;",
                                 "1:00004:12600:01500:C024i03700;03701;03702;03703;03704;03705;03706;03300;"};
    for (const std::string& line : lines) {
        const legacy::TOnlineObj r(line.c_str(), legacy::TOnlineObj::KindData);
        doc.AddRecord(legacy::TAkkuData(r.GetValueBlock(), r.GetLength()));
    }
    doc.GetHeader()->SetTopText("Top \xB0" "C");
    doc.GetHeader()->SetBottomText("Bottom");
    const std::string pack = Path("export.ak1");
    doc.SetPathName(pack, FALSE);
    // The pack is written and then reopened, so the legacy export reads the same file that Corvane
    // opens.
    ASSERT_TRUE(doc.Commit(true));
    legacy::TDrawDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(pack));
    ASSERT_TRUE(opened.WriteExport(Path("legacy.csv"), false));

    auto corvane = CorvaneOpen(pack);
    ASSERT_NE(corvane, nullptr);
    // ExportCsv receives no target path, so the output name is queued on the test UI first.
    kvtest::Ui().QueueFile(Path("corvane.csv"), 0);
    ASSERT_TRUE(corvane->ExportCsv(nullptr, FALSE));
    const std::string a = kvtest::ReadAll(Path("legacy.csv"));
    // A non-empty export keeps the final comparison from passing merely because both files are
    // empty.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, kvtest::ReadAll(Path("corvane.csv")));
}

} // namespace
