#include "LegacyAppFixture.h"

#include "FieldScan.h"
#include "LegacyMessages.h"
#include "LegacyMirelFrame.h"
#include "LegacySerDocManager.h"
#include "LegacyWindowsHooks.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "TestSupport.h"
#include "Window.h"

#include <QCoreApplication>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRect>
#include <QToolBar>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace {

using kvtest::LegacyAppTest;
using kv::RecordingUiServices;
using namespace legacy;

class LegacyApp : public LegacyAppTest {
protected:
    std::string PortIni(const std::string& more = std::string(), int splash = 0)
    {
        return "[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash="
            + std::to_string(splash) + "\n" + more;
    }
    void Start(const std::vector<std::string>& arguments = {})
    {
        app->InitApplication(arguments);
        app->InitInstance();
    }
    int Messages() { return kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox); }

    kvsim::SimDevice sim;
};

// Hooks of a windows library that the tests fill in.
struct TestWindows : TLegacyWindows {
    std::function<void(const char*, int)> onRaw;
    std::function<void()> onInfoWindows;
    int infoWindows = 0;
    // The online list's lines and notes, in order (a note as "note: " and its text).
    std::vector<std::string> listed;
    void EchoRawBlock(const char* b, int n) override
    {
        if (onRaw)
            onRaw(b, n);
    }
    void EchoLine(const char* line) override { listed.emplace_back(line); }
    void EchoNote(const char* note) override { listed.push_back(std::string("note: ") + note); }
    void CreateInfoWindows(TMirelApp&) override
    {
        ++infoWindows;
        if (onInfoWindows)
            onInfoWindows();
    }
};

struct ScopedWindows {
    explicit ScopedWindows(TLegacyWindows& w) { SetLegacyWindows(&w); }
    ~ScopedWindows() { SetLegacyWindows(nullptr); }
};

TEST(LegacyCommandLine, OptionsStartWithADashOnly)
{
    struct Case {
        std::vector<std::string> args;
        CommandLine::Option option;
        const char* file;
        bool any;
    } cases[] = {
        {{}, CommandLine::None, "", false},
        {{"-UNINST"}, CommandLine::Uninstall, "", true},
        {{"-u"}, CommandLine::Uninstall, "", true},
        {{"-unreg"}, CommandLine::Unregister, "", true},
        {{"-UNREGISTER"}, CommandLine::Unregister, "", true},
        {{"-uninstallx"}, CommandLine::None, "", true},
        {{"-"}, CommandLine::None, "", true},             // one character at least
        {{"/home/u/a.ak1"}, CommandLine::None, "/home/u/a.ak1", true},
        {{"-x", "a.lad", "b.ak1"}, CommandLine::None, "a.lad", true},
        {{"a.ak1", "-unreg"}, CommandLine::Unregister, "a.ak1", true},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::Parse(c.args);
        EXPECT_EQ(line.option, c.option) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.hasOptionOrFile, c.any);
    }
}

TEST_F(LegacyApp, TheStartRegistersOpensReplaysOrUninstalls)
{
    const std::string pack = Path("given.ak1");
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        doc.SetPathName(pack, FALSE);
        ASSERT_TRUE(doc.Commit(true));
    }
    kvtest::WriteAll(Path("replay.TXT"), "(A1) Akku_dran\r\n");
    struct Case {
        std::vector<std::string> args;
        int registered, unregistered;
        bool quit, plain, document, replay;
    } cases[] = {
        {{}, 1, 0, false, true, false, false},
        {{"-UNINST"}, 0, 1, true, false, false, false},
        {{"-unreg"}, 0, 1, false, false, false, false},
        {{"-"}, 1, 0, false, false, false, false},
        {{pack}, 1, 0, false, false, true, false},
        {{Path("replay.TXT")}, 1, 0, false, false, false, true},
        {{Path("letter.doc")}, 1, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        MakeApp(PortIni());
        Start(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(app->RegistrationCalls(), c.registered) << what;
        EXPECT_EQ(app->UnregistrationCalls(), c.unregistered) << what;
        EXPECT_EQ(app->QuitRequested(), c.quit) << what;
        EXPECT_EQ(app->IsPlainStart(), c.plain) << what;
        EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), c.document ? 1 : 0) << what;
        EXPECT_EQ(app->IsReplaying(), c.replay) << what;
    }
}

TEST_F(LegacyApp, APlainStartWithSplashWaitsASecondThenShowsConnectsAndPolls)
{
    MakeApp(PortIni("", 1));
    Start();
    QWidget* window = app->GetFrame()->GetWidget();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app->GetGadgetText(GadgetConnection), "Disconnected");
    app->EvTimer(); // the first tick
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(app->IsPortOpen());
    EXPECT_EQ(app->GetGadgetText(GadgetConnection), sim.SlavePath() + ":115200 N 8 1 DTR:E RTS:E");
    EXPECT_TRUE(app->GetFrame()->HasTimer(1));
    EXPECT_EQ(app->GetInterval(), 20);
    sim.Send("* 12.12.26    18:30        Pack 1         \r\n1:00001:11100:+1500 C024i\r\n");
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Doc(1) && Doc(1)->GetRecordCount() == 1; }, 5000));
    EXPECT_EQ(app->GetCaption(), "Tessarin");
    // The window as a user sees it: tool bar, an online pack, the status bar.
    app->GetFrame()->UpdateToolBar();
    for (QAction* a : app->GetFrame()->GetToolBar()->actions()) {
        if (a->isSeparator())
            continue;
        const UINT id = a->data().toUInt();
        // The core handles Connect and Disconnect; the other buttons wait for their commands.
        EXPECT_EQ(a->isEnabled(), id == CM_DISCONNECT) << id;
    }
    kv::ProcessMessages(50);
    const QString png = QString(KV_BINARY_DIR) + "/test-artifacts/legacy-main-window.png";
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_TRUE(window->grab().save(png));
    std::printf("main window: %s\n", png.toStdString().c_str());
}

TEST_F(LegacyApp, TicksNeverNestAndTicksQueuedBehindASlowOneGiveOnePoll)
{
    TestWindows windows;
    ScopedWindows scope(windows);
    MakeApp(PortIni());
    Start();
    app->EvTimer();
    ASSERT_TRUE(app->IsPortOpen());
    app->Stop();
    int nested = -1;
    windows.onRaw = [&](const char*, int) {
        // Inside the tick: a tick asked for now does nothing, two posted ones queue.
        const int before = app->GetTickCount();
        app->EvTimer();
        nested = app->GetTickCount() - before;
        app->GetFrame()->PostMessage(WM_TIMER, 1);
        app->GetFrame()->PostMessage(WM_TIMER, 1);
        windows.onRaw = nullptr;
    };
    sim.Send("slow tick\r\n");
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->GetPort()->InQueue(100) > 0; }, 3000));
    const int polls = app->GetTickCount();
    app->GetFrame()->PostMessage(WM_TIMER, 1);
    kv::ProcessMessages(100);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(app->GetTickCount() - polls, 2); // the slow tick and one of the two behind it
}

// A message box raised in a tick is shown after the tick, from the event
// loop once the tick's event has returned; its own loop may run further
// ticks, none of them inside the first.
TEST_F(LegacyApp, AMessageBoxOfATickWaitsUntilTheTickEnded)
{
    struct LoopingUi : kv::RecordingUiServices {
        TMirelApp* app = nullptr;
        std::vector<bool> inTick;
        int MessageBox(const std::string& text, const std::string& caption, UINT type) override
        {
            inTick.push_back(app->IsInTick());
            app->EvTimer(); // the modal loop runs a tick
            return RecordingUiServices::MessageBox(text, caption, type);
        }
    } ui;
    kv::UiServices* previous = kv::SetUiServices(&ui);
    MakeApp("[Commport]\nCommPort=/dev/no-such-port\n[Tessarin]\nSplash=0\n");
    ui.app = app.get();
    Start();
    app->EvTimer(); // the first tick connects and fails
    EXPECT_TRUE(ui.inTick.empty()) << "not inside the tick's own event";
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !ui.inTick.empty(); }, 5000));
    kv::SetUiServices(previous);
    ASSERT_EQ(ui.inTick.size(), 1u);
    EXPECT_FALSE(ui.inTick[0]);
    EXPECT_EQ(ui.Events()[0].text.rfind("Can't open Commport '/dev/no-such-port'. \n", 0), 0u) << ui.Events()[0].text;
    EXPECT_EQ(PendingMessageCount(), 0);
}

TEST_F(LegacyApp, FullAndEmptyBeepsComeOnePerTick)
{
    MakeApp("[Commport]\nCommPort=/dev/no-such-port\n[Tessarin]\nSplash=0\n");
    Start();
    app->EvTimer();
    kvtest::Ui().Clear();
    app->EmptyBeeps() = 2;
    app->FullBeeps() = 3;
    std::vector<int> perTick;
    for (int k = 0; k < 5; ++k) {
        const int before = kvtest::Ui().CountOf(RecordingUiServices::Kind::Beep);
        app->EvTimer();
        perTick.push_back(kvtest::Ui().CountOf(RecordingUiServices::Kind::Beep) - before);
    }
    EXPECT_EQ(perTick, std::vector<int>({1, 2, 1, 1, 0}));
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 5);
}

TEST_F(LegacyApp, CloseAsksWhileConnectedAndKeepsTheWindowKeys)
{
    MakeApp(PortIni("App=30 40 700 500\nZoomed=0\n"));
    Start();
    app->EvTimer();
    ASSERT_TRUE(app->IsPortOpen());
    Live("* 12.12.26    18:30        Pack 1         ");
    Doc(1)->SetDirty(false); // no save question here
    kvtest::Ui().QueueAnswer(IDNO);
    EXPECT_FALSE(app->CanClose());
    EXPECT_EQ(Messages(), 1);
    EXPECT_TRUE(app->IsRunning()); // the timer goes on
    QWidget* window = app->GetFrame()->GetWidget();
    window->showMinimized();
    kvtest::Ui().QueueAnswer(IDYES);
    EXPECT_TRUE(app->CanClose());
    EXPECT_EQ(Messages(), 2);
    EXPECT_FALSE(app->IsRunning());
    EXPECT_EQ(Ini("Tessarin", "App"), "30 40 700 500");
    EXPECT_EQ(Ini("Tessarin", "Zoomed"), "0");
    EXPECT_EQ(Ini("Tessarin", "CellInfoShow"), "0");
    window->showMaximized();
    kvtest::Ui().QueueAnswer(IDYES);
    EXPECT_TRUE(app->CanClose());
    EXPECT_EQ(Ini("Tessarin", "Zoomed"), "1");
    EXPECT_EQ(Ini("Tessarin", "App"), "30 40 700 500");
    window->showNormal();
    // The user moves the window by its title bar and sizes it by its frame.
    window->move(50, 60);
    window->resize(QSize(640, 480) - (window->frameGeometry().size() - window->size()));
    ASSERT_EQ(window->frameGeometry(), QRect(50, 60, 640, 480));
    kvtest::Ui().QueueAnswer(IDYES);
    EXPECT_TRUE(app->CanClose());
    EXPECT_EQ(Ini("Tessarin", "Zoomed"), "0");
    EXPECT_EQ(Ini("Tessarin", "App"), "50 60 640 480");
}

// A finished live pack without a file: Ctrl+S and Yes to the save question
// both propose a valid file name with the pack's extension in the pack
// folder, and the file written is the one proposed.
TEST_F(LegacyApp, SavingALivePackProposesAFileNameAndWritesThatFile)
{
    MakeApp(PortIni());
    Start();
    PackPath = folder;
    auto* manager = dynamic_cast<TSerDocManager*>(app->m_pDocManager);
    ASSERT_NE(manager, nullptr);
    struct Case {
        const char* how;
        int pack;
        std::function<bool(TDrawDocument&)> save;
    } cases[] = {
        {"Ctrl+S", 1, [manager](TDrawDocument& doc) { return manager->FileSave(doc); }},
        {"Yes to the save question", 3, [](TDrawDocument& doc) {
             kvtest::Ui().QueueAnswer(IDYES);
             return doc.SaveModified() != FALSE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PresetFlags[FlagLiveDispatch] = 1;
        PackBeingStarted = c.pack;
        TDrawDocument doc;
        PackBeingStarted = 0;
        PresetFlags[FlagLiveDispatch] = 0;
        ASSERT_TRUE(doc.OnNewDocument());
        for (int i = 0; i < 3; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 10 * i;
            r.GetValues()[Rec::Voltage] = 12000 + i;
            doc.AddRecord(r);
        }
        doc.FinishOnline("voll", true);
        const std::string name = FormatString("Graph Pack%d (1).ak%d", c.pack, c.pack);
        kvtest::Ui().Clear();
        kvtest::Ui().QueueFile(PackPath + "/" + name); // the proposal taken as it stands
        ASSERT_TRUE(c.save(doc));
        const auto prompts = kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].prompt.fileName, name);
        EXPECT_EQ(prompts[0].prompt.defaultExtension, FormatString(".ak%d", c.pack));
        EXPECT_EQ(doc.GetPathName(), PackPath + "/" + name);
        EXPECT_EQ(doc.GetTitle(), FormatString("Graph Pack%d (1) [%s]", c.pack, name.c_str()));
        TDrawDocument back;
        ASSERT_TRUE(back.OnOpenDocument(PackPath + "/" + name));
        EXPECT_EQ(back.GetRecordCount(), 3);
    }
}

// An ini file the user made read-only (the file, or its folder) is left as
// it is: the run goes on with its presets, and says once, at the first write
// that cannot be kept, where the settings could not be saved.
TEST_F(LegacyApp, AnIniThatCannotBeWrittenIsLeftAsItIsAndSaidOnce)
{
    const QString ini = QString::fromStdString(iniPath);
    const QString iniFolder = QFileInfo(ini).path();
    const auto read = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto enter = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    struct Case {
        const char* what;
        QString readOnly;
        QFileDevice::Permissions permissions;
    };
    for (const Case& c : {Case{"a read-only file", ini, read}, Case{"a read-only folder", iniFolder, read | enter}}) {
        SCOPED_TRACE(c.what);
        MakeApp(PortIni("App=30 40 700 500\nZoomed=0\n"));
        const std::string before = kvtest::ReadAll(iniPath);
        const QFileDevice::Permissions kept = QFile::permissions(c.readOnly);
        QFile::setPermissions(c.readOnly, c.permissions);
        kvtest::Ui().Clear();

        Start();
        PresetFlags[FlagTrickle] = 1;
        app->GetFrame()->GetWidget()->move(90, 80);
        ASSERT_TRUE(app->CanClose());
        EXPECT_EQ(PresetFlags[FlagTrickle], 1) << "the run keeps its presets";
        app.reset();

        const auto boxes = kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << "told once";
        EXPECT_NE(boxes[0].text.find(iniPath), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("cannot be saved"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(kvtest::ReadAll(iniPath), before) << "the file is as the user left it";

        QFile::setPermissions(c.readOnly, kept);
    }

    // Written again as they stand, the keys leave a read-only file alone without a word.
    MakeApp(PortIni());
    Start();
    ASSERT_TRUE(app->CanClose());
    app.reset();
    const QFileDevice::Permissions kept = QFile::permissions(ini);
    QFile::setPermissions(ini, read);
    kvtest::Ui().Clear();
    MakeApp();
    Start();
    ASSERT_TRUE(app->CanClose());
    app.reset();
    EXPECT_EQ(Messages(), 0);
    QFile::setPermissions(ini, kept);
}

// The ini edited by hand (or by a second program on the same ini) while the
// program runs: its exit writes what its run changed and leaves the rest.
TEST_F(LegacyApp, AnIniEditedWhileTheProgramRunsKeepsTheEditAfterItsExit)
{
    MakeApp(PortIni("[Presets]\nUcMin=250\nGrid=0 0 0 0 0\nTrickle=0\n"));
    Start();
    std::string edited = kvtest::ReadAll(iniPath);
    edited.replace(edited.find("UcMin=250"), 9, "UcMin=300");
    edited.replace(edited.find("Grid=0 0 0 0 0"), 14, "Grid=1 1 0 0 0");
    kvtest::WriteAll(iniPath, edited);
    PresetFlags[FlagTrickle] = 1; // the run's own change
    ASSERT_TRUE(app->CanClose());
    app.reset();
    EXPECT_EQ(Ini("Presets", "UcMin"), "300");
    EXPECT_EQ(Ini("Presets", "Grid"), "1 1 0 0 0");
    EXPECT_EQ(Ini("Presets", "Trickle"), "1");
    EXPECT_EQ(Ini("Presets", "GraphRange"),
              "000000000000000000000000 000000000000000000000000 000000000000000000000000")
        << "a key the file lacked";
}

TEST_F(LegacyApp, TheWindowKeyIsTheFramesRectangleTitleBarIncluded)
{
    // A first start puts the frame, title bar and all, at 5 5 with 640 x 480;
    // a stored place comes back as it was kept, and goes back unchanged.
    struct Case { const char* key; QRect frame; };
    const Case cases[] = {{"", QRect(5, 5, 640, 480)}, {"App=30 40 700 500\n", QRect(30, 40, 700, 500)}};
    for (const Case& c : cases) {
        MakeApp(PortIni(std::string(c.key) + "Zoomed=0\n"));
        Start();
        QWidget* window = app->GetFrame()->GetWidget();
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return window->isVisible(); }, 3000));
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return window->frameGeometry() == c.frame; }, 3000))
            << c.key << " " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        EXPECT_GT(window->geometry().top(), c.frame.top()) << "the title bar lies inside the kept place";
        kvtest::Ui().QueueAnswer(IDYES);
        ASSERT_TRUE(app->CanClose());
        EXPECT_EQ(Ini("Tessarin", "App"),
                  QString("%1 %2 %3 %4").arg(c.frame.x()).arg(c.frame.y()).arg(c.frame.width()).arg(c.frame.height())
                      .toStdString());
    }
}

// A main window that stands on no screen at the close (a monitor gone, a
// window manager that left it outside) has no place to store: the one kept
// stays, and the next start does not come up off the screens.
TEST_F(LegacyApp, AMainWindowOffEveryScreenLeavesTheStoredPlace)
{
    MakeApp(PortIni("App=30 40 700 500\nZoomed=0\n"));
    Start();
    QWidget* window = app->GetFrame()->GetWidget();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return window->isVisible(); }, 3000));
    window->move(-5000, -4000);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return window->frameGeometry().left() == -5000; }, 3000));
    kvtest::Ui().QueueAnswer(IDYES);
    ASSERT_TRUE(app->CanClose());
    EXPECT_EQ(Ini("Tessarin", "App"), "30 40 700 500");
}

TEST_F(LegacyApp, DroppedFilesOpenOrReplayButNotDuringARecording)
{
    kvtest::WriteAll(Path("a.TXT"), "2:00001:11100:+1500 C024i\r\n");
    kvtest::WriteAll(Path("b.lad"), "2:00001:11100:+1500 C024i\r\n");
    MakeApp(PortIni());
    Start();
    app->DropFiles({Path("x.doc")});
    EXPECT_FALSE(app->IsReplaying());
    app->DropFiles({Path("a.TXT")});
    EXPECT_TRUE(app->IsReplaying());
    EXPECT_EQ(app->GetCaption(), "Tessarin Read:[a.TXT]");
    while (app->IdleAction(1)) {
    }
    EXPECT_FALSE(app->IsReplaying());
    ASSERT_TRUE(app->OpenRecordingFile(Path("rec.lad")));
    kvtest::Ui().Clear();
    app->DropFiles({Path("b.lad")});
    EXPECT_FALSE(app->IsReplaying());
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 1);
    app->CloseRecordingFile();
    Live("2:00001:11100:+1500 C024i"); // pack 2 online
    app->DropFiles({Path("b.lad")});
    EXPECT_FALSE(app->IsReplaying());
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 2);
}

TEST_F(LegacyApp, HelpNeedsAViewerAndACommandInHelpModeOpensItsTopic)
{
    MakeApp(PortIni());
    Start();
    CCmdUI help(CM_HELP), whatsThis(CM_WHATS_THIS);
    app->GetFrame()->UpdateCommandUI(help);
    app->GetFrame()->UpdateCommandUI(whatsThis);
    EXPECT_FALSE(help.m_enabled);
    EXPECT_FALSE(whatsThis.m_enabled);
    EXPECT_FALSE(app->HandleHelpKey(Qt::Key_F1, false));

    struct FakeViewer : IHelpViewer {
        std::vector<std::string> calls;
        bool ShowContents(const std::string& f) override
        {
            calls.push_back("contents " + f.substr(f.rfind('/') + 1));
            return true;
        }
        bool ShowTopic(const std::string& f, unsigned c) override
        {
            calls.push_back("topic " + std::to_string(c));
            return true;
        }
        void Quit(const std::string&) override { calls.push_back("quit"); }
    } viewer;
    SetHelpViewer(&viewer);
    CCmdUI help2(CM_HELP);
    app->GetFrame()->UpdateCommandUI(help2);
    EXPECT_TRUE(help2.m_enabled);
    EXPECT_TRUE(app->HandleHelpKey(Qt::Key_F1, false));
    EXPECT_TRUE(app->HandleHelpKey(Qt::Key_F1, true));
    EXPECT_TRUE(app->IsInHelpMode());
    app->GetFrame()->ExecuteCommand(CM_CONNECT);
    EXPECT_FALSE(app->IsInHelpMode());
    EXPECT_FALSE(app->IsPortOpen()); // the command itself did not run
    app->GetFrame()->ExecuteCommand(CM_WHATS_THIS);
    EXPECT_TRUE(app->IsInHelpMode());
    EXPECT_TRUE(app->HandleHelpKey(Qt::Key_Escape, false));
    EXPECT_FALSE(app->IsInHelpMode());
    EXPECT_TRUE(app->CanClose());
    LanguageGerman = 1;
    app->HandleHelpKey(Qt::Key_F1, false);
    SetHelpViewer(nullptr);
    EXPECT_EQ(viewer.calls, std::vector<std::string>({"contents TESSARIN.HLP", "topic 11961", "quit",
                                                      "contents TESSARIND.HLP"}));
}

TEST_F(LegacyApp, APortThatGoesAwayIsClosedAndShownDisconnected)
{
    MakeApp(PortIni());
    Start();
    app->EvTimer();
    ASSERT_TRUE(app->IsPortOpen());
    sim.HangUp();
    app->EvTimer();
    EXPECT_FALSE(app->IsPortOpen());
    EXPECT_EQ(app->GetGadgetText(GadgetConnection), "Disconnected");
    app->CmDisconnect();
    EXPECT_EQ(app->GetGadgetText(GadgetConnection), "Close:" + sim.SlavePath() + ":115200 8 None 1 None");
}

// A device that hangs up while bytes it sent are still unread (they go with
// the connection) and comes back on its cable, or the user's Disconnect at
// such a moment: the recording of both connections replays into the records
// the program made live. The line the end cut off, which the live program
// dropped, is glued to nothing. A balancer's pack-1 line that was held for
// its partner and went with the connection is left out of the recording too:
// replayed, it would be stored alone, and every pair behind it as two packs.
TEST_F(LegacyApp, ARecordingAcrossAHangUpReplaysAsTheProgramRanLive)
{
    using Records = std::vector<std::vector<int32_t>>;
    const auto packValues = [this](int pack) {
        Records out;
        for (CDocument* d : app->m_pDocManager->GetAllDocuments())
            if (auto* doc = dynamic_cast<TDrawDocument*>(d); doc && doc->GetPackNumber() == pack)
                for (int i = 0; i < doc->GetRecordCount(); ++i) {
                    const TAkkuDataRef r = doc->GetRecord(i);
                    out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
                }
        return out;
    };
    const auto run = kvsim::ChargeRun(1, 20, 7);
    std::string before = kvsim::HeaderLine(1, "12.12.26", "18:30:00", "across a hang-up");
    for (int i = 0; i < 6; ++i)
        before += kvsim::DataLine(run[std::size_t(i)]);
    const std::string seventh = kvsim::DataLine(run[6]);
    std::string unread;
    for (int i = 7; i < 12; ++i)
        unread += kvsim::DataLine(run[std::size_t(i)]);
    std::string after = "* HHHHHHHHHH\r\n";
    for (int i = 14; i < 20; ++i)
        after += kvsim::DataLine(run[std::size_t(i)]);
    const std::string lastLine = kvsim::DataLine(run[19]).substr(0, seventh.size() - 2);

    // A balancer of 14 cells, cut in its seventh pair.
    const auto cells14 = kvsim::ChargeRun(1, 14, 14);
    const auto pair = [&](int i) { return kvsim::BalancerLines(cells14[std::size_t(i)]); };
    std::string pairsBefore = kvsim::HeaderLine(1, "12.12.26", "18:30:00", "balancer across a hang-up");
    for (int i = 0; i < 6; ++i)
        pairsBefore += pair(i);
    const std::string seventhPair = pair(6);
    const std::string one = seventhPair.substr(0, seventhPair.find('\n') + 1);
    const std::string two = seventhPair.substr(one.size());
    const std::string pairsUnread = pair(7) + pair(8);
    std::string pairsAfter = "* HHHHHHHHHH\r\n";
    for (int i = 9; i < 14; ++i)
        pairsAfter += pair(i);
    const std::string lastPairLine = pair(13).substr(one.size(), two.size() - 2);

    struct Cut {
        const char* where;
        bool balancer;
        std::string read;   // what the program read before the hang-up
        std::string unread; // what it never read
        std::string kept;   // what the recording keeps of the first connection
        std::size_t liveRecords;
    };
    const Cut cuts[] = {
        {"in the middle of a line", false, before + seventh.substr(0, 41), seventh.substr(41) + unread, before, 12},
        {"between a line's CR and its LF", false, before + seventh.substr(0, seventh.size() - 1), "\n" + unread,
         before + seventh, 13},
        {"behind a whole line", false, before + seventh, unread, before + seventh, 13},
        {"between a balancer pair's lines", true, pairsBefore + one, two + pairsUnread, pairsBefore, 11},
        {"between a balancer's pack-1 line's CR and its LF", true, pairsBefore + one.substr(0, one.size() - 1),
         "\n" + two + pairsUnread, pairsBefore, 11},
        {"inside a balancer's pack-2 line", true, pairsBefore + one + two.substr(0, 5), two.substr(5) + pairsUnread,
         pairsBefore, 11},
        {"behind a whole balancer pair", true, pairsBefore + seventhPair, pairsUnread, pairsBefore + seventhPair, 12},
    };
    const std::string cable = Path("usb-Korvath_Cable-if00-port0");
    const std::string lad = Path("across.lad");
    for (const bool hangUp : {true, false}) {
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::string(hangUp ? "hang-up, cut " : "Disconnect, cut ") + cut.where);
            const std::string& secondSends = cut.balancer ? pairsAfter : after;
            const std::string& lastSent = cut.balancer ? lastPairLine : lastLine;
            TestWindows windows;
            ScopedWindows scope(windows);
            std::size_t received = 0;
            windows.onRaw = [&](const char*, int n) { received += std::size_t(n); };
            auto first = std::make_unique<kvsim::SimDevice>();
            std::filesystem::remove(cable);
            std::filesystem::create_symlink(first->SlavePath(), cable);
            MakeApp("[Commport]\nCommPort=" + cable + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash=0\n");
            Start();
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
            ASSERT_TRUE(app->OpenRecordingFile(lad));
            ASSERT_TRUE(first->Send(cut.read));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return received == cut.read.size(); }, 10000));
            // No tick runs between these two: the bytes stay unread.
            ASSERT_TRUE(first->Send(cut.unread));
            if (hangUp) {
                first->HangUp();
                ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsPortOpen(); }, 5000));
            } else {
                app->GetFrame()->ExecuteCommand(CM_DISCONNECT);
                ASSERT_FALSE(app->IsPortOpen());
            }

            kvsim::SimDevice second;
            std::filesystem::remove(cable);
            std::filesystem::create_symlink(second.SlavePath(), cable);
            app->GetFrame()->ExecuteCommand(CM_CONNECT);
            ASSERT_TRUE(app->IsPortOpen());
            ASSERT_TRUE(second.Send(secondSends));
            const auto allListed = [&] { return !windows.listed.empty() && windows.listed.back() == lastSent; };
            ASSERT_TRUE(kv::ProcessMessagesUntil(allListed, 10000));
            app->CloseRecordingFile();
            app->CmDisconnect();
            const Records live = packValues(1);
            const Records live2 = packValues(2);
            ASSERT_EQ(live.size(), cut.liveRecords);
            EXPECT_TRUE(live2.empty());
            EXPECT_EQ(std::count(windows.listed.begin(), windows.listed.end(), "* HHHHHHHHHH"), 1);
            EXPECT_EQ(kvtest::ReadAll(lad), cut.kept + secondSends);

            MakeApp("[Tessarin]\nSplash=0\n");
            app->InitMainWindow();
            ASSERT_TRUE(app->StartReplay(lad));
            while (app->IdleAction(1)) {
            }
            EXPECT_EQ(packValues(1), live);
            EXPECT_EQ(packValues(2), live2);
        }
    }
}

TEST_F(LegacyApp, ThePortsNameIsShownAsPlainText)
{
    // The ini file names the port by a link whose name carries markup.
    const std::string link = Path("<img src=x>");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(sim.SlavePath(), link);
    MakeApp("[Commport]\nCommPort=" + link + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash=0\n");
    Start();
    app->EvTimer();
    ASSERT_TRUE(app->IsPortOpen());
    ASSERT_NE(app->GetGadgetText(GadgetConnection).find("<img src=x>"), std::string::npos)
        << app->GetGadgetText(GadgetConnection);
    ASSERT_NE(app->GetFrame(), nullptr);
    bool shown = false;
    for (QLabel* label : app->GetFrame()->GetWidget()->findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1String("<img")))
            continue;
        shown = true;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(shown);
}

TEST_F(LegacyApp, TheWatchdogUpdatesAQuietPackEverySixSeconds)
{
    MakeApp(PortIni());
    Start();
    app->EvTimer();
    app->Stop();
    Live("* 12.12.26    18:30        Pack 2         ");
    Live("2:00060:11100:+1500 C024i");
    TDrawDocument* doc = Doc(2);
    for (int k = 0; k < 300; ++k)
        app->Poll();
    EXPECT_EQ(doc->GetHeader()->GetTopText().find("t[min]"), std::string::npos);
    EXPECT_EQ(CMainAkku::WatchdogCounts[1], 300);
    app->Poll();
    EXPECT_NE(doc->GetHeader()->GetTopText().find("t[min]:1:00"), std::string::npos);
    EXPECT_EQ(CMainAkku::WatchdogCounts[1], 0);
    sim.Send("2:00061:11100:+1500 C024i\r\n");
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] {
        app->Poll();
        return doc->GetRecordCount() == 2;
    }, 3000));
    EXPECT_EQ(CMainAkku::WatchdogCounts[1], 1); // a line sets it back; the poll's watchdog counts on
}

// However often a quiet pack's watchdog comes, its header holds the summary
// once: behind the header line's text, or alone when the device sent none.
TEST_F(LegacyApp, TheWatchdogPutsTheSummaryIntoTheHeaderOnce)
{
    const std::string header = "* 12.12.26    18:30        Pack 2         ";
    struct Case {
        const char* what;
        bool withHeader;
    };
    const Case cases[] = {{"after a header line", true}, {"without a header line", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp(PortIni());
        Start();
        app->EvTimer();
        app->Stop();
        if (c.withHeader)
            Live(header);
        Live("2:00010:25900:+0004 C024i");
        TDrawDocument* doc = Doc(2);
        ASSERT_NE(doc, nullptr);
        for (int update = 1; update <= 3; ++update) {
            for (int k = 0; k <= 300; ++k)
                app->Poll();
            ASSERT_EQ(CMainAkku::WatchdogCounts[1], 0) << "the watchdog came " << update << " times";
        }
        const std::string summary = app->StatusSummary(app->GetPackRow(1));
        ASSERT_EQ(summary.rfind("t[min]:0:10", 0), 0u) << summary;
        EXPECT_EQ(doc->GetHeader()->GetTopText(), c.withHeader ? " " + header.substr(1) + "  " + summary : summary);
    }
}

TEST_F(LegacyApp, ReplayRunsFiftyLinesPerIdleCallAndReleasesItsPacks)
{
    std::string file = "* 12.12.26    18:30        Pack 1         \r\n(A1) Akku_dran\r\n";
    for (int t = 1; t <= 98; ++t)
        file += FormatString("1:%05d:11100:+1500 C024i\r\n", t);
    kvtest::WriteAll(Path("run.lad"), file);
    MakeApp(PortIni());
    Start();
    ASSERT_TRUE(app->StartReplay(Path("run.lad")));
    EXPECT_EQ(ReplayFileName, Path("run.lad"));
    EXPECT_TRUE(app->IdleAction(1));
    TDrawDocument* doc = Doc(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetRecordCount(), 48);
    EXPECT_TRUE(app->IdleAction(2));
    EXPECT_EQ(doc->GetRecordCount(), 98);
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 0);
    EXPECT_FALSE(app->IdleAction(3));
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 1);
    EXPECT_FALSE(app->IsReplaying());
    EXPECT_EQ(Doc(1), nullptr);
    EXPECT_EQ(doc->GetTitle(), "Graph Pack1 (2) [run.lad] [inactive]");
    EXPECT_NE(doc->GetHeader()->GetTopText().find("t[min]:1:38"), std::string::npos);
    EXPECT_EQ(app->GetCaption(), "Tessarin");
    EXPECT_FALSE(doc->IsModified()); // replayed records do not make the pack dirty

    // An empty line ends an idle call early, not the replay.
    kvtest::WriteAll(Path("gap.lad"), "2:00001:11100:+1500 C024i\r\n\r\n2:00002:11100:+1500 C024i\r\n");
    ASSERT_TRUE(app->StartReplay(Path("gap.lad")));
    EXPECT_TRUE(app->IdleAction(1));
    TDrawDocument* two = Doc(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetRecordCount(), 1);
    EXPECT_FALSE(app->IdleAction(2)); // the rest, and the end of the file
    EXPECT_EQ(two->GetRecordCount(), 2);
}

TEST(LegacyLadReader, LinesReadInTextMode)
{
    const std::string path = kvtest::TempPath("legacy").toStdString() + "/reader.lad";
    const std::string content = "one\r\ntwo\rstill two\n\nlast" + std::string(5000, 'z');
    kvtest::WriteAll(path, content);
    TOriginalLadFile f(path, false);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetSize(), uint64_t(content.size()));
    char line[4096];
    std::vector<std::string> lines;
    while (f.ReadLine(line, sizeof line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two\rstill two");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].size(), 4095u);
    EXPECT_EQ(lines[4].size(), 4u + 5000u - 4095u);
    EXPECT_EQ(f.GetPosition(), f.GetSize());
    TOriginalLadFile missing(path + ".none", false);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.ReadLine(line, sizeof line), 0);
}

TEST_F(LegacyApp, RecordingFailuresAreReportedOnceAndEndTheRecording)
{
    MakeApp(PortIni());
    Start();
    EXPECT_FALSE(app->OpenRecordingFile(Path("no/folder/rec.lad")));
    EXPECT_EQ(Messages(), 1);
    EXPECT_EQ(app->GetCaption(), "Tessarin");
    EXPECT_TRUE(RecordingFileName.empty());

    ASSERT_TRUE(app->OpenRecordingFile(Path("rec.lad")));
    EXPECT_EQ(app->GetCaption(), "Tessarin [rec.lad]");
    EXPECT_EQ(LadPath, folder);
    // The file may not grow beyond 100 bytes: the second block fails.
    struct rlimit before;
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string block(80, 'b');
    app->RecordRawBlock(block.data(), 80);
    app->RecordRawBlock(block.data(), 80);
    app->RecordRawBlock(block.data(), 80);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Messages(), 2);
    EXPECT_FALSE(app->IsRecording());
    EXPECT_EQ(app->GetCaption(), "Tessarin");
}

// Run under a file-size limit (ulimit -f), a recording that reaches it must
// not take the program and its unsaved packs down: the write fails, the
// user is told, the recording ends and the file keeps what fitted. The child
// has the signal's default, as a program started from a shell does, until
// an application object is made.
TEST_F(LegacyApp, ARecordingThatReachesTheFileSizeLimitEndsWithAMessage)
{
    const std::string path = Path("limited.lad");
    std::string sent;
    for (int i = 0; sent.size() < 400; ++i)
        sent += FormatString("1:%05d:12100:01000:B024i\r\n", i);
    MakeApp(PortIni());
    Start();
    ASSERT_TRUE(app->OpenRecordingFile(path));
    const int status = kvtest::RunWithFileSizeLimit(200, true, [&] {
        // What the program's application object does first, once more in the
        // child that started with the default.
        CWinApp started("TessarinFull");
        kvtest::Ui().Clear();
        for (std::size_t at = 0; at < sent.size(); at += 50)
            app->RecordRawBlock(sent.data() + at, 50);
        if (app->IsRecording())
            return 11;
        return Messages() == 1 ? 1 : 12;
    });
    ASSERT_NE(status, -1);
    EXPECT_TRUE(kvtest::EndedAtTheLimit(status, false, 1)) << "alive, the recording ended and was reported once";
    const std::string kept = kvtest::ReadAll(path);
    EXPECT_EQ(kept, sent.substr(0, 200));
}

TEST_F(LegacyApp, AnExceptionThatEscapesEndsTheRunWithAnError)
{
    TestWindows windows;
    windows.onInfoWindows = [] { throw std::runtime_error("broken window"); };
    ScopedWindows scope(windows);
    MakeApp(PortIni());
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_THROW(app->Run({}), std::runtime_error);
    EXPECT_TRUE(guard.isActive());
}

} // namespace

namespace {

TEST_F(LegacyApp, EveryReceivedByteIsRecordedAZeroByteIncluded)
{
    MakeApp(PortIni());
    Start();
    app->EvTimer();
    app->Stop();
    ASSERT_TRUE(app->OpenRecordingFile(Path("zero.lad")));
    const std::string bytes("noise\0\r\n2:00001:11100:+1500 C024i\r\n", 35);
    ASSERT_TRUE(sim.Send(bytes));
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] {
        app->Poll();
        return Doc(2) && Doc(2)->GetRecordCount() == 1;
    }, 3000));
    app->CloseRecordingFile();
    EXPECT_EQ(kvtest::ReadAll(Path("zero.lad")), bytes);
}

// A line too long for the receive FIFO is dropped whole: no piece of it
// reaches the online list or the records, wherever the FIFO filled up (a
// line's last 25 characters that make a data line of their own included),
// and the list says once, where the line would have stood, that it was
// dropped. The note names the limit a device ending its lines with CR LF
// meets: a line of that many characters is taken, one more is not.
TEST_F(LegacyApp, ALineTooLongLeavesNoPieceAndTheListSaysOnceWhereItStood)
{
    MakeApp(PortIni());
    TestWindows windows;
    ScopedWindows scoped(windows);
    Start();
    app->EvTimer();
    app->Stop();
    std::vector<std::string> expected;
    std::string sent;
    int time = 0;
    const auto data = [&] {
        const std::string line = FormatString("2:%05d:11100:+1500 C024i", ++time);
        sent += line + "\r\n";
        expected.push_back(line);
    };
    const std::string note = CMainAkku::LineDroppedNote();
    const int most = std::atoi(note.c_str() + note.find_first_of("0123456789"));
    ASSERT_EQ(note.find(std::to_string(most) + " characters before its CR LF"), note.find_first_of("0123456789"));
    const auto line = [&](const std::string& text) {
        data();
        sent += text + "\r\n";
        if (int(text.size()) <= most)
            expected.push_back(text);
        else
            expected.push_back("note: " + note);
    };
    line(std::string(5000, 'x'));
    for (int length = most - 1; length <= most + 3; ++length)
        line(std::string(std::size_t(length), 'y'));
    // Its tail a data line of an earlier time, were it taken.
    line(std::string(std::size_t(most) + 1, 'z') + "2:00001:11100:+1500 C024i");
    data();
    // The pseudo-terminal takes a few KiB at a time: the device writes as the polls read.
    std::atomic<bool> written{false};
    std::thread sender([&] { written = sim.Send(sent); });
    const bool all = kv::ProcessMessagesUntil(
        [&] {
            app->Poll();
            return written.load() && windows.listed.size() >= expected.size();
        },
        10000);
    sender.join();
    ASSERT_TRUE(all) << windows.listed.size() << " of " << expected.size();
    EXPECT_EQ(windows.listed, expected);
    ASSERT_NE(Doc(2), nullptr);
    EXPECT_EQ(Doc(2)->GetRecordCount(), time) << "a record for each data line, none of a piece";
    EXPECT_EQ(app->OnlineList(1).DataCount(), std::size_t(time));
}

// Every save of the program's files that fails on a full disk, or whose
// program is killed while it writes, leaves the file written before as it was
// and nothing beside it. A child process runs into a file size limit:
// ignored, it fails the write as a full disk would; not ignored, it kills the
// child in the middle of the write.
TEST_F(LegacyApp, AFailedOrKilledSaveKeepsTheFileWrittenBefore)
{
    MakeApp(PortIni());
    Start();
    Live("* 12.12.26    18:30        Pack 1         ");
    for (int t = 1; t <= 300; ++t)
        Live(FormatString("1:%05d:12%03d:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;", t, t % 1000));
    TDrawDocument pack;
    pack.OnNewDocument();
    ASSERT_TRUE(app->CopyOnlineList(1, pack));
    ASSERT_EQ(pack.GetRecordCount(), 300);
    const std::string saves = Path("saves");
    std::filesystem::create_directories(saves);
    const std::string path = saves + "/saved.file";
    const std::string previous = "the file of yesterday\r\n";
    struct Save {
        const char* name;
        std::function<bool()> run;
    } cases[] = {
        {"online export", [&] { return app->WriteOnlineExport(1, path, true); }},
        {"online data as a pack file", [&] { return app->SaveOnlineDataTo(1, path); }},
        {"pack export", [&] { return pack.WriteExport(path, true); }},
        {"pack file", [&] {
             pack.SetPathName(path, FALSE);
             return pack.Commit(true) != FALSE;
         }},
    };
    for (const Save& c : cases) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (killed ? ", killed" : ", disk full"));
            kvtest::WriteAll(path, previous);
            kvtest::Ui().Clear();
            const int status = kvtest::RunWithFileSizeLimit(4096, killed, [&] {
                const bool saved = c.run();
                return !saved && Messages() == 1 ? 1 : 0;
            });
            ASSERT_NE(status, -1);
            EXPECT_TRUE(kvtest::EndedAtTheLimit(status, killed, 1)) << "the save fails and says so";
            const std::string now = kvtest::ReadAll(path);
            EXPECT_TRUE(now == previous) << now.size() << " bytes: " << now.substr(0, 40);
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(saves))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"saved.file"});
        }
        // Without the limit the same save replaces the file.
        ASSERT_TRUE(c.run());
        EXPECT_GT(kvtest::ReadAll(path).size(), 4096u);
    }
}

TEST_F(LegacyApp, AStartWithoutIniHasTheDefaultFrameAndQuotesItsOpenCommand)
{
    MakeApp();
    app->InitMainWindow();
    EXPECT_EQ(app->GetFrame()->GetWidget()->geometry(), QRect(5, 5, 640, 480));
    const std::vector<FileTypeEntry> types = app->FileTypeTable();
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0].extension, ".ak1");
    EXPECT_EQ(types[3].extension, ".lad");
    EXPECT_EQ(types[3].typeId, "Tessarin.Document.2");
    EXPECT_EQ(types[0].openCommand.front(), '"');
    EXPECT_NE(types[0].openCommand.find("\" %1"), std::string::npos);
}

TEST_F(LegacyApp, OnlineListsExportAsTextAndSaveAsPackFiles)
{
    MakeApp(PortIni());
    Start();
    const std::string one = "1:00100:26700:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;";
    const std::string two = "2:00100:26800:01000:B024i03808;03809;03810;03811;03812;03813;03814;26800;";
    Live("* 12.12.26    18:30        Pack 1         ");
    ASSERT_TRUE(app->WriteOnlineExport(1, Path("empty.csv"), true));
    EXPECT_EQ(kvtest::ReadAll(Path("empty.csv")),
              "***** ozb export *****\r\n* 12.12.26    18:30        Pack 1         \r\n***** ozb end *****\r\n"
              "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";\r\n");
    Live(one);
    Live(two);      // joined: 14 cells
    Live(one);      // held
    Live(one);      // the held one alone (7 cells), then this one, and joining goes off
    ASSERT_TRUE(app->WriteOnlineExport(1, Path("cells.csv"), true));
    const std::string csv = kvtest::ReadAll(Path("cells.csv"));
    EXPECT_NE(csv.find("\"C14[V]\";\"U12bit[V]\";\r\n\"100,000\";\"26,700\";\"1,000\";\"24,000\";\"3,801\";"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\"3,814\";\"26,800\";\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\"3,807\";\r\n"), std::string::npos); // seven cells, no 12-bit value
    ASSERT_TRUE(app->WriteOnlineExport(1, Path("text.txt"), false));
    EXPECT_EQ(kvtest::ReadAll(Path("text.txt")),
              "***** ozb export *****\r\n* 12.12.26    18:30        Pack 1         \r\n***** ozb end *****\r\n"
              "A: t[s]:U[mV]:I[mA]: T[\xB0" "C]\r\n");

    // Saved as a pack file: an offline document written although it is never dirty.
    ASSERT_TRUE(app->SaveOnlineDataTo(1, Path("online.ak1")));
    TDrawDocument saved;
    ASSERT_TRUE(saved.OnOpenDocument(Path("online.ak1")));
    ASSERT_EQ(saved.GetRecordCount(), 3);
    EXPECT_EQ(saved.GetRecordLength(), 76);
    EXPECT_EQ(saved.GetRecord(0)->GetValue(Rec::CellSlot(13)), 3814);
    EXPECT_EQ(saved.GetRecord(1)->GetValue(Rec::CellSlot(13)), NoValue);
    EXPECT_EQ(saved.GetRecord(2)->GetValue(Rec::CellSlot(6)), 3807);
    EXPECT_EQ(PackPath, folder);
}

// A long day at a device's full speed: every received data line stays in its
// pack's online list for the export and the saving, and the list keeps it in
// about the line's own size (a whole record per line took a kilobyte).
TEST_F(LegacyApp, ADayOfLinesStaysInTheOnlineListsInAboutTheirSizeAndExportsWhole)
{
    // Without automatic windows the lists are all that grows.
    MakeApp(PortIni("[Presets]\nAutoWindowGraph=0 0 0\n"));
    Start();
    Live("* 12.12.26    18:30        Pack 2         ");
    Live("* 12.12.26    18:30        Pack 3         ");
    constexpr int Lines = 20000;
    std::vector<std::string> two, three;
    std::size_t bytes = 0;
    for (int t = 1; t <= Lines; ++t) {
        // Long lines with cells and a current that goes negative now and then, and short
        // ones (a pack keeps its cell layout while its device does).
        two.push_back(FormatString("2:%05d:%05d:%+05d C%03di3801;3802;3803;3804;3805;3806;3807;26700;", t,
                                   12000 + t % 900, 1500 - t % 3100, 20 + t % 7));
        three.push_back(FormatString("3:%05d:11%03d:+1520 D024i", t, t % 1000));
        bytes += two.back().size() + three.back().size();
    }
    const std::size_t before = kvtest::HeapBytesInUse();
    for (int i = 0; i < Lines; ++i) {
        ASSERT_EQ(Live(two[std::size_t(i)]), 2);
        ASSERT_EQ(Live(three[std::size_t(i)]), 3);
    }
    const double kept = double(kvtest::HeapBytesInUse() - before);
    EXPECT_LT(kept, 1.25 * double(bytes) + 256 * 1024.0)
        << kept / (2.0 * Lines) << " bytes per line of " << double(bytes) / (2.0 * Lines);

    // The export writes every record as it was made of its line.
    std::string rows;
    TOnlineObj::CsvMode = true;
    for (const std::string& line : two)
        TOnlineObj(line.c_str(), TOnlineObj::KindData).WriteCsvRow(rows);
    TOnlineObj::CsvMode = false;
    ASSERT_TRUE(app->WriteOnlineExport(2, Path("two.csv"), true));
    const std::string csv = kvtest::ReadAll(Path("two.csv"));
    EXPECT_EQ(csv.rfind("***** ozb export *****\r\n* 12.12.26    18:30        Pack 2         \r\n***** ozb end", 0), 0u);
    ASSERT_GT(csv.size(), rows.size());
    EXPECT_TRUE(csv.compare(csv.size() - rows.size(), rows.size(), rows) == 0) << "the rows after the column line";

    // Saved as a pack file: every record with its values and length.
    ASSERT_TRUE(app->SaveOnlineDataTo(3, Path("three.ak3")));
    TDrawDocument saved;
    ASSERT_TRUE(saved.OnOpenDocument(Path("three.ak3")));
    ASSERT_EQ(saved.GetRecordCount(), Lines);
    for (int i : {0, 1, Lines / 2, Lines - 1}) {
        const TOnlineObj made(three[std::size_t(i)].c_str(), TOnlineObj::KindData);
        const TAkkuDataRef r = saved.GetRecord(i);
        EXPECT_EQ(r->GetLength(), made.GetLength()) << i;
        EXPECT_TRUE(std::equal(made.GetValueBlock(), made.GetValueBlock() + made.GetLength() / 4, r->GetValues()))
            << i;
    }
}

} // namespace

namespace {

TEST_F(LegacyApp, OpenedAndSavedPacksGoIntoTheIniRecentFilesAndThePackFolder)
{
    MakeApp(PortIni("[MRU]\nCount=2\n"));
    Start();
    for (const char* name : {"a.ak1", "b.ak2", "c.ak3"}) {
        TDrawDocument doc;
        doc.OnNewDocument();
        doc.SetPathName(Path(name), FALSE);
        ASSERT_TRUE(doc.Commit(true));
    }
    EXPECT_EQ(app->GetRecentFiles()->GetSize(), 2);
    for (const char* name : {"a.ak1", "b.ak2", "c.ak3"})
        ASSERT_NE(app->OpenFile(Path(name)), nullptr) << name;
    EXPECT_EQ(Ini("MRU", "File1"), Path("c.ak3"));
    EXPECT_EQ(Ini("MRU", "File2"), Path("b.ak2"));
    EXPECT_EQ(Ini("MRU", "File3"), "<missing>");
    app->CloseAllDocuments(FALSE);
    app->GetFrame()->ExecuteCommand(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);

    // Save As: the pack's filters and extension, the new path, a forced write, the folder.
    std::filesystem::create_directories(Path("elsewhere"));
    TDrawDocument* doc = dynamic_cast<TDrawDocument*>(app->m_pDocManager->GetAllDocuments().front());
    ASSERT_NE(doc, nullptr);
    kvtest::Ui().QueueFile(Path("elsewhere/copy.ak2"));
    auto* manager = dynamic_cast<TSerDocManager*>(app->m_pDocManager);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->FileSaveAs(*doc));
    const auto prompts = kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.defaultExtension, ".ak2");
    ASSERT_EQ(prompts[0].prompt.filters.size(), 4u);
    EXPECT_EQ(prompts[0].prompt.filters[0].pattern, "*.ak?");
    EXPECT_EQ(doc->GetPathName(), Path("elsewhere/copy.ak2"));
    EXPECT_TRUE(std::filesystem::exists(Path("elsewhere/copy.ak2")));
    EXPECT_EQ(PackPath, Path("elsewhere"));
}

// A Save As under a name of blanks is refused with a message and asked
// again, as in Corvane: no file "   .ak1" is written and the pack keeps its name.
TEST_F(LegacyApp, ASaveAsUnderANameOfBlanksIsRefused)
{
    MakeApp(PortIni());
    Start();
    Live("* 12.12.26    18:30        Pack 1         ");
    Live("1:00001:12001:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;");
    TDrawDocument* doc = Doc(1);
    ASSERT_NE(doc, nullptr);
    const std::string title = doc->GetTitle();
    auto* manager = dynamic_cast<TSerDocManager*>(app->m_pDocManager);
    ASSERT_NE(manager, nullptr);
    kvtest::Ui().Clear();
    kvtest::Ui().QueueFile(Path("   .ak1"));
    kvtest::Ui().QueueFile(std::nullopt);
    EXPECT_FALSE(manager->FileSaveAs(*doc));
    EXPECT_EQ(Messages(), 1);
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::FilePrompt), 2) << "asked again";
    EXPECT_FALSE(std::filesystem::exists(Path("   .ak1")));
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(doc->GetTitle(), title);
}

// A Save As that cannot write its file (into a folder the user may not
// write, onto a full disk) says so and leaves the pack as it was: its name
// and title, its unsaved changes and the recent list; the next save writes
// the file it wrote before. It used to take the new name first, so the title
// and the recent list named a file that was never written.
TEST_F(LegacyApp, AFailedSaveAsLeavesTheNameTheChangesAndTheRecentListAsTheyWere)
{
    MakeApp(PortIni("[MRU]\nCount=4\n"));
    Start();
    Live("* 12.12.26    18:30        Pack 1         ");
    const auto record = [&](int t) {
        Live(FormatString("1:%05d:12%03d:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;", t, t % 1000));
    };
    for (int t = 1; t <= 200; ++t)
        record(t);
    TDrawDocument* doc = Doc(1);
    ASSERT_NE(doc, nullptr);
    auto* manager = dynamic_cast<TSerDocManager*>(app->m_pDocManager);
    ASSERT_NE(manager, nullptr);
    const std::string first = Path("first.ak1");
    kvtest::Ui().QueueFile(first);
    ASSERT_TRUE(manager->FileSaveAs(*doc));
    for (int t = 201; t <= 300; ++t)
        record(t); // unsaved changes
    ASSERT_TRUE(doc->IsModified());
    const std::string title = doc->GetTitle();
    const std::string saved = kvtest::ReadAll(first);
    const auto recentList = [&] {
        std::vector<std::string> files;
        for (int i = 0; i < app->GetRecentFiles()->GetCount(); ++i)
            files.push_back((*app->GetRecentFiles())[i]);
        return files;
    };
    const std::vector<std::string> recent = recentList();
    ASSERT_EQ(recent.front(), first);

    // What went wrong in a failed Save As onto `target`; empty when all held.
    const auto keptAsItWas = [&](const std::string& target) {
        kvtest::Ui().Clear();
        kvtest::Ui().QueueFile(target);
        if (manager->FileSaveAs(*doc))
            return std::string("the Save As says it wrote the file; ");
        std::string wrong;
        if (Messages() != 1)
            wrong += "told " + std::to_string(Messages()) + " times; ";
        if (doc->GetPathName() != first)
            wrong += "the path became " + doc->GetPathName() + "; ";
        if (doc->GetTitle() != title)
            wrong += "the title became " + doc->GetTitle() + "; ";
        if (!doc->IsModified())
            wrong += "the changes count as saved; ";
        if (recentList() != recent)
            wrong += "the recent list names " + recentList().front() + "; ";
        return wrong;
    };
    // A folder the user may read and enter but not write (root writes
    // anywhere: the plain user tries it).
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const std::string readOnly = outside.path().toStdString() + "/read-only";
    std::filesystem::create_directories(readOnly);
    ASSERT_EQ(::chmod(outside.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    EXPECT_EQ(kvtest::RunAsPlainUser([&] { return keptAsItWas(readOnly + "/new.ak1"); }), "");
    EXPECT_FALSE(std::filesystem::exists(readOnly + "/new.ak1"));
    ::chmod(readOnly.c_str(), 0755);
    // A full disk: a file-size limit that the pack does not fit.
    const int status = kvtest::RunWithFileSizeLimit(4096, false, [&] {
        const std::string wrong = keptAsItWas(Path("new.ak1"));
        std::fputs(wrong.c_str(), stderr);
        return wrong.empty() ? 1 : 0;
    });
    EXPECT_TRUE(kvtest::EndedAtTheLimit(status, false, 1)) << "see the child's output above";
    EXPECT_FALSE(std::filesystem::exists(Path("new.ak1")));
    EXPECT_EQ(kvtest::ReadAll(first), saved);

    // The next save writes the file of the first one.
    ASSERT_TRUE(manager->FileSave(*doc));
    EXPECT_GT(kvtest::ReadAll(first).size(), saved.size());
    EXPECT_FALSE(doc->IsModified());
}

} // namespace

namespace {

// A desktop in a folder of the test with a scripted claimant per glob.
class ClaimedDesktop : public kv::DesktopDatabase {
public:
    explicit ClaimedDesktop(std::string home) : m_home(std::move(home)) {}
    std::string ClaimingType(const std::string& glob) override
    {
        auto it = claims.find(glob);
        return it == claims.end() ? std::string() : it->second;
    }
    void RunTool(const std::string&, const std::vector<std::string>&) override {}
    std::string DataHome() override { return m_home; }
    std::map<std::string, std::string> claims;

private:
    std::string m_home;
};

TEST_F(LegacyApp, FileTypesAreTheFormatsCorvaneRegistersTooAndUninstallRemovesOnlyOurFiles)
{
    ClaimedDesktop desktop(Path("data"));
    // Corvane has registered the pack format already; another program claims ".ak3".
    desktop.claims["*.ak1"] = "application/x-korvath-pack";
    desktop.claims["*.ak3"] = "application/x-other-program";
    TMirelApp::SetDesktopDatabase(&desktop);
    struct Restore {
        ~Restore() { TMirelApp::SetDesktopDatabase(nullptr); }
    } restore;
    MakeApp(PortIni());
    Start();
    const std::string package = Path("data/mime/packages/tessarinfull.xml");
    const std::string entry = Path("data/applications/tessarinfull.desktop");
    ASSERT_TRUE(app->LastRegistration().ok);
    const std::string xml = kvtest::ReadAll(package);
    // The types are named after the formats, never "...-document-1".
    EXPECT_NE(xml.find("<mime-type type=\"application/x-korvath-pack\">"), std::string::npos);
    EXPECT_NE(xml.find("<mime-type type=\"application/x-korvath-online-data\">"), std::string::npos);
    EXPECT_EQ(xml.find("document"), std::string::npos);
    EXPECT_NE(xml.find("\"*.ak1\""), std::string::npos) << "Corvane's type is the same type";
    EXPECT_NE(xml.find("\"*.ak2\""), std::string::npos);
    EXPECT_EQ(xml.find("\"*.ak3\""), std::string::npos) << "another program keeps its claim";
    EXPECT_NE(xml.find("\"*.lad\""), std::string::npos);
    EXPECT_EQ(app->LastRegistration().cededGlobs, std::vector<std::string>{"*.ak3"});
    const std::string desktopEntry = kvtest::ReadAll(entry);
    EXPECT_NE(desktopEntry.find("Exec="), std::string::npos);
    EXPECT_NE(desktopEntry.find(" %f"), std::string::npos);
    EXPECT_NE(desktopEntry.find("MimeType=application/x-korvath-pack;application/x-korvath-online-data;\n"),
              std::string::npos)
        << desktopEntry;
    // A start that changes nothing writes nothing.
    MakeApp(PortIni());
    Start();
    EXPECT_FALSE(app->LastRegistration().changed);

    // Another program's file in the same folders stays.
    const std::string foreign = Path("data/applications/corvane.desktop");
    kvtest::WriteAll(foreign, "[Desktop Entry]\nName=Corvane\n");
    MakeApp(PortIni());
    Start({"-Uninstall"});
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_FALSE(std::filesystem::exists(package));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(std::filesystem::exists(foreign));
}

} // namespace
