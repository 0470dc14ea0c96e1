#pragma once
// A main frame with the application's document templates, in a profile of
// its own, for the frame's commands: files go to a folder of the test, the
// port is a pseudo-terminal when the test attaches one, and every
// process-wide value the commands change starts from its default.
#include "CurveSelection.h"
#include "DeviceSelDlg.h"
#include "DocumentTemplates.h"
#include "EnginePresets.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "Settings.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace kvtest {

using Kind = kv::RecordingUiServices::Kind;

class CommandFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        ResetProcessValues();
        kv::Profile::DeleteRoot("KvCommandTest");
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        app->SetRegistryKey("KvCommandTest");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        app->LoadStdProfileSettings(10);
        ASSERT_TRUE(kv::shell::CreateDocumentTemplates(*app));
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = TempPath(QString::fromStdString("frame-" + name)).toStdString();
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(TRUE);
        frame.reset();
        selection.reset();
        app.reset();
        CWnd::SetMainWnd(nullptr);
        ResetProcessValues();
        kv::Profile::DeleteRoot("KvCommandTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    static void ResetProcessValues()
    {
        CMainCom::FirstTickDone = false;
        LiveLineFlag = 0;
        RecordingFilePath.clear();
        ReplayFilePath.clear();
        RecordingFilterIndex = 0;
        ReplayFilterIndex = 0;
        ResetCurveSelections();
        // Grids on the time and voltage axes, as before the profile is read.
        const int grid[EnginePresets::GridFlagCount] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(grid), std::end(grid), EnginePresets::GridFlags);
    }
    // The frame, shown, with the application's device selection.
    template <class Frame = CMainFrame>
    Frame& MakeFrame()
    {
        auto made = std::make_unique<Frame>();
        Frame& f = *made;
        frame = std::move(made);
        app->m_pMainWnd = frame.get();
        CWnd::SetMainWnd(frame.get());
        EXPECT_TRUE(frame->LoadFrame());
        selection = std::make_unique<CDeviceSelDlg>();
        frame->SetDeviceSelection(selection.get());
        frame->GetWidget()->show();
        return f;
    }
    // Confirms a device kind in the device selection, as the user's OK does.
    void ConfirmDevice(int index)
    {
        selection->Show(frame->GetWidget(), false);
        selection->List()->setCurrentRow(index);
        selection->OnOK();
        kv::ProcessMessages(0);
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    std::string Write(const std::string& name, const QByteArray& bytes)
    {
        const std::string path = File(name);
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    int OpenPacks() const { return app->m_pDocManager->GetOpenDocumentCount(); }
    // A pack of output n started as a live line would start it; it holds its slot.
    CTessarinDoc* StartLivePack(int n = 1)
    {
        LiveLineFlag = 1;
        frame->StartNewPack(n);
        LiveLineFlag = 0;
        EXPECT_NE(PackDocSlotTable[n - 1], nullptr);
        return PackDocSlotTable[n - 1];
    }

    std::unique_ptr<CTessarinApp> app;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CDeviceSelDlg> selection;
    std::string folder;
};

} // namespace kvtest
