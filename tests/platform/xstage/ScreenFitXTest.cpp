// Under a real window manager a window's frame is known only once it is
// framed; what the helpers promise must hold for the frame, not the client.
#include "ScreenFit.h"
#include "XSession.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Framed(const QWidget& w)
{
    return w.isVisible() && w.frameGeometry() != w.geometry();
}

TEST(ScreenFitX_1366x768, AStoredPlaceLargerThanTheScreenComesBackInsideIt)
{
    ASSERT_TRUE(kvx::WaitUntil([] { return Available().height() < 768; }));
    QWidget w;
    w.setWindowTitle("Stored place");
    kv::PlaceFrameOnScreen(&w, QRect(40, 30, 2600, 1430));
    w.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); }));
    // Cut to the area, not smaller, and inside it.
    kvx::WaitUntil([&] { return w.frameGeometry() == Available(); }, 5000);
    EXPECT_EQ(w.frameGeometry(), Available());
    kvx::Current()->Screenshot("screenfit-stored-place-1366x768");
}

TEST(ScreenFitX, APlaceThatFitsStaysWhereItWas)
{
    QWidget w;
    w.setWindowTitle("Fits");
    kv::PlaceFrameOnScreen(&w, QRect(200, 150, 640, 480));
    w.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); }));
    kvx::WaitUntil([&] { return w.frameGeometry() == QRect(200, 150, 640, 480); }, 5000);
    EXPECT_EQ(w.frameGeometry(), QRect(200, 150, 640, 480));
}

// A window whose client area is put at the screen's top edge (or a place
// computed from another window's client area) has its title bar above the
// screen; kept on the screen, its close box stays in reach.
TEST(ScreenFitX, AWindowPlacedByItsClientAreaKeepsItsTitleBarOnTheScreen)
{
    QWidget parent;
    parent.setWindowTitle("Parent");
    kv::PlaceFrameOnScreen(&parent, QRect(0, 0, 300, 120));
    parent.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(parent); }));

    QDialog dialog(&parent);
    dialog.setWindowTitle("Tall dialog");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("A dialog taller than its parent", &dialog));
    kv::KeepFrameOnScreen(&dialog);
    dialog.show();
    dialog.setGeometry(0, 0, 500, 600);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(dialog); }));
    kvx::WaitUntil([&] { return Available().contains(dialog.frameGeometry()); }, 5000);
    EXPECT_TRUE(Available().contains(dialog.frameGeometry())) << ::testing::PrintToString(dialog.frameGeometry());
}

// A window put where it asks to be never moves or resizes once framed, so
// nothing tells it that its title bar lies above the screen: the watch must
// look at the frame once the window manager has put it there.
TEST(ScreenFitX, AWindowShownWhereItAskedHasItsTitleBarPulledOntoTheScreen)
{
    struct Case { QRect client; const char* why; };
    for (const Case& c : {Case{QRect(300, 0, 400, 300), "kept on the screen"},
                          Case{QRect(200, 150, 1200, 1200), "taller than the screen, cut to it"}}) {
        SCOPED_TRACE(c.why);
        QWidget w;
        w.setWindowTitle("At the top edge");
        w.setGeometry(c.client);
        if (Available().contains(c.client))
            kv::KeepFrameOnScreen(&w);
        else
            kv::PlaceFrameOnScreen(&w, kv::FitIntoArea(c.client.marginsAdded(kv::ExpectedFrameMargins(&w)), Available()));
        w.show();
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); }));
        kvx::WaitUntil([&] { return Available().contains(w.frameGeometry()); }, 5000);
        EXPECT_TRUE(Available().contains(w.frameGeometry())) << ::testing::PrintToString(w.frameGeometry());
    }
}

// While the window manager takes a window into its frame, Qt reports it for
// a moment at the frame's corner, the screen's origin, with the frame's
// margins already: a watch that took that for the framed window pulled it
// "onto the screen" there, and a dialog of a row shown at start came up at
// the screen's top left corner instead of in the row. Here the window
// manager is held in the middle of it, as a busy machine holds it.
TEST(ScreenFitX, AWindowReportedAtTheFramesCornerWhileBeingFramedStaysWhereItAsked)
{
    kvx::XServer& x = *kvx::Current();
    QWidget owner;
    owner.setWindowTitle("Owner");
    kv::PlaceFrameOnScreen(&owner, QRect(0, 0, 900, 600));
    owner.show();
    ASSERT_TRUE(kvx::WaitUntilPlaced(&owner));

    QDialog dialog(&owner);
    dialog.setWindowTitle("Pack");
    const QRect asked(620, 140, 160, 300);
    dialog.setGeometry(asked);
    kv::KeepFrameOnScreen(&dialog);
    // Qt's report of the window at the corner.
    struct Reports : QObject {
        bool atCorner = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Move && static_cast<QWidget*>(watched)->geometry().topLeft() == QPoint(0, 0))
                atCorner = true;
            return false;
        }
    } reports;
    dialog.installEventFilter(&reports);
    x.PauseWindowManager(true);
    dialog.show();
    const QMargins margins = owner.windowHandle()->frameMargins();
    kvx::ReportFraming(&dialog, QPoint(0, 0), margins);
    const bool reported = kvx::WaitUntil([&] { return reports.atCorner; });
    // Whatever the program asks for meanwhile waits for the window manager.
    kvx::RoundTrip();
    x.PauseWindowManager(false);
    ASSERT_TRUE(reported) << "the report at the frame's corner did not come";
    ASSERT_TRUE(kvx::WaitUntilPlaced(&dialog));
    x.Screenshot("screenfit-framed-at-the-corner");
    EXPECT_EQ(dialog.geometry(), asked);
    EXPECT_EQ(x.ClientRect(dialog.winId()), asked);
}

} // namespace
