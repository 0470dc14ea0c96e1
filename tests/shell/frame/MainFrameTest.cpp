/*
 * Exercises the main frame through its public calls and through the pure helpers it uses for
 * arranging, restoring and status texts. Frame tests build a frame with the fixture's MakeFrame,
 * show its QMainWindow and check panes, status panes, looks, MDI mode, saved layouts and teardown.
 * Plain tests check TileRects, CascadeRects, the saved-place readers and the status-bar text
 * builders with worked numbers. Several tests call kv::ProcessMessages before checking, because
 * showing panes, closing the window and docking happen through posted events. Profile entries
 * written in one frame's life are read by the next MakeFrame, so the order of steps inside a test
 * matters.
 */
#include "AkkuInfoWnd.h"
#include "ApplicationLooks.h"
#include "CellInfoWnd.h"
#include "ColorStatic.h"
#include "DockPaneFactory.h"
#include "FramePlacement.h"
#include "FrameFixture.h"
#include "PaneDocking.h"
#include "ShellCommandIds.h"
#include "StatusBarPanes.h"
#include "WhiteDockablePane.h"
#include <QDataStream>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QGuiApplication>
#include <QIODevice>
#include <QMainWindow>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace {

using kvtest::FrameTest;

// qobject_cast yields null when the frame's widget is not a QMainWindow, which the first test
// asserts before using it.
QMainWindow* Window(CMainFrame& f)
{
    return qobject_cast<QMainWindow*>(f.GetWidget());
}

TEST_F(FrameTest, CreationBuildsPanesStatusBarAndStartsTheEngine)
{
    CMainFrame& f = MakeFrame();
    QMainWindow* w = Window(f);
    ASSERT_NE(w, nullptr);
    w->show();
    // Timer id 1 is the one checked again after the window closes, where it must be gone.
    EXPECT_TRUE(f.HasTimer(1)) << "the engine runs from the frame's creation";

    // Each row gives a pane's id, its title, the dock side of the first layout and whether that
    // layout shows it.
    struct Pane { UINT id; const char* caption; Qt::DockWidgetArea area; bool shown; };
    const Pane panes[] = {{ID_PANE_PACK1, "Pack1 Info", Qt::LeftDockWidgetArea, true},
                          {ID_PANE_PACK2, "Pack2 Info", Qt::LeftDockWidgetArea, false},
                          {ID_PANE_PACK3, "Pack3 Info", Qt::LeftDockWidgetArea, false},
                          {ID_PANE_CELL, "Cell Info", Qt::LeftDockWidgetArea, false},
                          {ID_PANE_CURSOR, "Cursor Info", Qt::RightDockWidgetArea, true},
                          {ID_PANE_OUTPUT, "Online Data", Qt::BottomDockWidgetArea, true}};
    for (const Pane& p : panes) {
        QDockWidget* dock = f.GetPane(p.id);
        ASSERT_NE(dock, nullptr) << p.id;
        EXPECT_EQ(dock->windowTitle().toStdString(), p.caption);
        EXPECT_EQ(w->dockWidgetArea(dock), p.area) << p.caption;
        EXPECT_EQ(dock->isVisible(), p.shown) << p.caption;
        // Every pane must be both floatable and closable, whatever side it starts on.
        EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetFloatable);
        EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
    }

    // The four status panes, left to right, with their texts at creation and after the first update.
    ASSERT_NE(f.GetStatusBar(), nullptr);
    EXPECT_EQ(f.GetStatusBar()->GetPaneText(ID_STATUS_SELECTED_DEVICE), "");
    EXPECT_EQ(f.GetStatusBar()->GetPaneText(ID_STATUS_CONNECTION), "/nonexistent/ttyKV");
    // Only the length is compared, since the clock text changes; the sample gives the expected
    // width of the day.month.year time format.
    EXPECT_EQ(f.GetStatusBar()->GetPaneText(ID_STATUS_DATE_TIME).size(), std::string("11.12.2026 15:07:42").size());
    // The device name reaches its pane only on the next UpdateStatusPanes call, not when it is
    // set.
    f.SetSelectedDeviceName("Charger");
    f.UpdateStatusPanes();
    EXPECT_EQ(f.GetStatusBar()->GetPaneText(ID_STATUS_SELECTED_DEVICE), "Charger");
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    // Pending layout and paint events run first, so the shot shows the finished window.
    kv::ProcessMessages(50);
    kvtest::SaveShot(w, "main-frame");
}

TEST_F(FrameTest, PanesTheLayoutHidesMakeTheirRowsWhenFirstShownWithTheDataTheyGot)
{
    CMainFrame& f = MakeFrame();
    QMainWindow* w = Window(f);
    w->show();
    kv::ProcessMessages(30);
    // The labels of a pane's rows (its title bar has labels of its own).
    auto rowsOf = [&](UINT id) {
        // Panes not built on CWhiteDockablePane give an empty list, which the hidden-pane check
        // would also accept.
        auto* pane = dynamic_cast<CWhiteDockablePane*>(f.GetPane(id));
        return pane ? pane->Client()->findChildren<QLabel*>() : QList<QLabel*>();
    };
    for (UINT id : {ID_PANE_PACK1, ID_PANE_CURSOR}) {
        ASSERT_FALSE(rowsOf(id).isEmpty()) << id;
        for (QLabel* s : rowsOf(id))
            EXPECT_TRUE(s->isVisible()) << id;
    }
    // Panes the layout keeps hidden have no row labels yet; they are built lazily on first show.
    for (UINT id : {ID_PANE_PACK2, ID_PANE_PACK3, ID_PANE_CELL})
        EXPECT_TRUE(rowsOf(id).isEmpty()) << id << " has rows while the layout hides it";

    // Data reaches the hidden panes through the engine's roads; the pack
    // pane keeps the row for its redraw, past several ticks of it.
    CAkkuDataClw row;
    row.status = 'L';
    row.SetTimebase(CTimebase(0.5));
    row.col[CAkkuDataClw::ColU] = 12612;
    // Pack index 1 addresses the second pack pane, the hidden one checked below.
    f.ShowPackValues(1, row);
    // Several engine ticks pass, yet the hidden pane must still not build its rows.
    kv::ProcessMessages(150);
    EXPECT_TRUE(rowsOf(ID_PANE_PACK2).isEmpty());

    // Shown as the View command shows it: the rows stand there at once,
    // visible, with the row handed in before.
    f.ExecuteCommand(ID_PANE_PACK2);
    ASSERT_TRUE(f.GetPane(ID_PANE_PACK2)->isVisible());
    ASSERT_EQ(rowsOf(ID_PANE_PACK2).size(), 3 * 24);
    for (QLabel* s : rowsOf(ID_PANE_PACK2))
        EXPECT_TRUE(s->isVisible());
    auto* pack2 = static_cast<CAkkuInfoWnd*>(f.GetPane(ID_PANE_PACK2));
    // The raw count 12612 is shown in thousandths with three decimals, giving "12.612"; the status
    // letter stands in the first value.
    EXPECT_EQ(pack2->Value(2)->GetText(), QStringLiteral("12.612"));
    EXPECT_EQ(pack2->Value(0)->GetText(), QStringLiteral("L"));
    kv::ProcessMessages(30);
    kvtest::SaveShot(w, "main-frame-pack2-shown");

    // Cell values make the hidden cell pane's rows; shown later, it has them.
    CAkkuDataCellInfoData cells;
    cells.timebase = CTimebase(0.5);
    cells.t = 75;
    cells.cellSlots = 7;
    cells.value[0] = 3600;
    f.ShowCellValues(cells);
    f.ExecuteCommand(ID_PANE_CELL);
    ASSERT_TRUE(f.GetPane(ID_PANE_CELL)->isVisible());
    auto* cellPane = static_cast<CCellInfoWnd*>(f.GetPane(ID_PANE_CELL));
    // The first cell value, 3600, appears in value 1 as "3.600", so cell values start one past the
    // first value.
    EXPECT_EQ(cellPane->Value(1)->GetText(), QStringLiteral("3.600"));
    ASSERT_FALSE(rowsOf(ID_PANE_CELL).isEmpty());
    for (QLabel* s : rowsOf(ID_PANE_CELL))
        EXPECT_TRUE(s->isVisible());
}

TEST_F(FrameTest, StoredLookIsClampedAndWrittenBack)
{
    struct Case { int stored; UINT look; };
    // Stored looks are clamped to the range 215 to 219: 205 and 0 rise to 215, 300 falls to 219,
    // and 217 and 219 stay as stored.
    for (const Case c : {Case{205, 215}, Case{0, 215}, Case{217, 217}, Case{219, 219}, Case{300, 219}}) {
        WriteProfileInt("Workspace", "ApplicationLook", c.stored);
        CMainFrame& f = MakeFrame();
        EXPECT_EQ(f.GetApplicationLook(), c.look) << c.stored;
        // The clamped look is written back, so the profile no longer holds the out-of-range
        // number.
        EXPECT_EQ(int(GetProfileInt("Workspace", "ApplicationLook", 0)), int(c.look)) << c.stored;
        CCmdUI ui(c.look);
        f.UpdateCommandUI(ui);
        // The command UI for the active look is checked, which is how the menu marks it.
        EXPECT_EQ(ui.m_check, 1) << c.stored;
        // The window palette must match the one ApplicationLookPalette gives for the clamped look.
        EXPECT_EQ(Window(f)->palette().color(QPalette::Window), ApplicationLookPalette(c.look).color(QPalette::Window));
    }
    // A look command switches, stores and marks the new look.
    CMainFrame& f = MakeFrame();
    // A look command changes the look at once and stores it in the same profile entry read at
    // creation.
    f.ExecuteCommand(ID_APP_LOOK_OFFICE_BLACK);
    EXPECT_EQ(f.GetApplicationLook(), ID_APP_LOOK_OFFICE_BLACK);
    EXPECT_EQ(int(GetProfileInt("Workspace", "ApplicationLook", 0)), int(ID_APP_LOOK_OFFICE_BLACK));
    Window(f)->show();
    kv::ProcessMessages(50);
    kvtest::SaveShot(Window(f), "main-frame-black");
}

// Documents in sub-windows: arranged by the frame's commands; in tab mode the
// arrange commands are off.
class Document : public CDocument {};
class View : public CView {
public:
    // Each view shows a plain label, enough for the MDI area to hold and arrange a sub-window.
    View() { SetWidget(new QLabel("view")); }
};

TEST_F(FrameTest, MdiTabsSettingChoosesTabsOrArrangedSubWindows)
{
    // Both values of the setting are tried, each with a fresh frame, since the frame reads it when
    // created.
    for (int tabs : {0, 1}) {
        WriteProfileInt("Settings", "MDITabs", tabs);
        AdminMode = 1; // the setting is changeable in admin mode only, but read in any
        CMainFrame& f = MakeFrame();
        QMainWindow* w = Window(f);
        w->resize(800, 600);
        w->show();
        CMultiDocTemplate tmpl(130, MakeFactoryAs<Document, CDocument>(), nullptr, MakeFactoryAs<View, CView>());
        tmpl.SetDocString("\nPack1 \nPack1\nPack1 Files (*.ak1)\n.ak1\nCorvane.Document.ak1\nPack1 File");
        // An empty path opens a new untitled document; two are opened so arranging has something
        // to split.
        tmpl.OpenDocumentFile(std::string());
        tmpl.OpenDocumentFile(std::string());
        kv::ProcessMessages(20);
        QMdiArea* area = f.GetMdiArea();
        EXPECT_EQ(area->viewMode(), tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
        EXPECT_EQ(f.IsTabbedMdi(), tabs != 0);
        for (UINT id : {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT}) {
            CCmdUI ui(id);
            f.UpdateCommandUI(ui);
            // Cascade and both tile commands are enabled only in sub-window mode and disabled with
            // tabs.
            EXPECT_EQ(ui.m_enabled, tabs == 0) << id;
        }
        if (!tabs) {
            // Tiling vertically sets the two windows side by side: same top, different lefts, and
            // widths that add up to the viewport width.
            f.ExecuteCommand(ID_WINDOW_TILE_VERT);
            QList<QMdiSubWindow*> subs = area->subWindowList();
            ASSERT_EQ(subs.size(), 2);
            EXPECT_EQ(subs[0]->geometry().top(), subs[1]->geometry().top());
            EXPECT_NE(subs[0]->geometry().left(), subs[1]->geometry().left());
            EXPECT_EQ(subs[0]->width() + subs[1]->width(), area->viewport()->width());
            // Tiling horizontally stacks them: same left, and heights that add up to the viewport
            // height.
            f.ExecuteCommand(ID_WINDOW_TILE_HORZ);
            EXPECT_EQ(subs[0]->geometry().left(), subs[1]->geometry().left());
            EXPECT_EQ(subs[0]->height() + subs[1]->height(), area->viewport()->height());
        }
        kvtest::SaveShot(w, tabs ? "main-frame-tabs" : "main-frame-subwindows");
        tmpl.CloseAllDocuments(TRUE);
        // The frame is dropped so the next pass creates a new one that reads the changed setting.
        frame.reset();
    }
}

TEST(TileRects, SplitsTheAreaWithoutGapsOrOverlap)
{
    struct Case { int count; bool horizontal; };
    // A width of 301 and height of 200 do not split evenly into 3 (100 rest 1, 66 rest 2), so the
    // remainder must still be covered.
    const QRect area(10, 20, 301, 200);
    for (const Case c : {Case{1, true}, Case{3, true}, Case{3, false}, Case{7, false}}) {
        std::vector<QRect> r = TileRects(c.count, area, c.horizontal);
        ASSERT_EQ(int(r.size()), c.count);
        int covered = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            // Horizontal tiling stacks rectangles, so their heights add up; vertical tiling adds
            // widths.
            covered += c.horizontal ? r[i].height() : r[i].width();
            if (i > 0) {
                // QRect's bottom and right are inclusive, so each rectangle starts one past where
                // the previous one ends, leaving no gap or overlap.
                EXPECT_EQ(c.horizontal ? r[i].top() : r[i].left(),
                          c.horizontal ? r[i - 1].bottom() + 1 : r[i - 1].right() + 1);
            }
        }
        EXPECT_EQ(covered, c.horizontal ? area.height() : area.width());
    }
    // A count of zero yields no rectangles.
    EXPECT_TRUE(TileRects(0, area, true).empty());
}

// Cascade's staircase: every window the same size, the area's less the
// stairs; windows beyond the stairs that leave each half the area start at
// the top again.
TEST(CascadeRects, SameSizeWindowsOnAStaircaseOfTitleBars)
{
    const QRect area(0, 0, 1000, 600);
    struct Case {
        int count, step;
        QSize size;
        int stairs;
    } cases[] = {{1, 24, QSize(1000, 600), 1}, {3, 24, QSize(952, 552), 3}, {20, 24, QSize(712, 312), 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<QRect> r = CascadeRects(c.count, area, c.step);
        ASSERT_EQ(int(r.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(r[std::size_t(i)].size(), c.size);
            EXPECT_TRUE(area.contains(r[std::size_t(i)])) << i;
            // Window i sits (i % stairs) steps down and right, so the fourteenth of 20 returns to
            // the corner.
            EXPECT_EQ(r[std::size_t(i)].topLeft(), QPoint(1, 1) * ((i % c.stairs) * c.step)) << i;
        }
    }
    // The second window is one step, 24, in from the area's corner at (10, 20), and 24 smaller
    // each way: 476 by 276.
    EXPECT_EQ(CascadeRects(2, QRect(10, 20, 500, 300), 24).back(), QRect(34, 44, 476, 276)) << "from the area's corner";
    EXPECT_TRUE(CascadeRects(0, area, 24).empty());
    // An empty area gives no windows, whatever the count.
    EXPECT_TRUE(CascadeRects(3, QRect(), 24).empty());
}

TEST(FramePlacement, ReadsTheWindowLibrarysPlaceAndThePanesPlaces)
{
    // What a window saves reads back as it saved it.
    QWidget w;
    w.setGeometry(200, 150, 640, 480);
    // The bytes come from the widget itself, so the reader must accept what saveGeometry writes.
    const std::optional<SavedGeometry> own = ReadSavedGeometry(w.saveGeometry());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->normal, QRect(200, 150, 640, 480));
    EXPECT_EQ(own->large, Qt::WindowStates(Qt::WindowNoState));
    w.setWindowState(Qt::WindowMaximized);
    const std::optional<SavedGeometry> maximised = ReadSavedGeometry(w.saveGeometry());
    ASSERT_TRUE(maximised.has_value());
    // A maximised window keeps its normal rectangle, so restoring goes back to the place it had
    // before.
    EXPECT_EQ(maximised->normal, QRect(200, 150, 640, 480)) << "the place a restore goes back to";
    EXPECT_EQ(maximised->large, Qt::WindowStates(Qt::WindowMaximized));
    // Text that is not saved geometry, and empty bytes, both read as no place.
    EXPECT_FALSE(ReadSavedGeometry(QByteArray("not a place")).has_value());
    EXPECT_FALSE(ReadSavedGeometry(QByteArray()).has_value());
    // A place no screen has (an edited profile) is no place: the first one.
    {
        QWidget far;
        far.setGeometry(200, 150, 640, 480);
        QByteArray data = far.saveGeometry();
        // The normal place follows the magic, the version and the frame.
        QDataStream patch(&data, QIODevice::WriteOnly);
        patch.setVersion(QDataStream::Qt_4_0);
        patch.device()->seek(4 + 2 + 2 + 16);
        // Coordinates near the top of the int range lie on no screen, so the reader must reject
        // the whole place.
        patch << QRect(QPoint(2147483000, 10), QPoint(2147483600, 400));
        EXPECT_FALSE(ReadSavedGeometry(data).has_value());
    }

    const std::map<std::string, QRect> panes{{"Pane701", QRect(1300, 100, 150, 320)},
                                             {"Pane705", QRect(-40, -5, 160, 300)}};
    // Formatting then parsing returns the same map, including a place that starts at negative
    // coordinates.
    EXPECT_EQ(ParsePanePlaces(FormatPanePlaces(panes)), panes);
    // Every entry is dropped: too few numbers, a non-number, an empty entry, a zero width, a left
    // edge no screen reaches and a width that overflows.
    EXPECT_EQ(ParsePanePlaces("Pane701 1 2 3;Pane702 a 2 3 4;;Pane703 1 2 0 4;Pane704 2147483000 5 900 300;"
                              "Pane706 5 5 2147483647 300")
                  .size(),
              0u)
        << "broken entries and places no screen has";
}

TEST_F(FrameTest, DockingLayoutIsKeptInTheWorkspace)
{
    {
        CMainFrame& f = MakeFrame();
        Window(f)->show();
        f.GetPane(ID_PANE_CURSOR)->hide();
        f.GetPane(ID_PANE_CELL)->show();
        // Destroying the frame writes its docking layout to the profile entry checked next.
        f.DestroyWindow();
    }
    // The next MakeFrame reads that entry, so the hidden cursor pane and the shown cell pane come
    // back as they were left.
    EXPECT_TRUE(kv::Profile::Current().HasEntry("Workspace", "DockingLayout"));
    CMainFrame& f = MakeFrame();
    Window(f)->show();
    EXPECT_FALSE(f.GetPane(ID_PANE_CURSOR)->isVisible());
    EXPECT_TRUE(f.GetPane(ID_PANE_CELL)->isVisible());
}

// A layout left on a larger screen (every pane in one column, one of them
// collapsed) needs more height than this screen has: the frame starts with
// its first layout instead of one that would reach past the screen.
TEST_F(FrameTest, ALayoutTheScreenCannotHoldGivesWayToTheFirstOne)
{
    // The primary screen's available area sets the height the saved layout must exceed.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Panes that need a good part of the screen's height each.
    SetDockPaneContentFactory([&](const DockPaneSpec&, CMainFrame& frame) -> QWidget* {
        auto* pane = new QDockWidget(frame.GetWidget());
        auto* rows = new QWidget;
        rows->setMinimumSize(120, area.height() / 4);
        pane->setWidget(rows);
        return pane;
    });
    struct Restore {
        // The destructor clears the factory even when an ASSERT leaves the test early, so later
        // frames get normal panes.
        ~Restore() { SetDockPaneContentFactory({}); }
    } restore;
    {
        CMainFrame& f = MakeFrame();
        QMainWindow* window = Window(f);
        window->show();
        for (UINT id : {ID_PANE_PACK1, ID_PANE_PACK2, ID_PANE_PACK3, ID_PANE_CELL, ID_PANE_CURSOR, ID_PANE_OUTPUT}) {
            // All six panes go into one vertical column on the left, a layout taller than the
            // screen.
            window->addDockWidget(Qt::LeftDockWidgetArea, f.GetPane(id), Qt::Vertical);
            f.GetPane(id)->show();
        }
        kv::ProcessMessages(50);
        // One pane is also auto-hidden, so the saved layout holds a collapsed pane too.
        f.GetPaneDocking()->SetAutoHide(f.GetPane(ID_PANE_PACK3), true);
        ASSERT_GT(window->minimumSizeHint().height(), area.height()) << "a layout this screen cannot hold";
        f.DestroyWindow();
    }
    CMainFrame& f = MakeFrame();
    QMainWindow* window = Window(f);
    window->show();
    kv::ProcessMessages(50);
    // The second frame ignores the stored layout: it fits the screen, and the first layout's
    // sides, tabs and unpinned state come back.
    EXPECT_LE(window->minimumSizeHint().height(), area.height());
    EXPECT_EQ(window->dockWidgetArea(f.GetPane(ID_PANE_CURSOR)), Qt::RightDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(f.GetPane(ID_PANE_OUTPUT)), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(f.GetPaneDocking()->IsAutoHidden(f.GetPane(ID_PANE_PACK3)));
    EXPECT_TRUE(window->tabifiedDockWidgets(f.GetPane(ID_PANE_PACK1)).contains(f.GetPane(ID_PANE_PACK2)));
}

TEST_F(FrameTest, ClosingTheWindowDestroysTheFrameAfterTheEvent)
{
    CMainFrame& f = MakeFrame();
    bool destroyed = false;
    // The callback records when the frame has torn itself down.
    f.onDestroyed = [&] { destroyed = true; };
    Window(f)->show();
    Window(f)->close();
    // Destruction is deferred past the close event, so it has not happened yet when close returns.
    EXPECT_FALSE(destroyed);
    // Messages are processed for up to 5000 ms until the deferred destruction runs.
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return destroyed; }, 5000));
    EXPECT_EQ(f.GetWidget(), nullptr);
    // With the window gone the timer is stopped, so no tick reaches the dead frame.
    EXPECT_FALSE(f.HasTimer(1)) << "no tick reaches a frame without its window";
}

TEST_F(FrameTest, TitleNamesTheActiveDocumentOnlyWithTheSetting)
{
    CMainFrame& f = MakeFrame();
    CMultiDocTemplate tmpl(130, MakeFactoryAs<Document, CDocument>(), nullptr, MakeFactoryAs<View, CView>());
    tmpl.SetDocString("\nPack1 \nPack1\nPack1 Files (*.ak1)\n.ak1\nCorvane.Document.ak1\nPack1 File");
    tmpl.OpenDocumentFile(std::string());
    // Without the title setting, opening a document leaves the window text unchanged.
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    AddToMainFrameTitleSetting.SetValue(1);
    // The title is rebuilt only on this call; setting the value alone does not change it.
    f.OnUpdateFrameTitle(TRUE);
    // With the setting on, the active document's title comes first, then " - " and the frame's own
    // title.
    EXPECT_EQ(f.GetWindowText(), "Pack1 1 - Corvane");
    AddToMainFrameTitleSetting.SetValue(0);
    tmpl.CloseAllDocuments(TRUE);
}

TEST(StatusBarTexts, ConnectionPane)
{
    using kv::statusbar::ConnectionPaneText;
    using kv::statusbar::ConnectionState;
    struct Case {
        const char* what;
        ConnectionState state;
        int language;
        bool tessarin;
        const char* expected;
    };
    // A default-built state stands for no port object and yields empty text.
    ConnectionState none;
    ConnectionState autoFriendly{true, "/dev/ttyUSB0", 0, true, "Korvath USB (/dev/ttyUSB0)", true, 1};
    ConnectionState numbered = autoFriendly;
    numbered.portNumber = 2;
    ConnectionState missing{true, "/dev/ttyS7", 3, false, "", false, 0};
    ConnectionState unplugged{true, "/dev/ttyUSB1", 1, true, "", false, 1};
    ConnectionState absent{true, "/dev/ttyUSB1", 0, true, "", false, 0};
    ConnectionState windowsUsb{true, "\\\\?\\USB#VID_0403", 1, false, "", false, 0};
    // The user may not open the port: its adapter is plugged in, a configured
    // pseudo-terminal exists all the same.
    ConnectionState refused{true, "/dev/ttyUSB0", 1, true, "Korvath USB (/dev/ttyUSB0)", false, 1, true};
    ConnectionState refusedPty{true, "/dev/pts/3", 2, true, "/dev/pts/3", false, 0, true};
    ConnectionState refusedUnlisted{true, "/dev/ttyS7", 0, false, "", false, 0, true};
    // Another program holds the port: the adapter is plugged in, a pseudo-terminal
    // that once was connected has no interface flags, a configured one may be unlisted.
    ConnectionState held{true, "/dev/ttyUSB0", 1, true, "Korvath USB (/dev/ttyUSB0)", false, 1, false, true};
    ConnectionState heldPty{true, "/dev/pts/3", 2, true, "/dev/pts/3", false, 0, false, true};
    ConnectionState heldUnlisted{true, "/dev/pts/4", 0, false, "", false, 0, false, true};
    const Case cases[] = {
        {"no port object", none, 0, false, ""},
        {"automatic, friendly, connected", autoFriendly, 0, false, "Auto[Korvath USB (/dev/ttyUSB0) [connected]]"},
        {"by number", numbered, 0, false, "Korvath USB (/dev/ttyUSB0) [connected]"},
        {"German state", numbered, 1, false, "Korvath USB (/dev/ttyUSB0) [verbunden]"},
        {"missing from the list", missing, 0, false, "/dev/ttyS7"},
        {"interface flags, not connected", unplugged, 0, false, "/dev/ttyUSB1 [disconnected]"},
        {"no interface flags", absent, 1, false, "Auto[/dev/ttyUSB1 [nicht vorhanden]]"},
        {"device path shortened", windowsUsb, 0, false, "USB"},
        {"Tessarin: name only", autoFriendly, 0, true, "Auto[/dev/ttyUSB0]"},
        {"no access", refused, 0, false, "Korvath USB (/dev/ttyUSB0) [no access]"},
        {"no access, German", refused, 1, false, "Korvath USB (/dev/ttyUSB0) [kein Zugriff]"},
        {"no access, no interface flags", refusedPty, 0, false, "/dev/pts/3 [no access]"},
        {"no access, missing from the list", refusedUnlisted, 0, false, "Auto[/dev/ttyS7 [no access]]"},
        {"Tessarin: no access, name only", refused, 0, true, "/dev/ttyUSB0"},
        {"in use", held, 0, false, "Korvath USB (/dev/ttyUSB0) [in use]"},
        {"in use, German", held, 1, false, "Korvath USB (/dev/ttyUSB0) [in Verwendung]"},
        {"in use, no interface flags", heldPty, 0, false, "/dev/pts/3 [in use]"},
        {"in use, missing from the list", heldUnlisted, 0, false, "Auto[/dev/pts/4 [in use]]"},
        {"Tessarin: in use, name only", held, 0, true, "/dev/ttyUSB0"},
    };
    // Each case's description is streamed with a failure, so a mismatch names the case.
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionPaneText(c.state, c.language, c.tessarin), c.expected) << c.what;
}

TEST(StatusBarTexts, DetectedDeviceAndDate)
{
    using kv::statusbar::DetectedDevicePaneText;
    // The longer name is used only when both flags are true and the last argument is 11; 12, or a
    // false flag, falls back to the short name.
    EXPECT_EQ(DetectedDevicePaneText("Zelmark 6", false, true, "Zelmark 6 full", 11), "Zelmark 6");
    EXPECT_EQ(DetectedDevicePaneText("Zelmark 6", true, true, "Zelmark 6 full", 11), "Zelmark 6 full");
    EXPECT_EQ(DetectedDevicePaneText("Zelmark 6", true, true, "Zelmark 6 full", 12), "Zelmark 6");
    EXPECT_EQ(DetectedDevicePaneText("Zelmark 6", true, false, "", 11), "Zelmark 6");
    // The date is written day.month.year with a 24-hour time, each part padded with zeros.
    EXPECT_EQ(kv::statusbar::DateTimePaneText(QDateTime(QDate(2026, 12, 11), QTime(15, 7, 42))),
              "11.12.2026 15:07:42");
}

} // namespace
