// A floating pane moves where its title is dragged, every time: floated by
// a double click on its title or dragged out of its place, and dragged
// again and again afterwards, also when the window manager was held while
// it framed the pane (a busy machine): Qt then heard of the pane at the
// frame's corner, the screen's origin, and nothing told it otherwise, so
// that the pane no longer followed its title.
#include "CorvaneXFixture.h"

#include <functional>

namespace {

using kvtest::CorvaneX;
using kvtest::GlobalRect;

class FloatingPaneMovesX_1366x768 : public CorvaneX {
protected:
    // The pane on the screen, as the server has it.
    static QRect OnScreen(const QDockWidget* pane) { return kvx::Current()->ClientRect(quint64(pane->winId())); }

    // Presses on the pane's title and moves the mouse by `by`, as a hand
    // does (each move reaches the program before the next).
    void PressAndMove(QDockWidget* pane, const QPoint& by)
    {
        kvx::XServer& x = *kvx::Current();
        const QPoint from = TitlePoint(pane);
        x.MoveMouse(from);
        ASSERT_TRUE(kvx::RoundTrip());
        x.ButtonDown();
        ASSERT_TRUE(kvx::RoundTrip());
        for (int i = 1; i <= 8; ++i) {
            x.MoveMouse(from + by * i / 8);
            ASSERT_TRUE(kvx::RoundTrip());
        }
    }
    void LetGo()
    {
        kvx::Current()->ButtonUp();
        ASSERT_TRUE(kvx::WaitUntil([&] { return !Docking().IsDragging(); }));
    }

    // `show` makes the pane a window of its own while the window manager is
    // held (a press would wait for it: it grabs the buttons); Qt hears of
    // the pane at the frame's corner, as it does when the window manager
    // frames it at the moment Qt asks where it is.
    void FramedWhileHeld(QDockWidget* pane, const std::function<void()>& show)
    {
        kvx::XServer& x = *kvx::Current();
        x.PauseWindowManager(true);
        show();
        const bool shown = kvx::WaitUntil([&] { return pane->isFloating() && pane->isVisible(); });
        if (shown) {
            kvx::ReportFraming(pane, QPoint(0, 0), QMargins());
            kvx::WaitUntil([&] { return pane->geometry().topLeft() == QPoint(0, 0); });
            kvx::RoundTrip();
        }
        x.PauseWindowManager(false);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(Settled());
    }

    // Drags the pane again and again: each time it goes where it was
    // dragged, and the program knows where it is.
    void MovesEachTime(QDockWidget* pane, const char* how)
    {
        EXPECT_EQ(GlobalRect(pane), OnScreen(pane)) << how;
        const QPoint steps[] = {QPoint(120, 60), QPoint(-90, 40), QPoint(60, -70)};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(::testing::Message() << how << ", drag " << i + 1);
            const QRect before = OnScreen(pane);
            ASSERT_NO_FATAL_FAILURE(PressAndMove(pane, steps[i]));
            ASSERT_NO_FATAL_FAILURE(LetGo());
            ASSERT_TRUE(Settled());
            const QRect after = OnScreen(pane);
            EXPECT_TRUE(pane->isFloating());
            EXPECT_EQ(after.topLeft() - before.topLeft(), steps[i])
                << ::testing::PrintToString(before) << " -> " << ::testing::PrintToString(after);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(GlobalRect(pane), after);
        }
    }
    void DoubleClickTitle(QDockWidget* pane)
    {
        kvx::Current()->MoveMouse(TitlePoint(pane));
        kvx::Current()->Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
    }
    void Dock(QDockWidget* pane)
    {
        DoubleClickTitle(pane);
        ASSERT_TRUE(kvx::WaitUntil([&] { return !pane->isFloating(); }));
        ASSERT_TRUE(Settled());
    }
};

TEST_F(FloatingPaneMovesX_1366x768, AFloatingPaneMovesByItsTitleEveryTime)
{
    WriteProfileInt("Settings", "DeviceType", 0);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    Start();
    ASSERT_TRUE(Settled());
    for (UINT id : {ID_PANE_PACK1, ID_PANE_CURSOR}) {
        QDockWidget* pane = Pane(id);
        SCOPED_TRACE(pane->windowTitle().toStdString());
        ASSERT_TRUE(pane->isVisible() && !pane->isFloating());

        // Floated by a double click on its title, where it stood.
        DoubleClickTitle(pane);
        ASSERT_TRUE(kvx::WaitUntil([&] { return pane->isFloating() && pane->isVisible(); }));
        ASSERT_TRUE(Settled());
        MovesEachTime(pane, "floated by a double click");
        ASSERT_NO_FATAL_FAILURE(Dock(pane));

        // Dragged out of its place onto the documents, clear of the guides,
        // and let go there while the window manager is held.
        const QRect central = GlobalRect(window->centralWidget());
        const QPoint onDocuments = central.topLeft() + QPoint(central.width() / 4, 40);
        ASSERT_NO_FATAL_FAILURE(PressAndMove(pane, onDocuments - TitlePoint(pane)));
        FramedWhileHeld(pane, [&] { LetGo(); });
        kvx::Current()->Screenshot(QString("corvane-pane-dragged-out-%1").arg(id));
        MovesEachTime(pane, "dragged out of its place, framed late");
        ASSERT_NO_FATAL_FAILURE(Dock(pane));
    }
}

} // namespace
