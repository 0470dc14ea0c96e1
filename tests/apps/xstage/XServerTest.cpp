// The X stage's own ground: a real window manager frames, places and focuses
// the test's windows, and the keys a test sends arrive as a user's would.
#include "XSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(XServerGround, WindowsAreFramedAndTheTaskBarIsKeptFree)
{
    kvx::XServer* x = kvx::Current();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    // The work area is the whole 1600 by 1000 screen with kTaskBarHeight taken off its bottom
    // edge, so it still starts at the top left corner.
    EXPECT_EQ(x->WorkArea(), QRect(0, 0, 1600, 1000 - kvx::kTaskBarHeight));
    // Qt learns of the reserved strip only after the window manager reports it, so the test waits
    // for the available height to drop below 1000 before comparing the two.
    ASSERT_TRUE(kvx::WaitUntil([] { return QGuiApplication::primaryScreen()->availableGeometry().height() < 1000; }));
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), x->WorkArea());

    QWidget w;
    w.setWindowTitle("Ground");
    auto* layout = new QVBoxLayout(&w);
    auto* edit = new QLineEdit(&w);
    layout->addWidget(edit);
    w.resize(400, 200);
    w.show();
    // The window manager frames and activates the window some time after show() returns, so both
    // conditions are polled instead of checked at once.
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvx::IsFramed(&w) && w.isActiveWindow(); }));
    EXPECT_GT(w.geometry().top(), w.frameGeometry().top()) << "a title bar above the client area";

    edit->setFocus();
    kvx::SendKeys("a b shift+c");
    // The keys travel through the X server before they reach the line edit, so the test waits for
    // the text. If the wait fails, the message shows what did arrive.
    ASSERT_TRUE(kvx::WaitUntil([&] { return edit->text() == "abC"; })) << edit->text().toStdString();

    const quint64 id = x->ActiveWindow();
    EXPECT_EQ(x->Title(id), "Ground");
    EXPECT_EQ(x->ClientRect(id), w.geometry());
    EXPECT_EQ(x->FrameRect(id), w.frameGeometry());
    EXPECT_FALSE(x->Screenshot("xserver-ground").isEmpty());
}

// The suffix on this suite's name is what the test expects to decide the screen size: 1366 by 768
// here, not 1600 by 1000.
TEST(XServerGround_1366x768, ASuiteNamedForASizeGetsThatScreen)
{
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
}

} // namespace
