// The parameter document: new documents, .vpf files written and read back,
// damaged files refused before anything changes, closing, and the child
// window's remembered size.
#include "ParamViewFixture.h"
#include "SimController.h"
#include "TestSupport.h"

#include "DeviceIdent.h"
#include "DocumentTemplates.h"
#include "MainFrame.h"
#include "Profile.h"
#include "ShellCommandIds.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "VantorSoftChildWnd.h"
#include "VantorSoftView.h"
#include "VantorStringIds.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionTitleBar>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace vantor;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

class DocTest : public kvtest::ParamViewTest
{
public:
    void SetUp() override
    {
        ParamViewTest::SetUp();
        kv::Profile::Current().DeleteEntry("Settings", "VantorSoftChildWndMaxmized");
        app = std::make_unique<CWinApp>("Corvane");
        frame = std::make_unique<kvtest::TestFrame>();
        frame->CreateWidgets("Corvane");
        frame->GetWidget()->resize(1100, 900);
        frame->GetWidget()->show();
        app->m_pMainWnd = frame.get();
        tmpl = new CMultiDocTemplate(144, MakeFactoryAs<CVantorSoftDoc, CDocument>(),
                                     MakeFactoryAs<CVantorSoftChildWnd, CFrameWnd>(),
                                     MakeFactoryAs<CVantorSoftView, CView>());
        tmpl->LoadTemplate();
        app->AddDocTemplate(tmpl);
        folder = kvtest::TempPath("vpf").toStdString();
    }
    void TearDown() override
    {
        CancelParameterTransfer();
        app->CloseAllDocuments(FALSE);
        app->m_pMainWnd = nullptr;
        frame.reset();
        app.reset();
        ParamViewTest::TearDown();
    }

    CVantorSoftDoc* NewDocument()
    {
        return dynamic_cast<CVantorSoftDoc*>(tmpl->OpenDocumentFile(std::string()));
    }
    CVantorSoftDoc* Open(const std::string& path)
    {
        return dynamic_cast<CVantorSoftDoc*>(tmpl->OpenDocumentFile(path));
    }
    static CVantorPage* PageOf(CDocument* doc)
    {
        auto* view = dynamic_cast<CVantorSoftView*>(doc->GetFirstView());
        return view ? view->GetPage() : nullptr;
    }
    static void Choose(CVantorPage* page, int id, const QString& text)
    {
        auto* combo = page->ControlAs<CVantorComboBox>(id);
        const int index = combo->findText(text);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    std::vector<kv::RecordingUiServices::Event> Boxes()
    {
        return ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    }
    static bool SaveEnabled(CDocument* doc)
    {
        CCmdUI cmd(ID_FILE_SAVE);
        doc->OnCmdMsg(ID_FILE_SAVE, &cmd);
        return cmd.m_enabled;
    }

    std::unique_ptr<CWinApp> app;
    std::unique_ptr<kvtest::TestFrame> frame;
    CDocTemplate* tmpl = nullptr;
    std::string folder;
};

// The file of a page with every edit at Auto, the model "car".
const char* const kAllAuto =
    "[Parameter]\r\ncbxUnit=Impulszeiten (ms)\r\ncbxConfig=car\r\nedtTiming=\r\ncbBrake=1\r\ncbBackward=1\r\n"
    "edtUMin=\r\nedtUMinCell=\r\nedtStopPosFW=\r\nedtStopPosBW=\r\nedtFullPosFW=\r\nedtFullPosBW=\r\nedtWayFW=\r\n"
    "edtWayBW=\r\nedtStartPower=\r\nedtRPMLimit=\r\nedtSwitchTime=\r\nedtAutoBrake=\r\nedtBrakePos=\r\n"
    "edtAccFW=\r\nedtAccBW=\r\nedtAccBrake=\r\nedtTemp1Limit=\r\nedtTemp2Limit=\r\ncbxLogReload=Auto\r\n";

// A mixed page: wing model, percent positions, some values, 200 ms.
const char* const kMixed =
    "[Parameter]\r\ncbxUnit=Graupner (+-100%)\r\ncbxConfig=wing\r\nedtTiming=15.000\r\ncbBrake=1\r\n"
    "cbBackward=0\r\nedtUMin=20.01\r\nedtUMinCell=\r\nedtStopPosFW=0.00\r\nedtStopPosBW=\r\n"
    "edtFullPosFW=100.00\r\nedtFullPosBW=\r\nedtWayFW=\r\nedtWayBW=\r\nedtStartPower=\r\nedtRPMLimit=\r\n"
    "edtSwitchTime=1.500\r\nedtAutoBrake=50.00\r\nedtBrakePos=75.00\r\nedtAccFW=\r\nedtAccBW=\r\n"
    "edtAccBrake=\r\nedtTemp1Limit=\r\nedtTemp2Limit=\r\ncbxLogReload=200 ms\r\n";

} // namespace

TEST_F(DocTest, NewDocumentAsksForTheModelAndEditsMarkItModifiedOnceSaved)
{
    chosenModel = "vantor-m-36.120";
    CVantorSoftDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(OpenVantorParameterDocument, doc);
    EXPECT_EQ(prompts, 1);
    CVantorPage* page = PageOf(doc);
    EXPECT_EQ(page->GetDocument(), doc);
    EXPECT_EQ(page->ControlAs<CVantorStatic>(IdName)->text(), "vantor-m-36.120");
    EXPECT_FALSE(IsVantorPageLocked());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(SaveEnabled(doc));   // no file yet
    CCmdUI newWindow(ID_WINDOW_NEW);
    doc->GetFirstView()->OnCmdMsg(ID_WINDOW_NEW, &newWindow);
    EXPECT_FALSE(newWindow.m_enabled);
    kvtest::ParamViewTest::Snapshot(frame->GetWidget(), "document-new");

    // Never saved, it has no file its values could differ from: neither
    // edits nor a read of the controller mark it modified. Its edits,
    // though, are nowhere else: the end of the program asks about them.
    page->Edit(1115)->setText("6");
    EXPECT_FALSE(doc->IsModified());
    frame->Image()->SetEditValue(*page->Edit(1115), 9);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(SaveEnabled(doc));
    ui->Clear();
    ui->QueueAnswer(IDNO);
    EXPECT_TRUE(app->SaveAllModified());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kv::FormatMessageText(kv::LoadString(AFX_IDP_ASK_TO_SAVE), doc->GetTitle()));
    EXPECT_FALSE(doc->IsModified()) << "the question leaves the flag as it was";

    ASSERT_TRUE(doc->DoSave(folder + "/new.vpf", TRUE));
    page->Edit(1115)->setText("7");
    EXPECT_TRUE(doc->IsModified());
    // A failed write resets the page, which stays the document's page.
    doc->SetModifiedFlag(FALSE);
    page->OnVantorMessage(WM_VANTOR_WRITTEN, 0);
    EXPECT_EQ(page->GetDocument(), doc);
    EXPECT_EQ(prompts, 2);
    page->Edit(1115)->setText("8");
    EXPECT_TRUE(doc->IsModified());
    ui->Clear();
    // Closing asks; Cancel keeps the document.
    auto* child = dynamic_cast<CFrameWnd*>(doc->GetFirstView()->GetParentFrame());
    EXPECT_FALSE(child->OnClose());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("Save changes"), std::string::npos);
    EXPECT_EQ(OpenVantorParameterDocument, doc);
    ui->QueueAnswer(IDNO);
    EXPECT_TRUE(child->OnClose());
    EXPECT_EQ(OpenVantorParameterDocument, nullptr);
}

TEST_F(DocTest, FilesAreWrittenAsTheTableSaysWhateverTheLocaleAndReadBack)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "de_DE.utf8");
    frame->Identify("vantor-m-36.120 V2.00");

    CVantorSoftDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(prompts, 0);
    CVantorPage* page = PageOf(doc);
    Choose(page, IdConfig, "car");
    Choose(page, IdTimebase, "Auto");
    for (int id = IdFirstEdit; id <= IdLastEdit; ++id)
        page->Edit(id)->setText(id % 2 ? "Auto" : "");
    const std::string autoPath = folder + "/auto.vpf";
    ASSERT_TRUE(doc->DoSave(autoPath, TRUE));
    EXPECT_EQ(ReadFile(autoPath), kAllAuto);
    EXPECT_FALSE(doc->IsModified());

    CVantorBinData& image = *frame->Image();
    Choose(page, IdUnit, "Graupner (+-100%)");
    Choose(page, IdConfig, "wing");
    Choose(page, IdTimebase, "200 ms");
    image.SetEditValue(*page->Edit(1115), 15);
    image.SetEditValue(*page->Edit(1119), 20);
    image.SetEditValue(*page->Edit(IdStopPosFW), 0);
    image.SetEditValue(*page->Edit(IdFullPosFW), 100);
    image.SetEditValue(*page->Edit(1124), 1.5);
    image.SetEditValue(*page->Edit(1121), 50);
    image.SetEditValue(*page->Edit(1123), 75);
    page->Edit(1117)->setText("");
    EXPECT_TRUE(doc->IsModified());
    const std::string mixedPath = folder + "/mixed.vpf";
    ASSERT_TRUE(doc->DoSave(mixedPath, TRUE));
    EXPECT_EQ(ReadFile(mixedPath), kMixed);
    std::setlocale(LC_NUMERIC, previous.c_str());

    // Read back into a fresh page: the same texts, the same memory.
    std::vector<BYTE> memory(image.GetImage(), image.GetImage() + 1024);
    std::vector<QString> texts;
    for (int id = IdFirstEdit; id <= IdLastEdit; ++id)
        texts.push_back(page->Edit(id)->text());
    app->CloseAllDocuments(FALSE);
    ASSERT_EQ(OpenVantorParameterDocument, nullptr);
    doc = Open(mixedPath);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    page = PageOf(doc);
    EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdUnit)->currentText(), "Graupner (+-100%)");
    EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "wing");
    EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdTimebase)->currentText(), "200 ms");
    EXPECT_FALSE(page->ControlAs<CVantorButton>(IdBackward)->isChecked());
    EXPECT_TRUE(page->Control(1205)->isHidden());
    // "Auto" comes back empty; the RPM limit shows its text for no value.
    for (int id = IdFirstEdit; id <= IdLastEdit; ++id) {
        QString expected = texts[static_cast<std::size_t>(id - IdFirstEdit)];
        if (CVantorEdit::IsAutoText(expected))
            expected.clear();
        if (id == 1117)
            expected = "240000";
        EXPECT_EQ(page->Edit(id)->text(), expected) << id;
    }
    for (int d = DefTiming; d <= DefTemp2Limit; ++d) {
        if (d != DefTeachMode) {
            EXPECT_EQ(image.GetRawValue(d), memory[static_cast<std::size_t>(d - 1) * 4] |
                                                (memory[static_cast<std::size_t>(d - 1) * 4 + 1] << 8))
                << d;
        }
    }
    kvtest::ParamViewTest::Snapshot(frame->GetWidget(), "document-mixed-read");

    // And the "Auto" file leaves every edit empty.
    app->CloseAllDocuments(FALSE);
    doc = Open(autoPath);
    ASSERT_NE(doc, nullptr);
    for (int id = IdFirstEdit; id <= IdLastEdit; ++id)
        EXPECT_TRUE(PageOf(doc)->Edit(id)->text().isEmpty() || id == 1117) << id;
}

// A save onto a full disk (a file-size limit in a child process), or by a
// program the limit kills, leaves the parameter file as it was and nothing
// beside it.
TEST_F(DocTest, ASaveThatFailsLeavesTheFileAsItWas)
{
    frame->Identify("vantor-m-36.120 V2.00");
    const std::string kept = folder + "/kept";
    std::filesystem::remove_all(kept);
    std::filesystem::create_directories(kept);
    const std::string path = kept + "/set.vpf";
    WriteFile(path, kMixed);
    CVantorSoftDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    frame->Image()->SetEditValue(*PageOf(doc)->Edit(1115), 20);
    ASSERT_TRUE(doc->IsModified());
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed);
        const int status = kvtest::RunWithFileSizeLimit(200, killed, [&] {
            ui->Clear();
            const bool saved = doc->OnCmdMsg(ID_FILE_SAVE, nullptr) && !doc->IsModified();
            return saved ? 0 : 1 + static_cast<int>(Boxes().size());
        });
        ASSERT_NE(status, -1);
        EXPECT_TRUE(kvtest::EndedAtTheLimit(status, killed, 2)) << "not saved, and reported once";
        EXPECT_EQ(ReadFile(path), kMixed);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(kept))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"set.vpf"});
    }
    // Without the limit the edit is saved.
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, nullptr));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(ReadFile(path).find("edtTiming=20.000\r\n"), std::string::npos);
}

TEST_F(DocTest, DamagedFilesAreRefusedBeforeAnythingChanges)
{
    frame->Identify("vantor-m-36.120 V2.00");
    CVantorBinData& image = *frame->Image();
    frame->OpenSheet();
    CVantorPage* sheetPage = frame->sheet->GetPage();
    image.SetEditValue(*sheetPage->Edit(1115), 12);
    const std::vector<BYTE> before(image.GetImage(), image.GetImage() + CVantorBinData::kImageSize);

    const std::string lower = folder + "/lower.vpf";
    WriteFile(lower, "[parameter]\r\ncbxUnit=Impulszeiten (ms)\r\n");
    const std::string longLine = folder + "/long.vpf";
    WriteFile(longLine, "[Parameter]\r\ncbxUnit=Impulszeiten (ms)\r\nedtTiming=" + std::string(70000, '1') + "\r\n");
    const std::string unreadable = folder + "/unreadable.vpf";
    QDir().mkpath(QString::fromStdString(unreadable));   // a folder: its read fails
    struct Row {
        std::string path;
        const char* message;   // null: the read error's own text
    };
    for (const Row& r : {Row{lower, "Unexpected file format."}, Row{longLine, "Unexpected file format."},
                         Row{unreadable, nullptr}}) {
        SCOPED_TRACE(r.path);
        ui->Clear();
        EXPECT_EQ(Open(r.path), nullptr);
        ASSERT_EQ(Boxes().size(), 1u);
        if (r.message)
            EXPECT_EQ(Boxes()[0].text, r.message);
        else
            EXPECT_NE(Boxes()[0].text, "Unexpected file format.");
        EXPECT_TRUE(std::equal(before.begin(), before.end(), image.GetImage()));
        EXPECT_EQ(sheetPage->Edit(1115)->text(), "12.000");
        EXPECT_EQ(OpenVantorParameterDocument, nullptr);
    }
}

TEST_F(DocTest, LinesAreTakenInOrderWhateverTheyHold)
{
    frame->Identify("vantor-m-36.120 V2.00");
    auto lines = [](const std::string& text) {
        std::vector<std::string> v;
        std::stringstream s(text);
        std::string line;
        while (std::getline(s, line, '\n'))
            v.push_back(line.substr(0, line.size() - 1));
        return v;
    };
    auto join = [](const std::vector<std::string>& v, const char* end) {
        std::string text;
        for (const std::string& l : v)
            text += l + end;
        return text;
    };
    std::vector<std::string> mixed = lines(kMixed);

    struct Case {
        const char* what;
        std::string file;
        std::function<void(CVantorPage*)> check;
    };
    std::vector<std::string> swapped = mixed;
    std::swap(swapped[3], swapped[6]);   // edtTiming and edtUMin
    std::vector<std::string> otherUnit = mixed;
    otherUnit[1] = "cbxUnit=Lichtjahre";
    otherUnit[8] = "edtStopPosFW=1.5";
    std::vector<std::string> sameLength = mixed;
    sameLength[2] = "cbxXXXXXX=heli";
    const Case cases[] = {
        {"LF line ends", join(mixed, "\n"),
         [](CVantorPage* p) {
             EXPECT_EQ(p->Edit(1115)->text(), "15.000");
             EXPECT_EQ(p->ControlAs<CVantorComboBox>(IdTimebase)->currentText(), "200 ms");
         }},
        {"swapped edit lines", join(swapped, "\r\n"),
         [](CVantorPage* p) {
             EXPECT_EQ(p->Edit(1115)->text(), "");
             EXPECT_EQ(p->Edit(1119)->text(), "");
             EXPECT_EQ(p->Edit(1124)->text(), "1.500");
         }},
        {"short file", join(std::vector<std::string>(mixed.begin(), mixed.begin() + 4), "\r\n"),
         [](CVantorPage* p) {
             EXPECT_EQ(p->Edit(1115)->text(), "15.000");
             EXPECT_EQ(p->Edit(1124)->text(), "");
             EXPECT_EQ(p->ControlAs<CVantorComboBox>(IdTimebase)->currentIndex(), -1);
         }},
        {"header only", "[Parameter]\r\n",
         [](CVantorPage* p) { EXPECT_EQ(p->ControlAs<CVantorComboBox>(IdUnit)->currentText(), DefaultUnitName); }},
        {"unknown unit system", join(otherUnit, "\r\n"),
         [](CVantorPage* p) {
             EXPECT_EQ(p->ControlAs<CVantorComboBox>(IdUnit)->currentText(), DefaultUnitName);
             EXPECT_EQ(p->Edit(IdStopPosFW)->text(), "1.500");   // read in ms
         }},
        {"another key of the same length", join(sameLength, "\r\n"),
         [](CVantorPage* p) { EXPECT_EQ(p->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "heli"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit a page starts with is the one the last page kept.
        WriteProfileString("Settings", "Unit", DefaultUnitName);
        const std::string path = folder + "/case.vpf";
        WriteFile(path, c.file);
        CVantorSoftDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        c.check(PageOf(doc));
        app->CloseAllDocuments(FALSE);
    }
    // An empty file opens as an empty document.
    WriteFile(folder + "/empty.vpf", "");
    CVantorSoftDoc* empty = Open(folder + "/empty.vpf");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsModified());
}

// A control whose line is missing or empty keeps what the rebuilt page gave
// it and leaves the image alone: the RPM limit that the page shows as
// "240000" for no value stays unset, also in the image that "Write" sends.
TEST_F(DocTest, ControlsWithoutALineLeaveTheImageAsTheRebuiltPageHadIt)
{
    kvtest::QuietDevice quiet;
    ASSERT_TRUE(quiet.Plug(*frame));
    frame->Identify("vantor-m-36.120 V2.00");
    CVantorBinData& image = *frame->Image();
    std::string emptyRpmLine = kMixed;
    const std::string rpm = "edtRPMLimit=\r\n";
    emptyRpmLine.replace(emptyRpmLine.find(rpm), rpm.size(), "\r\n");
    struct Case {
        const char* what;
        std::string file;
        int lastLineRead;   // definitions up to this one had a line
    };
    const Case cases[] = {
        {"header only", "[Parameter]\r\n", 0},
        {"header and unit", "[Parameter]\r\ncbxUnit=Impulszeiten (ms)\r\n", 0},
        {"short file", std::string(kMixed).substr(0, std::string(kMixed).find("edtStopPosFW")), DefUMinCell},
        {"empty line for the RPM limit", emptyRpmLine, DefLogReload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfileString("Settings", "Unit", DefaultUnitName);
        const std::string path = folder + "/missing.vpf";
        WriteFile(path, c.file);
        CVantorSoftDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        CVantorPage* page = PageOf(doc);
        EXPECT_EQ(page->Edit(1117)->text(), "240000");
        EXPECT_EQ(image.GetRawValue(DefRPMLimit), NoRaw);
        // Every definition after the last line read is still unset.
        for (int d = std::max(c.lastLineRead + 1, static_cast<int>(DefTiming)); d <= DefTemp2Limit; ++d) {
            if (d != DefTeachMode && d != DefLogReload) {
                EXPECT_EQ(image.GetRawValue(d), NoRaw) << d;
            }
        }
        page->OnWrite();
        EXPECT_TRUE(IsParameterWritePending());
        EXPECT_EQ(image.GetRawValue(DefRPMLimit), NoRaw);
        EXPECT_EQ(image.GetImage()[(DefRPMLimit - 1) * 4 + 2], 0xFF) << "no complement of a value";
        CancelParameterTransfer();
        app->CloseAllDocuments(FALSE);
    }
}

TEST_F(DocTest, ClosingDuringATransferIsRefusedUntilItIsCancelled)
{
    chosenModel = "vantor-m-36.120";
    CVantorSoftDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    frame->Image()->RequestWrite();
    doc->OnCloseDocument();
    EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 1);
    EXPECT_EQ(OpenVantorParameterDocument, doc);
    // The program's exit, once confirmed, ends the transfer first.
    CancelParameterTransfer();
    EXPECT_EQ(PollParameterTransfer(), 0);
    app->CloseAllDocuments(FALSE);
    EXPECT_EQ(OpenVantorParameterDocument, nullptr);
}

// Read, Write and Reset with no port open are refused at once: the page
// says "Communication error!" with the stop sound and stays unlocked, no
// transfer waits, nothing is asked, and the document closes. A value
// controller's Reset would otherwise start a write like Write does. Write
// also says in a box which set was not written and why.
TEST_F(DocTest, TransferCommandsWithoutAnOpenPortAreRefusedAtOnce)
{
    ASSERT_FALSE(frame->IsPortOpen());
    for (const char* model : {"vantor-m-36.120", "vantor-value-24.40e"}) {
        for (const int id : {int(IdRead), int(IdWrite), int(IdReset)}) {
            SCOPED_TRACE(std::string(model) + ", button " + std::to_string(id));
            chosenModel = model;
            CVantorSoftDoc* doc = NewDocument();
            ASSERT_NE(doc, nullptr);
            CVantorPage* page = PageOf(doc);
            ASSERT_FALSE(IsVantorPageLocked());
            ui->Clear();
            QTest::mouseClick(static_cast<QPushButton*>(page->Control(id)), Qt::LeftButton);
            EXPECT_FALSE(IsVantorPageLocked());
            EXPECT_EQ(PollParameterTransfer(), 0);
            EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), kv::LoadString(420));
            EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 1);
            if (id == IdWrite) {
                ASSERT_EQ(Boxes().size(), 1u);
                EXPECT_EQ(Boxes()[0].text, kv::FormatMessageText(kv::LoadString(IDS_DOCUMENT_NOT_WRITTEN),
                                                                 doc->GetTitle())
                                               + "\n\n" + kv::LoadString(IDS_PORT_NOT_OPEN));
            } else {
                EXPECT_TRUE(Boxes().empty());
            }
            // Nothing starts later either: a request waits half a second, by
            // the transfer's clock, which the ticks here find past it.
            const uint64_t later = vantor::TransferNow() + 700;
            vantor::SetTransferClockForTest([later] { return later; });
            int ticks = 0;
            frame->Pump([&] { return ++ticks > 3; });
            vantor::SetTransferClockForTest(nullptr);
            EXPECT_FALSE(IsVantorPageLocked());
            EXPECT_EQ(PollParameterTransfer(), 0);
            auto* child = dynamic_cast<CFrameWnd*>(doc->GetFirstView()->GetParentFrame());
            ASSERT_NE(child, nullptr);
            ui->QueueAnswer(IDNO);
            EXPECT_TRUE(child->OnClose());
            EXPECT_EQ(OpenVantorParameterDocument, nullptr);
            EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 1) << "no refused close";
        }
    }
}

// The page's unit system and pack type and whether the window was maximised
// are written when the window closes. What the user left as it was leaves
// what another instance or the user's editor stored meanwhile, also where
// the profile held nothing when the page read it; a choice of the user's is
// written over.
TEST_F(DocTest, AWindowThatChangedNothingLeavesWhatAnotherInstanceStored)
{
    kv::Profile::Current().DeleteEntry("Settings", "TypeofPack"); // a fresh profile
    chosenModel = "vantor-m-36.120";
    ASSERT_NE(PageOf(NewDocument()), nullptr);
    const std::string path = kv::Profile::Current().FilePath();
    kvtest::EditProfileByHand(path, "Settings", "Unit=sz:Futaba (-+100%)");
    kvtest::EditProfileByHand(path, "Settings", "TypeofPack=sz:LiPo");
    kvtest::EditProfileByHand(path, "Settings", "VantorSoftChildWndMaxmized=dword:00000000");
    WriteProfileInt("Presets", "Trickle", 1); // this program writes something meanwhile
    app->CloseAllDocuments(FALSE);
    kv::Profile::Current().Reload();
    EXPECT_EQ(GetProfileString("Settings", "Unit"), "Futaba (-+100%)");
    EXPECT_EQ(GetProfileString("Settings", "TypeofPack"), "LiPo");
    EXPECT_EQ(GetProfileInt("Settings", "VantorSoftChildWndMaxmized", 9), 0u);

    CVantorPage* page = PageOf(NewDocument());
    ASSERT_NE(page, nullptr);
    kvtest::EditProfileByHand(path, "Settings", "Unit=sz:MPX-UNI (+-100%)");
    Choose(page, IdUnit, "Graupner (+-100%)");
    app->CloseAllDocuments(FALSE);
    kv::Profile::Current().Reload();
    EXPECT_EQ(GetProfileString("Settings", "Unit"), "Graupner (+-100%)");
}

TEST_F(DocTest, ChildWindowRemembersWhetherItWasMaximised)
{
    chosenModel = "vantor-m-36.120";
    CVantorSoftDoc* doc = NewDocument();
    auto* sub = qobject_cast<QMdiSubWindow*>(doc->GetFirstView()->GetParentFrame()->GetWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    sub->showNormal();
    app->CloseAllDocuments(FALSE);
    EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "VantorSoftChildWndMaxmized", 1)), 0);

    doc = NewDocument();
    sub = qobject_cast<QMdiSubWindow*>(doc->GetFirstView()->GetParentFrame()->GetWidget());
    EXPECT_FALSE(sub->isMaximized());
    // Fitted to the page once.
    EXPECT_EQ(sub->size(), sub->sizeHint());
    kvtest::ParamViewTest::Snapshot(frame->GetWidget(), "document-normal-size");
}

TEST_F(DocTest, SheetOpensAFileAndMakesRoomForIt)
{
    frame->Identify("vantor-m-36.120 V2.00");
    const std::string path = folder + "/sheet.vpf";
    WriteFile(path, kAllAuto);
    CVantorPage* page = frame->OpenSheet()->GetPage();
    ui->QueueFile(std::nullopt);
    QTest::mouseClick(static_cast<QPushButton*>(page->Control(IdFileToPc)), Qt::LeftButton);
    kv::ProcessMessages();
    EXPECT_TRUE(frame->sheet->IsWindow());
    EXPECT_EQ(OpenVantorParameterDocument, nullptr);

    ui->QueueFile(path);
    page->OnFileToPc();
    const auto prompts = ui->EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].prompt.flags & 0x801004u, 0x801004u);
    EXPECT_EQ(prompts[1].prompt.filters.front().pattern, "*.vpf");
    ASSERT_NE(OpenVantorParameterDocument, nullptr);
    kv::ProcessMessages();
    EXPECT_FALSE(frame->sheet->IsWindow());

    // The document's page saves under a new name. The RPM limit, read as no
    // value, shows and keeps its text for that.
    const std::string copy = folder + "/copy.vpf";
    ui->QueueFile(copy);
    PageOf(OpenVantorParameterDocument)->OnPcToFile();
    std::string expected = kAllAuto;
    expected.replace(expected.find("edtRPMLimit=") + 12, 0, "240000");
    EXPECT_EQ(ReadFile(copy), expected);
    EXPECT_EQ(OpenVantorParameterDocument->GetPathName(), copy);
}

// A parameter document made before the controller spoke (its model dialog
// cancelled, or a model chosen in it) becomes the page of that controller
// once it identifies itself, whether it speaks while the dialog waits or
// after: the read fills the series controller's configuration, time base,
// recording and temperature limits, and Save writes them. The same after a
// failed write has reset the page (its box, Cancel in the model dialog) and
// the controller is disconnected and connected again.
TEST_F(DocTest, APageSetUpBeforeTheControllerSpokeFollowsItOnceItDoes)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    kvsim::SimController controller(device);
    controller.SetWord(DefConfig, MaskCar);
    controller.SetWord(DefLogReload, 400);        // 200 ms
    controller.SetWord(DefTemp1Limit, 1446);      // 100 degrees
    const std::string path = folder + "/spoke.vpf";
    auto transferIdle = [] {
        const TransferStatus t = GetTransferStatus();
        return !t.readArmed && !t.readActive && !t.writePending && t.state != 2;
    };
    auto idle = [&] { return transferIdle() && !IsVantorPageLocked(); };
    // Connect: the controller names itself and the open document reads it.
    auto connect = [&] {
        ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
        const int reads = controller.Reads();
        ASSERT_TRUE(frame->Pump([&] { return controller.Reads() > reads && transferIdle(); }, 20000));
    };
    auto expectTheControllersPage = [&](CVantorSoftDoc* doc) {
        CVantorPage* page = PageOf(doc);
        ASSERT_TRUE(frame->Pump([&] { return idle(); }));
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdName)->text(), "vantor-m-36.120 V2.00");
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), kv::LoadString(406));
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdNote)->text().toStdString(), kv::LoadString(416));
        EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "car");
        EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdTimebase)->currentText(), "200 ms");
        EXPECT_TRUE(page->Control(IdTimebase)->isEnabled());
        EXPECT_FALSE(page->Control(1198)->isHidden());
        EXPECT_TRUE(page->Control(1126)->isEnabled());
        EXPECT_EQ(page->Edit(1126)->text(), "100.0");
        ASSERT_TRUE(doc->DoSave(path, TRUE));
        const std::string file = ReadFile(path);
        EXPECT_NE(file.find("\r\ncbxConfig=car\r\n"), std::string::npos) << file;
        EXPECT_NE(file.find("\r\nedtTemp1Limit=100.0\r\n"), std::string::npos) << file;
        EXPECT_NE(file.find("\r\ncbxLogReload=200 ms\r\n"), std::string::npos) << file;
    };

    struct Case {
        const char* what;
        bool whileTheDialogWaits;
        std::optional<std::string> chosen;   // the model dialog's answer
    };
    const Case cases[] = {
        {"speaks while the dialog waits, then Cancel", true, std::nullopt},
        {"speaks while the dialog waits, then a value model chosen", true, "vantor-value-12.40e"},
        {"speaks after Cancel", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVantorPage::ModelPrompt() = [&](QWidget*) -> std::optional<std::string> {
            ++prompts;
            if (c.whileTheDialogWaits)
                connect();
            return c.chosen;
        };
        prompts = 0;
        CVantorSoftDoc* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(prompts, 1);
        if (!c.whileTheDialogWaits)
            connect();
        expectTheControllersPage(doc);
        kvtest::ParamViewTest::Snapshot(PageOf(doc), "page-after-the-controller-spoke");
        app->CloseAllDocuments(FALSE);
        frame->ClosePort();
        // As at the program's next start: no controller known.
        frame->GetDeviceIdent().Reset();
        frame->Pump([] { return true; });
    }

    // A write the controller answers with a wrong sum: the box, the reset
    // page asks for the model (Cancel); then Disconnect and Connect.
    CVantorPage::ModelPrompt() = [&](QWidget*) -> std::optional<std::string> {
        ++prompts;
        return std::nullopt;
    };
    CVantorSoftDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    connect();
    expectTheControllersPage(doc);
    controller.SetFault(kvsim::SimController::Fault::WrongSum, 1);
    ui->Clear();
    prompts = 0;
    PageOf(doc)->OnWrite();
    ASSERT_TRUE(frame->Pump([&] { return prompts == 1; }, 20000));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kv::LoadString(415));
    EXPECT_TRUE(IsVantorPageLocked());
    frame->ClosePort();
    connect();
    expectTheControllersPage(doc);
}

// A controller plugged in while a parameter document is open identifies
// itself and is read. A read that fails, whether the controller never
// answers or stops in the middle, leaves the document as it was: its fields
// never show the emptied image, it is not marked changed, "PC -> File"
// writes what it held and "Write" would send it. A read that arrives
// replaces an unchanged document at once and a changed one only after the
// question about its changes: Cancel keeps it as it is, No takes the
// controller's values.
TEST_F(DocTest, AReconnectedControllerReplacesTheDocumentOnlyWithACompleteReadAndAsksFirst)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    kvsim::SimController controller(device);
    controller.SetWord(DefConfig, MaskCar);
    controller.SetWord(DefLogReload, 400);   // 200 ms
    controller.SetWord(DefTiming, 27307);    // 5 degrees
    CVantorBinData& image = *frame->Image();
    const std::string path = folder + "/reconnect.vpf";
    WriteFile(path, kMixed);
    std::string asSaved = kMixed;   // the RPM limit read as no value is written with its text
    asSaved.replace(asSaved.find("edtRPMLimit=") + 12, 0, "240000");

    using Fault = kvsim::SimController::Fault;
    struct Case {
        const char* what;
        Fault fault;
        bool changed;                 // the document has a change not saved
        std::optional<int> answer;    // to "Save changes ...?", when it is asked
        bool takesTheRead;
    };
    const Case cases[] = {
        {"no answer to the read", Fault::SilenceAfterRead, false, std::nullopt, false},
        {"hangs up in the read", Fault::HangUpInRead, false, std::nullopt, false},
        {"hangs up in the read, document changed", Fault::HangUpInRead, true, std::nullopt, false},
        {"answers, document unchanged", Fault::None, false, std::nullopt, true},
        {"answers, document changed, Cancel", Fault::None, true, IDCANCEL, false},
        {"answers, document changed, No", Fault::None, true, IDNO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The document opened while no controller is attached.
        chosenModel = "vantor-m-36.120";
        CVantorSoftDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        CVantorPage* page = PageOf(doc);
        if (c.changed)
            image.SetEditValue(*page->Edit(1115), 20);
        const QString timing = page->Edit(1115)->text();
        const std::string held = folder + "/held.vpf";
        ASSERT_TRUE(doc->DoSave(held, FALSE));
        doc->SetModifiedFlag(c.changed ? TRUE : FALSE);
        int timingShown = 0;
        QObject::connect(page->Edit(1115), &QLineEdit::textChanged, page, [&] { ++timingShown; });

        controller.SetFault(c.fault, -1);
        ui->Clear();
        if (c.answer)
            ui->QueueAnswer(*c.answer);
        const int reads = controller.Reads();
        ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
        ASSERT_TRUE(frame->Pump(
            [&] {
                const TransferStatus t = GetTransferStatus();
                return controller.Reads() > reads && !t.readArmed && !t.readActive && !IsVantorPageLocked();
            },
            30000));

        const auto boxes = Boxes();
        EXPECT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (!boxes.empty()) {
            EXPECT_NE(boxes[0].text.find("Save changes"), std::string::npos) << boxes[0].text;
        }
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdName)->text(), "vantor-m-36.120 V2.00");
        if (c.takesTheRead) {
            EXPECT_EQ(page->Edit(1115)->text(), "5.000");
            EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "car");
            EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdTimebase)->currentText(), "200 ms");
        } else {
            EXPECT_EQ(timingShown, 0) << "the field showed something else meanwhile";
            EXPECT_EQ(page->Edit(1115)->text(), timing);
            EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "wing");
            EXPECT_TRUE(page->Control(IdStopPosBW)->isHidden()) << "shown as for a wing";
            EXPECT_EQ(static_cast<bool>(doc->IsModified()), c.changed);
            EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(),
                      kv::LoadString(c.fault == Fault::None ? 406 : 420));
            // What "Write" sends, and what "PC -> File" writes.
            EXPECT_EQ(image.FormatValue(image.GetDefinition(DefTiming)), timing.toStdString());
            EXPECT_EQ(image.FormatValue(image.GetDefinition(DefUMin)), "20.01");
            const std::string after = folder + "/after.vpf";
            ASSERT_TRUE(doc->DoSave(after, FALSE));
            EXPECT_EQ(ReadFile(after), ReadFile(held));
            if (!c.changed) {
                EXPECT_EQ(ReadFile(after), asSaved);
            }
        }
        app->CloseAllDocuments(FALSE);
        // Unplugged: the next controller is another one.
        frame->ClosePort();
        frame->GetDeviceIdent().Reset();
        frame->Pump([] { return true; });
    }
}

// A write the controller does not acknowledge, whether it stops taking the
// data or its line hangs up in the middle, keeps the user's changes: a box
// names the set that was not written (at once, not only in the status text
// at the top of the page, which may be scrolled away from the Write button),
// the document stays modified, a second Write with the port closed says the
// same, and the read of the controller once it is connected again asks
// before it replaces them: Cancel keeps them, No takes the controller's.
TEST_F(DocTest, AWriteThatIsNotAcknowledgedKeepsTheChangesAndSaysWhatWasNotWritten)
{
    const std::string path = folder + "/write.vpf";
    WriteFile(path, kMixed);
    const std::string commError = kv::LoadString(IDS_COMM_ERROR);
    struct Case {
        const char* what;
        bool lineHangsUp;   // else the controller stops taking the data, its line stays
        int answer;         // to "Save changes ...?" at the read after Connect
    };
    const Case cases[] = {
        {"stops taking the data, Cancel", false, IDCANCEL},
        {"the line hangs up, Cancel", true, IDCANCEL},
        {"stops taking the data, No", false, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = std::make_unique<kvsim::SimDevice>();
        ASSERT_TRUE(device->IsValid());
        auto controller = std::make_unique<kvsim::SimController>(*device);
        controller->SetWord(DefConfig, MaskCar);
        controller->SetWord(DefTiming, 27307);      // 5 degrees
        controller->SetWord(DefStartPower, 123);    // 6.01 %
        auto idle = [] {
            const TransferStatus t = GetTransferStatus();
            return !t.readArmed && !t.readActive && !t.writePending && t.state != 2 && !IsVantorPageLocked();
        };
        // What the controller got and answered so far.
        auto heard = [&] {
            return std::to_string(controller->Reads()) + " " + std::to_string(controller->Writes()) + " " +
                   std::to_string(device->ReceivedText().size());
        };
        auto connect = [&] {
            const int reads = controller->Reads();
            ASSERT_EQ(frame->OpenPort(device->SlavePath().c_str()), 1);
            ASSERT_TRUE(frame->PumpWhileProgressing([&] { return controller->Reads() > reads && idle(); }, heard));
        };

        chosenModel = "vantor-m-36.120";
        CVantorSoftDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        CVantorPage* page = PageOf(doc);
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_EQ(page->Edit(1115)->text(), "5.000");
        ASSERT_TRUE(doc->DoSave(path, TRUE));
        ASSERT_FALSE(doc->IsModified());

        // The user types two values.
        frame->GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->GetWidget()));
        for (const auto& [id, keys] : {std::pair<int, const char*>{1115, "10,001"}, {1116, "6,10"}}) {
            CVantorEdit* edit = page->Edit(id);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, keys);
        }
        page->Control(IdRead)->setFocus();
        kv::ProcessMessages();
        ASSERT_EQ(page->Edit(1115)->text(), "10.001");
        ASSERT_EQ(page->Edit(1116)->text(), "6.10");
        ASSERT_TRUE(doc->IsModified());

        // Write; the controller goes away in the middle of it.
        ui->Clear();
        if (!c.lineHangsUp)
            controller->SetFault(kvsim::SimController::Fault::HangUpInWrite, 1);
        QTest::mouseClick(static_cast<QPushButton*>(page->Control(IdWrite)), Qt::LeftButton);
        ASSERT_TRUE(IsVantorPageLocked());
        if (c.lineHangsUp) {
            ASSERT_TRUE(frame->PumpWhileProgressing([] { return GetTransferStatus().state == 7; }, heard));
            device->HangUp();
        }
        ASSERT_TRUE(frame->PumpWhileProgressing([&] { return idle() && !Boxes().empty(); }, heard));
        kv::ProcessMessages(50);
        std::vector<kv::RecordingUiServices::Event> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The parameters of \"write.vpf\" were not written to the controller.\n\n" + commError);
        EXPECT_EQ(boxes[0].caption, kv::LoadString(IDS_ERROR));
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), commError);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(page->Edit(1115)->text(), "10.001");

        // Write again with the port closed (the line gone, or disconnected).
        if (c.lineHangsUp)
            ASSERT_TRUE(frame->PumpWhileProgressing([&] { return !frame->IsPortOpen(); }, heard));
        else
            frame->ClosePort();
        ui->Clear();
        QTest::mouseClick(static_cast<QPushButton*>(page->Control(IdWrite)), Qt::LeftButton);
        boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The parameters of \"write.vpf\" were not written to the controller.\n\n"
                                     + kv::LoadString(IDS_PORT_NOT_OPEN));
        EXPECT_EQ(PollParameterTransfer(), 0);
        EXPECT_TRUE(doc->IsModified());

        // The controller comes back (on a line of its own after a hang-up);
        // Connect: its read asks first.
        if (c.lineHangsUp) {
            controller.reset();
            device = std::make_unique<kvsim::SimDevice>();
            ASSERT_TRUE(device->IsValid());
            controller = std::make_unique<kvsim::SimController>(*device);
            controller->SetWord(DefConfig, MaskCar);
            controller->SetWord(DefTiming, 27307);
            controller->SetWord(DefStartPower, 123);
        }
        frame->GetDeviceIdent().Reset();
        ui->Clear();
        ui->QueueAnswer(c.answer);
        ASSERT_NO_FATAL_FAILURE(connect());
        boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Save changes"), std::string::npos) << boxes[0].text;
        const bool kept = c.answer == IDCANCEL;
        EXPECT_EQ(page->Edit(1115)->text(), kept ? "10.001" : "5.000");
        EXPECT_EQ(page->Edit(1116)->text(), kept ? "6.10" : "6.01");
        if (kept) {
            EXPECT_TRUE(doc->IsModified());
        }

        app->CloseAllDocuments(FALSE);
        frame->ClosePort();
        frame->GetDeviceIdent().Reset();
        frame->Pump([] { return true; });
        controller.reset();
    }
}

// Values the user typed that no controller holds yet (neither written nor
// read since) are asked about before a read of the controller replaces them,
// also in a set never saved (the automatic page, File > New), which is never
// marked modified, and in the properties sheet, which has no document:
// whether a Write was cut off by the line hanging up or the controller went
// away without one. The question and its answers are those of a modified
// document: Cancel keeps the values in the fields and for the next Write, No
// takes the controller's, Yes saves them first (the sheet's into a parameter
// file of their own). A page that shows only what was read asks nothing.
TEST_F(DocTest, EditsNoControllerHoldsAreAskedAboutBeforeAReadReplacesThemInEveryHost)
{
    constexpr unsigned kMotorTemp = 1300;   // 62.4 degrees
    constexpr unsigned kChangeover = 1536;  // 75.00 %
    struct Case {
        const char* what;
        bool sheet;                  // else a set never saved
        bool edited;
        bool write;                  // Write, cut off by the line hanging up; else only the hang-up
        std::optional<int> answer;   // to the question, when it is asked
    };
    const Case cases[] = {
        {"new set, Write cut off, Cancel", false, true, true, IDCANCEL},
        {"new set, controller gone, No", false, true, false, IDNO},
        {"new set, controller gone, Yes", false, true, false, IDYES},
        {"new set, nothing edited", false, false, false, std::nullopt},
        {"sheet, Write cut off, Cancel", true, true, true, IDCANCEL},
        {"sheet, controller gone, Cancel", true, true, false, IDCANCEL},
        {"sheet, Write cut off, No", true, true, true, IDNO},
        {"sheet, controller gone, Yes", true, true, false, IDYES},
        {"sheet, nothing edited", true, false, false, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kvsim::SimDevice> device;
        std::unique_ptr<kvsim::SimController> controller;
        auto plugIn = [&] {
            controller.reset();
            device = std::make_unique<kvsim::SimDevice>();
            ASSERT_TRUE(device->IsValid());
            controller = std::make_unique<kvsim::SimController>(*device);
            controller->SetWord(DefConfig, MaskCar);
            controller->SetWord(DefTemp1Limit, kMotorTemp);
            controller->SetWord(DefBrakePos, kChangeover);
        };
        auto idle = [] {
            const TransferStatus t = GetTransferStatus();
            return !t.readArmed && !t.readActive && !t.writePending && t.state != 2 && !IsVantorPageLocked();
        };
        // What the controller got and answered so far.
        auto heard = [&] {
            return std::to_string(controller->Reads()) + " " + std::to_string(controller->Writes()) + " " +
                   std::to_string(device->ReceivedText().size());
        };
        auto connect = [&] {
            const int reads = controller->Reads();
            ASSERT_EQ(frame->OpenPort(device->SlavePath().c_str()), 1);
            ASSERT_TRUE(frame->PumpWhileProgressing([&] { return controller->Reads() > reads && idle(); }, heard));
        };
        ASSERT_NO_FATAL_FAILURE(plugIn());

        // The page, opened before the controller is attached, then read.
        chosenModel = "vantor-m-36.120";
        CVantorSoftDoc* doc = nullptr;
        CVantorPage* page = nullptr;
        if (c.sheet) {
            page = frame->OpenSheet()->GetPage();
        } else {
            doc = NewDocument();
            ASSERT_NE(doc, nullptr);
            page = PageOf(doc);
        }
        ASSERT_NE(page, nullptr);
        ASSERT_NO_FATAL_FAILURE(connect());
        const QString readTemp = page->Edit(1126)->text();
        const QString readChangeover = page->Edit(1123)->text();
        ASSERT_EQ(readChangeover, "75.00");

        CVantorBinData& image = *frame->Image();
        if (c.edited) {
            image.SetEditValue(*page->Edit(1126), 95);
            image.SetEditValue(*page->Edit(1123), 60);
        }
        const QString shownTemp = page->Edit(1126)->text();
        const QString shownChangeover = page->Edit(1123)->text();
        if (doc) {
            EXPECT_FALSE(doc->IsModified()) << "a set never saved is never marked modified";
        }

        // The controller goes away, in the middle of a Write or without one.
        if (c.write) {
            ui->Clear();
            page->OnWrite();
            ASSERT_TRUE(frame->PumpWhileProgressing([] { return GetTransferStatus().state == 7; }, heard));
            device->HangUp();
            ASSERT_TRUE(frame->PumpWhileProgressing([&] { return idle() && !Boxes().empty(); }, heard));
        } else {
            device->HangUp();
        }
        ASSERT_TRUE(frame->PumpWhileProgressing([&] { return !frame->IsPortOpen(); }, heard));

        // A controller with its own values comes back; Connect.
        ASSERT_NO_FATAL_FAILURE(plugIn());
        const std::string saved = folder + "/asked" + std::to_string(++n) + ".vpf";
        ui->Clear();
        if (c.answer)
            ui->QueueAnswer(*c.answer);
        if (c.answer == IDYES)
            ui->QueueFile(saved);
        const std::string name = doc ? doc->GetTitle() : kv::LoadString(335);
        ASSERT_NO_FATAL_FAILURE(connect());

        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes[0].text, kv::FormatMessageText(kv::LoadString(AFX_IDP_ASK_TO_SAVE), name));
            EXPECT_EQ(boxes[0].type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
        }
        const bool kept = c.answer == IDCANCEL;
        EXPECT_EQ(page->Edit(1126)->text(), kept ? shownTemp : readTemp);
        EXPECT_EQ(page->Edit(1123)->text(), kept ? shownChangeover : readChangeover);
        // What the next Write sends.
        EXPECT_EQ(image.FormatValue(image.GetDefinition(DefTemp1Limit)),
                  (kept ? shownTemp : readTemp).toStdString());
        if (kept) {
            // Asked again at the next read, and written as they stand.
            ui->Clear();
            ui->QueueAnswer(IDCANCEL);
            page->OnRead();
            ASSERT_TRUE(frame->PumpWhileProgressing([&] { return idle(); }, heard));
            EXPECT_EQ(Boxes().size(), 1u);
            page->OnWrite();
            ASSERT_TRUE(frame->PumpWhileProgressing([&] { return controller->Writes() > 0 && idle(); }, heard));
            const std::vector<unsigned char> memory = controller->Memory();
            const unsigned written = memory[(DefTemp1Limit - 1) * 4] | (memory[(DefTemp1Limit - 1) * 4 + 1] << 8);
            EXPECT_EQ(written, image.FromPhysical(image.GetDefinition(DefTemp1Limit), 95, false));
            EXPECT_EQ(page->Edit(1123)->text(), shownChangeover);
        }
        if (c.answer == IDYES) {
            const std::string file = ReadFile(saved);
            EXPECT_NE(file.find("edtTemp1Limit=" + shownTemp.toStdString() + "\r\n"), std::string::npos) << file;
            EXPECT_NE(file.find("edtBrakePos=" + shownChangeover.toStdString() + "\r\n"), std::string::npos) << file;
            if (doc) {
                EXPECT_EQ(doc->GetPathName(), saved);
            }
        }

        if (c.sheet) {
            delete frame->sheet;
            frame->sheet = nullptr;
        }
        app->CloseAllDocuments(FALSE);
        frame->ClosePort();
        frame->GetDeviceIdent().Reset();
        frame->Pump([] { return true; });
        controller.reset();
    }
}

// A line that hangs up in the middle of a parameter transfer is closed at
// once, whether the page reads or writes: a write stops sending its blocks
// to it, and the transfer ends with it (the communication error, and for a
// write the box that names what was not written) instead of running out its
// deadlines. So a controller that comes back meanwhile is talked to at once
// by a Connect: it is asked who it is and read, and gets nothing of the
// transfer that went before.
TEST_F(DocTest, AConnectRightAfterTheLineHungUpInATransferTalksToTheControllerThatCameBack)
{
    struct Case {
        const char* what;
        bool sheet;   // else a set never saved
        bool write;   // else a read
    };
    const Case cases[] = {
        {"sheet, Write", true, true},
        {"new set, Write", false, true},
        {"sheet, Read", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kvsim::SimDevice> device;
        std::unique_ptr<kvsim::SimController> controller;
        auto plugIn = [&](unsigned timing) {
            // The old line stays until the new one exists: a pseudo-terminal
            // of its own, as a controller that comes back on another node.
            auto line = std::make_unique<kvsim::SimDevice>();
            ASSERT_TRUE(line->IsValid());
            controller = std::make_unique<kvsim::SimController>(*line);
            device = std::move(line);
            controller->SetWord(DefConfig, MaskCar);
            controller->SetWord(DefTiming, timing);
            // Slow pieces, so that the line can hang up inside the answer.
            controller->chunkPauseMs = 100;
        };
        auto idle = [] {
            const TransferStatus t = GetTransferStatus();
            return !t.readArmed && !t.readActive && !t.writePending && t.state != 2 && !IsVantorPageLocked();
        };
        auto heard = [&] {
            return std::to_string(controller->Reads()) + " " + std::to_string(controller->Writes()) + " " +
                   std::to_string(device->ReceivedText().size());
        };
        ASSERT_NO_FATAL_FAILURE(plugIn(27307));   // 5.000

        chosenModel = "vantor-m-36.120";
        CVantorSoftDoc* doc = nullptr;
        CVantorPage* page = nullptr;
        if (c.sheet) {
            page = frame->OpenSheet()->GetPage();
        } else {
            doc = NewDocument();
            ASSERT_NE(doc, nullptr);
            page = PageOf(doc);
        }
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(frame->OpenPort(device->SlavePath().c_str()), 1);
        ASSERT_TRUE(frame->PumpWhileProgressing([&] { return controller->Reads() > 0 && idle(); }, heard));
        ASSERT_EQ(page->Edit(1115)->text(), "5.000");

        // The line hangs up inside the transfer.
        ui->Clear();
        CVantorBinData& image = *frame->Image();
        if (c.write) {
            page->OnWrite();
            ASSERT_TRUE(frame->PumpWhileProgressing([] { return GetTransferStatus().state == 7; }, heard));
        } else {
            page->OnRead();
            ASSERT_TRUE(frame->PumpWhileProgressing(
                [&] { return GetTransferStatus().state == 3 && image.GetReceivedCount() > 0; }, heard));
        }
        device->HangUp();
        ASSERT_TRUE(frame->PumpWhileProgressing([&] { return !frame->IsPortOpen(); }, heard));
        EXPECT_EQ(PollParameterTransfer(), 0) << "the transfer ends with its line";
        if (c.write) {
            EXPECT_LT(image.GetWriteOffset(), CVantorBinData::kMemorySize) << "no more blocks to a line that hung up";
        }
        kv::ProcessMessages();
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), kv::LoadString(IDS_COMM_ERROR));
        EXPECT_FALSE(IsVantorPageLocked());
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.write ? 1u : 0u);
        if (c.write) {
            EXPECT_NE(boxes[0].text.find("were not written"), std::string::npos) << boxes[0].text;
        }

        // A controller comes back; Connect at once.
        ASSERT_NO_FATAL_FAILURE(plugIn(30000));
        frame->GetDeviceIdent().Reset();
        ui->Clear();
        ASSERT_EQ(frame->OpenPort(device->SlavePath().c_str()), 1);
        ASSERT_TRUE(frame->PumpWhileProgressing([&] { return controller->Reads() > 0 && idle(); }, heard));
        EXPECT_EQ(device->ReceivedText().substr(0, 1), "S") << "asked who it is first, and nothing else before";
        EXPECT_EQ(controller->Writes(), 0);
        EXPECT_EQ(page->Edit(1115)->text().toStdString(), image.FormatValue(image.GetDefinition(DefTiming), 30000));

        if (c.sheet) {
            delete frame->sheet;
            frame->sheet = nullptr;
        }
        app->CloseAllDocuments(FALSE);
        frame->ClosePort();
        frame->GetDeviceIdent().Reset();
        frame->Pump([] { return true; });
        controller.reset();
    }
}

// A controller of a model the program does not know: its box, then Cancel
// in the model dialog that follows. The reset page is no edit of the
// document, so one that was not changed closes without the question about
// changes; and the read of the forgotten controller does not fill the page
// afterwards, which stays locked.
TEST_F(DocTest, AnErrorResetIsNoEditOfTheDocument)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    kvsim::SimController controller(device, "vantor-m-50.100 V2.00");
    controller.SetWord(DefTiming, 27307);   // 5 degrees, if it were filled in
    struct Case {
        const char* what;
        bool saved;
        bool edited;
    };
    for (const Case& c : {Case{"never saved, never edited", false, false}, Case{"saved, unchanged", true, false},
                          Case{"saved, then edited", true, true}}) {
        SCOPED_TRACE(c.what);
        chosenModel = "vantor-m-36.120";
        CVantorSoftDoc* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        if (c.saved) {
            ASSERT_TRUE(doc->DoSave(folder + "/reset.vpf", TRUE));
        }
        if (c.edited)
            frame->Image()->SetEditValue(*PageOf(doc)->Edit(1121), 40);
        chosenModel = std::nullopt;   // Cancel in the model dialog
        ui->Clear();
        prompts = 0;
        ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
        ASSERT_TRUE(frame->Pump([&] { return prompts == 1; }, 20000));
        // What the controller still says: no read of it waits or runs, not
        // even once the transfer's clock is past every wait a request has.
        const uint64_t later = vantor::TransferNow() + 5000;
        vantor::SetTransferClockForTest([later] { return later; });
        int ticks = 0;
        const auto idle = [] {
            const TransferStatus t = GetTransferStatus();
            return !t.readArmed && !t.readActive && !t.writePending && t.state == 0;
        };
        EXPECT_TRUE(frame->Pump([&] { return ++ticks > 3 && idle(); }));
        vantor::SetTransferClockForTest(nullptr);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, kv::LoadString(IDS_UNKNOWN_CONTROLLER));
        CVantorPage* page = PageOf(doc);
        EXPECT_TRUE(IsVantorPageLocked());
        EXPECT_NE(page->Edit(1115)->text(), "5.000");
        EXPECT_EQ(page->GetDocument(), doc);

        ui->Clear();
        ui->QueueAnswer(IDNO);
        auto* child = dynamic_cast<CFrameWnd*>(doc->GetFirstView()->GetParentFrame());
        EXPECT_TRUE(child->OnClose());
        EXPECT_EQ(OpenVantorParameterDocument, nullptr);
        const auto boxes = Boxes();
        const bool asked = !boxes.empty() && boxes[0].text.find("Save changes") != std::string::npos;
        EXPECT_EQ(asked, c.edited);
        frame->ClosePort();
        frame->GetDeviceIdent().Reset();
        frame->Pump([] { return true; });
    }
}

// An error reset (here a write the controller answered with a wrong sum)
// leaves a document's page showing what the document holds, whether the
// model is chosen again in the dialog that follows or not: the model, time
// base and unit combos, the check boxes and the values; "PC -> File" then
// writes what it wrote before.
TEST_F(DocTest, AnErrorResetKeepsWhatTheDocumentShows)
{
    const std::string path = folder + "/kept.vpf";
    WriteFile(path, kMixed);
    const std::optional<std::string> models[] = {std::nullopt, "vantor-m-36.120"};
    for (const std::optional<std::string>& model : models) {
        SCOPED_TRACE(model.value_or("Cancel in the model dialog"));
        frame->Identify("vantor-m-36.120 V2.00");
        CVantorSoftDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        CVantorPage* page = PageOf(doc);
        auto shown = [page] {
            std::vector<std::string> texts;
            for (const int id : {int(IdUnit), int(IdConfig), int(IdTimebase)})
                texts.push_back(page->ControlAs<CVantorComboBox>(id)->currentText().toStdString());
            for (const int id : {int(IdBrake), int(IdBackward)})
                texts.push_back(page->ControlAs<CVantorButton>(id)->isChecked() ? "checked" : "clear");
            for (int id = IdFirstEdit; id <= IdLastEdit; ++id)
                texts.push_back(page->Edit(id)->text().toStdString());
            return texts;
        };
        const std::vector<std::string> before = shown();
        ASSERT_EQ(before[1], "wing");
        ASSERT_EQ(before[2], "200 ms");
        const std::string held = folder + "/held.vpf";
        ASSERT_TRUE(doc->DoSave(held, TRUE));
        chosenModel = model;
        prompts = 0;
        ui->Clear();
        page->OnVantorMessage(WM_VANTOR_WRITTEN, 0);
        kv::ProcessMessages();
        ASSERT_EQ(prompts, 1);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, kv::LoadString(IDS_WRONG_CHECKSUM));
        EXPECT_EQ(page->GetDocument(), doc);
        EXPECT_EQ(shown(), before);
        EXPECT_TRUE(page->Control(1205)->isHidden()) << "the groups follow the wing model";
        const std::string again = folder + "/again.vpf";
        ASSERT_TRUE(doc->DoSave(again, TRUE));
        EXPECT_EQ(ReadFile(again), ReadFile(held));
        app->CloseAllDocuments(FALSE);
        frame->GetDeviceIdent().Reset();
    }
}

// A file's value beyond the limits of the attached controller is held to
// them and shown inside them: 10.50 V for a controller whose pack voltage
// runs from 20 to 60 V shows 20.01 (its nearest step inside, where 19.99
// would be the nearest of all), not red, and is saved so.
TEST_F(DocTest, AFilesValueBeyondTheLimitsIsShownAndSavedInsideThem)
{
    frame->Identify("vantor-m-40.80 V2.00");
    struct Case {
        const char* line;
        const char* shown;
    };
    for (const Case& c : {Case{"edtUMin=10.50", "20.01"}, Case{"edtUMin=99", "60.00"},
                          Case{"edtUMinCell=0.50", "2.01"}, Case{"edtUMinCell=9", "3.70"}}) {
        SCOPED_TRACE(c.line);
        std::string file = kMixed;
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find('=') + 1);
        const std::size_t at = file.find(key);
        file.replace(at, file.find("\r\n", at) - at, c.line);
        const std::string path = folder + "/limits.vpf";
        WriteFile(path, file);
        CVantorSoftDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        CVantorEdit* edit = PageOf(doc)->Edit(key == "edtUMin=" ? 1119 : 1120);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_TRUE(edit->IsValueValid());
        const std::string saved = folder + "/limits-saved.vpf";
        ASSERT_TRUE(doc->DoSave(saved, TRUE));
        EXPECT_NE(ReadFile(saved).find("\r\n" + key + c.shown + "\r\n"), std::string::npos);
        app->CloseAllDocuments(FALSE);
    }
}

namespace {

// The program's main frame and document templates: the frame answers the
// menu's questions about the parameter windows.
class DocInFrameTest : public kvtest::ParamViewTest
{
public:
    void SetUp() override
    {
        ParamViewTest::SetUp();
        kv::Profile::DeleteRoot("KvVpfFrameTest");
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        app->SetRegistryKey("KvVpfFrameTest");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        WriteProfileString("Settings", "Unit", DefaultUnitName);
        WriteProfileString("Settings", "TypeofPack", "Auto");
        ASSERT_TRUE(kv::shell::CreateDocumentTemplates(*app));
        frame = std::make_unique<CMainFrame>();
        app->m_pMainWnd = frame.get();
        CWnd::SetMainWnd(frame.get());
        ASSERT_TRUE(frame->LoadFrame());
        folder = kvtest::TempPath("vpf-frame").toStdString();
    }
    void TearDown() override
    {
        CancelParameterTransfer();
        if (app)
            app->CloseAllDocuments(TRUE);
        frame.reset();
        app.reset();
        CWnd::SetMainWnd(nullptr);
        kv::Profile::DeleteRoot("KvVpfFrameTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        ParamViewTest::TearDown();
    }
    // The menu item's state as the frame's update handler sets it.
    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(ui);
        return ui.m_enabled;
    }
    int OpenDocuments() const { return app->m_pDocManager->GetOpenDocumentCount(); }
    bool Checked(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(ui);
        return ui.m_check != 0;
    }

    std::unique_ptr<CTessarinApp> app;
    std::unique_ptr<CMainFrame> frame;
    std::string folder;
};

} // namespace

// A .vpf that cannot be opened leaves no document, no window and no page
// behind, whether or not a parameter transfer runs meanwhile: Properties
// and "New vantor parameter" are offered as before, and the following file
// opens.
TEST_F(DocInFrameTest, AFailedOpenLeavesNothingBehindTransferOrNot)
{
    const std::string damaged = folder + "/damaged.vpf";
    WriteFile(damaged, "[parameter]\r\ncbxUnit=Impulszeiten (ms)\r\n");
    const std::string unreadable = folder + "/unreadable.vpf";
    QDir().mkpath(QString::fromStdString(unreadable));
    const std::string good = folder + "/good.vpf";
    WriteFile(good, kMixed);
    auto* image = dynamic_cast<CVantorBinData*>(frame->GetParameterImage());
    ASSERT_NE(image, nullptr);
    for (const bool transfer : {false, true}) {
        for (const std::string& path : {damaged, unreadable}) {
            SCOPED_TRACE(path + (transfer ? ", during a write" : ""));
            ui->Clear();
            if (transfer)
                image->RequestWrite();
            const bool locked[] = {IsVantorPageLocked(), IsVantorEditLocked()};
            EXPECT_EQ(app->OpenDocumentFile(path), nullptr);
            EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 1);
            EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), 0) << "nothing refused to close";
            EXPECT_EQ(OpenVantorParameterDocument, nullptr);
            EXPECT_EQ(OpenDocuments(), 0);
            EXPECT_EQ(frame->MDIGetActive(), nullptr);
            EXPECT_EQ(IsVantorPageLocked(), locked[0]);
            EXPECT_EQ(IsVantorEditLocked(), locked[1]);
            EXPECT_TRUE(Enabled(ID_VANTOR_PROPERTIES));
            EXPECT_EQ(Enabled(ID_NEW_VANTOR_PARAMETER), !transfer) << "offered again once the transfer is over";
            CancelParameterTransfer();
            EXPECT_TRUE(Enabled(ID_NEW_VANTOR_PARAMETER));
        }
    }
    chosenModel = "vantor-m-36.120";
    CDocument* doc = app->OpenDocumentFile(good);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(OpenVantorParameterDocument, doc);
    EXPECT_FALSE(Enabled(ID_VANTOR_PROPERTIES));
    EXPECT_FALSE(Enabled(ID_NEW_VANTOR_PARAMETER));
}

namespace {

// The program's frame shown at its first size, as a user meets it.
class DocWindowTest : public DocInFrameTest
{
public:
    void SetUp() override
    {
        DocInFrameTest::SetUp();
        window = frame->GetWidget();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        kv::ProcessMessages(20);
    }
    // A key as the keyboard sends it to the frame's window.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), key, mods);
        kv::ProcessMessages(20);
    }
    CVantorSoftDoc* NewParameterDocument()
    {
        frame->SendMessage(WM_COMMAND, ID_NEW_VANTOR_PARAMETER);
        kv::ProcessMessages(20);
        return dynamic_cast<CVantorSoftDoc*>(OpenVantorParameterDocument);
    }
    static CVantorPage* PageOf(CDocument* doc)
    {
        auto* view = dynamic_cast<CVantorSoftView*>(doc->GetFirstView());
        return view ? view->GetPage() : nullptr;
    }
    static QMdiSubWindow* WindowOf(CDocument* doc)
    {
        return qobject_cast<QMdiSubWindow*>(doc->GetFirstView()->GetParentFrame()->GetWidget());
    }
    std::vector<kv::RecordingUiServices::Event> Boxes()
    {
        return ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    }
    // The centre of a sub-window's close box, where the style draws it.
    static QPoint CloseBoxOf(QMdiSubWindow* sub)
    {
        QStyleOptionTitleBar option;
        option.initFrom(sub);
        option.subControls = QStyle::SC_All;
        option.titleBarFlags = sub->windowFlags();
        option.titleBarState = sub->windowState();
        option.text = sub->windowTitle();
        const bool border = !sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &option, sub);
        int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub) + (border ? 4 : 0);
        const int edge = border ? 4 : 0;
        option.rect = QRect(edge, edge, sub->width() - 2 * edge, height - edge);
        return sub->style()
            ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub)
            .center();
    }
    static void ClickCloseBox(QMdiSubWindow* sub)
    {
        const QPoint at = CloseBoxOf(sub);
        // The pointer comes over the box before it is pressed.
        QTest::mouseMove(sub, at - QPoint(4, 0));
        QTest::mouseMove(sub, at);
        kv::ProcessMessages();
        QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, at);
        kv::ProcessMessages(20);
    }

    QWidget* window = nullptr;
};

} // namespace

// There is one parameter document: a file opened while it is open, by Ctrl+O
// or by the page's "File -> PC", goes into it after the question about its
// changes. Nothing it showed is lost on the way: what was saved stays in its
// file, and the document saves the file it now shows, not an empty page.
TEST_F(DocWindowTest, AFileOpenedWhileOneIsOpenGoesIntoTheOneDocument)
{
    chosenModel = "vantor-m-36.120";
    CVantorSoftDoc* doc = NewParameterDocument();
    ASSERT_NE(doc, nullptr);
    CVantorPage* page = PageOf(doc);
    auto* image = dynamic_cast<CVantorBinData*>(frame->GetParameterImage());
    image->SetEditValue(*page->Edit(1115), 12);
    image->SetEditValue(*page->Edit(1121), 40);
    const std::string saved1 = folder + "/saved1.vpf";
    ui->QueueFile(saved1);
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    ASSERT_EQ(doc->GetPathName(), saved1);
    const std::string first = ReadFile(saved1);
    ASSERT_NE(first.find("edtTiming=12.000\r\n"), std::string::npos);
    const std::string other = folder + "/other.vpf";
    WriteFile(other, kMixed);
    const std::string damaged = folder + "/damaged.vpf";
    WriteFile(damaged, "[parameter]\r\n");
    // An edit not saved: the question comes first.
    image->SetEditValue(*page->Edit(1115), 20);
    ASSERT_TRUE(doc->IsModified());

    auto expectOneDocumentShowing = [&](const std::string& path, const char* timing) {
        EXPECT_EQ(OpenDocuments(), 1);
        EXPECT_EQ(frame->GetChildren().size(), 1u);
        EXPECT_EQ(OpenVantorParameterDocument, doc);
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(PageOf(doc)->Edit(1115)->text(), timing);
        EXPECT_FALSE(Enabled(ID_VANTOR_PROPERTIES));
        EXPECT_FALSE(Enabled(ID_NEW_VANTOR_PARAMETER));
    };
    struct Step {
        const char* what;
        std::string file;
        std::optional<int> answer;   // to "Save changes ...?", when it is asked
        bool transfer;               // a parameter write runs meanwhile
        std::string path;            // what the document shows afterwards
        const char* timing;
    };
    const Step steps[] = {
        {"Cancel to the question", other, IDCANCEL, false, saved1, "20.000"},
        {"a damaged file", damaged, IDNO, false, saved1, "20.000"},
        {"during a transfer", other, std::nullopt, true, saved1, "20.000"},
        {"No to the question", other, IDNO, false, other, "15.000"},
        {"the first file again", saved1, std::nullopt, false, saved1, "12.000"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ui->Clear();
        if (s.answer)
            ui->QueueAnswer(*s.answer);
        if (s.transfer)
            image->RequestWrite();
        ui->QueueFile(s.file);
        Key(Qt::Key_O, Qt::ControlModifier);
        CancelParameterTransfer();
        expectOneDocumentShowing(s.path, s.timing);
        const auto asked = Boxes();
        const bool question = !asked.empty() && asked[0].text.find("Save changes") != std::string::npos;
        EXPECT_EQ(question, s.answer.has_value());
        EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), s.transfer ? 1 : 0);
    }
    // The file kept what was saved; the document saves the file it shows.
    EXPECT_EQ(ReadFile(saved1), first);
    EXPECT_FALSE(doc->IsModified());
    const std::string copy = folder + "/copy.vpf";
    ui->QueueFile(copy);
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadFile(copy), first);

    // The page's "File -> PC" keeps to the one document too.
    ui->QueueFile(other);
    QTest::mouseClick(static_cast<QPushButton*>(PageOf(doc)->Control(IdFileToPc)), Qt::LeftButton);
    kv::ProcessMessages(20);
    expectOneDocumentShowing(other, "15.000");
    ui->QueueFile(copy);
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    // The RPM limit read as no value shows and keeps its text for that.
    std::string mixed = kMixed;
    mixed.replace(mixed.find("edtRPMLimit=") + 12, 0, "240000");
    EXPECT_EQ(ReadFile(copy), mixed);

    // Once it is closed, Properties and a new parameter document are offered.
    frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    kv::ProcessMessages(20);
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_TRUE(Enabled(ID_VANTOR_PROPERTIES));
    EXPECT_TRUE(Enabled(ID_NEW_VANTOR_PARAMETER));
}

// A file opened while the properties sheet shows the controller: the
// document takes the frame's parameter image over, and the sheet, whose page
// would show what the image no longer holds (and write it), makes room.
TEST_F(DocWindowTest, AFileOpenedBesideThePropertiesSheetClosesTheSheet)
{
    chosenModel = "vantor-m-36.120";
    frame->SendMessage(WM_COMMAND, ID_VANTOR_PROPERTIES);
    kv::ProcessMessages(20);
    ASSERT_TRUE(Checked(ID_VANTOR_PROPERTIES));
    auto* image = dynamic_cast<CVantorBinData*>(frame->GetParameterImage());
    const std::string path = folder + "/beside-the-sheet.vpf";
    WriteFile(path, kMixed);
    ui->QueueFile(path);
    Key(Qt::Key_O, Qt::ControlModifier);
    kv::ProcessMessages(20);
    ASSERT_NE(OpenVantorParameterDocument, nullptr);
    EXPECT_EQ(PageOf(OpenVantorParameterDocument)->Edit(1115)->text(), "15.000");
    EXPECT_EQ(image->FormatValue(image->GetDefinition(DefTiming)), "15.000");
    EXPECT_FALSE(Checked(ID_VANTOR_PROPERTIES)) << "the sheet is still open";
    EXPECT_EQ(image->GetOwner(), PageOf(OpenVantorParameterDocument));
}

// The parameter window's close box closes its document, normal or
// maximised: with the question when it has changes (Cancel keeps it open and
// shown), and not while a transfer runs (the stop sound; the window stays).
TEST_F(DocWindowTest, TheCloseBoxClosesTheParameterDocument)
{
    chosenModel = "vantor-m-36.120";
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        WriteProfileInt("Settings", "VantorSoftChildWndMaxmized", maximised ? 1 : 0);
        CVantorSoftDoc* doc = NewParameterDocument();
        ASSERT_NE(doc, nullptr);
        QMdiSubWindow* sub = WindowOf(doc);
        ASSERT_EQ(sub->isMaximized(), maximised);
        kvtest::ParamViewTest::Snapshot(window, maximised ? "close-box-maximised" : "close-box-normal");
        auto* image = dynamic_cast<CVantorBinData*>(frame->GetParameterImage());
        const std::string path = folder + "/close.vpf";
        ASSERT_TRUE(doc->DoSave(path, TRUE));
        image->SetEditValue(*PageOf(doc)->Edit(1115), 9);
        ASSERT_TRUE(doc->IsModified());

        struct Try {
            const char* what;
            std::optional<int> answer;
            bool transfer;
            bool closed;
        };
        for (const Try& t : {Try{"Cancel", IDCANCEL, false, false}, Try{"a transfer runs", std::nullopt, true, false},
                             Try{"No", IDNO, false, true}}) {
            SCOPED_TRACE(t.what);
            ui->Clear();
            if (t.answer)
                ui->QueueAnswer(*t.answer);
            if (t.transfer) {
                image->RequestWrite();
                doc->SetModifiedFlag(FALSE);
            }
            ClickCloseBox(WindowOf(doc));
            CancelParameterTransfer();
            EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), t.answer ? 1 : 0);
            EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::Beep), t.transfer ? 1 : 0);
            if (t.closed) {
                EXPECT_EQ(OpenVantorParameterDocument, nullptr);
                EXPECT_EQ(OpenDocuments(), 0);
                EXPECT_TRUE(frame->GetChildren().empty());
                EXPECT_TRUE(Enabled(ID_VANTOR_PROPERTIES));
                EXPECT_TRUE(Enabled(ID_NEW_VANTOR_PARAMETER));
                EXPECT_FALSE(Enabled(ID_FILE_SAVE));
            } else {
                ASSERT_EQ(OpenVantorParameterDocument, doc);
                EXPECT_TRUE(WindowOf(doc)->isVisible());
                EXPECT_EQ(frame->GetChildren().size(), 1u);
                doc->SetModifiedFlag(TRUE);
            }
        }
        // The file holds what was saved, not the edit answered with No.
        EXPECT_NE(ReadFile(path).find("edtTiming=\r\n"), std::string::npos);
    }
}

// A page locked after an error (a controller of unknown type) shows it: its
// fields, labels and command buttons do not look as they do when enabled.
TEST_F(DocWindowTest, ALockedPageLooksLocked)
{
    chosenModel = "vantor-m-36.120";
    CVantorSoftDoc* doc = NewParameterDocument();
    ASSERT_NE(doc, nullptr);
    CVantorPage* page = PageOf(doc);
    ASSERT_FALSE(IsVantorPageLocked());
    page->OnVantorMessage(WM_VANTOR_MESSAGE, IDS_UNKNOWN_CONTROLLER);
    kv::ProcessMessages(20);
    ASSERT_TRUE(IsVantorPageLocked());
    EXPECT_EQ(Boxes().size(), 1u);
    kvtest::ParamViewTest::Snapshot(window, "page-locked-after-error");
    // Each control as drawn now, and as it would be drawn enabled; the
    // forward travel's caption with its field.
    std::vector<QWidget*> controls;
    for (const int id : {1115, 1119, int(IdRead), int(IdWrite), int(IdReset), 1152, int(IdConfig), 1113})
        controls.push_back(page->Control(id));
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->text() == "Forward:")
            controls.push_back(label);
    ASSERT_EQ(controls.size(), 9u);
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString() + " " + std::to_string(ControlIdOf(w)));
        ASSERT_FALSE(w->isEnabled());
        const QImage locked = w->grab().toImage();
        w->setEnabled(true);
        const QImage enabled = w->grab().toImage();
        w->setEnabled(false);
        EXPECT_NE(locked, enabled) << "looks the same enabled and disabled";
    }
}

// At the frame's first size the page is larger than the document area: it
// scrolls, every label shows its whole text, and the bottom row of buttons
// can be brought into view, with the panes docked and the window maximised.
TEST_F(DocWindowTest, ThePageScrollsWhereItDoesNotFit)
{
    chosenModel = "vantor-m-36.120";
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        WriteProfileInt("Settings", "VantorSoftChildWndMaxmized", maximised ? 1 : 0);
        CVantorSoftDoc* doc = NewParameterDocument();
        ASSERT_NE(doc, nullptr);
        kv::ProcessMessages(50);
        QMdiSubWindow* sub = WindowOf(doc);
        QMdiArea* area = sub->mdiArea();
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry())) << "the window inside the area";
        CVantorPage* page = PageOf(doc);
        auto* scroller = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(scroller, nullptr);
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
                continue;
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString() << " is cut";
        }
        for (const int id : {int(IdReset), int(IdRead), int(IdWrite), int(IdFileToPc), 1126}) {
            QWidget* w = page->Control(id);
            scroller->ensureWidgetVisible(w);
            kv::ProcessMessages();
            const QRect shown(w->mapTo(area->viewport(), QPoint()), w->size());
            EXPECT_TRUE(area->viewport()->rect().contains(shown)) << id;
            EXPECT_TRUE(scroller->viewport()->rect().contains(QRect(w->mapTo(scroller->viewport(), QPoint()),
                                                                    w->size())))
                << id;
        }
        kvtest::ParamViewTest::Snapshot(window, maximised ? "page-scrolled-maximised" : "page-scrolled-normal");
        app->CloseAllDocuments(FALSE);
    }
}

namespace {

// The mean lightness of a part of a widget's picture.
double Lightness(const QImage& image, const QRect& part)
{
    double sum = 0;
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x, ++count)
            sum += QColor(image.pixel(x, y)).lightness();
    return count ? sum / count : 0;
}

} // namespace

// The page's scroll bars read as scroll bars do: the handle sits where the
// shown part of the page is and stands out darker from the rest of its
// track, in each of the program's light looks; with the top (the left)
// shown it is at the top (the left), with the bottom at the bottom.
TEST_F(DocWindowTest, ThePagesScrollBarsShowTheirHandleWhereThePageIs)
{
    chosenModel = "vantor-m-36.120";
    WriteProfileInt("Settings", "VantorSoftChildWndMaxmized", 0);
    CVantorSoftDoc* doc = NewParameterDocument();
    ASSERT_NE(doc, nullptr);
    kv::ProcessMessages(50);
    auto* scroller = qobject_cast<QScrollArea*>(PageOf(doc)->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    for (const UINT look : {ID_APP_LOOK_OFFICE_BLUE, ID_APP_LOOK_OFFICE_SILVER, ID_APP_LOOK_WINDOWS_7}) {
        SCOPED_TRACE(look);
        frame->OnApplicationLook(look);
        for (QScrollBar* bar : {scroller->verticalScrollBar(), scroller->horizontalScrollBar()}) {
            SCOPED_TRACE(bar->orientation() == Qt::Vertical ? "vertical" : "horizontal");
            ASSERT_TRUE(bar->isVisible());
            ASSERT_GT(bar->maximum(), 0);
            for (const bool atStart : {true, false}) {
                bar->setValue(atStart ? bar->minimum() : bar->maximum());
                kv::ProcessMessages();
                QStyleOptionSlider option;
                option.initFrom(bar);
                option.orientation = bar->orientation();
                option.minimum = bar->minimum();
                option.maximum = bar->maximum();
                option.sliderPosition = option.sliderValue = bar->value();
                option.pageStep = bar->pageStep();
                option.singleStep = bar->singleStep();
                option.subControls = QStyle::SC_All;
                const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                                   QStyle::SC_ScrollBarSlider, bar);
                const QRect track = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                                  QStyle::SC_ScrollBarGroove, bar);
                const bool vertical = bar->orientation() == Qt::Vertical;
                // The handle at the start or the end of its track.
                const int handleAt = vertical ? handle.top() : handle.left();
                const int first = vertical ? track.top() : track.left();
                const int last = vertical ? track.bottom() - handle.height() + 1 : track.right() - handle.width() + 1;
                EXPECT_EQ(handleAt, atStart ? first : last);
                // The rest of the track, beside the handle, away from its edges.
                QRect rest = atStart ? (vertical ? QRect(track.left(), handle.bottom() + 1, track.width(),
                                                         track.bottom() - handle.bottom())
                                                 : QRect(handle.right() + 1, track.top(),
                                                         track.right() - handle.right(), track.height()))
                                     : (vertical ? QRect(track.left(), track.top(), track.width(),
                                                         handle.top() - track.top())
                                                 : QRect(track.left(), track.top(), handle.left() - track.left(),
                                                         track.height()));
                const QMargins inside = vertical ? QMargins(3, 4, 3, 4) : QMargins(4, 3, 4, 3);
                const QImage picture = bar->grab().toImage();
                const double handleLight = Lightness(picture, handle.marginsRemoved(inside));
                const double restLight = Lightness(picture, rest.marginsRemoved(inside));
                EXPECT_LT(handleLight + 20, restLight) << "handle " << handleLight << ", track " << restLight;
            }
        }
        kvtest::ParamViewTest::Snapshot(window, "page-scroll-bars-" + QString::number(look));
        scroller->verticalScrollBar()->setValue(0);
        scroller->horizontalScrollBar()->setValue(0);
    }
}

// A button or field that the page disables while it has the focus (Read
// locks the page) leaves the page where the user has scrolled it: no jump
// sideways that cuts off the labels, none up or down.
TEST_F(DocWindowTest, LockingThePageLeavesItWhereItIsScrolled)
{
    kvtest::QuietDevice quiet;
    ASSERT_TRUE(quiet.Plug(*frame));
    chosenModel = "vantor-m-36.120";
    WriteProfileInt("Settings", "VantorSoftChildWndMaxmized", 0);
    CVantorSoftDoc* doc = NewParameterDocument();
    ASSERT_NE(doc, nullptr);
    kv::ProcessMessages(50);
    CVantorPage* page = PageOf(doc);
    auto* scroller = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->horizontalScrollBar()->maximum(), 0);
    for (const int id : {int(IdRead), int(IdWrite)}) {
        SCOPED_TRACE(id);
        auto* button = static_cast<QPushButton*>(page->Control(id));
        scroller->horizontalScrollBar()->setValue(0);
        scroller->ensureWidgetVisible(button, 0, 0);
        kv::ProcessMessages();
        ASSERT_TRUE(scroller->viewport()->rect().contains(
            QRect(button->mapTo(scroller->viewport(), QPoint()), button->size())));
        const int h = scroller->horizontalScrollBar()->value();
        const int v = scroller->verticalScrollBar()->value();
        QTest::mouseClick(button, Qt::LeftButton);
        kv::ProcessMessages(20);
        ASSERT_TRUE(IsVantorPageLocked());
        EXPECT_EQ(scroller->horizontalScrollBar()->value(), h);
        EXPECT_EQ(scroller->verticalScrollBar()->value(), v);
        CancelParameterTransfer();
        page->Unlock();
    }
    kvtest::ParamViewTest::Snapshot(window, "page-locked-in-place");
}

// A field's tip shows beside the field where the field is when the tip
// comes, and follows it while the page scrolls.
TEST_F(DocWindowTest, AFieldsTipShowsBesideTheFieldAfterThePageScrolls)
{
    chosenModel = "vantor-m-36.120";
    WriteProfileInt("Settings", "VantorSoftChildWndMaxmized", 0);
    CVantorSoftDoc* doc = NewParameterDocument();
    ASSERT_NE(doc, nullptr);
    kv::ProcessMessages(50);
    CVantorPage* page = PageOf(doc);
    auto* scroller = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();
    CVantorEdit* edit = page->Edit(1127);   // a field in the lower half
    // A show delay no run of the test outlives: the test ends it itself.
    edit->tipShowDelay = 3600000;
    edit->tipHideDelay = 0;
    bar->setValue(0);
    kv::ProcessMessages();
    auto beside = [edit] { return edit->mapToGlobal(QPoint(edit->width() + 2, 0)); };
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_NE(edit->GetTip(), nullptr);
    ASSERT_TRUE(edit->GetTip()->IsShowPending());
    bar->setValue(bar->value() + 60);   // before the tip shows
    kv::ProcessMessages();
    EXPECT_FALSE(edit->GetTip()->isVisible());
    ASSERT_TRUE(kvtest::ElapseTimer(edit->GetTip()->ShowTimer()));
    ASSERT_TRUE(edit->GetTip()->isVisible());
    EXPECT_EQ(edit->GetTip()->pos(), beside());
    bar->setValue(bar->value() + 40);   // while it shows
    kv::ProcessMessages();
    EXPECT_TRUE(edit->GetTip()->isVisible());
    EXPECT_EQ(edit->GetTip()->pos(), beside());
    kvtest::ParamViewTest::Snapshot(window, "page-tip-after-scrolling");
    // Scrolled out of view, the field takes its tip along.
    bar->setValue(0);
    kv::ProcessMessages();
    ASSERT_FALSE(scroller->viewport()->rect().intersects(
        QRect(edit->mapTo(scroller->viewport(), QPoint()), edit->size())));
    EXPECT_FALSE(edit->GetTip()->isVisible());
}
