// The online dialog: received text and lines, switching between them, the
// list's auto-scroll rule, typed keys for the device, saving as 8-bit bytes
// and the font it keeps in the profile.
#include "ClassicFixture.h"
#include "MainAkku.h"
#include "OnlineDlg.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using kvtest::ClassicTest;
using Kind = kv::RecordingUiServices::Kind;

// The engine the keys go to: records them instead of writing a port.
class KeyEngine : public CMainAkku {
public:
    // Takes the character as one byte and reports it sent.
    int SendChar(int character) override
    {
        sent += char(character);
        return 1;
    }
    int IsBusy() override { return busy ? 1 : 0; }
    void SetLadFolder(const std::string& path) override { ladFolder = path; }
    // The folder is the same for any argument; the save tests expect it as the list's first
    // folder.
    std::string GetLadFolder(int) override { return "/lad/folder"; }
    std::string sent;
    std::string ladFolder;
    bool busy = false;
};

// Reads the whole file as raw bytes, so line ends and 8-bit bytes can be compared exactly.
std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Sends a key press only, with no modifier and no release.
void Press(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

class OnlineTest : public ClassicTest {
protected:
    void SetUp() override
    {
        ClassicTest::SetUp();
        // Terminal mode on and a scroll distance of 1 within 0 to 10; Make sets the mode again for
        // each dialog.
        TerminalModeSetting.SetValue(1);
        OnlineDataScrollDiffSetting.SetRange(0, 10);
        OnlineDataScrollDiffSetting.SetValue(1);
    }
    void TearDown() override
    {
        // The dialog is destroyed before the mode goes back, since destroying it writes to the
        // profile.
        dialog.reset();
        TerminalModeSetting.SetValue(0);
        ClassicTest::TearDown();
    }
    COnlineDlg& Make(bool terminal)
    {
        // The mode is set before the dialog is made, because the dialog starts in the mode the
        // setting holds.
        TerminalModeSetting.SetValue(terminal ? 1 : 0);
        // Each call replaces the previous dialog; the engine and what it recorded stay.
        dialog = std::make_unique<COnlineDlg>(nullptr, nullptr);
        dialog->SetEngine(&engine);
        dialog->Create();
        return *dialog;
    }
    KeyEngine engine;
    std::unique_ptr<COnlineDlg> dialog;
};

TEST_F(OnlineTest, ReceivedTextKeepsItsLineBreaksAndGoesOnlyToTheActiveView)
{
    struct Case { std::vector<const char*> chunks; const char* text; const char* why; };
    // Worked cases: "ab\r" then "\ncd\r\n" gives one CR LF, not two; "q\r" then "r" gives
    // "q\r\nr".
    const Case cases[] = {
        {{"ab\r", "\ncd\r\n"}, "ab\r\ncd\r\n", "a CR LF split between two chunks: one line break"},
        {{"\nxy"}, "xy", "a chunk's leading LF goes"},
        {{"x\ny"}, "x\ny", "an LF inside stays as it came"},
        {{"u\rv\r\n"}, "u\rv\r\n", "a CR inside stays alone"},
        {{"a\bb\b"}, "ab", "backspaces go"},
        {{"q\r", "r"}, "q\r\nr", "a CR at a chunk's end gets its LF"},
        {{"\xB0", "\xFF"}, "\xB0\xFF", "bytes as their 8-bit characters"},
    };
    for (const Case& c : cases) {
        COnlineDlg& d = Make(true);
        for (const char* chunk : c.chunks)
            d.AppendTerminalText(QString::fromLatin1(chunk).toStdString());
        EXPECT_EQ(d.Terminal()->WholeText(), QString::fromLatin1(c.text)) << c.why;
        d.AddListLine("ignored");
        EXPECT_EQ(d.List()->GetCount(), 0) << "the list takes nothing in terminal mode";
    }
    // Received bytes are text, never markup.
    COnlineDlg& d = Make(true);
    d.AppendTerminalText("<b>bold</b>&amp;");
    EXPECT_EQ(d.Terminal()->toPlainText(), QStringLiteral("<b>bold</b>&amp;"));
    // The terminal's text limit, checked as a number.
    EXPECT_EQ(COnlineDlg::TextLimit, 1073741822);

    COnlineDlg& list = Make(false);
    list.AppendTerminalText("ignored");
    list.AddListLine("1;2;3");
    EXPECT_TRUE(list.Terminal()->IsEmpty());
    EXPECT_EQ(list.List()->GetLine(0), QStringLiteral("1;2;3"));
}

TEST_F(OnlineTest, SwitchingCarriesTheContentOver)
{
    COnlineDlg& d = Make(true);
    EXPECT_TRUE(d.IsTerminalMode());
    EXPECT_TRUE(d.Terminal()->isEnabled());
    EXPECT_FALSE(d.List()->isEnabled());
    d.AppendTerminalText("a\r\nb");
    // With a null CCmdUI OnCmdMsg runs the command; with a CCmdUI it fills in the command's state.
    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    EXPECT_EQ(TerminalModeSetting.GetValue(), 0);
    EXPECT_FALSE(d.IsTerminalMode());
    EXPECT_TRUE(d.List()->isEnabled());
    EXPECT_FALSE(d.Terminal()->isEnabled());
    // The complete line "a" is carried over; "b" had no line end yet and is dropped.
    ASSERT_EQ(d.List()->GetCount(), 1) << "the unfinished last line goes";
    EXPECT_EQ(d.List()->GetLine(0), QStringLiteral("a"));
    EXPECT_TRUE(d.Terminal()->IsEmpty());

    d.AddListLine("c");
    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    EXPECT_EQ(TerminalModeSetting.GetValue(), 1);
    // Back in the terminal each list line ends in CR LF.
    EXPECT_EQ(d.Terminal()->WholeText(), QStringLiteral("a\r\nc\r\n"));
    EXPECT_EQ(d.List()->GetCount(), 0);

    // Clear All empties the active view; it is offered only while there is something.
    CCmdUI ui(ID_ONLINE_CLEAR_ALL);
    // Enabled while the view holds the carried text.
    d.OnCmdMsg(ID_ONLINE_CLEAR_ALL, &ui);
    EXPECT_TRUE(ui.m_enabled);
    d.OnCmdMsg(ID_ONLINE_CLEAR_ALL, nullptr);
    EXPECT_TRUE(d.IsEmpty());
    CCmdUI after(ID_ONLINE_CLEAR_ALL);
    d.OnCmdMsg(ID_ONLINE_CLEAR_ALL, &after);
    EXPECT_FALSE(after.m_enabled);
}

// A long session in either view keeps a line in about its own size, and
// switching carries every line over without holding the text twice.
TEST_F(OnlineTest, ALongSessionKeepsEachLineInAboutItsOwnSizeInEitherView)
{
    // Each line is 26 bytes, so the limit below is 52 bytes a line; with CR LF a line takes 28
    // bytes of the text.
    constexpr int Lines = 60000;
    COnlineDlg& d = Make(true);
    std::string text;
    std::size_t lineBytes = 0;
    for (int i = 0; i < Lines; ++i) {
        const std::string line = "2:" + std::to_string(100000 + i) + ":12424:+1520 C025i";
        lineBytes += line.size();
        text += line + "\r\n";
    }
    const QString expected = QString::fromStdString(text);
    // Both views have measured their text once (the font's caches are no
    // line's).
    d.AppendTerminalText(text.substr(0, 900));
    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    d.OnCmdMsg(ID_ONLINE_CLEAR_ALL, nullptr);
    ASSERT_TRUE(d.IsEmpty());
    const std::size_t heap0 = kvtest::HeapBytesInUse();
    // 900-byte chunks split lines, and sometimes a CR from its LF, as received data would.
    for (std::size_t at = 0; at < text.size(); at += 900)
        d.AppendTerminalText(text.substr(at, 900));
    const double lineSize = double(lineBytes) / Lines;
    // What the scroll bars posted for the event loop is not kept.
    auto perLine = [&] {
        // Events are handled before measuring, so what the scroll bars posted is freed first.
        QApplication::processEvents();
        return (double(kvtest::HeapBytesInUse()) - double(heap0)) / Lines;
    };
    EXPECT_LT(perLine(), 2 * lineSize) << "the terminal keeps " << perLine() << " bytes a line";

    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    ASSERT_EQ(d.List()->GetCount(), Lines);
    // The last line carries the number 100000 + 59999.
    EXPECT_EQ(d.List()->GetLine(Lines - 1), QStringLiteral("2:%1:12424:+1520 C025i").arg(100000 + Lines - 1));
    EXPECT_LT(perLine(), 2 * lineSize) << "the list keeps " << perLine() << " bytes a line";

    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    EXPECT_EQ(d.List()->GetCount(), 0);
    // The whole text compared at once, every CR LF included.
    EXPECT_TRUE(d.Terminal()->WholeText() == expected) << "every line back in the terminal";
    EXPECT_LT(perLine(), 2 * lineSize) << "the terminal again keeps " << perLine() << " bytes a line";
}

TEST_F(OnlineTest, ListAutoScrollFollowsTheSelectedLine)
{
    struct Case { int diff; int lines; int selected; bool before; bool after; };
    const Case cases[] = {
        {1, 10, 8, false, true}, {1, 10, 9, false, true}, {1, 10, 7, true, false},
        {0, 10, 9, false, true}, {0, 10, 8, true, false},
        {1, 1, 0, false, false}, {1, 1, 0, true, true}, // one line: nothing changes
    };
    for (const Case& c : cases) {
        OnlineDataScrollDiffSetting.SetValue(c.diff);
        COnlineDlg& d = Make(false);
        for (int i = 0; i < c.lines; ++i)
            d.AddListLine(std::to_string(i));
        // Toggling brings the list to the case's starting state.
        if (d.List()->IsAutoScroll() != c.before)
            d.List()->ToggleScroll();
        d.List()->OnUserSelection(c.selected);
        EXPECT_EQ(d.List()->IsAutoScroll(), c.after) << c.diff << " " << c.lines << " " << c.selected;
    }
}

TEST_F(OnlineTest, TypedKeysGoToTheDeviceUnlessBusy)
{
    COnlineDlg& list = Make(false);
    Press(list.List(), Qt::Key_S, QStringLiteral("S"));
    // In list mode OnOK sends CR and OnCancel sends Escape to the device.
    list.OnOK();
    list.OnCancel();
    EXPECT_EQ(engine.sent, "S\r\x1b") << "Enter and Escape in list mode";
    engine.sent.clear();
    Press(list.List(), Qt::Key_Return, QStringLiteral("\r"));
    Press(list.List(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(engine.sent, "\r\x1b") << "typed into the list";

    COnlineDlg& terminal = Make(true);
    engine.sent.clear();
    Press(terminal.Terminal(), Qt::Key_T, QStringLiteral("t"));
    // In the terminal Escape and the dialog's OK and Cancel send nothing; only the typed t goes.
    Press(terminal.Terminal(), Qt::Key_Escape, QStringLiteral("\x1b"));
    terminal.OnOK();
    terminal.OnCancel();
    EXPECT_EQ(engine.sent, "t") << "Escape sends nothing from the terminal, nor does Enter not taken by it";
    EXPECT_TRUE(terminal.Terminal()->IsEmpty()) << "typed keys never edit the text";

    engine.sent.clear();
    // A busy engine drops the key without writing anything.
    engine.busy = true;
    Press(terminal.Terminal(), Qt::Key_U, QStringLiteral("u"));
    EXPECT_EQ(engine.sent, "") << "dropped while a transfer is busy";
    engine.busy = false;
    // Recorded UI events are cleared so the beep below is the only one counted.
    kvtest::Ui().Clear();
    // The euro sign is U+20AC, beyond 8 bits: no byte for it, one beep.
    Press(terminal.Terminal(), Qt::Key_unknown, QString(QChar(0x20AC)));
    EXPECT_EQ(engine.sent, "");
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::Beep), 1) << "a character beyond 8 bits is refused with a beep";
}

// The terminal's keys as the keyboard gives them: the caret keys select as
// in any text view and Ctrl+C copies what its menu's "Copy Ctrl+C" copies;
// the control character Ctrl+C makes still goes to the device.
TEST_F(OnlineTest, TheTerminalsKeysSelectAndCopyAsItsMenuSays)
{
    COnlineDlg& d = Make(true);
    // The dialog is shown and the terminal focused so the keys reach it as typed ones.
    d.resize(400, 175);
    d.show();
    d.AppendTerminalText("(A1) Akku_dran\r\n1:00001:12000:+01000:C025i\r\n" + std::string(300, 'x'));
    COnlineRichEditCtrl* terminal = d.Terminal();
    terminal->setFocus();
    const auto key = [terminal](int k, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(terminal, &press);
    };
    // The clipboard starts with other text, so a copy that did nothing would show.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Ctrl+Home, then Shift+Down and Shift+End, selects the first two lines, which the copy gives
    // with LF between them.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    const QString selected = QStringLiteral("(A1) Akku_dran\n1:00001:12000:+01000:C025i");
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
    // The Ctrl+C key both copies and sends its control character 0x03.
    EXPECT_EQ(engine.sent, "\x03");
    // The menu's Copy takes the same.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    terminal->OnCmdMsg(ID_EDIT_COPY, nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(terminal->Caret().line, 2);
    EXPECT_EQ(terminal->Caret().column, 300);
    EXPECT_EQ(terminal->SelectedText(), terminal->toPlainText()) << "from where the selection began";
}

TEST_F(OnlineTest, TheLastEightBitCharacterGoesAndTheFirstAboveItIsRefused)
{
    for (bool terminal : {false, true}) {
        COnlineDlg& d = Make(terminal);
        QWidget* view = terminal ? static_cast<QWidget*>(d.Terminal()) : static_cast<QWidget*>(d.List());
        engine.sent.clear();
        kvtest::Ui().Clear();
        // As the keyboard sends them: y with diaeresis (U+00FF), then Shift
        // with a macron key, capital A with macron (U+0100).
        Press(view, Qt::Key_ydiaeresis, QString(QChar(0xFF)));
        EXPECT_EQ(engine.sent, "\xFF") << "terminal " << terminal;
        // 0x100 as the key code too, with Shift, as the keyboard sends it.
        QKeyEvent macron(QEvent::KeyPress, 0x100, Qt::ShiftModifier, QString(QChar(0x100)));
        QApplication::sendEvent(view, &macron);
        EXPECT_EQ(engine.sent, "\xFF") << "no byte for U+0100, terminal " << terminal;
        EXPECT_EQ(kvtest::Ui().CountOf(Kind::Beep), 1) << "terminal " << terminal;
    }
}

// Alt with a letter (Alt+F, Alt+V, Alt+D of a user looking for a menu) is a
// system character, never a typed one: nothing goes to the device, in
// either view; Ctrl+Alt, which is AltGr on some systems, types as it comes.
TEST_F(OnlineTest, AltLettersNeverReachTheDevice)
{
    for (bool terminal : {false, true}) {
        COnlineDlg& d = Make(terminal);
        QWidget* view = terminal ? static_cast<QWidget*>(d.Terminal()) : static_cast<QWidget*>(d.List());
        engine.sent.clear();
        struct Key {
            int key;
            Qt::KeyboardModifiers modifiers;
            QString text;
        };
        // Alt+F, Alt+V and Alt+Shift+D send nothing; Ctrl+Alt with é sends byte 0xE9; a plain z
        // sends z.
        for (const Key& k : {Key{Qt::Key_F, Qt::AltModifier, QStringLiteral("f")},
                             Key{Qt::Key_V, Qt::AltModifier, QStringLiteral("v")},
                             Key{Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("D")},
                             Key{Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, QString(QChar(0xE9))},
                             Key{Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")}}) {
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
            QApplication::sendEvent(view, &press);
        }
        EXPECT_EQ(engine.sent, "\xE9z") << "terminal " << terminal;
    }
}

TEST_F(OnlineTest, SavedTextIsOneBytePerCharacterAndAFailedWriteIsReported)
{
    const QString folder = kvtest::TempPath("online-save");
    COnlineDlg& d = Make(false);
    // 0xB0 read as Latin-1 is U+00B0 and must be written as the single byte 0xB0.
    d.AddListLine(QString::fromLatin1("12\xB0" "C").toStdString());
    d.AddListLine("line 2");
    const std::string listFile = (folder + "/list.txt").toStdString();
    // The file is chosen with filter index 1, which the list keeps afterwards.
    kvtest::Ui().QueueFile(listFile, 1);
    d.OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
    // Waits up to 5000 ms until the prompt has been recorded once.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return kvtest::Ui().CountOf(Kind::FilePrompt) == 1; }, 5000));
    EXPECT_EQ(ReadBytes(listFile), "12\xB0" "C\r\nline 2\r\n");
    const auto prompt = kvtest::Ui().EventsOf(Kind::FilePrompt).at(0).prompt;
    // The list's first folder comes from the engine's online-data folder.
    EXPECT_EQ(prompt.initialFolder, "/lad/folder") << "the list starts in the online-data folder";
    EXPECT_EQ(prompt.defaultExtension.find("lad") != std::string::npos, true);
    EXPECT_TRUE(prompt.flags & OFN_OVERWRITEPROMPT);
    ASSERT_EQ(prompt.filters.size(), 3u);
    // The chosen file is handed back to the engine as its online-data folder.
    EXPECT_EQ(engine.ladFolder, listFile);
    EXPECT_EQ(COnlineListBox::FilterIndex(), 1) << "remembered for the run";

    // The terminal writes its whole text, from the dialog's default folder,
    // each line end as it came (a lone CR and a lone LF too).
    d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
    d.AppendTerminalText("x\ry\nz");
    const std::string termFile = (folder + "/term.lad").toStdString();
    kvtest::Ui().Clear();
    kvtest::Ui().QueueFile(termFile);
    d.Terminal()->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
    EXPECT_EQ(ReadBytes(termFile), "12\xB0" "C\r\nline 2\r\nx\ry\nz");
    EXPECT_EQ(kvtest::Ui().EventsOf(Kind::FilePrompt).at(0).prompt.initialFolder, "");

    // A file that cannot be written: the file error is shown, the view keeps its text.
    kvtest::Ui().Clear();
    // A folder that does not exist makes the write fail.
    kvtest::Ui().QueueFile((folder + "/missing/x.lad").toStdString());
    d.Terminal()->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_FALSE(d.IsEmpty());
}

// The file is chosen before the view's content is taken: what arrives while
// the prompt is open is saved too, each byte as the device sent it.
TEST_F(OnlineTest, SaveAsksForTheFileBeforeItTakesTheContent)
{
    struct ArrivingUi : kv::RecordingUiServices
    {
        COnlineDlg* dialog = nullptr;
        // Adds a line in the active view while the prompt is open, then answers with the queued
        // file.
        bool PromptFile(kv::FilePromptRequest& request) override
        {
            if (dialog->IsTerminalMode())
                dialog->AppendTerminalText("arrived while asking\r\n");
            else
                dialog->AddListLine("arrived while asking");
            return kv::RecordingUiServices::PromptFile(request);
        }
    };
    // 0xA0 in the file as one byte, followed by the line that arrived during the prompt.
    const std::string expected = "first\xA0line\r\narrived while asking\r\n";
    for (bool terminal : {false, true}) {
        COnlineDlg& d = Make(terminal);
        // A 0xA0 byte from the device, which a plain-text copy of the
        // terminal would turn into a space.
        if (terminal)
            d.AppendTerminalText("first\xC2\xA0line\r\n");
        else
            d.AddListLine("first\xC2\xA0line");
        ArrivingUi ui;
        ui.dialog = &d;
        const std::string path =
            kvtest::TempPath("online-save").toStdString() + (terminal ? "/asked-first.lad" : "/asked-first.txt");
        std::remove(path.c_str());
        ui.QueueFile(path);
        // The recording services are swapped in only for the save and the previous ones restored
        // after it.
        kv::UiServices* previous = kv::SetUiServices(&ui);
        CCmdTarget* view = terminal ? static_cast<CCmdTarget*>(d.Terminal()) : static_cast<CCmdTarget*>(d.List());
        view->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
        kv::SetUiServices(previous);
        EXPECT_EQ(ReadBytes(path), expected) << "terminal " << terminal;
    }
}

// Saving and clearing a long recording hold the window for a moment: the
// dialog shows a bar while they work, drawn at once, and takes it away after.
TEST_F(OnlineTest, LongWorkShowsTheWorkBarAndWritesEveryByte)
{
    // Counts the bar's paintings while a command runs.
    struct Paintings : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Counts paint events and lets each through, so the bar still paints.
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    const std::string line = "1:00048:26250:+1510 C026i3747;3748;3749;3750;3751;3752;3753;26250;\xA0;\r\n";
    for (bool terminal : {false, true}) {
        COnlineDlg& d = Make(terminal);
        d.resize(500, 200);
        d.show();
        std::string text;
        // One line more than LargeBlockCount makes the recording long.
        for (int i = 0; i <= COutputEdit::LargeBlockCount; ++i)
            text += line;
        // The 0xA0 byte read as Latin-1, as the device text reaches the dialog; the file must
        // still hold the single byte.
        const std::string received = QString::fromLatin1(line.c_str()).toStdString();
        if (terminal) {
            std::string all;
            for (int i = 0; i <= COutputEdit::LargeBlockCount; ++i)
                all += received;
            d.AppendTerminalText(all);
        } else {
            if (d.List()->IsAutoScroll())
                d.List()->ToggleScroll();
            // The list takes each line without its CR LF.
            const std::string one = received.substr(0, received.size() - 2);
            for (int i = 0; i <= COutputEdit::LargeBlockCount; ++i)
                d.AddListLine(one);
        }
        // Pending painting is done before the filter is installed, so only the save's paintings
        // count.
        QApplication::processEvents();

        Paintings paintings;
        d.WorkBar()->installEventFilter(&paintings);
        const std::string path = kvtest::TempPath("online-save").toStdString() + "/long.lad";
        std::remove(path.c_str());
        kvtest::Ui().QueueFile(path);
        CCmdTarget* view = terminal ? static_cast<CCmdTarget*>(d.Terminal()) : static_cast<CCmdTarget*>(d.List());
        view->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
        // More than one painting shows the bar was drawn while the save worked, not only at its
        // end.
        EXPECT_GT(paintings.count, 1) << "saving drew no bar, terminal " << terminal;
        EXPECT_TRUE(d.WorkBar()->isHidden());
        EXPECT_TRUE(ReadBytes(path) == text) << "the file differs, terminal " << terminal;
        if (terminal) {
            // The bar is shown at 40 only for the picture and taken away again.
            d.ShowWork(40);
            kvtest::SaveClassicShot(&d, QStringLiteral("online-work"));
            d.EndWork();
        }

        paintings.count = 0;
        d.OnCmdMsg(ID_ONLINE_CLEAR_ALL, nullptr);
        // The clearing bar is counted only in the terminal.
        if (terminal) {
            EXPECT_GT(paintings.count, 0) << "clearing drew no bar";
        }
        EXPECT_TRUE(d.WorkBar()->isHidden());
        EXPECT_TRUE(d.IsEmpty());
        d.WorkBar()->removeEventFilter(&paintings);
    }
}

// The list shares the terminal's writer: while its long text is written the
// event loop runs, and switching the view (which moves the text) or clearing
// it waits with a beep.
TEST_F(OnlineTest, TheDialogAnswersWhileItsListIsSavedAndKeepsTheText)
{
    COnlineDlg& d = Make(false);
    d.show();
    const std::string line = "1:00048:26250:+1510 C026i3747;3748;3749;3750;3751;3752;3753;26250;";
    std::string text;
    // Lines are added until the text passes 5 MiB (5 << 20 bytes).
    while (text.size() < 5u << 20) {
        d.AddListLine(line);
        text += line + "\r\n";
    }
    const int lines = d.List()->GetCount();
    int turns = 0;
    QTimer during;
    // A zero timer fires on each turn of the event loop; it acts only while the writer is busy.
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!OutputSave::IsWriting())
            return;
        // On the first turn it tries to switch views and to clear; each is refused with one beep,
        // two in all.
        if (++turns == 1) {
            d.OnCmdMsg(ID_ONLINE_TERMINAL_MODE, nullptr);
            d.OnCmdMsg(ID_ONLINE_CLEAR_ALL, nullptr);
        }
    });
    during.start(0);
    const std::string path = kvtest::TempPath("online-save").toStdString() + "/answering.lad";
    std::remove(path.c_str());
    kvtest::Ui().Clear();
    kvtest::Ui().QueueFile(path);
    d.List()->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr);
    during.stop();
    // At least two turns show the event loop ran more than once during the write.
    EXPECT_GE(turns, 2) << "the event loop ran between the pieces";
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::Beep), 2);
    EXPECT_FALSE(d.IsTerminalMode());
    EXPECT_EQ(d.List()->GetCount(), lines);
    EXPECT_TRUE(ReadBytes(path) == text);
}

TEST_F(OnlineTest, TheFontComesFromTheProfileAndGoesBackToIt)
{
    // The system's fixed-pitch face, which is installed wherever the test runs.
    const QString face = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    struct Case { const char* logFont; int pixels; int weight; int escapement; const char* written; };
    // The numbers follow LOGFONT's order: height, width, escapement, orientation, weight; -14
    // gives 14 pixels, "-16" alone gets weight 700 and is written back with the missing fields
    // filled.
    const Case cases[] = {
        {"-14 0 0 0 400", 14, 400, 0, "-14 0 0 0 400"},
        {"-16", 16, 700, 0, "-16 0 0 0 700"},
        {"-12 0 900 900 700", 12, 700, 900, "-12 0 900 900 700"},
    };
    for (const Case& c : cases) {
        WriteProfileString("Online Info", "FaceName", face.toStdString());
        WriteProfileString("Online Info", "LogFont", c.logFont);
        COnlineDlg& d = Make(true);
        // The escapement 900 is kept in the description but not given to the views' font.
        EXPECT_EQ(d.GetFontDescription().escapement, c.escapement) << "kept, not applied";
        for (QWidget* view : {static_cast<QWidget*>(d.List()), static_cast<QWidget*>(d.Terminal())}) {
            EXPECT_EQ(view->font().pixelSize(), c.pixels) << c.logFont;
            EXPECT_EQ(view->font().weight(), c.weight) << c.logFont;
            EXPECT_EQ(view->font().family(), face) << c.logFont;
        }
        // Destroying the dialog writes the font back to the profile.
        dialog.reset();
        EXPECT_EQ(GetProfileString("Online Info", "LogFont"), c.written);
        EXPECT_EQ(GetProfileString("Online Info", "FaceName"), face.toStdString());
    }
    // Nothing stored: Courier New, or the system's fixed-pitch face where it is missing.
    kv::Profile::Current().DeleteSection("Online Info");
    COnlineDlg& d = Make(true);
    EXPECT_EQ(d.GetFontDescription().faceName, QStringLiteral("Courier New"));
    EXPECT_EQ(d.Terminal()->font().family(),
              QFontDatabase::hasFamily(QStringLiteral("Courier New")) ? QStringLiteral("Courier New") : face);
    EXPECT_EQ(d.Terminal()->font().weight(), 700);
}

TEST_F(OnlineTest, TheViewsMenusOfferTheirCommands)
{
    struct Case { bool terminal; std::vector<std::string> items; };
    // Item texts with their letters and shortcuts; "" is a separator.
    const Case cases[] = {
        {false, {"Clear Al&l", "Save &As...", "&Font...", "", "&Scroll", "&TerminalMode"}},
        {true, {"Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "Clea&r", "", "Clear Al&l", "Save &As...",
                "&Font...", "Ter&minalMode"}},
    };
    for (const Case& c : cases) {
        COnlineDlg& d = Make(c.terminal);
        QWidget* view = c.terminal ? static_cast<QWidget*>(d.Terminal()) : static_cast<QWidget*>(d.List());
        std::vector<std::string> items;
        bool clearAllEnabled = true, terminalChecked = false;
        kvtest::Ui().QueueMenu([&](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions()) {
                items.push_back(a->text().toStdString());
                // Clear All has ID_EDIT_CLEAR_ALL in the terminal's menu and ID_ONLINE_CLEAR_ALL
                // in the list's.
                if (a->data().toInt() == int(c.terminal ? ID_EDIT_CLEAR_ALL : ID_ONLINE_CLEAR_ALL))
                    clearAllEnabled = a->isEnabled();
                if (a->data().toInt() == int(ID_ONLINE_TERMINAL_MODE))
                    terminalChecked = a->isChecked();
            }
            // Chooses no item, so the menu only closes.
            return nullptr;
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QCursor::pos());
        QApplication::sendEvent(view, &event);
        EXPECT_EQ(items, c.items);
        // The new dialog holds nothing, so Clear All is disabled in both views.
        EXPECT_FALSE(clearAllEnabled) << "nothing to clear";
        EXPECT_EQ(terminalChecked, c.terminal);
    }
}

} // namespace
