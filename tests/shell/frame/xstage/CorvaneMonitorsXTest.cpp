// Corvane while a monitor is unplugged: floating panes left side by side on
// it come onto the screen that is left, whole and still side by side, and
// the main window with them; a pane shown again by its View command after
// it was hidden there comes onto the screen too. The places on the monitor
// that went stay stored, but for a pane the user moves afterwards.
#include "CorvaneXFixture.h"
#include "FramePlacement.h"
#include "XMonitors.h"

namespace {

using kvtest::Available;
using kvtest::CorvaneX;

class CorvaneMonitorsX_3286x1080 : public CorvaneX {};

TEST_F(CorvaneMonitorsX_3286x1080, FloatingPanesOnAnUnpluggedMonitorComeOntoTheLaptop)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, {{"LAPTOP", QRect(0, 0, 1366, 768)}, {"RIGHT", QRect(1366, 0, 1920, 1080)}},
                                 "LAPTOP"));
    WriteProfileInt("Settings", "DeviceType", 0);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    CMainFrame& frame = Start();
    window->move(1500, 100);
    QDockWidget* panes[] = {Pane(ID_PANE_PACK1), Pane(ID_PANE_CURSOR), Pane(ID_PANE_PACK1 + 1)};
    const QRect places[] = {QRect(2200, 100, 160, 420), QRect(2370, 100, 160, 320), QRect(2540, 100, 160, 320)};
    for (int i = 0; i < 3; ++i) {
        panes[i]->setFloating(true);
        panes[i]->show();
        ASSERT_TRUE(kvx::WaitUntil([&] { return panes[i]->isFloating() && panes[i]->isVisible(); }));
        panes[i]->setGeometry(places[i]);
    }
    ASSERT_TRUE(kvx::WaitUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (panes[i]->geometry() != places[i])
                return false;
        return window->frameGeometry().topLeft() == QPoint(1500, 100);
    }));
    // The third pane hidden before the unplug.
    frame.PostMessage(WM_COMMAND, ID_PANE_PACK1 + 1);
    ASSERT_TRUE(kvx::WaitUntil([&] { return !panes[2]->isVisible(); }));
    x.Screenshot("corvane-monitors-before");
    const QRect windowBefore = window->normalGeometry();
    const std::string names[] = {panes[0]->objectName().toStdString(), panes[1]->objectName().toStdString()};

    ASSERT_TRUE(kvx::Unplug(x, "RIGHT", {"LAPTOP", QRect(0, 0, 1366, 768)}));
    const auto onScreen = [&] {
        return Available().contains(panes[0]->frameGeometry()) && Available().contains(panes[1]->frameGeometry())
               && Available().contains(window->frameGeometry());
    };
    kvx::WaitUntil(onScreen);
    x.Screenshot("corvane-monitors-after");
    EXPECT_TRUE(Available().contains(window->frameGeometry())) << ::testing::PrintToString(window->frameGeometry());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Available().contains(panes[i]->frameGeometry())) << ::testing::PrintToString(panes[i]->geometry());
        EXPECT_EQ(panes[i]->size(), places[i].size());
    }
    EXPECT_EQ(panes[1]->geometry().topLeft() - panes[0]->geometry().topLeft(), places[1].topLeft() - places[0].topLeft())
        << "side by side as they were";

    // Shown again by its command, the hidden pane comes onto the screen.
    frame.PostMessage(WM_COMMAND, ID_PANE_PACK1 + 1);
    ASSERT_TRUE(kvx::WaitUntil([&] { return panes[2]->isVisible() && Available().contains(panes[2]->frameGeometry()); }))
        << ::testing::PrintToString(panes[2]->frameGeometry());
    EXPECT_FALSE(panes[2]->frameGeometry().intersects(panes[0]->frameGeometry()));
    EXPECT_FALSE(panes[2]->frameGeometry().intersects(panes[1]->frameGeometry()));
    x.Screenshot("corvane-monitors-shown-again");

    // The user drags the second pane by its title.
    const QRect brought = panes[1]->geometry();
    const QPoint from = TitlePoint(panes[1]);
    x.MoveMouse(from);
    x.ButtonDown();
    for (int step = 1; step <= 4; ++step)
        x.MoveMouse(from + QPoint(0, 30 * step));
    x.ButtonUp();
    ASSERT_TRUE(kvx::WaitUntil([&] { return !Docking().IsDragging() && panes[1]->geometry() != brought; }))
        << ::testing::PrintToString(panes[1]->geometry());
    ASSERT_TRUE(panes[1]->isFloating());
    const QRect chosen = panes[1]->geometry();
    CloseFrame();
    const std::map<std::string, QRect> stored = ParsePanePlaces(GetProfileString("Workspace", "FloatingPanes", ""));
    ASSERT_TRUE(stored.count(names[0]) && stored.count(names[1]));
    EXPECT_EQ(stored.at(names[0]), places[0]) << "kept from the monitor that went";
    EXPECT_EQ(stored.at(names[1]), chosen) << "where the user put it";
    std::vector<BYTE> placement;
    GetProfileBinary("Workspace", "WindowPlacement", placement);
    const std::optional<SavedGeometry> frameStored =
        ReadSavedGeometry(QByteArray(reinterpret_cast<const char*>(placement.data()), qsizetype(placement.size())));
    ASSERT_TRUE(frameStored);
    EXPECT_EQ(frameStored->normal, windowBefore) << "kept from the monitor that went";

    // Started again with the monitor plugged in: the pane nobody moved is
    // back on it, the one the user moved where the user put it.
    ASSERT_TRUE(kvx::Replug(x, {{"LAPTOP", QRect(0, 0, 1366, 768)}, {"RIGHT", QRect(1366, 0, 1920, 1080)}}, "LAPTOP"));
    Start();
    QDockWidget* again[] = {Pane(ID_PANE_PACK1), Pane(ID_PANE_CURSOR)};
    const QRect expected[] = {places[0], chosen};
    const auto back = [&] {
        for (int i = 0; i < 2; ++i)
            if (!again[i]->isFloating() || !again[i]->isVisible() || again[i]->geometry() != expected[i])
                return false;
        return window->normalGeometry() == windowBefore;
    };
    kvx::WaitUntil(back);
    x.Screenshot("corvane-monitors-started-again");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(again[i]->geometry(), expected[i]) << names[i];
    EXPECT_EQ(window->normalGeometry(), windowBefore);
}

} // namespace
