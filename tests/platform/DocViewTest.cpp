/*
 * Drives the document/view layer end to end: an application object owns two multi-document
 * templates, which create text documents, their views and MDI child frames inside one main frame.
 * Each test gets a fresh fixture: the recorded UI events and the test profile root are wiped, and
 * the application is rebuilt with the recent-file list loaded from that profile. Everything is
 * torn down afterwards and the profile key is restored. Message boxes and file prompts go through
 * a recording UI seam, and answers queued on it ahead of time decide the user's replies. Several
 * tests also build the real Qt widgets, so activation, tabs, menus and keyboard shortcuts are
 * checked against what Qt itself does.
 */
#include "DocView.h"
#include "Profile.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

namespace fs = std::filesystem;
using Kind = kv::RecordingUiServices::Kind;

namespace {

// Stores the text in one write, then throws a disk-full CFileException if failSave is set, so the
// save fails after bytes were already produced. Loads by joining every line read, with no
// separators: "start\nhuge\n" would give "start" before the throw on "huge".
struct TextDoc : CDocument {
    std::string text;
    bool failSave = false;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteString(text);
            // The throw comes after WriteString, so a failing save still has written content; the
            // failing-save test checks that the replaced file keeps its old bytes regardless.
            if (failSave)
                throw CFileException(CFileException::diskFull, ENOSPC, "");
        } else {
            std::string line;
            // Cleared first so that a document read again does not append to what it held before.
            text.clear();
            while (ar.ReadString(line)) {
                // A file that asks for more memory than there is.
                if (line == "huge")
                    throw std::bad_alloc();
                text += line;
            }
        }
    }
    void DeleteContents() override { text.clear(); }
};

// Counts first updates and activations; deactivations (on == FALSE) are not counted. The optional
// hook lets a test look at outside state, such as the busy-cursor depth, at the moment of the
// first update.
struct TestView : CView {
    int initialUpdates = 0;
    int activations = 0;
    std::function<void()> onInitialUpdate;
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        if (onInitialUpdate)
            onInitialUpdate();
    }
    void OnActivateView(BOOL on, CView*, CView*) override { activations += on ? 1 : 0; }
};

// Returns an empty string when the file cannot be opened, because the iterator over a stream that
// failed to open yields no characters.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the recorded events and deleting the profile root keeps message-box counts and
        // recent files from leaking between tests.
        kvtest::Ui().Clear();
        kv::Profile::DeleteRoot("KvDocTest");
        app = std::make_unique<CWinApp>("Corvane");
        app->SetRegistryKey("KvDocTest");
        // Loads a recent-file list limited to ten entries; the recent-file test relies on that
        // limit.
        app->LoadStdProfileSettings(10);
        frame = new CMDIFrameWnd;
        app->m_pMainWnd = frame;
        // The first template's document string yields "Pack1" names and the ".ak1" extension, as
        // the first test spells out; files ending in ".ak2" open with the second template.
        pack1 = new CMultiDocTemplate(130, MakeFactoryAs<TextDoc, CDocument>(), nullptr,
                                      MakeFactoryAs<TestView, CView>());
        pack2 = new CMultiDocTemplate(131, MakeFactoryAs<TextDoc, CDocument>(), nullptr,
                                      MakeFactoryAs<TestView, CView>());
        app->AddDocTemplate(pack1);
        app->AddDocTemplate(pack2);
        dir = kvtest::TempPath("docview").toStdString();
    }
    void TearDown() override
    {
        // The documents are closed and m_pMainWnd is cleared before the frame is deleted, so the
        // application never points at a destroyed frame.
        app->CloseAllDocuments(TRUE);
        app->m_pMainWnd = nullptr;
        delete frame;
        app.reset();
        kv::Profile::DeleteRoot("KvDocTest");
        // Restores the profile to the application's usual key, so code running after the tests
        // does not keep writing under the test root.
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        kvtest::Ui().Clear();
    }
    std::string MakeFile(const std::string& name, const std::string& content)
    {
        std::string p = dir + "/" + name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // Yields nullptr both when the open fails and when the document is not a TextDoc.
    TextDoc* Open(const std::string& path) { return dynamic_cast<TextDoc*>(app->OpenDocumentFile(path)); }

    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* frame = nullptr;
    CDocTemplate* pack1 = nullptr;
    CDocTemplate* pack2 = nullptr;
    std::string dir;
};

// A template's document string holds seven fields separated by newlines. GetDocString returns TRUE
// only for a non-empty field; field 0 is empty here, so it expects FALSE and an empty string.
TEST_F(DocViewTest, DocumentStringHasSevenFields)
{
    const char* expected[] = {"", "Pack1 ", "Pack1", "Pack1 Files (*.ak1)", ".ak1", "Corvane.Document.ak1",
                              "Pack1 File"};
    for (int i = 0; i < 7; ++i) {
        std::string field;
        EXPECT_EQ(pack1->GetDocString(field, CDocTemplate::DocStringIndex(i)), expected[i][0] ? TRUE : FALSE);
        EXPECT_EQ(field, expected[i]) << i;
    }
    CMultiDocTemplate t(0, nullptr, nullptr, nullptr);
    // Only five fields are given: the filter text and ".x;.y", which is split on ';' into two
    // extensions. The sixth field is missing, so it comes back FALSE and the output, "old" before,
    // is cleared.
    t.SetDocString("\n\n\nAny (*.x;*.y)\n.x;.y");
    EXPECT_EQ(t.GetFilterExtensions(), (std::vector<std::string>{".x", ".y"}));
    std::string missing = "old";
    EXPECT_FALSE(t.GetDocString(missing, CDocTemplate::regFileTypeName));
    EXPECT_EQ(missing, "");
}

// New documents are titled with the template's name plus a running number, and the frame created
// last is the active one.
TEST_F(DocViewTest, NewDocumentsAreNumberedMdiChildren)
{
    app->OnFileNew();
    app->OnFileNew();
    auto docs = pack1->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0]->GetTitle(), "Pack1 1");
    EXPECT_EQ(docs[1]->GetTitle(), "Pack1 2");
    ASSERT_EQ(frame->GetChildren().size(), 2u);
    EXPECT_EQ(frame->MDIGetActive(), frame->GetChildren()[1]);
    EXPECT_EQ(frame->GetActiveDocument(), docs[1]);
    auto* view = dynamic_cast<TestView*>(docs[1]->GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(view->GetParentFrame(), frame->GetChildren()[1]);

    frame->MDIActivate(frame->GetChildren()[0]);
    EXPECT_EQ(frame->GetActiveDocument(), docs[0]);
    // The count is 2 because the view was activated once when its frame was created and again by
    // MDIActivate; the deactivation in between is not counted.
    EXPECT_EQ(dynamic_cast<TestView*>(docs[0]->GetFirstView())->activations, 2);
}

TEST_F(DocViewTest, OpenPicksTheTemplateByExtensionAndActivatesAnOpenDocument)
{
    const std::string a = MakeFile("a.ak1", "one");
    const std::string b = MakeFile("b.AK2", "two");
    TextDoc* da = Open(a);
    TextDoc* db = Open(b);
    ASSERT_NE(da, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(da->GetDocTemplate(), pack1);
    // "b.AK2" matches the second template's ".ak2" because extensions compare without regard to
    // case.
    EXPECT_EQ(db->GetDocTemplate(), pack2) << "extensions compare without case";
    EXPECT_EQ(da->text, "one");
    EXPECT_EQ(da->GetTitle(), "a.ak1");
    EXPECT_FALSE(da->IsModified());
    // The document opened last is the active one.
    EXPECT_EQ(frame->GetActiveDocument(), db);

    // The same file under another spelling of its path: no second document.
    TextDoc* again = Open(dir + "/./a.ak1");
    // The path is normalised, so the already open document is returned and activated, and the open
    // count stays at 2.
    EXPECT_EQ(again, da);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 2);
    EXPECT_EQ(frame->GetActiveDocument(), da);
}

TEST_F(DocViewTest, AFileThatCannotBeOpenedLeavesNoDocument)
{
    // A file that cannot be opened yields one message box naming it, with no document and no child
    // frame left behind.
    EXPECT_EQ(Open(dir + "/missing.ak1"), nullptr);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(frame->GetChildren().empty());
    auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("missing.ak1"), std::string::npos);
}

// What the user sees while a file opens: the seam's busy cursor and message
// boxes, with the MDI area's windows and tabs as they stand at that moment.
struct WatchingUi : kv::RecordingUiServices {
    // Counts nested begin/end pairs of the busy cursor, so 0 afterwards shows they were balanced.
    int waitDepth = 0;
    std::function<void()> onMessage;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        // Runs before the box is recorded, so the test can inspect the windows while the message
        // is notionally on screen.
        if (onMessage)
            onMessage();
        return RecordingUiServices::MessageBox(text, caption, type);
    }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
};

// Swaps in a UI seam for the scope and puts the previous one back on exit, even when an ASSERT
// leaves the test early.
struct ScopedUi {
    explicit ScopedUi(kv::UiServices* ui) : previous(kv::SetUiServices(ui)) {}
    ~ScopedUi() { kv::SetUiServices(previous); }
    kv::UiServices* previous;
};

// The windows of the area that a user sees: shown sub-windows and the
// visible tabs of a tabbed area.
int SeenWindows(QMdiArea& area)
{
    int seen = 0;
    for (QMdiSubWindow* sub : area.subWindowList())
        seen += sub->isVisible() ? 1 : 0;
    // In tabbed view an open window counts both as its visible sub-window and as its tab, which is
    // why one document counts 2 there.
    for (QTabBar* bar : area.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count(); ++i)
            seen += bar->isTabVisible(i) ? 1 : 0;
    return seen;
}

// A file that is refused opens nothing: while its error message is up no
// window of it shows behind the message, neither as a sub-window nor as a
// tab, and afterwards none is left. A file that opens shows its window, and
// the busy cursor stays up while it is read and while its views have their
// first update (a diagram takes in every row then).
TEST_F(DocViewTest, ARefusedFileShowsNoWindowAndAnOpeningOneTheBusyCursor)
{
    // Real widgets are built and shown, so the visibility checks reflect what is actually
    // displayed.
    frame->CreateWidgets("Corvane");
    QMdiArea& area = *frame->GetMdiArea();
    frame->GetWidget()->show();
    WatchingUi ui;
    ScopedUi scope(&ui);
    int waitWhileUpdating = 0;
    // A third template whose views record the busy-cursor depth during their first update. A depth
    // above zero there proves the cursor is still up while the views are updated.
    app->AddDocTemplate(new CMultiDocTemplate(132, MakeFactoryAs<TextDoc, CDocument>(), nullptr, [&] {
        auto* view = new TestView;
        view->onInitialUpdate = [&] { waitWhileUpdating = ui.waitDepth; };
        return static_cast<CView*>(view);
    }));
    const std::string good = MakeFile("good.ak3", "one");
    // The line "huge" makes Serialize throw bad_alloc, so this file is refused.
    const std::string bad = MakeFile("bad.ak3", "huge");
    // Both view modes are run, because a refused file could show up as a tab even when no
    // sub-window is visible.
    for (QMdiArea::ViewMode mode : {QMdiArea::SubWindowView, QMdiArea::TabbedView}) {
        area.setViewMode(mode);
        // -1 tells "no message shown" apart from "shown while no window was seen".
        int seenBehindMessage = -1;
        ui.onMessage = [&] { seenBehindMessage = SeenWindows(area); };
        EXPECT_EQ(Open(bad), nullptr);
        EXPECT_EQ(seenBehindMessage, 0) << "view mode " << mode;
        EXPECT_EQ(SeenWindows(area), 0);
        EXPECT_TRUE(frame->GetChildren().empty());
        EXPECT_EQ(ui.waitDepth, 0);

        waitWhileUpdating = 0;
        TextDoc* doc = Open(good);
        ASSERT_NE(doc, nullptr);
        EXPECT_GT(waitWhileUpdating, 0) << "busy while the views have their first update";
        EXPECT_EQ(ui.waitDepth, 0);
        // Tabbed view counts the sub-window and its tab, so 2; sub-window view counts 1.
        EXPECT_EQ(SeenWindows(area), mode == QMdiArea::TabbedView ? 2 : 1);
        EXPECT_EQ(frame->MDIGetActive(), frame->GetChildren().front());
        // Closing the document leaves no children, so in the next mode front() is again the newly
        // opened window.
        doc->OnCloseDocument();
    }
    // One box per mode, each for the refused file only.
    EXPECT_EQ(ui.CountOf(Kind::MessageBox), 2);
}

TEST_F(DocViewTest, SaveModifiedQuestion)
{
    const std::string a = MakeFile("q.ak1", "old");
    TextDoc* d = Open(a);
    ASSERT_NE(d, nullptr);
    d->text = "new";
    d->SetModifiedFlag();

    // Cancel makes SaveModified return FALSE and keeps the flag, No returns TRUE without writing,
    // and Yes writes "new" and clears the flag.
    kvtest::Ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(d->SaveModified());
    EXPECT_TRUE(d->IsModified());
    kvtest::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(d->SaveModified());
    EXPECT_EQ(ReadWholeFile(a), "old");
    kvtest::Ui().QueueAnswer(IDYES);
    EXPECT_TRUE(d->SaveModified());
    EXPECT_EQ(ReadWholeFile(a), "new");
    EXPECT_FALSE(d->IsModified());

    auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Save changes to " + d->GetPathName() + "?");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    // No question is asked once the document is unmodified, so the box count stays at 3.
    EXPECT_TRUE(d->SaveModified()) << "an unmodified document is not asked about";
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 3);
}

TEST_F(DocViewTest, ClosingAChildAsksAndCancelKeepsTheDocument)
{
    app->OnFileNew();
    CDocument* d = pack1->GetDocuments().at(0);
    d->SetModifiedFlag();
    CMDIChildWnd* child = frame->GetChildren().at(0);
    kvtest::Ui().QueueAnswer(IDCANCEL);
    // The child frame asks through its document: Cancel keeps both, No closes the document and
    // removes the frame.
    EXPECT_FALSE(child->OnClose());
    EXPECT_EQ(pack1->GetDocuments().size(), 1u);
    kvtest::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(child->OnClose());
    EXPECT_TRUE(pack1->GetDocuments().empty());
    EXPECT_TRUE(frame->GetChildren().empty());
}

TEST_F(DocViewTest, AFailingSaveKeepsTheFileItReplaces)
{
    const std::string a = MakeFile("keep.ak1", "precious");
    TextDoc* d = Open(a);
    ASSERT_NE(d, nullptr);
    d->text = "half";
    d->SetModifiedFlag();
    d->failSave = true;
    // The save throws after writing. DoFileSave returns FALSE, the file keeps "precious", the
    // document stays modified and one message is shown.
    EXPECT_FALSE(d->DoFileSave());
    EXPECT_EQ(ReadWholeFile(a), "precious");
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 1) << "the failure is reported";
    // No leftover file with ".save" in its name may remain in the folder after the failure.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".save"), std::string::npos);
}

// Memory that runs out while a file is read fails that open with the memory
// report; the program and its other documents go on.
TEST_F(DocViewTest, RunningOutOfMemoryWhileOpeningFailsOnlyThatOpen)
{
    // A document opened first must survive the later failed open untouched.
    TextDoc* kept = Open(MakeFile("kept.ak1", "kept"));
    ASSERT_NE(kept, nullptr);
    // The file reads "start" and then throws bad_alloc on "huge"; the open fails and the message
    // shown is the memory exception's own text.
    EXPECT_EQ(Open(MakeFile("huge.ak1", "start\nhuge\n")), nullptr);
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CMemoryException().GetErrorMessage());
    ASSERT_EQ(pack1->GetDocuments().size(), 1u);
    EXPECT_EQ(pack1->GetDocuments()[0], kept);
    EXPECT_EQ(kept->text, "kept");
}

TEST_F(DocViewTest, SaveAsPromptsWithTheTemplatesFilter)
{
    app->OnFileNew();
    auto* d = dynamic_cast<TextDoc*>(pack1->GetDocuments().at(0));
    d->text = "fresh";
    const std::string target = dir + "/saved.ak1";
    kvtest::Ui().QueueFile(target);
    // An empty path forces the Save As prompt. The suggested name is the title plus the template's
    // extension ("Pack1 1.ak1"), and the filters are the template's pattern followed by "*.*".
    EXPECT_TRUE(d->DoSave(std::string()));
    EXPECT_EQ(ReadWholeFile(target), "fresh");
    EXPECT_EQ(d->GetPathName(), target);
    EXPECT_EQ(d->GetTitle(), "saved.ak1");
    auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(prompts[0].prompt.open);
    EXPECT_EQ(prompts[0].prompt.title, "Save As");
    EXPECT_EQ(prompts[0].text, "Pack1 1.ak1");
    ASSERT_EQ(prompts[0].prompt.filters.size(), 2u);
    EXPECT_EQ(prompts[0].prompt.filters[0].pattern, "*.ak1");
    EXPECT_EQ(prompts[0].prompt.filters[1].pattern, "*.*");
    // The newly saved path goes to the front of the recent list.
    EXPECT_EQ((*app->m_pRecentFileList)[0], target);
}

TEST_F(DocViewTest, RecentFileListKeepsTenInTheProfile)
{
    std::vector<std::string> files;
    // Eleven opens against a limit of ten drop files[0]. The newest ends up at index 0 and
    // files[1] is last; the profile then holds File1 to File10 and no File11.
    for (int i = 0; i < 11; ++i) {
        files.push_back(MakeFile("r" + std::to_string(i) + ".ak1", "x"));
        ASSERT_NE(Open(files.back()), nullptr);
    }
    CRecentFileList& mru = *app->m_pRecentFileList;
    ASSERT_EQ(mru.GetCount(), 10);
    EXPECT_EQ(mru[0], files[10]);
    EXPECT_EQ(mru[9], files[1]);
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), files[10]);
    EXPECT_EQ(GetProfileString("Recent File List", "File10"), files[1]);
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Recent File List", "File11"));

    // Opening a listed file again moves it to the front.
    app->CloseAllDocuments(TRUE);
    // Reopening files[5] moves it to the front and shifts files[10] to index 1; the count stays at
    // 10.
    ASSERT_NE(Open(files[5]), nullptr);
    EXPECT_EQ(mru[0], files[5]);
    EXPECT_EQ(mru[1], files[10]);
    EXPECT_EQ(mru.GetCount(), 10);

    // A new application reads the list back; a vanished file leaves it when chosen.
    app->CloseAllDocuments(TRUE);
    // Reading the list again from the profile acts as a new application start.
    app->LoadStdProfileSettings(10);
    EXPECT_EQ((*app->m_pRecentFileList)[0], files[5]);
    fs::remove(files[10]);
    // files[10] now sits at index 1 (command ID_FILE_MRU_FILE1 + 1); it is gone, so the open fails
    // and the entry leaves the list (9 left). Index 0, files[5], still opens.
    EXPECT_FALSE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(app->m_pRecentFileList->GetCount(), 9);
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1));
}

// Another instance on the profile wrote its recent files while this one ran:
// an end that finds its own list as it read it leaves the other's; a list
// this one changed replaces it whole.
TEST_F(DocViewTest, ARecentFileListLeftAsItWasDoesNotReplaceAnotherInstances)
{
    const std::string mine = MakeFile("mine.ak1", "x");
    ASSERT_NE(Open(mine), nullptr);
    kv::Profile::Current().Reload();
    // Takes the list as this instance sees it at start: [mine].
    app->LoadStdProfileSettings(10); // this instance starts
    const std::string path = kv::Profile::Current().FilePath();
    // Entries are written into the profile file directly, as another instance would.
    kvtest::EditProfileByHand(path, "Recent File List", "File1=sz:/data/other.ak1");
    kvtest::EditProfileByHand(path, "Recent File List", "File2=sz:" + mine);

    // The list is unchanged since start, so exit leaves the other instance's File1 and File2 in
    // place.
    app->ExitInstance();
    kv::Profile::Current().Reload();
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/data/other.ak1");
    EXPECT_EQ(GetProfileString("Recent File List", "File2"), mine);

    // Starts again with [other, mine]. Another File3 is added behind its back, and opening newer
    // changes the list to [newer, other, mine].
    app->LoadStdProfileSettings(10);
    const std::string newer = MakeFile("newer.ak1", "x");
    kvtest::EditProfileByHand(path, "Recent File List", "File3=sz:/data/third.ak1");
    ASSERT_NE(Open(newer), nullptr);
    // A changed list replaces the stored one whole: File3 becomes mine, overwriting the
    // hand-written third entry, and there is no File4.
    app->ExitInstance();
    kv::Profile::Current().Reload();
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), newer);
    EXPECT_EQ(GetProfileString("Recent File List", "File2"), "/data/other.ak1");
    EXPECT_EQ(GetProfileString("Recent File List", "File3"), mine);
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Recent File List", "File4"));
}

TEST_F(DocViewTest, CommandsRouteViewDocumentTemplateChildFrameApplication)
{
    app->OnFileNew();
    CDocument* doc = pack1->GetDocuments().at(0);
    CView* view = doc->GetFirstView();
    CMDIChildWnd* child = frame->GetChildren().at(0);
    std::string ran;
    // Each target handles a growing prefix of ids, so every id is handled first by a different
    // target along the route view, document, template, child frame, main frame, application.
    auto reg = [&](CCmdTarget* t, const char* name, std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            t->OnCommandId(id, [&ran, name] { ran = name; });
    };
    reg(view, "view", {40000});
    reg(doc, "document", {40000, 40001});
    reg(pack1, "template", {40000, 40001, 40002});
    reg(child, "child", {40000, 40001, 40002, 40003});
    reg(frame, "frame", {40000, 40001, 40002, 40003, 40004});
    reg(app.get(), "application", {40000, 40001, 40002, 40003, 40004, 40005});
    const struct {
        UINT id;
        const char* target;
    } cases[] = {{40000, "view"},  {40001, "document"}, {40002, "template"},
                 {40003, "child"}, {40004, "frame"},    {40005, "application"}};
    for (const auto& c : cases) {
        ran.clear();
        // For example, 40000 is handled by every target, yet only the view runs; 40001 is missing
        // from the view, so the document runs.
        EXPECT_TRUE(frame->ExecuteCommand(c.id));
        EXPECT_EQ(ran, c.target) << c.id;
    }
    // An id no target handles reports FALSE.
    EXPECT_FALSE(frame->ExecuteCommand(40006));

    // WM_COMMAND to the main frame takes the same road.
    ran.clear();
    frame->SendMessage(WM_COMMAND, 40001, 0);
    EXPECT_EQ(ran, "document");
}

TEST_F(DocViewTest, UpdateHandlersDecideOrPassOn)
{
    app->OnFileNew();
    CDocument* doc = pack1->GetDocuments().at(0);
    CView* view = doc->GetFirstView();
    // The view's update handler passes 41000 on, so the document's handler decides: checked and
    // disabled.
    view->OnUpdateCommandId(41000, [](CCmdUI* ui) { ui->ContinueRouting(); });
    doc->OnUpdateCommandId(41000, [](CCmdUI* ui) { ui->SetCheck(1); ui->Enable(FALSE); });
    frame->OnCommandId(41001, [] {});

    CCmdUI a(41000);
    // TRUE means some update handler took the decision.
    EXPECT_TRUE(frame->UpdateCommandUI(a));
    EXPECT_EQ(a.m_check, 1);
    EXPECT_FALSE(a.m_enabled);

    // No update handler: enabled exactly when some target handles the command.
    CCmdUI b(41001), c(41002);
    // 41001 has no update handler, so FALSE is returned, but it is enabled because the frame
    // handles the command; 41002 has no handler at all and is disabled.
    EXPECT_FALSE(frame->UpdateCommandUI(b));
    EXPECT_TRUE(b.m_enabled);
    EXPECT_FALSE(frame->UpdateCommandUI(c));
    EXPECT_FALSE(c.m_enabled);
}

TEST_F(DocViewTest, CloseAllAndMainFrameClose)
{
    app->OnFileNew();
    app->OnFileNew();
    pack1->GetDocuments().at(0)->SetModifiedFlag();
    kvtest::Ui().QueueAnswer(IDCANCEL);
    // Closing the main frame asks about the modified document. Cancel keeps both children, and No
    // then closes everything, the unmodified document included.
    EXPECT_FALSE(frame->OnClose());
    EXPECT_EQ(frame->GetChildren().size(), 2u);
    kvtest::Ui().QueueAnswer(IDNO);
    EXPECT_TRUE(frame->OnClose());
    EXPECT_TRUE(frame->GetChildren().empty());
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
}

TEST_F(DocViewTest, DeletingWindowsDirectlyKeepsListsConsistent)
{
    app->OnFileNew();
    app->OnFileNew();
    CDocument* second = pack1->GetDocuments().at(1);
    CMDIChildWnd* child = frame->GetChildren().at(1);
    // Deleting the view directly detaches it, and as the document's last view its loss closes that
    // document.
    delete child->GetActiveView(); // the document loses its last view and closes
    EXPECT_EQ(pack1->GetDocuments().size(), 1u);
    EXPECT_EQ(child->GetActiveView(), nullptr);
    (void)second;
    // Deleting the child frame directly updates the frame's list. The remaining child becomes
    // active, and its document becomes the active document.
    delete child;
    ASSERT_EQ(frame->GetChildren().size(), 1u);
    EXPECT_EQ(frame->MDIGetActive(), frame->GetChildren().at(0));
    EXPECT_EQ(frame->GetActiveDocument(), pack1->GetDocuments().at(0));
}

TEST_F(DocViewTest, MdiChildrenLiveInTheMdiAreaOfTheMainWindow)
{
    // The frame's main widget holds a Qt MDI area, and each child frame's widget is a sub-window
    // in it.
    frame->CreateWidgets("Corvane");
    ASSERT_NE(frame->GetMdiArea(), nullptr);
    frame->GetWidget()->show();
    app->OnFileNew();
    app->OnFileNew();
    QMdiArea* area = frame->GetMdiArea();
    ASSERT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(area->activeSubWindow(), frame->MDIGetActive()->GetWidget());
    // The main window title is the application name, " - ", and the active document's title.
    EXPECT_EQ(frame->GetWindowText(), "Corvane - Pack1 2");

    // Activation from the Qt side reaches the frame, and the reverse.
    area->setActiveSubWindow(area->subWindowList().at(0));
    EXPECT_EQ(frame->MDIGetActive(), frame->GetChildren().at(0));
    EXPECT_EQ(frame->GetWindowText(), "Corvane - Pack1 1");
    frame->MDIActivate(frame->GetChildren().at(1));
    EXPECT_EQ(area->activeSubWindow(), frame->GetChildren().at(1)->GetWidget());

    // Closing a document removes its sub-window.
    pack1->GetDocuments().at(1)->OnCloseDocument();
    // Pending events are pumped before the sub-windows are counted.
    kv::ProcessMessages();
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(frame->GetWindowText(), "Corvane - Pack1 1");
}

// A window's own menu shows the style's pictures as a window of Qt's own
// does, and the windows share them rather than each keeping copies.
TEST_F(DocViewTest, DocumentWindowsShareTheirOwnMenusPictures)
{
    frame->CreateWidgets("Corvane");
    frame->GetWidget()->show();
    app->OnFileNew();
    app->OnFileNew();
    ASSERT_EQ(frame->GetChildren().size(), 2u);
    // A child frame without a sub-window or system menu yields an empty list, which then fails the
    // size checks.
    auto own = [](CMDIChildWnd* child) {
        auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget());
        return sub && sub->systemMenu() ? sub->systemMenu()->actions() : QList<QAction*>();
    };
    const QList<QAction*> first = own(frame->GetChildren()[0]);
    const QList<QAction*> second = own(frame->GetChildren()[1]);
    QMdiSubWindow plain;
    // A plain Qt sub-window provides the reference menu: the same number of actions, with pictures
    // on the same ones.
    const QList<QAction*> qt = plain.systemMenu()->actions();
    ASSERT_EQ(first.size(), qt.size());
    ASSERT_EQ(second.size(), qt.size());
    int pictures = 0;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        SCOPED_TRACE(qt[i]->text().toStdString());
        ASSERT_EQ(second[i]->icon().isNull(), qt[i]->icon().isNull());
        if (qt[i]->icon().isNull())
            continue;
        ++pictures;
        // An equal cacheKey shows that both windows hold the same icon rather than separate
        // copies; the 16-pixel images must also match Qt's own.
        EXPECT_EQ(second[i]->icon().cacheKey(), first[i]->icon().cacheKey());
        EXPECT_EQ(second[i]->icon().pixmap(16).toImage(), qt[i]->icon().pixmap(16).toImage());
    }
    EXPECT_GE(pictures, 3) << "Restore, Minimize, Maximize and Close show pictures";
}

// A widget that takes every key it is given for itself.
class KeyTaker : public QWidget {
public:
    explicit KeyTaker(QWidget* parent) : QWidget(parent)
    {
        // Strong focus lets setFocus give it the keyboard; the minimum size gives it an area
        // inside the toolbar.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(40, 20);
    }
    QList<int> taken;

protected:
    bool event(QEvent* e) override
    {
        // Tab as well: not for moving the keyboard on.
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // QTest sends modifiers as their own key presses, so leaving out Control and Shift
            // records only the keys that were meant.
            if (key != Qt::Key_Control && key != Qt::Key_Shift)
                taken << key;
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

// The document-window keys as the keyboard sends them to the main window:
// Ctrl+F6 and Ctrl+Shift+F6 go round the document windows, Ctrl+F4 closes the
// active one as its close box does, asking first for a document with changes.
TEST_F(DocViewTest, TheDocumentWindowKeysGoRoundAndCloseTheDocumentWindows)
{
    frame->CreateWidgets("Corvane");
    QWidget* window = frame->GetWidget();
    window->resize(800, 600);
    window->show();
    for (int i = 0; i < 3; ++i)
        app->OnFileNew();
    window->activateWindow();
    // Key clicks go to the window handle, so the test waits up to 2000 ms for the platform to make
    // the window active.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return window->isActiveWindow(); }, 2000));
    const std::vector<CMDIChildWnd*> children = frame->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    ASSERT_EQ(frame->MDIGetActive(), children[2]);
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods) {
        QTest::keyClick(window->windowHandle(), k, mods);
        kv::ProcessMessages(0);
    };

    struct Step {
        Qt::KeyboardModifiers mods;
        int active; // the child active after the key
    };
    // Starting from children[2], the last one created: Ctrl+F6 wraps to 0 and then goes to 1;
    // Ctrl+Shift+F6 goes back to 0 and then wraps to 2.
    const Step steps[] = {
        {Qt::ControlModifier, 0},                    // from the last one round to the first
        {Qt::ControlModifier, 1},
        {Qt::ControlModifier | Qt::ShiftModifier, 0}, // and back
        {Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Step& s : steps) {
        key(Qt::Key_F6, s.mods);
        EXPECT_EQ(frame->MDIGetActive(), children[std::size_t(s.active)]);
        EXPECT_EQ(frame->GetMdiArea()->activeSubWindow(), children[std::size_t(s.active)]->GetWidget());
    }

    // Ctrl+Tab and Ctrl+Shift+Tab do the same, taken before a widget that
    // keeps every other key for itself (a terminal that sends them to its
    // device) sees them.
    auto* terminalBar = new QToolBar(window);
    auto* terminal = new KeyTaker(terminalBar);
    terminalBar->addWidget(terminal);
    static_cast<QMainWindow*>(window)->addToolBar(terminalBar);
    struct TabStep {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int active;
    };
    // Qt reports Shift+Tab as Key_Backtab, so the backward steps use that key.
    const TabStep tabSteps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const TabStep& s : tabSteps) {
        // Focus is set again before every key, because switching document windows can move it.
        terminal->setFocus();
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return terminal->hasFocus(); }, 2000));
        key(s.key, s.mods);
        EXPECT_EQ(frame->MDIGetActive(), children[std::size_t(s.active)]);
    }
    // None of the window-switching keys may reach the widget, while a plain X must reach it
    // exactly once.
    EXPECT_TRUE(terminal->taken.isEmpty()) << terminal->taken.size() << " keys reached the terminal";
    terminal->setFocus();
    key(Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(terminal->taken.size(), 1) << "the other keys are its own";

    // Ctrl+F4 on the document with changes: Cancel keeps it, No closes it,
    // also while the keyboard is in the main window outside the documents.
    auto* bar = new QToolBar(window);
    auto* field = new QLineEdit(bar);
    bar->addWidget(field);
    static_cast<QMainWindow*>(window)->addToolBar(bar);
    field->setFocus();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return field->hasFocus(); }, 2000));
    CDocument* changed = frame->MDIGetActive()->GetActiveDocument();
    changed->SetModifiedFlag();
    kvtest::Ui().QueueAnswer(IDCANCEL);
    key(Qt::Key_F4, Qt::ControlModifier);
    // Events are pumped so that a close carried out later in the event loop would already have
    // happened before the counts are checked.
    kv::ProcessMessages(50);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 1) << "the save question";
    EXPECT_EQ(frame->GetChildren().size(), 3u);
    EXPECT_EQ(frame->MDIGetActive(), children[2]);
    kvtest::Ui().QueueAnswer(IDNO);
    key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return frame->GetChildren().size() == 2; }, 2000));
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 2);
    // The document closed with No also leaves its template, so two remain.
    EXPECT_EQ(pack1->GetDocuments().size(), 2u);
    // An unchanged one closes at once; the last key with none open does nothing.
    key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return frame->GetChildren().size() == 1; }, 2000));
    key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return frame->GetChildren().empty(); }, 2000));
    // With no window open, Ctrl+F4 and Ctrl+F6 must neither ask nor close the main window.
    key(Qt::Key_F4, Qt::ControlModifier);
    key(Qt::Key_F6, Qt::ControlModifier);
    kv::ProcessMessages(50);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 2);
    EXPECT_TRUE(window->isVisible()) << "the main window stays";
}

// v1 and v2 live on the stack, so the test expects closing the document to detach them rather than
// delete them. The views are returned in the order they were added, and a removed view loses its
// document.
TEST_F(DocViewTest, ViewsWithoutFramesFollowTheDocument)
{
    auto* doc = new TextDoc;
    pack1->AddDocument(doc);
    TestView v1, v2;
    doc->AddView(&v1);
    doc->AddView(&v2);
    EXPECT_EQ(doc->GetViews(), (std::vector<CView*>{&v1, &v2}));
    doc->RemoveView(&v1);
    EXPECT_EQ(v1.GetDocument(), nullptr);
    doc->OnCloseDocument(); // deletes the document
    EXPECT_EQ(v2.GetDocument(), nullptr);
    EXPECT_TRUE(pack1->GetDocuments().empty());
}

} // namespace
