// The online pane's Terminal tab from the keyboard, with real keys under a
// window manager: the caret keys select as in any text view (the keyboard
// gives Ctrl+C its control character, which still goes to the device), and
// Ctrl+C copies the selection.
#include "CorvaneXFixture.h"
#include "MainFrame.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "SimDevice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <string>

namespace {

class TerminalKeysX : public kvtest::CorvaneX {};

TEST_F(TerminalKeysX, TheTerminalsKeysSelectAndCopyAndTheirCharactersGoToTheDevice)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return frame.IsPortOpen(); })) << "the first tick connects";
    // Opening the port asks the device who it is; that is not ours.
    device.WaitForBytes(1, 5000);
    device.ClearReceived();
    COutputWnd* pane = frame.GetOutputPane();
    ASSERT_NE(pane, nullptr);
    pane->ActivateTab(COutputWnd::TerminalTab);
    COutputEdit* terminal = pane->Terminal();
    ASSERT_TRUE(device.Send("(A1) Akku_dran\r\n1:00001:12000:+01000:C025i\r\n" + std::string(300, 'x')));
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->Lines().Count() == 3 && terminal->Lines().LineLength(2) == 300; }));
    ASSERT_TRUE(terminal->isVisible());
    // Clicked into its first line, as a user gives it the keyboard.
    kvx::Current()->Click(terminal->mapToGlobal(QPoint(terminal->width() / 2, 8)));
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus() && terminal->Caret().line == 0; }));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    kvx::SendKeys("ctrl+Home shift+Down shift+End");
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasSelection(); }));
    EXPECT_EQ(terminal->SelectedText(), QStringLiteral("(A1) Akku_dran\n1:00001:12000:+01000:C025i"));
    kvx::SendKeys("ctrl+c");
    EXPECT_TRUE(kvx::WaitUntil([&] {
        return QGuiApplication::clipboard()->text() == QStringLiteral("(A1) Akku_dran\n1:00001:12000:+01000:C025i");
    }));
    // (The program may ask the device who it is meanwhile.)
    EXPECT_TRUE(kvx::WaitUntil([&] { return device.ReceivedText().find('\x03') != std::string::npos; }))
        << "the key's character for the device";
    kvx::SendKeys("ctrl+shift+End");
    EXPECT_TRUE(kvx::WaitUntil([&] { return terminal->SelectedText() == terminal->toPlainText(); }));
    kvx::Current()->Screenshot("corvane-terminal-keys-selected");
    // Ctrl+Home shows the start of the text, not blank rows to the right.
    ASSERT_GT(terminal->horizontalScrollBar()->value(), 0);
    kvx::SendKeys("ctrl+Home");
    EXPECT_TRUE(kvx::WaitUntil([&] { return terminal->horizontalScrollBar()->value() == 0; }));
    EXPECT_FALSE(terminal->hasSelection());
    kvx::SendKeys("t");
    EXPECT_TRUE(kvx::WaitUntil([&] { return device.ReceivedText().find("\x03t") != std::string::npos; }));
    kvx::Current()->Screenshot("corvane-terminal-keys-home");
    EXPECT_EQ(terminal->toPlainText().size(), 14 + 1 + 26 + 1 + 300) << "the keys never edit the text";
}

} // namespace
