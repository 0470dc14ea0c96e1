// Tessarin while a monitor is unplugged: its dialogs, its main window and a
// message box open at the moment come onto the screen that is left, whole,
// the dialogs side by side as they were; a dialog hidden then comes onto it
// when its command shows it; the places the user chose stay stored.
#include "AkkuInfoDlg.h"
#include "OnlineDlg.h"
#include "ShellCommandIds.h"
#include "TessarinXFixture.h"
#include "WindowPlacement.h"
#include "XMonitors.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

using kv::placement::FormatRectText;
using kv::placement::ParseRectText;

struct Layout {
    const char* what;
    std::vector<kvx::XMonitor> monitors;
    QString gone;
    kvx::XMonitor left; // the monitor left, where it is after the unplug
    QPoint origin;      // where the windows stand: on the monitor that goes
};

class TessarinMonitorsX_3286x1080 : public kvtest::TessarinX {
protected:
    void Unplugging(const Layout& layout);
};

QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void TessarinMonitorsX_3286x1080::Unplugging(const Layout& layout)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, layout.monitors, layout.left.name));
    const QPoint o = layout.origin;
    // Pack1 and Pack2 side by side, Online Data beside them, the main window
    // behind; Pack3 shown and hidden again before the unplug.
    const char* const sections[] = {"Pack1 Info", "Pack2 Info", "Online Info", "Pack3 Info"};
    const QRect places[] = {QRect(o + QPoint(20, 40), QSize(150, 600)), QRect(o + QPoint(190, 40), QSize(150, 400)),
                            QRect(o + QPoint(380, 300), QSize(400, 175)), QRect(o + QPoint(800, 40), QSize(150, 400))};
    for (int i = 0; i < 4; ++i) {
        WriteProfileString(sections[i], "Rect", FormatRectText(places[i]));
        WriteProfileInt(sections[i], "Visible", i < 3 ? 1 : 0);
    }
    WriteProfileString("Window size", "Rect", FormatRectText(QRect(o + QPoint(100, 120), QSize(900, 600))));
    CMainFrame& frame = Start();
    frame.PostMessage(WM_COMMAND, ID_INFO_PACK1 + 2);
    const auto dialogs = [&] {
        return std::vector<QWidget*>{Layer().GetPackDialog(0), Layer().GetPackDialog(1), Layer().GetOnlineDialog(),
                                     Layer().GetPackDialog(2)};
    };
    ASSERT_TRUE(kvx::WaitUntil([&] {
        for (QWidget* d : dialogs())
            if (!kvtest::Framed(d))
                return false;
        return true;
    }));
    // Where the window manager has put them, as the server has them.
    for (QWidget* d : dialogs())
        ASSERT_TRUE(kvx::WaitUntilPlaced(d)) << d->windowTitle().toStdString();
    const QRect pack3Before = Layer().GetPackDialog(2)->geometry();
    Layer().GetPackDialog(2)->hide();

    // A message box over the main window, as the program's questions come.
    auto* owned = new QMessageBox(QMessageBox::Question, "Tessarin", "Close the online data file?",
                                  QMessageBox::Yes | QMessageBox::No, Window());
    std::unique_ptr<QMessageBox> boxGoes(owned);
    QMessageBox& box = *owned;
    box.open();
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvtest::Framed(&box); }));
    box.move(o + QPoint(600, 500));
    std::vector<QWidget*> shown{dialogs()[0], dialogs()[1], dialogs()[2], Window(), &box};
    ASSERT_TRUE(kvx::WaitUntil([&] {
        return box.frameGeometry().topLeft() == o + QPoint(600, 500);
    }));
    const std::vector<QRect> before{shown[0]->geometry(), shown[1]->geometry(), shown[2]->geometry()};
    x.Screenshot(QString("tessarin-monitors-%1-before").arg(layout.what));

    ASSERT_TRUE(kvx::Unplug(x, layout.gone, layout.left));
    // The window manager moves the windows to the screen's edge first, the
    // program then brings them in together: done once all are on the screen
    // and the dialogs stand as they stood to each other.
    const auto settled = [&] {
        for (QWidget* w : shown)
            if (!Area().contains(kvx::FrameOf(w)))
                return false;
        for (int i = 1; i < 3; ++i)
            if (shown[i]->geometry().topLeft() - shown[0]->geometry().topLeft() != before[i].topLeft() - before[0].topLeft())
                return false;
        return true;
    };
    kvx::WaitUntil(settled);
    for (QWidget* w : shown)
        EXPECT_TRUE(kvx::WaitUntilPlaced(w)) << w->windowTitle().toStdString();
    x.Screenshot(QString("tessarin-monitors-%1-after").arg(layout.what));
    for (QWidget* w : shown) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_TRUE(Area().contains(kvx::FrameOf(w))) << ::testing::PrintToString(kvx::FrameOf(w));
        EXPECT_TRUE(box.isVisible());
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) {
                EXPECT_FALSE(kvx::FrameOf(shown[i]).intersects(kvx::FrameOf(shown[j]))) << i << " over " << j;
                EXPECT_EQ(shown[j]->geometry().topLeft() - shown[i]->geometry().topLeft(),
                          before[j].topLeft() - before[i].topLeft())
                    << "side by side as they were: " << ::testing::PrintToString(before[i]) << " "
                    << ::testing::PrintToString(before[j]) << " now " << ::testing::PrintToString(shown[i]->geometry())
                    << " " << ::testing::PrintToString(shown[j]->geometry());
            }
    EXPECT_EQ(shown[0]->size(), before[0].size());

    // Pack3, hidden at the unplug, comes onto the screen when shown again.
    frame.PostMessage(WM_COMMAND, ID_INFO_PACK1 + 2);
    QWidget* pack3 = dialogs()[3];
    // Shown again, a window may learn its frame late: the window manager's.
    ASSERT_TRUE(kvx::WaitUntil([&] { return pack3->isVisible() && Area().contains(x.FrameRect(pack3->winId())); }))
        << ::testing::PrintToString(x.FrameRect(pack3->winId()));
    x.Screenshot(QString("tessarin-monitors-%1-pack3").arg(layout.what));

    // The monitor plugged in again beside the one left moves nothing.
    shown.push_back(pack3);
    const bool leftStays = std::any_of(layout.monitors.begin(), layout.monitors.end(), [&](const kvx::XMonitor& m) {
        return m.name == layout.left.name && m.rect == layout.left.rect;
    });
    const auto frames = [&] {
        std::vector<QRect> r;
        for (QWidget* w : shown)
            r.push_back(kvx::FrameOf(w));
        return r;
    };
    if (leftStays) {
        const std::vector<QRect> unplugged = frames();
        ASSERT_TRUE(kvx::Replug(x, layout.monitors, layout.left.name));
        ASSERT_TRUE(kvx::WaitUntilStill(frames));
        EXPECT_EQ(frames(), unplugged);
        x.Screenshot(QString("tessarin-monitors-%1-replugged").arg(layout.what));
    }

    box.done(QMessageBox::No);
    boxGoes.reset();
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    // Nobody moved them: the places on the monitor that went stay stored.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ParseRectText(GetProfileString(sections[i], "Rect")), i < 3 ? before[i] : pack3Before) << sections[i];
}

TEST_F(TessarinMonitorsX_3286x1080, WindowsOnTheMonitorRightOfTheLaptopComeOntoTheLaptop)
{
    Unplugging({"right",
                {{"LAPTOP", QRect(0, 0, 1366, 768)}, {"RIGHT", QRect(1366, 0, 1920, 1080)}},
                "RIGHT",
                {"LAPTOP", QRect(0, 0, 1366, 768)},
                QPoint(1700, 0)});
}

TEST_F(TessarinMonitorsX_3286x1080, WindowsOnTheLaptopComeAlongWhenTheMonitorAtTheOriginGoes)
{
    Unplugging({"origin",
                {{"BIG", QRect(0, 0, 1920, 1080)}, {"LAPTOP", QRect(1920, 0, 1366, 768)}},
                "BIG",
                {"LAPTOP", QRect(0, 0, 1366, 768)},
                QPoint(1940, 0)});
}

// A place the user chooses after the unplug is the one stored.
TEST_F(TessarinMonitorsX_3286x1080, APlaceTheUserChoosesAfterTheUnplugIsStored)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, {{"LAPTOP", QRect(0, 0, 1366, 768)}, {"RIGHT", QRect(1366, 0, 1920, 1080)}},
                                 "LAPTOP"));
    WriteProfileString("Pack1 Info", "Rect", FormatRectText(QRect(2000, 40, 150, 600)));
    WriteProfileInt("Pack1 Info", "Visible", 1);
    Start();
    QWidget* pack1 = Layer().GetPackDialog(0);
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvtest::Framed(pack1); }));
    ASSERT_TRUE(kvx::Unplug(x, "RIGHT", {"LAPTOP", QRect(0, 0, 1366, 768)}));
    ASSERT_TRUE(kvx::WaitUntil([&] { return Area().contains(pack1->frameGeometry()); }));
    const QRect brought = pack1->geometry();
    x.Tool("xdotool", {"windowmove", QString::number(pack1->winId()), "300", "100"});
    ASSERT_TRUE(kvx::WaitUntil([&] { return pack1->geometry() != brought; }));
    const QRect chosen = pack1->geometry();
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    EXPECT_EQ(ParseRectText(GetProfileString("Pack1 Info", "Rect")), chosen);
}

// The screen made smaller without a monitor unplugged (a change of
// resolution): the dialogs and the main window beyond its new edge come
// onto it, the dialogs side by side as they were, and their places stay
// stored as the user left them.
TEST_F(TessarinMonitorsX_3286x1080, WindowsComeOntoAScreenMadeSmaller)
{
    kvx::XServer& x = *kvx::Current();
    const char* const sections[] = {"Pack1 Info", "Pack2 Info"};
    const QRect places[] = {QRect(2000, 40, 150, 600), QRect(2170, 40, 150, 400)};
    for (int i = 0; i < 2; ++i) {
        WriteProfileString(sections[i], "Rect", FormatRectText(places[i]));
        WriteProfileInt(sections[i], "Visible", 1);
    }
    WriteProfileString("Window size", "Rect", FormatRectText(QRect(1800, 120, 900, 600)));
    Start();
    QWidget* const shown[] = {Layer().GetPackDialog(0), Layer().GetPackDialog(1), Window()};
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvtest::Framed(shown[0]) && kvtest::Framed(shown[1]); }));
    const QRect before[] = {shown[0]->geometry(), shown[1]->geometry()};

    ASSERT_TRUE(kvx::ResizeScreen(x, QSize(1366, 768)));
    const auto onScreen = [&] {
        return std::all_of(std::begin(shown), std::end(shown),
                           [](QWidget* w) { return Area().contains(w->frameGeometry()); });
    };
    kvx::WaitUntil(onScreen);
    x.Screenshot("tessarin-screen-made-smaller");
    for (QWidget* w : shown)
        EXPECT_TRUE(Area().contains(w->frameGeometry()))
            << w->windowTitle().toStdString() << " " << ::testing::PrintToString(w->frameGeometry());
    EXPECT_EQ(shown[1]->geometry().topLeft() - shown[0]->geometry().topLeft(), before[1].topLeft() - before[0].topLeft())
        << "side by side as they were";
    EXPECT_FALSE(shown[0]->frameGeometry().intersects(shown[1]->frameGeometry()));
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ParseRectText(GetProfileString(sections[i], "Rect")), before[i]) << sections[i];
}

// Tessarin as a program of its own on two monitors, the right one at the
// scale the test gives it.
const kvx::XMonitor Laptop{"LAPTOP", QRect(0, 0, 1366, 768)};
const kvx::XMonitor Right{"RIGHT", QRect(1366, 0, 1920, 1080)};

// A double click on the window manager's title bar of a window.
void DoubleClickTitle(const kvx::XServer& x, quint64 window)
{
    const QRect frame = x.FrameRect(window), client = x.ClientRect(window);
    x.MoveMouse(QPoint(frame.center().x(), frame.top() + (client.top() - frame.top()) / 2));
    x.Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
}

// Closed maximised on the right monitor with a normal place whose client
// area fills that monitor (its title bar above it), started again and
// restored: the title bar comes onto the monitor, at either scale.
TEST(TessarinScalesX_3286x1080, AWindowStartedMaximisedIsRestoredWithItsTitleBarOnTheScreen)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, {Laptop, Right}, Laptop.name));
    const struct {
        const char* scales;
        const char* rect; // the normal place, in the program's pixels
    } cases[] = {{"1;1", "1366 0000 3286 1080"}, {"1;2", "1366 0000 2326 0540"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scales);
        kvtest::TessarinProgram program(x, QString("scales-%1").arg(QString(c.scales).right(1)),
                                        {QString("QT_SCREEN_SCALE_FACTORS=") + c.scales});
        program.WriteProfile(QByteArray("[Window size]\nRect=sz:") + c.rect + "\nicon=dword:00000000\nmax=dword:00000001\n");
        const quint64 window = program.Start();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(kvx::WaitUntil([&] { return x.IsMaximized(window) && Right.rect.contains(x.ClientRect(window)); }));
        DoubleClickTitle(x, window);
        ASSERT_TRUE(kvx::WaitUntil([&] { return !x.IsMaximized(window); }));
        kvx::WaitUntil([&] { return Right.rect.contains(x.FrameRect(window)); });
        x.Screenshot(QString("tessarin-restored-at-scale-%1").arg(QString(c.scales).right(1)));
        EXPECT_TRUE(Right.rect.contains(x.FrameRect(window))) << ::testing::PrintToString(x.FrameRect(window));
        ASSERT_TRUE(program.Close());
    }
}

// Moved onto the monitor of twice the scale, the main window gets twice the
// pixels, the size it has there at that scale, and back on the laptop the
// pixels it had.
TEST(TessarinScalesX_3286x1080, AWindowMovedOntoAMonitorOfAnotherScaleKeepsItsSizeAtThatScale)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, {Laptop, Right}, Laptop.name));
    kvtest::TessarinProgram program(x, "moved-scale", {"QT_SCREEN_SCALE_FACTORS=1;2"});
    program.WriteProfile("[Window size]\nRect=sz:0100 0100 0800 0600\nicon=dword:00000000\nmax=dword:00000000\n");
    const quint64 window = program.Start();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(kvx::WaitUntil([&] { return x.ClientRect(window) == QRect(100, 100, 700, 500); }))
        << ::testing::PrintToString(x.ClientRect(window));
    x.Tool("xdotool", {"windowmove", QString::number(window), "1500", "60"});
    EXPECT_TRUE(kvx::WaitUntil([&] {
        return Right.rect.contains(x.ClientRect(window)) && x.ClientRect(window).size() == QSize(1400, 1000);
    })) << ::testing::PrintToString(x.ClientRect(window));
    x.Screenshot("tessarin-moved-onto-scale-2");
    x.Tool("xdotool", {"windowmove", QString::number(window), "200", "100"});
    EXPECT_TRUE(kvx::WaitUntil([&] {
        return Laptop.rect.contains(x.ClientRect(window)) && x.ClientRect(window).size() == QSize(700, 500);
    })) << ::testing::PrintToString(x.ClientRect(window));
    ASSERT_TRUE(program.Close());
}

} // namespace
