// The pack templates with their child frames and "Add View"; the about box,
// its version block and the splash.
#include "LegacyAboutDlg.h"
#include "LegacyAppWindowsFixture.h"
#include "LegacyDocTemplates.h"
#include "LegacyInfoView.h"
#include "LegacyListView.h"
#include "LegacyMenuBar.h"
#include "LegacyMirelWindowView.h"
#include "LegacyAkkuGraph.h"
#include "LegacyGraphCommands.h"
#include "LegacyPictures.h"
#include "LegacyRecordDlgs.h"
#include "LegacyYAxis.h"
#include "LegacySplash.h"
#include "MenuLetters.h"
#include "QtTranslations.h"
#include "Strings.h"
#include "UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "TestSupport.h"
#include "SystemMemory.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace legacy;
using namespace legacytest;
using kv::RecordingUiServices;

namespace {

class TemplatesTest : public LegacyAppWindowsTest {
protected:
    std::string SavePack(const std::string& name, int records)
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        for (int i = 0; i < records; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 60 * i;
            r.GetValues()[Rec::Voltage] = 12000 + 10 * i;
            r.GetValues()[Rec::Current] = 2000;
            doc.AddRecord(r);
        }
        const std::string path = Path(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
};

TEST_F(TemplatesTest, TheOpenDialogOffersOnlyTheGraphTemplatesType)
{
    Start();
    const auto& templates = app->m_pDocManager->GetTemplates();
    ASSERT_EQ(templates.size(), 3u);
    const auto* graph = dynamic_cast<TMirelDocTemplate*>(templates[0]);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->ViewName(), "Draw View");
    EXPECT_EQ(graph->FlagsText(), "0x44000002");
    EXPECT_EQ(dynamic_cast<TMirelDocTemplate*>(templates[1])->FlagsText(), "0x42000002");
    EXPECT_EQ(dynamic_cast<TMirelDocTemplate*>(templates[2])->ViewName(), "Info View");

    kvtest::Ui().QueueFile(std::nullopt);
    Run(11851);
    const auto prompts = kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_EQ(prompts[0].prompt.filters.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.filters[0].name, "Pack File");
    EXPECT_EQ(prompts[0].prompt.filters[0].pattern, "*.ak?");
    EXPECT_EQ(prompts[0].prompt.initialFolder, folder) << "the pack folder as it is now";

    // "*.ak?" without regard to case; the file's folder becomes the pack folder.
    const std::string upper = SavePack("CHARGE.AK2", 5);
    kvtest::Ui().QueueFile(upper);
    Run(11851);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    CDocument* doc = Windows().CurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(dynamic_cast<TMirelWindowView*>(doc->GetFirstView()), nullptr);
    EXPECT_FALSE(TMirelDocTemplate::MatchesFilter(Path("notes.txt")));
    EXPECT_TRUE(TMirelDocTemplate::MatchesFilter(Path("x.Ak3")));
}

// One box speaks one language, the program's: its title, texts and items
// come from the text pair of the language chosen, and its buttons (Qt's own
// texts) follow that language too, whether the machine's locale is German
// or English.
TEST_F(TemplatesTest, BoxesSpeakTheProgramsLanguageWhateverTheMachinesLocale)
{
    struct Language {
        UINT command;
        const char* addView;
        std::vector<std::string> views;
        std::vector<std::string> buttons;
        const char* question; // %1: the document's title
        const char* yes;
        std::vector<std::string> boxButtons; // Yes, No, Cancel
    };
    const Language english{11950, "Add View", {"Draw View", "List View", "Info View"}, {"OK", "Cancel"},
                           "Save changes to %1?", "&Yes", {"&Yes", "&No", "Cancel"}};
    const Language german{11949, "Ansicht hinzufügen", {"Diagrammansicht", "Listenansicht", "Infoansicht"},
                          {"OK", "Abbrechen"}, "Änderungen in %1 speichern?", "&Ja", {"&Ja", "&Nein", "Abbrechen"}};
    for (const QLocale& machine : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(machine);
        Start();
        ASSERT_NE(app->OpenFile(SavePack("language.ak1", 3)), nullptr);
        CDocument* doc = Windows().CurrentDocument();
        ASSERT_NE(doc, nullptr);
        // The program starts in English whatever the machine speaks; each
        // language command then takes every box along.
        for (const Language* language : {&english, &german, &english}) {
            SCOPED_TRACE(machine.name().toStdString() + " machine, program in " + language->addView);
            if (language != &english || LanguageGerman) {
                ASSERT_TRUE(Run(language->command));
            }
            std::string title;
            std::vector<std::string> views, buttons;
            Modal().Queue([&](QDialog& d) {
                title = d.windowTitle().toStdString();
                auto* list = d.findChild<QListWidget*>();
                for (int i = 0; list && i < list->count(); ++i)
                    views.push_back(list->item(i)->text().toStdString());
                for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons())
                    buttons.push_back(b->text().toStdString());
                return int(QDialog::Rejected);
            });
            Run(24341);
            EXPECT_EQ(title, language->addView);
            EXPECT_EQ(views, language->views);
            EXPECT_EQ(buttons, language->buttons);

            kvtest::Ui().Clear();
            doc->SetModifiedFlag(TRUE);
            kvtest::Ui().QueueAnswer(IDCANCEL);
            EXPECT_FALSE(doc->SaveModified());
            const auto boxes = kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, kv::FormatMessageText(language->question, doc->GetPathName()));
            // The buttons of that box: Qt's own texts.
            EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(), language->yes);
            // The box itself as the program shows it; Cancel answers it.
            {
                kv::QtUiServices qt;
                kv::UiServices* recording = kv::SetUiServices(&qt);
                struct Restore {
                    kv::UiServices* recording;
                    ~Restore() { kv::SetUiServices(recording); }
                } restore{recording};
                std::vector<std::string> shown;
                QTimer poll;
                poll.setInterval(5);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible())
                        return;
                    // The port's message, when the program's timer brings it
                    // meanwhile, is not the box looked at.
                    if (!box->button(QMessageBox::Yes)) {
                        box->reject();
                        return;
                    }
                    if (shown.empty())
                        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                            shown.push_back(box->button(b) ? box->button(b)->text().toStdString() : "");
                    if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
                        cancel->click();
                    else
                        box->reject();
                });
                poll.start();
                EXPECT_FALSE(doc->SaveModified());
                EXPECT_EQ(shown, language->boxButtons);
            }
            doc->SetModifiedFlag(FALSE);
        }
        app.reset();
    }
    QLocale::setDefault(QLocale::c());
    kv::UseQtTranslations(QLocale::c());
}

TEST_F(TemplatesTest, AddViewOffersTheThreeViewsAndClosingTheLastFrameDeletesTheDocument)
{
    Start();
    ASSERT_NE(app->OpenFile(SavePack("views.ak1", 4)), nullptr);
    CDocument* doc = Windows().CurrentDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> offered;
    Modal().QueueAccept([&offered](QDialog& d) {
        auto* list = d.findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            offered.push_back(list->item(i)->text().toStdString());
        list->setCurrentRow(1);
    });
    Run(24341);
    EXPECT_EQ(offered, (std::vector<std::string>{"Draw View", "List View", "Info View"}));
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* list = dynamic_cast<TMirelLView*>(doc->GetViews()[1]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->List()->GetCount(), 4);
    ASSERT_EQ(Frame().GetChildren().size(), 2u);
    CMDIChildWnd* child = Frame().GetChildren().back();
    QWidget* sub = child->GetWidget();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), LegacyIcon(IconChild).pixmap(16, 16).toImage());
    // The children share the icon drawn once: a long day opens windows for every charge.
    EXPECT_EQ(sub->windowIcon().cacheKey(), Frame().GetChildren().front()->GetWidget()->windowIcon().cacheKey());
    EXPECT_EQ(child->GetWindowText(), doc->GetTitle() + ":2");

    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(2); });
    Run(24341);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    auto* info = dynamic_cast<TInfoView*>(doc->GetViews()[2]);
    ASSERT_NE(info, nullptr);
    bool counted = false;
    for (const std::string& line : info->Lines())
        counted = counted || line == "Pack Data Count = 4";
    EXPECT_TRUE(counted);

    // The close boxes of all three frames: the document goes with the last.
    while (!Frame().GetChildren().empty()) {
        QWidget* w = Frame().GetChildren().front()->GetWidget();
        const std::size_t before = Frame().GetChildren().size();
        w->close();
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Frame().GetChildren().size() < before; }, 5000));
    }
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
}

// The UI seam of the tests that also notes the busy cursor and what the
// program looked like when a message came.
class WatchingUi : public kv::RecordingUiServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        if (onMessage)
            onMessage();
        busyAtMessages.push_back(busy);
        return RecordingUiServices::MessageBox(text, caption, type);
    }
    void BeginWaitCursor() override { ++busy; }
    void EndWaitCursor() override { --busy; }
    std::function<void()> onMessage;
    std::vector<int> busyAtMessages;
    int busy = 0;
};

// A file that is refused opens nothing, not even for the time of its
// message; a file that opens shows the busy cursor until its window has
// drawn it, a message meanwhile with the ordinary cursor.
TEST_F(TemplatesTest, ARefusedFileOpensNoWindowAndOpeningShowsTheBusyCursorUntilDrawn)
{
    Start();
    QWidget* main = Frame().GetWidget();
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [main] { return main->windowHandle() && main->windowHandle()->isExposed(); }, 5000));
    WatchingUi ui;
    kv::UiServices* previous = kv::SetUiServices(&ui);
    // Put back also when an assertion ends the test early: the next test
    // of this program must not reach this test's dead seam.
    struct Restore {
        kv::UiServices* previous;
        ~Restore() { kv::SetUiServices(previous); }
    } restore{previous};
    std::size_t windowsAtMessage = 99;
    ui.onMessage = [&] {
        windowsAtMessage = Frame().GetChildren().size();
        for (QMdiSubWindow* sub : main->findChildren<QMdiSubWindow*>())
            windowsAtMessage += sub->isVisible() ? 1 : 0;
    };
    for (const char* name : {"broken.ak1", "short.ak2"}) {
        SCOPED_TRACE(name);
        kvtest::WriteAll(Path(name), name[0] == 'b' ? std::string(900, 'x') : std::string("qz ozb 83\0", 10));
        windowsAtMessage = 99;
        ui.busyAtMessages.clear();
        EXPECT_EQ(app->OpenFile(Path(name)), nullptr);
        EXPECT_EQ(ui.busyAtMessages, std::vector<int>{0}) << "one message, with the ordinary cursor";
        EXPECT_EQ(windowsAtMessage, 0u) << "no window behind the message";
        EXPECT_TRUE(Frame().GetChildren().empty());
        EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
        EXPECT_EQ(ui.busy, 0);
    }

    // The diagram is drawn while the busy cursor still shows.
    std::vector<int> busyAtPaints;
    struct PaintWatch : QObject {
        std::vector<int>* seen;
        WatchingUi* ui;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && qobject_cast<TMirelWidget*>(o))
                seen->push_back(ui->busy);
            return false;
        }
    } watch;
    watch.seen = &busyAtPaints;
    watch.ui = &ui;
    qApp->installEventFilter(&watch);
    const std::string path = SavePack("drawn.ak1", 50);
    ASSERT_NE(app->OpenFile(path), nullptr);
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(ui.busy, 0);
    ASSERT_FALSE(busyAtPaints.empty()) << "the window is drawn before the open ends";
    EXPECT_EQ(busyAtPaints.front(), 1);
}

// A pack file of 19 values a record, written as it is, without a document.
void WriteBigPack(const std::string& path, int records)
{
    std::string file(766, '\0');
    std::memcpy(&file[0], "qz ozb 83", 9);
    file[316] = 19;
    file.reserve(766 + std::size_t(records) * 76);
    int32_t v[19];
    for (int i = 0; i < records; ++i) {
        v[0] = i;
        v[1] = 16000 + i % 3000;
        v[2] = 2000 - i % 700;
        v[3] = 25;
        for (int k = 4; k < 19; ++k)
            v[k] = 3500 + k + i % 300;
        file.append(reinterpret_cast<const char*>(v), sizeof v);
    }
    kvtest::WriteAll(path, file);
}

// The memory the program holds, in KiB (0 when the system does not say).
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// A big pack's memory goes back to the system when its window closes; kept
// by the heap, it would stay taken until the program ends. The second time
// the C library takes such blocks from the heap, not from blocks of their own.
TEST_F(TemplatesTest, AClosedBigPackGivesItsMemoryBackToTheSystem)
{
    if (kvtest::UnderAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory for its own checks";
    WriteBigPack(Path("big.ak1"), 500000); // a pack file of 38 MB
    Start();
    QApplication::processEvents();
    kv::ReleaseFreeMemory(); // what the test itself freed is not the pack's
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const long before = ResidentKiB();
        ASSERT_GT(before, 0) << "no resident size to look at";
        ASSERT_NE(app->OpenFile(Path("big.ak1")), nullptr);
        QApplication::processEvents();
        const long open = ResidentKiB();
        ASSERT_GT(open - before, 30 * 1024) << "the pack takes its room";
        app->CloseAllDocuments(FALSE);
        QApplication::processEvents();
        const long closed = ResidentKiB();
        EXPECT_LT(closed - before, (open - before) / 5)
            << "before " << before << " KiB, open " << open << " KiB, closed " << closed << " KiB";
    }
}

// Exit closes every pack window; the big packs' memory goes back to the
// system once, at the end, not once per pack over the memory of all the
// packs closed before it (which made the exit grow with the square of the
// windows). The exit still writes the window keys.
TEST_F(TemplatesTest, ExitClosesEveryPackAndGivesTheMemoryBackOnce)
{
    Start();
    for (const char* name : {"big1.ak1", "big2.ak1", "big3.ak1"})
        WriteBigPack(Path(name), 60000); // above the size whose close gives memory back
    for (const char* name : {"big1.ak1", "big2.ak1", "big3.ak1"})
        ASSERT_NE(app->OpenFile(Path(name)), nullptr) << name;
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 3);
    const int released = kv::FreeMemoryReleaseCount();
    EXPECT_TRUE(Run(24310));
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(Frame().GetChildren().empty());
    EXPECT_EQ(kv::FreeMemoryReleaseCount() - released, 1);
    std::ifstream ini(Path("Tessarin.ini"));
    const std::string written((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("onlnclnwshow="), std::string::npos) << written;
}

// A file name beyond ASCII stands in the windows' titles and in the info
// view as it is, with the file name alone and with the full path.
TEST_F(TemplatesTest, FileNamesBeyondAsciiAreShownAsTheyAre)
{
    const std::string name = "Gr\xC3\xB6\xC3\x9F" "e \xC3\xA9.ak1"; // "Größe é.ak1"
    const QString shown = QString::fromUtf8(name.c_str());
    for (int fullPath : {0, 1}) {
        SCOPED_TRACE(fullPath ? "full path" : "file name");
        Start("[Presets]\nDisplayfullPath=" + std::to_string(fullPath) + "\n");
        const std::string path = SavePack(name, 3);
        ASSERT_NE(app->OpenFile(path), nullptr);
        CDocument* doc = Windows().CurrentDocument();
        ASSERT_NE(doc, nullptr);
        const QString expected = fullPath ? QString::fromUtf8(path.c_str()) : shown;
        ASSERT_EQ(Frame().GetChildren().size(), 1u);
        QWidget* sub = Frame().GetChildren().front()->GetWidget();
        EXPECT_TRUE(sub->windowTitle().endsWith(QLatin1Char('[') + expected + QLatin1Char(']')))
            << sub->windowTitle().toStdString();

        // The second window of the document, and the info view's lines.
        Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(2); });
        Run(24341);
        auto* info = dynamic_cast<TInfoView*>(doc->GetViews().back());
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(Frame().GetChildren().back()->GetWidget()->windowTitle().endsWith(expected + QStringLiteral("]:2")));
        const QStringList lines = info->ShownLines();
        EXPECT_TRUE(lines.contains(QStringLiteral("StoragePath = ") + QString::fromUtf8(path.c_str())))
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Description = ") + expected))
            << lines.join(QLatin1Char('\n')).toStdString();
        app->CloseAllDocuments(FALSE);
    }
}

TEST_F(TemplatesTest, TheListViewBringsItsEditMenuIntoTheMainMenu)
{
    Start();
    ASSERT_NE(app->OpenFile(SavePack("menu.ak1", 2)), nullptr);
    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(1); });
    Run(24341);
    Windows().RebuildMenu();
    QMenuBar* bar = static_cast<QMainWindow*>(Frame().GetWidget())->menuBar();
    ASSERT_GE(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[1]->text(), QStringLiteral("&Edit"));
}

// A shown menu as its items' texts, sub-menus nested; the bar is made ready
// as each of its menus opens.
struct MenuTree {
    QString text;
    std::vector<MenuTree> items;
};

MenuTree ShownMenus(QMenuBar* bar, CFrameWnd& frame)
{
    MenuBarLines(bar, frame);
    std::function<MenuTree(const QString&, const QList<QAction*>&)> tree = [&](const QString& text,
                                                                               const QList<QAction*>& actions) {
        MenuTree t{text, {}};
        for (QAction* a : actions)
            if (!a->isSeparator())
                t.items.push_back(a->menu() ? tree(a->text(), a->menu()->actions()) : MenuTree{a->text(), {}});
        return t;
    };
    return tree(QStringLiteral("bar"), bar->actions());
}

// Two items of one German menu that share an Alt letter where their English
// twins have letters of their own; sub-menus each on their own.
void SharedAltLetters(const MenuTree& english, const MenuTree& german, QStringList& shared)
{
    ASSERT_EQ(english.items.size(), german.items.size()) << german.text.toStdString();
    for (std::size_t i = 0; i < german.items.size(); ++i) {
        for (std::size_t j = i + 1; j < german.items.size(); ++j) {
            const QKeySequence g = QKeySequence::mnemonic(german.items[i].text);
            if (!g.isEmpty() && g == QKeySequence::mnemonic(german.items[j].text)
                && QKeySequence::mnemonic(english.items[i].text) != QKeySequence::mnemonic(english.items[j].text))
                shared << german.text + ": " + german.items[i].text + " / " + german.items[j].text;
        }
        SharedAltLetters(english.items[i], german.items[i], shared);
    }
}

TEST_F(TemplatesTest, TheGermanMenusGiveEachItemItsOwnAltLetterAsTheEnglishDo)
{
    Start();
    ASSERT_NE(app->OpenFile(SavePack("letters.ak1", 2)), nullptr);
    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(1); });
    Run(24341);
    auto bar = [this] { return static_cast<QMainWindow*>(Frame().GetWidget())->menuBar(); };
    const MenuTree english = ShownMenus(bar(), Frame());
    ASSERT_EQ(english.items[1].text, QStringLiteral("&Edit")) << "the list view's menu is in the bar";
    // Every menu of the English bar has a letter of its own.
    std::set<QKeySequence> letters;
    for (const MenuTree& menu : english.items)
        EXPECT_TRUE(letters.insert(QKeySequence::mnemonic(menu.text)).second) << menu.text.toStdString();

    Run(11949);
    const MenuTree german = ShownMenus(bar(), Frame());
    ASSERT_EQ(german.items[1].text, QStringLiteral("&Bearbeiten"));
    QStringList shared;
    SharedAltLetters(english, german, shared);
    EXPECT_TRUE(shared.isEmpty()) << shared.join(QLatin1Char('\n')).toStdString();
}

// In both languages every item of the bar that can be chosen has a letter of
// its own in its menu, the list view's Edit menu, the Info and the
// RightMouseButton menus included.
TEST_F(TemplatesTest, EveryItemOfTheBarHasALetterOfItsOwn)
{
    Start();
    ASSERT_NE(app->OpenFile(SavePack("own-letters.ak1", 2)), nullptr);
    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(1); });
    Run(24341);
    auto bar = [this] { return static_cast<QMainWindow*>(Frame().GetWidget())->menuBar(); };
    // "Graph Selection Diagram (default)..." has no command: it is never offered.
    const kvtest::ExemptItem neverOffered = [](const QAction& a) { return a.data().toUInt() == 11931; };
    struct Language {
        UINT command;
        const char* edit;
    };
    const Language languages[] = {{11950, "&Edit"}, {11949, "&Bearbeiten"}};
    for (const Language& l : languages) {
        SCOPED_TRACE(l.edit);
        Run(l.command);
        ShownMenus(bar(), Frame());
        ASSERT_EQ(bar()->actions().value(1)->text(), QString::fromUtf8(l.edit));
        const std::vector<std::string> problems = kvtest::MenuLetterProblems(*bar(), neverOffered);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
}

TEST(VersionBlock, KeysAreLookedUpUnderTheTranslation)
{
    EXPECT_EQ(TProjectRCVersion::KeyPath(0x040904E4, "ProductName"), "\\StringFileInfo\\040904e4\\ProductName");
    TVersionBlock block;
    block.translation = 0x040904E4;
    block.values[TProjectRCVersion::KeyPath(0x040904E4, "ProductName")] = "Tessarin";
    block.values[TProjectRCVersion::KeyPath(0x040904E4, "ProductVersion")] = "1.2";
    block.values[TProjectRCVersion::KeyPath(0x040904E4, "LegalCopyright")] = "(c) Korvath";
    const TProjectRCVersion version([block] { return std::optional<TVersionBlock>(block); });
    std::string special;
    EXPECT_FALSE(version.GetSpecialBuild(special));
    EXPECT_EQ(version.Queried().back(), "\\StringFileInfo\\040904e4\\SpecialBuild");

    TMirelAboutDlg about(nullptr, false, [block] { return std::optional<TVersionBlock>(block); });
    EXPECT_EQ(about.objectName(), QStringLiteral("dialog22000"));
    EXPECT_EQ(about.Static(22001)->text(), QStringLiteral("Tessarin Version 1.2"));
    EXPECT_EQ(about.Static(22002)->text(), QStringLiteral("(c) Korvath"));
    EXPECT_TRUE(about.Static(22003)->text().isEmpty());

    // No version block: the resource texts.
    TMirelAboutDlg bare(nullptr, true, [] { return std::optional<TVersionBlock>(); });
    EXPECT_EQ(bare.objectName(), QStringLiteral("dialog22004"));
    EXPECT_EQ(bare.Static(22001)->text(), QStringLiteral("Version"));
    EXPECT_TRUE(bare.Static(22002)->text().isEmpty());
    EXPECT_TRUE(bare.Static(22003)->text().isEmpty());

    // The program's own block comes from the build.
    EXPECT_TRUE(TProjectRCVersion().HasBlock());
}

// Two graph views of one pack (the diagram belongs to the newer one): "Info"
// of its axis menu opens that view's recording info, not the first view's,
// and is grey there while it shows.
TEST_F(TemplatesTest, AxisInfoOpensTheRecordingInfoOfTheViewThatAsked)
{
    Start();
    ASSERT_NE(app->OpenFile(SavePack("two-views.ak1", 4)), nullptr);
    CDocument* doc = Windows().CurrentDocument();
    ASSERT_NE(doc, nullptr);
    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(0); });
    Run(24341);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* first = dynamic_cast<TMirelWindowView*>(doc->GetViews()[0]);
    auto* second = dynamic_cast<TMirelWindowView*>(doc->GetViews()[1]);
    ASSERT_TRUE(first && second);
    auto infoOf = [](TMirelWindowView* v) { return v->Widget()->findChild<TCrvInfoDlg*>(); };
    // A right click on the voltage axis of a view, answered with "Info"; the
    // item's state as the menu showed it.
    auto rightClickInfo = [](TMirelWindowView* v) {
        const LRect r = v->GetGraph()->GetAxis(1)->GetRect();
        EXPECT_LT(r.left, r.right);
        bool enabled = false;
        kvtest::Ui().QueueMenu([&enabled](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && !a->menu() && a->data().toInt() == CM_AXIS_INFO) {
                    enabled = a->isEnabled();
                    return a;
                }
            return nullptr;
        });
        v->OnRButtonUp(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return enabled;
    };

    EXPECT_TRUE(rightClickInfo(second));
    ASSERT_NE(infoOf(second), nullptr);
    EXPECT_TRUE(infoOf(second)->isVisible());
    EXPECT_EQ(infoOf(first), nullptr) << "the other view's dialog is not made";
    EXPECT_EQ(infoOf(second)->CommentEdit(1)->text().toStdString(),
              dynamic_cast<TDrawDocument*>(doc)->GetHeader()->GetTopText());

    // While it shows, its view greys the item; the other view's own is not shown.
    EXPECT_FALSE(rightClickInfo(second));
    CCmdUI ui(CM_AXIS_INFO, true);
    first->OnCmdMsg(CM_AXIS_INFO, &ui);
    EXPECT_TRUE(ui.m_enabled);

    // Closing hides it; the item is offered again and shows the same dialog.
    TCrvInfoDlg* dialog = infoOf(second);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(rightClickInfo(second));
    EXPECT_EQ(infoOf(second), dialog);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(TemplatesTest, AboutRunsTheDialogOfTheLanguage)
{
    Start();
    Run(2009);
    LanguageGerman = 1;
    Run(2009);
    EXPECT_EQ(Modal().Shown(), (std::vector<std::string>{"dialog22000", "dialog22004"}));
}

TEST_F(TemplatesTest, ThePlainStartShowsTheSplashForThreeSecondsOrUntilAClick)
{
    Start("");
    EXPECT_EQ(Windows().Splash(), nullptr) << "Splash=0";
    app.reset();
    std::ofstream(Path("Tessarin.ini")) << "[Tessarin]\nSplash=1\n";
    ResetLegacyProgramState();
    app = std::make_unique<TMirelApp>();
    app->InitApplication({});
    app->InitInstance();
    TSplashWin* splash = Windows().Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(403, 285));
    EXPECT_EQ(splash->Timer()->interval(), 3000);
    EXPECT_TRUE(splash->isVisible());
    const QImage shot = splash->grab().toImage();
    shot.save(ArtifactPath(QStringLiteral("splash.png")));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(splash, &press);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return Windows().Splash() == nullptr; }, 2000));
}

} // namespace
