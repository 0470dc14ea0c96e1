// The frame's commands through its routing: the table's handlers with their
// rules, Pack Online and the graph selection with the curve dialog scripted,
// the range items, the new list window and the balancer's bytes on a port.
#include "CommandFrameFixture.h"
#include "FrameFixture.h"
#include "CellColorDlg.h"
#include "ChkUpdSheet.h"
#include "ColorButton.h"
#include "CrvDesSheet.h"
#include "GraphDrawModeDlg.h"
#include "OptionsPropSheet.h"
#include "PenSizeDlg.h"
#include "UCLevelDlg.h"
#include "CrvSelDlg.h"
#include "DocumentFactories.h"
#include "RibbonBarWidget.h"
#include "ShellCommandIds.h"
#include "SimDevice.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "PortPages.h"
#include "TessarinListView.h"
#include "VantorPage.h"
#include "WindowsDlg.h"
#include "PackWindowProbes.h"
#include "TessarinView.h"
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QListWidget>
#include <QTabWidget>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using kvtest::CommandFrameTest;
using kvtest::Kind;
using kvtest::Ui;

// The curve dialog answers OK after ticking the power box.
void QueueCurveChoiceWithPower()
{
    Ui().QueueModal([](QDialog& d) {
        auto& dialog = dynamic_cast<CCrvSelDlg&>(d);
        for (int q = 0; q < CCrvSelDlg::QuantityCount; ++q)
            if (CCrvSelDlg::TextId(q) == 1004 && dialog.Box(q))
                dialog.Box(q)->setChecked(true);
        return int(QDialog::Accepted);
    });
}

CTessarinView* DiagramOf(CDocument* doc)
{
    return doc ? dynamic_cast<CTessarinView*>(doc->GetFirstView()) : nullptr;
}

// The quantities the pack's diagram shows.
int ShownUnits(CDocument* doc)
{
    int shown = 0;
    for (const CYAxisUnit& unit : DiagramOf(doc)->GetUnits())
        shown += unit.visible ? 1 : 0;
    return shown;
}

TEST_F(CommandFrameTest, PackOnlineAppliesTheChoiceToTheNewWindowOnly)
{
    CMainFrame& f = MakeFrame();
    const CCrvSelDlgXfer before = CurrentCurveSelections[0];

    // Cancel changes nothing.
    f.ExecuteCommand(ID_PACK1_ONLINE);
    EXPECT_EQ(OpenPacks(), 0);
    EXPECT_EQ(Ui().CountOf(Kind::Modal), 1);

    QueueCurveChoiceWithPower();
    f.ExecuteCommand(ID_PACK1_ONLINE);
    ASSERT_EQ(OpenPacks(), 1);
    CTessarinDoc* doc = PackDocSlotTable[0];
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsLive()) << "a pack started by hand is live";
    EXPECT_EQ(LiveLineFlag, 0);
    EXPECT_EQ(std::vector<int32_t>(std::begin(CurrentCurveSelections[0].flags), std::end(CurrentCurveSelections[0].flags)),
              std::vector<int32_t>(std::begin(before.flags), std::end(before.flags)))
        << "the selection before the dialog is back";
    ASSERT_NE(DiagramOf(doc), nullptr);
    const int withPower = ShownUnits(doc);

    // The pack holds no records yet: a second Pack 1 Online is not offered.
    CCmdUI ui(ID_PACK1_ONLINE);
    f.UpdateCommandUI(ui);
    EXPECT_FALSE(ui.m_enabled);
    doc->EndOnline("", TRUE);
    Ui().QueueModal([](QDialog&) { return int(QDialog::Accepted); });
    f.ExecuteCommand(ID_PACK1_ONLINE);
    ASSERT_NE(PackDocSlotTable[0], nullptr);
    ASSERT_NE(PackDocSlotTable[0], doc);
    EXPECT_EQ(ShownUnits(PackDocSlotTable[0]), withPower - 1)
        << "a later Pack 1 Online starts again from the selection before the first dialog";
}

// A frame whose new pack windows cannot be made.
class FailingPackFrame : public CMainFrame {
public:
    CTessarinDoc* CreatePackDocument(int) override { throw std::runtime_error("no window"); }
};

TEST_F(CommandFrameTest, PackOnlineLeavesNoLiveFlagBehindWhenTheStartFails)
{
    FailingPackFrame& f = MakeFrame<FailingPackFrame>();
    const CCrvSelDlgXfer before = CurrentCurveSelections[0];
    QueueCurveChoiceWithPower();
    EXPECT_THROW(f.OnNewPackOnline(0), std::runtime_error);
    EXPECT_EQ(LiveLineFlag, 0);
    EXPECT_EQ(std::vector<int32_t>(std::begin(CurrentCurveSelections[0].flags), std::end(CurrentCurveSelections[0].flags)),
              std::vector<int32_t>(std::begin(before.flags), std::end(before.flags)));
}

TEST_F(CommandFrameTest, GraphSelectionWithAllKindsKeepsThePerKindSelections)
{
    CMainFrame& f = MakeFrame();
    const auto remembered = DeviceCurveSelections;
    QueueCurveChoiceWithPower();
    f.ExecuteCommand(ID_GRAPH_SELECTION1 + 1);
    EXPECT_NE(std::vector<int32_t>(std::begin(CurrentCurveSelections[1].flags), std::end(CurrentCurveSelections[1].flags)),
              std::vector<int32_t>(std::begin(remembered[1].flags), std::end(remembered[1].flags)));
    for (std::size_t i = 0; i < remembered.size(); ++i)
        EXPECT_EQ(std::vector<int32_t>(std::begin(DeviceCurveSelections[i].flags), std::end(DeviceCurveSelections[i].flags)),
                  std::vector<int32_t>(std::begin(remembered[i].flags), std::end(remembered[i].flags)))
            << i;
    // With a confirmed charger the choice is remembered for chargers.
    ConfirmDevice(0);
    QueueCurveChoiceWithPower();
    f.ExecuteCommand(ID_GRAPH_SELECTION1 + 2);
    EXPECT_EQ(std::vector<int32_t>(std::begin(DeviceCurveSelections[2].flags), std::end(DeviceCurveSelections[2].flags)),
              std::vector<int32_t>(std::begin(CurrentCurveSelections[2].flags), std::end(CurrentCurveSelections[2].flags)));
}

TEST_F(CommandFrameTest, RangeItemsAndTheirPropertiesReachTheirOwnHandlers)
{
    CMainFrame& f = MakeFrame();
    f.ExecuteCommand(32892);
    for (int index : CurrentCurveSelections[1].rangeIndices)
        EXPECT_EQ(index, 6);
    CCmdUI mark(32892);
    f.UpdateCommandUI(mark);
    EXPECT_EQ(mark.m_check, 1);
    // The Properties item in the middle opens the range sheet, which changes nothing when cancelled.
    f.ExecuteCommand(ID_GRAPH_DESIGN2);
    for (int index : CurrentCurveSelections[1].rangeIndices)
        EXPECT_EQ(index, 6);
    f.ExecuteCommand(32886);
    for (int index : CurrentCurveSelections[1].rangeIndices)
        EXPECT_EQ(index, 0);
    for (int index : CurrentCurveSelections[0].rangeIndices)
        EXPECT_EQ(index, 0) << "the other outputs keep theirs";
}

TEST_F(CommandFrameTest, TogglesFlipTheirSettingsAndMarks)
{
    CMainFrame& f = MakeFrame();
    struct Case {
        UINT id;
        std::function<int()> value;
    };
    const Case cases[] = {
        {ID_GRID_CURRENT, [] { return EnginePresets::GridFlags[4]; }},
        {ID_GRID_BATTERY_TEMP, [] { return EnginePresets::GridFlags[10]; }},
        {ID_AUTO_WINDOW1 + 1, [&] { return f.GetAutoWindow(1); }},
        {ID_TRICKLE, [&] { return f.GetTrickle().GetValue(); }},
        {ID_PACK_INFO_TIME_SEC, [] { return PackInfoTimeSecSetting.GetValue(); }},
        {ID_CURSOR_TIME_SEC, [] { return CursorInfoTimeSecSetting.GetValue(); }},
    };
    for (const Case& c : cases) {
        const int before = c.value();
        f.ExecuteCommand(c.id);
        EXPECT_EQ(c.value(), before ? 0 : 1) << c.id;
        CCmdUI ui(c.id);
        f.UpdateCommandUI(ui);
        EXPECT_EQ(ui.m_check, c.value()) << c.id;
        f.ExecuteCommand(c.id);
        EXPECT_EQ(c.value(), before) << c.id;
    }
    // The panes: hidden and shown again, with the mark.
    for (UINT id = ID_PANE_PACK1; id <= ID_PANE_OUTPUT; ++id) {
        const bool shown = !f.GetPane(id)->isHidden();
        f.ExecuteCommand(id);
        EXPECT_EQ(!f.GetPane(id)->isHidden(), !shown) << id;
        CCmdUI ui(id);
        f.UpdateCommandUI(ui);
        EXPECT_EQ(ui.m_check, shown ? 0 : 1) << id;
        f.ExecuteCommand(id);
    }
}

TEST_F(CommandFrameTest, ACommandItsRuleDisablesDoesNothing)
{
    CMainFrame& f = MakeFrame();
    ConfirmDevice(3);   // transmitters: no outputs
    f.ExecuteCommand(ID_PACK1_ONLINE);
    f.ExecuteCommand(ID_GRAPH_SELECTION1);
    EXPECT_EQ(Ui().CountOf(Kind::Modal), 0);
    EXPECT_EQ(OpenPacks(), 0);
    const int autoWindow = f.GetAutoWindow(0);
    f.ExecuteCommand(ID_AUTO_WINDOW1);
    EXPECT_EQ(f.GetAutoWindow(0), autoWindow);
}

TEST_F(CommandFrameTest, NewListWindowNeedsAPackWindow)
{
    CMainFrame& f = MakeFrame();
    f.ExecuteCommand(ID_NEW_LIST_WINDOW);
    ASSERT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_EQ(Ui().EventsOf(Kind::MessageBox)[0].text, "Command failed.");

    CTessarinDoc* doc = StartLivePack();
    ASSERT_NE(doc, nullptr);
    f.ExecuteCommand(ID_NEW_LIST_WINDOW);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    EXPECT_NE(dynamic_cast<CTessarinListView*>(doc->GetViews()[1]), nullptr);
    EXPECT_EQ(f.GetChildren().size(), 2u);
    // A second graph window of the same pack.
    f.ExecuteCommand(ID_WINDOW_NEW);
    EXPECT_EQ(doc->GetViews().size(), 3u);
}

TEST_F(CommandFrameTest, BalancerCommandsSendTheirBytes)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    CMainFrame& f = MakeFrame();
    // The first tick connects and asks the device who it is.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return f.IsPortOpen(); }, 5000));
    EXPECT_EQ(device.WaitForBytes(1, 3000), "S");
    device.ClearReceived();
    f.ExecuteCommand(ID_BALANCER_DEFAULT);
    EXPECT_EQ(device.WaitForBytes(11, 3000), "SetDefault\r");
    device.ClearReceived();
    f.ExecuteCommand(ID_BALANCER_EXIT);
    EXPECT_EQ(device.WaitForBytes(5, 3000), "exit\r");
    // With the port closed the commands are off and send nothing.
    f.ExecuteCommand(ID_DISCONNECT);
    EXPECT_FALSE(f.IsPortOpen());
    device.ClearReceived();
    f.ExecuteCommand(ID_BALANCER_DEFAULT);
    kv::ProcessMessages(100);
    EXPECT_EQ(device.ReceivedText(), "");
    CCmdUI ui(ID_BALANCER_EXIT);
    f.UpdateCommandUI(ui);
    EXPECT_FALSE(ui.m_enabled);
}

TEST_F(CommandFrameTest, SaveItemsGetTheirMenuTextAndTheDocumentsRule)
{
    CMainFrame& f = MakeFrame();
    CCmdUI save(ID_FILE_SAVE, true);
    f.UpdateCommandUI(save);
    EXPECT_EQ(save.m_text, "&Save\tCtrl+S");
    EXPECT_FALSE(save.m_enabled) << "no document handles Save";
    CCmdUI saveAs(ID_FILE_SAVE_AS, true);
    f.UpdateCommandUI(saveAs);
    EXPECT_EQ(saveAs.m_text, "Save &As...");
}

} // namespace

namespace {

TEST_F(CommandFrameTest, ASecondPropertiesCommandClosesTheVantorSheet)
{
    // Without a controller the page asks for the model.
    CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return "vantor-m-36.120"; };
    struct Restore {
        ~Restore() { CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return std::nullopt; }; }
    } restore;
    CMainFrame& f = MakeFrame();
    ConfirmDevice(2);
    f.ExecuteCommand(ID_VANTOR_PROPERTIES);
    ASSERT_TRUE(f.IsVantorSheetOpen());
    EXPECT_TRUE(f.IsPropertiesSheetOpen()) << "the engine asks the frame";
    CCmdUI ui(ID_VANTOR_PROPERTIES);
    f.UpdateCommandUI(ui);
    EXPECT_EQ(ui.m_check, 1);
    // While the sheet is open no parameter document is offered.
    CCmdUI parameter(ID_NEW_VANTOR_PARAMETER);
    f.UpdateCommandUI(parameter);
    EXPECT_FALSE(parameter.m_enabled);
    f.ExecuteCommand(ID_VANTOR_PROPERTIES);
    EXPECT_FALSE(f.IsVantorSheetOpen());
    EXPECT_EQ(f.GetVantorSheet(), nullptr);
    // Then the parameter document opens, once.
    f.ExecuteCommand(ID_NEW_VANTOR_PARAMETER);
    ASSERT_NE(OpenVantorParameterDocument, nullptr);
    CDocument* first = OpenVantorParameterDocument;
    f.OnNewVantorParameter();
    EXPECT_EQ(OpenVantorParameterDocument, first);
    EXPECT_EQ(OpenPacks(), 1);
}

} // namespace

namespace {

// A mail tool of the test's own on the search path: it writes each argument
// it gets on a line of its own, then (when gated) waits for the test's word,
// says `said` on its error output and ends with `exitCode`.
class FakeMailTool {
public:
    explicit FakeMailTool(const std::string& folder, int exitCode = 0, const std::string& said = std::string(),
                          bool gated = false)
        : bin_(folder + "/bin"), log_(folder + "/mail.log"), gate_(folder + "/mail.gate"), oldPath_(qgetenv("PATH"))
    {
        QDir().mkpath(QString::fromStdString(bin_));
        QFile::remove(QString::fromStdString(gate_));
        const QString script = QString::fromStdString(bin_ + "/xdg-email");
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"") + log_.c_str()
                + "\".tmp && mv \"" + log_.c_str() + ".tmp\" \"" + log_.c_str() + "\"\n");
        if (gated) // a tool that waits for ever would hold a blocking caller for ever
            f.write(QByteArray("n=0; while [ ! -e \"") + gate_.c_str()
                    + "\" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n");
        if (!said.empty())
            f.write(QByteArray("printf '%s\\n' \"") + said.c_str() + "\" >&2\n");
        f.write("exit " + QByteArray::number(exitCode) + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QByteArray::fromStdString(bin_) + ":" + oldPath_);
    }
    ~FakeMailTool() { qputenv("PATH", oldPath_); }
    // The arguments of the call, once it has run.
    QStringList WaitForArguments()
    {
        QFile f(QString::fromStdString(log_));
        if (!kv::ProcessMessagesUntil([&] { return f.exists(); }, 5000) || !f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        f.close();
        f.remove();
        return lines;
    }
    // A gated tool goes on to its ending.
    void Answer() { QFile(QString::fromStdString(gate_)).open(QIODevice::WriteOnly); }

private:
    std::string bin_;
    std::string log_;
    std::string gate_;
    QByteArray oldPath_;
};

TEST_F(CommandFrameTest, SendMailHandsTheFileToTheMailToolAsOneArgument)
{
    FakeMailTool tool(folder);
    CMainFrame& f = MakeFrame();
    CCmdUI none(ID_FILE_SEND_MAIL);
    f.UpdateCommandUI(none);
    EXPECT_FALSE(none.m_enabled) << "no document";

    // A saved pack goes as its own file, whatever its name holds.
    const std::string odd = File("my pack $(touch gotcha); 'q'.ak1");
    {
        CTessarinDoc doc;
        doc.m_bAutoDelete = false;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(odd));
    }
    ASSERT_NE(app->OpenDocumentFile(odd), nullptr);
    f.ExecuteCommand(ID_FILE_SEND_MAIL);
    EXPECT_EQ(tool.WaitForArguments(), (QStringList{"--attach", QString::fromStdString(odd)}));
    EXPECT_FALSE(QFile::exists("gotcha"));
    app->CloseAllDocuments(TRUE);

    // A pack without a file goes as a copy of its own; the pack keeps no path.
    CTessarinDoc* live = StartLivePack();
    ASSERT_NE(live, nullptr);
    f.ExecuteCommand(ID_FILE_SEND_MAIL);
    const QStringList args = tool.WaitForArguments();
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "--attach");
    EXPECT_TRUE(args[1].endsWith(".ak1")) << args[1].toStdString();
    CTessarinDoc copy;
    copy.m_bAutoDelete = false;
    EXPECT_TRUE(copy.OnOpenDocument(args[1].toStdString()));
    EXPECT_TRUE(live->GetPathName().empty());
    QDir(QFileInfo(args[1]).path()).removeRecursively();
}

// When no mail program takes the mail (xdg-email finds no method and ends
// with 3), the user hears it, with the tool's reason, once the tool has
// answered; the window goes on meanwhile, and the copy made for the mail goes.
// A tool that hands the mail on says nothing more. Sending used to start the
// tool and forget it, so a mail that went nowhere went without a word.
TEST_F(CommandFrameTest, SendMailSaysWhenNoMailProgramTookTheMail)
{
    struct Case {
        const char* what;
        int exitCode;
        const char* said;
        std::vector<std::string> told; // parts of the message; none: no message
    } cases[] = {
        {"no mail program", 3,
         "w3m: not found\nlynx: not found\nlinks: not found\nxdg-email: no method available for opening 'mailto:'",
         {"could not be handed on", "no method available for opening", "xdg-email: A required tool could not be found."}},
        {"a failure without a word", 4, "", {"could not be handed on", "xdg-email: The action failed."}},
        {"an unknown status", 9, "", {"xdg-email: It ended with the status 9."}},
        {"handed on", 0, "", {}},
    };
    CMainFrame& f = MakeFrame();
    ASSERT_NE(StartLivePack(), nullptr);
    // The frame keeps the tool's process until it has heard its answer.
    const auto toolRuns = [&] { return !f.GetWidget()->findChildren<QProcess*>().isEmpty(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMailTool tool(folder, c.exitCode, c.said, true);
        Ui().Clear();
        f.ExecuteCommand(ID_FILE_SEND_MAIL);
        const QStringList args = tool.WaitForArguments();
        ASSERT_EQ(args.size(), 2);
        EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0) << "the tool has not answered yet";
        tool.Answer();
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !toolRuns(); }, 10000));
        const auto boxes = Ui().EventsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), c.told.empty() ? 0u : 1u);
        for (const std::string& part : c.told)
            EXPECT_NE(boxes[0].text.find(part), std::string::npos) << part << " in " << boxes[0].text;
        const QString copyFolder = QFileInfo(args[1]).path();
        EXPECT_EQ(QFileInfo::exists(copyFolder), c.told.empty()) << "the copy stays for the mail program only";
        QDir(copyFolder).removeRecursively();
    }
}

} // namespace

namespace {

TEST_F(CommandFrameTest, DialogCommandsRunTheirDialogsThroughTheSeam)
{
    CMainFrame& f = MakeFrame();
    struct Case {
        UINT id;
        std::function<bool(QDialog&)> isTheDialog;
    };
    const auto rangeSheet = [](QDialog& d) {
        auto* sheet = dynamic_cast<CCrvDesSheet*>(&d);
        return sheet && sheet->windowTitle() == QStringLiteral("Graph Range Properties");
    };
    const auto colors = [](int count) {
        return [count](QDialog& d) {
            auto* c = dynamic_cast<CCellColorDlg*>(&d);
            return c && c->Button(count - 1)->isVisibleTo(c) && (count == 21 || !c->Button(count)->isVisibleTo(c));
        };
    };
    const auto penSizes = [](int rows) {
        return [rows](QDialog& d) {
            auto* p = dynamic_cast<CPenSizeDlg*>(&d);
            return p && p->ShownRows() == rows;
        };
    };
    // Every dialog command of the frame; cancelled, they change nothing.
    const Case cases[] = {
        {ID_CHECK_FOR_UPDATES, [](QDialog& d) { return dynamic_cast<CChkUpdSheet*>(&d) != nullptr; }},
        {ID_WINDOW_MANAGER, [](QDialog& d) { return dynamic_cast<CWindowsDlg*>(&d) != nullptr; }},
        {ID_PORT_PROPERTIES, [](QDialog& d) { return dynamic_cast<CComPortSheet*>(&d) != nullptr; }},
        {ID_UCELL_LEVEL, [](QDialog& d) { return dynamic_cast<CUCLevelDlg*>(&d) != nullptr; }},
        {ID_COLORS_GRAPH, colors(21)},
        {ID_COLORS_CELL, colors(14)},
        {ID_PENSIZE_GRAPH, penSizes(20)},
        {ID_PENSIZE_CELL, penSizes(14)},
        {ID_GRAPH_DRAW_MODE, [](QDialog& d) { return dynamic_cast<CGraphDrawModeDlg*>(&d) != nullptr; }},
        {ID_OPTIONS,
         [](QDialog& d) {
             auto* o = dynamic_cast<COptionsPropSheet*>(&d);
             return o && o->windowTitle() == QStringLiteral("Options...") && o->Tabs()->count() == 2;
         }},
        {ID_GRAPH_DESIGN1, rangeSheet},
        {ID_GRAPH_DESIGN2, rangeSheet},
        {ID_GRAPH_DESIGN3, rangeSheet},
    };
    for (const Case& c : cases) {
        Ui().Clear();
        bool right = false;
        Ui().QueueModal([&](QDialog& d) {
            right = c.isTheDialog(d);
            return int(QDialog::Rejected);
        });
        f.ExecuteCommand(c.id);
        EXPECT_EQ(Ui().CountOf(Kind::Modal), 1) << c.id;
        EXPECT_TRUE(right) << c.id;
    }
}

} // namespace

namespace {

TEST_F(CommandFrameTest, OutputCommandsAndEchoesReachTheOutputPane)
{
    CMainFrame& f = MakeFrame();
    COutputWnd* pane = f.GetOutputPane();
    ASSERT_NE(pane, nullptr);
    // The engine's echoes: the terminal, and the list only for admin texts in list mode.
    f.EchoTerminal("<S>");
    f.EchoText("typed");
    EXPECT_NE(pane->Terminal()->toPlainText().indexOf("<S>typed"), -1);
    f.EchoAdminText("hidden");
    EXPECT_EQ(pane->Terminal()->toPlainText().indexOf("hidden"), -1) << "admin texts only in admin mode";

    // Save Online Data As saves the active tab's text through the pane's own dialog.
    f.ExecuteCommand(ID_SAVE_ONLINE_DATA_AS);
    EXPECT_EQ(Ui().CountOf(Kind::FilePrompt), 1);
    // Terminal mode: the frame posts it to the pane, which switches the setting.
    const int mode = TerminalModeSetting.GetValue();
    f.ExecuteCommand(ID_TERMINAL_MODE);
    kv::ProcessMessages(0);
    EXPECT_EQ(TerminalModeSetting.GetValue(), mode ? 0 : 1);
    f.ExecuteCommand(ID_TERMINAL_MODE2);
    kv::ProcessMessages(0);
    EXPECT_EQ(TerminalModeSetting.GetValue(), mode);
}

} // namespace

namespace {

TEST_F(CommandFrameTest, TheWindowsDialogActsOnTheChosenWindows)
{
    CMainFrame& f = MakeFrame();
    StartLivePack(1);
    StartLivePack(2);
    ASSERT_EQ(f.GetChildren().size(), 2u);
    Ui().QueueModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<CWindowsDlg&>(d);
        EXPECT_EQ(dialog.List()->count(), 2);
        dialog.resize(420, 220);
        kvtest::SaveShot(&dialog, "windows-dialog");
        // The first pack's window goes; the list follows.
        dialog.List()->clearSelection();
        dialog.List()->item(0)->setSelected(true);
        dialog.OnCloseWindows();
        EXPECT_EQ(dialog.List()->count(), 1);
        dialog.List()->item(0)->setSelected(true);
        dialog.OnMinimize();
        return int(QDialog::Accepted);
    });
    f.ExecuteCommand(ID_WINDOW_MANAGER);
    ASSERT_EQ(f.GetChildren().size(), 1u);
    EXPECT_EQ(OpenPacks(), 1);
    EXPECT_TRUE(f.GetChildren().front()->GetWidget()->isMinimized());
}

// The file's identity on the disk: a save writes a new file in its place.
ino_t FileIdentity(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

QPushButton* DialogButton(QDialog& d, const char* text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// The dialog's Save saves only what the window's own Save would (packs are
// not saved while saving packs is off), and the saved window stays the
// chosen one, so the next Enter does not reach another window.
TEST_F(CommandFrameTest, TheWindowsDialogSavesByTheSaveRuleAndKeepsTheSavedWindowChosen)
{
    CMainFrame& f = MakeFrame();
    const std::string first = File("first.ak1"), second = File("second.ak1");
    kvtest::WritePackFile(first, 10);
    kvtest::WritePackFile(second, 12);
    CDocument* a = app->OpenDocumentFile(first);
    CDocument* b = app->OpenDocumentFile(second);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(f.GetActiveDocument(), b);
    const ino_t firstFile = FileIdentity(first), secondFile = FileIdentity(second);
    ASSERT_NE(firstFile, 0u);

    struct Case {
        int dontSave;
        bool modified;
        bool saveOffered;
    };
    const Case cases[] = {
        {1, false, false}, // the program's state outside admin mode: packs are never saved
        {0, false, false}, // nothing to save, as File > Save says
        {0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dontSave " << c.dontSave << " modified " << c.modified);
        DoNotSavePackFilesSetting.SetValue(c.dontSave);
        a->SetModifiedFlag(c.modified ? TRUE : FALSE);
        const ino_t before = FileIdentity(first);
        Ui().QueueModal([&](QDialog& d) {
            auto& dialog = dynamic_cast<CWindowsDlg&>(d);
            dialog.show();
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QPushButton* save = DialogButton(d, "&Save");
            EXPECT_NE(save, nullptr);
            if (!save)
                return int(QDialog::Rejected);
            // The first pack's window, not the active one, is chosen.
            dialog.List()->clearSelection();
            dialog.List()->item(0)->setSelected(true);
            dialog.List()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
            EXPECT_EQ(save->isEnabled(), c.saveOffered);
            save->setFocus();
            dialog.OnSave();
            EXPECT_EQ(FileIdentity(first) != before, c.saveOffered) << "saved";
            EXPECT_EQ(FileIdentity(second), secondFile) << "the other window's pack is never saved";
            const QList<QListWidgetItem*> chosen = dialog.List()->selectedItems();
            EXPECT_EQ(chosen.size(), 1);
            EXPECT_TRUE(!chosen.isEmpty() && chosen.front() == dialog.List()->item(0)) << "the saved window stays chosen";
            EXPECT_EQ(dialog.List()->currentRow(), 0);
            if (c.saveOffered) {
                kvtest::SaveShot(&dialog, "windows-dialog-saved");
                // Saved, there is nothing left to save: the keyboard is not
                // handed on to Close Window(s).
                EXPECT_FALSE(save->isEnabled());
                EXPECT_TRUE(dialog.List()->hasFocus());
            }
            return int(QDialog::Accepted);
        });
        f.ExecuteCommand(ID_WINDOW_MANAGER);
        EXPECT_EQ(f.GetChildren().size(), 2u);
    }
    DoNotSavePackFilesSetting.SetValue(1);
}

} // namespace

namespace {

// The ribbon's menu item of a command in `menu` or the menus below it, with
// its update run as the menu's opening runs it.
QAction* MenuItem(QMenu* menu, UINT id)
{
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->property("ribbonCommand").toUInt() == id && !a->menu())
            return a;
        if (a->menu())
            if (QAction* found = MenuItem(a->menu(), id))
                return found;
    }
    return nullptr;
}

// A menu item shows a mark only while it is checked: Print Preview, a
// command whose rule clears the mark while no preview is shown, shows no
// check box; the current look has its mark and the other looks none.
TEST_F(CommandFrameTest, MenuItemsShowAMarkOnlyWhileChecked)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(StartLivePack(), nullptr);
    CRibbonBarWidget* ribbon = f.GetRibbonWidget();
    std::unique_ptr<QMenu> file(ribbon->BuildFileMenu());
    QAction* preview = MenuItem(file.get(), ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_FALSE(preview->isCheckable()) << "a command shows no check box";

    QMenu* style = nullptr;
    for (QToolButton* b : ribbon->findChildren<QToolButton*>())
        if (b->menu() && MenuItem(b->menu(), ID_APP_LOOK_OFFICE_BLUE))
            style = b->menu();
    ASSERT_NE(style, nullptr);
    f.ExecuteCommand(ID_APP_LOOK_OFFICE_SILVER);
    for (UINT look = ID_APP_LOOK_OFFICE_BLUE; look <= ID_APP_LOOK_WINDOWS_7; ++look) {
        QAction* item = MenuItem(style, look);
        ASSERT_NE(item, nullptr) << look;
        const bool current = look == ID_APP_LOOK_OFFICE_SILVER;
        EXPECT_EQ(item->isCheckable(), current) << look;
        EXPECT_EQ(item->isChecked(), current) << look;
    }
}

} // namespace

