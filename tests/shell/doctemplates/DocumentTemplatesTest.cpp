/*
 * Tests the document templates that a Corvane application registers: their order and resource ids,
 * the desktop file types built from them, how the firmware and parameter documents open and fail,
 * how names given to OpenDocumentFile are read, and the save prompt of a cell document. For each
 * test the fixture builds a new application under its own registry root, creates the templates and
 * empties a temporary folder. Frame() adds a main frame only for a test that needs one, and that
 * test must destroy it. TearDown destroys the application before clearing the main window and the
 * test root, then points the profile back at the program's usual key.
 */
#include "AkkuDocManager.h"
#include "DocumentFactories.h"
#include "DocumentTemplates.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ShellFileTypes.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QDir>
#include <QFile>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Kind = kv::RecordingUiServices::Kind;

namespace {

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        AdminMode = 0;
        // The root is deleted before the application is made, so settings left by an earlier run
        // cannot reach this one.
        kv::Profile::DeleteRoot("KvTemplatesTest");
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        // The registry key is set before any profile write, so the port setting and the
        // recent-file list land under the test root.
        app->SetRegistryKey("KvTemplatesTest");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        app->LoadStdProfileSettings(10);
        ASSERT_TRUE(kv::shell::CreateDocumentTemplates(*app));
        folder = kvtest::TempPath("templates").toStdString();
        // Removing and recreating the folder gives every test an empty folder for Write and
        // WritePack.
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
    }
    void TearDown() override
    {
        // The application goes first; clearing the main window after it leaves no pointer to a
        // frame that a test has already deleted.
        app.reset();
        CWnd::SetMainWnd(nullptr);
        kv::Profile::DeleteRoot("KvTemplatesTest");
        // Without this, later tests would read and write under the root that was just deleted.
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    // The file closes when f leaves scope. A failed open only marks the test failed, and the path
    // is still returned.
    std::string Write(const std::string& name, const QByteArray& bytes = "x")
    {
        const std::string path = folder + "/" + name;
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Auto-delete is off because the document lives on the stack and is destroyed by its scope.
    std::string WritePack(const std::string& name)
    {
        const std::string path = folder + "/" + name;
        CTessarinDoc doc;
        doc.m_bAutoDelete = false;
        EXPECT_TRUE(doc.OnNewDocument());
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    // Each call makes a new frame and sets it as the main window both of the application and
    // globally before LoadFrame.
    CMainFrame& Frame()
    {
        frame = new CMainFrame;
        app->m_pMainWnd = frame;
        CWnd::SetMainWnd(frame);
        EXPECT_TRUE(frame->LoadFrame());
        return *frame;
    }
    std::unique_ptr<CTessarinApp> app;
    CMainFrame* frame = nullptr; // made by Frame(), deleted by the test that made it
    std::string folder;
};

TEST_F(TemplatesTest, TemplatesInTheirOrderWithTheirDocumentStrings)
{
    const auto& t = app->m_pDocManager->GetTemplates();
    std::vector<UINT> ids;
    for (CDocTemplate* tmpl : t)
        ids.push_back(tmpl->GetResourceId());
    // Fourteen templates are registered; 135 is not among the ids.
    EXPECT_EQ(ids, (std::vector<UINT>{130, 131, 132, 133, 134, 136, 137, 138, 139, 140, 141, 142, 143, 144}));
    // Indices 4 and 13 are fixed, and the application keeps direct pointers to those two
    // templates.
    EXPECT_EQ(app->onlineTemplate, t[4]);
    EXPECT_EQ(app->parameterTemplate, t[13]);
    ASSERT_NE(app->listTemplate, nullptr);
    EXPECT_EQ(app->listTemplate->GetResourceId(), 130u);
    // The list template has resource id 130, like the first registered one, but is a separate
    // object kept outside the manager.
    EXPECT_EQ(std::count(t.begin(), t.end(), app->listTemplate), 0) << "the list template is not registered";
    std::string id;
    ASSERT_TRUE(t[3]->GetDocString(id, CDocTemplate::regFileTypeId));
    EXPECT_EQ(id, "Corvane.Document.az_");

    // Their desktop types: the file format of each template, once, named
    // after the format as in the maker's other programs.
    kv::DesktopRegistration r = kv::shell::BuildDesktopRegistration(kv::ProgramVariant::Corvane(), t, "corvane");
    std::vector<std::string> types;
    for (const kv::DesktopFileType& type : r.types)
        types.push_back(type.mimeType);
    EXPECT_EQ(types, (std::vector<std::string>{"application/x-korvath-pack", "application/x-korvath-cell",
                                               "application/x-korvath-online-data", "application/x-korvath-firmware",
                                               "application/x-korvath-parameters"}));
    // Fourteen templates give five types, because each file format appears only once even when
    // several templates share it.
    ASSERT_EQ(r.types.size(), 5u);
    EXPECT_EQ(r.types[0].globs, (std::vector<std::string>{"*.ak1", "*.ak2", "*.ak3"}));
    EXPECT_EQ(r.types[1].globs, (std::vector<std::string>{"*.az?"})) << "every cell file, not only .az_";
    EXPECT_EQ(r.types[3].globs.size(), 8u);
    EXPECT_EQ(r.types[0].comment, "Korvath pack file");
    EXPECT_NE(r.types[0].icon, r.types[2].icon);
    // Tessarin registers the same types under its own name.
    kv::DesktopRegistration tessarin = kv::shell::BuildDesktopRegistration(
        kv::ProgramVariant::Tessarin(), kv::shell::RegisteredDocumentStrings(kv::ProgramVariant::Tessarin()),
        "tessarin");
    EXPECT_EQ(tessarin.id, "tessarin");
    ASSERT_EQ(tessarin.types.size(), 5u);
    // Compared index by index, so Tessarin must also produce the types in the same order.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tessarin.types[i].mimeType, r.types[i].mimeType);
        EXPECT_EQ(tessarin.types[i].icon, r.types[i].icon);
    }
    // The same types come from the document strings alone (unregistering needs no templates).
    kv::DesktopRegistration again = kv::shell::BuildDesktopRegistration(
        kv::ProgramVariant::Corvane(), kv::shell::RegisteredDocumentStrings(kv::ProgramVariant::Corvane()), "corvane");
    ASSERT_EQ(again.types.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(again.types[i].mimeType, r.types[i].mimeType);
}

TEST_F(TemplatesTest, SubsystemDocumentsKeepTheirContract)
{
    const auto& t = app->m_pDocManager->GetTemplates();
    // A firmware container opens when its file is a container, and fails otherwise.
    const std::string image =
        Write("image.val", QByteArray("* V1.05\r\n* vantor-value-12.40e\r\n\r\n*") + QByteArray(136, 'A') + "\r\n");
    CDocument* doc = app->OpenDocumentFile(image);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), image);
    // The successful open above shows no box, so the single box counted comes from this missing
    // file.
    EXPECT_EQ(t[7]->OpenDocumentFile(folder + "/missing.dq3"), nullptr);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 1);
    // The parameter document is known while it exists.
    EXPECT_EQ(OpenVantorParameterDocument, nullptr);
    // An empty path creates a new parameter document. The global pointer follows it until it is
    // closed.
    CDocument* parameters = app->parameterTemplate->OpenDocumentFile(std::string());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(OpenVantorParameterDocument, parameters);
    parameters->OnCloseDocument();
    EXPECT_EQ(OpenVantorParameterDocument, nullptr);
    EXPECT_EQ(app->parameterTemplate->OpenDocumentFile(folder + "/missing.vpf"), nullptr);
    EXPECT_EQ(OpenVantorParameterDocument, nullptr) << "cleared after a failed open too";
}

TEST_F(TemplatesTest, OpeningReadsQuotesFollowsLinksAndReplaysOnlineData)
{
    CMainFrame& f = Frame();
    const std::string pack = WritePack("real.ak1");
    const std::string link = folder + "/shortcut.ak1";
    fs::create_symlink(pack, link);
    // Only the quoted part is used and the trailing word is dropped; the link is resolved, so the
    // document's path is its target.
    CDocument* doc = app->OpenDocumentFile("\"" + link + "\" ignored");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), pack) << "a link opens the file it points to";
    EXPECT_EQ(app->OpenDocumentFile(pack), doc) << "already open";

    // An online-data file, quoted and in capitals, starts a replay and opens no window.
    const std::string lad = Write("RUN.LAD", "Test line\r\n");
    // The online-data file returns no document, yet a replay starts; the open count stays at 1,
    // the pack alone.
    EXPECT_EQ(app->OpenDocumentFile("\"" + lad + "\""), nullptr);
    EXPECT_TRUE(f.GetLadSession().IsReplaying());
    EXPECT_EQ(ReplayFilePath, lad);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    // Playback, the global replay path and the documents are cleared before the window is
    // destroyed, and only then is the frame deleted.
    f.GetLadSession().ClosePlayback();
    ReplayFilePath.clear();
    app->CloseAllDocuments(TRUE);
    f.DestroyWindow();
    delete frame;
    app->m_pMainWnd = nullptr;
}

TEST_F(TemplatesTest, NameThatCannotBeAFullPathIsReportedNotCut)
{
    // A name longer than a path may be: nothing opens, not even its first
    // part, and the user is told which name it was.
    std::string tooLong = folder;
    // Segments of 201 characters are appended until the whole name is longer than PATH_MAX.
    while (tooLong.size() <= PATH_MAX)
        tooLong += "/" + std::string(200, 'd');
    tooLong += "/p.ak1";
    EXPECT_EQ(app->OpenDocumentFile(tooLong), nullptr);
    // Here one path component alone has NAME_MAX + 1 characters, though the whole path is short.
    const std::string longPart = folder + "/" + std::string(NAME_MAX + 1, 'a') + ".ak1";
    EXPECT_EQ(app->OpenDocumentFile(longPart), nullptr);
    auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find(tooLong), std::string::npos);
    EXPECT_NE(boxes[1].text.find(longPart), std::string::npos);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
}

TEST_F(TemplatesTest, SaveDialogOfACellDocumentProposesItsExtension)
{
    // Template 3 is the cell template whose file type id ends in az_.
    CDocTemplate* cell = app->m_pDocManager->GetTemplates().at(3);
    std::string name = "Cell1";
    // A queued nullopt answers the prompt as if cancelled, so DoPromptFileName returns false, but
    // the prompt it showed is still recorded.
    kvtest::Ui().QueueFile(std::nullopt);
    EXPECT_FALSE(app->m_pDocManager->DoPromptFileName(name, AFX_IDS_SAVEFILE, 0, FALSE, cell));
    auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_EQ(prompts[0].prompt.filters.size(), 2u);
    EXPECT_EQ(prompts[0].prompt.filters[0].pattern, "*.az_");
    EXPECT_EQ(prompts[0].prompt.defaultExtension, ".az_");
    EXPECT_TRUE(prompts[0].prompt.flags & OFN_OVERWRITEPROMPT);
}

} // namespace
