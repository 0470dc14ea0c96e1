// The online document opened by its template where no main frame runs: the
// file's bytes as text and back, the size limit, the font kept in the
// profile, and the view's edit commands.
#include "MyFontColor.h"
#include "OnlineDoc.h"
#include "OnlineEditView.h"
#include "Profile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Kind = kv::RecordingUiServices::Kind;

class OnlineDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        CWnd::SetMainWnd(nullptr);
        OnlineReplayStarter = nullptr;
        kv::Profile::DeleteRoot("KvOnlineTest");
        kv::Profile::Current().SetRegistryKey("KvOnlineTest", "Corvane");
        folder = kvtest::TempPath("online").toStdString();
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
        tmpl = std::make_unique<CMultiDocTemplate>(134, MakeFactoryAs<COnlineDoc, CDocument>(),
                                                   MakeFactoryAs<COnlineChildFrame, CFrameWnd>(),
                                                   MakeFactoryAs<COnlineEditView, CView>());
        tmpl->LoadTemplate();
    }
    void TearDown() override
    {
        tmpl.reset();
        OnlineReplayStarter = nullptr;
        kv::Profile::DeleteRoot("KvOnlineTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    std::string Write(const std::string& name, const QByteArray& bytes)
    {
        const std::string path = folder + "/" + name;
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static COnlineEditView* ViewOf(CDocument* doc)
    {
        return doc ? dynamic_cast<COnlineEditView*>(doc->GetFirstView()) : nullptr;
    }

    std::string folder;
    std::unique_ptr<CMultiDocTemplate> tmpl;
};

TEST_F(OnlineDocTest, BytesBecomeCharactersOfTheSameCodeAndGoBackUnchanged)
{
    const QByteArray bytes("1:00012:11100:+1510 C025i\r\n\xe4\xb0 text\r\n\x01\x7f\xff end", 43);
    const std::string path = Write("raw.lad", bytes);
    CDocument* doc = tmpl->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr) << "without a main frame the document opens";
    ASSERT_NE(dynamic_cast<COnlineDoc*>(doc), nullptr);
    COnlineEditView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    const QString text = view->Edit()->toPlainText();
    EXPECT_EQ(text, QString::fromLatin1(QByteArray(bytes).replace("\r\n", "\n")));
    EXPECT_EQ(text.at(26).unicode(), 0xE4);
    EXPECT_EQ(view->Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(doc->IsModified());

    // Saved unchanged: the same bytes.
    const std::string copy = folder + "/copy.lad";
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_EQ(Read(copy), bytes);

    // An edit marks the document; its lines end as the file's did.
    view->Edit()->appendPlainText(QStringLiteral("\u00b5"));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_EQ(Read(copy), bytes + "\r\n\xb5");
    doc->OnCloseDocument();
}

// An edited text saved over its file on a full disk (a file-size limit in a
// child process), or by a program the limit kills, leaves the file as it
// was and nothing beside it.
TEST_F(OnlineDocTest, ASaveThatFailsLeavesTheFileAsItWas)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 100 * 1024; ++i)
        bytes += "1:" + QByteArray::number(10000 + i) + ":11100:+1510 C025i\r\n";
    const std::string path = Write("kept.lad", bytes);
    CDocument* doc = tmpl->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    ViewOf(doc)->Edit()->appendPlainText(QStringLiteral("a note"));
    ASSERT_TRUE(doc->IsModified());
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            const rlimit small{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &small);
            if (!killed)
                ::signal(SIGXFSZ, SIG_IGN);
            kvtest::Ui().Clear();
            const bool saved = doc->OnCmdMsg(ID_FILE_SAVE, nullptr) && !doc->IsModified();
            _exit(saved ? 0 : 1 + kvtest::Ui().CountOf(Kind::MessageBox));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (killed) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 2) << "not saved, and reported once";
        }
        EXPECT_TRUE(Read(path) == bytes) << Read(path).size() << " bytes";
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), QStringList{"kept.lad"});
    }
    // Without the limit the edit is saved.
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, nullptr));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Read(path) == bytes + "\r\na note");
    doc->OnCloseDocument();
}

TEST_F(OnlineDocTest, AFileAboveTheTextLimitIsRefusedOnce)
{
    const std::string path = Write("big.lad", "12345");
    COnlineDoc doc;
    doc.m_bAutoDelete = false;
    auto view = std::make_unique<COnlineEditView>();
    doc.AddView(view.get());
    view->SetLimitText(4);
    EXPECT_FALSE(doc.OnOpenDocument(path));
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The file is too large to open.");
    EXPECT_TRUE(view->Edit()->toPlainText().isEmpty());
    // At the limit it opens.
    view->SetLimitText(5);
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(view->Edit()->toPlainText(), "12345");
    doc.RemoveView(view.get());
}

TEST_F(OnlineDocTest, TheFrameDecidesWhenItReplays)
{
    const std::string path = Write("replayed.lad", "line\r\n");
    std::vector<std::string> replays;
    OnlineReplayStarter = [&](const std::string& p) {
        replays.push_back(p);
        return BOOL(replays.size() == 1);
    };
    CDocument* doc = tmpl->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(replays, (std::vector<std::string>{path}));
    doc->OnCloseDocument();
    // A refused replay drops the new document.
    EXPECT_EQ(tmpl->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(replays.size(), 2u);
    EXPECT_TRUE(tmpl->GetDocuments().empty());
}

TEST_F(OnlineDocTest, TheFontComesFromTheProfileAndGoesBack)
{
    struct Case {
        const char* logFont;
        int height, weight;
        const char* face;
    };
    // An empty entry keeps the view's own font: the stored face is not read then.
    for (const Case c : {Case{"-16 0 0 0 400", -16, 400, "DejaVu Sans Mono"}, Case{"-14", -14, 700, "DejaVu Sans Mono"},
                         Case{"", -12, 700, "Courier New"}}) {
        WriteProfileString("Online View", "FaceName", "DejaVu Sans Mono");
        WriteProfileString("Online View", "LogFont", c.logFont);
        {
            COnlineEditView view;
            view.OnInitialUpdate();
            const FontDescription& d = view.GetFontDescription();
            EXPECT_EQ(d.height, c.height) << c.logFont;
            EXPECT_EQ(d.weight, c.weight) << c.logFont;
            EXPECT_EQ(d.faceName.toStdString(), c.face) << c.logFont;
            EXPECT_EQ(view.Edit()->font().pixelSize(), -c.height) << c.logFont;
        }
        // Closing the view writes what it used.
        EXPECT_EQ(GetProfileString("Online View", "LogFont", "?"),
                  std::to_string(c.height) + " 0 0 0 " + std::to_string(c.weight))
            << c.logFont;
        EXPECT_EQ(GetProfileString("Online View", "FaceName", "?"), c.face);
    }
}

// A font dialog that answers with a fixed choice.
class ChoosingFontDialogs : public FontColorDialogs {
public:
    bool ChooseFont(QWidget*, FontDescription& d, COLORREF&, bool fixedPitchOnly) override
    {
        askedFixedPitch = fixedPitchOnly;
        d.faceName = QStringLiteral("DejaVu Sans Mono");
        d.height = -20;
        d.weight = 400;
        return true;
    }
    bool askedFixedPitch = false;
};

TEST_F(OnlineDocTest, TheFontCommandStoresTheChoiceWhenTheViewCloses)
{
    ChoosingFontDialogs dialogs;
    FontColorDialogs* previous = SetFontColorDialogService(&dialogs);
    {
        COnlineEditView view;
        view.OnInitialUpdate();
        view.OnCmdMsg(ID_ONLINE_FONT, nullptr);
        EXPECT_TRUE(dialogs.askedFixedPitch);
        EXPECT_EQ(view.Edit()->font().pixelSize(), 20);
    }
    SetFontColorDialogService(previous);
    EXPECT_EQ(GetProfileString("Online View", "FaceName"), "DejaVu Sans Mono");
    EXPECT_EQ(GetProfileString("Online View", "LogFont"), "-20 0 0 0 400");
}

TEST_F(OnlineDocTest, ClearAllEmptiesTheTextAndUndoBringsItBack)
{
    COnlineEditView view;
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "1:" + std::to_string(i) + ":12000:+1500 C025i\r\n";
    view.SetTextBytes(text);
    const QString before = view.Edit()->toPlainText();

    // The pop-up menu offers the edit commands by their rules.
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(nullptr));
    std::map<int, bool> enabled;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            enabled[a->data().toInt()] = a->isEnabled();
    EXPECT_EQ(enabled.size(), 9u);
    EXPECT_FALSE(enabled[ID_ONLINE_EDIT_CUT]) << "nothing selected";
    EXPECT_TRUE(enabled[ID_ONLINE_EDIT_PASTE]);
    EXPECT_TRUE(enabled[ID_ONLINE_EDIT_CLEAR_ALL]);

    kvtest::Ui().QueueMenuCommand(ID_ONLINE_EDIT_CLEAR_ALL);
    view.OnContextMenu(QPoint(10, 10));
    EXPECT_TRUE(view.Edit()->toPlainText().isEmpty());
    view.OnCmdMsg(ID_ONLINE_EDIT_UNDO, nullptr);
    EXPECT_EQ(view.Edit()->toPlainText(), before);
}

} // namespace
