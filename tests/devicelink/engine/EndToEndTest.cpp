// The road of a data line, end to end: a simulated charger (or controller) on
// a pseudo-terminal, the engine's ticks, the pack documents, the online-data
// recording and its replay into fresh documents.
#include "EngineFixture.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "TestSupport.h"

#include "DeviceIdent.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include "VantorCmt.h"
#include "Window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using kvtest::TestEngine;

namespace {
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Ticks the engine as the frame's timer would until `done` holds.
template <class Pred>
bool Pump(TestEngine& engine, Pred done, int timeoutMs = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        engine.OnTimer();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

int Records(TestEngine& engine, int n)
{
    CTessarinDoc* doc = engine.GetPackDoc(n);
    return doc ? doc->GetRecordCount() : -1;
}

// The values of every record of the documents made for output n, in order.
std::vector<std::vector<int32_t>> Values(TestEngine& engine, int n)
{
    std::vector<std::vector<int32_t>> out;
    for (auto& d : engine.docs) {
        if (d->GetPackNumber() != n)
            continue;
        for (int i = 0; i < d->GetRecordCount(); ++i) {
            const CAkkuDataRef r = d->GetRecord(i);
            std::vector<int32_t> v(r->GetValues(), r->GetValues() + r->GetLength() / 4);
            out.push_back(v);
        }
    }
    return out;
}

struct EndToEnd : ::testing::Test
{
    kv::ScopedRecordingUi ui;
    std::string folder = kvtest::TempPath("e2e").toStdString();
};

const int kSamples = 40;

// A charge of three outputs: dran, header, data lines, then voll.
std::string ChargerSession()
{
    std::string s;
    for (int n = 1; n <= 3; ++n)
        s += kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "sim charger");
    auto r1 = kvsim::ChargeRun(1, kSamples, 14);
    auto r2 = kvsim::ChargeRun(2, kSamples, 7);
    auto r3 = kvsim::ChargeRun(3, kSamples, 0);
    for (int i = 0; i < kSamples; ++i)
        s += kvsim::DataLine(r1[i]) + kvsim::DataLine(r2[i]) + kvsim::DataLine(r3[i]);
    for (int n = 1; n <= 3; ++n)
        s += kvsim::StatusLine(n, "voll");
    return s;
}
}

TEST_F(EndToEnd, ChargerSessionRecordedAndReplayedGivesTheSameRecords)
{
    kvsim::SimDevice dev;
    ASSERT_TRUE(dev.IsValid());
    std::string lad = folder + "/charge.lad";
    std::string session = ChargerSession();
    std::vector<std::vector<int32_t>> live[3];
    {
        TestEngine engine;
        engine.SelectCharger();
        ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
        ASSERT_TRUE(engine.StartRecording(lad, false, false));
        EXPECT_EQ(RecordingFilePath, lad);
        // Sent in pieces, as a device would, so that lines are split across reads.
        for (size_t at = 0; at < session.size(); at += 700)
            dev.Send(session.substr(at, 700));
        ASSERT_TRUE(Pump(engine, [&] {
            return engine.docs.size() == 3 && engine.GetPackDoc(1) == nullptr && engine.GetPackDoc(2) == nullptr &&
                   engine.GetPackDoc(3) == nullptr;
        }));
        for (int n = 1; n <= 3; ++n) {
            CTessarinDoc* doc = engine.docs[static_cast<size_t>(n - 1)].get();
            ASSERT_EQ(doc->GetPackNumber(), n);
            ASSERT_EQ(doc->GetRecordCount(), kSamples) << n;
            EXPECT_TRUE(doc->IsLive());
            EXPECT_TRUE(doc->IsFinished());
            std::string text = kvtest::HeaderText(doc);
            // The header line's text, its '*' turned into a blank by the status.
            EXPECT_EQ(text.rfind("  12.12.26    18:30:00  Pack " + std::to_string(n), 0), 0u) << text;
            EXPECT_NE(text.find("C[mAh]:"), std::string::npos) << text;
            EXPECT_NE(text.find("Uavg[V]:"), std::string::npos) << text;
            // The computed rows carry the integrated capacity.
            const CAkkuDataClw& row = doc->GetRecord(kSamples - 1)->GetRow();
            EXPECT_GT(row.col[CAkkuDataClw::ColC], 0.0);
            live[n - 1] = Values(engine, n);
        }
        EXPECT_EQ(engine.GetPackDoc(1), nullptr);
        // The recorded packs save as pack files that read back the same.
        for (int n = 1; n <= 3; ++n) {
            CTessarinDoc* doc = engine.docs[static_cast<size_t>(n - 1)].get();
            std::string pack = folder + "/charge.ak" + std::to_string(n);
            ASSERT_TRUE(doc->OnSaveDocument(pack)) << n;
            CTessarinDoc loaded;
            ASSERT_TRUE(loaded.OnOpenDocument(pack)) << n;
            EXPECT_EQ(loaded.GetPackNumber(), n);
            EXPECT_EQ(kvtest::HeaderText(&loaded), kvtest::HeaderText(doc));
            ASSERT_EQ(loaded.GetRecordCount(), kSamples);
            for (int i = 0; i < kSamples; ++i) {
                const CAkkuDataRef a = doc->GetRecord(i);
                const CAkkuDataRef b = loaded.GetRecord(i);
                for (int v = 0; v < a->GetLength() / 4; ++v)
                    ASSERT_EQ(a->GetValue(v), b->GetValue(v)) << n << " record " << i << " value " << v;
            }
            EXPECT_NEAR(loaded.GetRecord(kSamples - 1)->GetRow().col[CAkkuDataClw::ColC],
                        doc->GetRecord(kSamples - 1)->GetRow().col[CAkkuDataClw::ColC], 1e-6);
        }
        EXPECT_EQ(engine.docs[0]->GetRecord(0)->GetCellCount(), 14);
        EXPECT_EQ(engine.docs[1]->GetRecord(0)->GetCellCount(), 7);
        EXPECT_EQ(engine.docs[2]->GetRecord(0)->GetCellCount(), 0);
        // The terminal saw every byte, the list every line.
        EXPECT_EQ(engine.host.terminal.size(), session.size());
        engine.CloseRecording();
        EXPECT_TRUE(RecordingFilePath.empty());
        // The voll lines ask for three beeps, given on the ticks that follow.
        ASSERT_TRUE(Pump(engine, [&] { return ui->CountOf(kv::RecordingUiServices::Kind::Beep) >= 3; }));
        EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 3);
    }
    // The raw recording holds exactly the bytes the device sent.
    EXPECT_EQ(ReadFile(lad), session);

    TestEngine replay;
    replay.SelectCharger();
    ASSERT_TRUE(replay.OpenLadPlayback(lad));
    EXPECT_EQ(ReplayFilePath, lad);
    ASSERT_TRUE(Pump(replay, [&] { return !replay.GetLadSession().IsReplaying(); }));
    EXPECT_TRUE(ReplayFilePath.empty());
    // Every replayed line went to the data-file tab (the line ends become CR LF).
    EXPECT_EQ(replay.datafile, session);
    ASSERT_EQ(replay.docs.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(Values(replay, n), live[n - 1]) << n;
        CTessarinDoc* doc = replay.docs[static_cast<size_t>(n - 1)].get();
        EXPECT_FALSE(doc->IsLive());
        EXPECT_EQ(doc->GetSourceName(), lad);
        EXPECT_NE(kvtest::HeaderText(doc).find("C[mAh]:"), std::string::npos);
    }
}

TEST_F(EndToEnd, ReplayWaitsForADeviceKind)
{
    std::string lad = folder + "/wait.lad";
    std::ofstream(lad, std::ios::binary) << ChargerSession();
    TestEngine replay;
    bool charger[5] = {true, false, false, false, false};
    replay.SetDeviceKindFlags(charger);
    ASSERT_TRUE(replay.OpenLadPlayback(lad));
    for (int i = 0; i < 5; ++i)
        replay.OnTimer();
    EXPECT_TRUE(replay.docs.empty());
    EXPECT_EQ(replay.GetLadSession().GetPlayback()->GetPosition(), 0u);
    // A replay is refused while a pack slot is taken.
    replay.SetDeviceKinds(0, 0);
    ASSERT_TRUE(Pump(replay, [&] { return replay.GetPackDoc(1) != nullptr; }));
    TestEngine second;
    EXPECT_FALSE(second.OpenLadPlayback(lad));
}

TEST_F(EndToEnd, ShortControllerSessionRecordedAsAsciiReplaysIntoTheSameValues)
{
    kvsim::SimDevice dev;
    ASSERT_TRUE(dev.IsValid());
    std::string lad = folder + "/short.lad";
    // A vantor-m with four cells, SHORT records at 0.1 s, five suppressed samples.
    auto rec = [](int throttle, int current, int temp, int volt, int speed, int hall, int cells0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02X%02X%02X%04X%04X%04X%02X%02X%02X%02X%02X%02X\r\n", throttle, current,
                      temp, volt, speed, hall, 80, 75, cells0, cells0 + 1, cells0 + 2, cells0 + 3);
        return std::string(buf);
    };
    std::string session = "* Output = SHORT\r\n* Timebase = 100ms\r\n"
                          "* Currentbase = 100mA/bit\r\n* cellcount = 4\r\n";
    for (int i = 0; i < 10; ++i)
        session += rec(100 + i, 20 + i, 90, 2500 + i, 300 + i, 200, 120 + i);
    session += "* suppressed lines = 5\r\n";
    for (int i = 0; i < 10; ++i)
        session += rec(50 + i, 10 + i, 91, 2400 + i, 0, 0, 110 + i);

    std::vector<std::vector<int32_t>> live;
    std::vector<double> liveTimes;
    {
        TestEngine engine;
        engine.SetAutoWindow(0, 1);
        ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
        ASSERT_TRUE(engine.StartRecording(lad, false, true));
        // The banner comes first: until the controller is known, the raw form is written.
        dev.Send("* vantor-m-36.120 V2.00\r\n");
        ASSERT_TRUE(Pump(engine, [&] { return engine.GetDeviceIdent().IsVantorSeries(); }));
        dev.Send(session);
        ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 1) == 20; }));
        EXPECT_TRUE(engine.GetDeviceIdent().IsVantorSeries());
        EXPECT_TRUE(engine.IsShortAsAsciiRecording());
        live = Values(engine, 1);
        for (int i = 0; i < 20; ++i)
            liveTimes.push_back(engine.GetPackDoc(1)->GetRecord(i)->GetRow().col[CAkkuDataClw::ColTimeSec]);
        engine.CloseRecording();
    }
    std::string text = ReadFile(lad);
    // ASCII records, the output line rewritten, the suppressed-lines line left out.
    EXPECT_NE(text.find("* Output = ASCII\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SHORT"), std::string::npos) << text;
    EXPECT_EQ(text.find("suppressed"), std::string::npos) << text;
    EXPECT_NE(text.find("* Timebase = 100ms\r\n"), std::string::npos) << text;

    TestEngine replay;
    replay.SetDeviceKinds(2, 2);
    ASSERT_TRUE(replay.OpenLadPlayback(lad));
    ASSERT_TRUE(Pump(replay, [&] { return !replay.GetLadSession().IsReplaying(); }));
    auto again = Values(replay, 1);
    ASSERT_EQ(again.size(), live.size());
    ASSERT_FALSE(replay.docs.empty());
    const CTessarinDoc* doc = replay.docs.back().get();
    for (size_t i = 0; i < live.size(); ++i) {
        // Ticks are computed differently for SHORT and ASCII records; every
        // measured value is the same.
        for (int slot : {int(PackRecord::Voltage), int(PackRecord::Current), int(PackRecord::Temperature), PackRecord::CellIndex(0),
                         PackRecord::CellIndex(3)})
            EXPECT_EQ(again[i][static_cast<size_t>(slot)], live[i][static_cast<size_t>(slot)]) << i << " slot " << slot;
        const CAkkuDataClw& row = doc->GetRecord(static_cast<int>(i))->GetRow();
        EXPECT_NEAR(row.col[CAkkuDataClw::ColTimeSec], liveTimes[i], 0.005) << i;
    }
    // The gap of the suppressed samples survives: 0.5 s plus one step.
    EXPECT_NEAR(liveTimes[10] - liveTimes[9], 0.6, 1e-9);
}

TEST_F(EndToEnd, HangUpInTheMiddleOfARecordingKeepsEveryWholeLine)
{
    auto dev = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(dev->IsValid());
    std::string lad = folder + "/hangup.lad";
    std::string part;
    for (const auto& s : kvsim::ChargeRun(1, 20, 7))
        part += kvsim::DataLine(s);
    const std::string cutOff = "1:00021:1"; // a line cut off by the hang-up
    TestEngine engine;
    ASSERT_EQ(engine.OpenPort(dev->SlavePath().c_str()), 1);
    ASSERT_TRUE(engine.StartRecording(lad, false, false));
    dev->Send(part + cutOff);
    ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 1) == 20; }));
    EXPECT_EQ(engine.host.terminal.size(), part.size() + cutOff.size());
    dev->HangUp();
    ASSERT_TRUE(Pump(engine, [&] { return !engine.IsPortOpen(); }));
    EXPECT_EQ(Records(engine, 1), 20);
    EXPECT_EQ(engine.reportsInTick, 0);
    // The program runs on: more ticks, the recording can be closed.
    for (int i = 0; i < 10; ++i)
        engine.OnTimer();
    EXPECT_TRUE(engine.GetLadSession().IsRecording());
    engine.CloseRecording();
    // The line the hang-up cut off was dropped, in the file as live.
    EXPECT_EQ(ReadFile(lad), part);
}

namespace {
// An engine that keeps every line it dispatches, live or replayed.
struct LineLogEngine : TestEngine
{
    std::vector<std::string> lines;
    int OnLine(const char* line, int length) override
    {
        lines.emplace_back(line, length < 0 ? std::strlen(line) : static_cast<size_t>(length));
        return TestEngine::OnLine(line, length);
    }
};
} // namespace

// A device that hangs up while bytes it sent are still unread (they are lost
// with the connection) and comes back, or the user's Disconnect at such a
// moment: the recording of both connections replays into the lines and
// records the program had live. The line the end cut off, which the live
// engine dropped, is glued to nothing. A balancer's output-1 line that the
// live engine held for its partner and dropped with the connection is left
// out of the recording too: replayed, it would be recorded alone, and every
// pair behind it as two outputs.
TEST_F(EndToEnd, ARecordingAcrossAHangUpReplaysAsTheProgramRanLive)
{
    const auto charge = kvsim::ChargeRun(1, 20, 7);
    std::string before = kvsim::HeaderLine(1, "12.12.26", "18:30:00", "across a hang-up");
    for (int i = 0; i < 6; ++i)
        before += kvsim::DataLine(charge[size_t(i)]);
    const std::string seventh = kvsim::DataLine(charge[6]);
    std::string unread;
    for (int i = 7; i < 12; ++i)
        unread += kvsim::DataLine(charge[size_t(i)]);
    std::string after = "* HHHHHHHHHH\r\n";
    for (int i = 14; i < 20; ++i)
        after += kvsim::DataLine(charge[size_t(i)]);
    const std::string lastLine = kvsim::DataLine(charge[19]).substr(0, seventh.size() - 2);

    // A balancer of 14 cells, cut in its seventh pair.
    const auto cells14 = kvsim::ChargeRun(1, 14, 14);
    const auto pair = [&](int i) { return kvsim::BalancerLines(cells14[size_t(i)]); };
    std::string pairsBefore = kvsim::HeaderLine(1, "12.12.26", "18:30:00", "balancer across a hang-up");
    for (int i = 0; i < 6; ++i)
        pairsBefore += pair(i);
    const std::string seventhPair = pair(6);
    const std::string one = seventhPair.substr(0, seventhPair.find('\n') + 1);
    const std::string two = seventhPair.substr(one.size());
    const std::string held = one.substr(0, one.size() - 2);
    const std::string pairsUnread = pair(7) + pair(8);
    std::string pairsAfter = "* HHHHHHHHHH\r\n";
    for (int i = 9; i < 14; ++i)
        pairsAfter += pair(i);
    const std::string lastPairLine = pair(13).substr(one.size(), two.size() - 2);

    struct Cut
    {
        const char* where;
        bool balancer;
        std::string read;   // what the program read before the hang-up
        std::string unread; // what it never read
        std::string kept;   // what the recording keeps of the first connection
        size_t liveRecords;
        std::string dropped; // a line dispatched live that the end dropped unused
    };
    const Cut cuts[] = {
        {"in the middle of a line", false, before + seventh.substr(0, 41), seventh.substr(41) + unread, before, 12, ""},
        {"between a line's CR and its LF", false, before + seventh.substr(0, seventh.size() - 1), "\n" + unread,
         before + seventh, 13, ""},
        {"behind a whole line", false, before + seventh, unread, before + seventh, 13, ""},
        {"between a balancer pair's lines", true, pairsBefore + one, two + pairsUnread, pairsBefore, 11, held},
        {"between a balancer's output-1 line's CR and its LF", true, pairsBefore + one.substr(0, one.size() - 1),
         "\n" + two + pairsUnread, pairsBefore, 11, held},
        {"inside a balancer's output-2 line", true, pairsBefore + one + two.substr(0, 5),
         two.substr(5) + pairsUnread, pairsBefore, 11, held},
        {"behind a whole balancer pair", true, pairsBefore + seventhPair, pairsUnread, pairsBefore + seventhPair, 12,
         ""},
    };
    struct Run
    {
        const kv::ProgramVariant& program;
        bool hangUp;
    };
    const Run runs[] = {{kv::ProgramVariant::Corvane(), true},
                        {kv::ProgramVariant::Tessarin(), true},
                        {kv::ProgramVariant::Corvane(), false}};
    // Corvane joins a balancer's pairs for the balancer kind; Tessarin always.
    const auto selectKind = [](TestEngine& engine, bool balancer) {
        const bool balancerKind[5] = {false, true, false, false, false};
        engine.SelectCharger();
        if (balancer)
            engine.SetDeviceKindFlags(balancerKind);
    };
    for (const Run& run : runs) {
        kv::ScopedProgramVariant variant(run.program);
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::string(run.program.ProgramName()) + (run.hangUp ? ", hang-up" : ", Disconnect") +
                         ", cut " + cut.where);
            const std::string& secondSends = cut.balancer ? pairsAfter : after;
            const std::string& lastSent = cut.balancer ? lastPairLine : lastLine;
            const std::string lad = folder + "/across.lad";
            std::vector<std::string> liveLines;
            std::vector<std::vector<int32_t>> liveValues, liveValues2;
            {
                LineLogEngine live;
                selectKind(live, cut.balancer);
                auto first = std::make_unique<kvsim::SimDevice>();
                ASSERT_EQ(live.OpenPort(first->SlavePath().c_str()), 1);
                ASSERT_TRUE(live.StartRecording(lad, false, false));
                ASSERT_TRUE(first->Send(cut.read));
                ASSERT_TRUE(Pump(live, [&] { return live.host.terminal.size() == cut.read.size(); }));
                // No tick runs between these two: the bytes stay unread.
                ASSERT_TRUE(first->Send(cut.unread));
                if (run.hangUp) {
                    first->HangUp();
                    ASSERT_TRUE(Pump(live, [&] { return !live.IsPortOpen(); }));
                } else {
                    ASSERT_EQ(live.ClosePort(), 1);
                }

                kvsim::SimDevice second;
                ASSERT_EQ(live.OpenPort(second.SlavePath().c_str()), 1);
                ASSERT_TRUE(second.Send(secondSends));
                ASSERT_TRUE(Pump(live, [&] { return !live.lines.empty() && live.lines.back() == lastSent; }));
                live.CloseRecording();
                live.ClosePort();
                liveLines = live.lines;
                liveValues = Values(live, 1);
                liveValues2 = Values(live, 2);
            }
            ASSERT_EQ(liveValues.size(), cut.liveRecords);
            EXPECT_TRUE(liveValues2.empty());
            EXPECT_EQ(std::count(liveLines.begin(), liveLines.end(), "* HHHHHHHHHH"), 1);
            EXPECT_EQ(ReadFile(lad), cut.kept + secondSends);

            LineLogEngine replay;
            selectKind(replay, cut.balancer);
            ASSERT_TRUE(replay.OpenLadPlayback(lad));
            ASSERT_TRUE(Pump(replay, [&] { return !replay.GetLadSession().IsReplaying(); }));
            std::vector<std::string> replayed = liveLines;
            if (!cut.dropped.empty()) {
                const auto at = std::find(replayed.begin(), replayed.end(), cut.dropped);
                ASSERT_NE(at, replayed.end());
                replayed.erase(at);
            }
            EXPECT_EQ(replay.lines, replayed) << ReadFile(lad);
            EXPECT_EQ(Values(replay, 1), liveValues);
            EXPECT_EQ(Values(replay, 2), liveValues2);
            ReplayFilePath.clear();
        }
    }
}

TEST_F(EndToEnd, FailingRecordingWriteIsReportedAfterTheTickAndTicksNeverNest)
{
    kvsim::SimDevice dev;
    ASSERT_TRUE(dev.IsValid());
    TestEngine engine;
    ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
    ASSERT_TRUE(engine.StartRecording("/dev/full", true, false));
    // A report box runs an event loop in which timers fire: here the report
    // runs a tick itself, and the host's echo tries to run one inside the tick.
    int nestedEchoTicks = 0;
    engine.host.onEcho = [&] {
        engine.OnTick();
        ++nestedEchoTicks;
    };
    std::string seen;
    engine.onReport = [&] { engine.OnTimer(); };
    auto run = kvsim::ChargeRun(1, 6, 0);
    dev.Send(kvsim::DataLine(run[0]) + kvsim::DataLine(run[1]));
    ASSERT_TRUE(Pump(engine, [&] { return !engine.reports.empty(); }));
    EXPECT_EQ(engine.reportsInTick, 0);
    dev.Send(kvsim::DataLine(run[2]) + kvsim::DataLine(run[3]));
    ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 1) == 4; }));
    EXPECT_GT(nestedEchoTicks, 0);
    CTessarinDoc* doc = engine.GetPackDoc(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc->GetRecord(i)->GetValue(PackRecord::Ticks), i + 1); // in order
    EXPECT_EQ(engine.reports.size(), 1u); // one failed write, reported once
}

TEST_F(EndToEnd, PortReadErrorClosesThePortAndIsReportedAfterTheTick)
{
    // Both ways a tick runs: from the frame's timer and on its own.
    for (bool timer : {true, false}) {
        SCOPED_TRACE(timer ? "timer tick" : "engine tick");
        ui->Clear();
        kvsim::SimDevice dev;
        ASSERT_TRUE(dev.IsValid());
        TestEngine engine;
        CWnd window;
        engine.SetTimerWindow(&window);
        ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
        int boxesInTick = -1;
        engine.host.onEcho = [&] {
            engine.FailRead(EPROTO);
            boxesInTick = ui->CountOf(kv::RecordingUiServices::Kind::MessageBox);
        };
        dev.Send("(1) dran\r\n");
        for (int i = 0; i < 2000 && boxesInTick < 0; ++i) {
            if (timer)
                engine.OnTimer();
            else
                engine.OnTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(boxesInTick, 0);
        EXPECT_FALSE(engine.IsPortOpen());
        const auto boxes = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string(std::strerror(EPROTO)) + " [Port: " + dev.SlavePath() + "]");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONHAND));
        engine.SetTimerWindow(nullptr);
    }
}

TEST_F(EndToEnd, SilentOutputGetsItsStatusAfterTheWatchdogTicks)
{
    kvsim::SimDevice dev;
    ASSERT_TRUE(dev.IsValid());
    TestEngine engine;
    ASSERT_EQ(engine.GetInterval(), 10);
    ASSERT_EQ(engine.OpenPort(dev.SlavePath().c_str()), 1);
    std::string lines;
    for (const auto& s : kvsim::ChargeRun(3, 3, 0))
        lines += kvsim::DataLine(s);
    dev.Send(lines);
    ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 3) == 3; }));
    CTessarinDoc* doc = engine.GetPackDoc(3);
    // The tick that dispatched the last line counted one; 600 more make it
    // more than 6000 / 10.
    EXPECT_EQ(engine.GetWatchdogCount(2), 1);
    for (int i = 0; i < 599; ++i)
        engine.OnTick();
    EXPECT_EQ(kvtest::HeaderText(doc).find("C[mAh]"), std::string::npos);
    engine.OnTick();
    EXPECT_NE(kvtest::HeaderText(doc).find("C[mAh]"), std::string::npos);
    EXPECT_EQ(engine.GetWatchdogCount(2), 0);
}
