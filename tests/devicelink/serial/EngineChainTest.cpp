#include "AkkuData.h"
#include "ComPortListMonitor.h"
#include "DeviceIdent.h"
#include "EngineHost.h"
#include "FirmwareChain.h"
#include "SerComm.h"
#include "SerFifo.h"
#include "SerialPortAccess.h"
#include "SimDevice.h"
#include "FakeSystem.h"
#include "TestSupport.h"

#include "Profile.h"
#include "Settings.h"
#include "UiServices.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What the frame would show, recorded.
struct RecordingHost : CEngineHost
{
    std::vector<std::pair<UINT, LPARAM>> broadcasts;
    std::string terminal;
    bool echo = false;
    bool parameterDocOpen = false;

    void BroadcastToDocuments(UINT message, LPARAM lParam) override { broadcasts.emplace_back(message, lParam); }
    void EchoTerminal(const std::string& text) override { terminal += text; }
    bool IsEchoOn() override { return echo; }
    bool IsParameterDocumentOpen() override { return parameterDocOpen; }
    int Count(UINT message) const
    {
        int n = 0;
        for (const auto& b : broadcasts)
            n += b.first == message;
        return n;
    }
};

// The chain up to the firmware update with a small tick of its own: read the
// port into the ring and hand complete lines to OnLine.
class TestChain : public CFirmwareChain
{
public:
    int ticks = 0;
    std::vector<std::string> lines;

    void OnTick() override
    {
        ++ticks;
        if (ui)
            boxesSeenByTick = ui->CountOf(kv::RecordingUiServices::Kind::MessageBox);
        if (failWith) {
            OnReadFailure(failWith);
            failWith = 0;
            boxDuringTick = ui && ui->CountOf(kv::RecordingUiServices::Kind::MessageBox) > 0;
            return;
        }
        BootLoaderStep(9600, 0);
        unsigned count = 16384;
        if (!IsPortOpen() || !Read(GetReadBuffer(), count) || count == 0)
            return;
        GetLineRing()->Put(GetReadBuffer(), static_cast<int>(count));
        char line[1024];
        while (GetLineRing()->GetLine(line, 1023, 0, true)) {
            lines.emplace_back(line);
            OnLine(line, -1);
        }
    }
    void SetBusyPath(const std::string& path) { m_firmwarePath = path; }
    // What the online engine would do with a time base and replayed lines.
    std::vector<std::pair<int, int>> closedPacks;
    double appliedTimebase = -1;
    bool live = true;
    int ClosePack(int index, int keepEmpty) override
    {
        closedPacks.emplace_back(index, keepEmpty);
        return 1;
    }
    void ApplyTimebaseToPack1(const CTimebase& timebase) override { appliedTimebase = timebase.GetSeconds(); }
    bool IsLiveLine() override { return live; }
    // A read error other than a lost port, as the tick would meet it.
    int failWith = 0;
    bool boxDuringTick = false;
    int boxesSeenByTick = -1;
    kv::RecordingUiServices* ui = nullptr;
};

// Receives the frame's messages: every WM_TIMER runs the chain's tick.
class TestFrame : public CWnd
{
public:
    explicit TestFrame(TestChain& chain) : m_chain(chain) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER)
            m_chain.OnTimerTick();
        else if (message == WM_USER + 1)
            ++portListNotes;
        return 0;
    }
    int portListNotes = 0;

private:
    TestChain& m_chain;
};

template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs = 3000)
{
    return kv::ProcessMessagesUntil(pred, timeoutMs);
}

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteProfileString("CommPort", "CommPort", "auto");
        WriteProfileString("CommPort", "ComSetup", "");
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        CMainCom::FirstTickDone = false;
        ASSERT_TRUE(sim.IsValid());
    }
    // Builds the chain after the profile is prepared (the port reads it when built).
    void Build()
    {
        chain = std::make_unique<TestChain>();
        chain->SetEngineHost(&host);
        chain->GetPortList().SetRoots(fake.sys.string(), fake.dev.string());
        auto injected = std::make_unique<CInjectedPortMonitor>();
        monitor = injected.get();
        chain->SetPortMonitor(std::move(injected));
        frame = std::make_unique<TestFrame>(*chain);
        chain->GetPortList().RegisterWindow(frame.get());
        // Started as the frame does, with the first tick's connection already
        // behind it, so that each test connects when it wants to.
        CMainCom::FirstTickDone = true;
        ASSERT_EQ(chain->Start(frame.get(), 60000), 0);
    }
    void TearDown() override
    {
        if (chain)
            chain->GetPortList().UnregisterWindow(frame.get());
        chain.reset();
        frame.reset();
    }
    void Identify(const char* banner)
    {
        const std::string line = std::string("* ") + banner;
        chain->OnDeviceMessage(line.c_str(), static_cast<int>(line.size()));
    }

    kv::ScopedRecordingUi ui;
    kvsim::SimDevice sim;
    FakeSystem fake{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RecordingHost host;
    std::unique_ptr<TestChain> chain;
    std::unique_ptr<TestFrame> frame;
    CInjectedPortMonitor* monitor = nullptr;
};

TEST(ComPortListTest, ReadsTheInventoryFromSysfs)
{
    FakeSystem fake("inventory");
    fake.AddUsb("ttyUSB10", "usb1/1-3", "0403", "6015", "Other Cable");
    fake.AddUsb("ttyUSB2", "usb1/1-4", "0403", "6015", "Other Cable");
    CComPortList list;
    list.SetRoots(fake.sys.string(), fake.dev.string());
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list[0].GetPortName(), "auto");
    EXPECT_EQ(list[0].GetFriendlyName(), "Automatic");
    EXPECT_EQ(list[0].GetPortNumber(), 0);
    // In the order of the device paths by their numbers, numbered from 1:
    // ttyUSB2 before ttyUSB10, which plain text order would swap.
    const std::string expected[] = {"ttyACM0", "ttyS1", "ttyUSB0", "ttyUSB2", "ttyUSB10"};
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(list[i].GetPortName(), fake.Dev(expected[i - 1]));
        EXPECT_EQ(list[i].GetPortNumber(), i);
        EXPECT_EQ(list[i].GetInterfaceFlags(), CComPort::kActive);
    }
    const CComPort& usb = list[3];
    EXPECT_EQ(usb.GetFriendlyName(), "Korvath Cable (" + fake.Dev("ttyUSB0") + ")");
    EXPECT_EQ(usb.GetVendorId(), 0x0403u);
    EXPECT_EQ(usb.GetProductId(), 0x6001u);
    EXPECT_EQ(usb.GetDevicePath(), fake.UsbPath("usb1/1-1"));
    EXPECT_EQ(list[1].GetFriendlyName(), "ttyACM0 (" + fake.Dev("ttyACM0") + ")");
    EXPECT_EQ(list.GetFriendlyNameOf(3), usb.GetFriendlyName());
    EXPECT_EQ(list.GetFriendlyNameOf(9), "");
}

TEST(ComPortListTest, FindsPortsByNameDevicePathOrLink)
{
    kvsim::SimDevice sim;
    FakeSystem fake("find");
    fake.Attach("ttyUSB0", sim);
    const fs::path byId = fake.dev / "serial" / "by-id" / "usb-Korvath_Cable-if00";
    fs::create_directories(byId.parent_path());
    fs::create_symlink(fake.dev / "ttyUSB0", byId);

    CComPortList list;
    list.SetRoots(fake.sys.string(), fake.dev.string());
    list.Refresh();
    CComPort* usb = list.FindByNumber(3);
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(list.FindPortAny(fake.Dev("ttyUSB0")), usb);
    EXPECT_EQ(list.FindPortAny(byId.string()), usb);
    std::string upper = fake.UsbPath("usb1/1-1");
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(list.FindPortAny(upper), usb);   // device paths ignore case
    EXPECT_EQ(list.FindPort(fake.Dev("ttyUSB0"), 2), nullptr);   // flags below the minimum
    EXPECT_EQ(list.FindPortAny("/dev/kv-none"), nullptr);
    EXPECT_EQ(list.FindPortAny(""), nullptr);
    kvsim::SimDevice other;
    CComPort& added = list.AddPort(other.SlavePath());
    EXPECT_EQ(added.GetPortNumber(), 4);
    EXPECT_EQ(list.FindPortAny(other.SlavePath()), &added);
}

TEST(ComPortListTest, MissingSysfsGivesOnlyAutomatic)
{
    CComPortList list;
    list.SetRoots("/nonexistent-sys", "/nonexistent-dev");
    list.Refresh();
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ComPortListTest, RescanTurnsInventoryChangesIntoPlugEvents)
{
    FakeSystem fake("rescan");
    CRescanPortMonitor monitor(fake.sys.string(), fake.dev.string(), 60000);
    std::vector<std::pair<WPARAM, std::string>> events;
    ASSERT_TRUE(monitor.Start([&](WPARAM e, const CPortChange& c) {
        EXPECT_EQ(c.deviceType, DBT_DEVTYP_PORT);
        events.emplace_back(e, c.name);
    }));
    monitor.Rescan();
    EXPECT_TRUE(events.empty());
    fake.RemoveTty("ttyACM0");
    fake.AddUsb("ttyUSB1", "usb1/1-4", "0403", "6001", "");
    monitor.Rescan();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(DBT_DEVICEREMOVECOMPLETE, fake.Dev("ttyACM0")));
    EXPECT_EQ(events[1], std::make_pair(DBT_DEVICEARRIVAL, fake.Dev("ttyUSB1")));
}

TEST(ComPortListTest, MakerAdaptersByUsbIds)
{
    EXPECT_TRUE(IsMakerUsbAdapter(0x0403, 0x6001));
    EXPECT_FALSE(IsMakerUsbAdapter(0x2341, 0x0043));
}

TEST(EngineStartTest, StartsWithUdevOrTheRescanWhateverTheMachineOffers)
{
    for (const char* sys : {"/sys", "/nonexistent-sys"}) {
        CFirmwareChain chain;
        chain.GetPortList().SetRoots(sys, "/dev");
        CWnd window;
        CMainCom::FirstTickDone = true;
        EXPECT_EQ(chain.Start(&window, 100), 0);
        ASSERT_NE(chain.GetPortMonitor(), nullptr);
        const std::string kind = chain.GetPortMonitor()->Kind();
        EXPECT_TRUE(kind == "udev" || kind == "rescan") << kind;
        if (std::string(sys) != "/sys") {
            EXPECT_EQ(kind, "rescan");
        }
        EXPECT_EQ(chain.Stop(&window), 1);
    }
}

TEST_F(EngineTest, StartThenFirstTickConnectsAutomaticallyAndAsksForTheIdentity)
{
    fake.Attach("ttyUSB0", sim);
    Build();
    chain->SetInterval(25);
    CMainCom::FirstTickDone = false;
    ASSERT_EQ(chain->Start(frame.get(), 100), 0);
    EXPECT_TRUE(chain->IsTimerSet());
    EXPECT_TRUE(frame->HasTimer(1));
    ASSERT_TRUE(PumpUntil([&] { return chain->IsPortOpen(); }, 2000));
    EXPECT_TRUE(CMainCom::FirstTickDone);
    EXPECT_EQ(std::string(chain->GetPortName()), fake.Dev("ttyUSB0"));
    EXPECT_TRUE(chain->GetPortList().FindPortAny(fake.Dev("ttyUSB0"))->IsConnected());
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");   // identity unknown after connecting
    EXPECT_EQ(host.Count(WM_DEVICE_VIEW_REFRESH), 1);
    EXPECT_EQ(host.Count(WM_CONNECTION_CHANGED), 1);

    // The device's lines reach the ring and the dispatch; a banner identifies it.
    sim.Send("* vantor-l-50.200 V3.10\r\n1;2;3\r\n");
    ASSERT_TRUE(PumpUntil([&] { return chain->lines.size() >= 2; }));
    EXPECT_EQ(chain->lines[0], "* vantor-l-50.200 V3.10\r");
    EXPECT_TRUE(chain->GetDeviceIdent().IsVantorSeries());
    // Once for the identity record, once for the controller's device object.
    EXPECT_EQ(host.Count(WM_DEVICE_VIEW_REFRESH), 3);
    EXPECT_EQ(chain->Stop(frame.get()), 1);
    EXPECT_FALSE(frame->HasTimer(1));
}

TEST_F(EngineTest, ConfiguredPortIsNotReplacedAndOpensWhenPluggedIn)
{
    fake.Attach("ttyUSB0", sim);
    WriteProfileString("CommPort", "CommPort", fake.Dev("ttyUSB7"));
    Build();
    EXPECT_EQ(chain->Connect(), -1);   // ttyUSB0 exists but is not the configured port
    EXPECT_FALSE(chain->IsPortOpen());
    EXPECT_EQ(host.Count(WM_CONNECTION_CHANGED), 1);   // told after every attempt

    kvsim::SimDevice second;
    fake.AddUsb("ttyUSB7", "usb1/1-7", "0403", "6001", "");
    fake.Attach("ttyUSB7", second);
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyUSB7"), 0, 0});
    EXPECT_TRUE(chain->IsPortOpen());
    EXPECT_EQ(std::string(chain->GetPortName()), fake.Dev("ttyUSB7"));
    EXPECT_EQ(second.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(sim.ReceivedText(), "");
    EXPECT_TRUE(PumpUntil([&] { return frame->portListNotes == 1; }));
}

TEST_F(EngineTest, ConfiguredPseudoTerminalOutsideTheInventoryStillOpens)
{
    WriteProfileString("CommPort", "CommPort", sim.SlavePath());
    Build();
    const int number = chain->Connect();
    EXPECT_GT(number, 0);
    ASSERT_TRUE(chain->IsPortOpen());
    EXPECT_EQ(chain->GetPortList().FindByNumber(number)->GetPortName(), sim.SlavePath());
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");
}

TEST_F(EngineTest, PlugEventsWhileConnectedAndUnplugOfTheOpenPort)
{
    fake.Attach("ttyUSB0", sim);
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 1);
    Build();
    ASSERT_GT(chain->Connect(), 0);
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 1);

    // Another adapter while a port is open changes only the port pages.
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyS1"), 0, 0});
    EXPECT_EQ(std::string(chain->GetPortName()), fake.Dev("ttyUSB0"));
    // A USB device that is not one of the maker's adapters is ignored.
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_DEVICEINTERFACE, "/x", 0x2341, 0x43});
    EXPECT_TRUE(PumpUntil([&] { return frame->portListNotes == 1; }));

    // Pulling the USB device of the open port closes it and beeps.
    monitor->Inject(DBT_DEVICEREMOVECOMPLETE,
                    CPortChange{DBT_DEVTYP_DEVICEINTERFACE, fake.UsbPath("usb1/1-1"), 0x0403, 0x6001});
    EXPECT_FALSE(chain->IsPortOpen());
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 2);
    EXPECT_FALSE(chain->GetPortList().FindPortAny(fake.Dev("ttyUSB0"))->IsConnected());

    // Back again: the automatic configuration opens it.
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyUSB0"), 0, 0});
    EXPECT_TRUE(chain->IsPortOpen());
    monitor->Inject(DBT_DEVICEREMOVECOMPLETE, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyUSB0"), 0, 0});
    EXPECT_FALSE(chain->IsPortOpen());
    EXPECT_TRUE(PumpUntil([&] { return frame->portListNotes == 4; }));
}

TEST_F(EngineTest, HangUpWhileOpenClosesThePortLikeAnUnplug)
{
    fake.Attach("ttyUSB0", sim);
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 1);
    Build();
    ASSERT_GT(chain->Connect(), 0);
    const int closesBefore = host.Count(WM_CONNECTION_CHANGED);
    sim.HangUp();
    // The event thread's wake-up runs a tick, whose read finds the port gone.
    ASSERT_TRUE(PumpUntil([&] { return !chain->IsPortOpen(); }));
    EXPECT_EQ(host.Count(WM_CONNECTION_CHANGED), closesBefore + 1);
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 2);   // connect and the loss
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->portListNotes >= 1; }));
    chain->Stop(frame.get());
}

TEST_F(EngineTest, OtherReadErrorsCloseThePortAndReportAfterTheTick)
{
    fake.Attach("ttyUSB0", sim);
    Build();
    ASSERT_GT(chain->Connect(), 0);
    chain->ui = &ui.ui();
    chain->failWith = EPROTO;
    chain->OnTimerTick();
    EXPECT_FALSE(chain->boxDuringTick);
    EXPECT_FALSE(chain->IsPortOpen());
    const auto boxes = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string(std::strerror(EPROTO)) + " [Port: " + fake.Dev("ttyUSB0") + "]");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONHAND));
}

// A port this user may not open is neither busy nor missing: the user is
// told what gives access, once for each refusal until something changes or
// the user asks to connect again, and the status pane says "no access".
TEST_F(EngineTest, APortThePlainUserMayNotOpenIsToldOnceWithWhatGivesAccess)
{
    const std::string refused = sim.SlavePath();
    ASSERT_TRUE(kvtest::LetPlainUserUse(refused, false));
    kvsim::SimDevice usable;
    ASSERT_TRUE(kvtest::LetPlainUserUse(usable.SlavePath(), true));
    WriteProfileString("CommPort", "CommPort", refused);
    Build();
    chain->ui = &ui.ui();
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  auto expect = [&](bool holds, const std::string& what) {
                      if (!holds)
                          failures += what + "\n";
                  };
                  auto boxes = [&] { return ui->CountOf(kv::RecordingUiServices::Kind::MessageBox); };
                  // The program's start: the first tick connects, and says it when the tick is over.
                  CMainCom::FirstTickDone = false;
                  chain->OnTimerTick();
                  expect(chain->boxesSeenByTick == 0, "the report came inside the tick");
                  expect(boxes() == 1, "the refusal was not told at the start");
                  if (boxes() >= 1) {
                      const auto box = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox)[0];
                      expect(box.text == kvserial::NoAccessText(refused, 0), "told: " + box.text);
                      expect(box.type == UINT(MB_ICONEXCLAMATION), "not a warning");
                  }
                  expect(chain->IsAccessDenied(refused), "the status does not say no access");
                  // Plug events of the port, while nothing changed, stay quiet.
                  monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, refused, 0, 0});
                  monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, refused, 0, 0});
                  expect(boxes() == 1, "told again without a change");
                  // Pulled out and plugged in again, it is told again.
                  monitor->Inject(DBT_DEVICEREMOVECOMPLETE, CPortChange{DBT_DEVTYP_PORT, refused, 0, 0});
                  expect(!chain->IsAccessDenied(refused), "a port that went still says no access");
                  monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, refused, 0, 0});
                  expect(boxes() == 2, "not told after plugging in again");
                  // Connect asked for by the user answers every time.
                  expect(chain->Connect() == -1, "connected to a refused port");
                  expect(boxes() == 3, "Connect said nothing");
                  // Another port that opens ends it.
                  chain->GetSerComm()->SetPortName(usable.SlavePath());
                  expect(chain->Connect() > 0, "the usable port did not open");
                  expect(!chain->IsAccessDenied(refused) && !chain->IsAccessDenied(usable.SlavePath()),
                         "no access stays after connecting");
                  expect(boxes() == 3, "connecting told something");
                  return failures;
              }),
              "");
}

// A chosen port that another program holds (or that a program which was
// killed left marked exclusive) does not open for anyone: the user is told
// that it is in use, not left with a Connect that does nothing.
TEST_F(EngineTest, AChosenPortInUseByAnotherProgramIsToldAsSuch)
{
    fake.Attach("ttyUSB0", sim);
    int error = 0;
    const int holder = kvserial::OpenExclusive(sim.SlavePath(), error);
    ASSERT_GE(holder, 0) << std::strerror(error);
    const std::string port = fake.Dev("ttyUSB0");
    WriteProfileString("CommPort", "CommPort", port);
    Build();
    chain->ui = &ui.ui();
    CMainCom::FirstTickDone = false;
    chain->OnTimerTick();
    const auto boxes = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u) << "the start said nothing";
    EXPECT_EQ(boxes[0].text, kvserial::InUseText(port, 0));
    EXPECT_NE(boxes[0].text.find("in use by another program"), std::string::npos);
    EXPECT_FALSE(chain->IsAccessDenied(port)) << "in use is not a matter of permission";
    // Asked again, it answers again; once the other program let go, it opens.
    EXPECT_EQ(chain->Connect(), -1);
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 2);
    ::close(holder);
    EXPECT_GT(chain->Connect(), 0);
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 2);
}

// "Automatic" takes the first port that opens; the ports it passes over
// (one this user may not open, one in use) were never asked for and are
// not told about, at the start or on Connect, even when none opens.
TEST_F(EngineTest, TheAutomaticChoicePassesOverPortsThatDoNotOpenSilently)
{
    kvsim::SimDevice busy;
    ASSERT_TRUE(kvtest::LetPlainUserUse(sim.SlavePath(), false));
    ASSERT_TRUE(kvtest::LetPlainUserUse(busy.SlavePath(), true));
    fake.Attach("ttyUSB0", sim);
    fake.Attach("ttyACM0", busy);
    Build();
    chain->ui = &ui.ui();
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  auto expect = [&](bool holds, const std::string& what) {
                      if (!holds)
                          failures += what + "\n";
                  };
                  auto boxes = [&] { return ui->CountOf(kv::RecordingUiServices::Kind::MessageBox); };
                  int error = 0;
                  const int holder = kvserial::OpenExclusive(busy.SlavePath(), error);
                  expect(holder >= 0, "the busy port could not be held");
                  CMainCom::FirstTickDone = false;
                  chain->OnTimerTick();
                  expect(!chain->IsPortOpen(), "a refused port opened");
                  expect(boxes() == 0, "the start told about a refused port");
                  expect(chain->Connect() == -1, "connected to a refused or busy port");
                  expect(boxes() == 0, "Connect told about ports Automatic passed over");
                  if (holder >= 0)
                      ::close(holder);
                  return failures;
              }),
              "");
}

TEST_F(EngineTest, SendWithDelayPacesEveryByte)
{
    fake.Attach("ttyUSB0", sim);
    Build();
    ASSERT_GT(chain->Connect(), 0);
    sim.WaitForBytes(1, 2000);
    sim.ClearReceived();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(chain->Send("12345678", 8, 10), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 160ms);
    EXPECT_EQ(chain->Send("ab", 2, 0), 2);
    EXPECT_EQ(sim.WaitForBytes(10, 2000), "12345678ab");
    EXPECT_EQ(chain->SendByte('z'), 1);
    EXPECT_EQ(sim.WaitForBytes(11, 2000), "12345678abz");
}

// ---- controller commands as the device sees them ----

class CommandTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        fake.Attach("ttyUSB0", sim);
        Build();
        ASSERT_GT(chain->Connect(), 0);
        ASSERT_EQ(sim.WaitForBytes(1, 2000), "S");
        sim.ClearReceived();
    }
    // Everything the commands wrote has arrived once the device has had
    // word through the same line.
    std::string Quiet()
    {
        EXPECT_TRUE(sim.WaitForWritten());
        return sim.ReceivedText();
    }
};

TEST_F(CommandTest, CommandsNeedAnIdentifiedController)
{
    chain->StartReadoutAscii();
    chain->StartReadoutShort();
    chain->QueryDateTime();
    chain->SetDate();
    EXPECT_EQ(Quiet(), "");
    chain->ReadIdentification();   // only needs the open port
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");
}

TEST_F(CommandTest, SeriesControllerCommandsSendTheirBytes)
{
    Identify("vantor-l-50.200 V3.10");
    ASSERT_TRUE(chain->CanCommandSeries());
    EXPECT_FALSE(chain->CanReadoutValue());
    chain->StartReadoutAscii();
    chain->StartReadoutShort();
    chain->QueryDateTime();
    chain->ReadIdentification();
    EXPECT_EQ(sim.WaitForBytes(4, 2000), "rxCS");
}

TEST_F(CommandTest, ValueModelReadsOutWithCapitalR)
{
    Identify("vantor-value-24.40e V1.05");
    ASSERT_TRUE(chain->CanReadoutValue());
    chain->StartReadoutAscii();
    chain->StartReadoutShort();   // series only
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "R");
    EXPECT_EQ(Quiet(), "R");
}

TEST_F(CommandTest, QuestionsDecideDefaultAndErase)
{
    Identify("vantor-xl-36.250 V2.01");
    chain->SetToDefault();                 // unscripted: No
    chain->EraseLogData();
    EXPECT_EQ(Quiet(), "");
    const auto boxes = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Are you sure to reset the settings of the vantor?");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(boxes[1].text, "Are you sure to erase the internal logging data of the vantor-l, -xl, -xxl?");
    ui->QueueAnswer(IDYES);
    chain->SetToDefault();
    ui->QueueAnswer(IDYES);
    chain->EraseLogData();
    EXPECT_EQ(sim.WaitForBytes(2, 2000), "de");
}

TEST_F(CommandTest, ClockTextsArePacedByteByByte)
{
    Identify("vantor-m-36.120 V2.00");
    const auto sent = std::chrono::steady_clock::now();
    chain->SetDate();
    // 10 ms after one byte + 10 ms before the next, on the sending side.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 9 * 20ms);
    const std::string date = sim.WaitForBytes(9, 2000);
    ASSERT_EQ(date.size(), 9u);
    EXPECT_EQ(date[0], 'D');
    // The device's reader may be scheduled late for one byte and on time for
    // the next, so single gaps say little; the spread of all nine does.
    const auto times = sim.ReceivedWithTimes();
    ASSERT_EQ(times.size(), 9u);
    EXPECT_GE(times.back().at - times.front().at, 8 * 15ms);

    sim.ClearReceived();
    const auto t0 = std::chrono::steady_clock::now();
    chain->SetDateAndTime();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 600ms);
    const std::string both = sim.WaitForBytes(16, 2000);
    ASSERT_EQ(both.size(), 16u);
    EXPECT_EQ(both[0], 'D');
    EXPECT_EQ(both[9], 'T');
    for (std::size_t i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(both[i]))) << both;
}

TEST(ClockTextTest, DigitsOfDateAndTime)
{
    struct tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(CMainVantor::DateText(t), "D20260105");
    EXPECT_EQ(CMainVantor::TimeText(t), "T070309");
}

TEST_F(CommandTest, BusyFirmwareOrClosedPortBlocksEverything)
{
    Identify("vantor-l-50.200 V3.10");
    chain->SetBusyPath("/tmp/firmware.l");
    EXPECT_EQ(chain->IsBusy(), 1);
    EXPECT_FALSE(chain->CanCommand());
    chain->StartReadoutShort();
    chain->ReadIdentification();
    chain->GetDeviceIdent().Reset();
    chain->RequestIdentification();   // not while an update is busy
    chain->RequestParameterRead(1);
    EXPECT_EQ(chain->GetParameterReadRequest(), 0);
    EXPECT_EQ(Quiet(), "");

    chain->SetBusyPath("");
    chain->ClosePort();
    Identify("vantor-l-50.200 V3.10");
    chain->StartReadoutShort();
    EXPECT_EQ(chain->SendChar('a'), 0);
    EXPECT_EQ(chain->SendBlock("ab", 2, 0), 0);
    EXPECT_EQ(Quiet(), "");
}

TEST_F(CommandTest, SendsAreEchoedWhenTheEchoIsOn)
{
    Identify("vantor-l-50.200 V3.10");
    chain->StartReadoutShort();
    EXPECT_EQ(host.terminal, "");
    host.echo = true;
    chain->StartReadoutShort();
    EXPECT_EQ(chain->SendChar('\r'), 1);
    EXPECT_EQ(chain->SendBlock("exit\r", 5, 0), 5);
    EXPECT_EQ(host.terminal, "<x><CR>\r<exit\r>");
    EXPECT_EQ(sim.WaitForBytes(8, 2000), "xx\rexit\r");
}

TEST(FirmUpdTest, EchoOfSentBytes)
{
    const std::pair<unsigned char, const char*> cases[] = {
        {'A', "<A>"}, {' ', "< >"}, {'\r', "<CR>\r"}, {'\n', "<LF>\n"}, {0, "<NUL>"},
        {7, "<BEL>"}, {27, "<ESC>"}, {28, "<28>"}, {31, "<31>"}, {0xFF, "<\xC3\xBF>"}, {0xB0, "<\xC2\xB0>"},
    };
    for (const auto& [byte, text] : cases)
        EXPECT_EQ(CMainFirmUpd::EchoOfByte(byte), text) << int(byte);
}

TEST_F(CommandTest, CommentLinesIdentifyAndArmParameterReads)
{
    host.parameterDocOpen = true;
    const int before = host.Count(WM_DEVICE_VIEW_REFRESH);
    Identify("vantor-l-50.200 V3.10");
    EXPECT_GT(host.Count(WM_DEVICE_VIEW_REFRESH), before);
    EXPECT_EQ(chain->GetParameterReadRequest(), 1);
    const std::string shortLine = "* Output = SHORT";
    EXPECT_EQ(chain->OnDeviceMessage(shortLine.c_str(), -1), 2);
    const std::string suppressed = "* suppressed lines = 12";
    EXPECT_EQ(chain->OnDeviceMessage(suppressed.c_str(), -1), 3);
    EXPECT_EQ(chain->OnLine("no comment", -1), 0);

    // A new time base ends pack 1's recording (keeping an empty one) and goes to it.
    EXPECT_EQ(chain->OnLine("* Timebase = 500ms", -1), 1);
    ASSERT_EQ(chain->closedPacks.size(), 1u);
    EXPECT_EQ(chain->closedPacks[0], std::make_pair(0, 1));
    EXPECT_DOUBLE_EQ(chain->appliedTimebase, 0.5);

    // Lines that do not come from the port identify nothing.
    chain->live = false;
    chain->GetDeviceIdent().Reset();
    EXPECT_EQ(chain->OnDeviceMessage("* vantor-m-36.120 V2.00", -1), -1);
    EXPECT_FALSE(chain->GetDeviceIdent().IsVantorSeries());
}

// A send that finds the adapter gone closes the port as an unplug would; the
// identification request also beeps the error sound.
TEST_F(EngineTest, SendsToALostPortCloseIt)
{
    fake.Attach("ttyUSB0", sim);
    Build();
    ASSERT_GT(chain->Connect(), 0);
    ASSERT_EQ(sim.WaitForBytes(1, 2000), "S");
    int changes = host.Count(WM_CONNECTION_CHANGED);
    sim.HangUp();
    EXPECT_EQ(chain->SendChar('r'), 0);
    EXPECT_FALSE(chain->IsPortOpen());
    EXPECT_EQ(host.Count(WM_CONNECTION_CHANGED), changes + 1);
    EXPECT_EQ(chain->GetWriteErrors(), 1);
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 0);   // beep setting off

    kvsim::SimDevice second;
    ASSERT_EQ(chain->OpenPort(second.SlavePath().c_str()), 1);
    ASSERT_EQ(second.WaitForBytes(1, 2000), "S");
    changes = host.Count(WM_CONNECTION_CHANGED);
    second.HangUp();
    chain->GetDeviceIdent().Reset();
    chain->RequestIdentification();
    EXPECT_FALSE(chain->IsPortOpen());
    EXPECT_EQ(host.Count(WM_CONNECTION_CHANGED), changes + 1);
    const auto beeps = ui->EventsOf(kv::RecordingUiServices::Kind::Beep);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
}

TEST_F(CommandTest, SendsMarkTransmitActivity)
{
    TxActivityFlag = false;
    EXPECT_EQ(chain->SendBlock("exit\r", 5, 0), 5);
    EXPECT_TRUE(TxActivityFlag);
    TxActivityFlag = false;
    EXPECT_EQ(chain->SendChar('S'), 1);
    EXPECT_TRUE(TxActivityFlag);
    TxActivityFlag = false;
    chain->ClosePort();
    EXPECT_EQ(chain->SendBlock("exit\r", 5, 0), 0);   // nothing sent, no activity
    EXPECT_FALSE(TxActivityFlag);
}

TEST_F(EngineTest, ReadByteTakesSingleBytesAndNoticesALostPort)
{
    fake.Attach("ttyUSB0", sim);
    Build();
    ASSERT_GT(chain->Connect(), 0);
    sim.Send("Q");
    // Waited for without running the window's messages: the tick that the
    // byte's wake-up posts would read it into the line ring first.
    const auto arrived = std::chrono::steady_clock::now() + 10s;
    while (chain->GetBytesAvailable() != 1 && std::chrono::steady_clock::now() < arrived)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(chain->ReadByte(), 'Q');
    EXPECT_EQ(chain->ReadByte(), 0);   // nothing queued
    sim.HangUp();
    // Until the hang-up shows on this side, an empty port still reads as 0.
    int r = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((r = chain->ReadByte()) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_NE(r & 0xFF00, 0);
    EXPECT_FALSE(chain->IsPortOpen());
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
}

} // namespace

namespace {

TEST(MainTimerTest, StartRestartAndStopTimerOne)
{
    CWnd window;
    CMainTimer timer(25);
    EXPECT_FALSE(timer.IsTimerSet());
    EXPECT_EQ(timer.Stop(&window), 1);   // nothing set: only stores the window
    EXPECT_EQ(timer.GetTimerWindow(), &window);
    EXPECT_EQ(timer.Start(&window, 100), 0);
    EXPECT_TRUE(timer.IsTimerSet());
    EXPECT_TRUE(window.HasTimer(1));
    timer.Restart(&window);   // the stored interval, 25 ms
    int ticks = 0;
    window.OnMessage(WM_TIMER, [&](WPARAM id, LPARAM) {
        ticks += id == 1;
        return LRESULT(0);
    });
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return ticks >= 2; }, 1000));
    timer.StopTimer(&window);
    EXPECT_FALSE(timer.IsTimerSet());
    EXPECT_FALSE(window.HasTimer(1));
}

} // namespace
