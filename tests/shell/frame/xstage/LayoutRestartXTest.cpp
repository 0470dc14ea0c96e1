// The layout a user leaves is what the next start shows, and no stored
// layout keeps the program from starting: a pane pinned to its side, one
// floating, two sharing their place as tabs, one closed, each in a frame
// left at its normal size or maximised, on a large screen and a laptop's.
#include "CorvaneXFixture.h"

namespace {

using kvtest::Available;
using kvtest::CorvaneX;
using kvtest::GlobalCentre;
using kvtest::GlobalRect;

enum class Left { Pinned, Floating, Tabbed, Closed };

class LayoutRestart : public CorvaneX {
protected:
    void Leave(Left what)
    {
        CMainFrame& f = Frame();
        QDockWidget* pack1 = Pane(ID_PANE_PACK1);
        switch (what) {
        case Left::Pinned:
            // The cursor pane collapses to its tab on the right.
            kvx::Current()->Click(GlobalCentre(Pin(Pane(ID_PANE_CURSOR))));
            ASSERT_TRUE(kvx::WaitUntil([&] { return Docking().IsAutoHidden(Pane(ID_PANE_CURSOR)); }));
            break;
        case Left::Floating: {
            // The output pane leaves its place at a double click on its title.
            QDockWidget* output = Pane(ID_PANE_OUTPUT);
            kvx::Current()->MoveMouse(TitlePoint(output));
            kvx::Current()->Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
            ASSERT_TRUE(kvx::WaitUntil([&] { return output->isFloating() && output->isVisible(); }));
            ASSERT_TRUE(kvx::WaitUntilStill([&] { return kvx::FrameOf(output); }));
            EXPECT_TRUE(Available().contains(kvx::FrameOf(output)))
                << ::testing::PrintToString(kvx::FrameOf(output));
            break;
        }
        case Left::Tabbed:
            // The second pack pane and the cell pane open as tabs beside the first.
            f.ExecuteCommand(ID_PANE_PACK2);
            f.ExecuteCommand(ID_PANE_CELL);
            ASSERT_TRUE(kvx::WaitUntil([&] { return f.IsPaneShown(ID_PANE_PACK2) && f.IsPaneShown(ID_PANE_CELL); }));
            ASSERT_TRUE(window->tabifiedDockWidgets(Pane(ID_PANE_PACK2)).contains(Pane(ID_PANE_CELL)));
            break;
        case Left::Closed:
            // The first pack pane, by its close box.
            pack1->raise();
            ASSERT_TRUE(kvx::WaitUntil([&] { return pack1->isVisible() && !pack1->visibleRegion().isEmpty(); }));
            kvx::Current()->Click(GlobalCentre(CloseBox(pack1)));
            ASSERT_TRUE(kvx::WaitUntil([&] { return !f.IsPaneShown(ID_PANE_PACK1); }));
            break;
        }
    }
    void Check(Left what)
    {
        CMainFrame& f = Frame();
        switch (what) {
        case Left::Pinned: {
            QDockWidget* cursor = Pane(ID_PANE_CURSOR);
            EXPECT_TRUE(Docking().IsAutoHidden(cursor));
            EXPECT_EQ(Docking().AutoHideSide(cursor), Qt::RightDockWidgetArea);
            QAbstractButton* tab = Docking().SideTab(cursor);
            ASSERT_NE(tab, nullptr);
            EXPECT_TRUE(tab->isVisible());
            // It still slides out from its tab.
            kvx::Current()->Click(GlobalCentre(tab));
            EXPECT_TRUE(kvx::WaitUntil([&] { return Docking().SlidOutPane() == cursor && !Docking().IsSliding(); }));
            break;
        }
        case Left::Floating: {
            QDockWidget* output = Pane(ID_PANE_OUTPUT);
            EXPECT_TRUE(output->isFloating());
            EXPECT_TRUE(kvx::WaitUntil([&] { return output->isVisible(); }));
            EXPECT_TRUE(Available().contains(kvx::FrameOf(output)))
                << ::testing::PrintToString(kvx::FrameOf(output));
            break;
        }
        case Left::Tabbed:
            EXPECT_TRUE(window->tabifiedDockWidgets(Pane(ID_PANE_PACK2)).contains(Pane(ID_PANE_CELL)));
            EXPECT_TRUE(f.IsPaneShown(ID_PANE_PACK2));
            EXPECT_TRUE(f.IsPaneShown(ID_PANE_CELL));
            break;
        case Left::Closed:
            EXPECT_FALSE(f.IsPaneShown(ID_PANE_PACK1));
            break;
        }
        // Whatever is docked and shown lies inside the frame.
        for (UINT id : {ID_PANE_PACK1, ID_PANE_PACK2, ID_PANE_CELL, ID_PANE_CURSOR, ID_PANE_OUTPUT}) {
            QDockWidget* p = Pane(id);
            if (p->isVisible() && !p->isFloating() && !Docking().IsAutoHidden(p) && !p->visibleRegion().isEmpty()) {
                EXPECT_TRUE(GlobalRect(window).contains(GlobalRect(p))) << id;
            }
        }
    }

    void LeaveEachLayoutAndStartAgain(bool maximised, const QString& name)
    {
        // A floating pane sits above the frame; the others share one layout.
        const struct { std::vector<Left> left; const char* name; } layouts[] = {
            {{Left::Pinned, Left::Tabbed, Left::Closed}, "pinned-tabbed-closed"}, {{Left::Floating}, "floating"}};
        for (const auto& layout : layouts) {
            SCOPED_TRACE(layout.name);
            const QString shot = name + "-" + layout.name;
            FreshProfile();
            Start();
            // The first start's frame fits the screen, whose bottom the panes' rows once pushed it past.
            EXPECT_TRUE(Available().contains(FrameOnScreen()))
                << ::testing::PrintToString(FrameOnScreen());
            for (Left what : layout.left)
                Leave(what);
            if (maximised) {
                DoubleClickFrameTitle();
                ASSERT_TRUE(kvx::WaitUntil([&] { return window->isMaximized(); }));
            }
            ASSERT_TRUE(Settled());
            kvx::Current()->Screenshot(shot + "-left");
            CloseFrame();
            ASSERT_FALSE(HasFatalFailure());

            // The next start.
            Start();
            kvx::Current()->Screenshot(shot + "-again");
            EXPECT_EQ(MaximisedOnScreen(), maximised);
            EXPECT_TRUE(Available().contains(FrameOnScreen()))
                << ::testing::PrintToString(FrameOnScreen());
            for (Left what : layout.left)
                Check(what);
            CloseFrame();
        }
    }
};

class LayoutRestart_1366x768 : public LayoutRestart {};

TEST_F(LayoutRestart, NormalFrame)
{
    LeaveEachLayoutAndStartAgain(false, "layout-restart-normal");
}

TEST_F(LayoutRestart, MaximisedFrame)
{
    LeaveEachLayoutAndStartAgain(true, "layout-restart-maximised");
}

TEST_F(LayoutRestart_1366x768, NormalFrame)
{
    LeaveEachLayoutAndStartAgain(false, "layout-restart-normal-1366x768");
}

TEST_F(LayoutRestart_1366x768, MaximisedFrame)
{
    LeaveEachLayoutAndStartAgain(true, "layout-restart-maximised-1366x768");
}

} // namespace
