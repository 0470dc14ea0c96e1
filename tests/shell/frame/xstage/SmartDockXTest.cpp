// A pane dragged by its title over a maximised frame and let go on a guide:
// on every side guide and every arm of the cross over the documents, the
// pane lands where the preview showed it, and the frame stays maximised and
// on the screen.
#include "CorvaneXFixture.h"
#include <functional>

namespace {

using kvtest::Available;
using kvtest::CorvaneX;
using kvtest::GlobalRect;

class SmartDockMaximised : public CorvaneX {
protected:
    void SetUp() override
    {
        CorvaneX::SetUp();
        Start();
        DoubleClickFrameTitle();
        ASSERT_TRUE(kvx::WaitUntil([&] { return window->isMaximized(); }));
        ASSERT_TRUE(Settled());
        firstLayout = window->saveState();
    }

    // Drags the pane by its title, as a hand does, to where `target` points
    // once the guides show, and lets go there; the preview just before is kept.
    void DragTo(QDockWidget* pane, const std::function<QPoint()>& target, QRect* preview)
    {
        kvx::XServer& x = *kvx::Current();
        QPoint at = TitlePoint(pane);
        x.MoveMouse(at);
        x.ButtonDown();
        // Each move reaches the program before the next, as a hand's do.
        for (int i = 0; i < 12 && !Docking().IsDragging(); ++i) {
            at += QPoint(-15, 12);
            x.MoveMouse(at);
            ASSERT_TRUE(kvx::RoundTrip());
        }
        ASSERT_TRUE(kvx::WaitUntil([&] { return Docking().IsDragging(); }));
        const QPoint to = target();
        for (int i = 1; i <= 6; ++i) {
            x.MoveMouse(at + (to - at) * i / 6);
            ASSERT_TRUE(kvx::RoundTrip());
        }
        ASSERT_TRUE(kvx::WaitUntil([&] { return !Docking().PreviewRect().isEmpty(); }));
        ASSERT_TRUE(kvx::WaitUntilStill([&] { return Docking().PreviewRect(); }));
        *preview = Docking().PreviewRect();
        x.ButtonUp();
        ASSERT_TRUE(kvx::WaitUntil([&] { return !Docking().IsDragging() && !pane->isFloating(); }));
        ASSERT_TRUE(Settled());
    }
    QPoint GuideCentre(Qt::DockWidgetArea side) const { return Docking().SideGuide(side)->geometry().center(); }
    // The cross over the documents, then one of its arms.
    std::function<QPoint()> CrossArm(Qt::DockWidgetArea arm)
    {
        return [this, arm] {
            kvx::Current()->MoveMouse(kvtest::GlobalCentre(window->centralWidget()));
            EXPECT_TRUE(kvx::WaitUntil([&] { return Docking().CrossGuide()->isVisible(); }));
            EXPECT_EQ(Docking().CrossTarget(), nullptr) << "over the documents";
            const QRect cross = Docking().CrossGuide()->geometry();
            switch (arm) {
            case Qt::LeftDockWidgetArea: return QPoint(cross.left() + 16, cross.center().y());
            case Qt::RightDockWidgetArea: return QPoint(cross.right() - 16, cross.center().y());
            case Qt::TopDockWidgetArea: return QPoint(cross.center().x(), cross.top() + 16);
            default: return QPoint(cross.center().x(), cross.bottom() - 16);
            }
        };
    }

    void DropEverywhere(const QString& screen);

    QByteArray firstLayout;
};

class SmartDockMaximised_1366x768 : public SmartDockMaximised {};

struct Drop {
    Qt::DockWidgetArea side;
    bool cross;         // the cross's arm over the documents, else the side guide
    UINT dragged;
    UINT closedFirst;   // a pane closed before, leaving its side empty (0: none)
    const char* name;
};

const Drop drops[] = {
    {Qt::LeftDockWidgetArea, false, ID_PANE_CURSOR, 0, "guide-left"},
    {Qt::RightDockWidgetArea, false, ID_PANE_PACK1, ID_PANE_CURSOR, "guide-right-empty"},
    {Qt::TopDockWidgetArea, false, ID_PANE_CURSOR, 0, "guide-top-empty"},
    {Qt::BottomDockWidgetArea, false, ID_PANE_CURSOR, 0, "guide-bottom"},
    {Qt::LeftDockWidgetArea, true, ID_PANE_CURSOR, 0, "cross-left"},
    {Qt::RightDockWidgetArea, true, ID_PANE_PACK1, 0, "cross-right"},
    {Qt::TopDockWidgetArea, true, ID_PANE_CURSOR, 0, "cross-top"},
    {Qt::BottomDockWidgetArea, true, ID_PANE_CURSOR, 0, "cross-bottom"},
};

void SmartDockMaximised::DropEverywhere(const QString& screen)
{
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.name);
        window->restoreState(firstLayout);
        if (d.closedFirst)
            Pane(d.closedFirst)->close();
        ASSERT_TRUE(Settled());
        QDockWidget* pane = Pane(d.dragged);
        QRect preview;
        DragTo(pane, d.cross ? CrossArm(d.side) : [&] { return GuideCentre(d.side); }, &preview);
        ASSERT_FALSE(HasFatalFailure());
        kvx::Current()->Screenshot(QString("smartdock-maximised-%1-%2").arg(screen, d.name));
        EXPECT_EQ(window->dockWidgetArea(pane), d.side);
        EXPECT_TRUE(MaximisedOnScreen());
        EXPECT_TRUE(Available().contains(FrameOnScreen())) << ::testing::PrintToString(FrameOnScreen());
        const QRect landed = GlobalRect(pane);
        // The window's separators may take a pixel or two.
        const int slack = 3;
        EXPECT_LE(std::abs(landed.left() - preview.left()), slack) << ::testing::PrintToString(landed) << " "
                                                                    << ::testing::PrintToString(preview);
        EXPECT_LE(std::abs(landed.top() - preview.top()), slack);
        EXPECT_LE(std::abs(landed.right() - preview.right()), slack);
        EXPECT_LE(std::abs(landed.bottom() - preview.bottom()), slack);
        EXPECT_TRUE(GlobalRect(window).contains(landed)) << ::testing::PrintToString(GlobalRect(window)) << " " << ::testing::PrintToString(landed);
    }
}

TEST_F(SmartDockMaximised, EveryDropLandsWhereThePreviewShowedAndTheFrameStaysMaximised)
{
    DropEverywhere("1600x1000");
}

TEST_F(SmartDockMaximised_1366x768, EveryDropLandsWhereThePreviewShowedAndTheFrameStaysMaximised)
{
    DropEverywhere("1366x768");
}

} // namespace
