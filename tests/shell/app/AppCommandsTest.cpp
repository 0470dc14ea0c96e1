/*
 * Runs the main frame's file commands through the recording UI services and checks what they ask:
 * the Open dialog's filters and the filter it starts on, Close All sparing a cancelled template,
 * when New and Save All are enabled, and the route taken by Print Setup and About. Before each
 * command, answers are queued on Ui(); afterwards the requests are read back as recorded events of
 * one kind, in the order they came.
 */
#include "AppFixture.h"
#include "DocumentFactories.h"
#include "ShellCommandIds.h"
#include <QFile>

namespace {

using kvtest::AppTest;
using kvtest::Ui;
using Kind = kv::RecordingUiServices::Kind;

// Collects the display names of a prompt's filters in their order, so that they can be compared as
// one list.
std::vector<std::string> FilterNames(const kv::FilePromptRequest& r)
{
    std::vector<std::string> names;
    for (const kv::FileFilter& f : r.filters)
        names.push_back(f.name);
    return names;
}

TEST_F(AppTest, OpenDialogFiltersAndTheRememberedFilter)
{
    ASSERT_TRUE(Start({}));
    // A queued empty answer makes the dialog return as cancelled, so the command opens nothing.
    Ui().QueueFile(std::nullopt);
    app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN);
    auto prompts = Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    const kv::FilePromptRequest& first = prompts[0].prompt;
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.title, "Open");
    EXPECT_TRUE(first.flags & OFN_FILEMUSTEXIST);
    // There are five general filters followed by fourteen others, and only the first six names are
    // compared in full.
    ASSERT_EQ(first.filters.size(), 5u + 14u);
    const std::vector<std::string> names = FilterNames(first);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"All Files (*.*)", "All Pack Files (*.a?\?)",
                                        "All Korvath-Files (*.ak1;*.ak2;*.ak3;*.lad;*.zx2;*.zmx;*.dq3;*.val;*.m;*.l;"
                                        "*.xl;*.xxl;*.vpf)",
                                        "Pack Files (*.ak1;*.ak2;*.ak3;*.lad)",
                                        "Firmware Files (*.zx2;*.zmx;*.dq3;*.val;*.m;*.l;*.xl;*.xxl)",
                                        "Pack1 Files (*.ak1)"}));
    // The name literal writes "?\?" so that the two question marks are not read as a trigraph; the
    // pattern holds them plainly.
    EXPECT_EQ(first.filters[1].pattern, "*.a??");
    EXPECT_EQ(first.filters[8].name, "Cell Files (*.az?)");
    EXPECT_EQ(first.filters[8].pattern, "*.az?") << "the cell pattern lists every cell file";
    // filterIndex counts from zero: 2 picks the third entry, "All Korvath-Files", and the firmware
    // entry further down is 4.
    EXPECT_EQ(first.filterIndex, 2) << "All Korvath-Files first";

    // The firmware filter chosen once is where the next dialog starts.
    Ui().QueueFile(std::nullopt);
    // The answers are used in queue order: the first command takes the cancelled one, and the
    // second takes none.zmx with filter 4.
    Ui().QueueFile(File("none.zmx"), 4);
    app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN); // cancelled: nothing remembered
    app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN);
    Ui().QueueFile(std::nullopt);
    app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN);
    prompts = Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 4u);
    // Prompt 1 came from the cancelled command and still starts at the default. Prompt 3 follows
    // the chosen file and starts at 4.
    EXPECT_EQ(prompts[1].prompt.filterIndex, 2);
    EXPECT_EQ(prompts[3].prompt.filterIndex, 4);

    // With a template: All Files, All Korvath-Files and the template's filter, which comes first.
    CDocTemplate* cell = app->m_pDocManager->GetTemplates().at(3);
    std::string name;
    Ui().QueueFile(std::nullopt);
    // With the answer cancelled, DoPromptFileName returns FALSE.
    EXPECT_FALSE(app->DoPromptFileName(name, AFX_IDS_SAVEFILE, 0, FALSE, cell));
    const kv::FilePromptRequest withTemplate = Ui().EventsOf(Kind::FilePrompt).back().prompt;
    ASSERT_EQ(withTemplate.filters.size(), 3u);
    EXPECT_EQ(withTemplate.filters[2].pattern, "*.az?");
    // The default extension is the template's pattern without its leading '*', with the question
    // mark kept.
    EXPECT_EQ(withTemplate.defaultExtension, ".az?");
    EXPECT_EQ(withTemplate.filterIndex, 2);
}

TEST_F(AppTest, CloseAllSparesOnlyTheTemplateWhoseQuestionWasCancelled)
{
    ASSERT_TRUE(Start({}));
    CFrameWnd* frame = app->GetMainFrame();
    auto& templates = app->m_pDocManager->GetTemplates();
    // Firmware stand-ins of two templates, each modified.
    CDocument* a = templates.at(5)->OpenDocumentFile(std::string());
    CDocument* b = templates.at(6)->OpenDocumentFile(std::string());
    ASSERT_TRUE(a && b);
    a->SetModifiedFlag(TRUE);
    b->SetModifiedFlag(TRUE);

    // Enablement is read by passing a CCmdUI through UpdateCommandUI and then checking m_enabled.
    CCmdUI ui(ID_FILE_CLOSE_ALL);
    frame->UpdateCommandUI(ui);
    EXPECT_TRUE(ui.m_enabled);

    // One question comes for each modified template, and the answers are used in the order the
    // questions come.
    Ui().QueueAnswer(IDCANCEL); // the first template's question
    Ui().QueueAnswer(IDNO);     // the second's: close without saving
    frame->ExecuteCommand(ID_FILE_CLOSE_ALL);
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 2);
    // The cancelled template keeps its document, and closing still goes on to the next template.
    EXPECT_EQ(templates.at(5)->GetDocuments().size(), 1u);
    EXPECT_TRUE(templates.at(6)->GetDocuments().empty());

    // Without Save: no question at all.
    Ui().Clear();
    // This command closes everything without asking. Once no document is open, the command itself
    // is disabled.
    frame->ExecuteCommand(ID_FILE_CLOSE_ALL_NO_SAVE);
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
    CCmdUI after(ID_FILE_CLOSE_ALL_NO_SAVE);
    frame->UpdateCommandUI(after);
    EXPECT_FALSE(after.m_enabled);
}

TEST_F(AppTest, NewIsOffWithAParameterDocumentAndAllPackSlotsInUse)
{
    ASSERT_TRUE(Start({}));
    CFrameWnd* frame = app->GetMainFrame();
    auto enabled = [&] {
        CCmdUI ui(ID_FILE_NEW);
        frame->UpdateCommandUI(ui);
        return ui.m_enabled;
    };
    EXPECT_TRUE(enabled());
    // Opening the parameter document records it in OpenVantorParameterDocument; that alone leaves
    // New enabled.
    CDocument* parameters = app->parameterTemplate->OpenDocumentFile(std::string());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(OpenVantorParameterDocument, parameters);
    EXPECT_TRUE(enabled());
    // Filling all three PackDocSlotTable entries disables New, and freeing any one slot enables it
    // again.
    CTessarinDoc packs[3];
    for (int i = 0; i < 3; ++i)
        PackDocSlotTable[i] = &packs[i];
    EXPECT_FALSE(enabled());
    PackDocSlotTable[1] = nullptr;
    EXPECT_TRUE(enabled());
    // The packs live on the stack, so the slots are cleared and auto-delete is turned off before
    // the parameter document closes.
    for (auto& slot : PackDocSlotTable)
        slot = nullptr;
    for (CTessarinDoc& p : packs)
        p.m_bAutoDelete = false;
    // Closing the parameter document clears the global pointer again.
    parameters->OnCloseDocument();
    EXPECT_EQ(OpenVantorParameterDocument, nullptr);
    // The command itself does nothing.
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
}

TEST_F(AppTest, SaveAllSavesModifiedDocumentsAndLeavesPacksWhileTheyMayNotBeSaved)
{
    ASSERT_TRUE(Start({}));
    CFrameWnd* frame = app->GetMainFrame();
    auto& templates = app->m_pDocManager->GetTemplates();
    const std::string firmware = File("image.val");
    {
        QFile f(QString::fromStdString(firmware));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A few short header lines and one long line are enough for OpenDocumentFile to open the
        // file, as the next assertion requires.
        f.write(("* V1.05\r\n* vantor-value-12.40e\r\n\r\n*" + std::string(136, 'A') + "\r\n").c_str());
    }
    CDocument* fw = app->OpenDocumentFile(firmware);
    ASSERT_NE(fw, nullptr);
    CDocument* pack = templates.at(0)->OpenDocumentFile(std::string());
    ASSERT_NE(pack, nullptr);
    auto enabled = [&] {
        CCmdUI ui(ID_FILE_SAVE_ALL);
        frame->UpdateCommandUI(ui);
        return ui.m_enabled;
    };
    // Outside admin mode packs are never saved: the new pack does not count.
    ASSERT_EQ(DoNotSavePackFilesSetting.GetValue(), 1);
    EXPECT_FALSE(enabled());
    fw->SetModifiedFlag(TRUE);
    EXPECT_TRUE(enabled());
    frame->ExecuteCommand(ID_FILE_SAVE_ALL);
    EXPECT_FALSE(fw->IsModified());
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0) << "no question for the pack";
    EXPECT_EQ(Ui().CountOf(Kind::FilePrompt), 0);

    // With saving allowed, the pack without a path gets the question and keeps its flag.
    DoNotSavePackFilesSetting.SetValue(0);
    EXPECT_TRUE(enabled());
    Ui().QueueAnswer(IDCANCEL);
    frame->ExecuteCommand(ID_FILE_SAVE_ALL);
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_FALSE(pack->IsModified());
    // A pack recorded with a valid controller time base is not offered.
    static_cast<CTessarinDoc*>(pack)->GetHeader()->SetTimebase(CTimebase(0.5));
    EXPECT_FALSE(enabled());
    // The setting is set back to 1, the value this test asserts at its start.
    DoNotSavePackFilesSetting.SetValue(1);
}

TEST_F(AppTest, PrintSetupAndAboutGoThroughTheUiSeam)
{
    ASSERT_TRUE(Start({}));
    app->GetMainFrame()->ExecuteCommand(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(Ui().CountOf(Kind::PrintSetup), 1);
    app->GetMainFrame()->ExecuteCommand(ID_APP_ABOUT);
    auto boxes = Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // The About text is checked only for containing the default variant's name.
    EXPECT_NE(boxes[0].text.find("Corvane"), std::string::npos);
}

} // namespace
