// The live link over connections: what the line ring holds when a port
// closes and what a new connection starts with.
#include "EngineFixture.h"
#include "SimCharger.h"
#include "SimDevice.h"

#include "ComPortListMonitor.h"
#include "DeviceIdent.h"
#include "SerComm.h"
#include "SerFifo.h"
#include "Window.h"

#include <atomic>
#include <chrono>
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
bool Tick(TestEngine& engine, Pred done, std::chrono::milliseconds timeout = 10s)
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

struct LiveLink : ::testing::Test
{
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

