// Tessarin's keys as a user presses them, under a window manager that gives
// the keyboard to whichever window is active: the main window's keys work
// from each of its modeless windows, and a key runs its command by the rule
// of that moment, whatever its menu showed when it was last opened; F10
// takes the keyboard to the menu bar and Alt+F6 goes round the windows.
#include "AkkuInfoDlg.h"
#include "CellInfoDlg.h"
#include "ClassicCommandIds.h"
#include "CrsInfoDlg.h"
#include "OnlineDlg.h"
#include "PackGlobals.h"
#include "Settings.h"
#include "SimDevice.h"
#include "SystemKeys.h"
#include "TessarinXFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::Ui;

class TessarinKeysX : public kvtest::TessarinX {};

// What a key did: the prompts and dialogs it asked for so far.
int Prompts()
{
    return Ui().CountOf(Kind::FilePrompt);
}

int PrintDialogs()
{
    int n = 0;
    for (const auto& e : Ui().EventsOf(Kind::Modal))
        n += e.text == "PrintDialog" ? 1 : 0;
    return n;
}

TEST_F(TessarinKeysX, TheMainWindowsKeysWorkFromEachModelessWindowJustOpened)
{
    const std::string pack = File("keys.ak1");
    kvtest::WritePackFile(pack, 30);
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    Ui().QueueFile(pack);
    kvx::SendKeys("ctrl+o");
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->m_pDocManager->GetOpenDocumentCount() == 1; }));

    struct Case {
        UINT command;
        const char* name;
        std::function<QWidget*()> window;
    };
    const Case cases[] = {
        {ID_INFO_PACK1, "Info Pack1", [&] { return Layer().GetPackDialog(0); }},
        {ID_INFO_CELL, "Info Cell", [&] { return Layer().GetCellDialog(); }},
        {ID_INFO_CURSOR, "Cursor Info", [&] { return Layer().GetCursorDialog(); }},
        {ID_INFO_ONLINE, "Online Info", [&] { return Layer().GetOnlineDialog(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened from the View menu, as a user opens it.
        frame.PostMessage(WM_COMMAND, c.command);
        ASSERT_TRUE(kvx::WaitUntil([&] { return c.window() && c.window()->isActiveWindow(); }))
            << "the window just opened has the keyboard";
        kvx::Current()->Screenshot(QString("tessarin-keys-") + c.name);

        const int prompts = Prompts(), prints = PrintDialogs();
        kvx::SendKeys("ctrl+o");
        EXPECT_TRUE(kvx::WaitUntil([&] { return Prompts() == prompts + 1; })) << "Ctrl+O opens the Open prompt";
        EXPECT_EQ(Ui().Events().back().prompt.open, true);
        kvx::SendKeys("ctrl+p");
        EXPECT_TRUE(kvx::WaitUntil([&] { return PrintDialogs() == prints + 1; })) << "Ctrl+P prints the diagram";
        kvx::SendKeys("ctrl+l");
        EXPECT_TRUE(kvx::WaitUntil([&] { return Prompts() == prompts + 2; })) << "Ctrl+L asks for online data";
        kvx::SendKeys("ctrl+e");
        EXPECT_TRUE(kvx::WaitUntil([&] { return Prompts() == prompts + 3; })) << "Ctrl+E exports the pack";
        EXPECT_EQ(Ui().Events().back().prompt.open, false);
        EXPECT_TRUE(c.window()->isVisible());
        // Hidden again, the next window opens as the only one.
        c.window()->hide();
        ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    }
}

// A live session: recording started from the File menu while no pack was
// open, two packs arriving, the charger pulled and plugged in again, a pack
// opened with Ctrl+O, and Ctrl+P: it prints, though the File menu has not
// been opened since Print was grey in it. And the other way round: a key
// whose command can no longer run does nothing, though its menu last
// showed it enabled.
TEST_F(TessarinKeysX, AKeyRunsItsCommandByTheRuleOfTheMomentNotByTheMenuLastShown)
{
    const std::string pack = File("stored.ak1");
    kvtest::WritePackFile(pack, 30);
    auto charger = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(charger->IsValid());
    WriteProfileString("CommPort", "CommPort", charger->SlavePath());
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    ASSERT_TRUE(frame.IsPortOpen());

    // File > Start Recording... by the keyboard; Print is grey in that menu.
    QMenu* file = Window()->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    QAction* print = nullptr;
    QAction* record = nullptr;
    for (QAction* a : file->actions()) {
        if (UINT(a->data().toInt()) == ID_FILE_PRINT)
            print = a;
        if (UINT(a->data().toInt()) == ID_START_RECORDING)
            record = a;
    }
    ASSERT_TRUE(print && record);
    kvx::SendKeys("alt+f");
    ASSERT_TRUE(kvx::WaitUntil([&] { return file->isVisible(); }));
    EXPECT_FALSE(print->isEnabled());
    Ui().QueueFile(File("session.lad"));
    file->setActiveAction(record);
    kvx::SendKeys("Return");
    ASSERT_TRUE(kvx::WaitUntil([&] { return !RecordingFilePath.empty(); }));

    const kvtest::Charge charge = kvtest::MakeCharge(20, 2);
    charger->Send(charge.start + charge.firstHalf);
    ASSERT_TRUE(kvx::WaitUntil([&] { return PackDocSlotTable[0] && PackDocSlotTable[1]; }));
    // Pulled and plugged in again, as the system tells it.
    const CPortChange port{DBT_DEVTYP_PORT, charger->SlavePath(), 0, 0};
    frame.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, port);
    ASSERT_FALSE(frame.IsPortOpen());
    frame.OnDeviceChange(DBT_DEVICEARRIVAL, port);
    ASSERT_TRUE(frame.IsPortOpen());
    charger->Send(charge.secondHalf);

    Ui().QueueFile(pack);
    kvx::SendKeys("ctrl+o");
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->m_pDocManager->GetOpenDocumentCount() == 3; }));
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    kvx::SendKeys("ctrl+p");
    EXPECT_TRUE(kvx::WaitUntil([&] { return PrintDialogs() == 1; })) << "Ctrl+P prints the pack just opened";
    kvx::Current()->Screenshot("tessarin-keys-live-session");

    // Every window closed: Print is no longer possible, though the File
    // menu showed it enabled when it was last opened.
    kvx::SendKeys("alt+f");
    ASSERT_TRUE(kvx::WaitUntil([&] { return file->isVisible(); }));
    EXPECT_TRUE(print->isEnabled());
    kvx::SendKeys("Escape");
    ASSERT_TRUE(kvx::WaitUntil([&] { return !file->isVisible(); }));
    frame.PostMessage(WM_COMMAND, ID_FILE_CLOSE_ALL_NO_SAVE);
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->m_pDocManager->GetOpenDocumentCount() == 0; }));
    const int modals = Ui().CountOf(Kind::Modal);
    kvx::SendKeys("ctrl+p"); // handled when it returns
    EXPECT_EQ(Ui().CountOf(Kind::Modal), modals) << "nothing to print, nothing asked";
    // The recording goes on to the end without a question.
    frame.PostMessage(WM_COMMAND, ID_CLOSE_RECORDING);
    ASSERT_TRUE(kvx::WaitUntil([&] { return RecordingFilePath.empty(); }));
}


// The document-window keys of the original platform with real keys under a
// window manager: Ctrl+F6 and Ctrl+Shift+F6 go round the document windows,
// Ctrl+F4 closes the active one as its close box does, and Shift+F10 opens
// a window's context menu as the Menu key does.
TEST_F(TessarinKeysX, TheDocumentWindowKeysAndShiftF10)
{
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    for (const char* name : {"first.ak1", "second.ak1", "third.ak1"}) {
        const std::string pack = File(name);
        kvtest::WritePackFile(pack, 20);
        const int before = int(frame.GetChildren().size());
        Ui().QueueFile(pack);
        kvx::SendKeys("ctrl+o");
        ASSERT_TRUE(kvx::WaitUntil([&] { return int(frame.GetChildren().size()) == before + 1; })) << name;
    }
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    const std::vector<CMDIChildWnd*> children = frame.GetChildren();
    ASSERT_EQ(frame.MDIGetActive(), children[2]);

    struct Step {
        const char* keys;
        int active;
    };
    for (const Step& s : {Step{"ctrl+F6", 0}, Step{"ctrl+F6", 1}, Step{"ctrl+shift+F6", 0}, Step{"ctrl+shift+F6", 2}}) {
        kvx::SendKeys(s.keys);
        EXPECT_TRUE(kvx::WaitUntil([&] { return frame.MDIGetActive() == children[std::size_t(s.active)]; }))
            << s.keys << " to window " << s.active;
    }
    kvx::Current()->Screenshot("tessarin-keys-document-windows");

    // A pack with changes asks before it goes: Cancel keeps it, No lets it go.
    // (Packs ask only where they may be saved: the administrator's choice.)
    const int noSaving = DoNotSavePackFilesSetting.GetValue();
    DoNotSavePackFilesSetting.SetValue(0);
    frame.MDIGetActive()->GetActiveDocument()->SetModifiedFlag();
    ASSERT_TRUE(frame.MDIGetActive()->GetActiveDocument()->IsModified());
    const int boxes = Ui().CountOf(Kind::MessageBox);
    Ui().QueueAnswer(IDCANCEL);
    kvx::SendKeys("ctrl+F4");
    ASSERT_TRUE(kvx::WaitUntil([&] { return Ui().CountOf(Kind::MessageBox) == boxes + 1; })) << "the save question";
    // What the answer set off has run by the end of a round trip.
    ASSERT_TRUE(kvx::RoundTrip());
    EXPECT_EQ(frame.GetChildren().size(), 3u);
    Ui().QueueAnswer(IDNO);
    kvx::SendKeys("ctrl+F4");
    EXPECT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == 2; }));
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), boxes + 2);
    DoNotSavePackFilesSetting.SetValue(noSaving);

    // Shift+F10 and the Menu key in the pack's info window: its menu, with
    // the keyboard's position.
    frame.PostMessage(WM_COMMAND, ID_INFO_PACK1);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Layer().GetPackDialog(0) && Layer().GetPackDialog(0)->isActiveWindow(); }));
    for (const char* keys : {"Menu", "shift+F10"}) {
        const int menus = Ui().CountOf(Kind::PopupMenu);
        kvx::SendKeys(keys);
        EXPECT_TRUE(kvx::WaitUntil([&] { return Ui().CountOf(Kind::PopupMenu) == menus + 1; })) << keys;
        if (Ui().CountOf(Kind::PopupMenu) > menus) {
            EXPECT_EQ(Ui().EventsOf(Kind::PopupMenu).back().text, "Time as &sec") << keys;
        }
    }
}

} // namespace

namespace {

// F10 takes the keyboard to the menu bar as Alt does, and Alt+F6 goes round
// the main window and its modeless windows, with real keys under a window
// manager.
TEST_F(TessarinKeysX, F10OpensTheMenuBarAndAltF6GoesRoundTheModelessWindows)
{
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    QMenuBar* bar = Window()->menuBar();
    kvx::SendKeys("F10");
    ASSERT_TRUE(kvx::WaitUntil([&] { return bar->hasFocus(); })) << "the menu bar has the keyboard";
    EXPECT_EQ(bar->activeAction(), bar->actions().value(0)) << "its first title highlighted";
    kvx::SendKeys("Down");
    QMenu* file = bar->actions().value(0)->menu();
    ASSERT_TRUE(file);
    EXPECT_TRUE(kvx::WaitUntil([&] { return file->isVisible(); })) << "Down opens the File menu";
    kvx::Current()->Screenshot("tessarin-keys-f10");
    // Typed ahead, as on a busy machine: the second Escape reaches the
    // program after the first has closed the menu, and still counts.
    kvx::SendKeysAhead("Escape Escape");
    EXPECT_TRUE(kvx::WaitUntil([&] { return !file->isVisible() && !bar->activeAction(); }))
        << "the menu " << (file->isVisible() ? "open" : "closed") << ", the menu bar "
        << (bar->activeAction() ? "still has the keyboard" : "left");
    kvx::SendKeys("F10");
    ASSERT_TRUE(kvx::WaitUntil([&] { return bar->activeAction() == bar->actions().value(0); }));
    kvx::SendKeys("F10");
    EXPECT_TRUE(kvx::WaitUntil([&] { return !bar->activeAction(); })) << "F10 again leaves it";

    // The online window (made at the first tick) and two info windows, each
    // opened from the View menu; the main window active again.
    for (UINT id : {ID_INFO_ONLINE, ID_INFO_PACK1, ID_INFO_CURSOR})
        frame.PostMessage(WM_COMMAND, id);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Layer().GetCursorDialog() && Layer().GetCursorDialog()->isActiveWindow(); }));
    const QList<QWidget*> ring = kv::WindowRing();
    ASSERT_EQ(ring.size(), 4) << "the main window and three modeless windows";
    for (QWidget* w : {static_cast<QWidget*>(Window()), static_cast<QWidget*>(Layer().GetOnlineDialog()),
                       static_cast<QWidget*>(Layer().GetPackDialog(0)),
                       static_cast<QWidget*>(Layer().GetCursorDialog())})
        EXPECT_TRUE(ring.contains(w)) << w->windowTitle().toStdString();
    const qsizetype start = ring.indexOf(QApplication::activeWindow());
    ASSERT_GE(start, 0);
    for (int step = 1; step <= 4; ++step) {
        kvx::SendKeys("alt+F6");
        QWidget* next = ring[(start + step) % 4];
        EXPECT_TRUE(kvx::WaitUntil([&] { return next->isActiveWindow(); }))
            << "Alt+F6 number " << step << " to " << next->windowTitle().toStdString();
    }
    kvx::SendKeys("shift+alt+F6");
    QWidget* back = ring[(start + 3) % 4];
    EXPECT_TRUE(kvx::WaitUntil([&] { return back->isActiveWindow(); })) << "Shift+Alt+F6 goes back";
}

} // namespace
