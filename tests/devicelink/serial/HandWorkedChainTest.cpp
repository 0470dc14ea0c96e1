// Sessions of the whole engine chain worked out by hand: a simulated device on
// a pseudo-terminal, the online engine's own tick driven by the frame's
// WM_TIMER, and a host and UI services that record, in one ordered log, what
// the documents are told and when the program beeps.
#include "ComPortListMonitor.h"
#include "DeviceIdent.h"
#include "EngineHost.h"
#include "FakeSystem.h"
#include "FirmwareChain.h"
#include "MainAkku.h"
#include "PackGlobals.h"
#include "SerComm.h"
#include "SimDevice.h"
#include "TestSupport.h"
#include "VantorCmt.h"

#include "Profile.h"
#include "UiServices.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using Log = std::vector<std::string>;

// Beeps go into the shared log next to the broadcasts; a question can run a
// hook before it is answered (the world may change while it is open).
class LoggingUi : public kv::RecordingUiServices
{
public:
    explicit LoggingUi(Log& log) : m_log(log) {}
    void MessageBeep(UINT type) override
    {
        m_log.push_back("beep " + std::to_string(type));
        RecordingUiServices::MessageBeep(type);
    }
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        if (onQuestion)
            onQuestion();
        return RecordingUiServices::MessageBox(text, caption, type);
    }
    std::function<void()> onQuestion;

private:
    Log& m_log;
};

struct Host : CEngineHost
{
    explicit Host(Log& log) : m_log(log) {}
    void BroadcastToDocuments(UINT message, LPARAM lParam) override
    {
        m_log.push_back(std::to_string(message) + (lParam ? "/" + std::to_string(lParam) : std::string()));
    }
    void EchoTerminal(const std::string& text) override { terminal += text; }
    void EchoList(const std::string& text) override { list.push_back(text); }
    bool IsEchoOn() override { return echo; }
    bool IsParameterDocumentOpen() override { return parameterDocumentOpen; }
    void OnUpdateStatus(const std::string& text) override { status.push_back(text); }

    std::vector<std::string> status;
    std::string terminal;
    std::vector<std::string> list;
    bool echo = false;
    bool parameterDocumentOpen = false;

private:
    Log& m_log;
};

// The online engine with the firmware update installed on it, as the frame has them.
class Engine : public CMainAkku, public CMainFirmUpd
{
public:
    // Both have these; the engine's forms ask the installed update.
    using CMainAkku::IsBusy;
    using CMainAkku::SendBlock;
    using CMainAkku::SendChar;

    Engine() : CMainFirmUpd(static_cast<CMainAkku&>(*this)) {}
    void SetBusyPath(const std::string& path) { m_firmwarePath = path; }
    void SetImage(const void* image) { m_image.reset(image ? new unsigned char[1]{} : nullptr); }
    void ShowReport(const std::string& text) override { reports.push_back(text); }
    std::vector<std::string> reports;
};

// The frame: every WM_TIMER runs what the frame's timer handler runs.
class Frame : public CWnd
{
public:
    explicit Frame(Engine& engine) : m_engine(engine) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            timerIds.push_back(wParam);
            timerTimes.push_back(Clock::now());
            m_engine.OnTimer();
        } else if (message == WM_USER + 1) {
            portNotes.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        }
        return 0;
    }
    std::vector<WPARAM> timerIds;
    std::vector<Clock::time_point> timerTimes;
    std::vector<std::pair<int, int>> portNotes;

private:
    Engine& m_engine;
};

const std::string kBroadcastConnection = "1025";
const std::string kBroadcastIdentity = "32769";
const std::string kBeepAsterisk = "beep 64";
const std::string kBeepHand = "beep 16";

class HandWorkedChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousUi = kv::SetUiServices(&ui);
        WriteProfileString("CommPort", "CommPort", "auto");
        WriteProfileString("CommPort", "ComSetup", "");
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 1);
        WriteProfileInt("Presets", "Timer", 1000);
        LiveLineFlag = 0;
        ASSERT_TRUE(sim.IsValid());
    }
    void TearDown() override
    {
        if (engine) {
            engine->Stop(frame.get());
            engine->GetPortList().UnregisterWindow(frame.get());
        }
        engine.reset();
        frame.reset();
        kv::SetUiServices(m_previousUi);
        WriteProfileInt("Presets", "Timer", 10);
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        WriteProfileString("CommPort", "CommPort", "auto");
        CMainCom::FirstTickDone = true;
    }
    // Builds the chain as the frame does; the port list reads the fake tree.
    void Build()
    {
        engine = std::make_unique<Engine>();
        engine->SetEngineHost(&host);
        engine->GetPortList().SetRoots(fake.sys.string(), fake.dev.string());
        auto injected = std::make_unique<CInjectedPortMonitor>();
        monitor = injected.get();
        engine->SetPortMonitor(std::move(injected));
        frame = std::make_unique<Frame>(*engine);
        engine->GetPortList().RegisterWindow(frame.get());
    }
    // Started with the first tick's connection behind it: the test connects.
    void BuildStarted()
    {
        Build();
        CMainCom::FirstTickDone = true;
        ASSERT_EQ(engine->Start(frame.get(), 60000), 0);
    }
    template <class Pred>
    bool Pump(Pred pred, int timeoutMs = 4000)
    {
        return kv::ProcessMessagesUntil(pred, timeoutMs);
    }
    // What the device got after a command that should have sent nothing:
    // everything written before has arrived once the device has had word
    // through the same line.
    std::string Quiet(kvsim::SimDevice& device)
    {
        EXPECT_TRUE(device.WaitForWritten());
        return device.ReceivedText();
    }
    // A controller on the port, identified by its answer to 'S'.
    void ConnectController(const std::string& banner)
    {
        sim.SetResponder([banner](unsigned char b) { return b == 'S' ? "* " + banner + "\r\n" : std::string(); });
        fake.Attach("ttyUSB0", sim);
        BuildStarted();
        ASSERT_EQ(engine->Connect(), 3);
        ASSERT_TRUE(Pump([&] { return engine->GetDeviceIdent().GetTypeCode() >= 11; }));
        sim.SetResponder(nullptr);
        ASSERT_EQ(sim.ReceivedText(), "S");
        sim.ClearReceived();
        log.clear();
        host.terminal.clear();
        ui.Clear();
    }

    Log log;
    LoggingUi ui{log};
    Host host{log};
    kvsim::SimDevice sim;
    FakeSystem fake{std::string("hw-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Frame> frame;
    CInjectedPortMonitor* monitor = nullptr;
    kv::UiServices* m_previousUi = nullptr;
};

// ---- start, first tick and the automatic connection ----

TEST_F(HandWorkedChain, StartFirstTickConnectsAndIdentifiesThenTicksAtTheConfiguredInterval)
{
    {
        CFirmwareChain bare;   // the connection layer's own interval
        EXPECT_EQ(bare.GetInterval(), 10);
    }
    sim.SetResponder([](unsigned char b) { return b == 'S' ? std::string("* vantor-l-50.200 V3.10\r\n") : ""; });
    fake.Attach("ttyUSB0", sim);
    Build();
    EXPECT_EQ(engine->GetInterval(), 1000);   // "Presets"/"Timer"
    CMainCom::FirstTickDone = false;
    const auto started = Clock::now();
    ASSERT_EQ(engine->Start(frame.get(), 100), 0);
    EXPECT_TRUE(frame->HasTimer(1));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(engine->IsPortOpen());

    // Timer 1 at 100 ms brings the first tick, which connects: ttyACM0 and
    // ttyS1 come first in the list but have no device node; ttyUSB0 opens.
    ASSERT_TRUE(Pump([&] { return !frame->timerIds.empty(); }));
    EXPECT_EQ(frame->timerIds[0], 1u);
    EXPECT_GE(frame->timerTimes[0] - started, 90ms);
    EXPECT_TRUE(CMainCom::FirstTickDone);
    ASSERT_TRUE(engine->IsPortOpen());
    EXPECT_EQ(std::string(engine->GetPortName()), fake.Dev("ttyUSB0"));
    EXPECT_TRUE(engine->GetPortList().FindPortAny(fake.Dev("ttyUSB0"))->IsConnected());
    EXPECT_EQ(engine->GetInterval(), 1000);
    EXPECT_TRUE(frame->HasTimer(1));
    const Log connected = {kBroadcastIdentity, kBroadcastConnection, kBeepAsterisk};
    EXPECT_EQ(Log(log.begin(), log.begin() + std::min<std::size_t>(3, log.size())), connected);
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");

    // The answer wakes the tick through the port's event thread; the banner
    // identifies the controller: once by the record, once by its device object.
    ASSERT_TRUE(Pump([&] { return engine->GetDeviceIdent().IsVantorSeries(); }));
    Log identified = connected;
    identified.push_back(kBroadcastIdentity);
    identified.push_back(kBroadcastIdentity);
    EXPECT_EQ(log, identified);
    EXPECT_EQ(host.terminal, "* vantor-l-50.200 V3.10\r\n");
    ASSERT_FALSE(host.list.empty());
    EXPECT_EQ(host.list.back(), "* vantor-l-50.200 V3.10");
    EXPECT_EQ(sim.ReceivedText(), "S");   // known now: not asked again

    // Restarted at 1000 ms: the next tick of timer 1 is a second later (the
    // event thread's wake-ups carry id 0).
    ASSERT_TRUE(Pump([&] {
        int ones = 0;
        for (WPARAM id : frame->timerIds)
            ones += id == 1;
        return ones >= 2;
    }, 5000));
    std::vector<Clock::time_point> ones;
    for (std::size_t i = 0; i < frame->timerIds.size(); ++i) {
        EXPECT_LE(frame->timerIds[i], 1u);
        if (frame->timerIds[i] == 1)
            ones.push_back(frame->timerTimes[i]);
    }
    EXPECT_GE(ones[1] - ones[0], 900ms);
    EXPECT_EQ(engine->Stop(frame.get()), 1);
    EXPECT_FALSE(frame->HasTimer(1));
}

TEST_F(HandWorkedChain, AutomaticConnectionTakesTheFirstPortOfTheListThatOpens)
{
    kvsim::SimDevice acm;
    fake.Attach("ttyACM0", acm);
    fake.Attach("ttyUSB0", sim);
    BuildStarted();
    // List order: ttyACM0 (1), ttyS1 (2), ttyUSB0 (3).
    EXPECT_EQ(engine->Connect(), 1);
    EXPECT_EQ(acm.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(Quiet(sim), "");
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection, kBeepAsterisk}));

    // Connecting again closes first (told and beeped), then asks again: the
    // identity was cleared even though the device had been identified.
    const std::string banner = "* vantor-l-50.200 V3.10";
    LiveLineFlag = 1;
    engine->OnDeviceMessage(banner.c_str(), static_cast<int>(banner.size()));
    LiveLineFlag = 0;
    ASSERT_TRUE(engine->GetDeviceIdent().IsVantorSeries());
    log.clear();
    acm.ClearReceived();
    // ttyACM0 held by someone else: the list goes on past ttyS1 (no node) to ttyUSB0.
    EXPECT_EQ(engine->ClosePort(), 1);
    CSerComm other;
    ASSERT_EQ(other.Open(fake.Dev("ttyACM0").c_str()), 1);
    log.clear();
    EXPECT_EQ(engine->Connect(), 3);
    EXPECT_FALSE(engine->GetDeviceIdent().IsVantorSeries());
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection, kBeepAsterisk}));
    log.clear();
    EXPECT_EQ(engine->Connect(), 3);
    EXPECT_EQ(log, (Log{kBroadcastConnection, kBeepAsterisk, kBroadcastIdentity, kBroadcastConnection,
                        kBeepAsterisk}));
    EXPECT_EQ(sim.WaitForBytes(2, 2000), "SS");
    other.Close();
    EXPECT_EQ(Quiet(acm), "");
}

TEST_F(HandWorkedChain, FailedConnectionsAreToldButNeitherBeepNorAsk)
{
    kvsim::SimDevice acm;
    fake.Attach("ttyACM0", acm);
    fake.Attach("ttyUSB0", sim);
    // The configured port has no device node: the others are not tried.
    WriteProfileString("CommPort", "CommPort", fake.Dev("ttyS1"));
    BuildStarted();
    EXPECT_EQ(engine->Connect(), -1);
    EXPECT_FALSE(engine->IsPortOpen());
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection}));
    EXPECT_EQ(Quiet(sim), "");
    EXPECT_EQ(acm.ReceivedText(), "");

    // No port at all beyond "Automatic".
    WriteProfileString("CommPort", "CommPort", "auto");
    engine.reset();
    BuildStarted();
    engine->GetPortList().SetRoots("/nonexistent-sys", "/nonexistent-dev");
    log.clear();
    EXPECT_EQ(engine->Connect(), -1);
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection}));
    // A failed open tells nobody; closing with nothing open neither.
    log.clear();
    EXPECT_EQ(engine->OpenPort(fake.Dev("ttyS1").c_str()), 0);
    EXPECT_EQ(engine->ClosePort(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sim.ReceivedText(), "");
}

// ---- plug and unplug ----

TEST_F(HandWorkedChain, PlugAndUnplugSequence)
{
    BuildStarted();
    EXPECT_EQ(engine->Connect(), -1);   // nothing attached yet
    log.clear();

    const CPortChange usbTty{DBT_DEVTYP_PORT, fake.Dev("ttyUSB0"), 0, 0};
    const CPortChange adapter{DBT_DEVTYP_DEVICEINTERFACE, fake.UsbPath("usb1/1-1"), 0x0403, 0x6001};
    const CPortChange foreign{DBT_DEVTYP_DEVICEINTERFACE, fake.UsbPath("usb1/1-2"), 0x2341, 0x0043};

    // 1. The tty arrives: automatic configuration opens it.
    fake.Attach("ttyUSB0", sim);
    monitor->Inject(DBT_DEVICEARRIVAL, usbTty);
    ASSERT_TRUE(engine->IsPortOpen());
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection, kBeepAsterisk}));
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");
    // 2. Its USB device reported while the port is open: only the pages hear.
    monitor->Inject(DBT_DEVICEARRIVAL, adapter);
    // 3. Another tty arrives and goes while open: the pages hear, the port stays.
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyS1"), 0, 0});
    monitor->Inject(DBT_DEVICEREMOVECOMPLETE, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyS1"), 0, 0});
    // 4. A USB device of another maker: its arrival is ignored; any USB
    //    removal while a port is open is told to the pages.
    monitor->Inject(DBT_DEVICEARRIVAL, foreign);
    monitor->Inject(DBT_DEVICEREMOVECOMPLETE, foreign);
    EXPECT_TRUE(engine->IsPortOpen());
    EXPECT_EQ(log.size(), 3u);
    // 5. The open port's tty goes: closed, told, beeped.
    monitor->Inject(DBT_DEVICEREMOVECOMPLETE, usbTty);
    EXPECT_FALSE(engine->IsPortOpen());
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection, kBeepAsterisk, kBroadcastConnection,
                        kBeepAsterisk}));
    // 6. The adapter's USB device goes while closed: the pages hear.
    monitor->Inject(DBT_DEVICEREMOVECOMPLETE, adapter);
    EXPECT_EQ(log.size(), 5u);

    const std::vector<std::pair<int, int>> notes = {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}};
    // A note of the test's own, posted behind what the injections posted:
    // once it is in, the notes before it are all there are.
    const std::pair<int, int> marker{-1, -1};
    frame->PostMessage(WM_USER + 1, WPARAM(-1), LPARAM(-1));
    auto& got = frame->portNotes;
    ASSERT_TRUE(Pump([&] { return std::find(got.begin(), got.end(), marker) != got.end(); }));
    got.erase(std::find(got.begin(), got.end(), marker));
    EXPECT_EQ(got, notes);
}

TEST_F(HandWorkedChain, DeviceGoneDuringTheTicksThenPluggedAgain)
{
    fake.Attach("ttyUSB0", sim);
    BuildStarted();
    ASSERT_EQ(engine->Connect(), 3);
    ASSERT_EQ(sim.WaitForBytes(1, 2000), "S");
    log.clear();
    // The other end goes: the event thread wakes a tick, whose read finds the
    // port gone; it is closed as an unplug closes it, without a message.
    sim.HangUp();
    ASSERT_TRUE(Pump([&] { return !engine->IsPortOpen(); }));
    EXPECT_EQ(log, (Log{kBroadcastConnection, kBeepAsterisk}));
    EXPECT_TRUE(Pump([&] { return !frame->portNotes.empty(); }));
    EXPECT_EQ(frame->portNotes.front(), std::make_pair(0, 0));
    EXPECT_EQ(ui.CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
    EXPECT_TRUE(engine->reports.empty());

    // A new device on the same node: its arrival opens it and asks again.
    kvsim::SimDevice again;
    fake.Attach("ttyUSB0", again);
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyUSB0"), 0, 0});
    ASSERT_TRUE(engine->IsPortOpen());
    EXPECT_EQ(again.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(log, (Log{kBroadcastConnection, kBeepAsterisk, kBroadcastIdentity, kBroadcastConnection,
                        kBeepAsterisk}));
}

TEST_F(HandWorkedChain, ConfiguredPortOpensOnlyWhenItArrives)
{
    WriteProfileString("CommPort", "CommPort", fake.Dev("ttyUSB0"));
    kvsim::SimDevice acm;
    BuildStarted();
    fake.Attach("ttyACM0", acm);
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyACM0"), 0, 0});
    EXPECT_FALSE(engine->IsPortOpen());
    EXPECT_TRUE(log.empty());
    fake.Attach("ttyUSB0", sim);
    monitor->Inject(DBT_DEVICEARRIVAL, CPortChange{DBT_DEVTYP_PORT, fake.Dev("ttyUSB0"), 0, 0});
    ASSERT_TRUE(engine->IsPortOpen());
    EXPECT_EQ(std::string(engine->GetPortName()), fake.Dev("ttyUSB0"));
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(acm.ReceivedText(), "");
}

// ---- controller commands ----

TEST_F(HandWorkedChain, SeriesControllerCommandsAndTheirEchoes)
{
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    ConnectController("vantor-l-50.200 V3.10");
    host.echo = true;
    engine->StartReadoutAscii();
    engine->StartReadoutShort();
    engine->QueryDateTime();
    engine->ReadIdentification();
    EXPECT_EQ(sim.WaitForBytes(4, 2000), "rxCS");
    EXPECT_EQ(host.terminal, "<r><x><C><S>");

    // Questions: No is the default; Yes sends.
    host.terminal.clear();
    sim.ClearReceived();
    engine->SetToDefault();
    engine->EraseLogData();
    EXPECT_EQ(Quiet(sim), "");
    auto boxes = ui.EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    const UINT question = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    EXPECT_EQ(boxes[0].text, "Are you sure to reset the settings of the vantor?");
    EXPECT_EQ(boxes[0].type, question);
    EXPECT_EQ(boxes[1].text, "Are you sure to erase the internal logging data of the vantor-l, -xl, -xxl?");
    EXPECT_EQ(boxes[1].type, question);
    EXPECT_EQ(boxes[0].answer, IDNO);
    ui.QueueAnswer(IDYES);
    engine->SetToDefault();
    ui.QueueAnswer(IDYES);
    engine->EraseLogData();
    EXPECT_EQ(sim.WaitForBytes(2, 2000), "de");
    EXPECT_EQ(host.terminal, "<d><e>");
    EXPECT_EQ(ui.CountOf(kv::RecordingUiServices::Kind::Beep), 0);
}

TEST_F(HandWorkedChain, QuestionsRecheckTheirGuardAfterYes)
{
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    ConnectController("vantor-xl-36.250 V2.01");
    host.echo = true;
    // An update starts while the default question is open: beep, nothing sent.
    ui.onQuestion = [&] { engine->SetBusyPath("/tmp/fw.xl"); };
    ui.QueueAnswer(IDYES);
    engine->SetToDefault();
    EXPECT_EQ(Quiet(sim), "");
    EXPECT_EQ(log, (Log{kBeepHand}));
    // Erasing cannot be undone: the erase question checks again as well.
    engine->SetBusyPath("");
    ui.QueueAnswer(IDYES);
    engine->EraseLogData();
    EXPECT_EQ(Quiet(sim), "");
    EXPECT_EQ(log, (Log{kBeepHand, kBeepHand}));
    // The port closed while the question is open: beep too.
    engine->SetBusyPath("");
    sim.ClearReceived();
    ui.onQuestion = [&] { engine->ClosePort(); };
    ui.QueueAnswer(IDYES);
    engine->SetToDefault();
    EXPECT_EQ(Quiet(sim), "");
    EXPECT_EQ(log, (Log{kBeepHand, kBeepHand, kBroadcastConnection, kBeepHand}));
}

TEST_F(HandWorkedChain, GuardsOfEveryCommand)
{
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    ConnectController("vantor-value-24.40e V1.05");
    host.echo = true;
    auto all = [&] {
        engine->StartReadoutAscii();
        engine->StartReadoutShort();
        engine->SetToDefault();
        engine->EraseLogData();
        engine->SetDateAndTime();
        engine->SetDate();
        engine->SetTime();
        engine->QueryDateTime();
        engine->ReadIdentification();
    };
    // The value model: readout with 'R' and the identification request only.
    all();
    EXPECT_EQ(sim.WaitForBytes(2, 2000), "RS");
    EXPECT_EQ(Quiet(sim), "RS");
    EXPECT_EQ(host.terminal, "<R><S>");
    EXPECT_EQ(ui.CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);

    // No model identified: only the identification request.
    sim.ClearReceived();
    engine->GetDeviceIdent().Reset();
    all();
    EXPECT_EQ(sim.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(Quiet(sim), "S");

    // A firmware update busy: nothing, not even the automatic request.
    sim.ClearReceived();
    const std::string banner = "* vantor-m-36.120 V2.00";
    LiveLineFlag = 1;
    engine->OnDeviceMessage(banner.c_str(), static_cast<int>(banner.size()));
    LiveLineFlag = 0;
    ASSERT_TRUE(engine->CanCommandSeries());
    engine->SetBusyPath("/tmp/fw.m");
    EXPECT_FALSE(engine->CanCommand());
    all();
    engine->GetDeviceIdent().Reset();
    engine->RequestIdentification();
    EXPECT_EQ(Quiet(sim), "");

    // The port closed: nothing, and no question is asked.
    engine->SetBusyPath("");
    LiveLineFlag = 1;
    engine->OnDeviceMessage(banner.c_str(), static_cast<int>(banner.size()));
    LiveLineFlag = 0;
    engine->ClosePort();
    all();
    EXPECT_EQ(Quiet(sim), "");
    EXPECT_EQ(ui.CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
    EXPECT_EQ(host.terminal, "<R><S><S>");
    EXPECT_EQ(engine->GetWriteErrors(), 0);
}

// A local time's date and time digits, as the clock commands send them.
std::pair<std::string, std::string> ClockNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "D%Y%m%d", &local);
    std::strftime(time, sizeof time, "T%H%M%S", &local);
    return {date, time};
}

TEST_F(HandWorkedChain, ClockCommandsArePacedAndEchoed)
{
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    ConnectController("vantor-m-36.120 V2.00");
    host.echo = true;

    auto before = ClockNow();
    auto t0 = Clock::now();
    engine->SetDate();   // 9 bytes, 10 ms before and after each
    EXPECT_GE(Clock::now() - t0, 180ms);
    auto after = ClockNow();
    std::string date = sim.WaitForBytes(9, 2000);
    EXPECT_TRUE(date == before.first || date == after.first) << date;
    EXPECT_EQ(host.terminal, "<" + date + ">");

    sim.ClearReceived();
    host.terminal.clear();
    before = ClockNow();
    t0 = Clock::now();
    engine->SetTime();   // 7 bytes
    EXPECT_GE(Clock::now() - t0, 140ms);
    after = ClockNow();
    std::string time = sim.WaitForBytes(7, 2000);
    EXPECT_EQ(time.size(), 7u);
    EXPECT_TRUE(time >= before.second && time <= after.second) << time;
    EXPECT_EQ(host.terminal, "<" + time + ">");

    // Date and time: 100 ms, date, 100 ms, time, 100 ms.
    sim.ClearReceived();
    host.terminal.clear();
    t0 = Clock::now();
    engine->SetDateAndTime();
    EXPECT_GE(Clock::now() - t0, 620ms);
    const std::string both = sim.WaitForBytes(16, 2000);
    ASSERT_EQ(both.size(), 16u);
    EXPECT_EQ(host.terminal, "<" + both.substr(0, 9) + "><" + both.substr(9) + ">");
    // Over the whole run the device saw 400 ms from the first to the last
    // byte; its reader may be late for the first one, so allow for that.
    const auto times = sim.ReceivedWithTimes();
    ASSERT_EQ(times.size(), 16u);
    EXPECT_GE(times.back().at - times.front().at, 300ms);
}

// ---- the firmware dialog's two buttons ----

TEST_F(HandWorkedChain, FirmwareDialogProceedAndClose)
{
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    BuildStarted();
    // Closed port: Next connects as Connect does; with no port to open, the
    // error sound, "Not Connected" and a box that says why; no go.
    EXPECT_EQ(engine->OnProceed(1), 0);
    EXPECT_FALSE(engine->IsGoSet());
    EXPECT_FALSE(engine->IsPortOpen());
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastConnection, kBeepHand}));
    EXPECT_EQ(host.status, (std::vector<std::string>{"Not Connected"}));
    const auto boxes = ui.EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not Connected\n\nNo serial port could be opened.\nConnect the device to the PC, then "
                             "click \"Next\" again.");

    fake.Attach("ttyUSB0", sim);
    ASSERT_EQ(engine->Connect(), 3);
    log.clear();
    host.status.clear();
    EXPECT_EQ(engine->OnProceed(0), 0);
    EXPECT_FALSE(engine->IsGoSet());
    EXPECT_EQ(engine->OnProceed(1), 0);
    EXPECT_TRUE(engine->IsGoSet());
    EXPECT_EQ(host.status, (std::vector<std::string>{"waiting", "waiting"}));
    EXPECT_TRUE(log.empty());

    // Close: the image goes, a requested parameter read is cancelled.
    static const char image[] = "image";
    engine->SetImage(image);
    EXPECT_EQ(engine->IsBusy(), 1);
    host.parameterDocumentOpen = false;
    engine->SetImage(nullptr);
    engine->RequestParameterRead(1);
    ASSERT_EQ(engine->GetParameterReadRequest(), 1);
    engine->SetImage(image);
    EXPECT_EQ(engine->Cancel(), 0);
    EXPECT_TRUE(engine->IsCloseRequested());
    EXPECT_EQ(engine->GetLoadedImage(), nullptr);
    EXPECT_EQ(engine->GetParameterReadRequest(), 0);
    EXPECT_EQ(engine->IsBusy(), 0);
}

// ---- the sends' echoes ----

// The terminal form of one sent byte, as the output pane shows it.
std::string EchoFor(unsigned char b)
{
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT",
                                        "LF",  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3",
                                        "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC"};
    if (b == '\r')
        return "<CR>\r";
    if (b == '\n')
        return "<LF>\n";
    if (b < 28)
        return std::string("<") + names[b] + ">";
    if (b < 32)
        return "<" + std::to_string(b) + ">";
    if (b < 0x80)
        return std::string("<") + static_cast<char>(b) + ">";
    // The character of the same code, in the host's UTF-8 (as the received
    // bytes are shown).
    return std::string("<") + static_cast<char>(0xC0 | (b >> 6)) + static_cast<char>(0x80 | (b & 0x3F)) + ">";
}

TEST_F(HandWorkedChain, EveryByteSentIsEchoedInItsTerminalForm)
{
    fake.Attach("ttyUSB0", sim);
    BuildStarted();
    host.echo = true;
    ASSERT_EQ(engine->Connect(), 3);
    ASSERT_EQ(sim.WaitForBytes(1, 2000), "S");
    EXPECT_EQ(host.terminal, "");   // the identification request has no echo
    sim.ClearReceived();
    std::string expected, bytes;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(engine->SendChar(b), 1) << b;
        expected += EchoFor(static_cast<unsigned char>(b));
        bytes += static_cast<char>(b);
    }
    EXPECT_EQ(engine->SendChar(0x141), 1);   // the low 8 bits
    expected += "<A>";
    bytes += 'A';
    EXPECT_EQ(host.terminal, expected);
    EXPECT_EQ(sim.WaitForBytes(bytes.size(), 3000), bytes);

    host.terminal.clear();
    sim.ClearReceived();
    EXPECT_EQ(engine->SendBlock("exit\r", 5, 0), 5);
    EXPECT_EQ(engine->SendBlock("", 0, 0), 0);   // no echo, and no write error
    EXPECT_EQ(host.terminal, "<exit\r>");
    host.terminal.clear();
    EXPECT_EQ(engine->SendBlock("\xB0" "C", 2, 0), 2);
    EXPECT_EQ(host.terminal, "<\xC2\xB0" "C>");
    host.terminal = "<exit\r>";
    host.echo = false;
    EXPECT_EQ(engine->SendChar('q'), 1);
    EXPECT_EQ(engine->SendBlock("SetDefault\r", 11, 0), 11);
    EXPECT_EQ(host.terminal, "<exit\r>");
    host.echo = true;
    engine->SetBusyPath("/tmp/fw.l");   // an update's own traffic is not echoed here
    EXPECT_EQ(engine->SendChar('w'), 1);
    EXPECT_EQ(engine->SendBlock("ab", 2, 0), 2);
    EXPECT_EQ(host.terminal, "<exit\r>");
    EXPECT_EQ(sim.WaitForBytes(22, 2000), "exit\r\xB0" "CqSetDefault\rwab");
    engine->SetBusyPath("");
    engine->ClosePort();
    EXPECT_EQ(engine->SendChar('z'), 0);
    EXPECT_EQ(engine->SendBlock("z", 1, 0), 0);
    EXPECT_EQ(host.terminal, "<exit\r>");
    EXPECT_EQ(engine->GetWriteErrors(), 0);
}

// ---- comment lines ----

struct ParserState
{
    int dil, output;
    double timebase, timebaseSet;
    int setToDefault, currentbase, cellcount, suppressed;
    bool operator==(const ParserState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ParserState& s)
{
    return os << "{dil " << s.dil << ", out " << s.output << ", tb " << s.timebase << ", tbs " << s.timebaseSet
              << ", def " << s.setToDefault << ", cb " << s.currentbase << ", cc " << s.cellcount << ", sl "
              << s.suppressed << "}";
}

ParserState StateOf(CVantorCmtParsers& p)
{
    return {p.dilSwitch.GetIntValue(),   p.output.GetIntValue(),   p.timebase.GetSeconds(),
            p.timebaseSet.GetSeconds(),  p.ctrlSetToDefault.GetIntValue(), p.currentbase.GetIntValue(),
            p.cellcount.GetIntValue(),   p.suppressedLines.GetIntValue()};
}

TEST_F(HandWorkedChain, CommentLinesInDispatchOrder)
{
    BuildStarted();
    host.parameterDocumentOpen = true;
    CVantorCmtParsers& p = engine->GetParsers();
    p.ResetParsersExcept(nullptr);
    struct Case
    {
        const char* line;
        int live;
        int result;
        ParserState after;
    };
    // Worked through the parser order and the dependency resets, line by line.
    const Case cases[] = {
        {"* DIL switch = 5", 1, 1, {5, -1, 0, 0, 0, 0, 0, 0}},
        {"* Output = SHORT", 1, 2, {5, 1, 0, 0, 0, 0, 0, 0}},
        {"* Timebase = 500ms", 1, 1, {5, 1, 0.5, 0, 0, 0, 0, 0}},
        {"* Currentbase = 100mA/bit", 1, 1, {5, 1, 0.5, 0, 0, 100, 0, 0}},
        {"* cellcount = 6", 1, 1, {5, 1, 0.5, 0, 0, 100, 6, 0}},
        {"* suppressed lines = 12", 1, 3, {5, 1, 0.5, 0, 0, 100, 6, 12}},
        {"* cellcount = 1", 1, 1, {5, 1, 0.5, 0, 0, 100, 6, 0}},
        {"* suppressed lines = 100000", 1, 3, {5, 1, 0.5, 0, 0, 100, 6, 0}},
        {"* Timebase set to 1s", 1, 1, {5, 1, 0.5, 1.0, 0, 100, 6, 0}},
        {"* HHHTimebase set to 250ms", 1, 1, {5, 1, 0.5, 0.25, 0, 100, 6, 0}},
        {"* Controller set to factory settings", 1, 1, {5, 1, 0.5, 0.25, 0, 100, 6, 0}},
        {"* Controller set to default settings", 1, 1, {5, 1, 0.5, 0.25, 1, 100, 6, 0}},
        {"* Timebase = 2", 1, 0, {5, 1, 0.5, 0.25, 1, 100, 6, 0}},   // no unit: nobody takes it
        {"* Timebase = 2s", 1, 1, {5, 1, 2.0, 0.25, 1, 0, 0, 0}},
        {"* Currentbase = 70000mA/bit", 1, 1, {5, 1, 2.0, 0.25, 1, 0, 0, 0}},
        {"* cellcount = 12", 1, 1, {5, 1, 2.0, 0.25, 1, 0, 12, 0}},
        {"* Timebase = 20ms", 1, 1, {5, 1, 0.0, 0.25, 1, 0, 0, 0}},
        {"* Timebase is 1s -> 2s = 0.5s", 1, 1, {5, 1, 0.5, 0.25, 1, 0, 0, 0}},
        {"* cellcount = 4", 1, 1, {5, 1, 0.5, 0.25, 1, 0, 4, 0}},
        {"* cellcount = no single cells", 1, 1, {5, 1, 0.5, 0.25, 1, 0, 0, 0}},
        {"* cellcount = 3", 1, 1, {5, 1, 0.5, 0.25, 1, 0, 3, 0}},
        {"* no single cells", 1, 1, {5, 1, 0.5, 0.25, 1, 0, 0, 0}},
        {"* Output = HEXA", 1, 2, {5, 1, 0.0, 0.25, 1, 0, 0, 0}},   // unknown word: kept, still resets
        {"* Output = ASCII", 1, 2, {5, 0, 0.0, 0.25, 1, 0, 0, 0}},
        {"* suppressed lines = 12", 1, 0, {5, 0, 0.0, 0.25, 1, 0, 0, 0}},   // ASCII: not a parser's line
        {"* suppressed lines = 12", 0, -1, {5, 0, 0.0, 0.25, 1, 0, 0, 0}},  // and not from the port
        {"* Output = SHORT", 0, 2, {5, 1, 0.0, 0.25, 1, 0, 0, 0}},          // parsers take replayed lines
        {"* cellcount = 8", 1, 1, {5, 1, 0.0, 0.25, 1, 0, 8, 0}},
        {"* DIL switch = -3", 1, 1, {0, -1, 0.0, 0.0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine->RequestParameterRead(0);
        LiveLineFlag = c.live;
        EXPECT_EQ(engine->CMainVantor::OnDeviceMessage(c.line, static_cast<int>(std::strlen(c.line))), c.result);
        LiveLineFlag = 0;
        EXPECT_EQ(StateOf(p), c.after);
        // With a parameter document open, a set time base and the report of
        // the default settings ask for the controller's parameters.
        const std::string line = c.line;
        const bool asks =
            line.find("Timebase set to") != std::string::npos || line == "* Controller set to default settings";
        EXPECT_EQ(engine->GetParameterReadRequest(), asks ? 1 : 0);
    }
    EXPECT_TRUE(log.empty());

    // Identification lines: a controller's banner is told twice and asks for
    // its parameters; the maker line identifies nothing.
    engine->RequestParameterRead(0);
    LiveLineFlag = 1;
    EXPECT_EQ(engine->CMainVantor::OnDeviceMessage("* Korvath Elektronik GmbH", 25), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine->CMainVantor::OnDeviceMessage("* vantor-xxl-50.300 V1.20", 25), 1);
    LiveLineFlag = 0;
    EXPECT_EQ(engine->GetDeviceIdent().GetTypeCode(), 15);
    EXPECT_EQ(log, (Log{kBroadcastIdentity, kBroadcastIdentity}));
    EXPECT_EQ(engine->GetParameterReadRequest(), 1);
}

TEST_F(HandWorkedChain, CommentLinesFromTheDeviceInTheTickThatReadThem)
{
    fake.Attach("ttyUSB0", sim);
    BuildStarted();
    ASSERT_EQ(engine->Connect(), 3);
    ASSERT_EQ(sim.WaitForBytes(1, 2000), "S");
    const std::vector<std::string> lines = {"* vantor-m-36.120 V2.00", "* Output = SHORT", "* Timebase = 100ms",
                                            "* Currentbase = 50mA/bit", "* cellcount = 10",
                                            "* suppressed lines = 7", "* 25\xB0" "C"};
    std::string block;
    for (const auto& l : lines)
        block += l + "\r\n";
    host.list.clear();
    sim.Send(block);
    // The frame's ticks, by hand: each dispatches every complete line read
    // so far (the pty may hand the block over in pieces), none is left over.
    // Only a tick that outran its time budget (a loaded machine can stall it
    // that long) may leave lines for the next one, never more than it read.
    const auto deadline = Clock::now() + 10s;
    while (host.list.size() < lines.size() && Clock::now() < deadline) {
        const auto tickStart = Clock::now();
        engine->OnTimer();
        const bool withinBudget = Clock::now() - tickStart < std::chrono::milliseconds(Engine::kDispatchBudgetMs);
        const auto complete = static_cast<std::size_t>(std::count(host.terminal.begin(), host.terminal.end(), '\r'));
        if (withinBudget)
            EXPECT_EQ(host.list.size(), complete);
        else
            EXPECT_LE(host.list.size(), complete);
        std::this_thread::sleep_for(2ms);
    }
    // Both tabs show every received byte as the character of the same code.
    std::vector<std::string> shown = lines;
    shown.back() = "* 25\xC2\xB0" "C";
    EXPECT_EQ(host.list, shown);
    std::string echoed = block;
    echoed.replace(echoed.find('\xB0'), 1, "\xC2\xB0");
    EXPECT_EQ(host.terminal, echoed);
    EXPECT_TRUE(engine->GetDeviceIdent().IsVantorSeries());
    EXPECT_EQ(StateOf(engine->GetParsers()), (ParserState{-1, 1, 0.1, 0, 0, 50, 10, 7}));
    // The comment lines are the dispatcher's 0.
    EXPECT_EQ(engine->OnLine("* Output = SHORT", -1), 0);
}

} // namespace
