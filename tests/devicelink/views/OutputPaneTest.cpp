// The output pane: its tabs' texts, the list's auto-scroll rule, typed keys
// to a simulated device, saving as 8-bit bytes, and what it keeps in the profile.
#include "CommandStrings.h"
#include "EngineHost.h"
#include "LineStore.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "MenuLetters.h"
#include "OutputEdit.h"
#include "OutputList.h"
#include "OutputWnd.h"
#include "Profile.h"
#include "Settings.h"
#include "SimDevice.h"
#include "Strings.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "Window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Kind = kv::RecordingUiServices::Kind;

std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The frame's part: the engine's echoes reach the pane, its echo flag answers the engine.
struct PaneHost : CEngineHost
{
    COutputWnd* pane = nullptr;
    void EchoTerminal(const std::string& text) override { pane->AppendTerminal(text); }
    void EchoList(const std::string& text) override { pane->AddListLine(text); }
    bool IsEchoOn() override { return pane->IsEchoOn(); }
};

class PaneEngine : public CMainAkku
{
public:
    explicit PaneEngine(COutputWnd* pane)
    {
        host.pane = pane;
        SetEngineHost(&host);
        FirstTickDone = true;
    }
    ~PaneEngine() override { SetEngineHost(nullptr); }
    PaneHost host;
    // The sends with echo, as the frame's engine has them.
    CMainFirmUpd firmware{*this};
};

// A pane whose engine has the simulated device's port open.
struct PaneOnDevice
{
    PaneOnDevice()
    {
        pane.SetEngine(&engine);
        open = dev.IsValid() && engine.OpenPort(dev.SlavePath().c_str()) == 1;
    }
    ~PaneOnDevice() { engine.ClosePort(); }
    kvsim::SimDevice dev;
    COutputWnd pane;
    PaneEngine engine{&pane};
    bool open = false;
};

void Type(QWidget* w, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
}

const std::string ChargerLine = "1:00048:26250:+1510 C026i3747;3748;3749;3750;3751;3752;3753;26250;\r\n";

// Shows the pane on its Terminal tab holding `lines` charger lines, as
// received; returns their bytes.
std::string ShowTerminalWith(COutputWnd& pane, int lines)
{
    pane.resize(640, 200);
    pane.show();
    pane.ActivateTab(COutputWnd::TerminalTab);
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += ChargerLine;
    pane.AppendTerminal(text);
    QApplication::processEvents();
    return text;
}

struct OutputPane : ::testing::Test
{
    void SetUp() override
    {
        kvtest::Ui().Clear();
        // The range the engine binds the setting with.
        OnlineDataScrollDiffSetting.SetRange(0, 10);
        OnlineDataScrollDiffSetting.SetValue(1);
    }
};

TEST_F(OutputPane, TerminalTextKeepsOneLineBreakForASplitCrLfAndDropsBackspaces)
{
    COutputWnd pane;
    pane.AppendTerminal("abc\r");
    pane.AppendTerminal("\ndef");
    EXPECT_EQ(pane.Terminal()->toPlainText(), QStringLiteral("abc\ndef"));
    pane.AppendTerminal("g\bh\b");
    EXPECT_EQ(pane.Terminal()->toPlainText(), QStringLiteral("abc\ndefgh"));
    pane.AppendTerminal("\r\n\r\nnext");
    EXPECT_EQ(pane.Terminal()->WholeText(), QStringLiteral("abc\r\ndefgh\r\n\r\nnext"));
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {{"abc\r", "abc\r\n"}, {"\ndef", "def"}, {"a\bb", "ab"}, {"x\ny\n", "x\ny\n"}, {"\r", "\r\n"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(COutputEdit::PrepareText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// The Terminal tab saves what the device sent, changed only as its text is
// when it arrives (a backspace dropped, a block's leading line feed dropped,
// a block's last CR given its line feed): a lone CR and a lone LF inside a
// block stay as they came. Each line end breaks the line once on screen.
TEST_F(OutputPane, TheSavedTerminalKeepsTheLineEndsAsTheyCame)
{
    COutputWnd pane;
    for (const char* block : {"a\rb\nc\r\n", "d\r", "\ne\n", "\nf\r", "g\b\r\r\n\n\rh"})
        pane.AppendTerminal(block);
    EXPECT_EQ(pane.Terminal()->toPlainText(), QStringLiteral("a\nb\nc\nd\ne\nf\ng\n\n\n\nh"));
    const std::string path = kvtest::TempPath("outputends").toStdString() + "/ends.lad";
    std::remove(path.c_str());
    pane.ActivateTab(COutputWnd::TerminalTab);
    kvtest::Ui().QueueFile(path);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_EQ(ReadBytes(path), "a\rb\nc\r\nd\r\ne\nf\r\ng\r\r\n\n\rh");
}

TEST_F(OutputPane, TabsToolBarAndTheirStates)
{
    COutputWnd pane;
    QTabWidget* tabs = pane.Tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Terminal"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("ListView"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Datafile"));
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    EXPECT_FALSE(tabs->tabBar()->isMovable());
    EXPECT_TRUE(pane.Terminal()->isReadOnly());

    auto state = [&](UINT id) {
        CCmdUI ui(id);
        pane.OnCmdMsg(id, &ui);
        return std::make_pair(ui.m_enabled, ui.m_check);
    };
    pane.ActivateTab(COutputWnd::TerminalTab);
    EXPECT_TRUE(state(ID_OUTPUT_ECHO).first);
    EXPECT_FALSE(state(ID_OUTPUT_SAVE_AS).first) << "nothing to save yet";
    pane.ActivateTab(COutputWnd::DatafileTab);
    EXPECT_FALSE(state(ID_OUTPUT_ECHO).first) << "echo only for the terminal";
    EXPECT_TRUE(state(ID_OUTPUT_WORD_WRAP).first);
    pane.ActivateTab(COutputWnd::ListTab);
    EXPECT_FALSE(state(ID_OUTPUT_WORD_WRAP).first) << "no wrap for the list";
    pane.AddListLine("a line");
    EXPECT_TRUE(state(ID_OUTPUT_SAVE_AS).first);

    // Echo through the pane's command, forwarded to the terminal.
    pane.ActivateTab(COutputWnd::TerminalTab);
    pane.OnCmdMsg(ID_OUTPUT_ECHO, nullptr);
    EXPECT_TRUE(pane.IsEchoOn());
    EXPECT_EQ(state(ID_OUTPUT_ECHO).second, 1);
}

// Each tab's menu chooses every item by a letter of its own.
TEST_F(OutputPane, EveryTabsMenuHasALetterForEachItem)
{
    COutputWnd pane;
    const std::pair<const char*, QWidget*> tabs[] = {
        {"Terminal", pane.Terminal()}, {"ListView", pane.List()}, {"Datafile", pane.Datafile()}};
    for (const auto& [name, view] : tabs) {
        const std::vector<std::string> problems = kvtest::LettersOfShownMenu(name, [view = view] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(view, &event);
        });
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
}

TEST_F(OutputPane, ListAutoScrollFollowsTheUsersSelection)
{
    COutputWnd pane;
    COutputList* list = pane.List();
    list->AddLine(QStringLiteral("only"));
    list->OnUserSelection(0);
    EXPECT_TRUE(list->IsAutoScroll()) << "one line changes nothing";
    for (int i = 1; i < 100; ++i)
        list->AddLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(list->GetCurSel(), 99) << "each new line is selected";
    struct Case
    {
        int diff, selected;
        bool on;
    } cases[] = {{1, 97, false}, {1, 98, true}, {1, 99, true}, {0, 98, false}, {0, 99, true}, {-3, 99, true},
                 {3, 96, true},  {3, 95, false}};
    for (const Case& c : cases) {
        OnlineDataScrollDiffSetting.SetValue(c.diff);
        list->OnUserSelection(c.selected);
        EXPECT_EQ(list->IsAutoScroll(), c.on) << c.diff << " " << c.selected;
    }
    OnlineDataScrollDiffSetting.SetValue(1);
    // A selection the user makes counts; the list's own selection of a new line does not.
    list->resize(300, 200);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &home);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_FALSE(list->IsAutoScroll());
    list->AddLine(QStringLiteral("line 100"));
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetTopIndex(), 0) << "no scrolling while auto-scroll is off";
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &end);
    EXPECT_TRUE(list->IsAutoScroll()) << "the last line selected turns it on again";
    QCoreApplication::sendEvent(list, &home);
    // Turning Scroll on selects the last line at once and shows it.
    list->OnCmdMsg(ID_OUTPUT_SCROLL, nullptr);
    EXPECT_TRUE(list->IsAutoScroll());
    EXPECT_EQ(list->GetCurSel(), 100);
    EXPECT_EQ(list->GetTopIndex(), 101 - list->VisibleLineCount());
}

TEST_F(OutputPane, TypedKeysReachTheDeviceFromTheListAndTheTerminalOnly)
{
    PaneOnDevice on;
    ASSERT_TRUE(on.open);
    kvsim::SimDevice& dev = on.dev;
    COutputWnd& pane = on.pane;
    // Opening the port asks the device who it is ('S'); that is not ours.
    EXPECT_EQ(dev.WaitForBytes(1, 5000), "S");
    dev.ClearReceived();
    pane.ActivateTab(COutputWnd::TerminalTab);
    pane.OnCmdMsg(ID_OUTPUT_ECHO, nullptr);

    Type(pane.List(), QChar('S'));
    EXPECT_EQ(dev.WaitForBytes(1, 5000), "S");
    EXPECT_TRUE(pane.Terminal()->toPlainText().contains(QStringLiteral("<S>")));

    // The Datafile tab keeps its keys; the terminal sends its own.
    Type(pane.Datafile(), QChar('X'));
    Type(pane.Terminal(), QChar('t'));
    EXPECT_EQ(dev.WaitForBytes(2, 5000), "St");
    ASSERT_TRUE(dev.WaitForWritten());
    EXPECT_EQ(dev.ReceivedText(), "St");
    // A character beyond the 8-bit set has no byte to send.
    Type(pane.List(), QChar(0x20AC));
    ASSERT_TRUE(dev.WaitForWritten());
    EXPECT_EQ(dev.ReceivedText(), "St");
}

// The Terminal tab's keys as the keyboard gives them (Ctrl+C and Ctrl+A
// come with their control characters): the caret keys move and select,
// Ctrl+C copies the selection, and every character a key makes still goes
// to the device, Ctrl+C's among them.
TEST_F(OutputPane, TheTerminalsKeysSelectAndCopyAndItsCharactersStillGoToTheDevice)
{
    PaneOnDevice on;
    ASSERT_TRUE(on.open);
    kvsim::SimDevice& dev = on.dev;
    COutputWnd& pane = on.pane;
    EXPECT_EQ(dev.WaitForBytes(1, 5000), "S");
    dev.ClearReceived();
    pane.resize(400, 160);
    pane.show();
    pane.ActivateTab(COutputWnd::TerminalTab);
    COutputEdit* terminal = pane.Terminal();
    pane.AppendTerminal("(A1) Akku_dran\r\n1:00001:12000:+01000:C025i\r\n" + std::string(300, 'x'));
    terminal->setFocus();
    QApplication::processEvents();
    const auto key = [terminal](int k, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(terminal, &press);
    };
    QApplication::clipboard()->setText(QStringLiteral("before"));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(terminal->horizontalScrollBar()->value(), 0) << "the start of the text in view";
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(terminal->SelectedText(), QStringLiteral("(A1) Akku_dran\n1:00001:12000:"));
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("(A1) Akku_dran\n1:00001:12000:+01000:C025i"));
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(terminal->SelectedText().size(), 14 + 1 + 26 + 1 + 300);
    // What the keys make for the device went there; the caret keys make nothing.
    key(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    EXPECT_EQ(dev.WaitForBytes(2, 5000), "\x03t");
    ASSERT_TRUE(dev.WaitForWritten());
    EXPECT_EQ(dev.ReceivedText(), "\x03t");
    EXPECT_EQ(terminal->toPlainText().size(), 14 + 1 + 26 + 1 + 300) << "the keys never edit the text";
    pane.grab().save(kvtest::ArtifactPath(QStringLiteral("output-pane-terminal-keys.png")));
}

// The note on a dropped line is a whole line of its own between the received
// lines, on screen and as saved: behind a line that has not ended yet it
// starts a line of its own, and it is never saved as part of a received
// line. The received text goes on behind it on a line of its own.
TEST_F(OutputPane, TheNoteOnADroppedLineIsAWholeLineAndNeverSavedAsPartOfAReceivedOne)
{
    const std::string note = kv::LoadString(kv::resources::IDS_LINE_TOO_LONG);
    struct Case
    {
        const char* what;
        const char* received;
        bool afterLoneCr;
        std::string saved;
    } cases[] = {
        {"behind a line that has not ended", "abc", false, "abc\r\n" + note + "\r\ndef\r\n"},
        {"behind a whole line", "abc\r\n", false, "abc\r\n" + note + "\r\ndef\r\n"},
        {"behind a lone CR", "abc\r", true, "abc\r" + note + "\r\ndef\r\n"},
        {"behind a lone LF", "x\nabc\n", false, "x\nabc\n" + note + "\r\ndef\r\n"},
        {"first", "", false, note + "\r\ndef\r\n"},
    };
    const std::string folder = kvtest::TempPath("outputnote").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COutputWnd pane;
        pane.AppendTerminal(c.received);
        pane.AppendTerminalNote(note, c.afterLoneCr);
        pane.AppendTerminal("def\r\n");
        const CLineStore& lines = pane.Terminal()->Lines();
        int notes = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            if (!lines.IsNote(i))
                continue;
            ++notes;
            EXPECT_EQ(lines.Line(i).toStdString(), note) << "line " << i;
            ASSERT_LT(i + 1, lines.Count());
            EXPECT_EQ(lines.Line(i + 1), QStringLiteral("def"));
        }
        EXPECT_EQ(notes, 1);
        const std::string path = folder + "/note.lad";
        std::remove(path.c_str());
        pane.ActivateTab(COutputWnd::TerminalTab);
        kvtest::Ui().QueueFile(path);
        pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
        EXPECT_EQ(ReadBytes(path), c.saved);
    }
}

TEST_F(OutputPane, SavedTextKeepsEveryReceivedByteAndAppendAddsBehind)
{
    PaneOnDevice on;
    ASSERT_TRUE(on.open);
    COutputWnd& pane = on.pane;
    PaneEngine& engine = on.engine;
    ASSERT_TRUE(on.dev.Send(std::string("T=\xE4\xB0\r\n", 6)));
    const QString expected = QStringLiteral("T=\u00E4\u00B0");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pane.Terminal()->toPlainText().contains(expected) && std::chrono::steady_clock::now() < end) {
        engine.OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pane.Terminal()->toPlainText().contains(expected));
    engine.ClosePort();

    const std::string folder = kvtest::TempPath("outputsave").toStdString();
    const std::string path = folder + "/terminal.lad";
    std::remove(path.c_str());
    pane.ActivateTab(COutputWnd::TerminalTab);
    kvtest::Ui().QueueFile(path, 1);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    const std::string first = ReadBytes(path);
    EXPECT_EQ(first, std::string("T=\xE4\xB0\r\n", 6));
    EXPECT_EQ(engine.GetLadFolder(-1), folder) << "the chosen folder becomes the online-data folder";
    // The list got the received line as well.
    ASSERT_EQ(pane.List()->GetCount(), 1);
    auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.defaultExtension, ".lad");
    EXPECT_EQ(prompts[0].prompt.filters.size(), 3u);

    // Append: the list's lines, each with CR LF, behind the old content; the
    // list's dialog remembers its own filter index.
    pane.AddListLine("first line");
    pane.AddListLine("second \xC3\xA4");
    pane.ActivateTab(COutputWnd::ListTab);
    kvtest::Ui().QueueFile(path);
    kvtest::Ui().QueueAnswer(kv::IDAPPEND);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_EQ(ReadBytes(path), first + "T=\xE4\xB0\r\nfirst line\r\nsecond \xE4\r\n");
    prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].prompt.filterIndex, 0);
    EXPECT_EQ(COutputWnd::EditFilterIndex(), 1);

    // Replace truncates.
    kvtest::Ui().QueueFile(path);
    kvtest::Ui().QueueAnswer(kv::IDREPLACE);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_EQ(ReadBytes(path), "T=\xE4\xB0\r\nfirst line\r\nsecond \xE4\r\n");

    // A file that cannot be written is reported.
    kvtest::Ui().QueueFile(folder + "/missing/x.lad");
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 1);

    pane.resize(640, 260);
    pane.ActivateTab(COutputWnd::TerminalTab);
    pane.AppendTerminal("Zelmark 2 charger\r\n");
    const QString picture = kvtest::ArtifactPath(QStringLiteral("output-pane.png"));
    EXPECT_TRUE(pane.grab().save(picture));
    std::printf("window picture: %s\n", qPrintable(picture));
}

// The file is chosen before the text is taken: what arrives while the prompt
// is open is saved too, and each byte is written as the device sent it.
TEST_F(OutputPane, SaveAsksForTheFileBeforeItTakesTheText)
{
    COutputWnd pane;
    pane.ActivateTab(COutputWnd::TerminalTab);
    pane.AppendTerminal("first\xC2\xA0line\r\n");   // a 0xA0 byte from the device
    // Lines keep arriving while the user picks the file.
    struct ArrivingUi : kv::RecordingUiServices
    {
        COutputWnd* pane = nullptr;
        bool PromptFile(kv::FilePromptRequest& request) override
        {
            pane->AppendTerminal("arrived while asking\r\n");
            return kv::RecordingUiServices::PromptFile(request);
        }
    } ui;
    ui.pane = &pane;
    kv::UiServices* previous = kv::SetUiServices(&ui);
    const std::string path = kvtest::TempPath("outputsave").toStdString() + "/asked-first.lad";
    std::remove(path.c_str());
    ui.QueueFile(path);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    kv::SetUiServices(previous);
    EXPECT_EQ(ReadBytes(path), "first\xA0line\r\narrived while asking\r\n");
}

// Saving and clearing a long recording hold the window for a moment: the
// pane shows a bar while they work, drawn at once, and takes it away after.
TEST_F(OutputPane, LongWorkOnATabShowsTheWorkBar)
{
    COutputWnd pane;
    const std::string text = ShowTerminalWith(pane, COutputEdit::LargeBlockCount + 1);

    // Counts the bar's paintings while a command runs.
    struct Paintings : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paintings;
    pane.WorkBar()->installEventFilter(&paintings);
    const QSize needed = pane.widget()->minimumSizeHint();

    const std::string path = kvtest::TempPath("outputsave").toStdString() + "/long.lad";
    std::remove(path.c_str());
    kvtest::Ui().QueueFile(path);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_GT(paintings.count, 1) << "saving drew no bar";
    EXPECT_TRUE(pane.WorkBar()->isHidden());
    EXPECT_EQ(ReadBytes(path), text);

    paintings.count = 0;
    pane.OnCmdMsg(ID_EDIT_CLEAR_ALL, nullptr);
    EXPECT_GT(paintings.count, 0) << "clearing drew no bar";
    EXPECT_TRUE(pane.WorkBar()->isHidden());
    EXPECT_TRUE(pane.Terminal()->IsEmpty());
    pane.WorkBar()->removeEventFilter(&paintings);
    // The bar takes no room of its own: the docked pane keeps its size.
    pane.ShowWork(40);
    EXPECT_TRUE(pane.WorkBar()->isVisible());
    EXPECT_EQ(pane.widget()->minimumSizeHint(), needed) << "the docked pane would grow";
    pane.grab().save(kvtest::ArtifactPath(QStringLiteral("output-pane-work.png")));
    pane.EndWork();
}

// A long text is written a piece at a time, and between the pieces the
// program's events run: the window is painted and answers (here a timer, a
// paint and the engine's appending), instead of staying as the closed dialog
// left it until the whole text is written. What would take the text away
// meanwhile (Clear All, another save, cutting) waits with a beep; what
// arrives meanwhile goes on the text, not into this file. The wait before the
// dialog shows the busy cursor.
TEST_F(OutputPane, TheWindowIsDrawnAndAnswersWhileALongTextIsSaved)
{
    COutputWnd pane;
    const std::string text = ShowTerminalWith(pane, (5 << 20) / int(ChargerLine.size()) + 1); // five pieces at least

    struct WatchingUi : kv::RecordingUiServices
    {
        int busy = 0;
        int busyWhenAsked = -1;
        void BeginWaitCursor() override { ++busy; }
        void EndWaitCursor() override { --busy; }
        bool PromptFile(kv::FilePromptRequest& request) override
        {
            busyWhenAsked = busy;
            return kv::RecordingUiServices::PromptFile(request);
        }
    } ui;
    kv::UiServices* previous = kv::SetUiServices(&ui);
    struct Paints : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint && OutputSave::IsWriting();
            return false;
        }
    } paints;
    pane.Terminal()->viewport()->installEventFilter(&paints);
    // What happens while the file is written: the timer's turns, each with
    // what the user and the engine do then.
    int turns = 0;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!OutputSave::IsWriting())
            return;
        if (++turns == 1) {
            pane.AppendTerminal("arrived while writing\r\n");
            pane.Terminal()->viewport()->update();
            pane.OnCmdMsg(ID_EDIT_CLEAR_ALL, nullptr);
            pane.Terminal()->selectAll();
            pane.Terminal()->OnCmdMsg(ID_EDIT_CUT, nullptr);
            pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
        }
    });
    during.start(0);
    const std::string path = kvtest::TempPath("outputsave").toStdString() + "/answering.lad";
    std::remove(path.c_str());
    ui.QueueFile(path);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    during.stop();
    pane.Terminal()->viewport()->removeEventFilter(&paints);
    kv::SetUiServices(previous);

    EXPECT_GE(turns, 4) << "the event loop ran between the pieces";
    EXPECT_GT(paints.count, 0) << "the text was painted while it was written";
    EXPECT_GE(ui.busyWhenAsked, 1) << "the wait before the dialog shows the busy cursor";
    EXPECT_EQ(ui.busy, 0);
    EXPECT_EQ(ui.CountOf(Kind::FilePrompt), 1) << "no second save meanwhile";
    EXPECT_EQ(ui.CountOf(Kind::Beep), 3) << "Clear All, Cut and Save As waited with a beep";
    EXPECT_TRUE(ReadBytes(path) == text) << ReadBytes(path).size() << " bytes of " << text.size();
    EXPECT_TRUE(pane.Terminal()->toPlainText().endsWith(QStringLiteral("arrived while writing\n")));
    EXPECT_EQ(pane.Terminal()->blockCount(), int(text.size() / ChargerLine.size()) + 2);
    EXPECT_FALSE(OutputSave::IsWriting());
}

// In the low pane the thumb of a long text's scroll bar shows where the text
// is: darker than its track, at the bottom while the last lines show.
TEST_F(OutputPane, TheScrollBarThumbShowsWhereTheTextIs)
{
    COutputWnd pane;
    pane.resize(640, 150);
    pane.show();
    pane.ActivateTab(COutputWnd::TerminalTab);
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "3:01234:11147:+1530 C026i\r\n";
    pane.AppendTerminal(text);
    QApplication::processEvents();
    QScrollBar* bar = pane.Terminal()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 4000);

    auto lightness = [](const QImage& image, const QRect& r) {
        long long sum = 0, n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++n)
                sum += QColor(image.pixel(x, y)).lightness();
        return n ? sum / n : 0;
    };
    struct Case
    {
        const char* where;
        int value;
    } const cases[] = {{"at the end", bar->maximum()}, {"at the start", 0}};
    for (const Case& c : cases) {
        bar->setValue(c.value);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        QStyle* style = bar->style();
        const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        ASSERT_LT(thumb.height(), groove.height()) << c.where;
        // The part of the track the thumb leaves free, above or below it.
        const QRect track = c.value ? QRect(groove.left(), groove.top(), groove.width(), thumb.top() - groove.top())
                                    : QRect(groove.left(), thumb.bottom() + 1, groove.width(),
                                            groove.bottom() - thumb.bottom());
        ASSERT_GT(track.height(), 2) << c.where;
        const QImage image = bar->grab().toImage();
        const QRect inside(thumb.center().x() - 1, thumb.top() + 3, 3, std::max(1, thumb.height() - 6));
        const QRect free(track.center().x() - 1, track.top() + 1, 3, std::max(1, track.height() - 2));
        EXPECT_LT(lightness(image, inside) + 20, lightness(image, free))
            << c.where << ": the thumb is not the darker part of the bar";
    }
    bar->setValue(bar->maximum());
    pane.grab().save(kvtest::ArtifactPath(QStringLiteral("output-pane-scroll.png")));
}

// A save that runs into a file-size limit, as on a full disk, reports the
// failure and leaves the chosen file as it was, whether it was to be
// replaced or appended to; so does a save whose program the limit kills in
// the middle. Nothing is left beside the file. Each save runs in a child
// process that has the limit.
TEST_F(OutputPane, ASaveThatFailsLeavesTheFileAsItWas)
{
    COutputWnd pane;
    std::string text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "U=" + std::to_string(12000 + i) + "mV\r\n";
    pane.AppendTerminal(text);
    pane.ActivateTab(COutputWnd::TerminalTab);
    const std::string folder = kvtest::TempPath("outputsave-kept").toStdString();
    const std::string path = folder + "/terminal.lad";
    const std::string previous = "the terminal of yesterday\r\n";
    for (const int answer : {kv::IDREPLACE, kv::IDAPPEND}) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(answer == kv::IDAPPEND ? "append" : "replace") + (killed ? ", killed" : ""));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << previous;
            const int status = kvtest::RunWithFileSizeLimit(64 * 1024, killed, [&] {
                kvtest::Ui().Clear();
                kvtest::Ui().QueueFile(path);
                kvtest::Ui().QueueAnswer(answer);
                pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
                return kvtest::Ui().CountOf(Kind::MessageBox);
            });
            ASSERT_NE(status, -1);
            EXPECT_TRUE(kvtest::EndedAtTheLimit(status, killed, 1)) << "the failure is reported once";
            EXPECT_TRUE(ReadBytes(path) == previous) << ReadBytes(path).size() << " bytes";
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"terminal.lad"});
        }
    }

    // Without the limit the append lands behind the old contents, and the
    // file keeps its permissions; appending to a file that is not there
    // yet makes it.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    kvtest::Ui().QueueFile(path);
    kvtest::Ui().QueueAnswer(kv::IDAPPEND);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_TRUE(ReadBytes(path) == previous + text);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    const std::string fresh = folder + "/fresh.lad";
    std::remove(fresh.c_str());
    kvtest::Ui().QueueFile(fresh);
    kvtest::Ui().QueueAnswer(kv::IDAPPEND);
    pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
    EXPECT_TRUE(ReadBytes(fresh) == text);
}

// Appending to a recording that a full disk cut off mid-line: the saved text
// starts on a line of its own and the cut line stays as it was, from either
// tab; a file that ends with its line end gets nothing between.
TEST_F(OutputPane, TextAppendedToACutOffFileStartsOnALineOfItsOwn)
{
    COutputWnd pane;
    pane.AppendTerminal("1:01004:26140:+1510 C025i3733;\r\n");
    pane.AddListLine("1:01004:26140:+1510 C025i3733;");
    const std::string saved = "1:01004:26140:+1510 C025i3733;\r\n";
    const std::string path = kvtest::TempPath("outputsave-cut").toStdString() + "/cut.lad";
    const std::string whole = "* 12.12.26 18:30  Pack 1\r\n";
    const struct {
        const char* what;
        std::string old;
        const char* between;
    } cases[] = {
        {"cut in the middle of a line", whole + "1:01003:25935:+15", "\r\n"},
        {"cut between CR and LF", whole + "1:01003:25935:+1510 C025i3731;\r", "\n"},
        {"ended with its line", whole, ""},
    };
    for (const int tab : {int(COutputWnd::TerminalTab), int(COutputWnd::ListTab)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tab == COutputWnd::ListTab ? ", list" : ", terminal"));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.old;
            pane.ActivateTab(tab);
            kvtest::Ui().QueueFile(path);
            kvtest::Ui().QueueAnswer(kv::IDAPPEND);
            pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
            EXPECT_EQ(ReadBytes(path), c.old + c.between + saved);
        }
    }
}

// A long session: what the Terminal and ListView tabs keep of a received
// line is about the line itself (a text document and a string per line kept
// several times as much), and Save still writes every line of both.
TEST_F(OutputPane, ALongSessionKeepsEachLineInAboutItsOwnSizeAndSavesEveryLine)
{
    COutputWnd pane;
    pane.resize(640, 200);
    pane.show();
    QApplication::processEvents();
    constexpr int Lines = 100000;
    std::string all, block;
    all.reserve(std::size_t(Lines) * 80);
    std::size_t lineBytes = 0;
    const std::size_t heap0 = kvtest::HeapBytesInUse();
    for (int i = 0; i < Lines; ++i) {
        char line[96];
        const int n = std::snprintf(line, sizeof line, "%d:%05d:26054:+1510 C024i3719;3720;3721;3722;%05d;26054;",
                                    i % 3 + 1, i % 100000, i);
        lineBytes += std::size_t(n);
        pane.AddListLine(line);
        block += line;
        block += "\r\n";
        // The blocks of the port cut the lines anywhere.
        if (block.size() > 700 + std::size_t(i % 5) * 61) {
            const std::size_t cut = block.size() - 17;
            pane.AppendTerminal(block.substr(0, cut));
            all += block.substr(0, cut);
            block.erase(0, cut);
        }
    }
    pane.AppendTerminal(block);
    all += block;
    // What the scroll bars posted for the event loop is not kept.
    QApplication::processEvents();
    const double kept = double(kvtest::HeapBytesInUse()) - double(heap0);
    const double perLine = kept / Lines;
    const double lineSize = double(lineBytes) / Lines;
    EXPECT_LT(perLine, 3 * lineSize) << "the two tabs keep " << perLine << " bytes of a " << lineSize
                                     << "-byte line";

    const std::string folder = kvtest::TempPath("outputlong").toStdString();
    for (const int tab : {int(COutputWnd::TerminalTab), int(COutputWnd::ListTab)}) {
        const std::string path = folder + (tab == COutputWnd::TerminalTab ? "/terminal.lad" : "/list.lad");
        std::remove(path.c_str());
        pane.ActivateTab(tab);
        kvtest::Ui().QueueFile(path);
        pane.OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
        EXPECT_TRUE(ReadBytes(path) == all) << "tab " << tab << " saved " << ReadBytes(path).size() << " of "
                                            << all.size() << " bytes";
    }
}

TEST_F(OutputPane, PasteOnlyIntoTheDatafileTab)
{
    COutputWnd pane;
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    pane.Terminal()->OnCmdMsg(ID_EDIT_PASTE, nullptr);
    EXPECT_EQ(pane.Terminal()->toPlainText(), QString());
    pane.Datafile()->OnCmdMsg(ID_EDIT_PASTE, nullptr);
    EXPECT_EQ(pane.Datafile()->toPlainText(), QStringLiteral("pasted"));
    EXPECT_TRUE(pane.Datafile()->isReadOnly());
    CCmdUI ui(ID_EDIT_PASTE);
    pane.Terminal()->OnCmdMsg(ID_EDIT_PASTE, &ui);
    EXPECT_FALSE(ui.m_enabled);
}

TEST_F(OutputPane, WordWrapPerTabAndTheFontLiveInTheProfile)
{
    WriteProfileString("Online Wnd", "FaceName", "DejaVu Sans Mono");
    WriteProfileString("Online Wnd", "LogFont", "-16 0 0 0 400");
    WriteProfileInt("Online Wnd", "WordWarp02", 0);
    WriteProfileInt("Online Wnd", "WordWarp04", 0);
    {
        COutputWnd pane;
        for (QWidget* tab : {static_cast<QWidget*>(pane.Terminal()), static_cast<QWidget*>(pane.List()),
                             static_cast<QWidget*>(pane.Datafile())}) {
            EXPECT_EQ(tab->font().pixelSize(), 16);
            EXPECT_EQ(tab->font().weight(), QFont::Normal);
            EXPECT_EQ(tab->font().family(), QStringLiteral("DejaVu Sans Mono"));
        }
        pane.ActivateTab(COutputWnd::TerminalTab);
        pane.OnCmdMsg(ID_OUTPUT_WORD_WRAP, nullptr);
        EXPECT_TRUE(pane.Terminal()->IsWordWrap());
        EXPECT_FALSE(pane.Datafile()->IsWordWrap());
    }
    EXPECT_EQ(int(GetProfileInt("Online Wnd", "WordWarp02", -1)), 1);
    EXPECT_EQ(int(GetProfileInt("Online Wnd", "WordWarp04", -1)), 0);
    EXPECT_EQ(GetProfileString("Online Wnd", "LogFont"), "-16 0 0 0 400");
    COutputWnd again;
    EXPECT_EQ(again.Terminal()->IsWrapped(), true);
    EXPECT_EQ(again.Datafile()->IsWrapped(), false);
}

} // namespace
