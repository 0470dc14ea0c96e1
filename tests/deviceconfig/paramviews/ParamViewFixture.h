#pragma once
// A headless main frame with the engine chain for the parameter page's
// tests: it answers the engine's questions about the parameter document and
// the sheet, handles "Read config" (32938) and opens the sheet as command
// 32936 does. Ticks are run by the tests (Pump). Pictures of windows are
// saved under the build folder.
#include "DeviceIdent.h"
#include "DocView.h"
#include "EngineHost.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "SimDevice.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "VantorBinData.h"
#include "VantorCmt.h"
#include "VantorPage.h"
#include "VantorSheet.h"
#include "VantorSoftDoc.h"
#include "VantorTransfer.h"
#include "VantorVocabulary.h"
#include "Window.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvtest {

class TestFrame;

struct FrameHost : CEngineHost
{
    TestFrame* frame = nullptr;
    bool IsParameterDocumentOpen() override { return OpenVantorParameterDocument != nullptr; }
    bool IsPropertiesSheetOpen() override;
};

class TestFrame : public CMDIFrameWnd, public CMainAkku
{
public:
    static constexpr UINT ID_READ_CONFIG = 32938;

    TestFrame()
    {
        host.frame = this;
        SetEngineHost(&host);
        FirstTickDone = true;
        CWnd::SetMainWnd(this);
        OnCommandId(ID_READ_CONFIG, [this] { ReadConfig(); });
    }
    ~TestFrame() override
    {
        delete sheet;
        sheet = nullptr;
        if (CWnd::GetMainWnd() == this)
            CWnd::SetMainWnd(nullptr);
        SetEngineHost(nullptr);
    }

    CVantorBinData* Image() { return dynamic_cast<CVantorBinData*>(GetParameterImage()); }

    // Command 32936 with no sheet open.
    CVantorSheet* OpenSheet()
    {
        if (!sheet)
            sheet = new CVantorSheet(&GetDeviceIdent(), Image(), &GetParsers().timebase, 335, this);
        sheet->Create();
        return sheet;
    }
    void ReadConfig()
    {
        ++readConfigCommands;
        if (IsPortOpen() && !IsBusy() && !IsVantorPageLocked() && !PollParameterTransfer())
            RequestParameterRead(1);
    }
    // The frame's timer ticks, with the event loop between them.
    bool Pump(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return kv::ProcessMessagesUntil(
            [&] {
                CMainAkku::OnTimer();
                kv::ProcessMessages();
                return done();
            },
            timeoutMs);
    }
    // Ticks until `done`, for as long as the program gets on: it gives up
    // only when for `stalledMs` nothing moved that a transfer, a connection
    // or an identification moves (nor what `more` tells of the test's
    // devices). A starved machine is waited for; a program that hangs is not.
    bool PumpWhileProgressing(const std::function<bool()>& done, const std::function<std::string()>& more = {},
                              int stalledMs = 30000)
    {
        auto progress = [&] {
            const vantor::TransferStatus t = vantor::GetTransferStatus();
            CVantorBinData* image = Image();
            std::string text = std::to_string(t.state) + (t.readArmed ? "a" : "") + (t.readActive ? "r" : "") +
                               (t.writePending ? "w" : "") + " " + std::to_string(t.deadline) + " " +
                               (IsPortOpen() ? "open " : "closed ") + GetDeviceIdent().GetModelText();
            if (image)
                text += " " + std::to_string(image->GetReceivedCount()) + " " +
                        std::to_string(image->GetWriteOffset()) + " " + std::to_string(image->GetRetryCount());
            return more ? text + " " + more() : text;
        };
        std::string last = progress();
        for (;;) {
            bool moved = false;
            const bool ended = Pump(
                [&] {
                    if (done())
                        return true;
                    const std::string now = progress();
                    moved = now != last;
                    last = now;
                    return moved;
                },
                stalledMs);
            if (!ended)
                return done();
            if (!moved)
                return true;
        }
    }
    // A controller's banner, as comment lines from the port.
    void Identify(const std::string& model)
    {
        for (std::string line : {std::string("* HHHHHHHHHH"), std::string("* Korvath Elektronik GmbH"), "* " + model}) {
            LiveLineFlag = 1;
            OnLine(line.c_str(), -1);
            LiveLineFlag = 0;
        }
    }

    FrameHost host;
    // The firmware update that gives the engine its parameter image, as the frame installs one.
    CMainFirmUpd firmware{*this};
    CVantorSheet* sheet = nullptr;
    int readConfigCommands = 0;
};

// A device on the port that never answers: the page refuses to read or
// write without an open port, and tests that only look at what a command
// starts need one that stays quiet.
struct QuietDevice
{
    bool Plug(CMainCom& engine) { return device.IsValid() && engine.OpenPort(device.SlavePath().c_str()) > 0; }
    kvsim::SimDevice device;
};

inline bool FrameHost::IsPropertiesSheetOpen()
{
    return frame && frame->sheet && frame->sheet->IsWindow();
}

// Every test starts without a transfer, with a recording UI, a scripted
// model prompt (no model unless a test gives one) and the page's settings
// as a fresh profile has them.
class ParamViewTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        vantor::ResetTransferForTest();
        WriteProfileString("Settings", "Unit", vantor::DefaultUnitName);
        WriteProfileString("Settings", "TypeofPack", "Auto");
        CVantorPage::ModelPrompt() = [this](QWidget*) -> std::optional<std::string> {
            ++prompts;
            return chosenModel;
        };
    }
    void TearDown() override
    {
        vantor::ResetTransferForTest();
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return std::nullopt; };
    }

    // Saves a picture of the widget for the eye and says where.
    static void Snapshot(QWidget* widget, const QString& name)
    {
        const QString path = kvtest::ArtifactPath("paramviews-" + name + ".png");
        widget->grab().save(path);
        std::printf("picture: %s\n", path.toLocal8Bit().constData());
    }

    kv::ScopedRecordingUi ui;
    std::optional<std::string> chosenModel;
    int prompts = 0;
};

} // namespace kvtest
