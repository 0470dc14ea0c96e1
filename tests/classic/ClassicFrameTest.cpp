// Tessarin's main frame with its classic windows: bars, status bar and menus
// as created, the dialogs made on first use and reopened at the first tick,
// the drop-down and bar menus, and what the engine hands the dialogs.
#include "AkkuInfoDlg.h"
#include "CellInfoDlg.h"
#include "ClassicCommandIds.h"
#include "CommandStrings.h"
#include "ClassicFixture.h"
#include "ClassicFrameLayer.h"
#include "ClassicMenus.h"
#include "ColorStatic.h"
#include "CrsInfoDlg.h"
#include "DocumentFactories.h"
#include "MainFrame.h"
#include "OriginalLadFile.h"
#include "OnlineDlg.h"
#include "PackGlobals.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "SimDevice.h"
#include "Strings.h"
#include "TessarinDoc.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace {

using kvtest::ClassicTest;
using Kind = kv::RecordingUiServices::Kind;

// Each test builds a fresh main frame through Make. SetUp gets the profile, the port setting and
// the classic layer ready before any frame exists. TearDown undoes these steps in reverse, so the
// frame is gone before the globals it used are reset.
class ClassicFrameTest : public ClassicTest {
protected:
    void SetUp() override
    {
        ClassicTest::SetUp();
        // AdminMode is global, so it goes back to 0 here and in TearDown. The creation test
        // changes it for each case.
        AdminMode = 0;
        // A port path that can never open. The connection status pane later reads back exactly
        // this string.
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        // This must run before Make, because LoadFrame builds whichever layer the installed
        // factory makes.
        kv::classic::InstallClassicFrameLayer();
    }
    void TearDown() override
    {
        // The frame is destroyed first, while the main window pointer and the layer factory are
        // still set for its teardown.
        frame.reset();
        CWnd::SetMainWnd(nullptr);
        SetFrameLayerFactory(nullptr);
        AdminMode = 0;
        ClassicTest::TearDown();
    }
    CMainFrame& Make()
    {
        // Make may run twice in one test. The old frame is destroyed before the new one is built,
        // so two frames never exist together.
        frame.reset();
        frame = std::make_unique<CMainFrame>();
        // The frame becomes the main window before LoadFrame, so it can already be reached as the
        // main window while it loads.
        CWnd::SetMainWnd(frame.get());
        EXPECT_TRUE(frame->LoadFrame());
        frame->ActivateFrame(SW_SHOW);
        return *frame;
    }
    // The static_cast relies on the classic layer installed in SetUp, and it is valid only after
    // Make has built a frame.
    CClassicFrameLayer& Layer() { return *static_cast<CClassicFrameLayer*>(frame->GetLayer()); }
    QMainWindow* Window() { return qobject_cast<QMainWindow*>(frame->GetWidget()); }
    // Runs the frame's update handler for one command id and returns the filled CCmdUI. Tests read
    // its m_check and m_enabled.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(ui);
        return ui;
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ClassicFrameTest, CreationBuildsBarsStatusBarAndMenusInPlaceOfRibbonAndPanes)
{
    // One case per admin mode. Each gives the docking areas expected for the Standard and Window
    // bars, the popup mode of the New Window button, and whether Save Online Data As is on the
    // menu.
    struct Case { int admin; Qt::ToolBarAreas standardAreas; QToolButton::ToolButtonPopupMode newWindow; bool saveOnline; };
    // Admin mode keeps the Standard and Window bars to the top or bottom, gives New Window a split
    // button, and adds Save Online Data As.
    for (const Case& c : {Case{0, Qt::AllToolBarAreas, QToolButton::DelayedPopup, false},
                          Case{1, Qt::TopToolBarArea | Qt::BottomToolBarArea, QToolButton::MenuButtonPopup, true}}) {
        AdminMode = c.admin;
        // The frame is rebuilt inside the loop, so the AdminMode of each case is in force while
        // the frame is created.
        Make();
        ASSERT_NE(frame->GetLayer(), nullptr);
        EXPECT_EQ(frame->GetRibbonWidget(), nullptr);
        EXPECT_EQ(frame->GetPane(ID_PANE_PACK1), nullptr);
        EXPECT_EQ(frame->GetMdiArea()->viewMode(), QMdiArea::SubWindowView);

        struct Bar { UINT id; const char* caption; Qt::ToolBarArea area; };
        const Bar bars[] = {{ID_BAR_STANDARD, "Standard", Qt::TopToolBarArea},
                            {ID_BAR_WINDOW, "Window", Qt::TopToolBarArea},
                            {ID_BAR_DIAGRAM, "Diagram area", Qt::RightToolBarArea},
                            {ID_BAR_VANTOR, "vantor-value, -l, -xl, -xxl", Qt::TopToolBarArea}};
        for (const Bar& b : bars) {
            CClassicToolBar* bar = Layer().GetBar(b.id);
            ASSERT_NE(bar, nullptr) << b.id;
            EXPECT_EQ(bar->windowTitle().toStdString(), b.caption);
            EXPECT_EQ(Window()->toolBarArea(bar), b.area) << b.caption;
            EXPECT_TRUE(bar->isVisible()) << b.caption;
        }
        EXPECT_EQ(Layer().GetBar(ID_BAR_STANDARD)->allowedAreas(), c.standardAreas);
        EXPECT_EQ(Layer().GetBar(ID_BAR_WINDOW)->allowedAreas(), c.standardAreas);
        EXPECT_EQ(Layer().GetBar(ID_BAR_DIAGRAM)->allowedAreas(), Qt::AllToolBarAreas);
        // Side by side at the top: Standard, Window, vantor.
        const int y = Layer().GetBar(ID_BAR_STANDARD)->y();
        EXPECT_EQ(Layer().GetBar(ID_BAR_WINDOW)->y(), y);
        EXPECT_LT(Layer().GetBar(ID_BAR_STANDARD)->x(), Layer().GetBar(ID_BAR_WINDOW)->x());
        EXPECT_LT(Layer().GetBar(ID_BAR_WINDOW)->x(), Layer().GetBar(ID_BAR_VANTOR)->x());

        QToolButton* newButton = Layer().GetBar(ID_BAR_STANDARD)->Button(ID_FILE_NEW);
        ASSERT_NE(newButton, nullptr);
        EXPECT_EQ(newButton->popupMode(), QToolButton::InstantPopup);
        EXPECT_EQ(Layer().GetBar(ID_BAR_WINDOW)->Button(ID_WINDOW_NEW)->popupMode(), c.newWindow);

        const ClassicMenu& menu = Layer().GetMenu();
        for (UINT gone : {ID_VIEW_ZOOMBOX, ID_MENU_ZOOM_IN, ID_MENU_ZOOM_OUT, ID_MENU_ZOOM})
            EXPECT_FALSE(ClassicMenus::Contains(menu, gone)) << gone;
        EXPECT_EQ(ClassicMenus::Contains(menu, ID_SAVE_ONLINE_DATA_AS), c.saveOnline);
        // The menu bar holds one action for each top-level entry of the classic menu.
        EXPECT_EQ(Layer().GetMenuBar()->actions().size(), int(menu.size()));
    }

    // The status bar: message pane, then device, port, activity, date and time.
    CClassicStatusBar* status = Layer().GetStatusBar();
    ASSERT_NE(status, nullptr);
    std::vector<int> xs;
    // PaneIds lists the panes in their intended order, so sorted x positions mean they stand left
    // to right in that order.
    for (UINT id : CClassicStatusBar::PaneIds())
        xs.push_back(status->GetPane(id)->x());
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    frame->UpdateStatusPanes();
    EXPECT_EQ(status->GetPaneText(ID_STATUS_CONNECTION), "/nonexistent/ttyKV");
    // Only the length is compared, because the clock moves on. A stamp such as the sample has 19
    // characters.
    EXPECT_EQ(status->GetPaneText(ID_STATUS_DATE_TIME).size(), std::string("11.12.2026 15:07:42").size());
    // Receive alone gives activity 1. Each UpdateBars reads the flags and clears them.
    RxActivityFlag = true;
    TxActivityFlag = false;
    Layer().UpdateBars();
    EXPECT_EQ(status->GetActivity(), 1);
    EXPECT_FALSE(RxActivityFlag) << "a look clears the flags";
    // Transmit with receive already cleared gives 2. The next UpdateBars finds both flags cleared
    // and shows 0.
    TxActivityFlag = true;
    Layer().UpdateBars();
    EXPECT_EQ(status->GetActivity(), 2);
    Layer().UpdateBars();
    EXPECT_EQ(status->GetActivity(), 0);
}

TEST_F(ClassicFrameTest, TheFirstTickMakesTheOnlineDialogAndShowsWhatWasVisible)
{
    Make();
    EXPECT_EQ(Layer().GetOnlineDialog(), nullptr);
    // OnTimer(1) is the frame's first tick. The online dialog is created here, not when the frame
    // is built.
    frame->OnTimer(1);
    ASSERT_NE(Layer().GetOnlineDialog(), nullptr);
    EXPECT_FALSE(Layer().GetOnlineDialog()->isVisible()) << "an empty profile shows nothing";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Layer().GetPackDialog(i), nullptr);
    EXPECT_EQ(Layer().GetCellDialog(), nullptr);
    EXPECT_EQ(Layer().GetCursorDialog(), nullptr);

    // The user shows pack 2, the cells and the cursor; the close notes it,
    // also when it is refused.
    for (UINT id : {ID_INFO_PACK1 + 1, ID_INFO_CELL, ID_INFO_CURSOR, ID_INFO_ONLINE})
        frame->ExecuteCommand(id);
    EXPECT_EQ(Update(ID_INFO_PACK1 + 1).m_check, 1);
    // This rect is later stored as left, top, right, bottom: 300, 200, 300+150=450, 200+320=520,
    // each padded to four digits.
    Layer().GetCursorDialog()->setGeometry(300, 200, 150, 320);
    // Asking to close writes each dialog's visibility and rect to the profile. The test expects
    // this even when the close is refused.
    Layer().OnCloseAsked();
    // The profile root outlives the frame until TearDown, so the values written on close can be
    // read back here.
    frame.reset();
    struct Section { const char* name; int visible; };
    for (const Section& s : {Section{"Pack1 Info", 0}, Section{"Pack2 Info", 1}, Section{"Pack3 Info", 0},
                             Section{"Cells Info", 1}, Section{"Cursor Info", 1}, Section{"Online Info", 1}})
        EXPECT_EQ(int(GetProfileInt(s.name, "Visible", -1)), s.visible) << s.name;
    EXPECT_EQ(GetProfileString("Cursor Info", "Rect"), "0300 0200 0450 0520");

    // The next start shows them after its first tick, where they were.
    Make();
    // Even with Visible set in the profile, no dialog exists until the first tick.
    EXPECT_EQ(Layer().GetCursorDialog(), nullptr);
    frame->OnTimer(1);
    EXPECT_EQ(Layer().GetPackDialog(0), nullptr);
    ASSERT_NE(Layer().GetPackDialog(1), nullptr);
    EXPECT_TRUE(Layer().GetPackDialog(1)->isVisible());
    EXPECT_TRUE(Layer().GetCellDialog()->isVisible());
    EXPECT_TRUE(Layer().GetOnlineDialog()->isVisible());
    ASSERT_NE(Layer().GetCursorDialog(), nullptr);
    EXPECT_TRUE(Layer().GetCursorDialog()->isVisible());
    EXPECT_EQ(Layer().GetCursorDialog()->geometry(), QRect(300, 200, 150, 320));
    // The global CursorInfoDialog points at the dialog the layer reopened.
    EXPECT_EQ(CursorInfoDialog, Layer().GetCursorDialog());
    // Lets the reopened windows settle before they are grabbed for the picture.
    kv::ProcessMessages(50);
    kvtest::SaveDesktopShot(Window(),
                            {Layer().GetPackDialog(1), Layer().GetCellDialog(), Layer().GetCursorDialog(),
                             Layer().GetOnlineDialog()},
                            "reopened");
    // A second tick must not repeat the reopening. The pack dialog keeps its current visibility.
    frame->OnTimer(1);
    EXPECT_TRUE(Layer().GetPackDialog(1)->isVisible()) << "only the first tick does this";
}

TEST_F(ClassicFrameTest, InfoCommandsShowAndHideTheirDialogsByTheDeviceKind)
{
    Make();
    frame->OnTimer(1);
    frame->ExecuteCommand(ID_INFO_PACK1);
    ASSERT_NE(Layer().GetPackDialog(0), nullptr);
    EXPECT_TRUE(Layer().GetPackDialog(0)->isVisible());
    // The menu check follows the dialog's visibility.
    EXPECT_EQ(Update(ID_INFO_PACK1).m_check, 1);
    frame->ExecuteCommand(ID_INFO_PACK1);
    EXPECT_FALSE(Layer().GetPackDialog(0)->isVisible()) << "hidden, not destroyed";
    EXPECT_EQ(Update(ID_INFO_PACK1).m_check, 0);
    Layer().ShowPackInfo(3, true);

    // Enabled while shown, or by the kinds the selected device has.
    struct Case { int kind; bool pack1, pack2, cell; };
    // A kind of -1 sets all five flags. Traced for kind 2: only flags[2] is set, so Pack 1 and
    // Cells stay enabled while Packs 2 and 3 are grayed. Kind 3 grays all of them.
    const Case cases[] = {{-1, true, true, true}, {0, true, true, true}, {2, true, false, true},
                          {3, false, false, false}, {4, true, false, true}};
    for (const Case& c : cases) {
        bool flags[5] = {};
        for (int k = 0; k < 5; ++k)
            flags[k] = c.kind < 0 || k == c.kind;
        frame->SetDeviceKindFlags(flags);
        EXPECT_EQ(Update(ID_INFO_PACK1).m_enabled, c.pack1) << c.kind;
        EXPECT_EQ(Update(ID_INFO_PACK1 + 1).m_enabled, c.pack2) << c.kind;
        EXPECT_EQ(Update(ID_INFO_PACK1 + 2).m_enabled, c.pack2) << c.kind;
        EXPECT_EQ(Update(ID_INFO_CELL).m_enabled, c.cell) << c.kind;
    }
    // A shown dialog can always be hidden again.
    Layer().ShowPackInfo(2, true);
    // Once shown, Pack 3's command stays enabled under the flags of the last case, which would
    // gray it.
    EXPECT_TRUE(Update(ID_INFO_PACK1 + 2).m_enabled);

    // The menus of the cursor and online dialogs only while they are shown.
    EXPECT_FALSE(Update(ID_INFO_MENU1).m_enabled);
    frame->ExecuteCommand(ID_INFO_CURSOR);
    EXPECT_TRUE(Update(ID_INFO_MENU1).m_enabled);
    kvtest::Ui().Clear();
    frame->ExecuteCommand(ID_INFO_MENU1);
    // The popup menu is posted rather than opened at once, so the test pumps messages for up to
    // 5000 ms until the recorder counts one.
    ASSERT_TRUE(kv::ProcessMessagesUntil([] { return kvtest::Ui().CountOf(Kind::PopupMenu) == 1; }, 5000));
    // The Terminal Mode 2 check mirrors the stored setting.
    EXPECT_EQ(Update(ID_TERMINAL_MODE2).m_check, TerminalModeSetting.GetValue());
}

TEST_F(ClassicFrameTest, TimeAsSecondsCommandsSwitchAndRefresh)
{
    Make();
    // Seconds display is off, so the first value is written as minutes and seconds.
    PackInfoTimeSecSetting.SetValue(0);
    Layer().ShowPackInfo(0, true);
    CAkkuDataClw row;
    // 75.5 seconds appear as " 1:15.50", one minute 15.50 seconds, padded with a leading space.
    row.col[CAkkuDataClw::ColTimeSec] = 75.5;
    row.SetTimebase(CTimebase(0.5));
    // The dialog reads a fixed clock set by the test. The clock moves from 1000 to 2000 before the
    // switch and is cleared with nullptr afterwards.
    CAkkuInfoDlg::SetClock([] { return 1000u; });
    frame->ShowPackValues(0, row);
    EXPECT_EQ(Layer().GetPackDialog(0)->Value(1)->GetText(), QStringLiteral(" 1:15.50"));
    CAkkuInfoDlg::SetClock([] { return 2000u; });
    // Switching to seconds redraws the row on screen as 75.50 without new data arriving.
    frame->ExecuteCommand(ID_PACK_INFO_TIME_SEC);
    EXPECT_EQ(Update(ID_PACK_INFO_TIME_SEC).m_check, 1);
    EXPECT_EQ(Layer().GetPackDialog(0)->Value(1)->GetText(), QStringLiteral("75.50")) << "refreshed at once";
    // Toggled back, so the setting ends as it started.
    frame->ExecuteCommand(ID_PACK_INFO_TIME_SEC);
    CAkkuInfoDlg::SetClock(nullptr);
    // The cursor setting may start at either value, so the toggle is checked against 1 minus its
    // start, and the second command restores it.
    const int cursor = CursorInfoTimeSecSetting.GetValue();
    frame->ExecuteCommand(ID_CURSOR_TIME_SEC);
    EXPECT_EQ(CursorInfoTimeSecSetting.GetValue(), 1 - cursor);
    EXPECT_EQ(Update(ID_CURSOR_TIME_SEC).m_check, 1 - cursor);
    frame->ExecuteCommand(ID_CURSOR_TIME_SEC);
}

TEST_F(ClassicFrameTest, TheEngineFeedsTheDialogsThatExist)
{
    Make();
    CAkkuDataClw row;
    row.col[CAkkuDataClw::ColU] = 12345;
    // With no pack or cell dialog yet, the values are dropped. Only dialogs that already exist
    // receive data.
    frame->ShowPackValues(0, row); // no dialog yet: nothing happens
    frame->ShowCellValues(CAkkuDataCellInfoData());
    Layer().ShowPackInfo(0, true);
    Layer().ShowCellInfo(true);
    frame->ShowPackValues(0, row);
    EXPECT_EQ(Layer().GetPackDialog(0)->GetData().col[CAkkuDataClw::ColU], 12345);
    CAkkuDataCellInfoData cells;
    cells.cellSlots = 7;
    // A cell value of 4100 appears as "4.100", divided by 1000 with three decimals, in the first
    // value field.
    cells.value[0] = 4100;
    frame->ShowCellValues(cells);
    EXPECT_EQ(Layer().GetCellDialog()->Value(1)->GetText(), QStringLiteral("4.100"));

    frame->OnTimer(1);
    COnlineDlg* online = Layer().GetOnlineDialog();
    online->ShowMode(1);
    Layer().EchoTerminal("ab\r");
    // A CR and LF that arrive in separate echoes still join into one line break.
    Layer().EchoTerminal("\ncd");
    EXPECT_EQ(online->Terminal()->WholeText(), QStringLiteral("ab\r\ncd"));
    EXPECT_TRUE(Update(ID_SAVE_ONLINE_DATA_AS).m_enabled);
    // The mode command takes effect through the message queue, hence the ProcessMessages call
    // before checking.
    frame->ExecuteCommand(ID_TERMINAL_MODE);
    kv::ProcessMessages(0);
    EXPECT_FALSE(online->IsTerminalMode());
    Layer().EchoList("1;2;3");
    EXPECT_EQ(online->List()->GetCount(), 2);
    // Terminal Mode 2 switches the dialog back to terminal mode.
    frame->ExecuteCommand(ID_TERMINAL_MODE2);
    kv::ProcessMessages(0);
    EXPECT_TRUE(online->IsTerminalMode());
}

// A device ending its lines with CR LF sends a line too long to take amid
// its lines. In terminal mode the online dialog shows and saves the received
// text as it came, with the note as a whole line of its own right after the
// long line; in list mode the note stands where the line would have been,
// and the list's Save leaves it out, as it is no received line.
TEST_F(ClassicFrameTest, ALineTooLongIsSaidBetweenWholeLinesAndNeverSavedAsAReceivedOne)
{
    Make();
    frame->OnTimer(1);
    COnlineDlg* online = Layer().GetOnlineDialog();
    ASSERT_NE(online, nullptr);
    const std::string note = kv::LoadString(kv::resources::IDS_LINE_TOO_LONG);
    // A 5000-character line between CR LF lines is the line too long to take.
    const std::string sent = "before\r\n" + std::string(5000, 'x') + "\r\n(A1) Akku_dran\r\nEND\r\n";
    const std::string folder = kvtest::TempPath("classic-dropped").toStdString();
    // The stored mode is kept so it can be restored after both passes.
    const int mode = TerminalModeSetting.GetValue();
    for (const bool terminalMode : {true, false}) {
        SCOPED_TRACE(terminalMode ? "terminal mode" : "list mode");
        TerminalModeSetting.SetValue(terminalMode ? 1 : 0);
        online->ShowMode(terminalMode ? 1 : 0);
        // Each pass uses its own simulated device and port. OpenPort returns 1 when the port
        // opens.
        kvsim::SimDevice device;
        ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
        // The pseudo-terminal takes a few KiB at a time: the device writes as the ticks read.
        std::atomic<bool> written{false};
        // Send runs on its own thread because the pseudo-terminal accepts only a few KiB at a
        // time, and it drains only as the main thread's ticks read.
        std::thread sender([&] { written = device.Send(sent); });
        // Waits up to 10000 ms until the sender has finished and the END line has been shown in
        // the current mode.
        const bool all = kv::ProcessMessagesUntil(
            [&] {
                return written.load()
                       && (terminalMode ? online->Terminal()->WholeText().endsWith(QStringLiteral("END\r\n"))
                                        : online->List()->GetCount() > 0
                                              && online->List()->GetLine(online->List()->GetCount() - 1) == "END");
            },
            10000);
        // Joined before any assertion, so the thread never outlives the locals it captured, even
        // when the wait failed.
        sender.join();
        ASSERT_TRUE(all);
        frame->ClosePort();

        const std::string path = folder + (terminalMode ? "/terminal.lad" : "/list.lad");
        // Queues the save path for the next file prompt with answer 1. The prompt count taken
        // first shows when the new prompt has been handled.
        kvtest::Ui().QueueFile(path, 1);
        const int prompts = kvtest::Ui().CountOf(Kind::FilePrompt);
        online->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return kvtest::Ui().CountOf(Kind::FilePrompt) > prompts; }, 5000));
        std::ifstream file(path, std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (terminalMode) {
            // In terminal mode the saved text has the note on its own line right after the long
            // line. Everything else is kept byte for byte.
            EXPECT_TRUE(saved == "before\r\n" + std::string(5000, 'x') + "\r\n" + note + "\r\n(A1) Akku_dran\r\nEND\r\n")
                << saved.substr(0, 20) << "..." << saved.substr(5000);
            online->Terminal()->OnClearAll();
        } else {
            COnlineListBox* list = online->List();
            // Four list entries: before, the note, (A1) Akku_dran and END. The long line itself is
            // absent.
            ASSERT_EQ(list->GetCount(), 4);
            EXPECT_EQ(list->GetLine(0), QStringLiteral("before"));
            EXPECT_EQ(list->GetLine(1).toStdString(), note) << "where the long line would have stood";
            EXPECT_EQ(list->GetLine(2), QStringLiteral("(A1) Akku_dran"));
            // The saved list holds only the received lines, without the note.
            EXPECT_EQ(saved, "before\r\n(A1) Akku_dran\r\nEND\r\n") << "the note is no received line";
            list->Clear();
        }
    }
    // Restores the mode recorded before the loop.
    TerminalModeSetting.SetValue(mode);
}

TEST_F(ClassicFrameTest, NewButtonMenuGraysAnEmptyOnlinePackAndTheBusyParameterDocument)
{
    Make();
    CClassicToolBar* standard = Layer().GetBar(ID_BAR_STANDARD);
    // Each call queues a handler that records every item's id and enabled state and chooses
    // nothing, then presses the New button to open its menu.
    auto open = [&] {
        std::map<UINT, bool> enabled;
        std::vector<UINT> ids;
        kvtest::Ui().QueueMenu([&](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions()) {
                ids.push_back(UINT(a->data().toInt()));
                enabled[UINT(a->data().toInt())] = a->isEnabled();
            }
            return nullptr;
        });
        // Pressing the button anywhere opens its menu.
        QToolButton* button = standard->Button(ID_FILE_NEW);
        // A press at (3, 3) is enough, because the button's popup mode is InstantPopup.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        // The 0 is the separator's id.
        EXPECT_EQ(ids, (std::vector<UINT>{ID_PACK1_ONLINE, ID_PACK2_ONLINE, ID_PACK3_ONLINE, 0,
                                          ID_NEW_VANTOR_PARAMETER}));
        return enabled;
    };
    auto enabled = open();
    EXPECT_TRUE(enabled[ID_PACK2_ONLINE]);
    EXPECT_TRUE(enabled[ID_NEW_VANTOR_PARAMETER]);

    CTessarinDoc pack;
    // The document lives on the stack, so auto delete is off.
    pack.m_bAutoDelete = false;
    // Slot 1 is Pack 2. An online pack with no records grays its item.
    PackDocSlotTable[1] = &pack;
    CDocument parameters;
    // While a parameter document is open, New Parameter is grayed.
    OpenVantorParameterDocument = &parameters;
    enabled = open();
    EXPECT_TRUE(enabled[ID_PACK1_ONLINE]);
    EXPECT_FALSE(enabled[ID_PACK2_ONLINE]) << "its online pack holds no records";
    EXPECT_FALSE(enabled[ID_NEW_VANTOR_PARAMETER]);
    pack.AddRecord(CAkkuData(76));
    enabled = open();
    EXPECT_TRUE(enabled[ID_PACK2_ONLINE]) << "once it holds records";
    // Both pointers are cleared before the stack documents go out of scope.
    PackDocSlotTable[1] = nullptr;
    OpenVantorParameterDocument = nullptr;

    // The menu's choice goes to the frame.
    kvtest::Ui().QueueMenuCommand(int(ID_PACK3_ONLINE));
    Layer().OnToolBarDropDown(ID_FILE_NEW, standard->Button(ID_FILE_NEW));
    // The recorder was not cleared, so four popups were seen: the three opens and this drop-down.
    ASSERT_EQ(kvtest::Ui().CountOf(Kind::PopupMenu), 4);
}

// The Window menu names at most nine of the open windows: the first ones
// opened, the active one always among them.
TEST(ClassicWindowMenu, ListsNineWindowsWithTheActiveOne)
{
    struct Case {
        int count, active;
        std::vector<int> listed;
    };
    // At most nine windows are listed. When the active one lies beyond the first nine, it takes
    // the ninth place after the first eight. Traced for 12 windows with 11 active: 0 to 7, then
    // 11. With no active window the first nine are listed.
    const Case cases[] = {
        {0, -1, {}},
        {3, 1, {0, 1, 2}},
        {9, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {12, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {12, 11, {0, 1, 2, 3, 4, 5, 6, 7, 11}},
        {300, 150, {0, 1, 2, 3, 4, 5, 6, 7, 150}},
        {12, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassicMenus::ListedWindows(c.count, c.active), c.listed) << c.count << " " << c.active;
}

TEST_F(ClassicFrameTest, ARightClickOnABarOffersTheBarsWithoutZoomBox)
{
    Make();
    // The window settles on the screen (its size fitted to it) before the
    // places are taken.
    kv::ProcessMessages(50);
    struct Place { QWidget* target; QPoint pos; bool menu; const char* what; };
    QMainWindow* w = Window();
    // A point near the right edge at the Standard bar's height lies in the empty bar space beside
    // the bars.
    const QPoint emptyTop(w->width() - 5, Layer().GetBar(ID_BAR_STANDARD)->geometry().center().y());
    const Place places[] = {
        {Layer().GetBar(ID_BAR_DIAGRAM), QPoint(5, 5), true, "a tool bar"},
        {w, Layer().GetStatusBar()->geometry().center(), true, "the status bar"},
        {w, emptyTop, true, "the empty space beside the bars"},
        {w, frame->GetMdiArea()->geometry().center(), false, "the documents' area"},
    };
    for (const Place& p : places) {
        kvtest::Ui().Clear();
        std::vector<std::string> items;
        // The handler records the menu items, with "-" for separators, then picks Window Bar so
        // that each menu toggles that bar.
        kvtest::Ui().QueueMenu([&](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions())
                items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
            for (QAction* a : menu.actions())
                if (UINT(a->data().toInt()) == ID_BAR_WINDOW)
                    return a;
            return nullptr;
        });
        // Visibility is taken before each menu, because every menu flips it.
        const bool shownBefore = !Layer().GetBar(ID_BAR_WINDOW)->isHidden();
        QContextMenuEvent event(QContextMenuEvent::Mouse, p.pos, p.target->mapToGlobal(p.pos));
        QApplication::sendEvent(p.target, &event);
        kv::ProcessMessages(0);
        // A right click on the documents' area opens no menu.
        EXPECT_EQ(kvtest::Ui().CountOf(Kind::PopupMenu), p.menu ? 1 : 0) << p.what;
        if (!p.menu)
            continue;
        EXPECT_EQ(items, (std::vector<std::string>{"&Standard", "&Window Bar", "&Diagram area", "&vantor Bar", "-",
                                                   "Status &Bar"}))
            << p.what;
        EXPECT_EQ(Layer().GetBar(ID_BAR_WINDOW)->isHidden(), shownBefore) << "the chosen bar toggled: " << p.what;
    }
    // After the toggles, the check reflects whatever state the bar is left in.
    EXPECT_EQ(Update(ID_BAR_WINDOW).m_check, Layer().GetBar(ID_BAR_WINDOW)->isHidden() ? 0 : 1);
    // View Status Bar hides the shown status bar and clears its check.
    frame->ExecuteCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(Layer().GetStatusBar()->isHidden());
    EXPECT_EQ(Update(ID_VIEW_STATUS_BAR).m_check, 0);
}

TEST_F(ClassicFrameTest, EveryTickReplaysFewerLinesTheFurtherTheReplayHasCome)
{
    // Lines of 128 bytes: the read position after each tick is the lines
    // played so far times 128. Tessarin replays without a device kind chosen.
    std::string content;
    for (int i = 0; i < 300; ++i)
        content += std::string(126, char('a' + i % 26)) + "\r\n";
    const std::string path = kvtest::TempPath("classic-replay").toStdString() + "/replay.lad";
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    Make();
    ASSERT_TRUE(frame->OpenLadPlayback(path));
    struct Tick { uint64_t before; int lines; };
    // k = 524288 / position, at most 64 (64 at position 0), at least 1.
    for (const Tick& t : {Tick{0, 64}, Tick{8192, 64}, Tick{16384, 32}, Tick{20480, 25}}) {
        ASSERT_NE(frame->GetLadSession().GetPlayback(), nullptr);
        EXPECT_EQ(frame->GetLadSession().GetPlayback()->GetPosition(), t.before);
        frame->OnTimer(1);
        EXPECT_EQ(frame->GetLadSession().GetPlayback()->GetPosition(), t.before + 128u * unsigned(t.lines))
            << t.before;
    }
}

TEST_F(ClassicFrameTest, AnExistingRecordingFileIsOnlyReplacedAfterTheOverwriteQuestion)
{
    const std::string path = kvtest::TempPath("classic-recording").toStdString() + "/old.lad";
    {
        std::ofstream(path, std::ios::binary) << "old bytes";
    }
    Make();
    // Were the replace-or-append question asked, this answer would append.
    kvtest::Ui().QueueAnswer(kv::IDAPPEND);
    kvtest::Ui().QueueFile(path);
    // Exactly one file prompt is expected. It carries the overwrite flag and no replace-or-append
    // question.
    frame->ExecuteCommand(ID_START_RECORDING);
    const auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].prompt.flags & OFN_OVERWRITEPROMPT, 0u) << "the file dialog asks before replacing";
    EXPECT_FALSE(prompts[0].prompt.askReplaceAppend);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::ReplaceAppend), 0);
    ASSERT_TRUE(frame->GetLadSession().IsRecording());
    // Written through the session, then closed, so the file holds only the new text.
    frame->GetLadSession().WriteText("new");
    frame->ExecuteCommand(ID_CLOSE_RECORDING);
    std::ifstream written(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "new") << "replaced, never continued";
}

TEST_F(ClassicFrameTest, TheDetectedDevicesNameIsShownAsPlainText)
{
    Make();
    // A charger's identification line whose model text carries markup.
    const std::string banner = "* zelmarkion 7<img>";
    // Marks the message as a line read from the port, then resets the global so later tests are
    // unaffected.
    LiveLineFlag = 1; // as the line came from the port
    frame->OnDeviceMessage(banner.c_str(), int(banner.size()));
    LiveLineFlag = 0;
    frame->UpdateStatusPanes();
    QLabel* pane = Layer().GetStatusBar()->GetPane(ID_STATUS_DETECTED_DEVICE);
    ASSERT_NE(pane, nullptr);
    // Plain text, so markup in the model name such as <img> is shown literally and not rendered.
    EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    EXPECT_EQ(pane->text(), QStringLiteral("zelm 7<img>"));
}

} // namespace
