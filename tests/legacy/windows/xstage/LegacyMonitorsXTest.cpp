// TessarinFull while a monitor is unplugged: its main window and its pack
// and cursor info windows on it come onto the screen that is left, whole,
// the small ones side by side as they were; a pack window hidden then comes
// onto it when its Info command shows it; the places on the monitor that
// went stay in the ini.
#include "LegacyAppWindowsFixture.h"
#include "LegacyInfoWindows.h"
#include "XMonitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace legacytest;

namespace {

QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class LegacyMonitorsX_3286x1080 : public LegacyAppWindowsTest {};

TEST_F(LegacyMonitorsX_3286x1080, InfoWindowsOnAnUnpluggedMonitorComeOntoTheLaptop)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, {{"LAPTOP", QRect(0, 0, 1366, 768)}, {"RIGHT", QRect(1366, 0, 1920, 1080)}},
                                 "LAPTOP"));
    Start("App=1400 300 640 480\ncursrinfshow=1\n"
          "[AkkuInfo]\nAkku1 Info=1700 40 160 640\nAkku2 Info=1870 40 160 480\nAkku3 Info=2210 40 160 480\n"
          "[CursorWindow]\nCursrinf=2040 40 139 300\n");
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone(); }));
    for (UINT id : {11881, 11882, 11883})
        Run(id);
    QWidget* windows[] = {Windows().PackFrame(0), Windows().PackFrame(1), Windows().CursorFrame(),
                          Windows().PackFrame(2)};
    for (QWidget* w : windows)
        ASSERT_TRUE(w && kvx::WaitUntilPlaced(w)) << (w ? w->windowTitle().toStdString() : "");
    QWidget* main = Frame().GetWidget();
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvx::FrameOf(main) == QRect(1400, 300, 640, 480); }))
        << ::testing::PrintToString(kvx::FrameOf(main));
    std::vector<QRect> before;
    ASSERT_TRUE(kvx::WaitUntil([&] {
        before.clear();
        for (QWidget* w : windows)
            before.push_back(kvx::FrameOf(w));
        return before[0].topLeft() == QPoint(1700, 40) && before[3].topLeft() == QPoint(2210, 40);
    }));
    windows[3]->hide();
    x.Screenshot("legacy-monitors-before");

    ASSERT_TRUE(kvx::Unplug(x, "RIGHT", {"LAPTOP", QRect(0, 0, 1366, 768)}));
    // The window manager pulls them to the screen's edge first, the program
    // then brings them in together: done once all are on the screen, side
    // by side as they were, where the server has them.
    kvx::WaitUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!Area().contains(kvx::FrameOf(windows[i]))
                || kvx::FrameOf(windows[i]).topLeft() - kvx::FrameOf(windows[0]).topLeft()
                       != before[i].topLeft() - before[0].topLeft())
                return false;
        return Area().contains(kvx::FrameOf(main));
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(kvx::WaitUntilPlaced(windows[i])) << windows[i]->windowTitle().toStdString();
    x.Screenshot("legacy-monitors-after");
    EXPECT_TRUE(Area().contains(kvx::FrameOf(main))) << ::testing::PrintToString(kvx::FrameOf(main));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(windows[i]->windowTitle().toStdString());
        EXPECT_TRUE(Area().contains(kvx::FrameOf(windows[i]))) << ::testing::PrintToString(kvx::FrameOf(windows[i]));
        EXPECT_EQ(kvx::FrameOf(windows[i]).topLeft() - kvx::FrameOf(windows[0]).topLeft(),
                  before[i].topLeft() - before[0].topLeft())
            << "side by side as they were";
    }

    // The Info command of the pack window hidden at the unplug.
    Run(11883);
    ASSERT_TRUE(kvx::WaitUntil([&] { return windows[3]->isVisible() && Area().contains(x.FrameRect(windows[3]->winId())); }))
        << ::testing::PrintToString(x.FrameRect(windows[3]->winId()));
    x.Screenshot("legacy-monitors-shown-again");

    ASSERT_TRUE(Frame().Close());
    app.reset();
    const char* const keys[] = {"Akku1 Info", "Akku2 Info", "Akku3 Info"};
    const int index[] = {0, 1, 3};
    for (int k = 0; k < 3; ++k) {
        const QRect b = before[std::size_t(index[k])];
        EXPECT_EQ(legacy::Ini().GetString("AkkuInfo", keys[k], ""),
                  QString("%1 %2 %3 %4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height()).toStdString())
            << keys[k];
    }
    // So does the main window's: nobody moved it since it was brought back.
    EXPECT_EQ(legacy::Ini().GetString("Tessarin", "App", ""), "1400 300 640 480");
}

} // namespace
