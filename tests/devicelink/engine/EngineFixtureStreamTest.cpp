// The shared device line streams of tests/data/lines fed to the engine as
// lines from the port.
#include "EngineFixture.h"

#include "DeviceIdent.h"
#include "OnlineObj.h"

#include <fstream>

using kvtest::TestEngine;

namespace {
// Reads the named file under KV_TEST_DATA_DIR/lines and keeps every non-empty line that does not
// start with '#'. A file that cannot be opened ends the getline loop at once and gives an empty
// vector, which each test catches with ASSERT_FALSE(lines.empty()).
std::vector<std::string> Stream(const char* name)
{
    std::ifstream f(std::string(KV_TEST_DATA_DIR) + "/lines/" + name);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(f, l))
        if (!l.empty() && l[0] != '#')
            lines.push_back(l);
    return lines;
}

// Members are built in declaration order and destroyed in reverse, so the recording UI exists
// before the engine and outlives it, through the engine's destructor ending each document's online
// state.
struct FixtureStreams : ::testing::Test
{
    kv::ScopedRecordingUi ui;
    TestEngine engine;
    // Keeps creation order, so for one pack number the earlier document comes first: in
    // ControllerAsciiThenShort, docs[0] is the ASCII pack and docs[1] the SHORT pack opened after
    // it.
    std::vector<CTessarinDoc*> Docs(int n)
    {
        std::vector<CTessarinDoc*> out;
        for (auto& d : engine.docs)
            if (d->GetPackNumber() == n)
                out.push_back(d.get());
        return out;
    }
};
}

TEST_F(FixtureStreams, ChargerWithThreeOutputs)
{
    // The charger kind is confirmed before any line, so the output lines are read as charger
    // lines.
    engine.SelectCharger();
    auto lines = Stream("charger-three-outputs.txt");
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines)
        engine.Live(l);
    // One document per output. Docs(n).at(0) throws if an output made none, and gtest reports that
    // as a failure of this test.
    ASSERT_EQ(engine.docs.size(), 3u);
    CTessarinDoc* d1 = Docs(1).at(0);
    CTessarinDoc* d2 = Docs(2).at(0);
    CTessarinDoc* d3 = Docs(3).at(0);
    ASSERT_EQ(d1->GetRecordCount(), 5);
    ASSERT_EQ(d2->GetRecordCount(), 6);
    ASSERT_EQ(d3->GetRecordCount(), 5);
    EXPECT_EQ(d1->GetRecord(0)->GetLength(), 48);
    EXPECT_EQ(d1->GetRecord(4)->GetValue(PackRecord::Voltage12), 9155);
    EXPECT_EQ(d2->GetRecord(0)->GetLength(), 20);
    EXPECT_EQ(d3->GetRecord(0)->GetLength(), 52);
    EXPECT_EQ(d3->GetRecord(4)->GetValue(PackRecord::CellIndex(7)), 1305);
    // Voll, ab and leer end all three with their status appended.
    for (CTessarinDoc* d : {d1, d2, d3}) {
        EXPECT_TRUE(d->IsFinished());
        EXPECT_NE(kvtest::HeaderText(d).find("C[mAh]:"), std::string::npos) << kvtest::HeaderText(d);
    }
    // rfind with position 0 matches only at the start, so this checks that the header text begins
    // with the expected prefix.
    EXPECT_EQ(kvtest::HeaderText(d1).rfind("  12.12.26 -- 18:30:00 OnLine Pack 1 NiMH  7Z", 0), 0u);
    EXPECT_EQ(engine.GetLeerBeeps(), 2);
    EXPECT_EQ(engine.GetVollBeeps(), 3);
}

TEST_F(FixtureStreams, BalancerPairsJoinIntoFourteenCells)
{
    auto lines = Stream("balancer-pair.txt");
    ASSERT_FALSE(lines.empty());
    // Only the kind flags are set, without SetDeviceKinds; the balancer handling must come from
    // the model the stream identifies.
    bool charger[5] = {true, false, false, false, false}; // the identified model decides
    engine.SetDeviceKindFlags(charger);
    for (const auto& l : lines)
        engine.Live(l);
    EXPECT_TRUE(engine.GetDeviceIdent().IsBalancerModel());
    CTessarinDoc* d1 = engine.GetPackDoc(1);
    ASSERT_NE(d1, nullptr);
    ASSERT_EQ(d1->GetRecordCount(), 5);
    // The first three records are joined pairs of 76 bytes. Records 3 and 4 keep 48 bytes and
    // their own ticks.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d1->GetRecord(i)->GetLength(), 76) << i;
        EXPECT_EQ(d1->GetRecord(i)->GetValue(PackRecord::CellIndex(13)), 3814) << i;
    }
    EXPECT_EQ(d1->GetRecord(3)->GetValue(PackRecord::Ticks), 103);
    EXPECT_EQ(d1->GetRecord(3)->GetLength(), 48);
    EXPECT_EQ(d1->GetRecord(4)->GetValue(PackRecord::Ticks), 104);
    CTessarinDoc* d2 = engine.GetPackDoc(2);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->GetRecordCount(), 1);
}

TEST_F(FixtureStreams, ControllerAsciiThenShort)
{
    auto lines = Stream("controller-ascii-short.txt");
    ASSERT_FALSE(lines.empty());
    // ShortRecordClock is shared state that other tests leave behind, so it is reset before the
    // stream is fed.
    ShortRecordClock = 0.0; // as in a fresh program: the stream sends no "ab"
    for (const auto& l : lines)
        engine.Live(l);
    EXPECT_TRUE(engine.GetDeviceIdent().IsVantorSeries());
    auto docs = Docs(1);
    ASSERT_EQ(docs.size(), 2u);
    // The ASCII pack ended when the time base was announced again.
    CTessarinDoc* ascii = docs[0];
    EXPECT_TRUE(ascii->IsFinished());
    ASSERT_EQ(ascii->GetRecordCount(), 6);
    // The empty record repeats the previous values.
    EXPECT_EQ(ascii->GetRecord(4)->GetValue(PackRecord::Voltage), 21997);
    CTessarinDoc* shortDoc = docs[1];
    ASSERT_EQ(shortDoc->GetRecordCount(), 10);
    EXPECT_EQ(shortDoc->GetRecord(6)->GetValue(PackRecord::Ticks), 6);
    // The SHORT times are sums of floating steps, so their difference is compared with a
    // tolerance, not for equality.
    double t7 = shortDoc->GetRecord(7)->GetRow().col[CAkkuDataClw::ColTimeSec];
    double t8 = shortDoc->GetRecord(8)->GetRow().col[CAkkuDataClw::ColTimeSec];
    EXPECT_NEAR(t8 - t7, 0.6, 1e-9);
}
