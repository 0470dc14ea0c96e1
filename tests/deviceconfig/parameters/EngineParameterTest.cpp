// The engine's side of the parameter image: what comment lines do to it, the
// requests of the frame's commands and the tick that runs the transfer, up to
// a whole read and write with a simulated controller on a pseudo-terminal.
#include "ParameterFixture.h"

#include "EngineHost.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "SimController.h"
#include "UiServices.h"
#include "VantorCmt.h"
#include "Window.h"

using namespace vantor;

namespace {

struct Host : CEngineHost
{
    bool documentOpen = true;
    std::vector<std::string> list;
    bool IsParameterDocumentOpen() override { return documentOpen; }
    void EchoList(const std::string& text) override { list.push_back(text); }
};

class Engine : public CMainAkku
{
public:
    Engine()
    {
        SetEngineHost(&host);
        FirstTickDone = true;
        image()->SetOwner(&owner);
    }
    ~Engine() override { SetEngineHost(nullptr); }

    int Live(const std::string& line)
    {
        LiveLineFlag = 1;
        const int r = OnLine(line.c_str(), -1);
        LiveLineFlag = 0;
        return r;
    }
    CVantorBinData* image() { return dynamic_cast<CVantorBinData*>(GetParameterImage()); }
    // Ticks as the frame's timer would until `done` holds.
    bool Pump(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return kv::ProcessMessagesUntil(
            [&] {
                OnTimer();
                kv::ProcessMessages();
                return done();
            },
            timeoutMs);
    }

    Host host;
    kvtest::RecordingOwner owner;
    // The firmware update that gives the engine its parameter image, as the frame installs one.
    CMainFirmUpd firmware{*this};
};

struct EngineParameters : ::testing::Test
{
    void SetUp() override { vantor::ResetTransferForTest(); }
    void TearDown() override
    {
        vantor::SetTransferClockForTest(nullptr);
        vantor::ResetTransferForTest();
    }
    kv::ScopedRecordingUi ui;
};

} // namespace

TEST_F(EngineParameters, CommentLinesReachTheImage)
{
    Engine engine;
    CVantorBinData& image = *engine.image();
    // "Timebase set to" stores the controller's unit, half milliseconds.
    engine.Live("* Timebase set to 100ms");
    EXPECT_EQ(image.GetRawValue(DefLogReload), 200);
    engine.Live("* Timebase set to 2s");
    EXPECT_EQ(image.GetRawValue(DefLogReload), 4000);
    EXPECT_EQ(engine.GetParameterReadRequest(), 1);

    // A controller, and a charger, identifying themselves clear the image.
    for (const char* model : {"* vantor-m-36.120 V2.00", "* zelmarkion 7.30-6"}) {
        image.SetRawValue(DefTiming, 1000);
        engine.Live("* HHHHHHHHHH");
        engine.Live("* Korvath Elektronik GmbH");
        engine.Live(model);
        EXPECT_EQ(image.GetRawValue(DefTiming), NoRaw) << model;
        EXPECT_TRUE(image.IsComplete()) << model;
    }
}

TEST_F(EngineParameters, FrameRequestsGoToTheImage)
{
    Engine engine;
    engine.RequestParameterRead(1);
    EXPECT_TRUE(GetTransferStatus().readArmed);
    engine.RequestParameterRead(0);
    EXPECT_FALSE(GetTransferStatus().readArmed);
    engine.CollectParameters();
    engine.ResetParameters();
    ASSERT_EQ(engine.owner.messages.size(), 2u);
    EXPECT_EQ(engine.owner.messages[0].first, WM_VANTOR_COLLECT);
    EXPECT_EQ(engine.owner.messages[1].first, WM_VANTOR_RESET);
    // While a transfer is requested the engine counts as busy.
    engine.image()->RequestWrite();
    EXPECT_EQ(engine.IsBusy(), 1);
    EXPECT_FALSE(engine.CanCommand());
}

TEST_F(EngineParameters, ReadAndWriteWithASimulatedController)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    kvsim::SimController controller(device);
    controller.SetWord(DefConfig, MaskBoat);
    controller.SetWord(DefTiming, 27307);
    controller.SetWord(DefLogReload, 400);

    Engine engine;
    ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
    ASSERT_TRUE(engine.Pump([&] { return engine.GetDeviceIdent().IsVantorSeries(); }));

    engine.RequestParameterRead(1);
    ASSERT_TRUE(engine.Pump([&] { return engine.owner.Count(WM_VANTOR_READDONE) == 1; }));
    CVantorBinData& image = *engine.image();
    const std::vector<unsigned char> memory = controller.Memory();
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), image.GetImage()));
    EXPECT_DOUBLE_EQ(engine.GetParsers().timebaseSet.GetSeconds(), 0.2);
    // The data went to the transfer, not to the line dispatcher.
    EXPECT_TRUE(engine.GetDeviceIdent().IsVantorSeries());

    image.SetRawValue(DefAutoBrake, 1024);
    image.RequestWrite();
    ASSERT_TRUE(engine.Pump([&] { return engine.owner.Count(WM_VANTOR_WRITTEN) == 1; }));
    EXPECT_EQ(engine.owner.messages.back(), std::make_pair(WM_VANTOR_WRITTEN, LPARAM(1)));
    const std::vector<unsigned char> written = controller.Memory();
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 1024, image.GetImage()));
    EXPECT_EQ(written[1024], image.Checksum());
    EXPECT_EQ(controller.Writes(), 1);
}

// A request ends with the engine whose image asked for it: an engine made
// after it (a later window, a later test) reads the charger's lines through
// the port instead of handing them to a transfer nobody waits for. An image
// that asked for nothing ends no request of another one.
TEST_F(EngineParameters, ARequestEndsWithTheEngineThatMadeIt)
{
    uint64_t now = 1000;
    SetTransferClockForTest([&now] { return now; });
    const std::function<void(Engine&)> requests[] = {
        [](Engine& e) { e.Live("* Controller set to default settings"); },
        [](Engine& e) { e.image()->RequestWrite(); },
    };
    const auto requested = [] {
        const TransferStatus s = GetTransferStatus();
        return s.readArmed || s.readActive || s.writePending;
    };
    for (const auto& request : requests) {
        {
            Engine first;
            request(first);
            ASSERT_TRUE(requested());
            { CVantorBinData bystander; }
            EXPECT_TRUE(requested());
        }
        EXPECT_FALSE(requested());
        EXPECT_EQ(GetTransferStatus().state, 0);

        now += 2000; // long past the delay of a request
        kvsim::SimDevice device;
        ASSERT_TRUE(device.IsValid());
        Engine second;
        second.host.documentOpen = false;
        ASSERT_EQ(second.OpenPort(device.SlavePath().c_str()), 1);
        ASSERT_TRUE(device.Send("2:00000:12000:03600:C025 4000;4000;4000;0;0;0;0;12000;\r\n"));
        EXPECT_TRUE(second.Pump([&] { return !second.host.list.empty(); }, 5000));
        EXPECT_EQ(PollParameterTransfer(), 0);
        second.ClosePort();
    }
}

TEST_F(EngineParameters, AControllerGoneDuringAWriteEndsWithACommunicationError)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    kvsim::SimController controller(device);
    controller.SetFault(kvsim::SimController::Fault::SilenceAfterWrite);
    Engine engine;
    ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
    engine.image()->RequestWrite();
    ASSERT_TRUE(engine.Pump([&] { return controller.Writes() >= 1; }));
    device.HangUp();
    ASSERT_TRUE(engine.Pump([&] { return engine.owner.Count(WM_VANTOR_COMMERROR) == 1; }));
    EXPECT_FALSE(engine.IsPortOpen());
    EXPECT_FALSE(IsParameterWritePending());
    EXPECT_EQ(PollParameterTransfer(), 0);
}
