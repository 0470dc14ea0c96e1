// The firmware command (32923) as a menu asks the main frame: offered while
// the engine is idle, refused while an update is set up or an image is
// loaded, and while a parameter transfer holds the port.
#include "FirmwareProbes.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ShellCommandIds.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "VantorBinData.h"
#include "VantorTransfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class FirmwareCommand : public ::testing::Test
{
public:
    // Each test starts from a fresh profile root, a transfer clock read from now and a port path
    // that does not exist, so no real port can open.
    void SetUp() override
    {
        kvtest::Ui().Clear();
        AdminMode = 0;
        vantor::ResetTransferForTest();
        // The transfer code reads time through this lambda, so a test moves time by changing now.
        vantor::SetTransferClockForTest([this] { return now; });
        kv::Profile::DeleteRoot("KvFirmwareCommandTest");
        kv::Profile::Current().SetRegistryKey("KvFirmwareCommandTest", "Corvane");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        frame = std::make_unique<CMainFrame>();
        CWnd::SetMainWnd(frame.get());
        ASSERT_TRUE(frame->LoadFrame());
        // The charger kind confirmed: the command is offered for it.
        const bool charger[5] = {true, false, false, false, false};
        // Of the five device kinds, only the first, the charger, is marked.
        frame->SetDeviceKindFlags(charger);
    }
    void TearDown() override
    {
        // Undoes SetUp: the transfer first, then the frame and the main window pointer, then the
        // clock; the registry key is set back last.
        vantor::ResetTransferForTest();
        frame.reset();
        CWnd::SetMainWnd(nullptr);
        vantor::SetTransferClockForTest(nullptr);
        kv::Profile::DeleteRoot("KvFirmwareCommandTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    CCmdUI Ask()
    {
        // Builds a command UI for the firmware command and lets the frame set its enabled and
        // checked state.
        CCmdUI ui(ID_FIRMWARE_UPDATE);
        frame->UpdateCommandUI(ui);
        return ui;
    }
    CVantorBinData& Image() { return *dynamic_cast<CVantorBinData*>(frame->GetParameterImage()); }

    std::unique_ptr<CMainFrame> frame;
    uint64_t now = 100000;
};

TEST_F(FirmwareCommand, RefusedWhileTheEngineIsBusy)
{
    struct Case
    {
        const char* what;
        std::function<void(FirmwareCommand&)> make;
        bool enabled;
        int check;
    };
    // Each case puts the frame into one state and gives the expected enabled and check values;
    // check is 1 only while an update path is set.
    const Case cases[] = {
        {"idle", [](FirmwareCommand&) {}, true, 0},
        {"an update set up",
         [](FirmwareCommand& t) { t.frame->GetFirmware().SetFirmwarePath("/data/ZELMDISP.AVR"); }, false, 1},
        {"an image loaded from a container",
         [](FirmwareCommand& t) { kvtest::LoadContainerImage(t.frame->GetFirmware()); },
         false, 0},
        {"a parameter write pending", [](FirmwareCommand& t) { t.Image().RequestWrite(); }, false, 0},
        {"a parameter read asked for, within its delay", [](FirmwareCommand& t) { t.Image().RequestRead(1); }, true,
         0},
        {"a parameter read under way",
         [](FirmwareCommand& t) {
             t.Image().RequestRead(1);
             // 501 ms after the request the read is under way, so the command is refused; before
             // that it is still offered.
             t.now += 501;
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(*this);
        const CCmdUI ui = Ask();
        EXPECT_EQ(ui.m_enabled, c.enabled);
        EXPECT_EQ(ui.m_check, c.check);
        EXPECT_EQ(frame->IsBusy() != 0, !c.enabled);
        // Back to idle: the command is offered again.
        frame->GetFirmware().SetFirmwarePath(std::string());
        frame->GetFirmware().Cancel();
        CancelParameterTransfer();
        EXPECT_TRUE(Ask().m_enabled);
    }
}

} // namespace
