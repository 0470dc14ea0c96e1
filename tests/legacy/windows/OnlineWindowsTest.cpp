// The online window: the terminal keeps the user's selection while text
// arrives, the line list follows its Scroll rules and bound, keys go to the
// port, the font lives in the ini file and saving reports every failure.
#include "FieldScan.h"
#include "ContextMenuKey.h"
#include "LegacyOnlineWindows.h"
#include "LegacySerComm.h"
#include "LegacyWindowsTestSupport.h"
#include "MenuLetters.h"
#include "SimDevice.h"
#include "TestSupport.h"
#include "UiServices.h"

#include "LegacyInputDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QLabel>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

using namespace legacy;
using namespace legacytest;
using kv::RecordingUiServices;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OnlineWindowsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        folder = kvtest::TempPath(QStringLiteral("online-windows/")
                                  + QString::fromStdString(
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .toStdString();
        std::remove((folder + "/Tessarin.ini").c_str());
        SetIniPath(folder + "/Tessarin.ini");
        LadPath = folder;
        switches = 0;
        OnlineHost().port = [this] { return port; };
        OnlineHost().requestTerminalSwitch = [this] { ++switches; };
        OnlineHost().terminalMode = [] { return false; };
    }
    void TearDown() override
    {
        ResetOnlineHost();
        LegacyTest::TearDown();
    }
    static void Append(TOnlineEdit& edit, const std::string& text)
    {
        edit.AppendText(text.data(), int(text.size()));
    }
    static void Key(QWidget& w, int key, const QString& text, int count = 1)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, false, ushort(count));
        QApplication::sendEvent(&w, &press);
    }
    static void RightClick(QWidget& viewport)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&viewport, &release);
    }

    std::string folder;
    CSerComm* port = nullptr;
    int switches = 0;
};

TEST_F(OnlineWindowsTest, ASelectionStaysWhileTextArrivesAndACaretAtTheEndFollows)
{
    TOnlineEdit edit;
    edit.resize(300, 120);
    edit.show();
    for (int i = 0; i < 50; ++i)
        Append(edit, FormatString("line %d\r\n", i));
    // The user selects part of line 3 and looks at the top.
    edit.Select({3, 0}, {3, 4});
    edit.verticalScrollBar()->setValue(0);
    Append(edit, "more\r\nand more\r\n");
    EXPECT_EQ(edit.SelectedText(), QStringLiteral("line"));
    EXPECT_EQ(edit.Caret().line, 3);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 0) << "the view stays";

    // Only the caret, on the last line: the view follows the end.
    edit.Select(edit.End(), edit.End());
    Append(edit, "newest\r\n");
    QApplication::processEvents();
    EXPECT_EQ(edit.Caret(), edit.End());
    EXPECT_EQ(edit.LineText(edit.LineCount() - 2), QStringLiteral("newest"));
    EXPECT_GT(edit.verticalScrollBar()->value(), 40);
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.CaretRect())) << "the newest line is in view";
}

// The terminal's text is selected with the keys and the mouse as in an edit
// control, and copied as it shows.
TEST_F(OnlineWindowsTest, TheTerminalSelectsByKeysAndMouseAndCopiesWhatItShows)
{
    TOnlineEdit edit;
    edit.resize(300, 120);
    edit.show();
    Append(edit, "1:00001:25921\r\n2:00001:11100\r\n3:00001\r\n");
    const auto key = [&edit](int k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, QString());
        QApplication::sendEvent(&edit, &press);
    };
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit.SelectedText(), QStringLiteral("1:00001:25921\n2:00001:11100"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1:00001:25921\n2:00001:11100"));

    // A drag over the second line, then a double click on a number of the first.
    const int h = edit.LineHeight();
    const auto mouse = [&edit](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, edit.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(edit.viewport(), &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(1, h + h / 2), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(290, h + h / 2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(290, h + h / 2), Qt::NoButton);
    EXPECT_EQ(edit.SelectedText(), QStringLiteral("2:00001:11100"));
    const int x = 2 + edit.fontMetrics().horizontalAdvance(QStringLiteral("1:00001:259"));
    mouse(QEvent::MouseButtonDblClick, QPoint(x, h / 2), Qt::LeftButton);
    EXPECT_EQ(edit.SelectedText(), QStringLiteral("25921"));
    EXPECT_EQ(edit.Text(), QStringLiteral("1:00001:25921\n2:00001:11100\n3:00001\n"));
}

// Each line end breaks the line once, a CR LF that two blocks split too, and
// the saved text is what was received, every line end as the device sent it.
TEST_F(OnlineWindowsTest, LineEndsBreakOnceAndAreSavedAsTheyCameWhereverTheBlocksSplit)
{
    const std::string received = "a\r\nb\rc\nd\xB0\r\r\n\n\re\r";
    const QString shown = QStringLiteral("a\nb\nc\nd\u00B0\n\n\n\ne\n");
    for (std::size_t first = 0; first <= received.size(); ++first) {
        for (std::size_t second = first; second <= received.size(); ++second) {
            TOnlineEdit edit;
            Append(edit, received.substr(0, first));
            Append(edit, received.substr(first, second - first));
            Append(edit, received.substr(second));
            ASSERT_EQ(edit.Text(), shown) << first << " " << second;
            ASSERT_EQ(edit.SavedText(), received) << first << " " << second;
        }
    }
    TOnlineEdit edit;
    Append(edit, received);
    edit.ClearAll();
    EXPECT_TRUE(edit.Text().isEmpty());
    // Still read-only: a key typed into it edits nothing.
    Key(edit, Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(edit.Text().isEmpty());
}

TEST_F(OnlineWindowsTest, TheListScrollsToItsEndAndMovesASelectionOnTheLastLine)
{
    TOnlineListBox list;
    list.resize(200, 100); // a few lines in view
    list.show();
    for (int i = 0; i < 30; ++i)
        list.AddLine(QString::number(i));
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.GetTopIndex(), 30 - list.VisibleLineCount()) << "the last page shows";
    list.SetCurSel(29);
    list.AddLine(QStringLiteral("30"));
    EXPECT_EQ(list.GetCurSel(), 30);
    list.SetCurSel(10);
    list.AddLine(QStringLiteral("31"));
    EXPECT_EQ(list.GetCurSel(), 10);
    EXPECT_EQ(list.GetTopIndex(), 32 - list.VisibleLineCount());
    // Scroll off: the list stays where it is.
    list.SetTopIndex(0);
    list.ToggleScroll();
    list.AddLine(QStringLiteral("32"));
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(list.GetCount(), 33);
}

TEST_F(OnlineWindowsTest, BeyondItsBoundTheListLosesItsFirstLinesAtMost256AtATime)
{
    TOnlineListBox list;
    for (int i = 0; i < 1001; ++i)
        list.AddLine(QString::number(i));
    list.SetLineLimit(1000); // one line more than the bound
    list.AddLine(QStringLiteral("new"));
    EXPECT_EQ(list.GetCount(), 1001);
    EXPECT_EQ(list.GetLine(0), QStringLiteral("1"));
    list.SetLineLimit(10); // far beyond
    list.AddLine(QStringLiteral("newer"));
    EXPECT_EQ(list.GetCount(), 1001 - 256 + 1);
    EXPECT_EQ(list.GetLine(0), QStringLiteral("257"));
}

// A long day's lines at a device's full speed: the line list and the
// terminal keep every line, in about the lines' own size (a string or a text
// block per line took three to nine times that), show any of them and save
// them all. The list lets its first lines go past its bound, across the
// blocks its lines lie in.
TEST_F(OnlineWindowsTest, ADayOfLinesStaysInAboutItsSizeAndSavesWhole)
{
    constexpr int Lines = 60000;
    std::vector<std::string> lines;
    std::string text;
    std::size_t bytes = 0;
    for (int i = 0; i < Lines; ++i) {
        lines.push_back(i % 3 == 0 ? FormatString("1:%05d:25921:+1510 C024i3700;3701;3702;3703;3704;3705;3706;25921;", i)
                                   : FormatString("%d:%05d:11100:+1520 C024i\xB0", 2 + i % 2, i));
        text += lines.back() + "\r\n";
        bytes += lines.back().size();
    }
    {
        SCOPED_TRACE("line list");
        TOnlineListBox list;
        list.resize(300, 120);
        list.show();
        const std::size_t before = kvtest::HeapBytesInUse();
        for (const std::string& line : lines)
            list.AddLine(QString::fromLatin1(line.c_str()));
        QApplication::processEvents();
        const double kept = double(kvtest::HeapBytesInUse() - before);
        EXPECT_LT(kept, 1.25 * double(bytes) + 256 * 1024.0) << kept / Lines << " bytes per line";
        ASSERT_EQ(list.GetCount(), Lines);
        for (int i : {0, 1, 2, Lines / 2, Lines - 1})
            EXPECT_EQ(list.GetLine(i), QString::fromLatin1(lines[std::size_t(i)].c_str())) << i;
        EXPECT_TRUE(list.SavedText() == text);

        // Past the bound: at most 256 first lines go at each new one, until
        // the list holds one line more than its bound.
        list.SetLineLimit(Lines - 2000);
        for (int i = 0; i < 8; ++i)
            list.AddLine(QStringLiteral("new %1").arg(i));
        EXPECT_EQ(list.GetCount(), Lines - 2000 + 1);
        EXPECT_EQ(list.GetLine(0), QString::fromLatin1(lines[7 * 256 + 215].c_str()));
        EXPECT_EQ(list.GetLine(list.GetCount() - 1), QStringLiteral("new 7"));
    }
    {
        SCOPED_TRACE("terminal");
        TOnlineEdit edit;
        edit.resize(300, 120);
        edit.show();
        const std::size_t before = kvtest::HeapBytesInUse();
        // As the poll hands the bytes on: a read's worth at a time, lines cut anywhere.
        for (std::size_t at = 0; at < text.size(); at += 4000)
            edit.AppendText(text.data() + at, int(std::min<std::size_t>(4000, text.size() - at)));
        QApplication::processEvents();
        const double kept = double(kvtest::HeapBytesInUse() - before);
        EXPECT_LT(kept, 1.25 * double(bytes) + 256 * 1024.0) << kept / Lines << " bytes per line";
        EXPECT_TRUE(edit.SavedText() == text);
    }
}

TEST_F(OnlineWindowsTest, ScrollLockTogglesTheScrollCheckOfTheMenu)
{
    TOnlineListBox list;
    list.AddLine(QStringLiteral("x"));
    Key(list, Qt::Key_ScrollLock, QString());
    EXPECT_FALSE(list.IsScroll());
    bool checked = true;
    QStringList items;
    kvtest::Ui().QueueMenu([&](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions()) {
            if (a->data().toInt() == CM_LIST_SCROLL)
                checked = a->isChecked();
            if (a->data().toInt() == CM_LIST_EDIT_ITEM && a->isEnabled())
                items << QStringLiteral("edit enabled");
        }
        return nullptr;
    });
    RightClick(*list.viewport());
    EXPECT_FALSE(checked);
    EXPECT_TRUE(items.isEmpty()) << "Edit Item is grey without a selection";
    Key(list, Qt::Key_ScrollLock, QString());
    EXPECT_TRUE(list.IsScroll());
}

TEST_F(OnlineWindowsTest, KeysGoToThePortTheTerminalRepeatsTheListSendsOnce)
{
    kvsim::SimDevice sim;
    ASSERT_TRUE(sim.IsValid());
    Ini().WriteString("Commport", "ComSetup", "9600 8 None 1 None");
    CSerComm serial;
    ASSERT_EQ(serial.Open(false, sim.SlavePath().c_str()), 1);
    port = &serial;
    TOnlineEdit edit;
    Key(edit, Qt::Key_A, QStringLiteral("a"), 3);
    EXPECT_EQ(sim.WaitForBytes(3, 5000), "aaa");
    EXPECT_TRUE(edit.Text().isEmpty()) << "keys never edit the text";
    sim.ClearReceived();
    TOnlineListBox list;
    Key(list, Qt::Key_B, QStringLiteral("b"), 3);
    // The keys were written before the wait: once the first byte is there,
    // a repeat would be right behind it.
    ASSERT_EQ(sim.WaitForBytes(1, 60000), "b");
    EXPECT_EQ(sim.WaitForBytes(2, 300), "b");
    port = nullptr;
    Key(list, Qt::Key_C, QStringLiteral("c")); // no port: dropped
    serial.Close(false);
}

// Alt with a letter is a system character, never a typed one, and a
// character with no byte of the 8-bit set (the euro sign) has nothing to
// send; Ctrl+Alt, which is AltGr on some systems, types as it comes.
TEST_F(OnlineWindowsTest, NeitherAltLettersNorCharactersWithoutAByteReachThePort)
{
    kvsim::SimDevice sim;
    ASSERT_TRUE(sim.IsValid());
    Ini().WriteString("Commport", "ComSetup", "9600 8 None 1 None");
    CSerComm serial;
    ASSERT_EQ(serial.Open(false, sim.SlavePath().c_str()), 1);
    port = &serial;
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const Press presses[] = {
        {Qt::Key_F, Qt::AltModifier, QStringLiteral("f")},
        {Qt::Key_V, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("V")},
        {Qt::Key_D, Qt::AltModifier, QStringLiteral("d")},
        {Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC))},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, QString(QChar(0xE9))},
        {Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")},
    };
    TOnlineEdit edit;
    TOnlineListBox list;
    for (QWidget* w : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&list)}) {
        SCOPED_TRACE(w == &edit ? "terminal" : "line list");
        sim.ClearReceived();
        for (const Press& p : presses) {
            QKeyEvent press(QEvent::KeyPress, p.key, p.modifiers, p.text);
            QApplication::sendEvent(w, &press);
        }
        EXPECT_EQ(sim.WaitForBytes(2, 5000), "\xE9z");
        ASSERT_TRUE(sim.WaitForWritten());
        EXPECT_EQ(sim.ReceivedText(), "\xE9z");
    }
    EXPECT_TRUE(edit.Text().isEmpty()) << "keys never edit the text";
    serial.Close(false);
}

TEST_F(OnlineWindowsTest, TheFontComesFromTheIniAndGoesBackTherePartsMissingStayZero)
{
    Ini().WriteString("OnlineWindow", "OnlnClnWFont", "Courier New");
    Ini().WriteString("OnlineWindow", "OnlnClnWFontH", "-20");
    {
        TOnlineListBox list;
        EXPECT_EQ(list.GetFontDescription().height, -20);
        EXPECT_EQ(list.GetFontDescription().faceName, QStringLiteral("Courier New"));
    }
    EXPECT_EQ(Ini().GetString("OnlineWindow", "OnlnClnWFontH", ""), "-20 0 0 0 0");
    // The terminal that replaces the list takes the same font.
    TOnlineEdit edit;
    EXPECT_EQ(edit.GetFontDescription().height, -20);
}

TEST_F(OnlineWindowsTest, SavingWritesCrLfLinesAndReportsAFailedWrite)
{
    TOnlineListBox list;
    list.AddLine(QStringLiteral("1:00100:26700"));
    // The program's note that a line was dropped shows among the lines and
    // is no received line: it is not saved.
    list.AddNote("[a line was dropped]");
    list.AddLine(QStringLiteral("temp 25\u00B0"));
    EXPECT_EQ(list.GetLine(1), QStringLiteral("[a line was dropped]"));
    const std::string path = folder + "/lines.lad";
    kvtest::Ui().QueueFile(path);
    ASSERT_TRUE(list.SaveAs());
    EXPECT_EQ(ReadFile(path), "1:00100:26700\r\ntemp 25\xB0\r\n");
    EXPECT_EQ(list.SavedText(), "1:00100:26700\r\ntemp 25\xB0\r\n");
    const auto prompt = kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt).back().prompt;
    EXPECT_EQ(prompt.filters.size(), 3u);
    EXPECT_EQ(prompt.filters[0].name, "Original Data (*.lad)");
    EXPECT_EQ(prompt.defaultExtension, ".lad");
    EXPECT_EQ(prompt.initialFolder, folder);

    // The disk fills after 10 bytes: the save fails and says so.
    for (int i = 0; i < 20; ++i)
        list.AddLine(QStringLiteral("a longer line than ten bytes"));
    const std::string full = folder + "/full.lad";
    struct rlimit before;
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &small);
    kvtest::Ui().QueueFile(full);
    const bool saved = list.SaveAs();
    TOnlineEdit edit;
    Append(edit, "abcdefghijklmnopqrstuvwxyz\r\n");
    kvtest::Ui().QueueFile(full);
    const bool terminalSaved = edit.SaveAs();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(terminalSaved);
    const auto boxes = kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "ERROR on write the File '" + full + "'");

    kvtest::Ui().QueueFile(folder + "/terminal.lad");
    ASSERT_TRUE(edit.SaveAs());
    EXPECT_EQ(ReadFile(folder + "/terminal.lad"), "abcdefghijklmnopqrstuvwxyz\r\n");
}

// A save of the line list or the terminal that fails on a full disk, or
// whose program is killed while it writes, leaves the file saved before as it
// was and nothing beside it. A child process runs into a file size limit:
// ignored, it fails the write as a full disk would; not ignored, it kills the
// child in the middle of the write.
TEST_F(OnlineWindowsTest, AFailedOrKilledSaveKeepsTheFileSavedBefore)
{
    TOnlineListBox list;
    TOnlineEdit edit;
    std::string text;
    for (int i = 0; i < 400; ++i) {
        const std::string line = "1:" + std::to_string(10000 + i) + ":26700:  25;03812;03815;03809;";
        list.AddLine(QString::fromStdString(line));
        text += line + "\r\n";
    }
    Append(edit, text);
    const std::string saves = folder + "/saves";
    std::filesystem::create_directories(saves);
    const std::string path = saves + "/online.lad";
    const std::string previous = "the lines saved yesterday\r\n";
    struct Client {
        const char* name;
        std::function<bool()> save;
    } clients[] = {{"line list", [&list] { return list.SaveAs(); }},
                   {"terminal", [&edit] { return edit.SaveAs(); }}};
    for (const Client& c : clients) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (killed ? ", killed" : ", disk full"));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << previous;
            kvtest::Ui().QueueFile(path);
            const int status = kvtest::RunWithFileSizeLimit(4096, killed, [&] {
                const bool saved = c.save();
                const bool told = kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox) == 1;
                return !saved && told ? 1 : 0;
            });
            ASSERT_NE(status, -1);
            kvtest::Ui().Clear(); // the child took the answer
            EXPECT_TRUE(kvtest::EndedAtTheLimit(status, killed, 1)) << "the save fails and says so";
            const std::string now = ReadFile(path);
            EXPECT_TRUE(now == previous) << now.size() << " bytes: " << now.substr(0, 40);
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(saves))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"online.lad"});
        }
        // Without the limit the same save replaces the file.
        kvtest::Ui().QueueFile(path);
        ASSERT_TRUE(c.save());
        EXPECT_EQ(ReadFile(path), text);
    }
}

TEST_F(OnlineWindowsTest, EditItemReplacesTheSelectedLine)
{
    TOnlineListBox list;
    list.AddLine(QStringLiteral("first"));
    list.AddLine(QStringLiteral("hello"));
    list.EditItem(); // nothing selected: nothing asked
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::Modal), 0);
    list.SetCurSel(1);
    QString prompt;
    Modal().QueueAccept([&](QDialog& d) {
        auto& input = dynamic_cast<TInputDialog&>(d);
        prompt = input.Prompt()->text();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Online Data"));
        input.Edit()->setText(QStringLiteral("edited"));
    });
    list.EditItem();
    EXPECT_EQ(prompt, QStringLiteral("Line:1, Len:5"));
    EXPECT_EQ(list.GetLine(1), QStringLiteral("edited"));
    EXPECT_EQ(list.GetCurSel(), 1);
}

// Each item of the terminal's and the line list's menus has a letter of its
// own: Clear All and Save as no longer share their A.
TEST_F(OnlineWindowsTest, TheItemsOfBothMenusHaveLettersOfTheirOwn)
{
    TOnlineEdit edit;
    TOnlineListBox list;
    list.AddLine(QStringLiteral("x"));
    list.SetCurSel(0);
    const std::vector<std::string> terminal =
        kvtest::LettersOfShownMenu(QStringLiteral("terminal"), [&] { RightClick(*edit.viewport()); });
    EXPECT_TRUE(terminal.empty()) << ::testing::PrintToString(terminal);
    const std::vector<std::string> lines =
        kvtest::LettersOfShownMenu(QStringLiteral("line list"), [&] { RightClick(*list.viewport()); });
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

// The keyboard's request for a context menu (the Menu key, Shift+F10) opens
// the line list's menu at the selected line, so that Edit Item is reached
// without a mouse, and the terminal's at its caret.
TEST_F(OnlineWindowsTest, TheKeyboardOpensTheMenusAtTheSelectedLineAndAtTheCaret)
{
    TOnlineListBox list;
    list.resize(300, 200);
    list.show();
    for (int i = 0; i < 20; ++i)
        list.AddLine(QStringLiteral("line %1").arg(i));
    list.SetCurSel(3);
    list.SetTopIndex(2);
    QApplication::processEvents();
    const QPoint atLine = list.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    EXPECT_EQ(list.viewport()->mapFrom(&list, atLine).y() / list.LineHeight(), 1) << "on the selected line";
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TInputDialog&>(d).Edit()->setText(QStringLiteral("edited")); });
    kvtest::Ui().QueueMenuCommand(CM_LIST_EDIT_ITEM);
    EXPECT_TRUE(kv::RequestKeyboardContextMenu(list));
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::PopupMenu), 1);
    EXPECT_EQ(list.GetLine(3), QStringLiteral("edited"));

    TOnlineEdit edit;
    edit.resize(300, 200);
    edit.show();
    Append(edit, "first\r\nsecond line\r\nthird");
    edit.Select({1, 3}, {1, 3});
    QApplication::processEvents();
    const QRect caret = edit.CaretRect();
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret.translated(edit.viewport()->pos()))
        << "at the caret";
    kvtest::Ui().QueueMenuCommand(CM_EDIT_TERMINAL_MODE);
    EXPECT_TRUE(kv::RequestKeyboardContextMenu(edit));
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::PopupMenu), 2);
    EXPECT_EQ(switches, 1);
}

TEST_F(OnlineWindowsTest, TheTerminalModeItemsOnlyAskForTheSwitch)
{
    TOnlineEdit edit;
    kvtest::Ui().QueueMenuCommand(CM_EDIT_TERMINAL_MODE);
    RightClick(*edit.viewport());
    EXPECT_EQ(switches, 1);
    TOnlineListBox list;
    list.Command(CM_LIST_TERMINAL_MODE);
    EXPECT_EQ(switches, 2);
}

TEST_F(OnlineWindowsTest, TheFrameKeepsItsPlacementAndItsTitleFollowsTheLanguage)
{
    {
        TOnlineClientWindow frame(nullptr, QStringLiteral("Online Data"), nullptr);
        EXPECT_EQ(frame.geometry(), QRect(10, 284, 400, 175));
        ASSERT_NE(frame.List(), nullptr);
        EXPECT_EQ(frame.Terminal(), nullptr);
        LanguageGerman = 1;
        frame.show();
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Online Daten"));
        frame.close();
        EXPECT_FALSE(frame.isVisible());
        // Placed anew while hidden: the frame's rectangle is kept.
        const QSize margins = frame.frameGeometry().size() - frame.size();
        frame.move(20, 30);
        frame.resize(QSize(410, 180) - margins);
    }
    EXPECT_EQ(Ini().GetString("OnlineWindow", "OnlnClnW", ""), "20 30 410 180");
}

} // namespace
