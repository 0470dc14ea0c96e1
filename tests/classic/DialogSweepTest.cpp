// Every dialog of Tessarin as the user opens it: started as the desktop
// starts it, then every command of its menus, the New menus and the bars
// that is enabled, with no document and with a pack open. No label of any of
// them shows an "&", and each dialog's title bar asks for the close box only.
#include "../platform/DialogChecks.h"

#include "ClassicFixture.h"
#include "ClassicFrameLayer.h"
#include "ClassicMenus.h"
#include "CurveSelection.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "ProgramWindows.h"
#include "ShellCommandIds.h"
#include "TessarinApp.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class TessarinDialogSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each run starts from a blank state: recorded UI events cleared, admin mode off, the
        // first-tick flag down and no curve selected, so nothing carries over from an earlier
        // test.
        kvtest::Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        ResetCurveSelections();
        root = kv::ProgramVariant::Tessarin().RegistryRoot();
        // The Tessarin registry root is deleted before the profile is pointed at it, so the
        // program starts with no stored setting, as on a first start.
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey(root, "Tessarin");
        folder = kvtest::FreshFolder("tessarin-dialog-sweep");
        // The desktop database lives in the "data" subfolder of a fresh folder and is handed to
        // the application class before any instance exists.
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        kv::shell::InstallProgramWindows();
        CTessarinApp::SetSplashFactory(nullptr);
        kv::classic::InstallClassicFrameLayer();
    }
    void TearDown() override
    {
        // Documents are closed and the instance exited only if the test got as far as creating the
        // application; the globals are then reset and the profile goes back to the
        // "Korvath"/"Corvane" key.
        if (app) {
            app->CloseAllDocuments(TRUE);
            app->ExitInstance();
        }
        app.reset();
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        ResetCurveSelections();
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    // Valid only once the application exists; the cast holds because SetUp installs the classic
    // frame layer before the frame is made.
    CClassicFrameLayer& Layer() { return *static_cast<CClassicFrameLayer*>(app->GetMainFrame()->GetLayer()); }
    std::vector<UINT> Commands()
    {
        std::vector<UINT> ids;
        // Recursive walk: an item without sub-items gives its command id, an item with sub-items
        // is walked in turn.
        std::function<void(const ClassicMenu&)> collect = [&](const ClassicMenu& menu) {
            for (const ClassicMenuItem& item : menu)
                item.items.empty() ? ids.push_back(item.id) : collect(item.items);
        };
        collect(Layer().GetMenu());
        collect(ClassicMenus::NewMenu());
        collect(ClassicMenus::NewWindowMenu());
        // Sorting and dropping duplicates runs each command once, even when it stands in the menu
        // bar and in a New menu; id 0 is removed with the exit command.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // Ending the program ends the sweep.
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](UINT id) { return id == 0 || id == ID_APP_EXIT; }),
                  ids.end());
        return ids;
    }
    void RunEveryCommand(dialogcheck::DialogSweep& sweep)
    {
        CMainFrame& frame = *app->GetMainFrame();
        for (UINT id : Commands()) {
            // The frame is asked for the command's state first; a command the user could not
            // choose right now is skipped.
            CCmdUI ui(id);
            frame.UpdateCommandUI(ui);
            if (!ui.m_enabled)
                continue;
            frame.ExecuteCommand(id);
            // Pending messages are handled so that a window the command opened exists before the
            // sweep looks for new windows.
            kv::ProcessMessages(0);
            sweep.LookAtNewWindows();
        }
    }

    // Keeps the Tessarin variant selected for the whole life of the fixture, SetUp and TearDown
    // included.
    kv::ScopedProgramVariant tessarin{kv::ProgramVariant::Tessarin()};
    std::string root;
    std::string folder;
    std::unique_ptr<kvtest::TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

TEST_F(TessarinDialogSweep, NoLabelShowsAnAmpersandAndNoDialogAsksForMinimiseOrMaximise)
{
    const std::string pack = folder + "/stored.ak1";
    // The pack file is only written here; it is opened in the second pass, after every command has
    // run with no document.
    kvtest::WritePackFile(pack, 40);
    // A port path that cannot exist; its name comes back in the "Properties from
    // /nonexistent/ttyKV" title checked below.
    WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
    // The sweep is made before the application so that it also sees the windows the start itself
    // opens.
    dialogcheck::DialogSweep sweep("tessarin");
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Tessarin());
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    // Commands are run only after the layer's first tick, waiting at most 5000 ms.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Layer().IsFirstTickDone(); }, 5000));
    sweep.LookAtNewWindows();
    RunEveryCommand(sweep);

    // The queued file answers the File Open prompt, so the command opens the pack without a user.
    sweep.QueueFile(pack);
    app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    RunEveryCommand(sweep);

    // Titles that must have been met in one of the two passes; the message lists every title that
    // was met.
    for (const char* title : {"Comport Properties", "Properties from /nonexistent/ttyKV", "Graph Selection",
                              "Graph Draw Mode"})
        EXPECT_TRUE(sweep.Met(title)) << title << " was not met; met:" << sweep.SeenList();
    // Each fault the sweep gathered (an "&" in a label, a title bar with more than the close box)
    // fails the test on its own.
    for (const std::string& fault : sweep.Faults())
        ADD_FAILURE() << fault;
    std::printf("dialogs met:%s\n", sweep.SeenList().c_str());
}

} // namespace
