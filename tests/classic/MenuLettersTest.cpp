// Tessarin's menus from the keyboard: in every menu the program shows, each
// item that can be chosen has a letter, and no two items of one menu share
// one (a shared letter only moves between its items and chooses neither).
#include "AkkuInfoDlg.h"
#include "ClassicCommandIds.h"
#include "ClassicFixture.h"
#include "ClassicFrameLayer.h"
#include "CrsInfoDlg.h"
#include "DocView.h"
#include "MainFrame.h"
#include "MenuLetters.h"
#include "OnlineDlg.h"
#include "OnlineViews.h"
#include "PackGlobals.h"
#include "ShellCommandIds.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <fstream>
#include <memory>

namespace {

using kvtest::ClassicTest;

class MenuLettersTest : public ClassicTest {
protected:
    void SetUp() override
    {
        ClassicTest::SetUp();
        // Admin mode off and a port path that does not exist before any frame is made; the classic
        // frame layer is installed so the frame gets its menus and bars.
        AdminMode = 0;
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        kv::classic::InstallClassicFrameLayer();
    }
    void TearDown() override
    {
        // The frame goes first, then the main window pointer, then the application, so no frame
        // outlives what it refers to.
        frame.reset();
        CWnd::SetMainWnd(nullptr);
        app.reset();
        SetFrameLayerFactory(nullptr);
        AdminMode = 0;
        ClassicTest::TearDown();
    }
    CMainFrame& Make()
    {
        // A second call replaces the frame; a failed LoadFrame is recorded as a failure and the
        // frame is still returned.
        frame.reset();
        frame = std::make_unique<CMainFrame>();
        CWnd::SetMainWnd(frame.get());
        EXPECT_TRUE(frame->LoadFrame());
        frame->ActivateFrame(SW_SHOW);
        return *frame;
    }
    CClassicFrameLayer& Layer() { return *static_cast<CClassicFrameLayer*>(frame->GetLayer()); }

    std::unique_ptr<CWinApp> app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MenuLettersTest, EveryItemOfTheMenuBarHasALetterOfItsOwn)
{
    // Ten recent files stand in the File menu with the commands.
    app = std::make_unique<CWinApp>("Tessarin");
    // LoadStdProfileSettings(10) gives the recent file list room for ten entries.
    app->SetRegistryKey("KvClassicTest");
    app->LoadStdProfileSettings(10);
    // Files pack10 down to pack1 are written so they exist, then added one by one, pack1 last.
    for (int i = 10; i >= 1; --i) {
        const std::string path = kvtest::TempPath("recent").toStdString() + "/pack" + std::to_string(i) + ".ak1";
        std::ofstream(path) << "x";
        app->AddToRecentFileList(path);
    }
    ASSERT_EQ(app->m_pRecentFileList->GetCount(), 10);

    // In admin mode the File menu keeps "Save Online Data As...".
    for (int admin : {0, 1}) {
        // Each failure is labelled with the mode it happened in.
        SCOPED_TRACE(admin ? "admin mode" : "user mode");
        AdminMode = admin;
        Make();
        QMenuBar* bar = Layer().GetMenuBar();
        ASSERT_NE(bar, nullptr);
        kvtest::ShowMenuStates(bar->actions());
        int recent = 0;
        // The first menu of the bar is the File menu; its recent files are the actions marked
        // "recentFile", separators not counted.
        for (QAction* a : bar->actions().value(0)->menu()->actions())
            recent += a->property("recentFile").toBool() && !a->isSeparator();
        EXPECT_EQ(recent, 10);
        // Every problem found is printed with the failure, in the mode the trace names.
        const std::vector<std::string> problems = kvtest::MenuLetterProblems(*bar);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
}

TEST_F(MenuLettersTest, EveryContextAndDropDownMenuOfTheClassicWindowsHasLettersOfItsOwn)
{
    Make();
    // The modeless windows as the View menu opens them.
    for (UINT id : {ID_INFO_PACK1, ID_INFO_CURSOR, ID_INFO_ONLINE})
        frame->ExecuteCommand(id);
    // All three dialogs must exist before their menus are asked for below.
    ASSERT_TRUE(Layer().GetPackDialog(0) && Layer().GetCursorDialog() && Layer().GetOnlineDialog());

    // Builds an opener that sends a keyboard context menu request to the given widget.
    auto request = [](QWidget* target) {
        return [target] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QCursor::pos());
            QApplication::sendEvent(target, &event);
        };
    };
    CClassicToolBar* standard = Layer().GetBar(ID_BAR_STANDARD);
    CClassicToolBar* windowBar = Layer().GetBar(ID_BAR_WINDOW);
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    // Each case opens one menu; LettersOfShownMenu runs the opener and returns the problems it
    // found in the menu shown.
    const Case cases[] = {
        {"the bars' menu", [&] { Layer().ShowToolbarsMenu(QCursor::pos()); }},
        {"New", [&] { Layer().OnToolBarDropDown(ID_FILE_NEW, standard->Button(ID_FILE_NEW)); }},
        {"New Window", [&] { Layer().OnToolBarDropDown(ID_WINDOW_NEW, windowBar->Button(ID_WINDOW_NEW)); }},
        {"Pack1 Info", request(Layer().GetPackDialog(0))},
        {"Cursor Info", request(Layer().GetCursorDialog())},
        // Each view offers its menu while it is the one shown.
        {"the online lines",
         [&] {
             // Mode 0 shows the list and mode 1 the terminal; each is switched to before its menu
             // is requested.
             Layer().GetOnlineDialog()->ShowMode(0);
             request(Layer().GetOnlineDialog()->List())();
         }},
        {"the online terminal",
         [&] {
             Layer().GetOnlineDialog()->ShowMode(1);
             request(Layer().GetOnlineDialog()->Terminal())();
         }},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = kvtest::LettersOfShownMenu(c.name, c.open);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
}

} // namespace
