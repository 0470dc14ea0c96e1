// Corvane's panes from the keyboard, with real keys under a window manager
// and a device on the port: F6 and Shift+F6 take the keyboard round the
// active document window and the shown panes; from the terminal Ctrl+Tab,
// Ctrl+Shift+Tab and Ctrl+F6 go to the other document windows and never
// reach the device, while every other key does; F10 shows the ribbon's key
// tips as Alt does; Alt with a letter never reaches the device.
#include "CorvaneXFixture.h"
#include "MainFrame.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "PackWindowProbes.h"
#include "RibbonBarWidget.h"
#include "RibbonKeyTips.h"
#include "SimDevice.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>

#include <string>
#include <vector>

namespace {

using kvtest::Ui;

class PaneKeysX : public kvtest::CorvaneX {};

bool Holds(QWidget* w)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

std::string Name(QWidget* w)
{
    if (!w)
        return "nothing";
    return w->windowTitle().isEmpty() ? w->objectName().toStdString() : w->windowTitle().toStdString();
}

TEST_F(PaneKeysX, F6GoesRoundTheDocumentAndThePanesAndTheTerminalLeavesTheWindowKeysToTheFrame)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return frame.IsPortOpen(); })) << "the first tick connects";
    device.WaitForBytes(1, 5000);
    // Two pack windows, as a recording opens them.
    const QString folder = kvtest::TempPath("pane-keys");
    for (const char* name : {"first.ak1", "second.ak1"}) {
        const std::string pack = (folder + "/" + name).toStdString();
        kvtest::WritePackFile(pack, 20);
        const std::size_t before = frame.GetChildren().size();
        Ui().QueueFile(pack);
        kvx::SendKeys("ctrl+o");
        ASSERT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == before + 1; })) << name;
    }
    ASSERT_TRUE(kvx::WaitUntil([&] { return window->isActiveWindow() && Settled(); }));

    // The document window first, then the panes from the top and the left:
    // Pack1 Info, Cursor Info, Online Data as the program starts.
    const std::vector<QWidget*> ring = frame.PaneRing();
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring[0], frame.MDIGetActive()->GetWidget());
    EXPECT_EQ(ring[1], Pane(ID_PANE_PACK1));
    EXPECT_EQ(ring[2], Pane(ID_PANE_CURSOR));
    EXPECT_EQ(ring[3], Pane(ID_PANE_OUTPUT));
    ring[0]->setFocus();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Holds(ring[0]); }));
    for (std::size_t step = 1; step <= ring.size(); ++step) {
        kvx::SendKeys("F6");
        QWidget* to = ring[step % ring.size()];
        EXPECT_TRUE(kvx::WaitUntil([&] { return Holds(to); }))
            << "F6 number " << step << " to " << Name(to) << ", the keyboard is in "
            << Name(QApplication::focusWidget());
        if (step == 1)
            kvx::Current()->Screenshot("corvane-f6-pack-info");
    }
    for (std::size_t back : {3u, 2u}) {
        kvx::SendKeys("shift+F6");
        EXPECT_TRUE(kvx::WaitUntil([&] { return Holds(ring[back]); })) << "Shift+F6 to " << Name(ring[back]);
    }
    EXPECT_EQ(frame.MDIGetActive()->GetWidget(), ring[0]) << "the panes leave the document windows as they were";

    // From the terminal the window keys go to the frame: the active document
    // window changes, and the device hears nothing of them.
    COutputEdit* terminal = frame.GetOutputPane()->Terminal();
    ASSERT_TRUE(terminal->isVisible());
    kvx::SendKeys("F6");
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus(); })) << "the Online Data pane gives its terminal the keyboard";
    ASSERT_TRUE(kvx::RoundTrip());
    device.ClearReceived();
    const std::vector<CMDIChildWnd*> children = frame.GetChildren();
    struct Step {
        const char* keys;
        CMDIChildWnd* active;
    };
    CMDIChildWnd* other = frame.MDIGetActive() == children[0] ? children[1] : children[0];
    CMDIChildWnd* first = frame.MDIGetActive();
    for (const Step& s : {Step{"ctrl+Tab", other}, Step{"ctrl+shift+Tab", first}, Step{"ctrl+F6", other}}) {
        // Back to the terminal each time: a document window that becomes
        // active takes the keyboard.
        if (!terminal->hasFocus()) {
            terminal->setFocus();
            ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus(); }));
        }
        kvx::SendKeys(s.keys);
        EXPECT_TRUE(kvx::WaitUntil([&] { return frame.MDIGetActive() == s.active; })) << s.keys;
    }
    terminal->setFocus();
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus(); }));
    kvx::SendKeys("x");
    EXPECT_TRUE(kvx::WaitUntil([&] { return device.ReceivedText().find('x') != std::string::npos; }))
        << "other keys go to the device";
    EXPECT_EQ(device.ReceivedText().find('\t'), std::string::npos) << "no Tab reached the device";

    // F10 shows the ribbon's key tips as Alt does; the next letter is theirs.
    CRibbonKeyTips* tips = frame.GetRibbonWidget()->GetKeyTips();
    device.ClearReceived();
    kvx::SendKeys("F10");
    ASSERT_TRUE(kvx::WaitUntil([&] { return tips->GetLevel() == CRibbonKeyTips::Level::Top; }));
    kvx::Current()->Screenshot("corvane-f10-key-tips");
    kvx::SendKeys("v");
    EXPECT_TRUE(kvx::WaitUntil([&] { return tips->GetLevel() == CRibbonKeyTips::Level::Category; }));
    kvx::SendKeys("F10");
    EXPECT_TRUE(kvx::WaitUntil([&] { return tips->GetLevel() == CRibbonKeyTips::Level::Off; }));
    ASSERT_TRUE(kvx::RoundTrip());
    EXPECT_EQ(device.ReceivedText().find('v'), std::string::npos) << "the tip's letter is not the device's";

    // Alt with a letter is never typed: one that is no tip's letter reaches
    // nothing, Alt+F still opens the File menu.
    terminal->setFocus();
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus(); }));
    device.ClearReceived();
    kvx::SendKeys("alt+d alt+q");
    kvx::SendKeys("alt+f");
    ASSERT_TRUE(kvx::WaitUntil([&] { return tips->GetMenu() && tips->GetMenu()->isVisible(); })) << "Alt+F opens File";
    kvx::SendKeys("Escape Escape");
    ASSERT_TRUE(kvx::WaitUntil([&] { return tips->GetLevel() == CRibbonKeyTips::Level::Off; }));
    terminal->setFocus();
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus(); }));
    kvx::SendKeys("z");
    ASSERT_TRUE(kvx::WaitUntil([&] { return device.ReceivedText().find('z') != std::string::npos; }));
    const std::string heard = device.ReceivedText();
    for (char c : {'d', 'q', 'f'})
        EXPECT_EQ(heard.find(c), std::string::npos) << "Alt+" << c << " reached the device: " << heard;
}

} // namespace
