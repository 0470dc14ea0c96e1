/*
 * Tests CDoSaveDocument's saving through the recording UI services. The cases cover the Save As
 * prompt and its proposed names, cancel, blank names, and failed saves that must leave no new file
 * and must not harm an existing one. Further cases cover a failed removal reported in a box, saves
 * to a given path, read-only files sent to Save As, the Save menu texts and enable rule, and
 * SendToViews. Each test gets a fresh manager with two templates and an emptied temporary folder.
 * Its documents have auto delete off and are freed through `owned`. kvtest::Ui answers file
 * prompts from a queue, cancels a prompt once the queue is empty, and records every prompt and
 * message box.
 */
#include "DoSaveDocument.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Kind = kv::RecordingUiServices::Kind;

namespace {

// A document that writes its text; `fail` makes the write break off midway.
struct PackLikeDoc : CDoSaveDocument {
    std::string text = "content";
    bool fail = false;
    void Serialize(CArchive& ar) override
    {
        // Loading does nothing; only a store writes the text.
        if (!ar.IsStoring())
            return;
        ar.WriteString(text);
        if (fail) {
            // The flush puts the partial text on disk before the disk-full exception, so the tests
            // can see that the half-written file is cleaned up.
            ar.Flush();
            throw CFileException(CFileException::diskFull, ENOSPC, "");
        }
    }
};

// A document that writes straight into the target, as older save code did.
struct DirectWriteDoc : CDoSaveDocument {
    BOOL OnSaveDocument(const std::string& path) override
    {
        // Writes into the target itself and then reports failure, so DoSave must remove a file
        // created this way but keep one that already existed.
        std::ofstream(path) << "half";
        return FALSE;
    }
};

// A failing save that leaves something in the target's place that cannot be
// removed as a file (a folder).
struct LeavesFolderDoc : CDoSaveDocument {
    BOOL OnSaveDocument(const std::string& path) override
    {
        // A non-empty folder at the target path cannot be removed like a file, which forces the
        // removal-failure message.
        fs::create_directories(path + "/inner");
        return FALSE;
    }
};

// A view that logs each message and the order of calls, keeps the last wParam, and can take
// another view off the document while it handles a message.
struct Answering : CView {
    std::vector<std::pair<UINT, LPARAM>>* log;
    std::vector<const Answering*>* order = nullptr;
    // Starts at 99, so a test can see that the sent wParam of 0 really arrived.
    WPARAM lastWParam = 99;
    LRESULT answer;
    CDocument* removeFrom = nullptr;
    CView* toRemove = nullptr;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        log->push_back({m, l});
        if (order)
            order->push_back(this);
        lastWParam = w;
        if (removeFrom && toRemove)
            removeFrom->RemoveView(toRemove);
        return answer;
    }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DoSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        manager = std::make_unique<CDocManager>();
        // pack1 is the template whose filter the tests expect to be "*.ak1", and whose proposed
        // names get that extension.
        pack1 = new CMultiDocTemplate(130, MakeFactoryAs<PackLikeDoc, CDocument>(), nullptr, nullptr);
        bare = new CMultiDocTemplate(0, MakeFactoryAs<PackLikeDoc, CDocument>(), nullptr, nullptr);
        // The bare template's names get no extension, e.g. "Thing 1" is proposed as "Thing 1".
        bare->SetDocString("\nThing \nThing\n\n\n\n");
        manager->AddDocTemplate(pack1);
        manager->AddDocTemplate(bare);
        // Each test starts from an empty folder: what an earlier save left
        // there would make "nothing written" fail in whatever order they run.
        dir = kvtest::TempPath("dosave").toStdString();
        // Anything left by an earlier run is removed before the folder is created again.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        manager.reset();
        // Clearing the recorder keeps one test's prompts and boxes out of the next test's counts.
        kvtest::Ui().Clear();
    }
    template <class D = PackLikeDoc>
    D* NewDoc(CDocTemplate* t, const std::string& title)
    {
        auto* d = new D;
        // With auto delete off, closing a document never frees it; the unique_ptr in `owned` does.
        d->m_bAutoDelete = false;
        t->AddDocument(d);
        d->SetTitle(title);
        owned.emplace_back(d);
        return d;
    }
    std::string ProposedName()
    {
        auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
        // The newest prompt's text is the proposed name; "<no prompt>" makes a missing prompt show
        // up in the failure message.
        return prompts.empty() ? std::string("<no prompt>") : prompts.back().text;
    }

    std::unique_ptr<CDocManager> manager;
    CDocTemplate* pack1 = nullptr;
    CDocTemplate* bare = nullptr;
    std::string dir;
    std::vector<std::unique_ptr<CDocument>> owned;
};

TEST_F(DoSaveTest, SaveAsProposesTheTitleWithTheTemplatesExtension)
{
    // The title is cut at the first ':', '/' or '\', and the pack template adds ".ak1". So "COM3:
    // live" becomes "COM3.ak1", "x\y:z" becomes "x.ak1", and ":only" leaves only ".ak1".
    const struct {
        bool packTemplate;
        const char* title;
        const char* proposed;
    } cases[] = {
        {true, "Pack1 1", "Pack1 1.ak1"},
        {false, "Thing 1", "Thing 1"},
        {true, "COM3: live", "COM3.ak1"},
        {true, "a/b", "a.ak1"},
        {true, "x\\y:z", "x.ak1"},
        {true, ":only", ".ak1"},
    };
    for (const auto& c : cases) {
        PackLikeDoc* d = NewDoc(c.packTemplate ? pack1 : bare, c.title);
        // No file is queued, so the prompt is cancelled and DoSave fails.
        EXPECT_FALSE(d->DoSave(std::string())) << "the prompt is cancelled";
        EXPECT_EQ(ProposedName(), c.proposed) << c.title;
    }
    auto prompt = kvtest::Ui().EventsOf(Kind::FilePrompt).front().prompt;
    EXPECT_EQ(prompt.title, "Save As");
    EXPECT_FALSE(prompt.open);
    // The mask checks that these three flags are set and lets any other flags pass.
    EXPECT_EQ(prompt.flags & (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING),
              OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING);
    ASSERT_FALSE(prompt.filters.empty());
    EXPECT_EQ(prompt.filters[0].pattern, "*.ak1");
}

TEST_F(DoSaveTest, CancelTouchesNothing)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    d->SetModifiedFlag();
    // An empty path makes DoSave ask for a name.
    EXPECT_FALSE(d->DoSave(std::string()));
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(d->GetPathName(), "");
    // Cancelling must leave the flag, the path and the folder as they were.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(DoSaveTest, SaveAsTakesTheChosenName)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    d->SetModifiedFlag();
    const std::string target = dir + "/chosen.ak1";
    kvtest::Ui().QueueFile(target);
    EXPECT_TRUE(d->DoSave(std::string()));
    EXPECT_EQ(ReadAll(target), "content");
    EXPECT_EQ(d->GetPathName(), target);
    // The title becomes the chosen file's name, extension included.
    EXPECT_EQ(d->GetTitle(), "chosen.ak1");
    EXPECT_FALSE(d->IsModified());
}

TEST_F(DoSaveTest, ANameOfBlanksIsRefusedWithAMessageAndWritesNothing)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    d->SetModifiedFlag();
    // The name the user typed, with the default extension the dialog adds, then Cancel.
    kvtest::Ui().QueueFile(dir + "/   .ak1");
    // The second prompt is cancelled, which ends the save after the refusal.
    kvtest::Ui().QueueFile(std::nullopt);
    EXPECT_FALSE(d->DoSave(std::string()));
    // Exactly one box explains the refused name before the prompt comes back.
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::FilePrompt), 2) << "asked again";
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(d->GetPathName(), "");
    EXPECT_EQ(d->GetTitle(), "Pack1 1");
    EXPECT_TRUE(d->IsModified());
}

TEST_F(DoSaveTest, FailedSaveAsLeavesNoNewFileAndKeepsAnOldOne)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    d->fail = true;
    const std::string fresh = dir + "/fresh.ak1";
    kvtest::Ui().QueueFile(fresh);
    EXPECT_FALSE(d->DoSave(std::string()));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(d->GetPathName(), "") << "the document keeps its old path";

    const std::string existing = dir + "/existing.ak1";
    // An existing file with known content, to check that a failed save leaves it whole.
    std::ofstream(existing) << "precious";
    kvtest::Ui().QueueFile(existing);
    EXPECT_FALSE(d->DoSave(std::string()));
    EXPECT_EQ(ReadAll(existing), "precious") << "a replaced file is neither removed nor truncated";

    // A document that writes straight into the target: a file it created is removed,
    // one that existed before stays.
    auto* direct = NewDoc<DirectWriteDoc>(pack1, "Pack1 2");
    const std::string created = dir + "/direct.ak1";
    kvtest::Ui().QueueFile(created);
    EXPECT_FALSE(direct->DoSave(std::string()));
    EXPECT_FALSE(fs::exists(created));
    kvtest::Ui().QueueFile(existing);
    EXPECT_FALSE(direct->DoSave(std::string()));
    EXPECT_TRUE(fs::exists(existing));
    // No file with ".save" in its name may remain in the folder after the failed saves.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".save"), std::string::npos) << e.path();
}

TEST_F(DoSaveTest, AFailedRemovalIsReportedAndTheProgramGoesOn)
{
    auto* d = NewDoc<LeavesFolderDoc>(pack1, "Pack1 1");
    const std::string target = dir + "/blocked.ak1";
    kvtest::Ui().QueueFile(target);
    EXPECT_FALSE(d->DoSave(std::string()));
    auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // A plain OK box naming the file; the save then fails normally instead of stopping the
    // program.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_NE(boxes[0].text.find("blocked.ak1"), std::string::npos);
    EXPECT_EQ(d->GetPathName(), "");
    // The folder is removed here because the save could not remove it.
    fs::remove_all(target);
}

TEST_F(DoSaveTest, SaveWithoutReplaceKeepsPathAndTitle)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    const std::string tmp = dir + "/mail.tmp";
    // With FALSE the document writes a copy and keeps its own path and title, and no prompt opens.
    EXPECT_TRUE(d->DoSave(tmp, FALSE));
    EXPECT_EQ(ReadAll(tmp), "content");
    EXPECT_EQ(d->GetPathName(), "");
    EXPECT_EQ(d->GetTitle(), "Pack1 1");
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::FilePrompt), 0);
}

TEST_F(DoSaveTest, SaveWithAPathDoesNotPrompt)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    const std::string target = dir + "/direct.ak1";
    EXPECT_TRUE(d->DoSave(target));
    EXPECT_EQ(d->GetPathName(), target);
    d->text = "second";
    d->SetModifiedFlag();
    // DoFileSave reuses the stored path, so the second text replaces the first without a prompt.
    EXPECT_TRUE(d->DoFileSave());
    EXPECT_EQ(ReadAll(target), "second");
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::FilePrompt), 0);
}

// Save of a document whose file is read-only asks for a new name (Save As) and
// leaves the read-only file alone, whoever runs the program.
TEST_F(DoSaveTest, SaveOfAReadOnlyFileAsksForANewName)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    const std::string target = dir + "/locked.ak1";
    std::ofstream(target) << "locked";
    d->SetPathName(target, FALSE);
    // Read-only for everyone, so Save has to turn into Save As.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    d->SetModifiedFlag();
    EXPECT_FALSE(d->DoFileSave()) << "the prompt is cancelled";
    ASSERT_EQ(kvtest::Ui().CountOf(Kind::FilePrompt), 1);
    // The proposed name is the full existing path, not a name built from the title.
    EXPECT_EQ(ProposedName(), target);
    EXPECT_EQ(ReadAll(target), "locked");
    EXPECT_TRUE(d->IsModified());

    const std::string copy = dir + "/copy.ak1";
    kvtest::Ui().QueueFile(copy);
    EXPECT_TRUE(d->DoFileSave());
    EXPECT_EQ(ReadAll(copy), "content");
    EXPECT_EQ(d->GetPathName(), copy);
    EXPECT_EQ(ReadAll(target), "locked");
    // Gives the owner write permission back, so the folder's cleanup does not meet a read-only
    // file.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(DoSaveTest, SaveEnableRuleAndMenuTexts)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    // The second argument marks a command with a menu item, which lets its text be set.
    CCmdUI save(ID_FILE_SAVE, true), saveAs(ID_FILE_SAVE_AS, true);
    EXPECT_TRUE(d->OnCmdMsg(ID_FILE_SAVE, &save));
    // An unmodified document disables Save.
    EXPECT_FALSE(save.m_enabled);
    EXPECT_EQ(save.m_text, "&Save Pack1 1\tCtrl+S");
    EXPECT_TRUE(d->OnCmdMsg(ID_FILE_SAVE_AS, &saveAs));
    EXPECT_TRUE(saveAs.m_enabled);
    EXPECT_FALSE(saveAs.m_enableChanged) << "Save As stays enabled";
    EXPECT_EQ(saveAs.m_text, "Save Pack1 1 &As...");

    d->SetModifiedFlag();
    CCmdUI save2(ID_FILE_SAVE, true);
    d->OnCmdMsg(ID_FILE_SAVE, &save2);
    EXPECT_TRUE(save2.m_enabled);

    // Ribbon buttons have no menu item: their text stays.
    CCmdUI ribbon(ID_FILE_SAVE, false);
    d->OnCmdMsg(ID_FILE_SAVE, &ribbon);
    EXPECT_FALSE(ribbon.m_textChanged);

    // With an empty file name the menu text carries no name at all.
    EXPECT_EQ(kv::SaveCommandText(ID_FILE_SAVE, ""), "&Save\tCtrl+S");
    EXPECT_EQ(kv::SaveCommandText(ID_FILE_SAVE_AS, ""), "Save &As...");
    // A file name's ampersand stays a character of the menu text.
    EXPECT_EQ(kv::SaveCommandText(ID_FILE_SAVE, "R&D.ak1"), "&Save R&&D.ak1\tCtrl+S");
    // Every '&' of the name is doubled, so "a&&b" becomes "a&&&&b".
    EXPECT_EQ(kv::SaveCommandText(ID_FILE_SAVE_AS, "a&&b"), "Save a&&&&b &As...");
}

TEST_F(DoSaveTest, NewDocumentIsEmptyAndUnmodified)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    // A path and the modified flag are set first, so OnNewDocument has to clear both.
    d->SetPathName(dir + "/x.ak1", FALSE);
    d->SetModifiedFlag();
    EXPECT_EQ(d->OnNewDocument(), TRUE);
    EXPECT_EQ(d->GetPathName(), "");
    EXPECT_FALSE(d->IsModified());
}

TEST_F(DoSaveTest, SendToViewsReachesEveryViewInOrder)
{
    PackLikeDoc* d = NewDoc(pack1, "Pack1 1");
    // With no views SendToViews returns 0.
    EXPECT_EQ(d->SendToViews(1029, 5), 0) << "no view: 0";

    std::vector<std::pair<UINT, LPARAM>> log;
    std::vector<const Answering*> order;
    Answering a, b, c;
    a.log = b.log = c.log = &log;
    a.order = b.order = c.order = &order;
    a.answer = 1;
    b.answer = 2;
    c.answer = 0;
    d->AddView(&a);
    d->AddView(&b);
    d->AddView(&c);
    // The result is the last view's answer even when it is 0, not the first non-zero one.
    EXPECT_EQ(d->SendToViews(1029, 17), 0) << "the last view's answer, even 0";
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(order, (std::vector<const Answering*>{&a, &b, &c})) << "in the order of the view list";
    EXPECT_EQ(log[0], std::make_pair(1029u, LPARAM(17)));
    // Each view receives a wParam of 0.
    EXPECT_EQ(a.lastWParam, 0u);
    c.answer = 3;
    EXPECT_EQ(d->SendToViews(1033, 0), 3);

    // A view that an earlier answer took off the list gets nothing.
    log.clear();
    // While a handles the message it removes b, so only a and c are logged.
    a.removeFrom = d;
    a.toRemove = &b;
    d->SendToViews(1030, 1);
    ASSERT_EQ(log.size(), 2u);
    a.removeFrom = nullptr;
    // The views are local objects, so they are taken off the document before they go out of scope.
    d->RemoveView(&a);
    d->RemoveView(&c);
}

} // namespace
