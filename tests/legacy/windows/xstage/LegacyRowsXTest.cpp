// TessarinFull's small windows in rows on a monitor that is unplugged, the
// Cells dialog and a floating tool bar among them: they come onto the laptop
// without covering each other; started on the laptop, a small window that
// has to be fitted keeps off the menu titles.
#include "LegacyAppWindowsFixture.h"
#include "LegacyInfoWindows.h"
#include "LegacyOnlineWindows.h"
#include "XMonitors.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace legacytest;

namespace legacy_rows {

QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Drags a tool bar out by its handle along `path`; true once the bar
// floats.
bool DragOut(QToolBar* bar, const QPoint& handle, const std::vector<QPoint>& path)
{
    return kvx::Drag(handle, path) && kvx::WaitUntil([&] { return bar->isFloating() && bar->isVisible(); });
}

std::string Name(const QWidget* w)
{
    return w->windowTitle().isEmpty() ? w->objectName().toStdString() : w->windowTitle().toStdString();
}

class LegacyRowsX_3286x1080 : public LegacyAppWindowsTest {
protected:
    // The pack windows, Cursor Info and Online Data at `places` (ini
    // rectangles: Akku1 to Akku3, then the cursor and online windows), shown
    // on `monitors`, the main window on the laptop; the big monitor
    // unplugged (`busy`: on a busy machine). Their frames before and after.
    void Unplugging(const char* what, const std::vector<kvx::XMonitor>& monitors, const kvx::XMonitor& left,
                    const std::vector<QRect>& places, bool busy, std::vector<QRect>& before, std::vector<QRect>& after);
};

void LegacyRowsX_3286x1080::Unplugging(const char* what, const std::vector<kvx::XMonitor>& monitors,
                                       const kvx::XMonitor& left, const std::vector<QRect>& places, bool busy,
                                       std::vector<QRect>& before, std::vector<QRect>& after)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, monitors, "LAPTOP"));
    const auto text = [](const QRect& r) {
        return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    QPoint main;
    for (const kvx::XMonitor& m : monitors)
        if (m.name == "LAPTOP")
            main = m.rect.topLeft() + QPoint(60, 20);
    Start("App=" + std::to_string(main.x()) + " " + std::to_string(main.y()) + " 900 600\ncursrinfshow=1\nonlnclnwshow=1\n"
          "[AkkuInfo]\nAkku1 Info=" + text(places[0]) + "\nAkku2 Info=" + text(places[1]) + "\nAkku3 Info="
          + text(places[2]) + "\n[CursorWindow]\nCursrinf=" + text(places[3]) + "\n[OnlineWindow]\nOnlnClnW="
          + text(places[4]) + "\n");
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone(); }));
    for (UINT id : {11881, 11882, 11883})
        Run(id);
    const std::vector<QWidget*> windows{Windows().PackFrame(0), Windows().PackFrame(1), Windows().PackFrame(2),
                                        Windows().CursorFrame(), Windows().OnlineFrame()};
    for (QWidget* w : windows)
        ASSERT_TRUE(w && kvx::WaitUntilPlaced(w)) << (w ? Name(w) : "a window not made");
    const auto frames = [&] {
        std::vector<QRect> r;
        for (QWidget* w : windows)
            r.push_back(x.FrameRect(w->winId()));
        return r;
    };
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    before = frames();
    for (std::size_t i = 0; i < before.size(); ++i)
        for (std::size_t j = i + 1; j < before.size(); ++j)
            ASSERT_FALSE(before[i].intersects(before[j])) << Name(windows[i]) << " over " << Name(windows[j]);
    x.Screenshot(QString("legacy-rows-%1-before").arg(what));

    ASSERT_TRUE(busy ? kvx::UnplugWhileBusy(x, "BIG", left) : kvx::Unplug(x, "BIG", left));
    const auto settled = [&] {
        const std::vector<QRect> now = frames();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!Area().contains(now[i]))
                return false;
            for (std::size_t j = i + 1; j < now.size(); ++j)
                if (now[i].intersects(now[j]))
                    return false;
        }
        return true;
    };
    kvx::WaitUntil(settled);
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    x.Screenshot(QString("legacy-rows-%1-after").arg(what));
    after = frames();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(Area().contains(after[i])) << Name(windows[i]) << " " << ::testing::PrintToString(after[i]);
        for (std::size_t j = i + 1; j < after.size(); ++j)
            EXPECT_FALSE(after[i].intersects(after[j]))
                << Name(windows[i]) << " over " << Name(windows[j]) << ": " << ::testing::PrintToString(after[i])
                << " " << ::testing::PrintToString(after[j]);
    }
    ASSERT_TRUE(Frame().Close());
    app.reset();
}

// The pack windows in a row with the tool bar dragged out beside them;
// Cursor Info and Online Data below the short ones, beside the tall one, the
// Cells dialog moved beside Online Data. After the unplug nothing covers
// what it did not cover before, and all stand as they stood to each other.
TEST_F(LegacyRowsX_3286x1080, SmallWindowsCellsAndABarOnAnUnpluggedMonitorComeOntoTheLaptopWithoutCoveringEachOther)
{
    kvx::XServer& x = *kvx::Current();
    const kvx::XMonitor laptop{"LAPTOP", QRect(0, 0, 1366, 768)};
    ASSERT_TRUE(kvx::SetMonitors(x, {laptop, {"RIGHT", QRect(1366, 0, 1920, 1080)}}, laptop.name));
    Start("App=100 20 900 600\ncursrinfshow=1\nonlnclnwshow=1\nCellInfoShow=1\n"
          "[AkkuInfo]\nAkku1 Info=1700 40 160 540\nAkku2 Info=1870 40 160 240\nAkku3 Info=2040 40 160 240\n"
          "[CursorWindow]\nCursrinf=1870 300 160 300\n[OnlineWindow]\nOnlnClnW=2040 300 400 175\n");
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone(); }));
    for (UINT id : {11881, 11882, 11883})
        Run(id);
    std::vector<QWidget*> windows{Windows().PackFrame(0), Windows().PackFrame(1), Windows().PackFrame(2),
                                  Windows().CursorFrame(),  Windows().OnlineFrame(),  Windows().CellDialog()};
    for (QWidget* w : windows)
        ASSERT_TRUE(w && kvx::WaitUntilPlaced(w)) << (w ? Name(w) : "a window not made");
    // The user puts the Cells dialog beside Online Data.
    QWidget* cells = windows[5];
    const QRect online = kvx::FrameOf(windows[4]);
    x.Tool("xdotool", {"windowmove", QString::number(cells->winId()), QString::number(online.right() + 20),
                       QString::number(online.top() + 20)});
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvx::FrameOf(cells).left() > online.right(); }))
        << ::testing::PrintToString(kvx::FrameOf(cells));

    // The tool bar dragged out by its handle, beside Akku3.
    QToolBar* bar = Frame().GetToolBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const QPoint handle = bar->mapToGlobal(QPoint(4, bar->height() / 2));
    ASSERT_TRUE(DragOut(bar, handle,
                        {handle + QPoint(10, 10), handle + QPoint(20, 20), QPoint(1500, 200), QPoint(2200, 80),
                         QPoint(2240, 70)}));
    windows.push_back(bar);
    const auto frames = [&] {
        std::vector<QRect> r;
        for (QWidget* w : windows)
            r.push_back(x.FrameRect(w->winId()));
        return r;
    };
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    const std::vector<QRect> before = frames();
    for (std::size_t i = 0; i < before.size(); ++i)
        for (std::size_t j = i + 1; j < before.size(); ++j)
            ASSERT_FALSE(before[i].intersects(before[j])) << Name(windows[i]) << " over " << Name(windows[j]);
    x.Screenshot("legacy-rows-before");

    ASSERT_TRUE(kvx::Unplug(x, "RIGHT", laptop));
    const auto settled = [&] {
        const std::vector<QRect> now = frames();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!Area().contains(now[i]))
                return false;
            for (std::size_t j = i + 1; j < now.size(); ++j)
                if (now[i].intersects(now[j]))
                    return false;
        }
        return true;
    };
    kvx::WaitUntil(settled);
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    x.Screenshot("legacy-rows-after");
    const std::vector<QRect> after = frames();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(Area().contains(after[i])) << Name(windows[i]) << " " << ::testing::PrintToString(after[i]);
        for (std::size_t j = i + 1; j < after.size(); ++j)
            EXPECT_FALSE(after[i].intersects(after[j]))
                << Name(windows[i]) << " over " << Name(windows[j]) << ": " << ::testing::PrintToString(after[i])
                << " " << ::testing::PrintToString(after[j]);
        // The laptop has room for them as they stood.
        EXPECT_EQ(after[i].topLeft() - after[0].topLeft(), before[i].topLeft() - before[0].topLeft())
            << Name(windows[i]) << " where it stood beside " << Name(windows[0]);
    }
    ASSERT_TRUE(Frame().Close());
    app.reset();
}

// Two rows taller than the laptop: the pack windows, and below the short
// ones Cursor Info, taller than the room the laptop has under them, with
// Online Data beside it. The lower row goes beside the upper one, at its top, each row
// as it stood, nothing over anything.
TEST_F(LegacyRowsX_3286x1080, TwoRowsTallerThanTheLaptopComeSideBySide)
{
    const kvx::XMonitor laptop{"LAPTOP", QRect(0, 0, 1366, 768)};
    std::vector<QRect> before, after;
    ASSERT_NO_FATAL_FAILURE(Unplugging("tall", {laptop, {"BIG", QRect(1366, 0, 1920, 1080)}}, laptop,
                                       {QRect(1700, 40, 160, 540), QRect(1870, 40, 160, 240), QRect(2040, 40, 160, 240),
                                        QRect(1870, 300, 160, 560), QRect(2040, 300, 400, 175)},
                                       false, before, after));
    ASSERT_GT(before[1].height() + before[3].height(), Area().height()) << "Akku2 and Cursor Info alone are taller";
    for (const std::vector<std::size_t>& row : {std::vector<std::size_t>{0, 1, 2}, std::vector<std::size_t>{3, 4}})
        for (std::size_t i : row)
            EXPECT_EQ(after[i].topLeft() - after[row[0]].topLeft(), before[i].topLeft() - before[row[0]].topLeft())
                << i << " beside " << row[0] << " as it stood";
    EXPECT_EQ(after[3].top(), after[0].top()) << "the lower row beside the upper one, at its top";
}

// The big monitor at the origin, the laptop right of it: the window
// manager pulls the windows onto the laptop for a moment while the laptop
// moves to the origin, and the program, busy, learns of it all at once.
// Cursor Info does not come over Akku1's title bar and rows: the laptop
// has room for all as they stood.
TEST_F(LegacyRowsX_3286x1080, WithTheBigMonitorAtTheOriginCursorInfoKeepsOffAkku1)
{
    std::vector<QRect> before, after;
    ASSERT_NO_FATAL_FAILURE(Unplugging("origin", {{"BIG", QRect(0, 0, 1920, 1080)}, {"LAPTOP", QRect(1920, 0, 1366, 768)}},
                                       {"LAPTOP", QRect(0, 0, 1366, 768)},
                                       {QRect(1400, 40, 160, 540), QRect(1570, 40, 160, 240), QRect(1740, 40, 160, 240),
                                        QRect(1570, 300, 160, 300), QRect(900, 300, 400, 175)},
                                       true, before, after));
    EXPECT_FALSE(after[3].intersects(after[0])) << "Cursor Info over Akku1";
}

class LegacyRowsX_1366x768 : public LegacyAppWindowsTest {};

// Started on the laptop with the places of a larger screen: Akku1 and Akku2
// fit where they were, Akku3 across the old seam has to move, and the
// places of the other small windows leave it room only on the left, where
// the least move would put it over the menu titles.
TEST_F(LegacyRowsX_1366x768, ASmallWindowFittedAtTheStartKeepsOffTheMenus)
{
    kvx::XServer& x = *kvx::Current();
    Start("App=100 20 900 600\ncursrinfshow=1\n"
          "[AkkuInfo]\nAkku1 Info=1000 10 160 540\nAkku2 Info=1165 10 160 240\nAkku3 Info=1330 10 160 240\n"
          "[CursorWindow]\nCursrinf=1165 260 160 440\n[OnlineWindow]\nOnlnClnW=580 10 400 690\n");
    ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone(); }));
    auto* main = qobject_cast<QMainWindow*>(Frame().GetWidget());
    ASSERT_TRUE(main && kvx::WaitUntilPlaced(main));
    for (UINT id : {11881, 11882, 11883})
        Run(id);
    QWidget* packs[] = {Windows().PackFrame(0), Windows().PackFrame(1), Windows().PackFrame(2)};
    for (QWidget* w : packs)
        ASSERT_TRUE(w && kvx::WaitUntilPlaced(w)) << (w ? Name(w) : "a pack window not made");
    x.Screenshot("legacy-fitted-at-start");
    EXPECT_EQ(kvx::FrameOf(packs[0]).topLeft(), QPoint(1000, 10)) << "fits where it was";
    EXPECT_EQ(kvx::FrameOf(packs[1]).topLeft(), QPoint(1165, 10)) << "fits where it was";
    const QRect akku3 = kvx::FrameOf(packs[2]);
    EXPECT_TRUE(Area().contains(akku3)) << ::testing::PrintToString(akku3);
    QMenuBar* menu = main->menuBar();
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QRect r = menu->actionGeometry(a);
        const QRect title(menu->mapToGlobal(r.topLeft()), r.size());
        EXPECT_FALSE(akku3.intersects(title)) << ::testing::PrintToString(akku3) << " over "
                                              << a->text().toStdString() << " at " << ::testing::PrintToString(title);
    }
    for (QWidget* w : {packs[0], packs[1], static_cast<QWidget*>(Windows().CursorFrame())})
        EXPECT_FALSE(akku3.intersects(kvx::FrameOf(w))) << "over " << Name(w);
    EXPECT_FALSE(akku3.intersects(QRect(580, 10, 400, 690))) << "over the place of Online Data";
    ASSERT_TRUE(Frame().Close());
    app.reset();
}

} // namespace legacy_rows
