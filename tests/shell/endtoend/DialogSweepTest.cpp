// Every dialog of Corvane as the user opens it: started as the desktop starts
// it, then every command of the ribbon and its menus that is enabled, with no
// document, with a pack open and with the speed-controller kind. No label of
// any of them shows an "&", and each dialog's title bar asks for the close
// box only.
#include "../../platform/DialogChecks.h"

#include "AxisDefinition.h"
#include "CurveSelection.h"
#include "DeviceSelDlg.h"
#include "FirmwareUpdateDlg.h"
#include "LadFileReadWnd.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "Profile.h"
#include "ProgramWindows.h"
#include "RibbonModel.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "VantorCmt.h"
#include "VantorSheet.h"
#include "ViewDialogs.h"

#include <QListWidget>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Collects the id of every command the ribbon model can issue: the main category's elements and
// bottom buttons, every element of every panel of every category, the tab elements and the
// quick-access ids. Each element's menu is walked as well, at any depth.
std::vector<UINT> RibbonCommands(const CRibbonBarModel& ribbon)
{
    std::vector<UINT> ids;
    // The walker is a std::function rather than a plain lambda so that it can call itself for
    // nested menus; it captures ids and itself by reference.
    std::function<void(const CRibbonElement&)> add = [&](const CRibbonElement& e) {
        // An element with id zero adds no command, but its menu is still walked below.
        if (e.id)
            ids.push_back(e.id);
        for (const CRibbonElement& m : e.menu)
            add(m);
    };
    for (const CRibbonElement& e : ribbon.mainCategory.elements)
        add(e);
    for (const CRibbonElement& e : ribbon.mainCategory.bottomButtons)
        add(e);
    for (const CRibbonCategory& c : ribbon.categories)
        for (const CRibbonPanel& p : c.panels)
            for (const CRibbonElement& e : p.elements)
                add(e);
    for (const CRibbonElement& e : ribbon.tabElements)
        add(e);
    // Quick-access entries are bare ids with no menu, so they are added directly.
    for (UINT id : ribbon.quickAccess)
        ids.push_back(id);
    // Sorting and then erasing what std::unique leaves makes each command run once, even when it
    // is reached from a panel and from the quick-access bar: for example {7, 3, 7} becomes {3, 7}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Ending the program ends the sweep.
    ids.erase(std::remove(ids.begin(), ids.end(), UINT(ID_APP_EXIT)), ids.end());
    return ids;
}

// Each test starts from a known state: a cleared UI recorder, admin mode off, no first tick done,
// reset curve selections, a deleted and re-keyed profile root, a fresh folder with its own desktop
// database, and the program windows installed.
class CorvaneDialogSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        ResetCurveSelections();
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        folder = kvtest::FreshFolder("corvane-dialog-sweep");
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        kv::shell::InstallProgramWindows();
    }
    void TearDown() override
    {
        // Documents are closed while the application object still exists; app.reset() comes only
        // after.
        if (app)
            app->CloseAllDocuments(TRUE);
        app.reset();
        // The application's static desktop pointer is cleared here because the desktop it points
        // to is destroyed later, with the fixture's members.
        CTessarinApp::SetDesktopDatabase(nullptr);
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        ResetCurveSelections();
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    // Every enabled command, as a click on it.
    void RunEveryCommand(dialogcheck::DialogSweep& sweep)
    {
        CMainFrame& frame = *app->GetMainFrame();
        // The ribbon is read anew on each call, so commands that a new device kind or an open pack
        // adds are swept too.
        for (UINT id : RibbonCommands(frame.GetRibbon())) {
            CCmdUI ui(id);
            // Enabled state is asked the way the frame's own UI update asks it, and a disabled
            // command is skipped, as a user could not click it.
            frame.UpdateCommandUI(ui);
            if (!ui.m_enabled)
                continue;
            frame.ExecuteCommand(id);
            // Handling pending messages lets windows that the command shows or posts appear before
            // the sweep looks for new ones.
            kv::ProcessMessages(0);
            sweep.LookAtNewWindows();
        }
    }
    // Confirms the device kind at list row `row`. The dialog is shown only when it is not up
    // already; at start it is already up, from InitInstance.
    void ChooseKind(int row)
    {
        CDeviceSelDlg& selection = *app->deviceDialog;
        if (!selection.IsShown())
            selection.Show(app->GetMainFrame()->GetWidget(), false);
        selection.List()->setCurrentRow(row);
        selection.OnOK();
        kv::ProcessMessages(0);
    }

    std::string folder;
    std::unique_ptr<kvtest::TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

TEST_F(CorvaneDialogSweep, NoLabelShowsAnAmpersandAndNoDialogAsksForMinimiseOrMaximise)
{
    const std::string pack = folder + "/stored.ak1";
    kvtest::WritePackFile(pack, 40);
    // The port points at a path that does not exist, so no device is opened. The port settings
    // dialog takes this path into its title, "Properties from /nonexistent/ttyKV", which is
    // checked at the end.
    WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
    dialogcheck::DialogSweep sweep("corvane");
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    // An empty command line, so the start opens no file.
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    // Fifty milliseconds of message handling let the start-up device selection show before the
    // sweep looks at it.
    kv::ProcessMessages(50);
    sweep.LookAtNewWindows(); // the device selection of the start

    ChooseKind(0); // Charger
    RunEveryCommand(sweep);

    // The queued path answers the file prompt of the next command; the assertion then requires
    // exactly one open document.
    sweep.QueueFile(pack);
    app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    // The diagram's own dialogs, as its menus open them.
    {
        auto* doc = dynamic_cast<CTessarinDoc*>(app->GetMainFrame()->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        QWidget* view = app->GetMainFrame()->GetWidget();
        ViewDialogs& dialogs = ViewDialogService();
        dialogs.EditPackInfo(*doc, view);
        // The edit dialogs change these values in place; they are only starting values for the
        // dialogs to show.
        double value = 2.0, low = 0, high = 12000;
        dialogs.EditStandardization(value, view);
        dialogs.EditMinMax(low, high, 1000, view);
        std::array<COLORREF, 14> colors{};
        dialogs.EditCellColors(colors.data(), int(colors.size()), "Cell Colors", "Cell ", view);
        QString text = QStringLiteral("Charge");
        dialogs.EditText(text, 40, view);
        int ranges[12] = {};
        bool asDefault = false;
        // The ranges array has 12 entries, matching the count of 12 passed beside it.
        dialogs.EditRanges(ranges, AxisDefinitionTable.data(), 12, AxisRangeCount, 0, asDefault, view);
    }
    RunEveryCommand(sweep);
    // Closing the pack before switching kind makes the speed-controller sweep run with no
    // document.
    app->CloseAllDocuments(TRUE);

    ChooseKind(2); // speed controllers
    RunEveryCommand(sweep);
    {
        // The sheet is built by hand from the frame's device identity and timebase parser; its
        // title is given in the trailing comment.
        CVantorSheet sheet(&app->GetMainFrame()->GetDeviceIdent(), nullptr, &app->GetMainFrame()->GetParsers().timebase,
                           335, app->GetMainFrame()); // "vantor-value, -l, -xl, -xxl Properties"
        sheet.Create(app->GetMainFrame()->GetWidget());
        // Each block's windows are destroyed at its closing brace, after the sweep has looked at
        // them.
        sweep.LookAtNewWindows();
    }
    {
        // The firmware dialog and the replay window are opened directly and looked at one after
        // the other.
        CFirmwareUpdateDlg firmware(nullptr, app->GetMainFrame()->GetWidget());
        firmware.CreateModeless();
        sweep.LookAtNewWindows();
        CLadFileReadWnd replay(app->GetMainFrame()->GetWidget());
        replay.show();
        sweep.LookAtNewWindows();
    }

    // The sweep reached the dialogs it is there for.
    for (const char* title : {"Device Selection", "Comport Properties", "Properties from /nonexistent/ttyKV",
                              "Graph Selection", "Graph Range Properties", "Options...", "Firmware Update",
                              "vantor-value, -l, -xl, -xxl Properties"})
        EXPECT_TRUE(sweep.Met(title)) << title << " was not met; met:" << sweep.SeenList();
    // Each fault gathered during the sweep becomes a failure of its own, so every offending window
    // is reported.
    for (const std::string& fault : sweep.Faults())
        ADD_FAILURE() << fault;
    std::printf("dialogs met:%s\n", sweep.SeenList().c_str());
}

} // namespace
