// The ribbon and the frame from the keyboard: keys go to the window as the
// keyboard sends them, and the commands arrive through the frame's routing.
#include "DeviceSelDlg.h"
#include "FrameFixture.h"
#include "RibbonBarWidget.h"
#include "RibbonKeyTips.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <set>

namespace {

using kvtest::FrameTest;
using Level = CRibbonKeyTips::Level;

class RibbonKeyboardTest : public FrameTest {
protected:
    CMainFrame& Open()
    {
        CMainFrame& f = MakeFrame();
        window = qobject_cast<QMainWindow*>(f.GetWidget());
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        kv::ProcessMessages(50);
        tips = f.GetRibbonWidget()->GetKeyTips();
        return f;
    }
    QWindow* Win() const { return window->windowHandle(); }
    // A key as the keyboard sends it to the window with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWindow* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->windowHandle() : Win();
        QTest::keyClick(target, key, mods);
        kv::ProcessMessages(0);
    }
    void Alt()
    {
        QTest::keyPress(Win(), Qt::Key_Alt);
        QTest::keyRelease(Win(), Qt::Key_Alt);
        kv::ProcessMessages(0);
    }
    std::set<std::string> Shown() const
    {
        std::set<std::string> texts;
        for (const auto& s : tips->ShownTips())
            texts.insert(s.text.toStdString());
        return texts;
    }
    // Every tip sits on its element, no two tips cover each other, and no
    // tip covers the text of an element.
    void ExpectTipsPlaced(const std::string& what) const
    {
        const auto shown = tips->ShownTips();
        ASSERT_FALSE(shown.empty()) << what;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i].badgeRect.intersects(shown[i].targetRect))
                << what << ": " << shown[i].text.toStdString() << " lies off its element";
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].badgeRect.intersects(shown[j].badgeRect))
                    << what << ": " << shown[i].text.toStdString() << " covers " << shown[j].text.toStdString();
        }
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            // The pixels of the element's text: where it looks otherwise without it.
            const QImage with = b->grab().toImage();
            const QString text = b->text();
            b->setText(QString());
            const QImage without = b->grab().toImage();
            b->setText(text);
            for (const auto& tip : shown) {
                if (!tip.badge || tip.badge->window() != b->window())
                    continue; // a menu's tips lie on the menu
                const QRect over = QRect(b->mapFromGlobal(tip.badgeRect.topLeft()), tip.badgeRect.size()) & b->rect();
                int covered = 0;
                for (int y = over.top(); y <= over.bottom(); ++y)
                    for (int x = over.left(); x <= over.right(); ++x)
                        covered += with.pixel(x * with.width() / b->width(), y * with.height() / b->height())
                                   != without.pixel(x * with.width() / b->width(), y * with.height() / b->height());
                EXPECT_EQ(covered, 0) << what << ": " << tip.text.toStdString() << " covers the text of "
                                      << RibbonCompareName(text.toStdString());
            }
        }
    }
    // A handler of the frame that counts, enabled unless told otherwise.
    void Count(CMainFrame& f, UINT id, bool enabled = true)
    {
        f.OnCommandId(id, [this, id] { ++runs[id]; });
        f.OnUpdateCommandId(id, [enabled](CCmdUI* ui) { ui->Enable(enabled ? TRUE : FALSE); });
    }
    bool Ran(UINT id, int times = 1)
    {
        return kv::ProcessMessagesUntil([&] { return runs[id] >= times; }, 3000);
    }

    QMainWindow* window = nullptr;
    CRibbonKeyTips* tips = nullptr;
    std::map<UINT, int> runs;
};

// F10 does what Alt on its own does: the top row's tips, a letter goes on
// from there, and F10 again takes them away.
TEST_F(RibbonKeyboardTest, F10ShowsTheTipsAsAltDoesAndTakesThemAway)
{
    CMainFrame& f = Open();
    ASSERT_EQ(tips->GetLevel(), Level::Off);
    Key(Qt::Key_F10);
    ASSERT_EQ(tips->GetLevel(), Level::Top);
    EXPECT_EQ(Shown().count("V"), 1u);
    Key(Qt::Key_V);
    EXPECT_EQ(tips->GetLevel(), Level::Category);
    EXPECT_EQ(f.GetRibbon().GetActiveCategory(), 2);
    Key(Qt::Key_F10);
    EXPECT_EQ(tips->GetLevel(), Level::Off);
    EXPECT_TRUE(Shown().empty());
    Key(Qt::Key_F10);
    EXPECT_EQ(tips->GetLevel(), Level::Top);
    Key(Qt::Key_F10);
    EXPECT_EQ(tips->GetLevel(), Level::Off);
    // With a modifier it is another key.
    Key(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(tips->GetLevel(), Level::Off);
}

TEST_F(RibbonKeyboardTest, AltShowsTheTipsALetterOpensItsCategoryAndEscGoesBack)
{
    CMainFrame& f = Open();
    EXPECT_EQ(tips->GetLevel(), Level::Off);
    Alt();
    ASSERT_EQ(tips->GetLevel(), Level::Top);
    // The File button, the quick access bar by its places, the categories
    // (Home by its '&'), the style menu and the help button.
    EXPECT_EQ(Shown(), (std::set<std::string>{"F", "1", "2", "3", "4", "5", "6", "H", "E", "V", "S", "A"}));
    ExpectTipsPlaced("top row");
    kvtest::SaveShot(window, "ribbon-keytips-top");

    Key(Qt::Key_V);
    ASSERT_EQ(tips->GetLevel(), Level::Category);
    EXPECT_EQ(f.GetRibbon().GetActiveCategory(), 2);
    EXPECT_EQ(f.GetRibbonWidget()->GetTabBar()->currentIndex(), 2);
    const std::set<std::string> view = Shown();
    for (const char* t : {"A1", "A2", "A3", "1", "2", "3", "C1", "C2", "U", "O", "S", "GR", "N", "Z", "V", "L", "R", "I"})
        EXPECT_TRUE(view.count(t)) << t;
    ExpectTipsPlaced("View");
    kvtest::SaveShot(window, "ribbon-keytips-view");

    Key(Qt::Key_Escape);
    EXPECT_EQ(tips->GetLevel(), Level::Top);
    EXPECT_EQ(Shown().count("V"), 1u);
    Key(Qt::Key_E);
    EXPECT_EQ(tips->GetLevel(), Level::Category);
    EXPECT_EQ(f.GetRibbon().GetActiveCategory(), 1);
    ExpectTipsPlaced("Presets");
    kvtest::SaveShot(window, "ribbon-keytips-presets");
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(tips->GetLevel(), Level::Off);
    EXPECT_TRUE(tips->ShownTips().empty());

    // Alt again takes the tips away; a click does too.
    Alt();
    EXPECT_EQ(tips->GetLevel(), Level::Top);
    Alt();
    EXPECT_EQ(tips->GetLevel(), Level::Off);
    Alt();
    QTest::mouseClick(Win(), Qt::LeftButton, {}, QPoint(600, 500));
    EXPECT_EQ(tips->GetLevel(), Level::Off);
}

TEST_F(RibbonKeyboardTest, TipLettersRunTheirElementsThroughTheRouting)
{
    CMainFrame& f = Open();
    Count(f, ID_CONNECT);
    Count(f, ID_DISCONNECT, false);
    Count(f, (ID_GRAPH_SELECTION1 + 1));
    Count(f, ID_PENSIZE_GRAPH);
    Count(f, ID_WINDOW_CASCADE);
    Count(f, ID_PANE_CELL);
    Count(f, ID_GRID_TIME);
    Count(f, ID_DEVICE_SELECTION);
    Count(f, ID_APP_LOOK_OFFICE_SILVER);
    Count(f, ID_FILE_OPEN);

    struct Case {
        const char* what;
        std::vector<Qt::Key> keys; // after Alt
        UINT id;
    };
    const Case cases[] = {
        {"Home, Connect", {Qt::Key_H, Qt::Key_C}, ID_CONNECT},
        {"a tip that begins others waits: p, then 2", {Qt::Key_E, Qt::Key_P, Qt::Key_2}, (ID_GRAPH_SELECTION1 + 1)},
        {"... and Enter takes the short one", {Qt::Key_E, Qt::Key_P, Qt::Key_Return}, ID_PENSIZE_GRAPH},
        {"two letters", {Qt::Key_E, Qt::Key_G, Qt::Key_T}, ID_GRID_TIME},
        {"equal tips get a digit: Cell Info", {Qt::Key_V, Qt::Key_C, Qt::Key_1}, ID_PANE_CELL},
        {"equal tips get a digit: Cascade", {Qt::Key_V, Qt::Key_C, Qt::Key_2}, ID_WINDOW_CASCADE},
        {"Home, Device Selection", {Qt::Key_H, Qt::Key_L}, ID_DEVICE_SELECTION},
        {"the style menu, and in it Silver", {Qt::Key_S, Qt::Key_S}, ID_APP_LOOK_OFFICE_SILVER},
        {"the quick access bar by its places: Open", {Qt::Key_2}, ID_FILE_OPEN},
    };
    for (const Case& c : cases) {
        Alt();
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            Key(c.keys[i]);
            if (i + 1 < c.keys.size()) {
                EXPECT_NE(tips->GetLevel(), Level::Off) << c.what;
            }
        }
        EXPECT_TRUE(Ran(c.id)) << c.what;
        EXPECT_EQ(tips->GetLevel(), Level::Off) << c.what << ": running ends the tips";
        runs.clear();
    }

    // A tip that begins others shows that Enter takes it, before its letter
    // and while it waits; a tip that begins none shows its letters alone.
    const std::string pEnter = "P\xE2\x86\xB5"; // P and the Enter key's mark
    Alt();
    Key(Qt::Key_H);
    EXPECT_EQ(Shown().count("P"), 1u) << "Home's Properties begins no other tip";
    Key(Qt::Key_Escape);
    Key(Qt::Key_E);
    EXPECT_EQ(Shown().count(pEnter), 1u);
    EXPECT_EQ(Shown().count("P"), 0u);
    ExpectTipsPlaced("Presets with a waiting tip");
    // While a prefix waits, only the tips that go on with it show.
    Key(Qt::Key_P);
    EXPECT_EQ(Shown(), (std::set<std::string>{pEnter, "P1", "P2", "P3"}));
    kvtest::SaveShot(window, "ribbon-keytips-presets-p");
    Key(Qt::Key_Escape);
    EXPECT_GT(Shown().size(), 4u) << "Esc gives the whole category back";
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);

    // A disabled element does nothing; its tips stay.
    Alt();
    Key(Qt::Key_H);
    Key(Qt::Key_D);
    kv::ProcessMessages(100);
    EXPECT_EQ(runs[ID_DISCONNECT], 0);
    EXPECT_EQ(tips->GetLevel(), Level::Category);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(tips->GetLevel(), Level::Off);
}

TEST_F(RibbonKeyboardTest, AltFOpensTheFileMenuWithItsTips)
{
    CMainFrame& f = Open();
    Count(f, ID_FILE_EXPORT_PACK);
    Count(f, ID_OPTIONS);

    Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(tips->GetLevel(), Level::Menu);
    QMenu* menu = tips->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return menu->isVisible(); }, 2000));
    kv::ProcessMessages(80);
    const std::set<std::string> file = Shown();
    for (const char* t : {"N", "O", "S", "A", "H", "L", "D", "P", "W", "B", "C", "I", "X"})
        EXPECT_TRUE(file.count(t)) << t;
    ExpectTipsPlaced("File menu");
    kvtest::SaveShot(menu, "ribbon-keytips-file-menu");

    // "h" opens the Save As menu; Esc comes back to the File menu, then to the top row.
    Key(Qt::Key_H);
    QMenu* saveAs = tips->GetMenu();
    ASSERT_NE(saveAs, menu);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return saveAs->isVisible(); }, 2000));
    EXPECT_EQ(Shown().count("E"), 1u);
    Key(Qt::Key_Escape);
    EXPECT_EQ(tips->GetMenu(), menu);
    EXPECT_FALSE(saveAs->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_EQ(tips->GetLevel(), Level::Top);
    EXPECT_FALSE(menu->isVisible());

    // F, H, E: Export, and everything closes.
    Key(Qt::Key_F);
    Key(Qt::Key_H);
    Key(Qt::Key_E);
    EXPECT_TRUE(Ran(ID_FILE_EXPORT_PACK));
    EXPECT_EQ(tips->GetLevel(), Level::Off);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A bottom button by the letter of its text.
    Key(Qt::Key_F, Qt::AltModifier);
    Key(Qt::Key_I);
    EXPECT_TRUE(Ran(ID_OPTIONS));
}

// The recent files of the File menu carry their number as the access
// character of their text: by the keyboard that number is their tip, and no
// badge shows it a second time. Ten files: the tenth is reached by its 0.
TEST_F(RibbonKeyboardTest, RecentFilesAreChosenByTheNumberTheirTextShows)
{
    CWinApp app("Corvane");
    app.SetRegistryKey("KvFrameTest");
    app.LoadStdProfileSettings(10);
    for (int i = 10; i >= 1; --i)
        app.AddToRecentFileList("/home/anna/Messungen/lauf-" + std::to_string(i) + ".ak1");
    ASSERT_EQ(app.m_pRecentFileList->GetCount(), 10);
    CMainFrame& f = Open();
    const struct {
        Qt::Key key;
        UINT id;
        const char* text;
    } cases[] = {
        {Qt::Key_1, ID_FILE_MRU_FILE1, "&1 /home/anna/Messungen/lauf-1.ak1"},
        {Qt::Key_2, ID_FILE_MRU_FILE1 + 1, "&2 /home/anna/Messungen/lauf-2.ak1"},
        {Qt::Key_0, ID_FILE_MRU_FILE1 + 9, "1&0 /home/anna/Messungen/lauf-10.ak1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Count(f, c.id);
        Alt();
        Key(Qt::Key_F);
        ASSERT_EQ(tips->GetLevel(), Level::Menu);
        QMenu* menu = tips->GetMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return menu->isVisible(); }, 2000));
        kv::ProcessMessages(80);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.text))) << texts.join("|").toStdString();
        const std::set<std::string> shown = Shown();
        for (const char* digit : {"0", "1", "2", "9", "10"})
            EXPECT_EQ(shown.count(digit), 0u) << digit << " is drawn over the number the text shows";
        EXPECT_TRUE(shown.count("O") && shown.count("X")) << "the commands keep their tips";
        ExpectTipsPlaced("File menu with recent files");
        if (c.key == Qt::Key_1)
            kvtest::SaveShot(menu, "ribbon-keytips-file-menu-recent");
        Key(c.key);
        EXPECT_TRUE(Ran(c.id));
        EXPECT_EQ(tips->GetLevel(), Level::Off);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// Every element of the ribbon is reached by a tip: the top row's (the File
// button, the quick access bar, the tabs, the style menu and help) and each
// element of every category's panels, with the panels of each device kind,
// also a panel that a narrow window folds into one button.
TEST_F(RibbonKeyboardTest, EveryElementOfTheRibbonHasATip)
{
    CMainFrame& f = Open();
    CRibbonBarWidget* ribbon = f.GetRibbonWidget();
    const QString minimize = QString::fromStdString(kv::LoadString(kv::resources::IDS_MINIMIZE_RIBBON));
    // The elements on view, in the panels or the top row, that no shown tip is on.
    auto untipped = [&](bool panels) {
        const auto shown = tips->ShownTips();
        auto tipped = [&shown](const QRect& target) {
            return std::any_of(shown.begin(), shown.end(),
                               [&target](const CRibbonKeyTips::Shown& s) { return s.targetRect == target; });
        };
        std::vector<std::string> missing;
        for (QAbstractButton* b : ribbon->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || ribbon->GetPanelArea()->isAncestorOf(b) != panels
                || qobject_cast<QTabBar*>(b->parentWidget()) || b->toolTip() == minimize)
                continue;
            if (!tipped(QRect(b->mapToGlobal(QPoint()), b->size())))
                missing.push_back(RibbonCompareName((b->text().isEmpty() ? b->toolTip() : b->text()).toStdString()));
        }
        QTabBar* tabs = ribbon->GetTabBar();
        for (int i = 0; !panels && i < tabs->count(); ++i)
            if (!tipped(QRect(tabs->mapToGlobal(tabs->tabRect(i).topLeft()), tabs->tabRect(i).size())))
                missing.push_back(RibbonCompareName(tabs->tabText(i).toStdString()));
        return missing;
    };

    const std::pair<const char*, int> kinds[] = {{"all kinds", -1}, {"speed controllers", 2}, {"balancers", 1}};
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        if (kind >= 0)
            f.SendMessage(WM_SELECT_DEVICE, WPARAM(-1), LPARAM(kind));
        for (int width : {1280, 800}) {
            window->resize(width, 800);
            kv::ProcessMessages(20);
            Alt();
            ASSERT_EQ(tips->GetLevel(), Level::Top);
            EXPECT_EQ(untipped(false), std::vector<std::string>()) << "the top row, " << width;
            const std::vector<CRibbonCategory> categories = f.GetRibbon().categories;
            for (const CRibbonCategory& c : categories) {
                const std::string tip = RibbonKeyTip(c.keyTip, c.name);
                ASSERT_EQ(tip.size(), 1u) << c.name;
                Key(Qt::Key(Qt::Key_A + (tip[0] - 'a')));
                ASSERT_EQ(tips->GetLevel(), Level::Category) << c.name;
                EXPECT_EQ(untipped(true), std::vector<std::string>()) << c.name << ", " << width;
                Key(Qt::Key_Escape);
            }
            Key(Qt::Key_Escape);
        }
        window->resize(1280, 800);
        kv::ProcessMessages(20);
        if (kind == 2) {
            // The vantor panel's element that had no tip.
            Count(f, ID_VANTOR_DEFAULT);
            ribbon->UpdateStates();
            Alt();
            Key(Qt::Key_H);
            Key(Qt::Key_V);
            EXPECT_TRUE(Ran(ID_VANTOR_DEFAULT)) << "Set vantor to default";
        }
        EXPECT_EQ(tips->GetLevel(), Level::Off);
    }
}

TEST_F(RibbonKeyboardTest, ASplitButtonWhoseCommandCannotRunOpensItsMenu)
{
    // The help button's own command (Help Topics) is never offered here; its
    // tip opens its menu, whose items are then reached by their tips or the
    // arrow keys. The same for a split button in a category.
    CMainFrame& f = Open();
    Count(f, ID_HELP_FINDER, false);
    Count(f, ID_CHECK_FOR_UPDATES);
    Count(f, ID_APP_ABOUT);
    Count(f, ID_WINDOW_NEW, false);
    Count(f, ID_NEW_LIST_WINDOW);

    Alt();
    Key(Qt::Key_A);
    ASSERT_EQ(tips->GetLevel(), Level::Menu);
    QMenu* help = tips->GetMenu();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return help->isVisible(); }, 2000));
    kv::ProcessMessages(80);
    EXPECT_EQ(Shown(), (std::set<std::string>{"H", "A"}));
    ExpectTipsPlaced("help menu");
    kvtest::SaveShot(help, "ribbon-keytips-help-menu");
    Key(Qt::Key_A);
    EXPECT_TRUE(Ran(ID_APP_ABOUT));
    EXPECT_EQ(tips->GetLevel(), Level::Off);

    // "Check for Updates..." has no tip of its own: the arrow keys reach it.
    Alt();
    Key(Qt::Key_A);
    help = tips->GetMenu();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return help->isVisible(); }, 2000));
    for (int i = 0; i < 3 && !(help->activeAction() && help->activeAction()->text() == "Check for Updates..."); ++i)
        Key(Qt::Key_Down);
    ASSERT_NE(help->activeAction(), nullptr);
    EXPECT_EQ(help->activeAction()->text(), "Check for Updates...");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Ran(ID_CHECK_FOR_UPDATES));

    // View, New Window without a window to copy: its menu, and there New List Window.
    Alt();
    Key(Qt::Key_V);
    Key(Qt::Key_N);
    ASSERT_EQ(tips->GetLevel(), Level::Menu);
    EXPECT_EQ(Shown().count("L"), 1u);
    Key(Qt::Key_L);
    EXPECT_TRUE(Ran(ID_NEW_LIST_WINDOW));
    EXPECT_EQ(runs[ID_WINDOW_NEW], 0);
    EXPECT_EQ(tips->GetLevel(), Level::Off);
}

TEST_F(RibbonKeyboardTest, AMinimisedRibbonShowsTheChosenCategoryForOneChoice)
{
    CMainFrame& f = Open();
    Count(f, ID_COLORS_GRAPH);
    f.GetRibbon().SetMinimized(true);
    kv::ProcessMessages(20);
    QWidget* panels = f.GetRibbonWidget()->GetPanelArea();
    EXPECT_FALSE(panels->isVisible());
    Alt();
    Key(Qt::Key_E);
    EXPECT_TRUE(f.GetRibbonWidget()->GetPanelArea()->isVisible());
    kv::ProcessMessages(80);
    ExpectTipsPlaced("minimised Presets");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(f.GetRibbonWidget()->GetPanelArea()->isVisible()) << "Esc closes what the letter opened";
    Key(Qt::Key_E);
    Key(Qt::Key_C);
    EXPECT_TRUE(Ran(ID_COLORS_GRAPH));
    EXPECT_FALSE(f.GetRibbonWidget()->GetPanelArea()->isVisible());
    EXPECT_TRUE(f.GetRibbon().IsMinimized());
}

TEST_F(RibbonKeyboardTest, TheFramesAcceleratorsRunEnabledCommands)
{
    CMainFrame& f = Open();
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; UINT id; };
    const Case cases[] = {{Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN},
                          {Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
                          {Qt::Key_P, Qt::ControlModifier, ID_FILE_PRINT},
                          {Qt::Key_L, Qt::ControlModifier, ID_READ_ONLINE_DATA},
                          {Qt::Key_E, Qt::ControlModifier, ID_FILE_EXPORT_PACK},
                          {Qt::Key_F5, Qt::NoModifier, ID_WINDOW_REDRAW}};
    for (const Case& c : cases) {
        Count(f, c.id);
        Key(c.key, c.mods);
        EXPECT_TRUE(Ran(c.id)) << c.id;
    }
    // From a pane's window too, but never a command that its rule disables.
    f.GetOutputPane()->setFocus();
    for (const Case& c : cases) {
        Count(f, c.id, false);
        Key(c.key, c.mods);
    }
    kv::ProcessMessages(100);
    for (const Case& c : cases)
        EXPECT_EQ(runs[c.id], 1) << c.id;

    // A window that goes while it has the keys can leave the program without
    // an active window, the frame in front: its keys still arrive there.
    auto* passing = new QWidget;
    passing->show();
    passing->activateWindow();
    kv::ProcessMessagesUntil([&] { return passing->isActiveWindow(); }, 2000);
    delete passing;
    kv::ProcessMessages(20);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    for (const Case& c : cases)
        Count(f, c.id, c.id != ID_FILE_SAVE);
    for (const Case& c : cases) {
        QTest::keyClick(Win(), c.key, c.mods);
        kv::ProcessMessages(0);
    }
    kv::ProcessMessages(100);
    for (const Case& c : cases)
        EXPECT_EQ(runs[c.id], c.id == ID_FILE_SAVE ? 1 : 2) << c.id;
}

} // namespace
