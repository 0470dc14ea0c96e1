#include "EngineFixture.h"
#include "SimCharger.h"

#include "DeviceIdent.h"
#include "OnlineObj.h"
#include "PackContinuity.h"
#include "VantorCmt.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "TestSupport.h"

#include <cstring>
#include <fstream>

using kvtest::TestEngine;

namespace kvtest {
std::string HeaderText(CTessarinDoc* doc)
{
    char buf[260] = {};
    if (doc && doc->GetHeader())
        doc->GetHeader()->GetText(buf, 1);
    return buf;
}
}

namespace {
std::string Line(const kvsim::ChargerSample& s)
{
    std::string l = kvsim::DataLine(s);
    return l.substr(0, l.size() - 2); // without CR LF, as the tick hands it on
}
std::string Strip(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

struct EngineTest : ::testing::Test
{
    kv::ScopedRecordingUi ui;
    TestEngine engine;
};
}

TEST_F(EngineTest, DataLinesOpenAPackAndBecomeRecords)
{
    auto run = kvsim::ChargeRun(2, 5, 7, 10);
    for (const auto& s : run)
        EXPECT_EQ(engine.Live(Line(s)), 2);
    CTessarinDoc* doc = engine.GetPackDoc(2);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.created[1], 1);
    EXPECT_TRUE(doc->IsLive());
    ASSERT_EQ(doc->GetRecordCount(), 5);
    const CAkkuDataRef r = doc->GetRecord(4);
    EXPECT_EQ(r->GetValue(PackRecord::Ticks), 14);
    EXPECT_EQ(r->GetValue(PackRecord::Voltage), run[4].millivolts);
    EXPECT_EQ(r->GetValue(PackRecord::Current), run[4].milliamps);
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(6)), run[4].cells[6]);
    EXPECT_EQ(r->GetLength(), 48);
    EXPECT_GT(engine.GetCurrentRow(1).col[CAkkuDataClw::ColC], 0.0);
    EXPECT_EQ(engine.packValues[1], 5);
}

TEST_F(EngineTest, UnparseableChargerLineIsDropped)
{
    auto run = kvsim::ChargeRun(1, 2, 0, 5);
    engine.Live(Line(run[0]));
    // Digit, colon and the length of a data line, but no numbers in it.
    EXPECT_EQ(engine.Live("1:xxxxxxxxxxxxxxxxxxxxxxxxx"), 1);
    engine.Live(Line(run[1]));
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetRecordCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(doc->GetRecord(i)->GetValue(PackRecord::Voltage), 0);
}

TEST_F(EngineTest, RestartResetsOrOpensANewPack)
{
    // Auto window off: the pack loses its records and the line is its first.
    engine.SetAutoWindow(1, 0);
    auto first = kvsim::ChargeRun(2, 3, 0, 100);
    NewPackNumber = 2; // as the Pack Online command would
    LiveLineFlag = 1;
    CTessarinDoc* doc = engine.CreatePackDocument(2);
    NewPackNumber = 0;
    LiveLineFlag = 0;
    for (const auto& s : first)
        engine.Live(Line(s));
    ASSERT_EQ(doc->GetRecordCount(), 3);
    auto again = kvsim::ChargeRun(2, 1, 0, 5);
    engine.Live(Line(again[0]));
    ASSERT_EQ(engine.GetPackDoc(2), doc);
    ASSERT_EQ(doc->GetRecordCount(), 1);
    EXPECT_EQ(doc->GetRecord(0)->GetValue(PackRecord::Ticks), 5);

    // Auto window on: the document ends and a new one takes the line.
    engine.SetAutoWindow(1, 1);
    engine.Live(Line(kvsim::ChargeRun(2, 1, 0, 6)[0]));
    engine.Live(Line(kvsim::ChargeRun(2, 1, 0, 2)[0]));
    CTessarinDoc* fresh = engine.GetPackDoc(2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, doc);
    EXPECT_TRUE(doc->IsFinished());
    EXPECT_EQ(doc->GetRecordCount(), 2);
    ASSERT_EQ(fresh->GetRecordCount(), 1);
    EXPECT_EQ(fresh->GetRecord(0)->GetValue(PackRecord::Ticks), 2);
}

TEST_F(EngineTest, ATickCountBeyond32BitsIsBoundedForTheRestartTest)
{
    // The record carries the bounded count; the restart test takes the same
    // count, never a wrapped one (4294967296 would wrap to 0, below 5).
    // The engine keeps its auto window setting in the profile: it is put back
    // whatever the test's outcome.
    struct AutoWindowOff
    {
        TestEngine& engine;
        explicit AutoWindowOff(TestEngine& e) : engine(e) { engine.SetAutoWindow(1, 0); }
        ~AutoWindowOff() { engine.SetAutoWindow(1, 1); }
    } autoWindowOff(engine);
    NewPackNumber = 2;
    LiveLineFlag = 1;
    CTessarinDoc* doc = engine.CreatePackDocument(2);
    NewPackNumber = 0;
    LiveLineFlag = 0;
    // The clock runs as far as the device's count, so that the pack takes it
    // as the same device's.
    struct Clock
    {
        static double& Now()
        {
            static double now = 0;
            return now;
        }
        static double Read() { return Now(); }
        Clock() { PackContinuity::SetClock(&Read); }
        ~Clock() { PackContinuity::SetClock(nullptr); }
    } clock;
    const std::string line = Line(kvsim::ChargeRun(2, 1, 0, 5)[0]);
    ASSERT_EQ(line.compare(0, 8, "2:00005:"), 0);
    // Both counts of ten digits, so that the fields behind them stand alike.
    const std::string first = "2:0000000005:" + line.substr(8);
    engine.Live(first);
    Clock::Now() += 4294967296.0;
    engine.Live("2:4294967296:" + line.substr(8));
    ASSERT_EQ(doc->GetRecordCount(), 2);
    EXPECT_EQ(doc->GetRecord(1)->GetValue(PackRecord::Ticks), 2147483647);
    // A count that really goes back still restarts the pack.
    engine.Live(first);
    EXPECT_EQ(doc->GetRecordCount(), 1);
}

TEST_F(EngineTest, StatusWordsEndPacksAndBeepOnlyWhenLive)
{
    for (const auto& s : kvsim::ChargeRun(2, 3, 0, 1))
        engine.Live(Line(s));
    CTessarinDoc* doc = engine.GetPackDoc(2);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.Live("(A2) Akku_leer"), 2);
    EXPECT_TRUE(doc->IsFinished());
    EXPECT_EQ(engine.GetPackDoc(2), nullptr);
    EXPECT_NE(kvtest::HeaderText(doc).find("C[mAh]:"), std::string::npos);
    EXPECT_EQ(engine.Live("(A2) Akku_voll"), 2);
    // Port closed: each tick gives the beeps only. Two leer beeps, then three voll.
    for (int t = 0; t < 6; ++t)
        engine.OnTick();
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 5);
    ui->Clear();
    engine.Live("(A2) Akku_leer");
    engine.OnTick();
    engine.Live("(A2) Akku_ab"); // stops the remaining leer beep
    engine.OnTick();
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 1);
    ui->Clear();
    engine.Replayed("(A1) Akku_leer");
    engine.Replayed("(A1) Akku_voll");
    engine.OnTick();
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 0);
}

TEST_F(EngineTest, DranOnAnEmptyPackChangesNothing)
{
    engine.StartNewPack(1);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.Live("(A1) Akku_dran"), 1);
    EXPECT_EQ(engine.GetPackDoc(1), doc);
    EXPECT_FALSE(doc->IsFinished());
    EXPECT_EQ(engine.created[0], 1);
}

TEST_F(EngineTest, HeaderLineNamesThePackAndSetsItsText)
{
    std::string header = Strip(kvsim::HeaderLine(3, "12.12.26", "18:30:00", "LiPo 4S"));
    EXPECT_EQ(engine.Live(header), 3);
    CTessarinDoc* doc = engine.GetPackDoc(3);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(kvtest::HeaderText(doc), header.substr(0, 60));
    EXPECT_EQ(std::string(doc->GetHeader()->GetDate()), "12.12.26");
    // The cell count changes the "<n>Z" end of a header text.
    std::string text = "* Balancer text  12Z";
    doc->GetHeader()->SetText(text.c_str(), 1);
    EXPECT_EQ(engine.Live("*3Z14"), 3);
    EXPECT_EQ(kvtest::HeaderText(doc), "* Balancer text  14Z");
    EXPECT_EQ(engine.Live("*4Z14"), 0);
}

TEST_F(EngineTest, BalancerJoinPairsOutputOneAndTwo)
{
    bool balancer[5] = {false, true, false, false, false};
    engine.SetDeviceKindFlags(balancer);
    // An output-1 line of 73 characters: 7 cells, padded behind the list.
    auto one = [](int ticks) {
        kvsim::ChargerSample s = kvsim::ChargeRun(1, 1, 7, ticks)[0];
        std::string l = Line(s);
        l.resize(73, ' ');
        return l;
    };
    auto two = [](int ticks) {
        kvsim::ChargerSample s = kvsim::ChargeRun(2, 1, 7, ticks)[0];
        return Line(s);
    };
    engine.Live(one(100));
    EXPECT_EQ(engine.GetPackDoc(1), nullptr); // held
    engine.Live(two(101));                     // other ticks: recorded as output 2
    ASSERT_NE(engine.GetPackDoc(2), nullptr);
    EXPECT_EQ(engine.GetPackDoc(1), nullptr);
    engine.Live(two(100));                     // the partner: one record of output 1
    CTessarinDoc* doc1 = engine.GetPackDoc(1);
    ASSERT_NE(doc1, nullptr);
    ASSERT_EQ(doc1->GetRecordCount(), 1);
    EXPECT_EQ(doc1->GetRecord(0)->GetCellCount(), 14);
    EXPECT_EQ(engine.GetPackDoc(2)->GetRecordCount(), 1);

    // Two output-1 lines in a row switch the join off.
    engine.Live(one(102));
    engine.Live(one(103));
    EXPECT_EQ(doc1->GetRecordCount(), 3);
    engine.Live(one(104));
    EXPECT_EQ(doc1->GetRecordCount(), 4);
}

// The join's boundary: an output-1 line of 48 characters is recorded at
// once, one of 49 waits for its partner.
TEST_F(EngineTest, BalancerHoldsOutputOneLinesLongerThan48Characters)
{
    bool balancer[5] = {false, true, false, false, false};
    engine.SetDeviceKindFlags(balancer);
    auto one = [](int ticks, size_t length) {
        std::string l = Line(kvsim::ChargeRun(1, 1, 7, ticks)[0]);
        l.resize(length, ' ');
        return l;
    };
    EXPECT_EQ(engine.Live(one(100, 48)), 1);
    CTessarinDoc* doc1 = engine.GetPackDoc(1);
    ASSERT_NE(doc1, nullptr);
    EXPECT_EQ(doc1->GetRecordCount(), 1);
    EXPECT_EQ(engine.Live(one(101, 49)), 1);
    EXPECT_EQ(doc1->GetRecordCount(), 1);   // held
}

TEST_F(EngineTest, ReplayedCommentsNeverArmTheLiveController)
{
    engine.host.parameterDocumentOpen = true;
    EXPECT_EQ(engine.Replayed("* Timebase set to 500ms"), 0);
    EXPECT_EQ(engine.Replayed("* Controller set to default settings"), 0);
    EXPECT_EQ(engine.GetParameterReadRequest(), 0);
    // The recorded settings still apply to the replayed records.
    engine.Replayed("* Output = ASCII");
    engine.Replayed("* Timebase = 100ms");
    EXPECT_TRUE(engine.GetParsers().output.IsAscii());
    EXPECT_DOUBLE_EQ(engine.GetParsers().timebase.GetSeconds(), 0.1);
    // The same line from the port arms the read.
    engine.Live("* Controller set to default settings");
    EXPECT_EQ(engine.GetParameterReadRequest(), 1);
}

TEST_F(EngineTest, StatusTextFormats)
{
    CAkkuDataClw row;
    row.col[CAkkuDataClw::ColTimeSec] = 65.5;
    row.col[CAkkuDataClw::ColC] = 1200;
    row.col[CAkkuDataClw::ColE] = 13200;
    row.col[CAkkuDataClw::ColUavg] = 11000;
    EXPECT_STREQ(engine.FormatStatus(row), "t[min]:1:05  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
    engine.GetParsers().timebase.SetSeconds(0.5);
    EXPECT_STREQ(engine.FormatStatus(row), "t[min]:1:05.50  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
}

TEST(EngineTessarin, JoinsEveryChargerLineAndKeepsOneCurveSelectionEntry)
{
    kv::ScopedRecordingUi ui;
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    {
        TestEngine engine;
        engine.SelectCharger(); // no balancer kind, no balancer identified
        EXPECT_FALSE(engine.GetMdiTabs().IsBound());
        auto one = kvsim::ChargeRun(1, 1, 7, 50)[0];
        std::string l1 = Line(one);
        l1.resize(73, ' ');
        engine.Live(l1);
        EXPECT_EQ(engine.GetPackDoc(1), nullptr); // held for its partner
        engine.Live(Line(kvsim::ChargeRun(2, 1, 7, 50)[0]));
        ASSERT_NE(engine.GetPackDoc(1), nullptr);
        EXPECT_EQ(engine.GetPackDoc(1)->GetRecord(0)->GetCellCount(), 14);
    }
    EXPECT_FALSE(GetProfileString("Presets", "GraphSelection.V2").empty());
}

TEST_F(EngineTest, RepeatedControllerRecordOpensNoPackAndIsNoRestart)
{
    engine.Live("* Output = ASCII");
    engine.Live("* Timebase = 100ms");
    const std::string empty = "    0.40:   0:     0:-99:    0:     0:    0:-99:-99;";
    const std::string real = "    0.50: 100:   500: 36:21990:  1000:    0: 41: 31;";
    EXPECT_EQ(engine.Live(empty), 1);
    EXPECT_EQ(engine.GetPackDoc(1), nullptr);
    engine.Live(real);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    engine.Live(empty); // repeats 0.50 s: appended, no restart
    EXPECT_EQ(engine.GetPackDoc(1), doc);
    ASSERT_EQ(doc->GetRecordCount(), 2);
    EXPECT_EQ(doc->GetRecord(1)->GetValue(PackRecord::Voltage), 21990);
    EXPECT_EQ(doc->GetRecord(1)->GetRow().col[CAkkuDataClw::ColTimeSec], 0.5);
    // A time that goes back is a restart: a new pack document. (Opening the
    // pack reset the last time, so the record after it sets it first.)
    engine.Live("    0.60: 100:   500: 36:21990:  1000:    0: 41: 31;");
    engine.Live("    0.10: 100:   500: 36:21990:  1000:    0: 41: 31;");
    EXPECT_NE(engine.GetPackDoc(1), doc);
    EXPECT_EQ(engine.created[0], 2);
}

namespace {
// Counts how deep the engine is inside the dispatch of a line.
struct DepthEngine : TestEngine
{
    int depth = 0;
    int OnLine(const char* line, int length) override
    {
        ++depth;
        int r = TestEngine::OnLine(line, length);
        --depth;
        return r;
    }
};
}

TEST(EngineReplay, FailedRecordingWriteDuringAReplayIsReportedAfterTheReplayStep)
{
    kv::ScopedRecordingUi ui;
    std::string lad = kvtest::TempPath("replay-nest").toStdString() + "/status.lad";
    {
        std::ofstream f(lad, std::ios::binary);
        for (int i = 0; i < 5; ++i)
            f << "(A1) Akku_x" << i << "\r\n";
    }
    DepthEngine engine;
    engine.SelectCharger();
    engine.Live("* vantor-m-36.120 V2.00"); // a controller: status lines go to a SHORT-as-ASCII file
    ASSERT_TRUE(engine.GetDeviceIdent().IsVantorSeries());
    ASSERT_TRUE(engine.StartRecording("/dev/full", true, true));
    ASSERT_TRUE(engine.IsShortAsAsciiRecording());
    ASSERT_TRUE(engine.OpenLadPlayback(lad));
    // A report box runs an event loop in which the timer fires again.
    int reportsInDispatch = 0;
    engine.onReport = [&] {
        reportsInDispatch += engine.depth > 0 ? 1 : 0;
        engine.OnTimer();
    };
    engine.OnTimer();
    EXPECT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(reportsInDispatch, 0);
}
