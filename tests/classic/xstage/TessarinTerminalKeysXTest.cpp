// Tessarin's online window in terminal mode, from the keyboard with real keys
// under a window manager: the caret keys select as in any text view, Ctrl+C
// copies as the terminal's menu says ("Copy Ctrl+C"), and the control
// character the keyboard gives Ctrl+C still goes to the device.
#include "ClassicCommandIds.h"
#include "OnlineDlg.h"
#include "SimDevice.h"
#include "TessarinXFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <string>

namespace {

class TessarinTerminalKeysX : public kvtest::TessarinX {};

TEST_F(TessarinTerminalKeysX, TheTerminalsKeysSelectAndCopyAsItsMenuSays)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return frame.IsPortOpen(); })) << "the first tick connects";
    device.WaitForBytes(1, 5000);
    device.ClearReceived();
    frame.PostMessage(WM_COMMAND, ID_INFO_ONLINE);
    COnlineDlg* online = nullptr;
    ASSERT_TRUE(kvx::WaitUntil([&] {
        online = Layer().GetOnlineDialog();
        return online && online->isActiveWindow() && kvtest::Framed(online);
    }));
    if (!online->IsTerminalMode())
        online->ToggleMode();
    COnlineRichEditCtrl* terminal = online->Terminal();
    ASSERT_TRUE(device.Send("(A1) Akku_dran\r\n1:00001:12000:+01000:C025i\r\n" + std::string(300, 'x')));
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->Lines().Count() == 3 && terminal->Lines().LineLength(2) == 300; }));
    // Clicked into its first line, as a user gives it the keyboard.
    kvx::Current()->Click(terminal->mapToGlobal(QPoint(terminal->width() / 2, 8)));
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus() && terminal->Caret().line == 0; }));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    kvx::SendKeys("ctrl+Home shift+End shift+Down");
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->Caret().line == 1; }));
    EXPECT_EQ(terminal->SelectedText(), QStringLiteral("(A1) Akku_dran\n1:00001:12000:"));
    kvx::SendKeys("ctrl+c");
    EXPECT_TRUE(kvx::WaitUntil(
        [&] { return QGuiApplication::clipboard()->text() == QStringLiteral("(A1) Akku_dran\n1:00001:12000:"); }));
    // (The program may ask the device who it is meanwhile.)
    EXPECT_TRUE(kvx::WaitUntil([&] { return device.ReceivedText().find('\x03') != std::string::npos; }))
        << "the key's character for the device";
    kvx::SendKeys("ctrl+shift+End");
    EXPECT_TRUE(kvx::WaitUntil([&] { return terminal->SelectedText() == terminal->toPlainText(); }));
    kvx::Current()->Screenshot("tessarin-terminal-keys-selected");
    ASSERT_GT(terminal->horizontalScrollBar()->value(), 0);
    kvx::SendKeys("ctrl+Home");
    EXPECT_TRUE(kvx::WaitUntil([&] { return terminal->horizontalScrollBar()->value() == 0; }));
    kvx::Current()->Screenshot("tessarin-terminal-keys-home");
}

} // namespace
