// The live link over connections and at speed: what the line ring holds when
// a port closes, what a new connection starts with, a device that sends
// several lines per packet faster than the timer ticks, and one that sends a
// line far longer than any line taken.
#include "EngineFixture.h"
#include "SimCharger.h"
#include "SimDevice.h"

#include "ComPortListMonitor.h"
#include "DeviceIdent.h"
#include "DispatchClock.h"
#include "SerComm.h"
#include "SerFifo.h"
#include "Window.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using kvtest::TestEngine;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Ticks the engine as the frame's timer would until `done` holds.
template <class Pred>
bool Tick(TestEngine& engine, Pred done, std::chrono::milliseconds timeout = 60s)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        engine.OnTimer();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void PutLines(CSerFifo& ring, const std::string& bytes)
{
    ASSERT_TRUE(ring.Put(bytes.data(), static_cast<int>(bytes.size())));
}

// The clock of a tick's dispatch budget, moved by the tests alone.
Clock::time_point dispatchNow;

struct LiveLink : ::testing::Test
{
    void SetUp() override
    {
        dispatchNow = Clock::time_point();
        kv::SetDispatchClockForTest([] { return dispatchNow; });
    }
    void TearDown() override { kv::SetDispatchClockForTest(nullptr); }
    kv::ScopedRecordingUi ui;
};

// The ways a connection ends: the user's disconnect, the device hanging up
// (a tick's read finds out), and the unplug event of its port.
enum class Ending { Disconnect, HangUp, Unplug };

void End(TestEngine& engine, kvsim::SimDevice& device, Ending how)
{
    switch (how) {
    case Ending::Disconnect:
        ASSERT_EQ(engine.ClosePort(), 1);
        break;
    case Ending::HangUp:
        device.HangUp();
        ASSERT_TRUE(Tick(engine, [&] { return !engine.IsPortOpen(); }));
        break;
    case Ending::Unplug:
        engine.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, CPortChange{DBT_DEVTYP_PORT, device.SlavePath(), 0, 0});
        break;
    }
    ASSERT_FALSE(engine.IsPortOpen());
}

} // namespace

// Complete lines still in the ring when a port goes away belong to that
// connection: they are dispatched then, and its unfinished line is dropped,
// so the next device's first line arrives whole and nothing old follows it.
TEST_F(LiveLink, LinesOfAnEndedConnectionNeverReachTheNextOne)
{
    std::string burst;
    std::vector<std::string> burstLines;
    for (int i = 0; i < 22; ++i) {
        burstLines.push_back(" comment line " + std::to_string(i));
        burst += burstLines.back() + "\r\n";
    }
    const std::string unfinished = "1:00021:1";
    const std::string banner = "* vantor-m-36.120 V2.00";

    for (Ending how : {Ending::Disconnect, Ending::HangUp, Ending::Unplug}) {
        SCOPED_TRACE(static_cast<int>(how));
        TestEngine engine;
        kvsim::SimDevice first;
        ASSERT_EQ(engine.OpenPort(first.SlavePath().c_str()), 1);
        // What a tick stored and had not dispatched yet when the port went.
        PutLines(*engine.GetLineRing(), burst + unfinished);
        engine.host.list.clear();
        End(engine, first, how);
        EXPECT_EQ(engine.host.list, burstLines);
        EXPECT_EQ(engine.GetLineRing()->GetCount(), 0);

        kvsim::SimDevice second;
        ASSERT_EQ(engine.OpenPort(second.SlavePath().c_str()), 1);
        ASSERT_TRUE(second.Send(banner + "\r\n"));
        ASSERT_TRUE(Tick(engine, [&] { return engine.host.list.size() > burstLines.size(); }));
        EXPECT_EQ(engine.host.list.back(), banner);
        EXPECT_EQ(engine.host.list.size(), burstLines.size() + 1);
        EXPECT_TRUE(engine.GetDeviceIdent().IsVantorSeries());
        engine.ClosePort();
    }
}

// An unfinished line left in the ring without a close (a port closed under
// the engine's feet) is still not glued to the next connection's first line.
TEST_F(LiveLink, OpeningAPortStartsWithAnEmptyRing)
{
    TestEngine engine;
    PutLines(*engine.GetLineRing(), "(A1) Akku_dran\r\n1:00021:1");
    kvsim::SimDevice device;
    ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
    EXPECT_EQ(engine.GetLineRing()->GetCount(), 0);
    ASSERT_TRUE(device.Send("* HHHHHHHHHH\r\n"));
    ASSERT_TRUE(Tick(engine, [&] { return !engine.host.list.empty(); }));
    EXPECT_EQ(engine.host.list, std::vector<std::string>{"* HHHHHHHHHH"});
    engine.ClosePort();
}

namespace {
// An engine whose next dispatched line takes longer than a tick's budget;
// the others take no time.
class SlowLineEngine : public TestEngine
{
public:
    int OnLine(const char* line, int length) override
    {
        if (slowLines > 0) {
            --slowLines;
            dispatchNow += std::chrono::milliseconds(kDispatchBudgetMs + 5);
        }
        return TestEngine::OnLine(line, length);
    }
    int slowLines = 0;
};
} // namespace

// A tick stops taking lines once its budget is spent, unless the ring is
// high: then it drains on until the ring falls below an eighth.
TEST_F(LiveLink, ATickStopsAtItsBudgetUnlessTheRingIsHigh)
{
    SlowLineEngine engine;
    kvsim::SimDevice device;
    ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
    CSerFifo& ring = *engine.GetLineRing();

    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += " line " + std::to_string(i) + "\r\n";
    PutLines(ring, ten);
    engine.slowLines = 1;
    engine.OnTimer();
    EXPECT_EQ(engine.host.list.size(), 1u);
    ASSERT_TRUE(Tick(engine, [&] { return engine.host.list.size() == 10; }));

    const std::string line = " " + std::string(61, 'x') + "\r\n";   // 64 bytes
    std::string backlog;
    while (backlog.size() <= static_cast<size_t>(ring.GetSize() / 2))
        backlog += line;
    // The line feed behind the last line taken is still in the ring.
    const int before = ring.GetCount();
    PutLines(ring, backlog);
    ASSERT_TRUE(ring.IsHigh());
    engine.host.list.clear();
    engine.slowLines = 1;
    engine.OnTimer();
    const int left = ring.GetCount();
    EXPECT_LT(left, ring.GetSize() / 8);
    EXPECT_GE(left, ring.GetSize() / 8 - static_cast<int>(line.size()));
    EXPECT_EQ(engine.host.list.size(), (static_cast<size_t>(before) + backlog.size() - static_cast<size_t>(left)) / line.size());
    EXPECT_EQ(RingHighFlag, 1);   // as the tick saw the ring before it drained
    engine.ClosePort();
}

// A device that sends six lines per packet at 170 lines a second: the ticks
// come from the timer and from the port's wake-ups, as in the frame, and the
// live view keeps up, whatever the timer interval. Once the device is done,
// every line has been dispatched (or is within one wake-up of it).
TEST_F(LiveLink, AFastDeviceWithSeveralLinesPerPacketLeavesNoBacklog)
{
    const int kLinesPerWrite = 6;
    const int kLinesPerSecond = 170;
    const auto kDuration = 10s;
    const int writes = static_cast<int>(kDuration / 1ms) * kLinesPerSecond / 1000 / kLinesPerWrite;
    const auto samples = kvsim::ChargeRun(1, writes * kLinesPerWrite, 7);

    // Each look at the budget's clock finds a millisecond more: a tick takes
    // about twenty lines, however fast the machine is.
    kv::SetDispatchClockForTest([] { return dispatchNow += 1ms; });
    for (int interval : {10, 100}) {
        SCOPED_TRACE(interval);
        TestEngine engine;
        engine.SelectCharger();
        engine.SetInterval(interval);
        CWnd frame;
        int ticks = 0;   // from the timer and from the port's wake-ups alike
        frame.OnMessage(WM_TIMER, [&](WPARAM, LPARAM) {
            ++ticks;
            engine.OnTimer();
            return LRESULT(0);
        });
        engine.SetPortMonitor(std::make_unique<CInjectedPortMonitor>());
        ASSERT_EQ(engine.Start(&frame, interval), 0);
        kvsim::SimDevice device;
        ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
        engine.host.list.clear();

        std::atomic<bool> sent{false};
        std::thread sender([&] {
            const auto start = Clock::now();
            const auto period = std::chrono::microseconds(1000000 * kLinesPerWrite / kLinesPerSecond);
            for (int w = 0; w < writes; ++w) {
                std::this_thread::sleep_until(start + w * period);
                std::string packet;
                for (int k = 0; k < kLinesPerWrite; ++k)
                    packet += kvsim::DataLine(samples[static_cast<size_t>(w * kLinesPerWrite + k)]);
                device.Send(packet);
            }
            sent = true;
        });
        const size_t total = static_cast<size_t>(writes * kLinesPerWrite);
        const bool done = kv::ProcessMessagesUntil([&] { return sent.load(); }, 60000);
        sender.join();
        ASSERT_TRUE(done);
        // Without a backlog the last packet's wake-up takes it at once; one
        // line per tick leaves hundreds of lines, hundreds of ticks, to come.
        // Counted in ticks, not in time: a loaded machine ticks late, not more.
        const int ticksWhenSent = ticks;
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return engine.host.list.size() == total; }, 60000))
            << engine.host.list.size() << " of " << total << " lines dispatched";
        EXPECT_LE(ticks - ticksWhenSent, 10) << "ticks after the device was done";
        EXPECT_EQ(engine.GetPackDoc(1) ? engine.GetPackDoc(1)->GetRecordCount() : 0, static_cast<int>(total));
        engine.Stop(&frame);
        engine.ClosePort();
    }
}

// A charger that sends one line of 100,000 bytes (line noise, a device in
// the wrong mode) and then its usual lines: the long line is dropped and said
// once, and the charge is recorded from its first lines on, as they come,
// rather than once 128 KiB more have overflowed the ring.
TEST_F(LiveLink, ALineFarTooLongIsDroppedAndTheChargeBehindItIsRecordedAtOnce)
{
    TestEngine engine;
    engine.SelectCharger();
    kvsim::SimDevice device;
    ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
    const auto samples = kvsim::ChargeRun(1, 5, 7);
    std::string charge = kvsim::HeaderLine(1, "12.12.26", "18:30", "Pack 1 after noise");
    for (const auto& s : samples)
        charge += kvsim::DataLine(s);
    // The pseudo-terminal takes a few KiB at a time: the device writes as the ticks read.
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        sent = device.Send(std::string(100000, 'x') + "\r\n") && device.Send(charge);
    });
    const bool recorded = Tick(engine, [&] {
        CTessarinDoc* doc = engine.GetPackDoc(1);
        return sent.load() && doc && doc->GetRecordCount() == static_cast<int>(samples.size());
    });
    sender.join();
    ASSERT_TRUE(sent.load());
    EXPECT_TRUE(recorded) << "records of pack 1: " << (engine.GetPackDoc(1) ? engine.GetPackDoc(1)->GetRecordCount() : -1);
    EXPECT_EQ(engine.created[0], 1);
    EXPECT_EQ(engine.host.notes, std::vector<std::string>{kvtest::LineDroppedNote()});
    ASSERT_EQ(engine.host.list.size(), samples.size() + 1) << "every line but the long one";
    EXPECT_EQ(engine.host.list.front().substr(0, 2), "* ");
    engine.ClosePort();
}

// The note on a line too long to take never splits a received line: the
// terminal gets every byte as it came, the note right after the end of the
// line it is about, however the port cuts the bytes into blocks; the list
// has it where the line would have stood. It names the limit that a device
// ending its lines with CR LF meets, as the ring has it: the longest line it
// names is taken, one character more is not.
TEST_F(LiveLink, ALineTooLongIsSaidAfterItsEndInTheTerminalAndInItsPlaceInTheList)
{
    const std::string note = kvtest::LineDroppedNote();
    const std::size_t digits = note.find_first_of("0123456789");
    ASSERT_NE(digits, std::string::npos);
    const int most = std::atoi(note.c_str() + digits);
    EXPECT_NE(note.find("characters before its CR LF"), std::string::npos) << note;
    const std::string longest(static_cast<std::size_t>(most), 'y');
    const std::string tooLong(static_cast<std::size_t>(most) + 1, 'z');
    const std::string sent = "before\r\n" + std::string(5000, 'x') + "\r\nafter\r\n" + longest + "\r\n" + tooLong
                             + "\r\nEND\r\n";
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TestEngine engine;
        engine.SelectCharger();
        kvsim::SimDevice device;
        ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
        // Slower and faster than the ticks read: the blocks fall differently.
        std::atomic<bool> written{false};
        std::thread sender([&] {
            bool ok = true;
            const std::size_t piece = run == 0 ? sent.size() : run == 1 ? 997 : 61;
            for (std::size_t at = 0; ok && at < sent.size(); at += piece)
                ok = device.Send(sent.substr(at, piece));
            written = ok;
        });
        const bool all = Tick(engine, [&] {
            return written.load() && !engine.host.list.empty() && engine.host.list.back() == "END";
        });
        sender.join();
        ASSERT_TRUE(all) << engine.host.list.size() << " lines";
        EXPECT_EQ(engine.host.list, (std::vector<std::string>{"before", "after", longest, "END"}));
        EXPECT_EQ(engine.host.notes, (std::vector<std::string>{note, note}));
        EXPECT_EQ(engine.host.notesAt, (std::vector<std::size_t>{1, 3})) << "where the dropped lines stood";

        const std::string& terminal = engine.host.terminal;
        EXPECT_TRUE(terminal == sent) << "every byte as it came";
        ASSERT_EQ(engine.host.terminalNotes.size(), 2u);
        const std::size_t ends[] = {sent.find("x\r\nafter") + 1, sent.find("z\r\nEND") + 1};
        for (int i = 0; i < 2; ++i) {
            const auto& told = engine.host.terminalNotes[std::size_t(i)];
            EXPECT_EQ(told.text, note);
            // Behind the line's CR, and its LF when the same block held it.
            EXPECT_TRUE(told.at == ends[i] + 1 || told.at == ends[i] + 2) << i << ": at " << told.at << " for "
                                                                           << ends[i];
            EXPECT_FALSE(told.afterLoneCr);
        }
        engine.ClosePort();
    }
}
