// The panes as a user handles them: the pin on a title, the tabs on the
// frame's sides, and a pane dragged by its title over the docking guides.
// Mouse events go to the window as the pointer sends them.
#include "FrameFixture.h"
#include "PaneDocking.h"
#include "ShellCommandIds.h"
#include <QAbstractButton>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabBar>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

namespace {

using kvtest::FrameTest;

class PaneDockingTest : public FrameTest {
protected:
    CMainFrame& Open()
    {
        CMainFrame& f = MakeFrame();
        window = qobject_cast<QMainWindow*>(f.GetWidget());
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        kv::ProcessMessages();
        docking = f.GetPaneDocking();
        return f;
    }
    QWindow* Win() const { return window->windowHandle(); }
    QPoint InWindow(QWidget* w, QPoint at) const { return w->mapTo(window, at); }
    QPoint Centre(QWidget* w) const { return InWindow(w, w->rect().center()); }
    void Click(QWidget* w)
    {
        QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(w));
        kv::ProcessMessages(0);
    }
    void MoveTo(QPoint at)
    {
        QTest::mouseMove(Win(), at);
        kv::ProcessMessages(0);
    }
    QToolButton* Pin(QDockWidget* pane) const { return pane->findChild<QToolButton*>("PanePin"); }
    bool SlidOut(QDockWidget* pane) const
    {
        return kv::ProcessMessagesUntil(
            [&] { return docking->SlidOutPane() == pane && !docking->IsSliding() && pane->isVisible(); }, 3000);
    }
    bool SlidIn() const
    {
        return kv::ProcessMessagesUntil([&] { return docking->SlidOutPane() == nullptr && !docking->IsSliding(); },
                                        3000);
    }
    QPoint DocumentsCentre() const { return Centre(window->centralWidget()); }
    // Somewhere no pane slides out to: the status bar.
    QPoint Away() const { return Centre(window->statusBar()); }

    // Drags the pane by its title until its guides show, then toward the
    // point `to` gives (window coordinates; asked once the guides are up) and
    // lets go there; `atDrop` looks at the guides just before the button is let go.
    void DragTo(QDockWidget* pane, const std::function<QPoint()>& to, const QString& shot,
                const std::function<void()>& atDrop = {})
    {
        QWidget* title = pane->titleBarWidget();
        const QPoint grip = InWindow(title, QPoint(30, title->height() / 2));
        QTest::mousePress(Win(), Qt::LeftButton, {}, grip);
        for (int i = 1; i <= 6; ++i)
            MoveTo(grip + QPoint(-10 * i, -12 * i));
        kv::ProcessMessagesUntil([&] { return docking->IsDragging() && pane->isFloating(); }, 3000);
        EXPECT_TRUE(docking->IsDragging());
        EXPECT_TRUE(pane->isFloating());
        for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                        Qt::BottomDockWidgetArea})
            EXPECT_TRUE(docking->SideGuide(side) && docking->SideGuide(side)->isVisible());
        // Toward the guide in steps, as a hand moves.
        const QPoint target = to();
        const QPoint from = grip + QPoint(-60, -72);
        for (int i = 1; i <= 5; ++i)
            MoveTo(from + (target - from) * i / 5);
        SaveDragShot(shot);
        if (atDrop)
            atDrop();
        QTest::mouseRelease(Win(), Qt::LeftButton, {}, target);
        // A docked pane goes to its place once the window has ended its own
        // drag, by messages it posts; a pane let go away from every guide
        // stays floating.
        kv::ProcessMessages();
        EXPECT_FALSE(docking->IsDragging());
        EXPECT_FALSE(docking->SideGuide(Qt::LeftDockWidgetArea)->isVisible());
        EXPECT_FALSE(docking->CrossGuide()->isVisible());
    }
    // The window as the user sees it during a drag: the guides are windows of
    // their own, drawn over the window's picture where they stand.
    void SaveDragShot(const QString& name)
    {
        QImage picture = window->grab().toImage();
        QPainter p(&picture);
        std::vector<QWidget*> guides;
        for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                        Qt::BottomDockWidgetArea})
            guides.push_back(docking->SideGuide(side));
        guides.push_back(docking->CrossGuide());
        // The preview lies under the guides.
        if (const QRect preview = docking->PreviewRect(); !preview.isEmpty()) {
            const QRect r(window->mapFromGlobal(preview.topLeft()), preview.size());
            p.fillRect(r, QColor(51, 102, 204, 70));
            p.setPen(QColor(51, 102, 204));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        for (QWidget* g : guides)
            if (g && g->isVisible())
                p.drawPixmap(window->mapFromGlobal(g->geometry().topLeft()), g->grab());
        p.end();
        const QString path = kvtest::ArtifactPath(name + ".png");
        EXPECT_TRUE(picture.save(path)) << qPrintable(path);
    }
    // A frame in the first layout, whatever an earlier one left in the profile.
    CMainFrame& OpenAnew()
    {
        frame.reset();
        SetUp();
        return Open();
    }
    QPoint GuideCentre(QWidget* guide) const { return window->mapFromGlobal(guide->geometry().center()); }
    // Over the pane the cross appears; then onto the point `at` gives in it.
    std::function<QPoint()> OnCross(QDockWidget* over, std::function<QPoint(QSize)> at)
    {
        return [this, over, at] {
            MoveTo(Centre(over));
            EXPECT_EQ(docking->CrossTarget(), over);
            QWidget* cross = docking->CrossGuide();
            return window->mapFromGlobal(cross->mapToGlobal(at(cross->size())));
        };
    }

    QMainWindow* window = nullptr;
    CPaneDocking* docking = nullptr;
};

TEST_F(PaneDockingTest, ThePinCollapsesAPaneToATabOnItsSideWhichSlidesItOut)
{
    struct Case { Qt::DockWidgetArea side; const char* name; };
    const Case sides[] = {{Qt::RightDockWidgetArea, "right"}, {Qt::LeftDockWidgetArea, "left"},
                          {Qt::TopDockWidgetArea, "top"}, {Qt::BottomDockWidgetArea, "bottom"}};
    CMainFrame& f = Open();
    QDockWidget* pane = f.GetPane(ID_PANE_CURSOR);
    ASSERT_NE(pane, nullptr);
    for (const Case& c : sides) {
        window->addDockWidget(c.side, pane);
        pane->show();
        kv::ProcessMessages();
        ASSERT_NE(Pin(pane), nullptr);
        Click(Pin(pane));
        ASSERT_TRUE(docking->IsAutoHidden(pane)) << c.name;
        EXPECT_EQ(docking->AutoHideSide(pane), c.side) << c.name;
        EXPECT_FALSE(pane->isVisible()) << c.name;
        QToolBar* bar = docking->SideBar(c.side);
        kv::ProcessMessages();
        ASSERT_TRUE(bar->isVisible()) << c.name;
        QAbstractButton* tab = docking->SideTab(pane);
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->isVisible());
        EXPECT_EQ(tab->text(), "Cursor Info");
        // A tab on the left or right stands upright.
        const bool upright = c.side == Qt::LeftDockWidgetArea || c.side == Qt::RightDockWidgetArea;
        EXPECT_EQ(tab->height() > tab->width(), upright) << c.name;
        // The view command still sees the pane as shown, and hides and shows its tab.
        CCmdUI ui(ID_PANE_CURSOR);
        f.UpdateCommandUI(ui);
        EXPECT_EQ(ui.m_check, 1) << c.name;

        // Resting the mouse on the tab slides the pane out beside the bar.
        MoveTo(DocumentsCentre());
        MoveTo(Centre(tab));
        ASSERT_TRUE(SlidOut(pane)) << c.name;
        const QRect out = pane->parentWidget()->geometry();
        EXPECT_EQ(out, docking->SlideRect(pane)) << c.name;
        const QRect barRect = bar->geometry();
        switch (c.side) {
        case Qt::LeftDockWidgetArea: EXPECT_EQ(out.left(), barRect.right() + 1); break;
        case Qt::RightDockWidgetArea: EXPECT_EQ(out.right(), barRect.left() - 1); break;
        case Qt::TopDockWidgetArea: EXPECT_EQ(out.top(), barRect.bottom() + 1); break;
        default: EXPECT_EQ(out.bottom(), barRect.top() - 1); break;
        }
        kvtest::SaveShot(window, QString("autohide-%1-out").arg(c.name));
        // Away from it, it slides back.
        MoveTo(Away());
        ASSERT_TRUE(SlidIn()) << c.name;
        EXPECT_FALSE(pane->isVisible());
        kvtest::SaveShot(window, QString("autohide-%1-in").arg(c.name));

        // A click on the tab keeps it out until a click elsewhere.
        Click(docking->SideTab(pane));
        ASSERT_TRUE(SlidOut(pane)) << c.name;
        MoveTo(Away());
        // Once it has looked whether to slide back in.
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !docking->IsSlideInPending(); }, 10000));
        EXPECT_EQ(docking->SlidOutPane(), pane) << c.name;
        QTest::mouseClick(Win(), Qt::LeftButton, {}, Away());
        ASSERT_TRUE(SlidIn()) << c.name;

        // The pin of the pane slid out docks it again on its side.
        Click(docking->SideTab(pane));
        ASSERT_TRUE(SlidOut(pane));
        Click(Pin(pane));
        EXPECT_FALSE(docking->IsAutoHidden(pane)) << c.name;
        EXPECT_EQ(window->dockWidgetArea(pane), c.side) << c.name;
        EXPECT_TRUE(pane->isVisible()) << c.name;
        kv::ProcessMessages();
        EXPECT_FALSE(bar->isVisible()) << c.name;
    }
}

TEST_F(PaneDockingTest, ThePinTakesTheOpenTabsAlongAndLeavesClosedPanesClosed)
{
    // The pack panes and the cell pane share the left side as tabs; only
    // the first pack pane is open, then the second is opened beside it.
    CMainFrame& f = Open();
    QDockWidget* pack1 = f.GetPane(ID_PANE_PACK1);
    QDockWidget* pack2 = f.GetPane(ID_PANE_PACK2);
    f.ExecuteCommand(ID_PANE_PACK2);
    kv::ProcessMessages();
    ASSERT_TRUE(window->tabifiedDockWidgets(pack1).contains(pack2));
    const UINT closed[] = {ID_PANE_PACK3, ID_PANE_CELL};
    for (UINT id : closed)
        ASSERT_TRUE(window->tabifiedDockWidgets(pack1).contains(f.GetPane(id))) << id;

    Click(Pin(pack2));
    EXPECT_TRUE(docking->IsAutoHidden(pack1));
    EXPECT_TRUE(docking->IsAutoHidden(pack2));
    EXPECT_NE(docking->SideTab(pack1), nullptr);
    EXPECT_NE(docking->SideTab(pack2), nullptr);
    for (UINT id : closed) {
        QDockWidget* pane = f.GetPane(id);
        EXPECT_FALSE(docking->IsAutoHidden(pane)) << id;
        EXPECT_EQ(docking->SideTab(pane), nullptr) << id;
        EXPECT_FALSE(f.IsPaneShown(id)) << id;
    }
    kvtest::SaveShot(window, "autohide-group");

    // Pinned again, the group comes back as it was; the closed panes stay closed.
    Click(docking->SideTab(pack1));
    ASSERT_TRUE(SlidOut(pack1));
    Click(Pin(pack1));
    kv::ProcessMessages();
    EXPECT_TRUE(pack1->isVisible() || pack2->isVisible());
    EXPECT_TRUE(f.IsPaneShown(ID_PANE_PACK1));
    EXPECT_TRUE(f.IsPaneShown(ID_PANE_PACK2));
    for (UINT id : closed) {
        EXPECT_FALSE(f.IsPaneShown(id)) << id;
        EXPECT_FALSE(f.GetPane(id)->isVisible()) << id;
    }
}

TEST_F(PaneDockingTest, TheViewCommandHidesACollapsedPaneWithItsTabAndTheStateIsKept)
{
    {
        CMainFrame& f = Open();
        QDockWidget* output = f.GetPane(ID_PANE_OUTPUT);
        Click(Pin(output));
        ASSERT_TRUE(docking->IsAutoHidden(output));
        f.ExecuteCommand(ID_PANE_OUTPUT);
        EXPECT_EQ(docking->SideTab(output), nullptr) << "hidden with its tab";
        EXPECT_FALSE(f.IsPaneShown(ID_PANE_OUTPUT));
        f.ExecuteCommand(ID_PANE_OUTPUT);
        ASSERT_NE(docking->SideTab(output), nullptr);
        EXPECT_TRUE(f.IsPaneShown(ID_PANE_OUTPUT));
        Click(Pin(f.GetPane(ID_PANE_PACK1)));
        ASSERT_TRUE(docking->IsAutoHidden(f.GetPane(ID_PANE_PACK1)));
    }
    frame.reset(); // the frame keeps its workspace as it goes

    CMainFrame& f = Open();
    EXPECT_TRUE(docking->IsAutoHidden(f.GetPane(ID_PANE_OUTPUT)));
    EXPECT_EQ(docking->AutoHideSide(f.GetPane(ID_PANE_OUTPUT)), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(docking->IsAutoHidden(f.GetPane(ID_PANE_PACK1)));
    EXPECT_EQ(docking->AutoHideSide(f.GetPane(ID_PANE_PACK1)), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(docking->IsAutoHidden(f.GetPane(ID_PANE_CURSOR)));
    EXPECT_TRUE(docking->SideBar(Qt::BottomDockWidgetArea)->isVisible());
    EXPECT_FALSE(docking->SideBar(Qt::TopDockWidgetArea)->isVisible());
    kvtest::SaveShot(window, "autohide-kept");
}

TEST_F(PaneDockingTest, TabsOfPanesSharingAPlaceTellThemApart)
{
    CMainFrame& f = Open();
    // Each pane has an icon of its own.
    const UINT ids[] = {ID_PANE_PACK1, ID_PANE_PACK2, ID_PANE_PACK3, ID_PANE_CELL, ID_PANE_CURSOR, ID_PANE_OUTPUT};
    std::vector<QImage> pictures;
    for (UINT id : ids) {
        const QIcon icon = f.GetPane(id)->windowIcon();
        ASSERT_FALSE(icon.isNull()) << id;
        pictures.push_back(icon.pixmap(16, 16).toImage());
        for (std::size_t k = 0; k + 1 < pictures.size(); ++k)
            EXPECT_NE(pictures[k], pictures.back()) << id;
    }
    auto tabBar = [&] {
        for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && bar->count() > 1)
                return bar;
        return static_cast<QTabBar*>(nullptr);
    };
    auto nameShown = [](QTabBar* bar, int i, const QString& name) {
        return bar->tabText(i) == name
               && bar->tabRect(i).width() >= QFontMetrics(bar->font()).horizontalAdvance(name) + bar->iconSize().width();
    };

    // Two packs side by side with room for both names.
    f.ExecuteCommand(ID_PANE_PACK2);
    window->resizeDocks({f.GetPane(ID_PANE_PACK1)}, {320}, Qt::Horizontal);
    QTabBar* bar = nullptr;
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] {
        bar = tabBar();
        return bar && bar->count() == 2 && !bar->tabIcon(0).isNull() && !bar->tabIcon(1).isNull();
    }, 3000));
    kv::ProcessMessages();
    for (int i = 0; i < 2; ++i) {
        auto* pane = reinterpret_cast<QDockWidget*>(bar->tabData(i).value<quintptr>());
        EXPECT_EQ(bar->tabIcon(i).cacheKey(), pane->windowIcon().cacheKey()) << i;
        EXPECT_TRUE(nameShown(bar, i, pane->windowTitle())) << bar->tabText(i).toStdString();
    }
    kvtest::SaveShot(window, "pane-tabs-two");

    // Three and then four in the narrow first width: every tab stays in
    // sight with its icon, the pane in front with its name, the others'
    // names in their tips; a tab brought to the front shows its name.
    f.ExecuteCommand(ID_PANE_CELL);
    window->resizeDocks({f.GetPane(ID_PANE_PACK1)}, {136}, Qt::Horizontal);
    for (int count : {3, 4}) {
        if (count == 4)
            f.ExecuteCommand(ID_PANE_PACK3);
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] {
            bar = tabBar();
            return bar && bar->count() == count && !bar->tabIcon(count - 1).isNull();
        }, 3000));
        for (int front = 0; front < count; ++front) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(front).center());
            kv::ProcessMessages();
            ASSERT_EQ(bar->currentIndex(), front);
            for (int i = 0; i < count; ++i) {
                auto* pane = reinterpret_cast<QDockWidget*>(bar->tabData(i).value<quintptr>());
                EXPECT_EQ(bar->tabIcon(i).cacheKey(), pane->windowIcon().cacheKey()) << i;
                EXPECT_EQ(bar->tabToolTip(i), pane->windowTitle()) << i;
                EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << count << " " << front << " " << i;
                if (i != front) {
                    EXPECT_GT(bar->tabRect(front).width(), bar->tabRect(i).width() + 30) << count << " " << front;
                }
            }
            // Three tabs leave room for the whole name in front; four for most of it.
            const QString name = reinterpret_cast<QDockWidget*>(bar->tabData(front).value<quintptr>())->windowTitle();
            const QString part = count == 3 ? name : name.left(5);
            EXPECT_TRUE(nameShown(bar, front, part) || (count == 4 && bar->tabRect(front).width()
                        >= QFontMetrics(bar->font()).horizontalAdvance(part) + bar->iconSize().width()))
                << name.toStdString();
            kvtest::SaveShot(window, QString("pane-tabs-%1-front-%2").arg(count).arg(front));
        }
    }
}

TEST_F(PaneDockingTest, ThePinAndTheCloseBoxStandOutInEveryLook)
{
    CMainFrame& f = Open();
    QDockWidget* pane = f.GetPane(ID_PANE_CURSOR);
    auto luma = [](QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; };
    // How far the drawing on a button lies from the title's own colour.
    auto contrast = [&](QWidget* button) {
        const QImage picture = button->grab().toImage();
        const int band = luma(pane->titleBarWidget()->grab().toImage().pixel(2, 2));
        int most = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                most = std::max(most, std::abs(luma(picture.pixel(x, y)) - band));
        return most;
    };
    const UINT looks[] = {ID_APP_LOOK_OFFICE_BLUE, ID_APP_LOOK_OFFICE_BLACK, ID_APP_LOOK_OFFICE_SILVER,
                          ID_APP_LOOK_OFFICE_AQUA, ID_APP_LOOK_WINDOWS_7};
    for (UINT look : looks) {
        f.ExecuteCommand(look);
        kv::ProcessMessages();
        for (QToolButton* button : {Pin(pane), pane->findChild<QToolButton*>("PaneClose")})
            EXPECT_GE(contrast(button), 100) << look << " " << button->objectName().toStdString();
        kvtest::SaveShot(pane, QString("pane-title-look-%1").arg(look));
    }
}

TEST_F(PaneDockingTest, DraggingAPaneShowsTheGuidesAndDropsItWhereTheGuideSays)
{
    CMainFrame& f = Open();
    QDockWidget* output = f.GetPane(ID_PANE_OUTPUT);
    QDockWidget* cursor = f.GetPane(ID_PANE_CURSOR);
    ASSERT_EQ(window->dockWidgetArea(output), Qt::BottomDockWidgetArea);

    // The left guide of the frame: the pane docks on the left.
    DragTo(
        output, [&] { return GuideCentre(docking->SideGuide(Qt::LeftDockWidgetArea)); }, "smartdock-left-guide",
        [&] { EXPECT_TRUE(docking->SideGuide(Qt::LeftDockWidgetArea)->isVisible()); });
    EXPECT_FALSE(output->isFloating());
    EXPECT_EQ(window->dockWidgetArea(output), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(output->isVisible());

    // The cross over the cursor pane: its middle makes the pane a tab of it.
    DragTo(
        output,
        [&] {
            // Over the cursor pane the cross appears; then onto its middle.
            MoveTo(Centre(cursor));
            EXPECT_TRUE(docking->CrossGuide()->isVisible());
            EXPECT_EQ(docking->CrossTarget(), cursor);
            return GuideCentre(docking->CrossGuide());
        },
        "smartdock-cross");
    EXPECT_EQ(window->dockWidgetArea(output), Qt::RightDockWidgetArea);
    EXPECT_TRUE(window->tabifiedDockWidgets(cursor).contains(output));

    // The cross's left arm over the cursor pane: the pane goes left of it.
    DragTo(output, OnCross(cursor, [](QSize cross) { return QPoint(16, cross.height() / 2); }),
           "smartdock-cross-left");
    EXPECT_EQ(window->dockWidgetArea(output), Qt::RightDockWidgetArea);
    EXPECT_FALSE(window->tabifiedDockWidgets(cursor).contains(output));
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_LT(output->geometry().right(), cursor->geometry().left());

    // The top arm: the pane goes above the cursor pane, into the half the preview showed.
    QRect preview;
    DragTo(output, OnCross(cursor, [](QSize cross) { return QPoint(cross.width() / 2, 16); }), "smartdock-cross-top",
           [&] { preview = docking->PreviewRect(); });
    EXPECT_EQ(window->dockWidgetArea(output), Qt::RightDockWidgetArea);
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_LT(output->geometry().bottom(), cursor->geometry().top());
    EXPECT_EQ(QRect(output->mapToGlobal(QPoint()), output->size()), preview);

    // Over the pack pane, which shares its place with the hidden panes as
    // tabs, an arm puts the pane beside that group; nothing goes missing.
    QDockWidget* pack = f.GetPane(ID_PANE_PACK1);
    DragTo(output, OnCross(pack, [](QSize cross) { return QPoint(cross.width() - 16, cross.height() / 2); }),
           "smartdock-cross-shared");
    EXPECT_EQ(window->dockWidgetArea(output), Qt::LeftDockWidgetArea);
    for (QDockWidget* p : {output, pack}) {
        EXPECT_TRUE(p->isVisible());
        EXPECT_TRUE(window->rect().contains(p->geometry())) << p->windowTitle().toStdString();
    }
    EXPECT_FALSE(output->geometry().intersects(pack->geometry()));

    // Over the documents the cross's middle takes nothing: it does not light
    // up, shows no place, and the pane let go there floats.
    DragTo(
        output,
        [&] {
            MoveTo(DocumentsCentre());
            EXPECT_TRUE(docking->CrossGuide()->isVisible());
            EXPECT_EQ(docking->CrossTarget(), nullptr);
            return GuideCentre(docking->CrossGuide());
        },
        "smartdock-cross-documents-middle",
        [&] {
            QWidget* cross = docking->CrossGuide();
            const QImage picture = cross->grab().toImage();
            const QColor middle = picture.pixelColor(cross->width() / 2 - 12, cross->height() / 2 - 12);
            EXPECT_NE(middle, QColor(255, 226, 140)) << "not lit";
            EXPECT_TRUE(docking->PreviewRect().isEmpty());
        });
    EXPECT_TRUE(output->isFloating());
    output->setFloating(false);
    kv::ProcessMessages();

    // Let go away from any guide: the pane floats there.
    DragTo(output, [&] { return DocumentsCentre() + QPoint(-200, -150); }, "smartdock-float");
    EXPECT_TRUE(output->isFloating());
}

TEST_F(PaneDockingTest, ThePreviewShowsWhereThePaneLands)
{
    // Along a side with panes the pane goes after them (below the pack pane
    // on the left, beside the output pane at the bottom); an empty side gives
    // it a strip of its own. The preview just before the drop must be the
    // place the pane takes after it.
    // (The cursor pane's rows need more height than the output pane has at
    // the bottom: that side grows, in a window tall enough for it.)
    struct Case { Qt::DockWidgetArea side; UINT dragged; bool sideHasPanes; int height; const char* name; };
    const Case cases[] = {
        {Qt::LeftDockWidgetArea, ID_PANE_OUTPUT, true, 800, "left-with-panes"},
        {Qt::BottomDockWidgetArea, ID_PANE_CURSOR, true, 1300, "bottom-with-panes"},
        {Qt::TopDockWidgetArea, ID_PANE_OUTPUT, false, 800, "top-empty"},
        {Qt::RightDockWidgetArea, ID_PANE_PACK1, false, 800, "right-empty"},
    };
    for (const Case& c : cases) {
        CMainFrame& f = OpenAnew();
        window->resize(1200, c.height);
        kv::ProcessMessages();
        QDockWidget* pane = f.GetPane(c.dragged);
        if (c.side == Qt::RightDockWidgetArea) {
            // The cursor pane leaves the right side empty.
            f.ExecuteCommand(ID_PANE_CURSOR);
            kv::ProcessMessages();
        }
        QRect preview;
        DragTo(
            pane, [&] { return GuideCentre(docking->SideGuide(c.side)); }, QString("smartdock-preview-%1").arg(c.name),
            [&] { preview = docking->PreviewRect(); });
        ASSERT_FALSE(preview.isEmpty()) << c.name;
        EXPECT_EQ(window->dockWidgetArea(pane), c.side) << c.name;
        const QRect landed(pane->mapToGlobal(QPoint()), pane->size());
        kvtest::SaveShot(window, QString("smartdock-preview-%1-dropped").arg(c.name));
        // The window's separators may take a pixel or two.
        const int slack = 3;
        EXPECT_LE(std::abs(landed.left() - preview.left()), slack) << c.name;
        EXPECT_LE(std::abs(landed.top() - preview.top()), slack) << c.name;
        EXPECT_LE(std::abs(landed.right() - preview.right()), slack) << c.name;
        EXPECT_LE(std::abs(landed.bottom() - preview.bottom()), slack) << c.name;
        // After the panes of a side the pane shares the side with them, covering none.
        if (c.sideHasPanes) {
            for (QDockWidget* other : window->findChildren<QDockWidget*>()) {
                if (other == pane || !other->isVisible() || window->dockWidgetArea(other) != c.side)
                    continue;
                EXPECT_FALSE(QRect(other->mapToGlobal(QPoint()), other->size()).intersects(landed)) << c.name;
            }
        }
    }
}

TEST_F(PaneDockingTest, ASideGuideStaysUnderTheMouseWhereverThePaneBeneathItLies)
{
    // Each side guide with the pane it stands over in the first layout; the
    // pane along the bottom at more than one height, so that the cross over
    // it, which follows its middle, stands beside the bottom guide, across it
    // and clear of it. (A pane that the window is still laying out when the
    // mouse arrives may stand at any such height.)
    struct Case { Qt::DockWidgetArea side; UINT dragged; int bottomHeight; const char* name; };
    const Case cases[] = {
        {Qt::LeftDockWidgetArea, ID_PANE_CURSOR, 0, "left"},
        {Qt::RightDockWidgetArea, ID_PANE_PACK1, 0, "right"},
        {Qt::TopDockWidgetArea, ID_PANE_CURSOR, 0, "top"},
        {Qt::BottomDockWidgetArea, ID_PANE_CURSOR, 0, "bottom"},
        {Qt::BottomDockWidgetArea, ID_PANE_CURSOR, 175, "bottom-175"},
        {Qt::BottomDockWidgetArea, ID_PANE_CURSOR, 215, "bottom-215"},
    };
    for (const Case& c : cases) {
        CMainFrame& f = OpenAnew();
        QDockWidget* output = f.GetPane(ID_PANE_OUTPUT);
        if (c.bottomHeight > 0) {
            // Room for it beside the pack pane's rows.
            window->resize(1200, 1000);
            kv::ProcessMessages();
            window->resizeDocks({output}, {c.bottomHeight}, Qt::Vertical);
            kv::ProcessMessages();
        }
        QDockWidget* pane = f.GetPane(c.dragged);
        DragTo(
            pane, [&] { return GuideCentre(docking->SideGuide(c.side)); }, QString("smartdock-guide-%1").arg(c.name),
            [&] {
                QWidget* guide = docking->SideGuide(c.side);
                EXPECT_TRUE(guide->isVisible()) << c.name;
                // Neither covers the other.
                QWidget* cross = docking->CrossGuide();
                if (cross->isVisible()) {
                    EXPECT_FALSE(cross->geometry().intersects(guide->geometry())) << c.name;
                }
            });
        EXPECT_FALSE(pane->isFloating()) << c.name;
        EXPECT_EQ(window->dockWidgetArea(pane), c.side) << c.name;
        EXPECT_TRUE(pane->isVisible()) << c.name;
        EXPECT_TRUE(output->isVisible()) << c.name;
    }
}

} // namespace
