// The main menu and its command table, on the whole program.
#include "LegacyAppWindowsFixture.h"
#include "LegacyCrvDlgs.h"
#include "LegacyInfoWindows.h"
#include "LegacyMainCommands.h"
#include "LegacyMenuBar.h"
#include "LegacyMenuResources.h"
#include "LegacyOnlineWindows.h"

#include "FieldScan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace legacy;
using namespace legacytest;
using kv::RecordingUiServices;

namespace {

class MainCommandsTest : public LegacyAppWindowsTest {
protected:
    QMenuBar* Bar() { return static_cast<QMainWindow*>(Frame().GetWidget())->menuBar(); }
    std::vector<std::string> MenuLines() { return MenuBarLines(Bar(), Frame()); }
    // "ticked", "grey" or "" of an item of the menu bar.
    std::string Mark(UINT id)
    {
        QAction* a = FindMenuAction(Bar(), id);
        if (!a)
            return "missing";
        for (QAction* top : Bar()->actions())
            if (top->menu())
                MenuBarLines(Bar(), Frame());
        return std::string(a->isChecked() ? "ticked" : "") + (a->isEnabled() ? "" : "grey");
    }
};

TEST_F(MainCommandsTest, RangeCOfPack2TicksOnlyThatItemAndMixedRangesTickNone)
{
    Start();
    Run(11913);
    EXPECT_EQ(Mark(11913), "ticked");
    EXPECT_EQ(Mark(11910), "") << "pack 2 Fit";
    EXPECT_EQ(Mark(11900), "ticked") << "pack 1 stays at Fit";
    EXPECT_EQ(Mark(11920), "ticked") << "pack 3 stays at Fit";
    for (UINT id : {11901u, 11906u, 11921u, 11926u})
        EXPECT_EQ(Mark(id), "") << id;
    EXPECT_EQ(FindMenuAction(Bar(), 11916), nullptr) << "11916 is not used";
    Run(11917);
    EXPECT_EQ(CurrentCurveSelections[1].rangeIndex[0], 6) << "11917 is Range F of pack 2";

    // The graph design dialog gives mixed indices: none of pack 2's seven items is ticked.
    Modal().QueueAccept([](QDialog& d) {
        auto& design = dynamic_cast<TCrvDesDlg&>(d);
        design.RangeList(1)->setCurrentIndex(2);
        design.RangeList(2)->setCurrentIndex(3);
    });
    Run(11918);
    for (UINT id : {11910u, 11911u, 11912u, 11913u, 11914u, 11915u, 11917u})
        EXPECT_EQ(Mark(id), "") << id;
}

// "Properties..." of each pack's default graph design, chosen in the menu as a
// user does: the item is enabled and its click runs the dialog.
TEST_F(MainCommandsTest, EachPacksGraphDesignPropertiesOpensFromTheMenu)
{
    Start();
    const UINT properties[3] = {11907, 11918, 11927};
    const UINT fit[3] = {11900, 11910, 11920};
    for (int pack = 0; pack < 3; ++pack) {
        SCOPED_TRACE(pack + 1);
        EXPECT_EQ(Mark(properties[pack]), "");
        QAction* item = FindMenuAction(Bar(), properties[pack]);
        ASSERT_NE(item, nullptr);
        const std::size_t shown = Modal().Shown().size();
        Modal().QueueAccept([](QDialog& d) { dynamic_cast<TCrvDesDlg&>(d).RangeList(1)->setCurrentIndex(2); });
        item->trigger();
        EXPECT_EQ(Modal().Shown().size(), shown + 1) << "the dialog ran";
        EXPECT_EQ(Modal().Pending(), 0);
        EXPECT_EQ(Mark(fit[pack]), "") << "the pack's indices are no longer all Fit";
        for (int other = pack + 1; other < 3; ++other)
            EXPECT_EQ(Mark(fit[other]), "ticked") << "pack " << other + 1 << " unchanged";
    }
    // The ranges themselves still answer with their ticks.
    EXPECT_EQ(Mark(11917), "");
    EXPECT_EQ(FindMenuAction(Bar(), 11916), nullptr);
}

// The ini's recent files in the File menu: numbered above "Exit", newest
// first; choosing one opens it and brings it to the top.
TEST_F(MainCommandsTest, TheFileMenuShowsTheRecentFilesInTheOrderOfUse)
{
    Start("[MRU]\nCount=3\n");
    auto fileMenu = [this] {
        std::vector<std::string> file;
        const std::vector<std::string> lines = MenuLines();
        for (std::size_t i = 1; i < lines.size() && lines[i].rfind("  ", 0) == 0; ++i)
            file.push_back(lines[i]);
        return file;
    };
    const std::vector<std::string> plain = fileMenu();
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(plain[plain.size() - 2], "  -") << "no recent files: the menu as the resource has it";
    EXPECT_EQ(plain.back(), "  24310 E&xit\tAlt+F4");

    const std::vector<std::string> names = {"a.ak1", "b&c.ak2", "d.ak3", "e.ak1"};
    for (const std::string& name : names) {
        TDrawDocument doc;
        doc.OnNewDocument();
        ASSERT_TRUE(doc.OnSaveDocument(Path(name)));
        ASSERT_NE(app->OpenFile(Path(name)), nullptr) << name;
    }
    auto tail = [&](std::size_t n) {
        const std::vector<std::string> file = fileMenu();
        return std::vector<std::string>(file.end() - std::ptrdiff_t(n), file.end());
    };
    // The test's folder is too long a name to show: the names follow the root and "...".
    const std::string testFolder = FolderOf(Path("e.ak1"));
    ASSERT_GT(testFolder.size() - testFolder.rfind('/'), 40u);
    const std::string id = std::to_string(ID_FILE_MRU_FILE1);
    EXPECT_EQ(tail(6), (std::vector<std::string>{"  -", "  " + id + " &1 /.../e.ak1",
                                                 "  " + std::to_string(ID_FILE_MRU_FILE1 + 1) + " &2 /.../d.ak3",
                                                 "  " + std::to_string(ID_FILE_MRU_FILE1 + 2) + " &3 /.../b&&c.ak2",
                                                 "  -", "  24310 E&xit\tAlt+F4"}))
        << "three of four (Count=3); an ampersand of a path is shown as one";
    EXPECT_EQ(fileMenu().size(), plain.size() + 4);

    // Choosing the third opens that file and makes it the first.
    app->CloseAllDocuments(FALSE);
    fileMenu(); // the user opens the menu
    QAction* third = FindMenuAction(Bar(), ID_FILE_MRU_FILE1 + 2);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->isEnabled());
    third->trigger();
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    EXPECT_EQ(app->m_pDocManager->GetAllDocuments().front()->GetPathName(), Path("b&c.ak2"));
    const std::vector<std::string> after = tail(5);
    EXPECT_EQ(after[0], "  " + id + " &1 /.../b&&c.ak2");
    EXPECT_EQ(after[1], "  " + std::to_string(ID_FILE_MRU_FILE1 + 1) + " &2 /.../e.ak1");
    EXPECT_EQ(after[2], "  " + std::to_string(ID_FILE_MRU_FILE1 + 2) + " &3 /.../d.ak3");
    EXPECT_EQ(legacy::Ini().GetString("MRU", "File1", ""), Path("b&c.ak2"));

    // Each opening builds the list anew: no entry twice, one separator.
    fileMenu();
    EXPECT_EQ(fileMenu().size(), plain.size() + 4);
    QMenu* file = Bar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(kv::ProcessMessagesUntil([file] { return file->isVisible(); }, 2000));
    EXPECT_EQ(fileMenu().size(), plain.size() + 4);
    file->grab().save(ArtifactPath(QStringLiteral("file-menu-recent.png")));
    file->hide();

    EXPECT_EQ(RecentFileText(9, "/p/x.ak1"), QStringLiteral("1&0 /p/x.ak1"));
    EXPECT_EQ(RecentFileText(15, "/p/x.ak1"), QStringLiteral("16 /p/x.ak1"));
}

// A long path does not widen the File menu: it is shown shortened, the whole
// path in the status bar. A file that has gone is reported and leaves the
// list, as in the other programs.
TEST_F(MainCommandsTest, LongRecentPathsAreShortenedAndAFileThatIsGoneLeavesTheList)
{
    std::string deep = folder;
    while (deep.size() < 300)
        deep += "/Messungen";
    std::filesystem::create_directories(deep);
    const std::string kept = deep + "/lauf-03.ak1";
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        ASSERT_TRUE(doc.OnSaveDocument(kept));
    }
    const std::string gone = Path("gone.ak1");
    Start("[MRU]\nCount=4\nFile1=" + gone + "\nFile2=" + kept + "\n");
    QMenu* file = Bar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    MenuLines(); // the user opens the menu
    QAction* first = FindMenuAction(Bar(), ID_FILE_MRU_FILE1);
    QAction* second = FindMenuAction(Bar(), ID_FILE_MRU_FILE1 + 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->text().toStdString(), "&2 /.../Messungen/Messungen/lauf-03.ak1");
    EXPECT_EQ(second->statusTip().toStdString(), kept);
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(kv::ProcessMessagesUntil([file] { return file->isVisible(); }, 2000));
    EXPECT_LT(file->width(), 500) << "a 300-character path would make it several times wider";
    file->grab().save(ArtifactPath(QStringLiteral("file-menu-long-recent-path.png")));
    file->hide();

    kvtest::Ui().Clear();
    MenuLines(); // opened again: the entries are made anew
    first = FindMenuAction(Bar(), ID_FILE_MRU_FILE1);
    ASSERT_NE(first, nullptr);
    first->trigger();
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox), 1) << "the file is gone";
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
    EXPECT_EQ(app->GetRecentFiles()->GetCount(), 1);
    EXPECT_EQ(legacy::Ini().GetString("MRU", "File1", "", std::string::npos), kept);
    EXPECT_FALSE(legacy::Ini().HasKey("MRU", "File2"));
    MenuLines();
    EXPECT_EQ(FindMenuAction(Bar(), ID_FILE_MRU_FILE1 + 1), nullptr);
    FindMenuAction(Bar(), ID_FILE_MRU_FILE1)->trigger();
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    EXPECT_EQ(app->GetRecentFiles()->GetCount(), 1) << "a file that opens stays";
}

TEST_F(MainCommandsTest, ANewRecordingIsOfferedTheFirstFreeNameOfTheDayUpTo100)
{
    Start();
    TMainCommands::SetToday([] { return QDate(2026, 12, 24); });
    for (int n = 1; n <= 99; ++n)
        std::ofstream(Path(FormatString("241226%02d.lad", n)));
    kvtest::Ui().QueueFile(std::nullopt);
    Run(11854);
    auto prompts = kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.fileName, "24122610" "0");
    EXPECT_TRUE(prompts[0].prompt.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(prompts[0].prompt.defaultExtension, ".lad");
    EXPECT_EQ(prompts[0].prompt.initialFolder, folder);

    // All 100 exist: the last one tried is offered, and the dialog asks before replacing it.
    std::ofstream(Path("24122610" "0.lad"));
    TMainCommands fresh(*app, Windows());
    EXPECT_EQ(fresh.SuggestRecordingName(folder, QDate(2026, 12, 24)), "24122610" "0");
    EXPECT_EQ(fresh.RecordingCounter(), 100);
    TMainCommands::SetToday({});
}

TEST_F(MainCommandsTest, RecordingStartsAndCloses)
{
    Start();
    EXPECT_TRUE(State(11853).m_enabled);
    EXPECT_FALSE(State(11855).m_enabled);
    const std::string lad = Path("mine.lad");
    kvtest::Ui().QueueFile(lad);
    Run(11854);
    EXPECT_TRUE(app->IsRecording());
    EXPECT_EQ(app->GetCaption(), "Tessarin [mine.lad]");
    EXPECT_FALSE(State(11853).m_enabled) << "no replay while recording";
    EXPECT_TRUE(State(11855).m_enabled);
    Run(11855);
    EXPECT_FALSE(app->IsRecording());
    EXPECT_EQ(app->GetCaption(), "Tessarin");

    // A recording that cannot be made names none: the message, caption "Tessarin".
    kvtest::Ui().QueueFile(lad);
    Run(11854);
    kvtest::Ui().QueueFile(Path("no/such/folder/x.lad"));
    Run(11854);
    EXPECT_FALSE(app->IsRecording());
    EXPECT_EQ(app->GetCaption(), "Tessarin");
    EXPECT_TRUE(RecordingFileName.empty());
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox), 1);
}

// A line whose fields past the time hold no values ("2:99999:?????...")
// leaves the pack window's rows that it does not fill with "---" (the
// temperature's "--", the status empty), never a number or a NUL: the no-value marker scaled to
// -2147483.647 would show cut by the narrow field as a real 7483.647 V. The
// time it holds, and what the program counted from the lines (capacity,
// energy, slope), still show. The cells of such a pack-1 line likewise in
// the cells dialog.
TEST_F(MainCommandsTest, ValuesALineDoesNotHoldShowAsDashesInThePackAndCellWindows)
{
    Start();
    for (UINT id : {11881u, 11882u, 11884u})
        ASSERT_TRUE(Run(id)) << id;
    ASSERT_TRUE(Windows().PackFrame(0) && Windows().PackFrame(1) && Windows().CellDialog());
    PresetFlags[FlagLiveDispatch] = 1;
    EXPECT_EQ(app->DispatchLine("2:99999:?????:?????:?????"), 2);
    EXPECT_EQ(app->DispatchLine("1:00100:?????:?????:?????:?????:????????"), 1);
    PresetFlags[FlagLiveDispatch] = 0;
    QApplication::processEvents();
    Windows().PackFrame(1)->grab().save(ArtifactPath(QStringLiteral("pack-info-without-values.png")));
    Windows().CellDialog()->grab().save(ArtifactPath(QStringLiteral("cell-info-without-values.png")));

    struct Pack {
        int index;
        const char* time;
    };
    for (const Pack& pack : {Pack{1, "1666:39"}, Pack{0, "1:40"}}) {
        SCOPED_TRACE(pack.index + 1);
        TAkkuInfoWindow* rows = Windows().PackFrame(pack.index)->InfoWindow();
        std::vector<std::string> shown;
        for (int i = 0; i < PackInfoRows; ++i)
            shown.push_back(rows->Value(i)->text().trimmed().toStdString());
        std::vector<std::string> expected{"", pack.time, "---", "---", "0", "0.00", "--", "---", "0.00"};
        expected.resize(PackInfoRows, "---");
        EXPECT_EQ(shown, expected);
    }
    TCellInfoDlg* cells = Windows().CellDialog();
    EXPECT_EQ(cells->Static(0)->text().trimmed(), QStringLiteral("1:40"));
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(cells->Static(i)->text(), QStringLiteral("---")) << "cell " << i;
}

TEST_F(MainCommandsTest, DontSaveTurnsAutoSaveOffAndGreysIt)
{
    Start("[Presets]\nAutoSave=1\n");
    EXPECT_EQ(Mark(11946), "ticked");
    Run(11947);
    EXPECT_EQ(Mark(11947), "ticked");
    EXPECT_EQ(Mark(11946), "grey");
    Run(11947);
    EXPECT_EQ(Mark(11947), "");
    EXPECT_EQ(Mark(11946), "") << "Auto Save stays off";
    EXPECT_EQ(app->AutoSave(), 0);
}

TEST_F(MainCommandsTest, GermanTwiceIsGermanOnceAndTheCurrentLanguageIsGrey)
{
    Start();
    EXPECT_EQ(Mark(11950), "tickedgrey");
    EXPECT_EQ(Mark(11949), "");
    Run(11949);
    const std::vector<std::string> once = MenuLines();
    EXPECT_EQ(once.front(), "&Datei");
    EXPECT_EQ(MainMenuId, 1100);
    EXPECT_FALSE(RunEnabledCommand(Frame(), 11949)) << "German is on: the item is grey";
    Frame().ExecuteCommand(11949);
    EXPECT_EQ(MenuLines(), once);
    EXPECT_EQ(Mark(11949), "tickedgrey");
    EXPECT_EQ(Mark(11950), "");
    Run(11950);
    EXPECT_EQ(MenuLines().front(), "&File");
    EXPECT_EQ(LanguageGerman, 0);
}

// The key after an item's text, in the words of that language's keyboard:
// a German menu says Strg and Umschalt (Alt stays Alt), Entf and Einfg.
TEST_F(MainCommandsTest, EachMenuNamesItsKeysInItsOwnLanguage)
{
    std::map<UINT, std::string> keys[2];
    const std::function<void(const TMenuResource&, std::map<UINT, std::string>&)> collect =
        [&collect](const TMenuResource& menu, std::map<UINT, std::string>& out) {
            for (const TMenuEntry& e : menu) {
                if (e.kind == TMenuEntry::Popup)
                    collect(e.entries, out);
                else if (e.kind == TMenuEntry::Item && e.text.find('\t') != std::string::npos)
                    out[e.id] = e.text.substr(e.text.find('\t') + 1);
            }
        };
    for (int german : {0, 1}) {
        collect(*FindMenuResource(german ? MENU_MAIN_GERMAN : MENU_MAIN), keys[german]);
        collect(*FindMenuResource(german ? MENU_LIST_VIEW_GERMAN : MENU_LIST_VIEW), keys[german]);
    }
    struct Case {
        UINT id;
        const char* english;
        const char* german;
    } cases[] = {
        {11851, "Ctrl+O", "Strg+O"},           {12612, "Ctrl+Shift+A", "Strg+Umschalt+A"},
        {24361, "Shift+F5", "Umschalt+F5"},    {2002, "Shift+F1", "Umschalt+F1"},
        {24310, "Alt+F4", "Alt+F4"},           {11990, "F5", "F5"},
        {24322, "Shift+Del", "Umschalt+Entf"}, {24323, "Ctrl+Ins", "Strg+Einfg"},
        {24326, "Ctrl+Del", "Strg+Entf"},      {24321, "Alt+BkSp", "Alt+Rücktaste"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys[0][c.id], c.english) << c.id;
        EXPECT_EQ(keys[1][c.id], c.german) << c.id;
    }
    // Every key of the German menus, and the same items carry keys in both.
    ASSERT_EQ(keys[0].size(), keys[1].size());
    for (const auto& [id, key] : keys[1])
        for (const char* english : {"Ctrl", "Shift", "Del", "Ins", "BkSp", "Enter"})
            EXPECT_EQ(key.find(english), std::string::npos) << id << " " << key;
}

TEST_F(MainCommandsTest, EveryItemOfTheMenuHasItsStateAndOnlyTheDiagramSelectionHasNoHandler)
{
    Start();
    // Without documents, recordings or online data.
    struct Case {
        UINT id;
        const char* mark;
    } cases[] = {
        {11931, "grey"},   {11851, ""},       {11852, "grey"}, {24333, "grey"}, {24341, "grey"},
        {11864, "grey"},   {11861, "grey"},   {11867, ""},     {11871, ""},     {11891, "ticked"},
        {11885, ""},       {11952, "grey"},   {12512, "grey"}, {11962, "grey"}, {11961, ""},
        {24337, "grey"},   {24361, "grey"},   {32040, "ticked"}, {11963, ""},  {2009, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mark(c.id), c.mark) << c.id;
    // Every item of the resource is in the menu bar.
    for (UINT id : MenuCommandIds(*FindMenuResource(MENU_MAIN)))
        EXPECT_NE(FindMenuAction(Bar(), id), nullptr) << id;
    // The status text of an item.
    EXPECT_EQ(FindMenuAction(Bar(), 11961)->statusTip(), QStringLiteral("Connect to remote system"));
    EXPECT_EQ(FindMenuAction(Bar(), 11944)->statusTip(), QStringLiteral("Switch the FastDrawMode on or off"));
}

TEST_F(MainCommandsTest, TerminalModeFromTheOnlineWindowSwitchesAfterTheCommandReturned)
{
    Start("onlnclnwshow=1\n");
    // The first tick opens the info windows.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Windows().OnlineFrame() != nullptr; }, 5000));
    TOnlineListBox* list = Windows().OnlineList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Mark(11952), "");
    kvtest::Ui().QueueMenuCommand(CM_LIST_TERMINAL_MODE);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    EXPECT_EQ(Windows().OnlineList(), list) << "still the list when the command returned";
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Windows().OnlineTerminal() != nullptr; }, 5000));
    EXPECT_EQ(app->Presets().terminalMode, 1);
    EXPECT_EQ(Mark(11952), "ticked");
    EXPECT_TRUE(static_cast<QWidget*>(Windows().OnlineFrame())->isVisible());
    // The main menu's own item switches at once.
    Run(11952);
    EXPECT_NE(Windows().OnlineList(), nullptr);
    EXPECT_EQ(app->Presets().terminalMode, 0);
}

TEST_F(MainCommandsTest, PackOnlineStartsADocumentWithTheChosenCurvesAndKeepsTheDefault)
{
    Start();
    const TCrvSelDlgXfer before = CurrentCurveSelections[1];
    uint16_t chosen = 0;
    Modal().QueueAccept([&](QDialog& d) {
        auto& sel = dynamic_cast<TCrvSelDlg&>(d);
        sel.CheckBox(3)->setChecked(!sel.CheckBox(3)->isChecked());
        chosen = sel.CheckBox(3)->isChecked() ? 1 : 0;
    });
    Run(11872);
    ASSERT_NE(PackDocuments[1], nullptr);
    EXPECT_EQ(PackDocuments[1]->GetHeader()->GetSelection().checks[2], chosen);
    EXPECT_EQ(std::vector<uint16_t>(std::begin(CurrentCurveSelections[1].checks), std::end(CurrentCurveSelections[1].checks)),
              std::vector<uint16_t>(std::begin(before.checks), std::end(before.checks)))
        << "the default selection stays";
    EXPECT_EQ(Mark(11872), "grey") << "one online document per pack";
    EXPECT_EQ(Mark(11853), "grey") << "no replay while a pack is online";
}

// A finished pack without a file, saved from the menu with Save or Save As:
// both offer the pack's own name with its extension, and the pack saved under
// that name is titled with its name and the file's, nothing nested.
TEST_F(MainCommandsTest, SaveAndSaveAsOfAPackWithoutAFileOfferItsOwnName)
{
    Start();
    const struct {
        UINT command;
        int pack;
    } cases[] = {{24333, 1}, {11852, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Modal().QueueAccept([](QDialog&) {});
        ASSERT_TRUE(Run(CM_PACK1_ONLINE + UINT(c.pack - 1)));
        TDrawDocument* doc = PackDocuments[c.pack - 1];
        ASSERT_NE(doc, nullptr);
        for (int i = 0; i < 3; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 10 * i;
            r.GetValues()[Rec::Voltage] = 12000 + i;
            doc->AddRecord(r);
        }
        doc->FinishOnline("voll", true);
        const std::string name = FormatString("Graph Pack%d (1).ak%d", c.pack, c.pack);
        kvtest::Ui().Clear();
        kvtest::Ui().QueueFile(Path(name)); // the proposal taken as it stands
        EXPECT_EQ(Mark(c.command), "");
        ASSERT_TRUE(Run(c.command));
        const auto prompts = kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].prompt.fileName, name);
        EXPECT_EQ(prompts[0].prompt.defaultExtension, FormatString(".ak%d", c.pack));
        EXPECT_EQ(doc->GetPathName(), Path(name));
        EXPECT_EQ(doc->GetTitle(), FormatString("Graph Pack%d (1) [%s]", c.pack, name.c_str()));
        Frame().GetWidget()->grab().save(ArtifactPath(QString("saved-pack-title-%1.png").arg(c.command)));
        TDrawDocument back;
        ASSERT_TRUE(back.OnOpenDocument(Path(name)));
        EXPECT_EQ(back.GetRecordCount(), 3);
    }
}

// A pack saved in a folder that goes away, or on a disk that fills: Ctrl+S
// says that the pack could not be saved, which file, and why; the pack keeps
// its name and is saved there once there is room again.
TEST_F(MainCommandsTest, ASaveThatFailsSaysThePackWasNotSavedAndWhy)
{
    Start();
    Modal().QueueAccept([](QDialog&) {});
    ASSERT_TRUE(Run(CM_PACK1_ONLINE));
    TDrawDocument* doc = PackDocuments[0];
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 40; ++i) {
        TAkkuData r(16);
        r.GetValues()[Rec::Time] = 10 * i;
        r.GetValues()[Rec::Voltage] = 12000 + i;
        doc->AddRecord(r);
    }
    doc->FinishOnline("voll", true);
    const std::string folder = Path("packs");
    const std::string pack = folder + "/p1.ak1";
    struct Case {
        const char* what;
        bool removeFolder;
        std::string reason;
    } cases[] = {
        {"the folder removed", true, "The folder " + folder + " was not found. (No such file or directory)"},
        {"the disk full", false, "An unexpected error occurred while accessing " + pack + ". (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(folder);
        kvtest::Ui().QueueFile(pack);
        ASSERT_TRUE(Run(11852));
        ASSERT_EQ(doc->GetPathName(), pack);
        const QByteArray saved = kvtest::FileBytes(QString::fromStdString(pack));
        kvtest::Ui().Clear();
        {
            std::optional<kvtest::FileSizeLimit> full;
            if (c.removeFolder)
                std::filesystem::remove_all(folder);
            else
                full.emplace(rlim_t(saved.size() / 2));
            doc->SetDirty(true);
            Run(CM_FILE_SAVE);
        }
        const auto boxes = kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Failed to save document " + pack + ".\n" + c.reason);
        EXPECT_EQ(doc->GetPathName(), pack);
        EXPECT_TRUE(doc->IsModified());
        if (!c.removeFolder) {
            EXPECT_EQ(kvtest::FileBytes(QString::fromStdString(pack)), saved) << "the file before stays";
        }

        // Room again: Ctrl+S saves where it aimed.
        std::filesystem::create_directories(folder);
        kvtest::Ui().Clear();
        ASSERT_TRUE(Run(CM_FILE_SAVE));
        EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox), 0);
        EXPECT_FALSE(doc->IsModified());
        TDrawDocument back;
        ASSERT_TRUE(back.OnOpenDocument(pack));
        EXPECT_EQ(back.GetRecordCount(), 40);
    }
}

// The captions and first labels of the preset dialogs, as the menu opens
// them in each language; the texts are those the program is specified with.
TEST_F(MainCommandsTest, ThePresetDialogsShowTheirCaptionsAndLabelsInBothLanguages)
{
    Start();
    struct Case {
        UINT id;
        bool german;
        const char* control; // the first label, or the first colour button
        const char* caption;
        const char* label;
    } cases[] = {
        {11932, false, "id981", "Voltage Levels Cell", "UCMin:"},
        {11932, true, "id981", "Schwellenspannung Zelle", "UZMin:"},
        {11934, false, "id721", "Graph Colors", "Axis &1"},
        {11934, true, "id721", "Diagramm-Farben", "Achse &1"},
        {11935, false, "id721", "Cell Colors", "Cell &1"},
        {11935, true, "id721", "Zellen-Farben", "Zelle &1"},
        {11936, false, "id321", "Pensize Cells", "Cell &1:"},
        {11936, true, "id321", "Strichst\xC3\xA4rke-Zellen", "Zelle&1:"},
    };
    for (const Case& c : cases) {
        Run(c.german ? 11949 : 11950);
        QString caption, label;
        Modal().Queue([&](QDialog& d) {
            caption = d.windowTitle();
            if (auto* text = d.findChild<QLabel*>(QString::fromLatin1(c.control)))
                label = text->text();
            else if (auto* button = d.findChild<QAbstractButton*>(QString::fromLatin1(c.control)))
                label = button->text();
            return int(QDialog::Rejected);
        });
        Run(c.id);
        EXPECT_EQ(caption.toStdString(), c.caption) << c.id << (c.german ? " German" : " English");
        EXPECT_EQ(label.toStdString(), c.label) << c.id << (c.german ? " German" : " English");
    }
}

// The number fields of the pen sizes step with the arrow and page keys as
// with the arrow buttons, and stop at 1 and 4.
TEST_F(MainCommandsTest, PenSizeFieldsStepWithTheArrowAndPageKeys)
{
    Start();
    struct Case {
        int start;
        Qt::Key key;
        int presses;
        const char* shown;
    } cases[] = {
        {1, Qt::Key_Up, 1, "2"},       {2, Qt::Key_Up, 5, "4"},     {3, Qt::Key_Down, 1, "2"},
        {2, Qt::Key_Down, 5, "1"},     {1, Qt::Key_PageUp, 1, "4"}, {4, Qt::Key_PageDown, 1, "1"},
    };
    for (const Case& c : cases) {
        CellPenSizes[0] = c.start;
        std::string shown;
        Modal().QueueAccept([&](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("id341"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            for (int i = 0; i < c.presses; ++i) {
                QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &press);
            }
            shown = edit->text().toStdString();
        });
        Run(11936);
        EXPECT_EQ(shown, c.shown) << c.start << " key " << c.key << " x" << c.presses;
        EXPECT_EQ(CellPenSizes[0], std::atoi(c.shown)) << "taken with OK";
    }
}

TEST_F(MainCommandsTest, TheClockShowsTheLastSecondOf2009)
{
    Start();
    TMirelFrame::SetClock([] { return QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58)); });
    Frame().TickClock();
    EXPECT_EQ(Frame().GetClockText(), "31.12.09 23:59:58");
    TMirelFrame::SetClock({});
}

} // namespace

namespace {

// The print preview hides the main window meanwhile; a maximised document
// window still names itself in the main title afterwards.
TEST_F(MainCommandsTest, AMaximisedWindowKeepsItsNameInTheTitleAfterThePrintPreview)
{
    Start();
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        TAkkuData r(16);
        doc.AddRecord(r);
        ASSERT_TRUE(doc.OnSaveDocument(Path("pack1.ak1")));
    }
    ASSERT_NE(app->OpenFile(Path("pack1.ak1")), nullptr);
    QWidget* main = Frame().GetWidget();
    main->show();
    auto* sub = qobject_cast<QMdiSubWindow*>(Frame().MDIGetActive()->GetWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    QApplication::processEvents();
    const QString title = main->windowTitle();
    ASSERT_TRUE(title.contains(QStringLiteral("[pack1.ak1]"))) << title.toStdString();
    kvtest::Ui().QueueModal([](QDialog&) { return int(QDialog::Rejected); });
    Run(24340);
    QApplication::processEvents();
    EXPECT_EQ(main->windowTitle(), title);
    // Nor does the menu that follows the active window lose it, nor a title
    // that the frame sets anew.
    Frame().MDIActivate(Frame().MDIGetActive());
    Run(11949);
    QApplication::processEvents();
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral("[pack1.ak1]"))) << main->windowTitle().toStdString();
}

} // namespace
