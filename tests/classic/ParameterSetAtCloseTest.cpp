// A new parameter set that was never saved holds the user's typing until
// someone saves or writes it: closing its window, or ending the program by
// its window (Alt+F4) or File > Exit, asks "Save changes to ...?" first, in
// Corvane and in Tessarin. Yes saves it (Save As, it has no file), No lets it
// go, Cancel keeps the window and the program. Each run goes through the
// program's own run in this process, offscreen, with the UI seam answering.
#include "ClassicFrameLayer.h"
#include "DeviceIdent.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "Profile.h"
#include "ShellCommandIds.h"
#include "SimController.h"
#include "SimDevice.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "VantorBinData.h"
#include "VantorPage.h"
#include "VantorSheet.h"
#include "VantorSoftDoc.h"
#include "VantorSoftView.h"
#include "VantorTransfer.h"
#include "Window.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::Ui;

std::string FileText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class ParameterSetAtClose : public ::testing::TestWithParam<bool> {
protected:
    const kv::ProgramVariant& Program() const
    {
        return GetParam() ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane();
    }
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        ResetCurveSelections();
        vantor::ResetTransferForTest();
        variant.emplace(Program());
        kv::resources::InstallProgramResources(Program());
        kv::Profile::DeleteRoot(Program().RegistryRoot());
        kv::Profile::Current().SetRegistryKey(Program().RegistryRoot(), Program().ProgramName());
        // A controller on the port that never answers: a Write runs out
        // with "Communication error!".
        ASSERT_TRUE(device.IsValid());
        WriteProfileString("CommPort", "CommPort", device.SlavePath().c_str());
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        WriteProfileInt("Settings", "DeviceType", 2);
        WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
        folder = kvtest::FreshFolder("parameter-set-at-close");
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        CTessarinApp::SetSplashFactory(nullptr);
        kv::shell::InstallProgramWindows();
        if (GetParam())
            kv::classic::InstallClassicFrameLayer();
        else
            SetFrameLayerFactory(nullptr);
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return "vantor-m-36.120"; };
    }
    void TearDown() override
    {
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return std::nullopt; };
        vantor::ResetTransferForTest();
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        ResetCurveSelections();
        kv::Profile::DeleteRoot(Program().RegistryRoot());
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        variant.reset();
    }

    // One run of the program: `user` works it after its first tick. What is
    // still open afterwards goes without questions.
    void Run(const std::function<void(CMainFrame&, bool& gone)>& user)
    {
        CMainCom::FirstTickDone = false;
        kv::shell::RunApplication(Program(), {}, [&] {
            CMainFrame& frame = *TheTessarinApp()->GetMainFrame();
            bool gone = false;
            frame.onDestroyed = [&] { gone = true; };
            EXPECT_TRUE(kv::ProcessMessagesUntil([] { return CMainCom::FirstTickDone; }, 30000));
            user(frame, gone);
            if (!gone) {
                CancelParameterTransfer();
                TheTessarinApp()->CloseAllDocuments(FALSE);
                frame.GetWidget()->close();
                EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return gone; }, 30000)) << "the program ends";
            }
            return 0;
        });
    }

    std::optional<kv::ScopedProgramVariant> variant;
    kvsim::SimDevice device;
    std::string folder;
    std::unique_ptr<kvtest::TestDesktop> desktop;
};

// The parameter document's page, once the command made it.
CVantorPage* PageOf(CDocument* doc)
{
    auto* view = doc ? dynamic_cast<CVantorSoftView*>(doc->GetFirstView()) : nullptr;
    return view ? view->GetPage() : nullptr;
}

QMdiSubWindow* WindowOf(CDocument* doc)
{
    for (QWidget* w = doc->GetFirstView()->GetParentFrame()->GetWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

enum class Close { WindowCloseBox, AltF4, FileExit };
enum class Edit { None, Typed, TypedAndWriteFailed };

TEST_P(ParameterSetAtClose, ChangesNobodySavedOrWroteAreAskedAboutBeforeTheyGo)
{
    struct Case {
        const char* what;
        Edit edit;
        Close close;
        std::optional<int> answer;   // to "Save changes to ...?", when it is asked
        bool noFileChosen = false;   // Cancel in the Save As prompt that Yes brings
    };
    const Case cases[] = {
        {"typed, close box, Cancel", Edit::Typed, Close::WindowCloseBox, IDCANCEL},
        {"typed, close box, No", Edit::Typed, Close::WindowCloseBox, IDNO},
        {"typed, close box, Yes", Edit::Typed, Close::WindowCloseBox, IDYES},
        {"Write failed, close box, No", Edit::TypedAndWriteFailed, Close::WindowCloseBox, IDNO},
        {"typed, Alt+F4, Cancel", Edit::Typed, Close::AltF4, IDCANCEL},
        {"typed, Alt+F4, Yes", Edit::Typed, Close::AltF4, IDYES},
        {"typed, Alt+F4, Yes, no file chosen", Edit::Typed, Close::AltF4, IDYES, true},
        {"Write failed, File > Exit, Cancel", Edit::TypedAndWriteFailed, Close::FileExit, IDCANCEL},
        {"typed, File > Exit, No", Edit::Typed, Close::FileExit, IDNO},
        {"nothing typed, close box", Edit::None, Close::WindowCloseBox, std::nullopt},
        {"nothing typed, File > Exit", Edit::None, Close::FileExit, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string saved = folder + "/set" + std::to_string(++n) + ".vpf";
        Run([&](CMainFrame& frame, bool& gone) {
            // The new set, as the ribbon's or the tool bar's button makes it.
            frame.ExecuteCommand(ID_NEW_VANTOR_PARAMETER);
            kv::ProcessMessages(20);
            auto* doc = dynamic_cast<CVantorSoftDoc*>(OpenVantorParameterDocument);
            ASSERT_NE(doc, nullptr);
            const std::string title = doc->GetTitle();
            CVantorPage* page = PageOf(doc);
            ASSERT_NE(page, nullptr);
            ASSERT_FALSE(IsVantorPageLocked());

            if (c.edit != Edit::None) {
                // 12 into Timing, Tab.
                frame.GetWidget()->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));
                CVantorEdit* timing = page->Edit(1115);
                timing->setFocus();
                ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return timing->hasFocus(); }, 30000));
                timing->selectAll();
                QTest::keyClicks(timing, "12");
                QTest::keyClick(timing, Qt::Key_Tab);
                kv::ProcessMessages();
                ASSERT_EQ(timing->text(), "12.000");
                EXPECT_FALSE(doc->IsModified()) << "a set never saved is never marked modified";
            }
            if (c.edit == Edit::TypedAndWriteFailed) {
                ASSERT_TRUE(frame.IsPortOpen());
                Ui().Clear();
                QTest::mouseClick(static_cast<QPushButton*>(page->Control(vantor::IdWrite)), Qt::LeftButton);
                ASSERT_TRUE(kv::ProcessMessagesUntil([] { return Ui().CountOf(Kind::MessageBox) > 0; }, 60000));
                const auto boxes = Ui().EventsOf(Kind::MessageBox);
                EXPECT_NE(boxes[0].text.find("not written to the controller"), std::string::npos) << boxes[0].text;
                EXPECT_NE(boxes[0].text.find("Communication error!"), std::string::npos) << boxes[0].text;
                ASSERT_FALSE(IsVantorPageLocked());
            }

            Ui().Clear();
            if (c.answer)
                Ui().QueueAnswer(*c.answer);
            if (c.answer == IDYES)
                Ui().QueueFile(c.noFileChosen ? std::nullopt : std::optional<std::string>(saved));
            // The set stays where nothing let it go.
            const bool kept = c.answer == IDCANCEL || c.noFileChosen;
            switch (c.close) {
            case Close::WindowCloseBox:
                WindowOf(doc)->close();
                break;
            case Close::AltF4:
                frame.GetWidget()->close();
                break;
            case Close::FileExit:
                frame.ExecuteCommand(ID_APP_EXIT);
                break;
            }
            // File > Exit posts its close: the question comes with it.
            if (c.answer) {
                EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return gone || Ui().CountOf(Kind::MessageBox) > 0; },
                                                     30000));
            }
            const bool programGoes = c.close != Close::WindowCloseBox && !kept;
            if (programGoes) {
                EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return gone; }, 30000)) << "the program ends";
            }
            kv::ProcessMessages();

            const auto boxes = Ui().EventsOf(Kind::MessageBox);
            ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
            if (c.answer) {
                EXPECT_EQ(boxes[0].text, kv::FormatMessageText(kv::LoadString(AFX_IDP_ASK_TO_SAVE), title));
                EXPECT_EQ(boxes[0].type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
            }
            EXPECT_EQ(Ui().CountOf(Kind::FilePrompt), c.answer == IDYES ? 1 : 0) << "Save As for a set with no file";
            if (c.answer == IDYES && !c.noFileChosen) {
                EXPECT_NE(FileText(saved).find("edtTiming=12.000\r\n"), std::string::npos) << FileText(saved);
            } else {
                EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(saved)));
            }

            if (kept) {
                // The window, its typing and the program stay.
                EXPECT_FALSE(gone);
                ASSERT_EQ(OpenVantorParameterDocument, doc);
                EXPECT_TRUE(WindowOf(doc)->isVisible());
                EXPECT_EQ(page->Edit(1115)->text(), "12.000");
            } else if (!programGoes) {
                EXPECT_FALSE(gone);
                EXPECT_EQ(OpenVantorParameterDocument, nullptr);
            }
        });
    }
}

// Types `keys` into a field of the page and leaves it with Tab, as the user does.
void TypeInto(CMainFrame& frame, CVantorEdit* edit, const char* keys)
{
    frame.GetWidget()->activateWindow();
    edit->window()->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return edit->hasFocus(); }, 30000));
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Tab);
    kv::ProcessMessages();
}

// The properties sheet edits the attached controller; a new parameter set
// that is closed without being saved leaves nothing of itself on it. The
// sheet's own changes that no controller holds (closed unwritten) are there
// again when it is opened after the set: the read that follows asks about
// them, Cancel keeps them and Write sends them, No takes the controller's.
// A sheet without changes shows nothing of the set either, even where no
// read replaces what the image holds (the controller disconnected).
TEST_P(ParameterSetAtClose, ASetClosedUnsavedLeavesNothingOnTheSheet)
{
    struct Case {
        const char* what;
        bool sheetEdited;
        std::optional<int> answer;   // to "Save changes to ...?" at the sheet's read
        bool disconnected = false;   // before the sheet is opened again
    };
    const Case cases[] = {
        {"sheet edited, Cancel", true, IDCANCEL},
        {"sheet edited, No", true, IDNO},
        {"sheet not edited, disconnected", false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvsim::SimDevice line;
        ASSERT_TRUE(line.IsValid());
        kvsim::SimController controller(line);
        controller.SetWord(vantor::DefTiming, 27307);     // 5.000
        controller.SetWord(vantor::DefStartPower, 123);   // 6.01
        WriteProfileString("CommPort", "CommPort", line.SlavePath().c_str());
        Run([&](CMainFrame& frame, bool&) {
            auto idle = [] {
                const vantor::TransferStatus t = vantor::GetTransferStatus();
                return !t.readArmed && !t.readActive && !t.writePending && t.state != 2 && !IsVantorPageLocked();
            };
            // Waits for as long as the program gets on: it gives up only when
            // for 30 s nothing moved that the transfer, the connection, the
            // windows or the controller move.
            auto progress = [&] {
                const vantor::TransferStatus t = vantor::GetTransferStatus();
                return std::to_string(t.state) + (t.readArmed ? "a" : "") + (t.readActive ? "r" : "") +
                       (t.writePending ? "w" : "") + std::to_string(t.deadline) + " " +
                       std::to_string(controller.Reads()) + " " + std::to_string(controller.Writes()) + " " +
                       std::to_string(line.ReceivedText().size()) + " " + frame.GetDeviceIdent().GetModelText() +
                       (frame.IsPortOpen() ? " open" : " closed") + (frame.IsVantorSheetOpen() ? " sheet" : "") +
                       (OpenVantorParameterDocument ? " set" : "") + std::to_string(Ui().Events().size());
            };
            auto waitFor = [&](const std::function<bool()>& done) {
                std::string last = progress();
                for (;;) {
                    bool moved = false;
                    const bool ended = kv::ProcessMessagesUntil(
                        [&] {
                            if (done())
                                return true;
                            const std::string now = progress();
                            moved = now != last;
                            last = now;
                            return moved;
                        },
                        30000);
                    if (!ended)
                        return done();
                    if (!moved)
                        return true;
                }
            };
            ASSERT_TRUE(waitFor([&] { return !frame.GetDeviceIdent().GetModelText().empty(); }));
            // A set the start opened for the speed controllers goes first.
            TheTessarinApp()->CloseAllDocuments(FALSE);
            ASSERT_EQ(OpenVantorParameterDocument, nullptr);

            // The sheet reads the controller.
            int reads = controller.Reads();
            frame.ExecuteCommand(ID_VANTOR_PROPERTIES);
            ASSERT_TRUE(frame.IsVantorSheetOpen());
            CVantorSheet* sheet = frame.GetVantorSheet();
            CVantorPage* page = sheet->GetPage();
            ASSERT_TRUE(waitFor([&] { return controller.Reads() > reads && idle(); }));
            ASSERT_EQ(page->Edit(1115)->text(), "5.000");
            ASSERT_EQ(page->Edit(1116)->text(), "6.01");
            const QString readRpm = page->Edit(1117)->text();
            ASSERT_NE(readRpm, "120000");
            if (c.sheetEdited) {
                ASSERT_NO_FATAL_FAILURE(TypeInto(frame, page->Edit(1115), "10.001"));
                ASSERT_NO_FATAL_FAILURE(TypeInto(frame, page->Edit(1116), "6.10"));
                ASSERT_EQ(page->Edit(1115)->text(), "10.001");
                ASSERT_EQ(page->Edit(1116)->text(), "6.10");
            }
            // Closed by its close box, unwritten.
            sheet->GetWidget()->close();
            ASSERT_TRUE(waitFor([&] { return !frame.IsVantorSheetOpen(); }));

            // A new set: 120000 into the RPM limit, then closed without saving.
            frame.ExecuteCommand(ID_NEW_VANTOR_PARAMETER);
            ASSERT_TRUE(waitFor([] { return OpenVantorParameterDocument != nullptr; }));
            auto* doc = dynamic_cast<CVantorSoftDoc*>(OpenVantorParameterDocument);
            ASSERT_NE(doc, nullptr);
            CVantorPage* setPage = PageOf(doc);
            ASSERT_NE(setPage, nullptr);
            ASSERT_TRUE(waitFor([&] { return idle(); }));
            ASSERT_NO_FATAL_FAILURE(TypeInto(frame, setPage->Edit(1117), "120000"));
            ASSERT_EQ(setPage->Edit(1117)->text(), "120000");
            Ui().Clear();
            Ui().QueueAnswer(IDNO);
            WindowOf(doc)->close();
            ASSERT_TRUE(waitFor([] { return OpenVantorParameterDocument == nullptr; }));
            ASSERT_EQ(Ui().CountOf(Kind::MessageBox), 1) << "the set's question";

            if (c.disconnected) {
                frame.ExecuteCommand(ID_DISCONNECT);
                ASSERT_FALSE(frame.IsPortOpen());
            }
            // The sheet again.
            Ui().Clear();
            if (c.answer)
                Ui().QueueAnswer(*c.answer);
            reads = controller.Reads();
            frame.ExecuteCommand(ID_VANTOR_PROPERTIES);
            ASSERT_TRUE(frame.IsVantorSheetOpen());
            ASSERT_EQ(frame.GetVantorSheet()->GetPage(), page);
            if (!c.disconnected) {
                ASSERT_TRUE(waitFor([&] { return controller.Reads() > reads && idle(); }));
            }
            kv::ProcessMessages(50);
            const auto boxes = Ui().EventsOf(Kind::MessageBox);
            ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
            if (c.answer) {
                EXPECT_EQ(boxes[0].text, kv::FormatMessageText(kv::LoadString(AFX_IDP_ASK_TO_SAVE),
                                                               kv::LoadString(335)));   // the sheet's caption
            }
            const bool kept = c.answer == IDCANCEL;
            // Without a read, what the sheet shows is nothing at all.
            EXPECT_EQ(page->Edit(1117)->text(), readRpm) << "nothing of the set";
            EXPECT_EQ(page->Edit(1115)->text(), kept ? "10.001" : c.disconnected ? "" : "5.000");
            EXPECT_EQ(page->Edit(1116)->text(), kept ? "6.10" : c.disconnected ? "" : "6.01");
            auto* image = dynamic_cast<CVantorBinData*>(frame.GetParameterImage());
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->FormatValue(image->GetDefinition(vantor::DefRPMLimit)), readRpm.toStdString())
                << "what a Write sends";

            if (kept) {
                // Write sends the sheet's values, and nothing of the set.
                const int writes = controller.Writes();
                QTest::mouseClick(static_cast<QPushButton*>(page->Control(vantor::IdWrite)), Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] { return controller.Writes() > writes && idle(); }));
                const std::vector<unsigned char> memory = controller.Memory();
                auto word = [&](int definition) {
                    return unsigned(memory[std::size_t(definition - 1) * 4] |
                                    (memory[std::size_t(definition - 1) * 4 + 1] << 8));
                };
                EXPECT_EQ(word(vantor::DefTiming), image->FromPhysical(image->GetDefinition(vantor::DefTiming), 10.001,
                                                                        false));
                EXPECT_NE(word(vantor::DefRPMLimit),
                          image->FromPhysical(image->GetDefinition(vantor::DefRPMLimit), 120000, false));
                EXPECT_EQ(page->Edit(1115)->text(), "10.001");
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ParameterSetAtClose, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tessarin" : "Corvane");
                         });

} // namespace
