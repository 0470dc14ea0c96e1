// Whole sessions of device lines whose records, computed rows and status
// texts were worked out by hand from the line formats and the integration
// rules, then run through the engine's dispatcher.
#include "EngineFixture.h"

#include "DeviceIdent.h"
#include "OnlineObj.h"
#include "ProgramVariant.h"
#include "SimDevice.h"
#include "VantorCmt.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>

using kvtest::TestEngine;

namespace {

constexpr int NV = -2147483647;
constexpr double NVd = -2147483647.0;

// A main window, so that new pack documents take the controller's time
// base as they do in the program.
struct MainWindow
{
    CWnd frame;
    CWnd* previous = CWnd::GetMainWnd();
    MainWindow() { CWnd::SetMainWnd(&frame); }
    ~MainWindow() { CWnd::SetMainWnd(previous); }
};

// The engine saves its auto-window and trickle settings in the profile: every
// test starts from the defaults and leaves them behind.
struct HandWorked : ::testing::Test
{
    kv::ScopedRecordingUi ui;
    MainWindow main;
    TestEngine engine;
    HandWorked() { Defaults(); }
    ~HandWorked() override
    {
        Defaults();
        ShortRecordClock = 0.0;
    }
    void Defaults()
    {
        for (int i = 0; i < 3; ++i)
            engine.SetAutoWindow(i, 1);
        engine.GetTrickle().SetValue(false);
    }
};

// The raw values that a record keeps in its pack document.
struct Raw
{
    int ticks, mV, mA, temp;
};
void ExpectRaw(const CAkkuDataRef& r, const Raw& want)
{
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetValue(PackRecord::Ticks), want.ticks);
    EXPECT_EQ(r->GetValue(PackRecord::Voltage), want.mV);
    EXPECT_EQ(r->GetValue(PackRecord::Current), want.mA);
    EXPECT_EQ(r->GetValue(PackRecord::Temperature), want.temp);
}

// The integrated columns of a computed row.
struct Integrated
{
    double p, c, e, uavg, slope;
};
void ExpectIntegrated(const CAkkuDataClw& row, const Integrated& want)
{
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColP], want.p);
    EXPECT_NEAR(row.col[CAkkuDataClw::ColC], want.c, 1e-9);
    EXPECT_NEAR(row.col[CAkkuDataClw::ColE], want.e, 1e-9);
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColUavg], want.uavg);
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColSlope], want.slope);
}

std::string Pad(std::string s, size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace

// A charger with a header line, three 3-cell samples and "voll" on output 2,
// a 14-cell sample on output 1 and a cell-less discharge on output 3 whose
// tick count goes back.
TEST_F(HandWorked, ChargerOnThreeOutputs)
{
    engine.SelectCharger();

    // Header: 45 characters, "Pack 2" at column 23, date at 2, time at 14.
    const std::string header = "* 12.12.26    18:30:00 Pack 2 LiPo 3S 2200mAh";
    ASSERT_EQ(header.size(), 45u);
    EXPECT_EQ(engine.Live(header), 2);
    CTessarinDoc* doc2 = engine.GetPackDoc(2);
    ASSERT_NE(doc2, nullptr);
    EXPECT_EQ(kvtest::HeaderText(doc2), header);
    EXPECT_EQ(std::string(doc2->GetHeader()->GetDate()), "12.12.26");
    EXPECT_EQ(engine.GetCurrentRow(1).output, 2);

    // Cells from column 25: 8 values, the eighth within 1000 mV of the
    // voltage, so it is the 12-bit voltage. Output 2 is bounded by nothing.
    const std::string d1 = "2:00000:12000:03600:C025 4000;4000;4000;0;0;0;0;12000;";
    const std::string d2 = "2:00010:12100:03600:C026 4030;4030;4040;0;0;0;0;12100;";
    const std::string d3 = "2:00020:12200:03600:C027 4060;4070;4070;0;0;0;0;12250;";
    EXPECT_EQ(engine.Live(d1), 2);
    EXPECT_EQ(engine.Live(d2), 2);
    EXPECT_EQ(engine.Live(d3), 2);
    ASSERT_EQ(engine.GetPackDoc(2), doc2);
    EXPECT_EQ(engine.created[1], 1);
    ASSERT_EQ(doc2->GetRecordCount(), 3);

    const CAkkuDataRef r0 = doc2->GetRecord(0);
    ExpectRaw(r0, {0, 12000, 3600, 25});
    EXPECT_EQ(r0->GetLength(), 48);
    EXPECT_EQ(r0->GetCellCount(), 7);
    EXPECT_EQ(r0->GetValue(PackRecord::CellIndex(0)), 4000);
    EXPECT_EQ(r0->GetValue(PackRecord::CellIndex(3)), 0);
    EXPECT_EQ(r0->GetValue(PackRecord::CellIndex(6)), 0);
    EXPECT_EQ(r0->GetValue(PackRecord::Voltage12), 12000);
    // A stored row is the pack header's: no output, cell slots or status
    // character, only the flag; the engine's current row keeps them.
    const CAkkuDataClw& row0 = r0->GetRow();
    EXPECT_EQ(row0.output, 0);
    EXPECT_EQ(row0.status, ' ');
    EXPECT_EQ(row0.flag, 0);
    EXPECT_EQ(row0.col[CAkkuDataClw::ColT], 25.0);
    EXPECT_EQ(row0.col[CAkkuDataClw::ColTimeSec], NVd);
    EXPECT_EQ(row0.col[CAkkuDataClw::ColCell1 + 7], NVd); // cell 8
    // First sample: no tick step, no charge; it is its own average.
    ExpectIntegrated(row0, {43200, 0, 0, 12000, 0});
    EXPECT_EQ(row0.col[CAkkuDataClw::ColU12], 12000.0);
    EXPECT_EQ(row0.col[CAkkuDataClw::ColU12avg], 12000.0);

    // No time base: a tick counts as a second, 10 s at 3600 mA are 10 mAh.
    const CAkkuDataClw& row1 = doc2->GetRecord(1)->GetRow();
    ExpectRaw(doc2->GetRecord(1), {10, 12100, 3600, 26});
    ExpectIntegrated(row1, {43560, 10, 121, 12100, 10000});
    EXPECT_EQ(row1.col[CAkkuDataClw::ColU12avg], 12100.0);
    const CAkkuDataClw& row2 = doc2->GetRecord(2)->GetRow();
    ExpectIntegrated(row2, {43920, 20, 243, 12150, 10000});
    EXPECT_EQ(row2.col[CAkkuDataClw::ColU12], 12250.0);
    EXPECT_EQ(row2.col[CAkkuDataClw::ColU12avg], 12175.0);
    EXPECT_EQ(row2.col[CAkkuDataClw::ColCell1Copy + 1], 4070.0);
    EXPECT_EQ(engine.GetCurrentRow(1).col[CAkkuDataClw::ColC], 20.0);
    EXPECT_EQ(engine.GetCurrentRow(1).output, 2);
    EXPECT_EQ(engine.GetCurrentRow(1).status, 'C');
    EXPECT_EQ(engine.GetCurrentRow(1).cellSlots, 7);
    EXPECT_EQ(engine.packValues[1], 4); // the header's row and three records

    // "voll" ends the pack: the header text gets the status behind it.
    EXPECT_EQ(engine.Live("(A2) Akku_voll"), 2);
    EXPECT_TRUE(doc2->IsFinished());
    EXPECT_EQ(engine.GetPackDoc(2), nullptr);
    EXPECT_EQ(kvtest::HeaderText(doc2),
              "  12.12.26    18:30:00 Pack 2 LiPo 3S 2200mAh  "
              "t[min]:0:20  C[mAh]:20  E[Wh]:0.24 Uavg[V]:12.150");

    // Output 1, 95 characters: 14 values, the eighth is cell 8.
    const std::string o1 =
        "1:00000:25000:05000:C028i3500;3510;3520;3530;3540;3550;3560;3570;3580;3590;3600;3610;3620;3630;";
    ASSERT_EQ(o1.size(), 95u);
    EXPECT_EQ(engine.Live(o1), 1);
    CTessarinDoc* doc1 = engine.GetPackDoc(1);
    ASSERT_NE(doc1, nullptr);
    ASSERT_EQ(doc1->GetRecordCount(), 1);
    const CAkkuDataRef a = doc1->GetRecord(0);
    ExpectRaw(a, {0, 25000, 5000, 28});
    EXPECT_EQ(a->GetLength(), 76);
    EXPECT_EQ(a->GetCellCount(), 14);
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(a->GetValue(PackRecord::CellIndex(k)), 3500 + 10 * k) << "cell " << k + 1;
    EXPECT_EQ(a->GetValue(PackRecord::Voltage12), NV);
    EXPECT_EQ(a->GetRow().flag, 'i');
    EXPECT_EQ(engine.GetCurrentRow(0).cellSlots, 14);
    EXPECT_EQ(a->GetRow().col[CAkkuDataClw::ColU12], NVd);
    EXPECT_EQ(a->GetRow().col[CAkkuDataClw::ColU12avg], NVd);
    EXPECT_EQ(a->GetRow().col[CAkkuDataClw::ColCell1 + 13], 3630.0);
    EXPECT_EQ(a->GetRow().col[CAkkuDataClw::ColCell1Copy + 3], 3530.0);
    EXPECT_EQ(engine.cellValues, 1); // only output 1 shows its cells

    // Output 3, 24 characters: no cells, no flag. The first step counts
    // from tick 0: 4 ticks at -1800 mA are -2 mAh.
    EXPECT_EQ(engine.Live("3:00004:07200:-1800:D030"), 3);
    CTessarinDoc* doc3 = engine.GetPackDoc(3);
    ASSERT_NE(doc3, nullptr);
    ASSERT_EQ(doc3->GetRecordCount(), 1);
    ExpectRaw(doc3->GetRecord(0), {4, 7200, -1800, 30});
    EXPECT_EQ(doc3->GetRecord(0)->GetLength(), 20);
    const CAkkuDataClw& d = doc3->GetRecord(0)->GetRow();
    EXPECT_EQ(engine.GetCurrentRow(2).status, 'D');
    EXPECT_EQ(d.flag, 0);
    EXPECT_EQ(d.col[CAkkuDataClw::ColCell1], NVd);
    EXPECT_EQ(d.col[CAkkuDataClw::ColU12], NVd);
    ExpectIntegrated(d, {-12960, -2, -14.4, 7200, 0});

    // Opening the pack cleared the last ticks: the next line sets them.
    EXPECT_EQ(engine.Live("3:00006:07150:-1800:D030"), 3);
    ASSERT_EQ(doc3->GetRecordCount(), 2);
    ExpectIntegrated(doc3->GetRecord(1)->GetRow(), {-12870, -3, -21.55, 7150, -25000});

    // The tick count goes back: a new pack document, the old one keeps its
    // records and gets the status in its empty header text.
    EXPECT_EQ(engine.Live("3:00002:07100:-1800:D031"), 3);
    CTessarinDoc* doc3b = engine.GetPackDoc(3);
    ASSERT_NE(doc3b, nullptr);
    EXPECT_NE(doc3b, doc3);
    EXPECT_EQ(engine.created[2], 2);
    EXPECT_TRUE(doc3->IsFinished());
    EXPECT_EQ(doc3->GetRecordCount(), 2);
    EXPECT_EQ(kvtest::HeaderText(doc3), "t[min]:0:06  C[mAh]:-3  E[Wh]:-0.02 Uavg[V]:7.150");
    ASSERT_EQ(doc3b->GetRecordCount(), 1);
    ExpectIntegrated(doc3b->GetRecord(0)->GetRow(), {-12780, -1, -7.1, 7100, 0});
}

// A balancer's output-1 and output-2 lines with the same ticks become one
// 14-cell record of output 1; a second line whose list breaks off leaves
// cells 8 to 14 and the 12-bit voltage without a value.
TEST_F(HandWorked, BalancerPairJoinsIntoOneRecord)
{
    bool balancer[5] = {false, true, false, false, false};
    engine.SetDeviceKindFlags(balancer);
    engine.SetDeviceKinds(1, 1);

    const std::string one = Pad("1:00100:25200:00000:B026 3600;3600;3600;3600;3600;3600;3600;25200;", 73);
    const std::string two = "2:00100:25270:00000:B026 3610;3620;3630;3640;3650;3660;3670;25270;";
    EXPECT_EQ(engine.Live(one), 1);
    EXPECT_EQ(engine.GetPackDoc(1), nullptr); // held for its partner
    EXPECT_EQ(engine.Live(two), 2);
    EXPECT_EQ(engine.GetPackDoc(2), nullptr); // joined, not recorded as output 2
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetRecordCount(), 1);
    const CAkkuDataRef r = doc->GetRecord(0);
    ExpectRaw(r, {100, 25200, 0, 26});
    EXPECT_EQ(r->GetLength(), 76);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(r->GetValue(PackRecord::CellIndex(k)), 3600) << "cell " << k + 1;
    for (int k = 7; k < 14; ++k)
        EXPECT_EQ(r->GetValue(PackRecord::CellIndex(k)), 3610 + 10 * (k - 7)) << "cell " << k + 1;
    // The eighth value comes from the second line.
    EXPECT_EQ(r->GetValue(PackRecord::Voltage12), 25270);
    EXPECT_EQ(r->GetRow().col[CAkkuDataClw::ColU12], 25270.0);
    // 100 ticks from tick 0 at 0 mA: no charge, no power.
    ExpectIntegrated(r->GetRow(), {0, 0, 0, 25200, 0});

    const std::string oneB = Pad("1:00110:25200:00000:B026 3600;3600;3600;3600;3600;3600;3600;25200;", 73);
    const std::string twoB = Pad("2:00110:25270:00000:B026 3610;3620;3630;x", 50);
    engine.Live(oneB);
    EXPECT_EQ(doc->GetRecordCount(), 1);
    engine.Live(twoB);
    ASSERT_EQ(doc->GetRecordCount(), 2);
    const CAkkuDataRef b = doc->GetRecord(1);
    EXPECT_EQ(b->GetValue(PackRecord::Ticks), 110);
    EXPECT_EQ(b->GetValue(PackRecord::CellIndex(6)), 3600);
    for (int k = 7; k < 14; ++k)
        EXPECT_EQ(b->GetValue(PackRecord::CellIndex(k)), NV) << "cell " << k + 1;
    EXPECT_EQ(b->GetValue(PackRecord::Voltage12), NV);
    EXPECT_EQ(b->GetRow().col[CAkkuDataClw::ColU12], NVd);
    // The average now counts the second sample: (25200) / 1.
    ExpectIntegrated(b->GetRow(), {0, 0, 0, 25200, 0});
}

// A controller announces ASCII, 100 ms, 100 mA/bit and 3 cells; an empty
// record repeats the one before it; time going back opens a new pack; the
// time-base line ends the pack; then SHORT records with suppressed lines.
TEST_F(HandWorked, ControllerAsciiAndShortRecords)
{
    engine.Live("(A1) Akku_ab"); // the SHORT clock starts at 0
    EXPECT_EQ(engine.Live("* Output = ASCII"), 0);
    engine.Live("* Timebase = 100ms");
    engine.Live("* Currentbase = 100mA/bit");
    engine.Live("* cellcount = 3");
    ASSERT_TRUE(engine.GetParsers().output.IsAscii());

    const std::string a1 = "    0.50: 100:   500: 36:21990:  1000:    0: 41: 31;3700;3710;3720;";
    const std::string a2 = "    0.60: 100: 36000: 36:21980:  1000:    0: 41: 31;3700;3710;3720;";
    const std::string empty = "    0.70:   0:     0:-99:    0:     0:    0:-99:-99;0;0;0;";
    const std::string back = "    0.20: 100:  1800: 36:22000:  1000:    0: 41: 31;3700;3710;3720;";
    // 9 + 3 fields only: one cell more is refused.
    const std::string tooMany = "    0.65: 100:   500: 36:21990:  1000:    0: 41: 31;3700;3710;3720;3730;";

    EXPECT_EQ(engine.Live(a1), 1);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.Live(tooMany), 1); // nothing recorded
    EXPECT_EQ(engine.Live(a2), 1);
    EXPECT_EQ(engine.Live(empty), 1);
    ASSERT_EQ(engine.GetPackDoc(1), doc);
    ASSERT_EQ(doc->GetRecordCount(), 3);

    const CAkkuDataRef r1 = doc->GetRecord(0);
    ExpectRaw(r1, {5, 21990, 500, 36});
    EXPECT_EQ(r1->GetLength(), 48);
    EXPECT_EQ(r1->GetValue(PackRecord::CellIndex(2)), 3720);
    EXPECT_EQ(r1->GetValue(PackRecord::CellIndex(3)), NV);
    EXPECT_EQ(r1->GetValue(PackRecord::Voltage12), NV);
    const CAkkuDataClw& w1 = r1->GetRow();
    EXPECT_DOUBLE_EQ(w1.col[CAkkuDataClw::ColTimeSec], 0.5);
    EXPECT_EQ(w1.col[CAkkuDataClw::ColThrottle], 100.0);
    EXPECT_EQ(w1.col[31], 36.0);     // controller temperature
    EXPECT_EQ(w1.col[32], 1000.0);   // motor speed
    EXPECT_EQ(w1.col[33], 0.0);      // hall speed
    EXPECT_EQ(w1.col[34], 41.0);     // motor temperature
    EXPECT_EQ(w1.col[35], 31.0);     // battery temperature
    EXPECT_EQ(w1.col[CAkkuDataClw::ColU12], NVd);
    // 0.5 s from the reset is no step of 0.1 s: no charge.
    ExpectIntegrated(w1, {10995, 0, 0, 21990, 0});

    // 0.1 s at 36 A: 1 mAh; 21.98 mWh.
    const CAkkuDataClw& w2 = doc->GetRecord(1)->GetRow();
    ExpectRaw(doc->GetRecord(1), {6, 21980, 36000, 36});
    ExpectIntegrated(w2, {791280, 1, 21.98, 21980, -10000});

    // The empty record repeats voltage, current, temperatures, speeds and
    // time; its throttle is 0 and its cells stay as read.
    const CAkkuDataRef r3 = doc->GetRecord(2);
    ExpectRaw(r3, {7, 21980, 36000, 36});
    EXPECT_EQ(r3->GetValue(PackRecord::CellIndex(0)), 0);
    const CAkkuDataClw& w3 = r3->GetRow();
    EXPECT_DOUBLE_EQ(w3.col[CAkkuDataClw::ColTimeSec], 0.6);
    EXPECT_EQ(w3.col[CAkkuDataClw::ColThrottle], 0.0);
    EXPECT_EQ(w3.col[31], 36.0);
    EXPECT_EQ(w3.col[32], 1000.0);
    EXPECT_EQ(w3.col[35], 31.0);
    // Same time as before: no accepted step, no charge.
    ExpectIntegrated(w3, {791280, 1, 21.98, 21980, 0});

    // 0.2 s after 0.6 s: a restart. The old document gets its status.
    EXPECT_EQ(engine.Live(back), 1);
    CTessarinDoc* doc2 = engine.GetPackDoc(1);
    ASSERT_NE(doc2, nullptr);
    EXPECT_NE(doc2, doc);
    EXPECT_TRUE(doc->IsFinished());
    EXPECT_EQ(kvtest::HeaderText(doc), "t[sec]:0.60  C[mAh]:1  E[Wh]:0.02 Uavg[V]:21.980");
    ASSERT_EQ(doc2->GetRecordCount(), 1);
    ExpectRaw(doc2->GetRecord(0), {2, 22000, 1800, 36});
    ExpectIntegrated(doc2->GetRecord(0)->GetRow(), {39600, 0, 0, 22000, 0});

    // SHORT resets the time base; the new time base ends pack 1.
    EXPECT_EQ(engine.Live("* Output = SHORT"), 0);
    engine.Live("* Timebase = 100ms");
    EXPECT_TRUE(doc2->IsFinished());
    EXPECT_EQ(engine.GetPackDoc(1), nullptr);
    EXPECT_EQ(kvtest::HeaderText(doc2), "t[sec]:0.20  C[mAh]:0  E[Wh]:0.00 Uavg[V]:22.000");

    engine.Live("* Currentbase = 100mA/bit");
    engine.Live("* cellcount = 3");
    ASSERT_TRUE(engine.GetParsers().output.IsShort());

    // throttle 80, current 05, temp 55, voltage 0800, motor 1000, hall 0000,
    // motor temp 5A, battery temp 50, cells 78 79 7A.
    const std::string s1 = "8005550800100000005A5078797A";
    const std::string s2 = "8006550900080001005A5078797A";
    const std::string s3 = "800A550900080001005A5078797A";
    EXPECT_EQ(engine.Live(s1), 1);
    CTessarinDoc* doc3 = engine.GetPackDoc(1);
    ASSERT_NE(doc3, nullptr);
    EXPECT_EQ(engine.Live(s2), 1);
    EXPECT_EQ(engine.Live("* suppressed lines = 5"), 0);
    EXPECT_EQ(engine.Live(s3), 1);
    EXPECT_EQ(engine.Live(s3), 1);
    ASSERT_EQ(doc3->GetRecordCount(), 4);

    const CAkkuDataRef q1 = doc3->GetRecord(0);
    ExpectRaw(q1, {0, 31907, 500, 35});
    EXPECT_EQ(q1->GetLength(), 48);
    EXPECT_EQ(q1->GetValue(PackRecord::CellIndex(0)), 3739);
    EXPECT_EQ(q1->GetValue(PackRecord::CellIndex(1)), 3770);
    EXPECT_EQ(q1->GetValue(PackRecord::CellIndex(2)), 3802);
    EXPECT_EQ(q1->GetValue(PackRecord::CellIndex(3)), NV);
    const CAkkuDataClw& v1 = q1->GetRow();
    EXPECT_EQ(v1.col[CAkkuDataClw::ColTimeSec], 0.0);
    EXPECT_EQ(v1.col[CAkkuDataClw::ColThrottle], 512.0);
    EXPECT_EQ(v1.col[31], 35.0);
    EXPECT_EQ(v1.col[32], 29295.0);
    EXPECT_EQ(v1.col[33], NVd);
    EXPECT_EQ(v1.col[34], 40.0);
    EXPECT_EQ(v1.col[35], 30.0);
    ExpectIntegrated(v1, {15953.5, 0, 0, 31907, 0});

    const CAkkuDataClw& v2 = doc3->GetRecord(1)->GetRow();
    ExpectRaw(doc3->GetRecord(1), {1, 35896, 600, 35});
    EXPECT_DOUBLE_EQ(v2.col[CAkkuDataClw::ColTimeSec], 0.1);
    EXPECT_EQ(v2.col[32], 58591.0);
    EXPECT_EQ(v2.col[33], 58597.0);
    ExpectIntegrated(v2, {21537.6, 600 * 0.1 / 3600, 35896 * (600 * 0.1 / 3600) / 1000, 35896, 3989000});

    // Five suppressed samples: 0.5 s more before this record's own time,
    // a step that is no time base and adds no charge.
    const CAkkuDataClw& v3 = doc3->GetRecord(2)->GetRow();
    EXPECT_NEAR(v3.col[CAkkuDataClw::ColTimeSec], 0.7, 1e-9);
    EXPECT_EQ(doc3->GetRecord(2)->GetValue(PackRecord::Ticks), 7);
    ExpectIntegrated(v3, {35896, 600 * 0.1 / 3600, 35896 * (600 * 0.1 / 3600) / 1000, 35896, 0});
    const CAkkuDataClw& v4 = doc3->GetRecord(3)->GetRow();
    EXPECT_NEAR(v4.col[CAkkuDataClw::ColTimeSec], 0.8, 1e-9);
    EXPECT_EQ(doc3->GetRecord(3)->GetValue(PackRecord::Ticks), 8);
    EXPECT_NEAR(v4.col[CAkkuDataClw::ColC], 600 * 0.1 / 3600 + 1000 * 0.1 / 3600, 1e-9);
    EXPECT_EQ(engine.GetParsers().suppressedLines.GetIntValue(), 0);
}

// Fourteen cells in SHORT: thirteen bytes, the last cell is what the
// voltage leaves.
TEST_F(HandWorked, ShortRecordWithFourteenCells)
{
    engine.Live("(A1) Akku_ab");
    engine.Live("* Output = SHORT");
    engine.Live("* Timebase = 200ms");
    engine.Live("* Currentbase = 10mA/bit");
    engine.Live("* cellcount = 14");
    std::string line = "800555" "0DEC" "0000" "0000" "5A50";
    for (int i = 0; i < 13; ++i)
        line += "80";
    EXPECT_EQ(engine.Live(line), 1);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetRecordCount(), 1);
    const CAkkuDataRef r = doc->GetRecord(0);
    ExpectRaw(r, {0, 55527, 50, 35});
    EXPECT_EQ(r->GetLength(), 76);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(r->GetValue(PackRecord::CellIndex(k)), 3989) << "cell " << k + 1;
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(13)), 3675);
    EXPECT_EQ(r->GetRow().col[32], NVd); // motor speed 0: no value
}

// Output-1 charger lines while a controller announced ASCII: an 'E' line
// with flag 'i' and eight values carries the controller values in its cell
// list; the controller's cell count 0 leaves the record without cells. The
// ticks count in time-base steps.
TEST_F(HandWorked, ChargerLineCarryingControllerValues)
{
    engine.SelectCharger();
    engine.Live("(A1) Akku_ab");
    engine.Live("* Output = ASCII");
    engine.Live("* Timebase = 500ms");

    const std::string e1 = "1:00010:22000:05000:E035i1500;450;60;30;2000;0;0;22000;";
    const std::string e2 = "1:00012:22000:05000:E035i1500;450;60;30;2000;0;0;22000;";
    const std::string c3 = "1:00014:22000:05000:C035i1500;450;60;30;2000;0;0;22000;";
    EXPECT_EQ(engine.Live(e1), 1);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.Live(e2), 1);
    EXPECT_EQ(engine.Live(c3), 1);
    ASSERT_EQ(doc->GetRecordCount(), 3);

    const CAkkuDataRef r = doc->GetRecord(0);
    ExpectRaw(r, {10, 22000, 5000, 35});
    EXPECT_EQ(r->GetLength(), 20);
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(0)), NV);
    const CAkkuDataClw& w = r->GetRow();
    EXPECT_EQ(w.col[CAkkuDataClw::ColCell1], NVd);
    EXPECT_EQ(w.col[CAkkuDataClw::ColThrottle], 450.0);
    EXPECT_EQ(w.col[31], 35.0);
    EXPECT_EQ(w.col[32], 15000.0);
    EXPECT_EQ(w.col[33], 20000.0);
    EXPECT_EQ(w.col[34], 60.0);
    EXPECT_EQ(w.col[35], 30.0);
    EXPECT_EQ(w.col[CAkkuDataClw::ColTimeSec], NVd);
    // 10 ticks of 0.5 s from tick 0 at 5 A.
    ExpectIntegrated(w, {110000, 10 * 5000 / 3600.0 * 0.5, 22000 * (10 * 5000 / 3600.0 * 0.5) / 1000, 22000, 0});
    ExpectIntegrated(doc->GetRecord(1)->GetRow(),
                     {110000, 12 * 5000 / 3600.0 * 0.5, 22000 * (12 * 5000 / 3600.0 * 0.5) / 1000, 22000, 0});

    // Mode 'C': no controller values.
    const CAkkuDataClw& c = doc->GetRecord(2)->GetRow();
    for (int col = 30; col < 36; ++col)
        EXPECT_EQ(c.col[col], NVd) << "column " << col;

    // "ab" gives the status with the ticks in seconds, then ends the pack.
    EXPECT_EQ(engine.Live("(A1) Akku_ab"), 1);
    EXPECT_TRUE(doc->IsFinished());
    EXPECT_EQ(kvtest::HeaderText(doc), "t[sec]:7.00  C[mAh]:10  E[Wh]:0.21 Uavg[V]:22.000");
}

// With trickle on, "leer" writes the status but the pack goes on; "dran"
// ends it (its status is not written twice) and the next line opens a new one.
TEST_F(HandWorked, TrickleLeerThenDran)
{
    engine.SelectCharger();
    engine.GetTrickle().SetValue(true);
    EXPECT_EQ(engine.Live("1:00005:12000:01800:C025"), 1);
    EXPECT_EQ(engine.Live("1:00010:12000:01800:C025"), 1);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.Live("(A1) Akku_leer"), 1);
    EXPECT_EQ(engine.GetPackDoc(1), doc);
    EXPECT_FALSE(doc->IsFinished());
    const std::string leerStatus = "t[min]:0:10  C[mAh]:5  E[Wh]:0.06 Uavg[V]:12.000";
    EXPECT_EQ(kvtest::HeaderText(doc), leerStatus);
    EXPECT_EQ(engine.Live("1:00020:12000:01800:C025"), 1);
    ASSERT_EQ(doc->GetRecordCount(), 3);
    EXPECT_EQ(doc->GetRecord(2)->GetRow().col[CAkkuDataClw::ColC], 10.0);

    EXPECT_EQ(engine.Live("(A1) Akku_dran"), 1);
    EXPECT_TRUE(doc->IsFinished());
    EXPECT_EQ(engine.GetPackDoc(1), nullptr);
    EXPECT_EQ(kvtest::HeaderText(doc), leerStatus);
    EXPECT_EQ(engine.GetCurrentRow(0).col[CAkkuDataClw::ColC], 0.0); // the pack was reset

    EXPECT_EQ(engine.Live("1:00000:12100:01800:C025"), 1);
    CTessarinDoc* next = engine.GetPackDoc(1);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, doc);
    EXPECT_EQ(engine.created[0], 2);
    ASSERT_EQ(next->GetRecordCount(), 1);
    ExpectIntegrated(next->GetRecord(0)->GetRow(), {21780, 0, 0, 12100, 0});
}

namespace {
struct CellCapture : TestEngine
{
    CAkkuDataCellInfoData last;
    void ShowCellValues(const CAkkuDataCellInfoData& cells) override
    {
        TestEngine::ShowCellValues(cells);
        last = cells;
    }
};
}

// The cell block of output 1: values as read, averages over the samples
// and the integrals of each cell's share of the charge.
TEST(HandWorkedCells, CellBlockOfOutputOne)
{
    kv::ScopedRecordingUi ui;
    CellCapture engine;
    engine.SelectCharger();
    engine.Live("1:00000:24700:03600:C025 3500;3510;3520;3530;3540;3550;3560;24700;");
    const CAkkuDataCellInfoData& c = engine.last;
    EXPECT_EQ(c.t, 0.0);
    EXPECT_EQ(c.cellSlots, 7);
    EXPECT_EQ(c.timeSec, NVd);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(c.value[k], 3500 + 10 * k);
        EXPECT_EQ(c.average[k], 3500 + 10 * k);
        EXPECT_EQ(c.integral[k], 0.0);
    }
    // 10 ticks at 3600 mA: 10 mAh, each cell's integral value x 10 / 1000.
    engine.Live("1:00010:25400:03600:C025 3600;3610;3620;3630;3640;3650;3660;25400;");
    EXPECT_EQ(c.t, 10.0);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(c.value[k], 3600 + 10 * k);
        EXPECT_DOUBLE_EQ(c.average[k], 3550 + 10 * k);
        EXPECT_NEAR(c.integral[k], (3600 + 10 * k) * 10 / 1000.0, 1e-9);
    }
    EXPECT_EQ(engine.cellValues, 2);
}

// Recording "SHORT as ASCII": the output line is written as ASCII, a
// pending suppressed-lines comment is left out and every SHORT record is
// written in the ASCII record form.
TEST_F(HandWorked, ShortRecordsRecordedAsAscii)
{
    std::string path = kvtest::TempPath("handworked-lad").toStdString() + "/short.lad";
    engine.SelectCharger();
    engine.Live("(A1) Akku_ab");
    engine.Live("* vantor-m-36.120 V2.00");
    ASSERT_TRUE(engine.GetDeviceIdent().IsVantorSeries());
    ASSERT_TRUE(engine.StartRecording(path, false, true));
    ASSERT_TRUE(engine.IsShortAsAsciiRecording());
    engine.Live("* Output = SHORT");
    engine.Live("* Timebase = 100ms");
    engine.Live("* Currentbase = 100mA/bit");
    engine.Live("* cellcount = 3");
    engine.Live("8005550800100000005A5078797A");
    engine.Live("* suppressed lines = 5");
    engine.Live("800A550900000001005A5078797A"); // motor speed 0
    engine.Live("(A1) Akku_voll");
    engine.CloseRecording();

    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "* Output = ASCII\r\n"
              "* Timebase = 100ms\r\n"
              "* Currentbase = 100mA/bit\r\n"
              "* cellcount = 3\r\n"
              "    0.00: 512:   500: 35:31907: 29295:    0: 40: 30;3739;3770;3802;\r\n"
              "    0.60: 512:  1000: 35:35896:    00:58597: 40: 30;3739;3770;3802;\r\n"
              "(A1) Akku_voll\r\n");
}

// Values beyond their windows in an ASCII controller record, and a record
// while no time base is known: its time is kept, its charge is 0.
TEST_F(HandWorked, ControllerValueWindows)
{
    engine.Live("(A1) Akku_ab");
    engine.Live("* Output = ASCII");
    engine.Live("* Timebase = 100ms");
    engine.Live("* cellcount = 3");
    EXPECT_EQ(engine.Live("    0.90:1100:   500:210:21990:1200000:   -5:-60:300;3700;12000;-1;"), 1);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetRecordCount(), 1);
    const CAkkuDataRef r = doc->GetRecord(0);
    ExpectRaw(r, {9, 21990, 500, 200});
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(0)), 3700);
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(1)), 9999);
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(2)), NV);
    const CAkkuDataClw& w = r->GetRow();
    EXPECT_EQ(w.col[CAkkuDataClw::ColThrottle], 1020.0);
    EXPECT_EQ(w.col[31], 205.0);
    EXPECT_EQ(w.col[32], 999999.0);
    EXPECT_EQ(w.col[33], NVd);
    EXPECT_EQ(w.col[34], NVd);
    EXPECT_EQ(w.col[35], 205.0);

    // A new output line drops the time base: 7 fields, no cells expected.
    engine.Live("* Output = ASCII");
    EXPECT_EQ(engine.Live("    1.00: 100:  3600: 36:22000:  1000:    0;"), 1);
    EXPECT_EQ(engine.Live("    2.00: 100:  3600: 36:22000:  1000:    0;"), 1);
    CTessarinDoc* now = engine.GetPackDoc(1);
    ASSERT_NE(now, nullptr);
    const CAkkuDataRef last = now->GetRecord(now->GetRecordCount() - 1);
    EXPECT_EQ(last->GetLength(), 20);
    EXPECT_DOUBLE_EQ(last->GetRow().col[CAkkuDataClw::ColTimeSec], 2.0);
    EXPECT_EQ(last->GetRow().col[33], 0.0);
    EXPECT_EQ(last->GetRow().col[34], NVd);
    EXPECT_EQ(engine.GetCurrentRow(0).col[CAkkuDataClw::ColC], 0.0);
}

// Charger lines as read: a far eighth value on output 1 becomes cell 8;
// output 2 keeps cells beyond the windows.
TEST_F(HandWorked, ChargerCellEightAndUnboundedOutputTwo)
{
    engine.SelectCharger();
    EXPECT_EQ(engine.Live("1:00000:28000:01000:C025 3500;3500;3500;3500;3500;3500;3500;3400;"), 1);
    CTessarinDoc* doc1 = engine.GetPackDoc(1);
    ASSERT_NE(doc1, nullptr);
    const CAkkuDataRef r = doc1->GetRecord(0);
    EXPECT_EQ(r->GetLength(), 52);
    EXPECT_EQ(r->GetCellCount(), 8);
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(7)), 3400);
    EXPECT_EQ(r->GetValue(PackRecord::CellIndex(8)), NV);
    EXPECT_EQ(r->GetRow().col[CAkkuDataClw::ColU12], NVd);
    EXPECT_EQ(engine.GetCurrentRow(0).cellSlots, 8);

    EXPECT_EQ(engine.Live("2:00000:28000:01000:C250 12000;-5;3500;3500;3500;3500;3500;0;"), 2);
    CTessarinDoc* doc2 = engine.GetPackDoc(2);
    ASSERT_NE(doc2, nullptr);
    const CAkkuDataRef t = doc2->GetRecord(0);
    EXPECT_EQ(t->GetValue(PackRecord::Temperature), NV); // above 200
    EXPECT_EQ(t->GetValue(PackRecord::CellIndex(0)), 12000);
    EXPECT_EQ(t->GetValue(PackRecord::CellIndex(1)), -5);
    EXPECT_EQ(t->GetValue(PackRecord::Voltage12), 0);
}

// A cell-count line on a header text without a "<n>Z" end: the number
// behind "OnLine <pack word><n>" takes the count.
TEST_F(HandWorked, CellCountBehindOnLinePackWord)
{
    engine.StartNewPack(2);
    CTessarinDoc* doc = engine.GetPackDoc(2);
    ASSERT_NE(doc, nullptr);
    doc->GetHeader()->SetText("* OnLine Akku2  4 cells", 1);
    EXPECT_EQ(engine.Live("*2Z12"), 2);
    EXPECT_EQ(kvtest::HeaderText(doc), "* OnLine Akku2 12 cells");
    // Over 40 cells is refused: the text stays.
    EXPECT_EQ(engine.Live("*2Z41"), 2);
    EXPECT_EQ(kvtest::HeaderText(doc), "* OnLine Akku2 12 cells");
}

// Status texts of rows counted in ticks while a time base is valid: the
// ticks become seconds, the hundredths are cut, not rounded.
TEST_F(HandWorked, StatusTextOfTickRows)
{
    struct Case
    {
        double tb;
        int ticks;
        const char* time;
    } cases[] = {
        {0.05, 1311, "t[min]:1:05.54"}, // 65.55 s is 65.549999... in binary
        {0.5, 131, "t[min]:1:05.50"},
        {0.1, 7201, "t[min]:12:00.10"},
        {0.1, 599, "t[sec]:59.90"},
        {0.1, 600, "t[min]:1:00.00"},   // 60 s is no longer seconds
        {0.0, 3599, "t[min]:59:59"},
    };
    for (const Case& c : cases) {
        engine.GetParsers().timebase.SetSeconds(c.tb);
        CAkkuDataClw row;
        row.col[CAkkuDataClw::ColTicks] = c.ticks;
        row.col[CAkkuDataClw::ColC] = 2.5;
        row.col[CAkkuDataClw::ColE] = 1005;
        row.col[CAkkuDataClw::ColUavg] = 3999.6;
        EXPECT_EQ(std::string(engine.FormatStatus(row)),
                  std::string(c.time) + "  C[mAh]:2  E[Wh]:1.00 Uavg[V]:4.000")
            << c.ticks << " ticks of " << c.tb << " s";
    }
}

// "leer" beeps on the two following ticks; "voll" after it gives its first
// beep on the tick that gives the last "leer" beep.
TEST_F(HandWorked, LeerAndVollBeepsPerTick)
{
    engine.Live("(A2) Akku_leer");
    engine.Live("(A2) Akku_voll");
    const int want[] = {1, 2, 1, 1, 0};
    for (int tick = 0; tick < 5; ++tick) {
        ui->Clear();
        engine.OnTick(); // port closed: the beeps only
        EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), want[tick]) << "tick " << tick + 1;
    }
}

// Auto window off: the ticks going back clear the pack document, and its
// first record is integrated afresh in the engine and in the document.
TEST_F(HandWorked, RestartWithoutAutoWindowIntegratesAfresh)
{
    engine.SelectCharger();
    engine.SetAutoWindow(1, 0);
    NewPackNumber = 2; // as the Pack Online command would
    LiveLineFlag = 1;
    CTessarinDoc* doc = engine.CreatePackDocument(2);
    NewPackNumber = 0;
    LiveLineFlag = 0;
    ASSERT_EQ(engine.GetPackDoc(2), doc);
    engine.Live("2:00000:12000:03600:C025");
    engine.Live("2:00010:12000:03600:C025");
    ASSERT_EQ(doc->GetRecordCount(), 2);
    EXPECT_EQ(doc->GetRecord(1)->GetRow().col[CAkkuDataClw::ColC], 10.0);

    engine.Live("2:00005:12000:03600:C025");
    ASSERT_EQ(engine.GetPackDoc(2), doc);
    ASSERT_EQ(doc->GetRecordCount(), 1);
    // 5 ticks from tick 0 at 3600 mA: 5 mAh, 60 mWh; the first sample is its own average.
    ExpectIntegrated(doc->GetRecord(0)->GetRow(), {43200, 5, 60, 12000, 0});
    ExpectIntegrated(engine.GetCurrentRow(1), {43200, 5, 60, 12000, 0});
    engine.Live("2:00007:12000:03600:C025");
    ExpectIntegrated(doc->GetRecord(1)->GetRow(), {43200, 7, 84, 12000, 0});
}

// Shapes at their limits: an ASCII record needs more than 40 characters;
// a header whose pack word lies beyond column 30 is still found behind
// "OnLine".
TEST_F(HandWorked, LineShapesAtTheirLimits)
{
    engine.Live("* Output = ASCII");
    engine.Live("* Timebase = 100ms");
    const std::string forty = "    0.50: 100:   500: 36:21990:  1000:0;";
    ASSERT_EQ(forty.size(), 40u);
    EXPECT_EQ(engine.Live(forty), 0);
    EXPECT_EQ(engine.GetPackDoc(1), nullptr);
    EXPECT_EQ(engine.Live("    0.50: 100:   500: 36:21990:  1000: 0;"), 1);
    ASSERT_NE(engine.GetPackDoc(1), nullptr);

    const std::string far = "* OnLine" + std::string(30, ' ') + "Pack 2 LiPo";
    ASSERT_EQ(far.size(), 49u);
    EXPECT_EQ(engine.Live(far), 2);
    ASSERT_NE(engine.GetPackDoc(2), nullptr);
    EXPECT_EQ(kvtest::HeaderText(engine.GetPackDoc(2)), far);
    // The same pack word with another first word names no output.
    EXPECT_EQ(engine.Live("* Online" + std::string(30, ' ') + "Pack 3 LiPo"), 0);
    EXPECT_EQ(engine.GetPackDoc(3), nullptr);
}

// A line that the controller's format refuses leaves nothing behind: an
// empty record after it repeats the last record that was read, not zeros.
TEST_F(HandWorked, RefusedControllerLineIsNoRepeatSource)
{
    engine.Live("* Output = ASCII");
    engine.Live("* Timebase = 100ms");
    engine.Live("    0.50: 100: 36000: 36:21990:  1000:    0: 41: 31;");
    CTessarinDoc* doc = engine.GetPackDoc(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine.Live("    0.60: 100: 3600x garbled line from a noisy cable"), 1);
    EXPECT_EQ(engine.Live("    0.70:   0:     0:-99:    0:     0:    0:-99:-99;"), 1);
    ASSERT_EQ(doc->GetRecordCount(), 2);
    const CAkkuDataRef r = doc->GetRecord(1);
    ExpectRaw(r, {7, 21990, 36000, 36});
    EXPECT_DOUBLE_EQ(r->GetRow().col[CAkkuDataClw::ColTimeSec], 0.5);
    EXPECT_EQ(r->GetRow().col[35], 31.0);
}

// Recording "SHORT as ASCII" keeps only the records that were read: a
// refused line written as a record of zeros would replay as a restart.
TEST_F(HandWorked, RefusedShortLineIsNotRecordedAsAscii)
{
    std::string path = kvtest::TempPath("handworked-lad").toStdString() + "/refused.lad";
    engine.Live("(A1) Akku_ab");
    engine.Live("* vantor-m-36.120 V2.00");
    ASSERT_TRUE(engine.StartRecording(path, false, true));
    ASSERT_TRUE(engine.IsShortAsAsciiRecording());
    engine.Live("* Output = SHORT");
    engine.Live("* Timebase = 100ms");
    engine.Live("* Currentbase = 100mA/bit");
    engine.Live("8005550800100000005A50");
    engine.Live("8005550800ZZZZ00005A50");
    engine.Live("8005550800100000005A50");
    engine.CloseRecording();
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "* Output = ASCII\r\n"
              "* Timebase = 100ms\r\n"
              "* Currentbase = 100mA/bit\r\n"
              "    0.00: 512:   500: 35:31907: 29295:    0: 40: 30;\r\n"
              "    0.10: 512:   500: 35:31907: 29295:    0: 40: 30;\r\n");
}

// Tessarin reads cell lists of outputs 1 and 2 only, and an output-2 line
// keeps its eighth value as the 12-bit voltage however far it lies.
TEST(HandWorkedTessarin, CellListsOfOutputsOneAndTwo)
{
    kv::ScopedRecordingUi ui;
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    TestEngine engine;
    for (int i = 0; i < 3; ++i)
        engine.SetAutoWindow(i, 1);
    engine.SelectCharger();
    EXPECT_EQ(engine.Live("2:00000:28000:01000:C025 3500;3500;3500;3500;3500;3500;3500;3400;"), 2);
    ASSERT_NE(engine.GetPackDoc(2), nullptr);
    const CAkkuDataRef two = engine.GetPackDoc(2)->GetRecord(0);
    EXPECT_EQ(two->GetLength(), 48);
    EXPECT_EQ(two->GetValue(PackRecord::CellIndex(6)), 3500);
    EXPECT_EQ(two->GetValue(PackRecord::Voltage12), 3400);
    EXPECT_EQ(engine.Live("3:00000:28000:01000:C025 3500;3500;3500;3500;3500;3500;3500;28000;"), 3);
    ASSERT_NE(engine.GetPackDoc(3), nullptr);
    const CAkkuDataRef three = engine.GetPackDoc(3)->GetRecord(0);
    EXPECT_EQ(three->GetLength(), 48);
    EXPECT_EQ(three->GetValue(PackRecord::CellIndex(0)), NV);
    EXPECT_EQ(three->GetValue(PackRecord::Voltage12), NV);
}

// The same charge as above, but through the port and the ticks: the
// terminal shows every byte (a zero byte as "<NUL>"), the list shows each
// line without its line end, and the records and the status are the same.
TEST_F(HandWorked, ChargeThroughThePortAndTheTicks)
{
    kvsim::SimDevice dev;
    ASSERT_TRUE(dev.IsValid());
    engine.SelectCharger();
    ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
    const std::string bytes = std::string("* 12.12.26    18:30:00 Pack 2 LiPo 3S 2200mAh\r\n"
                                          "2:00000:12000:03600:C025 4000;4000;4000;0;0;0;0;12000;\r\n"
                                          "2:00010:12100:03600:C026 4030;4030;4040;0;0;0;0;12100;\r\n"
                                          "2:00020:12200:03600:C027 4060;4070;4070;0;0;0;0;12250;\r\n"
                                          "(A2) Akku_voll\r\n") +
                              std::string(1, '\0');
    ASSERT_TRUE(dev.Send(bytes));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && engine.host.list.size() < 5) {
        engine.OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && engine.host.terminal.size() < bytes.size() + 4) {
        engine.OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(engine.host.list.size(), 5u);
    EXPECT_EQ(engine.host.list[0], "* 12.12.26    18:30:00 Pack 2 LiPo 3S 2200mAh");
    EXPECT_EQ(engine.host.list[4], "(A2) Akku_voll");
    EXPECT_EQ(engine.host.terminal, bytes.substr(0, bytes.size() - 1) + "<NUL>");
    // The voll line has ended the pack and freed its slot: the one document made.
    ASSERT_EQ(engine.docs.size(), 1u);
    CTessarinDoc* doc = engine.docs[0].get();
    EXPECT_EQ(doc->GetPackNumber(), 2);
    EXPECT_TRUE(doc->IsFinished());
    ASSERT_EQ(doc->GetRecordCount(), 3);
    ExpectIntegrated(doc->GetRecord(2)->GetRow(), {43920, 20, 243, 12150, 10000});
    EXPECT_EQ(kvtest::HeaderText(doc), "  12.12.26    18:30:00 Pack 2 LiPo 3S 2200mAh  "
                                       "t[min]:0:20  C[mAh]:20  E[Wh]:0.24 Uavg[V]:12.150");
    engine.ClosePort();
}

// A byte beyond ASCII reaches the terminal and the list as the character of
// the same code, whole even where a read splits the line.
TEST_F(HandWorked, EightBitBytesEchoAsTheirCharacters)
{
    kvsim::SimDevice dev;
    ASSERT_TRUE(dev.IsValid());
    ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
    const std::string bytes = "T=25\xb0" "C \xe4\xff\x7f\x80\r\n";
    const std::string shown = "T=25\u00b0" "C \u00e4\u00ff\x7f\u0080";
    ASSERT_TRUE(dev.Send(bytes));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && engine.host.list.empty()) {
        engine.OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(engine.host.list.size(), 1u);
    EXPECT_EQ(engine.host.list[0], shown);
    EXPECT_EQ(engine.host.terminal, shown + "\r\n");
    engine.ClosePort();
}
