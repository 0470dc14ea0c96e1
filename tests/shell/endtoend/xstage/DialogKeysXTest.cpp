// Corvane's dialogs under a window manager, opened from the ribbon and worked
// by the keyboard: Alt with a label's marked letter moves to the control the
// label names; the dialogs ask for a title bar with the close box only and
// show their whole titles, however many boxes the window manager adds.
#include "../../../platform/DialogKeys.h"

#include "CurveSelection.h"
#include "DeviceSelDlg.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "PortPages.h"
#include "Profile.h"
#include "ProgramWindows.h"
#include "ShellCommandIds.h"
#include "TessarinApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

// Unlike the sweep, this fixture starts the application in SetUp. The stored kind is row 0 and the
// start-up selection is off, and SetUp waits up to 3000 ms for the device dialog to be hidden, so
// each test begins at the main frame.
class CorvaneDialogKeysX : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        ResetCurveSelections();
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        folder = kvtest::FreshFolder("corvane-dialog-keys");
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        kv::shell::InstallProgramWindows();
        // The port path does not exist; the port settings dialog puts this path into its title.
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
        WriteProfileInt("Settings", "DeviceType", 0);
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        app->SetCommandLine({});
        ASSERT_TRUE(app->InitInstance());
        // ProcessMessagesUntil returns false when the wait times out, so the assertion stops the
        // test there rather than going on with the dialog still up.
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->deviceDialog->IsShown(); }, 3000));
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(TRUE);
        app.reset();
        CTessarinApp::SetDesktopDatabase(nullptr);
        CWnd::SetMainWnd(nullptr);
        ResetCurveSelections();
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }

    std::string folder;
    std::unique_ptr<kvtest::TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

TEST_F(CorvaneDialogKeysX, ThePortSheetsLabelsMoveTheFocusByTheirLetters)
{
    // The recorder hands the queued handlers the modal dialogs in order: the port sheet first,
    // then the settings dialog that Alt+F opens from inside it. Each flag shows that its handler
    // ran.
    bool sheetSeen = false, settingsSeen = false;
    kvtest::Ui().QueueModal([&](QDialog& d) {
        sheetSeen = true;
        auto* sheet = dynamic_cast<CComPortSheet*>(&d);
        EXPECT_NE(sheet, nullptr) << d.windowTitle().toStdString();
        const ::testing::AssertionResult shown = dialogkeys::ShowFramed(d);
        EXPECT_TRUE(shown);
        // Returning early here keeps the code below from using a null sheet.
        if (!sheet || !shown)
            return int(QDialog::Rejected);
        // From OK, as after a look at the buttons.
        auto* ok = d.findChild<QDialogButtonBox*>() ? d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)
                                                    : nullptr;
        // Focus starts on OK, and Alt+n must move it to the port page's combo box.
        EXPECT_TRUE(ok && dialogkeys::AltMovesFocusTo('n', sheet->PortPage()->Combo(), ok));
        // An empty string means the dialog asks for no minimise or maximise box.
        EXPECT_EQ(dialogkeys::BoxesAskedFor(d), "");
        kvx::Current()->Screenshot("corvane-port-sheet-keys");
        // Alt+F is Configure...: the line settings of the port.
        kvx::SendKeys("alt+f");
        // The second modal runs while this handler is still running; WaitUntil keeps handling
        // events until that handler has set settingsSeen.
        kvx::WaitUntil([&] { return settingsSeen; });
        d.reject();
        return int(QDialog::Rejected);
    });
    kvtest::Ui().QueueModal([&](QDialog& d) {
        settingsSeen = true;
        const ::testing::AssertionResult shown = dialogkeys::ShowFramed(d);
        EXPECT_TRUE(shown) << d.windowTitle().toStdString();
        EXPECT_EQ(d.windowTitle().toStdString(), "Properties from /nonexistent/ttyKV");
        EXPECT_EQ(dialogkeys::BoxesAskedFor(d), "");
        // On failure, the message shows the dialog's width beside the width its title needs.
        EXPECT_TRUE(dialogkeys::TitleHasRoom(d)) << d.width() << " for " << kv::TitleRoomWidth(d);
        kvx::Current()->Screenshot("corvane-port-settings-title");
        d.reject();
        return int(QDialog::Rejected);
    });
    // ExecuteCommand returns only after both nested modals have ended, so both flags can be
    // checked right after it.
    Frame().ExecuteCommand(ID_PORT_PROPERTIES);
    EXPECT_TRUE(sheetSeen);
    EXPECT_TRUE(settingsSeen);
}

TEST_F(CorvaneDialogKeysX, ANarrowDialogShowsItsWholeTitle)
{
    bool seen = false;
    kvtest::Ui().QueueModal([&](QDialog& d) {
        seen = true;
        const ::testing::AssertionResult shown = dialogkeys::ShowFramed(d);
        EXPECT_TRUE(shown);
        EXPECT_EQ(d.windowTitle().toStdString(), "Graph Selection");
        EXPECT_EQ(dialogkeys::BoxesAskedFor(d), "");
        // The window manager keeps the width the dialog asked for.
        EXPECT_TRUE(dialogkeys::TitleHasRoom(d)) << d.width() << " for " << kv::TitleRoomWidth(d);
        // The frame the window manager draws, decorations included, must be at least as wide as
        // the title needs.
        EXPECT_GE(kvx::FrameOf(&d).width(), kv::TitleRoomWidth(d));
        kvx::Current()->Screenshot("corvane-graph-selection-title");
        d.reject();
        return int(QDialog::Rejected);
    });
    Frame().ExecuteCommand(ID_GRAPH_SELECTION1);
    EXPECT_TRUE(seen);
}

} // namespace
