// Corvane end to end, in this process and offscreen, driven only through the
// frame's commands and the scripted UI seam: open a pack file and look at it,
// connect to a simulated charger, record its charge live, replay the
// recording into the same packs, save and export one of them.
#include "AxisDefinition.h"
#include "CellInfoWnd.h"
#include "CrsInfoWnd.h"
#include "CurveSelection.h"
#include "DesktopRegistration.h"
#include "DeviceIdent.h"
#include "DeviceSelDlg.h"
#include "AkkuInfoWnd.h"
#include "ColorStatic.h"
#include "EnginePresets.h"
#include "InfoPaneTexts.h"
#include "InfoPanes.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "Profile.h"
#include "ProgramWindows.h"
#include "RibbonBarWidget.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "StatusBarPanes.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "TessarinListView.h"
#include "TessarinView.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::Ui;
using kvtest::DiagramOf;
using kvtest::ReadWholeFile;
using kvtest::Records;
using kvtest::ValuesOf;
using kvtest::VoltagePixels;

class CorvaneEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        ResetCurveSelections();
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        folder = kvtest::FreshFolder("corvane-e2e");
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        kv::shell::InstallProgramWindows();
    }
    void TearDown() override
    {
        app.reset();
        CTessarinApp::SetDesktopDatabase(nullptr);
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        CTessarinApp::SetAboutBox(nullptr);
        CTessarinApp::SetSplashFactory(nullptr);
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        ResetCurveSelections();
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }

    // A pack file of output 1 with a rising voltage.
    std::string WritePackFile(int records)
    {
        const std::string path = File("stored.ak1");
        kvtest::WritePackFile(path, records);
        return path;
    }

    std::string folder;
    std::unique_ptr<kvtest::TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

TEST_F(CorvaneEndToEnd, TheAcceleratorsWorkRightAfterTheStart)
{
    // The stored kind with the selection switched off: the dialog confirms
    // itself and goes at once. No click follows; the keys go to the window
    // the start has shown, as the keyboard sends them.
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    WriteProfileInt("Settings", "DeviceType", 0);
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->deviceDialog->IsShown(); }, 3000));
    kv::ProcessMessages(50);
    QWindow* window = app->GetMainFrame()->GetWidget()->windowHandle();
    // Ctrl+O asks for a pack file, Ctrl+L for online data to replay.
    for (Qt::Key key : {Qt::Key_O, Qt::Key_L}) {
        const int before = Ui().CountOf(Kind::FilePrompt);
        Ui().QueueFile(std::nullopt); // cancelled
        QTest::keyClick(window, key, Qt::ControlModifier);
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return Ui().CountOf(Kind::FilePrompt) == before + 1; }, 3000))
            << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(CorvaneEndToEnd, AnAmpersandOfAFileNameIsShownAsItself)
{
    // Tabbed documents; a pack file whose name holds an ampersand, opened by
    // the user, then in the recent files of the File menu.
    WriteProfileInt("Settings", "MDITabs", 1);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    WriteProfileInt("Settings", "DeviceType", 0);
    const std::string pack = File("R&D.ak1");
    kvtest::WritePackFile(pack, 20);
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(frame.GetWidget());
    window->resize(1024, 700);
    Ui().QueueFile(pack);
    frame.ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    kv::ProcessMessages(50);

    // The tab as it is drawn.
    QMdiArea* area = frame.GetMdiArea();
    ASSERT_EQ(area->viewMode(), QMdiArea::TabbedView);
    QTabBar* tabs = area->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    window->grab();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_TRUE(tabs->tabText(0).startsWith("R&&D.ak1")) << tabs->tabText(0).toStdString();
    window->grab().save(kvtest::ArtifactPath("corvane-ampersand-tab.png"));

    QMenu* menu = frame.GetRibbonWidget()->BuildFileMenu();
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QString::fromStdString("&1 " + File("R&&D.ak1")))) << texts.join("|").toStdString();
    menu->adjustSize();
    menu->grab().save(kvtest::ArtifactPath("corvane-ampersand-file-menu.png"));
    delete menu;
}

TEST_F(CorvaneEndToEnd, OpenConnectRecordReplaySaveAndExport)
{
    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    const std::string stored = WritePackFile(120);
    WriteProfileString("CommPort", "CommPort", charger.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);

    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    app->SetCommandLine({"-admin"});
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(frame.GetWidget());
    ASSERT_NE(window, nullptr);
    window->resize(1280, 900);
    ASSERT_NE(app->deviceDialog, nullptr);
    ASSERT_TRUE(app->deviceDialog->IsShown()) << "the device selection waits for the user";
    // Pack files are saved only in admin mode with "Don't Save Pack Files" off.
    if (DoNotSavePackFilesSetting.GetValue())
        frame.ExecuteCommand(ID_DONT_SAVE_PACKS);
    ASSERT_EQ(DoNotSavePackFilesSetting.GetValue(), 0);

    // 1. A pack file: its diagram, a list of its rows, the cursor's values.
    Ui().QueueFile(stored);
    frame.ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    CDocument* storedDoc = app->m_pDocManager->GetAllDocuments().front();
    CTessarinView* storedView = DiagramOf(storedDoc);
    ASSERT_NE(storedView, nullptr);
    kv::ProcessMessages(50);
    const CAkkuGraph& graph = *storedView->GetGraph();
    EXPECT_GT(VoltagePixels(*storedView), 200) << "the voltage curve is drawn";
    frame.ExecuteCommand(ID_NEW_LIST_WINDOW);
    CTessarinListView* list = nullptr;
    for (CView* v : storedDoc->GetViews())
        if (auto* l = dynamic_cast<CTessarinListView*>(v))
            list = l;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetLineCount(), 120);
    ASSERT_NE(CursorInfoPane, nullptr);
    if (CursorInfoPane->isHidden())
        frame.ExecuteCommand(ID_PANE_CURSOR);
    const QPoint overPlot((graph.GetPlotRect().left + graph.GetPlotRect().right) / 2, graph.GetPlotRect().top + 40);
    storedView->OnMouseMove(overPlot, false);
    EXPECT_EQ(CursorInfoPane->Caption(1)->GetText(), QStringLiteral("U [V]       "));
    EXPECT_NE(CursorInfoPane->Value(1)->GetText(), QStringLiteral("---"));

    // 2. "Charger" confirmed; the first tick has connected; Disconnect and Connect work.
    CDeviceSelDlg& selection = *app->deviceDialog;
    selection.List()->setCurrentRow(0);
    selection.OkButton()->click();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.GetDeviceKind() == 0 && frame.IsPortOpen(); }, 5000));
    EXPECT_EQ(frame.GetSelectedDeviceName(), "Charger");
    frame.ExecuteCommand(ID_DISCONNECT);
    EXPECT_FALSE(frame.IsPortOpen());
    frame.ExecuteCommand(ID_CONNECT);
    ASSERT_TRUE(frame.IsPortOpen());
    charger.WaitForBytes(1, 2000);

    // 3. Recording, then the charge arrives live.
    const std::string lad = File("charge.lad");
    Ui().QueueFile(lad);
    frame.ExecuteCommand(ID_START_RECORDING);
    ASSERT_EQ(RecordingFilePath, lad);
    const int samples = 60;
    const kvtest::Charge charge = kvtest::MakeCharge(samples, 2);
    charger.Send(charge.start + charge.firstHalf);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            return PackDocSlotTable[0] && PackDocSlotTable[1] && PackDocSlotTable[0]->GetRecordCount() == samples / 2
                   && PackDocSlotTable[1]->GetRecordCount() == samples / 2;
        },
        10000));
    CTessarinDoc* live1 = PackDocSlotTable[0];
    CTessarinDoc* live2 = PackDocSlotTable[1];
    EXPECT_TRUE(live1->IsLive());
    EXPECT_EQ(live1->GetSourceName(), lad) << "a live pack names the recording";
    CTessarinView* liveView = DiagramOf(live1);
    ASSERT_NE(liveView, nullptr);
    frame.MDIActivate(dynamic_cast<CMDIChildWnd*>(liveView->GetParentFrame()));
    kv::ProcessMessages(120);
    const int halfway = VoltagePixels(*liveView);
    // The pack pane shows the last row's voltage.
    ASSERT_NE(PackInfoPanes[0], nullptr);
    const std::string voltage =
        InfoPaneText::PackValue(2, live1->GetRecord(live1->GetRecordCount() - 1)->GetRow(), false);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackInfoPanes[0]->Value(2)->GetText().toStdString() == voltage; }, 3000))
        << PackInfoPanes[0]->Value(2)->GetText().toStdString() << " != " << voltage;
    const QString picture = kvtest::ArtifactPath("corvane-e2e-live.png");
    ASSERT_TRUE(window->grab().save(picture));
    std::printf("picture: %s\n", qPrintable(picture));

    charger.Send(charge.secondHalf + charge.end);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !PackDocSlotTable[0] && !PackDocSlotTable[1]; }, 10000));
    EXPECT_EQ(live1->GetRecordCount(), samples);
    EXPECT_EQ(live2->GetRecordCount(), samples);
    EXPECT_GT(VoltagePixels(*liveView), halfway) << "the curve grows as records arrive";
    frame.ExecuteCommand(ID_CLOSE_RECORDING);
    EXPECT_TRUE(RecordingFilePath.empty());
    EXPECT_EQ(ReadWholeFile(lad), charge.start + charge.firstHalf + charge.secondHalf + charge.end)
        << "the file holds exactly what the charger sent";
    const Records liveValues1 = ValuesOf(*live1);
    const Records liveValues2 = ValuesOf(*live2);

    // 4. Disconnected and the windows closed, the recording is replayed.
    frame.ExecuteCommand(ID_DISCONNECT);
    frame.ExecuteCommand(ID_FILE_CLOSE_ALL_NO_SAVE);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
    Ui().QueueFile(lad);
    frame.ExecuteCommand(ID_READ_ONLINE_DATA);
    ASSERT_TRUE(frame.GetLadSession().IsReplaying());
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !frame.GetLadSession().IsReplaying(); }, 15000));
    CTessarinDoc* replayed[2] = {};
    for (CDocument* d : app->m_pDocManager->GetAllDocuments())
        if (auto* pack = dynamic_cast<CTessarinDoc*>(d); pack && pack->GetPackNumber() >= 1 && pack->GetPackNumber() <= 2)
            replayed[pack->GetPackNumber() - 1] = pack;
    ASSERT_NE(replayed[0], nullptr);
    ASSERT_NE(replayed[1], nullptr);
    EXPECT_FALSE(replayed[0]->IsLive());
    EXPECT_EQ(ValuesOf(*replayed[0]), liveValues1);
    EXPECT_EQ(ValuesOf(*replayed[1]), liveValues2);

    // 5. Save As and Export of a replayed pack.
    frame.MDIActivate(dynamic_cast<CMDIChildWnd*>(DiagramOf(replayed[0])->GetParentFrame()));
    const std::string saved = File("replayed.ak1");
    Ui().QueueFile(saved);
    frame.ExecuteCommand(ID_FILE_SAVE_AS);
    CTessarinDoc loaded;
    loaded.m_bAutoDelete = false;
    ASSERT_TRUE(loaded.OnOpenDocument(saved));
    EXPECT_EQ(ValuesOf(loaded), liveValues1);
    const std::string exported = File("replayed.csv");
    Ui().QueueFile(exported);
    frame.ExecuteCommand(ID_FILE_EXPORT_PACK);
    const QStringList lines = QString::fromStdString(ReadWholeFile(exported)).split("\r\n", Qt::SkipEmptyParts);
    // Each record's line starts with its quoted time.
    const auto records = std::count_if(lines.begin(), lines.end(),
                                       [](const QString& l) { return l.size() > 1 && l[0] == '"' && l[1].isDigit(); });
    EXPECT_EQ(records, samples) << "one line per record";
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

// A balancer records into pack 1; it stops, and a charger that is already
// charging (no "Akku_dran", no header, its ticks far beyond the balancer's)
// comes up on the same by-id name; the user presses Connect. The status bar
// names the charger; the balancer's pack keeps its records, its capacity and
// its 14 cells, and its export holds them alone; the charger's records make a
// pack window of their own, whose values the pack pane shows.
TEST_F(CorvaneEndToEnd, AChargerOnTheBalancersCableGetsAPackWindowOfItsOwn)
{
    const std::string cable = File("usb-Korvath_Cable-if00-port0");
    auto balancer = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(balancer->IsValid());
    std::filesystem::create_symlink(balancer->SlavePath(), cable);
    WriteProfileString("CommPort", "CommPort", cable);
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    WriteProfileInt("Settings", "DeviceType", 1);
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(frame.GetWidget());
    window->resize(1280, 900);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.GetDeviceKind() == 1 && frame.IsPortOpen(); }, 5000));
    EXPECT_EQ(frame.GetSelectedDeviceName(), "Balancer");
    auto detected = [&] {
        frame.UpdateStatusPanes();
        return frame.GetStatusBar()->GetPaneText(ID_STATUS_DETECTED_DEVICE);
    };

    std::string balancerLines = kvsim::BalancerBanner(14);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 30, 14, 211))
        balancerLines += kvsim::BalancerLines(s);
    balancer->Send(balancerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackDocSlotTable[0] && PackDocSlotTable[0]->GetRecordCount() == 30; }, 10000));
    CTessarinDoc* balancerPack = PackDocSlotTable[0];
    EXPECT_NE(detected().find("Terrune 14"), std::string::npos) << detected();
    const Records balancerValues = ValuesOf(*balancerPack);
    const CAkkuDataClw balancerRow = balancerPack->GetRecord(29)->GetRow();
    balancer->HangUp();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !frame.IsPortOpen(); }, 5000));

    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    charger.SetResponder([](unsigned char c) {
        return c == 'S' ? kvsim::ChargerIdentification("7.30-6", "2.10") : std::string();
    });
    std::filesystem::remove(cable);
    std::filesystem::create_symlink(charger.SlavePath(), cable);
    frame.ExecuteCommand(ID_CONNECT);
    ASSERT_TRUE(frame.IsPortOpen());
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.GetDeviceIdent().GetModelText() == "zelm 7.30-6"; }, 5000));
    EXPECT_NE(detected().find("zelm 7.30-6"), std::string::npos) << detected();
    std::string chargerLines;
    std::vector<kvsim::ChargerSample> midCharge = kvsim::ChargeRun(1, 20, 7, 19981);
    for (kvsim::ChargerSample& s : midCharge) {
        s.milliamps = 2500;
        chargerLines += kvsim::DataLine(s);
    }
    charger.Send(chargerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackDocSlotTable[0] && PackDocSlotTable[0]->GetRecordCount() == 20; }, 10000))
        << "the balancer's pack holds " << balancerPack->GetRecordCount();
    CTessarinDoc* chargerPack = PackDocSlotTable[0];
    ASSERT_NE(chargerPack, balancerPack);

    // The balancer's pack as it was, ended; its diagram still has 14 cells.
    EXPECT_EQ(ValuesOf(*balancerPack), balancerValues);
    for (int i = 0; i < balancerPack->GetRecordCount(); ++i)
        EXPECT_EQ(balancerPack->GetRecord(i)->GetCellCount(), 14) << i;
    EXPECT_EQ(balancerPack->GetRecord(29)->GetRow().col[CAkkuDataClw::ColC], balancerRow.col[CAkkuDataClw::ColC]);
    EXPECT_EQ(balancerPack->GetRecord(29)->GetRow().col[CAkkuDataClw::ColE], balancerRow.col[CAkkuDataClw::ColE]);
    EXPECT_TRUE(balancerPack->IsFinished());
    EXPECT_NE(balancerPack->GetTitle().find("[Offline]"), std::string::npos) << balancerPack->GetTitle();
    // The charger's own pack: its records from its first, each of 7 cells.
    ASSERT_NE(DiagramOf(chargerPack), nullptr);
    EXPECT_EQ(chargerPack->GetRecord(0)->GetValue(PackRecord::Ticks), 19981);
    EXPECT_EQ(chargerPack->GetRecord(19)->GetCellCount(), 7);
    // The pack pane shows the charger's last row: its voltage, its capacity.
    const CAkkuDataClw& last = chargerPack->GetRecord(19)->GetRow();
    for (int row : {2, 5, 6}) {
        const std::string shown = InfoPaneText::PackValue(row, last, false);
        EXPECT_TRUE(kv::ProcessMessagesUntil(
            [&] { return PackInfoPanes[0]->Value(row)->GetText().toStdString() == shown; }, 3000))
            << row << ": " << PackInfoPanes[0]->Value(row)->GetText().toStdString() << " != " << shown;
    }
    window->grab().save(kvtest::ArtifactPath("corvane-device-swap.png"));

    // The balancer's export, with the computed values: its 30 records, the
    // capacity of the last as the pack had it.
    frame.MDIActivate(dynamic_cast<CMDIChildWnd*>(DiagramOf(balancerPack)->GetParentFrame()));
    const std::string exported = File("balancer.csv");
    Ui().QueueFile(exported, 1);
    frame.ExecuteCommand(ID_FILE_EXPORT_PACK);
    const QStringList lines = QString::fromStdString(ReadWholeFile(exported)).split("\r\n", Qt::SkipEmptyParts);
    QStringList records;
    for (const QString& l : lines)
        if (l.size() > 1 && l[0] == '"' && l[1].isDigit())
            records << l;
    EXPECT_EQ(records.size(), 30) << "one line per record of the balancer";
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

// A charger that told who it is at the connect charges output 1; its
// balancer lead is pulled for a minute and plugged in again, and its line
// later carries 14 cell places. One charge: one pack window, from its first
// record, whose capacity counts all of it; the status bar names the charger
// all along, and the charger is asked who it is only at the connect.
TEST_F(CorvaneEndToEnd, AChargeWhoseCellsComeAndGoStaysOnePackWindow)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    device.SetResponder([](unsigned char c) {
        return c == 'S' ? kvsim::ChargerIdentification("7.30-6", "2.10") : std::string();
    });
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    WriteProfileInt("Settings", "DeviceType", 0);
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(frame.GetWidget());
    window->resize(1280, 900);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.IsPortOpen(); }, 5000));
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.GetDeviceIdent().GetModelText() == "zelm 7.30-6"; }, 5000));
    auto detected = [&] { return frame.GetStatusBar()->GetPaneText(ID_STATUS_DETECTED_DEVICE); };

    const std::vector<std::string> lines = kvtest::ChargeWithCellsComingAndGoing();
    // Line by line, as the charger sends them.
    for (const std::string& line : lines)
        device.Send(line);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return frame.GetCurrentRow(0).col[CAkkuDataClw::ColTicks] == double(lines.size()); }, 10000));

    CTessarinDoc* pack = PackDocSlotTable[0];
    ASSERT_NE(pack, nullptr);
    int packWindows = 0;
    for (CDocument* d : app->m_pDocManager->GetAllDocuments())
        packWindows += dynamic_cast<CTessarinDoc*>(d) ? 1 : 0;
    EXPECT_EQ(packWindows, 1);
    ASSERT_EQ(pack->GetRecordCount(), int(lines.size()));
    EXPECT_FALSE(pack->IsFinished());
    EXPECT_EQ(pack->GetTitle().find("[Offline]"), std::string::npos) << pack->GetTitle();
    EXPECT_EQ(pack->GetRecord(0)->GetValue(PackRecord::Ticks), 1);
    EXPECT_EQ(pack->GetRecord(9)->GetCellCount(), 7);
    EXPECT_EQ(pack->GetRecord(10)->GetCellCount(), 0);
    EXPECT_EQ(pack->GetRecord(30)->GetCellCount(), 14);
    // Thirty seconds of at least 1.5 A.
    EXPECT_GT(pack->GetRecord(30)->GetRow().col[CAkkuDataClw::ColC], 30 * 1500 / 3600.0);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return detected().find("zelm 7.30-6") != std::string::npos; }, 5000))
        << detected();
    ASSERT_TRUE(device.WaitForWritten());
    EXPECT_EQ(device.ReceivedText(), "S") << "asked at the connect only";
    EXPECT_EQ(frame.GetDeviceIdent().GetModelText(), "zelm 7.30-6");
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

// The adapter stays plugged in, so the port never closes: at the far end of
// its cable the balancer that records into pack 1 is unplugged and a charger
// already mid-charge plugged in, sending on its three outputs (7 cells on
// output 1) without status or header lines and telling who it is only when
// asked. The balancer's pack ends with its own records, its cells and its
// capacity; the charger's records open pack windows of their own, the pack
// pane shows the charger's values and the status bar names the charger.
TEST_F(CorvaneEndToEnd, AChargerPluggedInAtTheFarEndOfTheAdapterGetsPackWindowsOfItsOwn)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    WriteProfileInt("Settings", "DeviceType", 1);
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
    app->SetCommandLine({});
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(frame.GetWidget());
    window->resize(1280, 900);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.GetDeviceKind() == 1 && frame.IsPortOpen(); }, 5000));
    // The status bar as the program keeps it, by its own timer.
    auto detected = [&] { return frame.GetStatusBar()->GetPaneText(ID_STATUS_DETECTED_DEVICE); };

    std::string balancerLines = kvsim::BalancerBanner(14);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 60, 14, 1))
        balancerLines += kvsim::BalancerLines(s);
    device.Send(balancerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackDocSlotTable[0] && PackDocSlotTable[0]->GetRecordCount() == 60; }, 10000));
    CTessarinDoc* balancerPack = PackDocSlotTable[0];
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return detected().find("Terrune 14") != std::string::npos; }, 5000))
        << detected();
    const Records balancerValues = ValuesOf(*balancerPack);
    const CAkkuDataClw balancerRow = balancerPack->GetRecord(59)->GetRow();

    device.SetResponder([](unsigned char c) {
        return c == 'S' ? kvsim::ChargerIdentification("7.30-6", "2.10") : std::string();
    });
    const auto out1 = kvsim::ChargeRun(1, 30, 7, 5000), out2 = kvsim::ChargeRun(2, 30, 0, 5000),
               out3 = kvsim::ChargeRun(3, 30, 7, 5000);
    // Line by line, as a device sends: its answer comes between two lines.
    for (std::size_t i = 0; i < out1.size(); ++i)
        for (const kvsim::ChargerSample* s : {&out1[i], &out2[i], &out3[i]})
            device.Send(kvsim::DataLine(*s));
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            for (CTessarinDoc* doc : PackDocSlotTable)
                if (!doc || doc->GetRecordCount() != 30)
                    return false;
            return true;
        },
        10000))
        << "the balancer's pack holds " << balancerPack->GetRecordCount();
    CTessarinDoc* chargerPack = PackDocSlotTable[0];
    ASSERT_NE(chargerPack, balancerPack);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return detected().find("zelm 7.30-6") != std::string::npos; }, 5000))
        << detected();
    EXPECT_EQ(detected().find("Terrune"), std::string::npos) << detected();

    // The balancer's pack as it was, ended; its diagram still has 14 cells.
    EXPECT_EQ(ValuesOf(*balancerPack), balancerValues);
    for (int i = 0; i < balancerPack->GetRecordCount(); ++i)
        EXPECT_EQ(balancerPack->GetRecord(i)->GetCellCount(), 14) << i;
    EXPECT_EQ(balancerPack->GetRecord(59)->GetRow().col[CAkkuDataClw::ColC], balancerRow.col[CAkkuDataClw::ColC]);
    EXPECT_EQ(balancerPack->GetRecord(59)->GetRow().col[CAkkuDataClw::ColE], balancerRow.col[CAkkuDataClw::ColE]);
    EXPECT_TRUE(balancerPack->IsFinished());
    EXPECT_NE(balancerPack->GetTitle().find("[Offline]"), std::string::npos) << balancerPack->GetTitle();
    // The charger's own packs, each from its first record; pack 1 of 7 cells.
    for (int n = 1; n <= 3; ++n) {
        CTessarinDoc* doc = PackDocSlotTable[n - 1];
        ASSERT_NE(DiagramOf(doc), nullptr) << n;
        EXPECT_EQ(doc->GetRecord(0)->GetValue(PackRecord::Ticks), 5000) << n;
        EXPECT_FALSE(doc->IsFinished()) << n;
    }
    EXPECT_EQ(chargerPack->GetRecord(29)->GetCellCount(), 7);
    // The pack pane shows the charger's last row: its voltage, its capacity.
    const CAkkuDataClw& last = chargerPack->GetRecord(29)->GetRow();
    for (int row : {2, 5, 6}) {
        const std::string shown = InfoPaneText::PackValue(row, last, false);
        EXPECT_TRUE(kv::ProcessMessagesUntil(
            [&] { return PackInfoPanes[0]->Value(row)->GetText().toStdString() == shown; }, 3000))
            << row << ": " << PackInfoPanes[0]->Value(row)->GetText().toStdString() << " != " << shown;
    }
    window->grab().save(kvtest::ArtifactPath("corvane-far-end-swap.png"));
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

} // namespace
