// TessarinFull's menus under a window manager while a charger restarts: the
// pack windows that reception opens leave a menu the user has open where it
// is, and its item still does what the user chose.
#include "LegacyAppWindowsFixture.h"
#include "LegacyInfoWindows.h"
#include "XSession.h"

#include "SimCharger.h"
#include "SimDevice.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace legacy;
using namespace legacytest;

namespace {

class LegacyMenusX : public LegacyAppWindowsTest {
protected:
    QWidget* Main() { return Frame().GetWidget(); }
    QMenuBar* Bar() { return static_cast<QMainWindow*>(Main())->menuBar(); }
    int PackWindows() { return PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2]; }
    // The program with the simulated charger on its port, its main window
    // framed and active (the window manager may leave the focus elsewhere on a
    // busy machine: then it is activated as a user would).
    void StartConnected()
    {
        ASSERT_TRUE(sim.IsValid());
        Start("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n");
        ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone() && app->IsPortOpen(); }));
        ASSERT_TRUE(kvx::WaitUntil([&] { return Main()->isVisible() && kvx::IsFramed(Main()); }));
    }
    void Activate(QWidget* w)
    {
        for (int attempt = 0; attempt < 3 && !w->isActiveWindow(); ++attempt) {
            kvx::Current()->Activate(w->winId());
            kvx::WaitUntil([&] { return w->isActiveWindow(); }, 3000);
        }
        ASSERT_TRUE(w->isActiveWindow());
    }
    // The charger restarts: every output starts a new charge, whose pack
    // window the program opens on its own. Sent without waiting: the caller
    // waits for the windows.
    void SendRestart()
    {
        ++restarts;
        std::string bytes;
        for (int n = 1; n <= 3; ++n) {
            bytes += kvsim::StatusLine(n, "dran");
            bytes += kvsim::HeaderLine(n, "14.12.26", "22:10:00", "restart " + std::to_string(restarts));
        }
        for (int n = 1; n <= 3; ++n)
            for (const kvsim::ChargerSample& s : kvsim::ChargeRun(n, 3, n == 1 ? 7 : 0))
                bytes += kvsim::DataLine(s);
        ASSERT_TRUE(sim.Send(bytes));
    }
    bool AllOpened() { return kvx::WaitUntil([&] { return PackWindows() == 3 * restarts; }); }

    kvsim::SimDevice sim;
    int restarts = 0;
};

// A menu opened by keys (Alt+F, or F10 and Down) stays open while the charger
// restarts and its pack windows open; the window that was active when the
// menu opened stays the active one while the menu is open, so its item works
// on what the user saw. The item chosen then runs, and the newest pack window
// becomes the active one once the menu has closed, as it would have without
// the menu.
TEST_F(LegacyMenusX, AMenuOpenedByKeysStaysOpenWhileReceptionOpensPackWindows)
{
    StartConnected();
    SendRestart();
    ASSERT_TRUE(AllOpened());
    // Without a menu open, each pack window becomes the active one as it opens.
    EXPECT_EQ(Frame().MDIGetActive(), Frame().GetChildren().back());
    Activate(Main());
    struct Case {
        const char* open;
        const char* item; // "S&ave Original Data to File..."
        bool infoClosed;  // the user closed the pack info windows: the new charge shows them again
    } cases[] = {{"alt+f", "a", false}, {"F10 Down", "a", false}, {"alt+f", "a", true}};
    for (const Case& c : cases) {
        if (c.infoClosed) {
            for (int i = 0; i < 3; ++i)
                if (QWidget* info = Windows().PackFrame(i))
                    info->hide();
            Activate(Main());
        }
        CMDIChildWnd* before = Frame().MDIGetActive();
        ASSERT_NE(before, nullptr);
        kvx::SendKeys(QString::fromLatin1(c.open));
        // Held weakly: the fault took the menu out of the bar and deleted it.
        QPointer<QMenu> file = Bar()->actions().value(0)->menu();
        ASSERT_TRUE(file);
        ASSERT_TRUE(kvx::WaitUntil([&] { return file && file->isVisible(); })) << c.open;

        const int opened = PackWindows();
        SendRestart();
        ASSERT_TRUE(AllOpened()) << c.open;
        ASSERT_GT(PackWindows(), opened);
        kvx::RoundTrip();
        ASSERT_TRUE(file && file->isVisible()) << c.open << ": the menu closed when the pack windows opened";
        EXPECT_EQ(Frame().MDIGetActive(), before) << c.open << ": the active window changed under the open menu";
        EXPECT_EQ(Frame().GetMdiArea()->activeSubWindow(), before->GetWidget()) << c.open;
        EXPECT_EQ(Bar()->actions().value(0)->menu(), file) << c.open;
        if (&c == &cases[0])
            kvx::Current()->Screenshot(QStringLiteral("legacy-menu-open-over-new-pack-windows"));
        if (c.infoClosed) {
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(Windows().PackFrame(i) && Windows().PackFrame(i)->isVisible()) << "pack info " << i;
        }

        kvtest::Ui().QueueFile(Path(std::string("kept-") + std::to_string(restarts) + ".lad"));
        kvx::SendKeys(QString::fromLatin1(c.item));
        EXPECT_TRUE(kvx::WaitUntil([&] { return app->IsRecording(); })) << c.open << ": the item did not run";
        EXPECT_TRUE(kvx::WaitUntil([&] { return !file || !file->isVisible(); }));
        CMDIChildWnd* newest = Frame().GetChildren().empty() ? nullptr : Frame().GetChildren().back();
        EXPECT_TRUE(kvx::WaitUntil([&] { return Frame().MDIGetActive() == newest; }))
            << c.open << ": the newest pack window did not become active after the menu";
        EXPECT_EQ(Frame().GetMdiArea()->activeSubWindow(), newest->GetWidget()) << c.open;
        app->CloseRecordingFile();
        ASSERT_FALSE(app->IsRecording());
    }
}

} // namespace
