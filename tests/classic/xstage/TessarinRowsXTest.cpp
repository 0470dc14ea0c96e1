// Tessarin's small windows arranged in rows: after a monitor is unplugged
// they come onto the laptop without one row pushed onto the other, a
// floating tool bar among them; started on the laptop, a dialog that has to
// be fitted keeps off the menu titles.
#include "AkkuInfoDlg.h"
#include "ClassicBars.h"
#include "ClassicCommandIds.h"
#include "CrsInfoDlg.h"
#include "OnlineDlg.h"
#include "TessarinXFixture.h"
#include "WindowPlacement.h"
#include "XMonitors.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <string>
#include <vector>

namespace tessarin_rows {

using kv::placement::FormatRectText;
using kv::placement::ParseRectText;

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

// The pairs of `before` that did not overlap and do in `after`.
std::vector<std::string> NewOverlaps(const std::vector<QWidget*>& windows, const std::vector<QRect>& before,
                                     const std::vector<QRect>& after)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < windows.size(); ++i)
        for (std::size_t j = i + 1; j < windows.size(); ++j)
            if (!before[i].intersects(before[j]) && after[i].intersects(after[j]))
                found.push_back(Name(windows[i]) + " over " + Name(windows[j]) + ": "
                                + ::testing::PrintToString(after[i]) + " " + ::testing::PrintToString(after[j]));
    return found;
}

// A dialog's stored place (its client area).
struct Stored {
    const char* section;
    QRect rect;
};

class TessarinRowsX_3286x1080 : public kvtest::TessarinX {
protected:
    // Shows the stored windows and the bar, unplugs the big monitor
    // (`busy`: on a busy machine) and checks that nothing covers what it
    // did not cover before, and that all are on the laptop.
    void Unplugging(const char* what, const std::vector<kvx::XMonitor>& monitors, const kvx::XMonitor& left,
                    const std::vector<Stored>& stored, const QPoint& barAt, bool busy);
};

// Pack1 to Pack3 in a row on the right-hand monitor with a floating tool bar
// beside them, Cursor Info and Online Data in a row below: after the unplug
// the laptop has room for both rows side by side, so nothing covers what it
// did not cover before, and each row stays as it was.
TEST_F(TessarinRowsX_3286x1080, RowsOfWindowsOnAnUnpluggedMonitorComeOntoTheLaptopWithoutCoveringEachOther)
{
    kvx::XServer& x = *kvx::Current();
    const kvx::XMonitor laptop{"LAPTOP", QRect(0, 0, 1366, 768)};
    ASSERT_TRUE(kvx::SetMonitors(x, {laptop, {"RIGHT", QRect(1366, 0, 1920, 1080)}}, laptop.name));
    const struct {
        const char* section;
        QRect rect;
    } stored[] = {
        {"Pack1 Info", QRect(1700, 132, 152, 504)}, {"Pack2 Info", QRect(1857, 132, 152, 240)},
        {"Pack3 Info", QRect(2014, 132, 152, 240)}, {"Cursor Info", QRect(1700, 702, 156, 290)},
        {"Online Info", QRect(1857, 702, 400, 175)},
    };
    for (const auto& s : stored) {
        WriteProfileString(s.section, "Rect", FormatRectText(s.rect));
        WriteProfileInt(s.section, "Visible", 1);
    }
    WriteProfileString("Window size", "Rect", FormatRectText(QRect(100, 20, 900, 600)));
    Start();
    std::vector<QWidget*> windows{Layer().GetPackDialog(0), Layer().GetPackDialog(1), Layer().GetPackDialog(2),
                                  Layer().GetCursorDialog(), Layer().GetOnlineDialog()};
    for (QWidget* w : windows)
        ASSERT_TRUE(w && kvx::WaitUntilPlaced(w)) << (w ? Name(w) : "a dialog not made");

    // The Diagram bar dragged out by its handle, beside Pack3.
    CClassicToolBar* bar = Layer().GetBar(ID_BAR_DIAGRAM);
    ASSERT_TRUE(bar && bar->isVisible());
    const QPoint handle = bar->mapToGlobal(QPoint(bar->width() / 2, 6));
    ASSERT_TRUE(DragOut(bar, handle,
                        {handle + QPoint(-10, 10), handle + QPoint(-20, 20), QPoint(1500, 200), QPoint(2200, 160),
                         QPoint(2260, 150)}));
    windows.push_back(bar);
    const auto frames = [&] {
        std::vector<QRect> r;
        for (QWidget* w : windows)
            r.push_back(x.FrameRect(w->winId()));
        return r;
    };
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    const std::vector<QRect> before = frames();
    ASSERT_GT(before[5].left(), before[2].right()) << "the bar stands right of Pack3";
    ASSERT_LT(before[5].top(), before[2].bottom()) << "in their row";
    x.Screenshot("tessarin-rows-before");

    ASSERT_TRUE(kvx::Unplug(x, "RIGHT", laptop));
    const auto settled = [&] {
        const std::vector<QRect> now = frames();
        for (const QRect& f : now)
            if (!Area().contains(f))
                return false;
        return NewOverlaps(windows, before, now).empty();
    };
    kvx::WaitUntil(settled);
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    x.Screenshot("tessarin-rows-after");
    const std::vector<QRect> after = frames();
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_TRUE(Area().contains(after[i])) << Name(windows[i]) << " " << ::testing::PrintToString(after[i]);
    for (const std::string& o : NewOverlaps(windows, before, after))
        ADD_FAILURE() << o;
    // Each row side by side as it was.
    for (const std::vector<std::size_t>& row : {std::vector<std::size_t>{0, 1, 2, 5}, std::vector<std::size_t>{3, 4}})
        for (std::size_t i : row)
            EXPECT_EQ(after[i].topLeft() - after[row[0]].topLeft(), before[i].topLeft() - before[row[0]].topLeft())
                << Name(windows[i]) << " beside " << Name(windows[row[0]]);
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
}

// The small windows of a layout, at their stored places (client areas),
// shown; the Diagram bar dragged out by its handle to `barAt`, the main
// window on the laptop. Returns them with the bar last, empty on failure.
std::vector<QWidget*> ShowWithTheBarOut(CClassicFrameLayer& layer, const QPoint& barAt)
{
    std::vector<QWidget*> windows;
    const std::vector<QWidget*> all{layer.GetPackDialog(0), layer.GetPackDialog(1), layer.GetPackDialog(2),
                                    layer.GetCursorDialog(), layer.GetOnlineDialog()};
    for (QWidget* w : all) {
        if (!w || !kvx::WaitUntilPlaced(w)) {
            ADD_FAILURE() << (w ? Name(w) : "a dialog not made");
            return {};
        }
        windows.push_back(w);
    }
    CClassicToolBar* bar = layer.GetBar(ID_BAR_DIAGRAM);
    const QPoint handle = bar->mapToGlobal(QPoint(bar->width() / 2, 6));
    if (!DragOut(bar, handle, {handle + QPoint(-10, 10), handle + QPoint(-20, 20), barAt - QPoint(60, 30),
                               barAt - QPoint(10, 5), barAt})) {
        ADD_FAILURE() << "the bar did not float";
        return {};
    }
    windows.push_back(bar);
    return windows;
}

void TessarinRowsX_3286x1080::Unplugging(const char* what, const std::vector<kvx::XMonitor>& monitors,
                                         const kvx::XMonitor& left, const std::vector<Stored>& stored,
                                         const QPoint& barAt, bool busy)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, monitors, "LAPTOP"));
    for (const Stored& s : stored) {
        WriteProfileString(s.section, "Rect", FormatRectText(s.rect));
        WriteProfileInt(s.section, "Visible", 1);
    }
    QRect laptop;
    for (const kvx::XMonitor& m : monitors)
        if (m.name == "LAPTOP")
            laptop = m.rect;
    WriteProfileString("Window size", "Rect", FormatRectText(QRect(laptop.topLeft() + QPoint(60, 20), QSize(900, 600))));
    Start();
    const std::vector<QWidget*> windows = ShowWithTheBarOut(Layer(), barAt);
    ASSERT_FALSE(windows.empty());
    const auto frames = [&] {
        std::vector<QRect> r;
        for (QWidget* w : windows)
            r.push_back(x.FrameRect(w->winId()));
        return r;
    };
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    const std::vector<QRect> before = frames();
    x.Screenshot(QString("tessarin-rows-%1-before").arg(what));

    ASSERT_TRUE(busy ? kvx::UnplugWhileBusy(x, "BIG", left) : kvx::Unplug(x, "BIG", left));
    const auto settled = [&] {
        const std::vector<QRect> now = frames();
        for (const QRect& f : now)
            if (!Area().contains(f))
                return false;
        return NewOverlaps(windows, before, now).empty();
    };
    kvx::WaitUntil(settled);
    ASSERT_TRUE(kvx::WaitUntilStill(frames));
    x.Screenshot(QString("tessarin-rows-%1-after").arg(what));
    const std::vector<QRect> after = frames();
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_TRUE(Area().contains(after[i])) << Name(windows[i]) << " " << ::testing::PrintToString(after[i]);
    for (const std::string& o : NewOverlaps(windows, before, after))
        ADD_FAILURE() << o;
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
}

// Cursor Info stays on the laptop; the packs come from the monitor right of
// it, the bar from far right at the level of Cursor Info's values: the
// packs in a row do not come in beside Cursor Info, and the bar, which the
// group brought over Cursor Info's values, goes where the laptop has room.
TEST_F(TessarinRowsX_3286x1080, ABarComingBackKeepsOffCursorInfoThatStayedOnTheLaptop)
{
    const kvx::XMonitor laptop{"LAPTOP", QRect(0, 0, 1366, 768)};
    Unplugging("bar-cursor", {laptop, {"BIG", QRect(1366, 0, 1920, 1080)}}, laptop,
               {{"Pack1 Info", QRect(1450, 50, 152, 504)},
                {"Pack2 Info", QRect(1610, 50, 152, 340)},
                {"Pack3 Info", QRect(1770, 50, 152, 180)},
                {"Cursor Info", QRect(495, 75, 187, 290)},
                {"Online Info", QRect(2660, 412, 400, 175)}},
               QPoint(2690, 100), false);
}

// The big monitor at the origin, the laptop right of it: the window
// manager pulls the windows onto the laptop for a moment while the laptop
// moves to the origin, and the program, busy, learns of it all at once:
// the windows go back where they stood before they come onto the laptop, not
// onto each other as the window manager piled them at its edge. Online Data
// stood at the left, on what the laptop's screen is now.
TEST_F(TessarinRowsX_3286x1080, WithTheBigMonitorAtTheOriginTheWindowsDoNotComeOntoEachOther)
{
    Unplugging("origin", {{"BIG", QRect(0, 0, 1920, 1080)}, {"LAPTOP", QRect(1920, 0, 1366, 768)}},
               {"LAPTOP", QRect(0, 0, 1366, 768)},
               {{"Pack1 Info", QRect(1400, 60, 152, 504)},
                {"Pack2 Info", QRect(1560, 60, 152, 340)},
                {"Pack3 Info", QRect(1720, 60, 152, 180)},
                {"Cursor Info", QRect(1560, 440, 187, 290)},
                {"Online Info", QRect(900, 400, 400, 175)}},
               QPoint(1000, 640), true);
}

class TessarinRowsX_1366x768 : public kvtest::TessarinX {};

// The menu titles of the main window, on the screen.
std::vector<QRect> MenuTitles(QMenuBar* bar)
{
    std::vector<QRect> titles;
    for (QAction* a : bar->actions())
        if (a->isVisible() && !a->isSeparator()) {
            const QRect r = bar->actionGeometry(a);
            titles.emplace_back(bar->mapToGlobal(r.topLeft()), r.size());
        }
    return titles;
}

// Started on the laptop with the places of a larger screen: Pack1 and Pack2
// fit where they were, Pack3 across the old seam has to move, and the
// places of the other dialogs leave it room only on the left, where the
// least move would put it over the menu titles. It goes where it covers no
// menu and no other dialog.
TEST_F(TessarinRowsX_1366x768, ADialogFittedAtTheStartKeepsOffTheMenus)
{
    const struct {
        const char* section;
        QRect rect;
        int visible;
    } stored[] = {
        {"Pack1 Info", QRect(1000, 40, 152, 504), 1}, {"Pack2 Info", QRect(1157, 40, 152, 240), 1},
        {"Pack3 Info", QRect(1314, 40, 152, 240), 1}, {"Cells Info", QRect(1157, 320, 152, 400), 0},
        {"Cursor Info", QRect(840, 40, 156, 600), 0}, {"Online Info", QRect(420, 40, 400, 660), 0},
    };
    for (const auto& s : stored) {
        WriteProfileString(s.section, "Rect", FormatRectText(s.rect));
        WriteProfileInt(s.section, "Visible", s.visible);
    }
    WriteProfileString("Window size", "Rect", FormatRectText(QRect(100, 20, 900, 600)));
    kvx::XServer& x = *kvx::Current();
    Start();
    QWidget* packs[] = {Layer().GetPackDialog(0), Layer().GetPackDialog(1), Layer().GetPackDialog(2)};
    for (QWidget* w : packs)
        ASSERT_TRUE(w && kvx::WaitUntilPlaced(w)) << (w ? Name(w) : "a pack dialog not made");
    ASSERT_TRUE(kvx::WaitUntilPlaced(Window()));
    x.Screenshot("tessarin-fitted-at-start");
    EXPECT_EQ(packs[0]->geometry(), stored[0].rect) << "fits where it was";
    EXPECT_EQ(packs[1]->geometry(), stored[1].rect) << "fits where it was";
    const QRect pack3 = kvx::FrameOf(packs[2]);
    EXPECT_TRUE(Area().contains(pack3)) << ::testing::PrintToString(pack3);
    for (const QRect& title : MenuTitles(Layer().GetMenuBar()))
        EXPECT_FALSE(pack3.intersects(title)) << ::testing::PrintToString(pack3) << " over the menu title at "
                                              << ::testing::PrintToString(title);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(pack3.intersects(kvx::FrameOf(packs[i]))) << "over " << Name(packs[i]);
    // Nor over the places of the dialogs hidden now, where they will show.
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(pack3.intersects(stored[i].rect)) << "over " << stored[i].section;
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
}

} // namespace tessarin_rows
