/*
 * Tests for the ribbon. They check how the model splits key tips and orders its categories, and
 * how the main frame builds the ribbon from its tables and from the admin and profile settings.
 * They also cover how Home is rebuilt for each device kind and how the Qt ribbon widget shows
 * states, sends commands, builds the File menu, folds panels, splits buttons and handles a double
 * click on the File button. The model tests use CRibbonBarModel directly. Frame tests build a
 * CMainFrame through the FrameTest fixture, register handlers with OnCommandId and
 * OnUpdateCommandId, and call UpdateStates before they inspect buttons.
 */
#include "FrameFixture.h"
#include "RibbonBarWidget.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include <QAbstractButton>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QImage>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <algorithm>
#include <memory>

namespace {

using kvtest::FrameTest;

// Collects panel names in model order, so a whole row of panels compares in one EXPECT_EQ.
std::vector<std::string> PanelNames(const CRibbonCategory& c)
{
    std::vector<std::string> names;
    for (const CRibbonPanel& p : c.panels)
        names.push_back(p.name);
    return names;
}

std::vector<std::string> CategoryNames(const CRibbonBarModel& m)
{
    std::vector<std::string> names;
    for (const CRibbonCategory& c : m.categories)
        names.push_back(c.name);
    return names;
}

// Looks only at the given list itself, not at the menus nested in its elements.
bool HasId(const std::vector<CRibbonElement>& list, UINT id)
{
    return std::any_of(list.begin(), list.end(), [id](const CRibbonElement& e) { return e.id == id; });
}

TEST(RibbonModel, KeyTipsAndCategoryNames)
{
    std::string text, tip;
    // The text before the newline is the label and the text after it is the key tip; without a
    // newline the tip comes back empty.
    SplitKeyTip("Connect\nc", text, tip);
    EXPECT_EQ(text, "Connect");
    EXPECT_EQ(tip, "c");
    SplitKeyTip("Device Selection", text, tip);
    EXPECT_EQ(tip, "");
    // The compare name drops the ampersand and the key-tip part, so RemoveCategory("Home") below
    // finds the category added as "&Home".
    EXPECT_EQ(RibbonCompareName("&Home"), "Home");
    EXPECT_EQ(RibbonCompareName("Presets\ne"), "Presets");

    CRibbonBarModel m;
    m.AddCategory("Presets\ne", 110, 111);
    m.AddCategory("View\nv", 110, 111);
    m.SetActiveCategory(1);
    // Inserting at position 0 shifts Presets and View up by one; the active index follows View
    // from 1 to 2.
    m.AddCategory("&Home", 110, 111, 0);
    // Stored names keep the ampersand but lose the key tip: "Presets\ne" is stored as "Presets".
    EXPECT_EQ(CategoryNames(m), (std::vector<std::string>{"&Home", "Presets", "View"}));
    EXPECT_EQ(m.GetActiveCategory(), 2) << "the active category stays the same one";
    EXPECT_TRUE(m.RemoveCategory("Home"));
    // The second removal finds nothing and reports false instead of removing another category.
    EXPECT_FALSE(m.RemoveCategory("Home"));
    // With Home gone, View moves back from index 2 to 1 and the active index follows it.
    EXPECT_EQ(m.GetActiveCategory(), 1);
}

TEST_F(FrameTest, RibbonOffersSavingOnlyWherePackFilesMayBeSaved)
{
    // The admin mode and profile value to set, then what the ribbon must offer: the Send Mail
    // element, Save and Save All in quick access, and a menu on Close All.
    struct Case { int admin; int dontSave; bool mail; bool saveInQuickAccess; bool closeAllMenu; };
    // Outside admin mode pack files are never saved, whatever the profile says.
    const Case cases[] = {{0, 1, false, false, false}, {0, 0, false, false, false}, {1, 1, false, false, false},
                          {1, 0, true, true, true}};
    // Each case sets AdminMode and the profile first, then makes a new frame, so that ribbon is
    // built from those inputs.
    for (const Case c : cases) {
        AdminMode = c.admin;
        WriteProfileInt("Presets", "DoNotSavePack1..3Files", c.dontSave);
        CMainFrame& f = MakeFrame();
        // Outside admin mode the setting reads 1 whatever the profile holds: the case {0, 0}
        // expects 1, not 0.
        ASSERT_EQ(DoNotSavePackFilesSetting.GetValue(), c.admin ? c.dontSave : 1) << c.admin;
        const CRibbonBarModel& m = f.GetRibbon();
        const std::string what = "admin " + std::to_string(c.admin) + ", don't save " + std::to_string(c.dontSave);
        EXPECT_EQ(HasId(m.mainCategory.elements, ID_FILE_SEND_MAIL), c.mail) << what;
        const auto& qa = m.quickAccess;
        const bool save = std::find(qa.begin(), qa.end(), ID_FILE_SAVE) != qa.end();
        const bool saveAll = std::find(qa.begin(), qa.end(), ID_FILE_SAVE_ALL) != qa.end();
        EXPECT_EQ(save, c.saveInQuickAccess) << what;
        EXPECT_EQ(saveAll, c.saveInQuickAccess) << what;
        const CRibbonElement* closeAll = m.FindElement(ID_FILE_CLOSE_ALL);
        ASSERT_NE(closeAll, nullptr);
        EXPECT_EQ(closeAll->HasMenu(), c.closeAllMenu) << what;
        EXPECT_EQ(m.FindElement(ID_FILE_CLOSE_ALL_NO_SAVE) != nullptr, c.closeAllMenu) << what;
        // The rest of the bar is the same in every case.
        EXPECT_EQ(qa.front(), ID_FILE_NEW);
        EXPECT_EQ(qa.back(), ID_FILE_CLOSE_ALL);
        // Save and Save All add two entries: 8 with them, 6 without, with New first and Close All
        // last either way.
        EXPECT_EQ(qa.size(), c.saveInQuickAccess ? 8u : 6u);
    }
    // AdminMode is a global; the last case leaves it at 1, so it is reset for later tests.
    AdminMode = 0;
}

TEST_F(FrameTest, RibbonIsBuiltAsItsTablesSay)
{
    CMainFrame& f = MakeFrame();
    const CRibbonBarModel& m = f.GetRibbon();
    EXPECT_EQ(CategoryNames(m), (std::vector<std::string>{"&Home", "Presets", "View"}));
    // The key tip is kept apart from the name, which shows only "Presets".
    EXPECT_EQ(m.categories[1].keyTip, "e");
    EXPECT_EQ(PanelNames(m.categories[0]), (std::vector<std::string>{"Connection", "Device", "Tools"}));
    EXPECT_EQ(PanelNames(m.categories[1]), (std::vector<std::string>{"Graph Selection (default)",
                                                                      "Graph Design (default)", "Colors (default)",
                                                                      "Pensize (default)", "Grid"}));
    EXPECT_EQ(PanelNames(m.categories[2]),
              (std::vector<std::string>{"Automatic-Window Graph", "View", "Diagram area", "Window"}));
    EXPECT_EQ(m.applicationButton.keyTip, "f");
    EXPECT_EQ(m.mainCategory.recentWidth, 300);

    // Graph Design of output 2: its own command as default, Fit, Range A..F, Properties.
    const CRibbonElement* design2 = m.FindElement(ID_GRAPH_DESIGN2);
    ASSERT_NE(design2, nullptr);
    EXPECT_TRUE(design2->defaultCommand);
    // Eight menu entries; only the first and the seventh are checked by id.
    ASSERT_EQ(design2->menu.size(), 8u);
    EXPECT_EQ(design2->menu.front().id, 32886u);
    EXPECT_EQ(design2->menu[6].id, 32892u);
    EXPECT_EQ(design2->keyTip, "g2");
    const CRibbonElement* saveAs = m.FindElement(ID_FILE_SAVE_AS);
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->keyTip, "a");
    EXPECT_EQ(saveAs->menuKeyTip, "h");
    // 32802 (12-bit voltage axis) has no element; the controller axes sit in the vantor menu.
    EXPECT_EQ(m.FindElement(32802), nullptr);
    EXPECT_NE(m.FindElement(ID_GRID_GAS + 5), nullptr);
    // The tab row: Style with the five looks, Help with its own command.
    ASSERT_EQ(m.tabElements.size(), 2u);
    EXPECT_EQ(m.tabElements[0].menu.size(), 5u);
    EXPECT_EQ(m.tabElements[1].id, ID_HELP_FINDER);
    EXPECT_TRUE(m.tabElements[1].defaultCommand);
}

TEST_F(FrameTest, HomeRebuildFollowsTheDeviceKind)
{
    // The five flags go to SetDeviceKindFlags; the single-flag cases tie index 0 to charger, 1 to
    // balancer, 2 to speed controller and 4 to receiver battery.
    struct Case { const char* what; bool flags[5]; std::vector<std::string> panels; };
    const std::vector<std::string> plain = {"Connection", "Device", "Tools"};
    const Case cases[] = {
        {"all kinds", {true, true, true, true, true}, {"Connection", "Device", "vantor-value, -l, -xl, -xxl", "Tools"}},
        {"charger", {true, false, false, false, false}, plain},
        {"balancer", {false, true, false, false, false},
         {"Connection", "Device", "Balancer Terrune, Qarvenok", "Tools"}},
        {"speed controller", {false, false, true, false, false},
         {"Connection", "Device", "vantor-value, -l, -xl, -xxl", "Tools"}},
        {"receiver battery", {false, false, false, false, true}, plain},
    };
    CMainFrame& f = MakeFrame();
    // Creation never carries a device panel.
    EXPECT_EQ(PanelNames(f.GetRibbon().categories[0]), plain);
    // All cases run on one frame in order, so each rebuild must replace the previous device panel:
    // "charger" after "all kinds" proves the vantor panel is removed again.
    for (const Case& c : cases) {
        f.SetDeviceKindFlags(c.flags);
        // View is made active and the layout count is taken first, so the checks below prove the
        // rebuild switches to Home and lays the ribbon out again.
        f.GetRibbon().SetActiveCategory(2);
        const int layouts = f.GetRibbon().GetLayoutCount();
        f.RebuildHomeCategory();
        const CRibbonBarModel& m = f.GetRibbon();
        ASSERT_EQ(CategoryNames(m), (std::vector<std::string>{"&Home", "Presets", "View"})) << c.what;
        EXPECT_EQ(PanelNames(m.categories[0]), c.panels) << c.what;
        EXPECT_EQ(m.GetActiveCategory(), 0) << c.what;
        EXPECT_GT(m.GetLayoutCount(), layouts) << c.what;
    }
}

TEST_F(FrameTest, HomeRebuildOfAMinimisedRibbonIsCompleteButStaysClosed)
{
    CMainFrame& f = MakeFrame();
    CRibbonBarModel& m = f.GetRibbon();
    m.SetActiveCategory(1);
    m.SetMinimized(true);
    const bool vantor[5] = {false, false, true, false, false};
    f.SetDeviceKindFlags(vantor);
    const int layouts = m.GetLayoutCount();
    // Unlike the rebuild above, this one must keep Presets active and leave the ribbon minimised.
    f.RebuildHomeCategory();
    EXPECT_TRUE(m.IsMinimized());
    EXPECT_EQ(RibbonCompareName(m.categories[std::size_t(m.GetActiveCategory())].name), "Presets")
        << "not activated";
    EXPECT_NE(m.categories[0].FindPanel("vantor-value, -l, -xl, -xxl"), nullptr) << "the device panel is there";
    EXPECT_GT(m.GetLayoutCount(), layouts) << "and laid out";
    ASSERT_NE(f.GetRibbonWidget(), nullptr);
    // The panel area stays hidden inside the ribbon widget even though Home was rebuilt.
    EXPECT_FALSE(f.GetRibbonWidget()->GetPanelArea()->isVisibleTo(f.GetRibbonWidget()));

    // A string that does not exist removes nothing.
    EXPECT_FALSE(f.RemoveRibbonCategory(19999));
    EXPECT_EQ(m.categories.size(), 3u);
}

TEST_F(FrameTest, RibbonWidgetShowsUpdateStatesAndSendsCommands)
{
    CMainFrame& f = MakeFrame();
    auto* w = qobject_cast<QMainWindow*>(f.GetWidget());
    w->show();
    std::vector<UINT> run;
    f.OnCommandId(ID_CONNECT, [&] { run.push_back(ID_CONNECT); });
    bool grid = false;
    f.OnCommandId(ID_GRID_TIME, [&] { grid = !grid; });
    f.OnUpdateCommandId(ID_GRID_TIME, [&](CCmdUI* ui) { ui->SetCheck(grid ? 1 : 0); });
    CRibbonBarWidget* ribbon = f.GetRibbonWidget();
    // States come only from this call, so it must run after the handlers are registered;
    // Disconnect, with no handler, then shows disabled.
    ribbon->UpdateStates();

    std::vector<QAbstractButton*> connect = ribbon->FindButtons(ID_CONNECT);
    ASSERT_EQ(connect.size(), 1u);
    EXPECT_TRUE(connect[0]->isEnabled());
    // A command nobody handles is offered disabled.
    std::vector<QAbstractButton*> disconnect = ribbon->FindButtons(ID_DISCONNECT);
    ASSERT_EQ(disconnect.size(), 1u);
    EXPECT_FALSE(disconnect[0]->isEnabled());
    connect[0]->click();
    // The click's command arrives through the event loop, so the test pumps messages for up to
    // 5000 ms until the handler has run.
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !run.empty(); }, 5000));

    // Check boxes show the state the command leaves.
    f.GetRibbon().SetActiveCategory(1);
    std::vector<QAbstractButton*> box = ribbon->FindButtons(ID_GRID_TIME);
    ASSERT_EQ(box.size(), 1u);
    box[0]->click();
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return grid; }, 5000));
    // The click only flips grid; the check mark follows on the next UpdateStates, when the update
    // handler reports 1.
    ribbon->UpdateStates();
    EXPECT_TRUE(box[0]->isChecked());

    // The File menu lists its commands and the bottom buttons.
    QMenu* menu = ribbon->BuildFileMenu();
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains("&Open...")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("E&xit"));
    EXPECT_TRUE(texts.contains("Recent Documents"));
    menu->adjustSize();
    kvtest::SaveShot(menu, "ribbon-file-menu");
    delete menu;

    // A narrow window folds panels from the right instead of cutting texts.
    f.GetRibbon().SetActiveCategory(2);
    // At 1600 pixels every View panel fits; at 700 at least one is folded. ProcessMessages lets
    // each relayout run before the count is read.
    w->resize(1600, 768);
    kv::ProcessMessages(30);
    EXPECT_EQ(ribbon->GetCollapsedPanels(), 0);
    w->resize(700, 768);
    kv::ProcessMessages(30);
    EXPECT_GT(ribbon->GetCollapsedPanels(), 0);
    kvtest::SaveShot(ribbon, "ribbon-narrow");
    w->resize(1024, 768);

    for (int i = 0; i < 3; ++i) {
        f.GetRibbon().SetActiveCategory(i);
        kv::ProcessMessages(30);
        kvtest::SaveShot(ribbon, QString("ribbon-category-%1").arg(i));
    }
}

// A long recent path would make the File menu as wide as the screen: it is
// shown shortened, the whole path as the item's status text.
TEST(RibbonFileMenu, LongRecentPathsAreShownShortened)
{
    // The path starts at 10 characters and grows by 10 per "/Messungen" until it reaches 300, then
    // gets the 12-character file name: 312 in all.
    std::string deep = "/home/anna";
    while (deep.size() < 300)
        deep += "/Messungen";
    const std::vector<std::string> files = {deep + "/lauf-03.ak1", "/home/anna/kurz.ak1"};
    CRibbonBarModel model;
    model.mainCategory.recentLabel = "Recent Documents";
    CRibbonBarWidget::Host host;
    // The host supplies the recent list through this callback; it captures files by reference, so
    // files must outlive the ribbon's use of it.
    host.recentFiles = [&files] { return files; };
    CRibbonBarWidget ribbon(model, host);
    std::unique_ptr<QMenu> menu(ribbon.BuildFileMenu());
    QStringList texts, tips;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        tips << a->statusTip();
    }
    // Items are numbered &1, &2 in list order. The long path keeps its leading slash, then "...",
    // the last two folders and the file name; the short one is shown whole.
    EXPECT_TRUE(texts.contains("&1 /.../Messungen/Messungen/lauf-03.ak1")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("&2 /home/anna/kurz.ak1")) << texts.join("|").toStdString();
    // The status text keeps the full 312-character path.
    EXPECT_TRUE(tips.contains(QString::fromStdString(files[0])));
    menu->adjustSize();
    EXPECT_LT(menu->width(), 500) << "a 300-character path would make it several times wider";
    kvtest::SaveShot(menu.get(), "ribbon-file-menu-long-recent-path");
}

// A split button whose own command cannot run (New Window without a
// document, Help while Help Topics is off) draws its own part as a disabled
// button does and runs nothing from it; its arrow stays live for the menu.
TEST_F(FrameTest, ASplitButtonShowsAndActsByItsOwnCommandAndKeepsItsArrow)
{
    CMainFrame& f = MakeFrame();
    auto* w = qobject_cast<QMainWindow*>(f.GetWidget());
    w->resize(1600, 900);
    w->show();
    f.GetRibbon().SetActiveCategory(2);
    kv::ProcessMessages(30);
    CRibbonBarWidget* ribbon = f.GetRibbonWidget();
    // The same checks run for both split commands; each pass registers fresh handlers with its own
    // enabled flag and run counter.
    for (const UINT id : {UINT(ID_WINDOW_NEW), ID_HELP_FINDER}) {
        bool enabled = false;
        int runs = 0;
        f.OnCommandId(id, [&] { ++runs; });
        // The update handler reports the command disabled until enabled is set to true below.
        f.OnUpdateCommandId(id, [&](CCmdUI* ui) { ui->Enable(enabled ? TRUE : FALSE); });
        ribbon->UpdateStates();
        std::vector<QAbstractButton*> found = ribbon->FindButtons(id);
        ASSERT_EQ(found.size(), 1u) << id;
        auto* button = qobject_cast<QToolButton*>(found[0]);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << id;
        QStyleOptionToolButton opt;
        opt.initFrom(button);
        opt.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        // Options that describe a tool button with a menu-button popup let the style report where
        // the arrow part lies.
        const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, button);
        // The own part is the button minus the arrow strip: an arrow starting in the right half
        // trims the width, one in the bottom half trims the height. For example, width 60 with the
        // arrow at x 45 and 15 wide leaves 45.
        const QRect own = button->rect().adjusted(0, 0, arrow.left() >= button->width() / 2 ? -arrow.width() : 0,
                                                  arrow.top() >= button->height() / 2 ? -arrow.height() : 0);
        ASSERT_FALSE(own.intersects(arrow)) << id;

        // The own part looks as the button does when it is disabled.
        const auto same = [](const QImage& a, const QImage& b, const QRect& r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y))
                        return false;
            return true;
        };
        const QImage split = button->grab().toImage();
        // Disabling the widget gives a reference picture; UpdateStates must enable it again
        // because its arrow has to stay usable.
        button->setEnabled(false);
        const QImage disabled = button->grab().toImage();
        ribbon->UpdateStates();
        ASSERT_TRUE(button->isEnabled()) << id << ": the arrow stays usable";
        EXPECT_TRUE(same(split, disabled, own)) << id << ": the own part looks disabled";
        kvtest::SaveShot(button, QString("ribbon-split-%1-off").arg(id));

        // A click on the own part runs nothing; the arrow opens the menu.
        QTest::mouseClick(button, Qt::LeftButton, {}, own.center());
        kv::ProcessMessages(30);
        EXPECT_EQ(runs, 0) << id;
        bool menuShown = false;
        // The timer, parented to the button, notes after 100 ms whether the menu opened and hides
        // it, so the arrow click does not leave an open menu behind.
        QTimer::singleShot(100, button, [&] {
            menuShown = button->menu()->isVisible();
            button->menu()->hide();
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, arrow.center());
        kv::ProcessMessagesUntil([&] { return menuShown; }, 2000);
        EXPECT_TRUE(menuShown) << id;

        // Once the command can run, the own part shows it and runs it.
        enabled = true;
        ribbon->UpdateStates();
        // Once the update handler allows the command, the own part must no longer match the
        // disabled picture.
        EXPECT_FALSE(same(button->grab().toImage(), disabled, own)) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, own.center());
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return runs == 1; }, 3000)) << id;
    }
}

TEST_F(FrameTest, WithTheWindows7LookADoubleClickOnTheFileButtonLeavesItsMenuOpen)
{
    // A double click as the pointer sends it: the first press opens the
    // menu, which then takes the pointer, so the release, the second press
    // and the double click go to the menu's window; left alone, the double
    // click there closes the menu again.
    struct Case { UINT look; bool menuOpen; };
    // With the Windows 7 look the double click must leave the File menu open; with Office Blue it
    // closes again.
    for (const Case c : {Case{ID_APP_LOOK_WINDOWS_7, true}, Case{ID_APP_LOOK_OFFICE_BLUE, false}}) {
        CMainFrame& f = MakeFrame();
        auto* w = qobject_cast<QMainWindow*>(f.GetWidget());
        w->show();
        kv::ProcessMessages(30);
        f.ExecuteCommand(c.look);
        QToolButton* file = f.GetRibbonWidget()->GetFileButton();
        QMenu* menu = file->menu();
        const QPoint global = file->mapToGlobal(file->rect().center());
        // The pointer's own events with their times, 20 ms apart.
        static int clock = 1000000;
        clock += 10000;
        auto send = [&](QWindow* to, QEvent::Type type, Qt::MouseButtons state, int at) {
            const QPointF local = to->mapFromGlobal(QPointF(global));
            // The event is injected at window-system level with an explicit time, so Qt's own
            // double-click detection pairs the presses at 0 and 40.
            qt_handleMouseEvent(to, local, QPointF(global), state, Qt::LeftButton, type, {}, clock + at);
        };
        // The open menu waits for the pointer; what the double click leaves is
        // looked at before the menu is closed again.
        bool openAfter = false;
        // About 100 ms after the first press the menu is open and grabs the pointer; the remaining
        // release, press and release go to its popup window at 20, 40 and 60.
        QTimer::singleShot(100, menu, [&] {
            QWindow* popup = menu->windowHandle();
            send(popup, QEvent::MouseButtonRelease, Qt::NoButton, 20);
            send(popup, QEvent::MouseButtonPress, Qt::LeftButton, 40);
            send(popup, QEvent::MouseButtonRelease, Qt::NoButton, 60);
            // The later check records whether the menu is still open, then hides it; hiding it
            // ends the wait below.
            QTimer::singleShot(150, w, [&] {
                openAfter = menu->isVisible();
                if (openAfter)
                    kvtest::SaveShot(w, "ribbon-windows7-file-menu");
                menu->hide();
            });
        });
        send(w->windowHandle(), QEvent::MouseButtonPress, Qt::LeftButton, 0);
        kv::ProcessMessagesUntil([&] { return !menu->isVisible(); }, 2000);
        EXPECT_EQ(openAfter, c.menuOpen) << c.look;
        // The double click must not maximise the main window either.
        EXPECT_FALSE(w->isMaximized());
    }
}

} // namespace
