// Under a real window manager a window's frame is known only once it is
// framed; what the helpers promise must hold for the frame, not the client.
#include "ScreenFit.h"
#include "XSession.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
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

} // namespace
