// Tessarin end to end, in this process and offscreen, driven through the
// frame's commands and the scripted UI seam: a first start with an empty
// profile, a pack file and the cursor dialog, a simulated charger on three
// outputs feeding the pack, cell and online dialogs while the charge is
// recorded, a refused and an accepted close, and a second start that brings
// the dialogs and bars back where they were, replays the recording and saves
// a replayed pack.
#include "AkkuInfoDlg.h"
#include "CellInfoDlg.h"
#include "ClassicCommandIds.h"
#include "ClassicFixture.h"
#include "ClassicFrameLayer.h"
#include "ColorStatic.h"
#include "CrsInfoDlg.h"
#include "DeviceIdent.h"
#include "InfoDlgTexts.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "OnlineDlg.h"
#include "OnlineViews.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "ProgramWindows.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "StatusBarPanes.h"
#include "TessarinApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::DiagramOf;
using kvtest::Ui;
using kvtest::ValuesOf;
using kvtest::VoltagePixels;

class TessarinEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        ResetCurveSelections();
        root = kv::ProgramVariant::Tessarin().RegistryRoot();
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey(root, "Tessarin");
        folder = kvtest::FreshFolder("tessarin-e2e");
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        kv::shell::InstallProgramWindows();
        // The start-up picture would cover the first look at the windows.
        CTessarinApp::SetSplashFactory(nullptr);
        kv::classic::InstallClassicFrameLayer();
        revision = CMainFrame::GetLayoutRevision();
    }
    void TearDown() override
    {
        Stop();
        CMainFrame::SetLayoutRevision(revision);
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        CTessarinApp::SetAboutBox(nullptr);
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        ResetCurveSelections();
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }

    // A start of the program as the desktop starts it, up to its first tick.
    // layoutRevision: another revision of the bars' layout than the program's.
    CMainFrame& Start(int layoutRevision = 0)
    {
        CMainCom::FirstTickDone = false;
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Tessarin());
        if (layoutRevision)
            CMainFrame::SetLayoutRevision(layoutRevision);
        app->SetCommandLine({});
        EXPECT_TRUE(app->InitInstance());
        CMainFrame& frame = *app->GetMainFrame();
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return Layer().IsFirstTickDone(); }, 5000));
        return frame;
    }
    void Stop()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        CWnd::SetMainWnd(nullptr);
    }
    // The window's close box; the program ends once the frame is gone.
    void Close()
    {
        bool gone = false;
        Frame().onDestroyed = [&] { gone = true; };
        Window()->close();
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return gone; }, 5000));
        Stop();
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }
    CClassicFrameLayer& Layer() { return *static_cast<CClassicFrameLayer*>(Frame().GetLayer()); }
    QMainWindow* Window() { return qobject_cast<QMainWindow*>(Frame().GetWidget()); }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    std::vector<QWidget*> VisibleTopLevels()
    {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out.push_back(w);
        return out;
    }
    // The items of a menu of the menu bar as it is when it opens.
    QStringList MenuTexts(const QString& title)
    {
        QStringList items;
        for (QAction* popup : Window()->menuBar()->actions()) {
            QMenu* menu = popup->menu();
            if (!menu || popup->text().remove('&') != title)
                continue;
            menu->popup(Window()->mapToGlobal(QPoint(10, 10)));
            kv::ProcessMessagesUntil([&] { return menu->isVisible(); }, 2000);
            for (QAction* a : menu->actions())
                items << a->text();
            kvtest::SaveClassicShot(menu, "menu-" + title.toLower());
            menu->hide();
        }
        return items;
    }
    std::vector<QWidget*> Dialogs()
    {
        return {Layer().GetPackDialog(0), Layer().GetPackDialog(1), Layer().GetPackDialog(2),
                Layer().GetCellDialog(),  Layer().GetCursorDialog(), Layer().GetOnlineDialog()};
    }

    kv::ScopedProgramVariant tessarin{kv::ProgramVariant::Tessarin()};
    std::string root;
    std::string folder;
    int revision = 0;
    std::unique_ptr<kvtest::TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

TEST_F(TessarinEndToEnd, DialogsFollowTheChargeAndComeBackWhereTheyWereLeft)
{
    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    const std::string stored = File("stored.ak1");
    kvtest::WritePackFile(stored, 120);
    WriteProfileString("CommPort", "CommPort", charger.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);

    // 1. First start: after the first tick the online dialog exists hidden,
    // no other window shows, the bars are as created.
    CMainFrame& frame = Start();
    Window()->resize(1100, 760);
    ASSERT_NE(Layer().GetOnlineDialog(), nullptr);
    EXPECT_FALSE(Layer().GetOnlineDialog()->isVisible());
    EXPECT_EQ(VisibleTopLevels(), std::vector<QWidget*>{Window()});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Layer().GetPackDialog(i), nullptr);
    EXPECT_EQ(Layer().GetCellDialog(), nullptr);
    EXPECT_EQ(Layer().GetCursorDialog(), nullptr);
    EXPECT_EQ(Window()->toolBarArea(Layer().GetBar(ID_BAR_STANDARD)), Qt::TopToolBarArea);
    EXPECT_EQ(Window()->toolBarArea(Layer().GetBar(ID_BAR_DIAGRAM)), Qt::RightToolBarArea);
    EXPECT_TRUE(frame.IsPortOpen()) << "the first tick connects";
    // Tessarin's kind is always "all": the firmware update stays offered.
    CCmdUI firmware(ID_FIRMWARE_UPDATE);
    frame.UpdateCommandUI(firmware);
    EXPECT_TRUE(firmware.m_enabled);

    // 2. A pack file: its diagram shows the curve; the cursor dialog the
    // values under the mouse.
    Ui().QueueFile(stored);
    frame.ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    CTessarinView* storedView = DiagramOf(app->m_pDocManager->GetAllDocuments().front());
    ASSERT_NE(storedView, nullptr);
    kv::ProcessMessages(50);
    EXPECT_GT(VoltagePixels(*storedView), 200) << "the voltage curve is drawn";
    frame.ExecuteCommand(ID_INFO_CURSOR);
    CCrsInfoDlg* cursor = Layer().GetCursorDialog();
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(cursor->isVisible());
    EXPECT_EQ(cursor->Value(1)->GetText(), QStringLiteral("---"));
    const auto plot = storedView->GetGraph()->GetPlotRect();
    storedView->OnMouseMove(QPoint((plot.left + plot.right) / 2, plot.top + 40), false);
    EXPECT_EQ(cursor->Label(1)->GetText(), QStringLiteral("U [V]       "));
    EXPECT_NE(cursor->Value(1)->GetText(), QStringLiteral("---"));
    EXPECT_FALSE(cursor->GetHeadline().isEmpty());
    // With a diagram active, every item of the menus, the bars and the New
    // menu reaches an update rule or a handler: the layer's, the frame's
    // table, the view's, the document's or the application's.
    std::vector<UINT> ids;
    std::function<void(const ClassicMenu&)> collect = [&](const ClassicMenu& menu) {
        for (const ClassicMenuItem& item : menu)
            item.items.empty() ? ids.push_back(item.id) : collect(item.items);
    };
    collect(Layer().GetMenu());
    collect(ClassicMenus::NewMenu());
    collect(ClassicMenus::NewWindowMenu());
    collect(ClassicMenus::ToolbarsMenu());
    for (const ClassicBarSpec& bar : ClassicBarTable())
        for (const ClassicButton& button : bar.buttons)
            ids.push_back(button.id);
    for (UINT id : ids) {
        if (id == 0)
            continue;
        CCmdUI ui(id);
        const bool ruled = frame.UpdateCommandUI(ui);
        EXPECT_TRUE(ruled || ui.m_enabled) << "nothing answers " << id;
    }

    // 3. The charge, recorded, on outputs 1 to 3 with the pack, cell and online dialogs shown.
    const std::string lad = File("charge.lad");
    Ui().QueueFile(lad);
    frame.ExecuteCommand(ID_START_RECORDING);
    ASSERT_EQ(RecordingFilePath, lad);
    for (UINT id : {ID_INFO_PACK1, ID_INFO_PACK1 + 1, ID_INFO_PACK1 + 2, ID_INFO_CELL, ID_INFO_ONLINE})
        frame.ExecuteCommand(id);
    for (QWidget* d : Dialogs())
        ASSERT_TRUE(d && d->isVisible());
    COnlineDlg* online = Layer().GetOnlineDialog();
    if (online->IsTerminalMode())
        frame.ExecuteCommand(ID_TERMINAL_MODE);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !online->IsTerminalMode(); }, 2000));

    const int samples = 40;
    const kvtest::Charge charge = kvtest::MakeCharge(samples, 3);
    charger.Send(charge.start + charge.firstHalf);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            for (int k = 0; k < 3; ++k)
                if (!PackDocSlotTable[k] || PackDocSlotTable[k]->GetRecordCount() != samples / 2)
                    return false;
            return true;
        },
        10000));
    CTessarinDoc* live[3] = {PackDocSlotTable[0], PackDocSlotTable[1], PackDocSlotTable[2]};
    int halfway[3] = {};
    for (int k = 0; k < 3; ++k) {
        CTessarinView* view = DiagramOf(live[k]);
        ASSERT_NE(view, nullptr) << k;
        halfway[k] = VoltagePixels(*view);
    }
    // Each pack dialog shows the last computed row of its output, every row by its own rule.
    for (int k = 0; k < 3; ++k) {
        CAkkuInfoDlg* pack = Layer().GetPackDialog(k);
        const int32_t lastVoltage = live[k]->GetRecord(live[k]->GetRecordCount() - 1)->GetValue(PackRecord::Voltage);
        const bool secondsMode = PackInfoTimeSecSetting.GetValue() != 0;
        auto shown = [&] {
            for (int row = 0; row < 9; ++row)
                if (pack->Value(row)->GetText().toStdString()
                    != InfoDlgText::PackValue(row, pack->GetData(), secondsMode))
                    return false;
            return true;
        };
        // The dialog's timer shows the latest row.
        EXPECT_TRUE(kv::ProcessMessagesUntil(
            [&] { return int(pack->GetData().col[CAkkuDataClw::ColU]) == lastVoltage && shown(); }, 3000))
            << k;
        for (int row = 0; row < 9; ++row)
            EXPECT_EQ(pack->Value(row)->GetText().toStdString(),
                      InfoDlgText::PackValue(row, pack->GetData(), secondsMode))
                << k << " " << row;
        EXPECT_NE(pack->Value(2)->GetText(), QStringLiteral("---")) << k;
    }
    // The cell dialog: output 1's block of seven cells.
    CCellInfoDlg* cells = Layer().GetCellDialog();
    const int lastCell = charge.runs[0][std::size_t(samples / 2 - 1)].cells[0];
    EXPECT_TRUE(kv::ProcessMessagesUntil(
        [&] { return cells->Value(1)->GetText() == QString::asprintf("%d.%03d", lastCell / 1000, lastCell % 1000); },
        3000))
        << cells->Value(1)->GetText().toStdString() << " for " << lastCell;
    // The online dialog lists the lines; switched, it shows them as text.
    EXPECT_GE(online->List()->GetCount(), 3 * (samples / 2));
    frame.ExecuteCommand(ID_TERMINAL_MODE);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return online->IsTerminalMode(); }, 2000));
    const std::string lastLine = kvsim::DataLine(charge.runs[2][std::size_t(samples / 2 - 1)]);
    EXPECT_TRUE(online->Terminal()->WholeText().contains(
        QString::fromLatin1(lastLine.substr(0, lastLine.size() - 2).c_str())));
    // A key typed into it goes to the charger.
    charger.ClearReceived();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(online->Terminal(), &key);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return charger.ReceivedText().find('q') != std::string::npos; }, 3000));

    // The user places the dialogs on the offscreen screen of 800 by 600
    // (inside it: a place off the screen comes back on it) and moves the
    // Diagram area bar to the left.
    const QRect places[] = {QRect(10, 40, 0, 0), QRect(160, 40, 0, 0), QRect(310, 40, 0, 0),
                            QRect(460, 40, 0, 0), QRect(590, 40, 0, 0), QRect(360, 300, 420, 280)};
    std::vector<QRect> left;
    for (std::size_t i = 0; i < Dialogs().size(); ++i) {
        QWidget* d = Dialogs()[i];
        d->move(places[i].topLeft());
        if (!places[i].size().isEmpty())
            d->resize(places[i].size());
        left.push_back(d->geometry());
    }
    Window()->addToolBar(Qt::LeftToolBarArea, Layer().GetBar(ID_BAR_DIAGRAM));
    kv::ProcessMessages(150);
    kvtest::SaveDesktopShot(Window(), Dialogs(), "tessarin-e2e");

    // 4. Closing while the packs are live asks; No keeps the window but
    // notes which dialogs are shown, Yes closes.
    Ui().QueueAnswer(IDNO);
    Window()->close();
    kv::ProcessMessages(50);
    ASSERT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_NE(app->GetMainFrame(), nullptr);
    ASSERT_TRUE(Window()->isVisible());
    EXPECT_EQ(int(GetProfileInt("Pack3 Info", "Visible", -1)), 1);
    EXPECT_EQ(int(GetProfileInt("Online Info", "Visible", -1)), 1);
    charger.Send(charge.secondHalf);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return live[2]->GetRecordCount() == samples; }, 10000));
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(VoltagePixels(*DiagramOf(live[k])), halfway[k]) << "the curve grows as records arrive: " << k;
    const kvtest::Records liveValues1 = ValuesOf(*live[0]);
    Ui().QueueAnswer(IDYES);
    Close();
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 2);
    EXPECT_EQ(kvtest::ReadWholeFile(lad), charge.start + charge.firstHalf + charge.secondHalf)
        << "the recording holds what the charger sent";

    // Started again: the dialogs shown at the close come back after the
    // first tick where they were, the bar where it was left.
    Start();
    for (std::size_t i = 0; i < Dialogs().size(); ++i) {
        QWidget* d = Dialogs()[i];
        ASSERT_NE(d, nullptr) << i;
        EXPECT_TRUE(d->isVisible()) << i;
        EXPECT_EQ(d->geometry(), left[i]) << i;
    }
    EXPECT_EQ(Window()->toolBarArea(Layer().GetBar(ID_BAR_DIAGRAM)), Qt::LeftToolBarArea);

    // The recording replayed: the packs come back with the values the charge
    // had, the pack dialog follows; a replayed pack saved as a file.
    Ui().QueueFile(lad);
    Frame().ExecuteCommand(ID_DISCONNECT);
    Frame().ExecuteCommand(ID_READ_ONLINE_DATA);
    ASSERT_TRUE(Frame().GetLadSession().IsReplaying());
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !Frame().GetLadSession().IsReplaying(); }, 15000));
    CTessarinDoc* replayed = nullptr;
    for (CDocument* d : app->m_pDocManager->GetAllDocuments())
        if (auto* pack = dynamic_cast<CTessarinDoc*>(d); pack && pack->GetPackNumber() == 1)
            replayed = pack;
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(ValuesOf(*replayed), liveValues1);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            return int(Layer().GetPackDialog(0)->GetData().col[CAkkuDataClw::ColU])
                   == replayed->GetRecord(replayed->GetRecordCount() - 1)->GetValue(PackRecord::Voltage);
        },
        3000));
    Frame().MDIActivate(dynamic_cast<CMDIChildWnd*>(DiagramOf(replayed)->GetParentFrame()));
    const std::string saved = File("replayed.ak1");
    Ui().QueueFile(saved);
    Frame().ExecuteCommand(ID_FILE_SAVE_AS);
    CTessarinDoc loaded;
    loaded.m_bAutoDelete = false;
    ASSERT_TRUE(loaded.OnOpenDocument(saved));
    EXPECT_EQ(ValuesOf(loaded), liveValues1);
    Close();

    // Another layout revision: the bars as created, the dialogs still where they were.
    Start(CMainFrame::GetLayoutRevision() + 1);
    EXPECT_EQ(Window()->toolBarArea(Layer().GetBar(ID_BAR_DIAGRAM)), Qt::RightToolBarArea);
    ASSERT_NE(Layer().GetCursorDialog(), nullptr);
    EXPECT_EQ(Layer().GetCursorDialog()->geometry(), left[4]);
}

TEST_F(TessarinEndToEnd, AnAmpersandOfAFileNameIsShownAsItself)
{
    // A pack file whose name holds an ampersand: the File menu's recent
    // files, the Window menu's windows and the Save item name it as it is.
    const std::string pack = File("R&D.ak1");
    kvtest::WritePackFile(pack, 20);
    CMainFrame& frame = Start();
    Ui().QueueFile(pack);
    frame.ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    kv::ProcessMessages(50);

    auto startsOne = [](const QStringList& items, const QString& start) {
        return std::any_of(items.begin(), items.end(), [&](const QString& t) { return t.startsWith(start); });
    };
    const QStringList file = MenuTexts("File");
    EXPECT_TRUE(file.contains("&1 R&&D.ak1")) << file.join("|").toStdString();
    EXPECT_TRUE(file.contains("&Save R&&D.ak1\tCtrl+S")) << file.join("|").toStdString();
    const QStringList windows = MenuTexts("Window");
    EXPECT_TRUE(startsOne(windows, "&1 R&&D.ak1")) << windows.join("|").toStdString();
}

// A long session's Window menu: nine of the open windows with the letters 1
// to 9, the active one among them, and below them "Windows..." for all.
TEST_F(TessarinEndToEnd, TheWindowMenuNamesNineWindowsAndThenWindows)
{
    const std::string pack = File("many.ak1");
    kvtest::WritePackFile(pack, 20);
    CMainFrame& frame = Start();
    Ui().QueueFile(pack);
    frame.ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(frame.GetChildren().size(), 1u);
    for (int i = 1; i < 17; ++i)
        frame.ExecuteCommand(ID_WINDOW_NEW);
    ASSERT_EQ(frame.GetChildren().size(), 17u);
    const QString title = QString::fromStdString(app->m_pDocManager->GetAllDocuments().front()->GetTitle());

    const QStringList menu = MenuTexts("Window");
    const qsizetype first = menu.indexOf(QRegularExpression("&1 .*"));
    ASSERT_GE(first, 1) << menu.join("|").toStdString();
    EXPECT_TRUE(menu[first - 1].isEmpty()) << "a separator above the windows";
    QStringList expected;
    for (int i = 1; i <= 8; ++i)
        expected << QStringLiteral("&%1 %2:%1").arg(i).arg(title);
    // The active window, the newest, in the ninth place.
    expected << QStringLiteral("&9 %1:17").arg(title) << QStringLiteral("&Windows...");
    EXPECT_EQ(menu.mid(first), expected) << menu.join("|").toStdString();
    // Each letter names one item: W opens the Windows dialog at once.
    for (QChar letter : QStringLiteral("123456789W")) {
        const QString key = QStringLiteral("&") + letter;
        EXPECT_EQ(std::count_if(menu.begin(), menu.end(), [&](const QString& t) { return t.contains(key); }), 1)
            << key.toStdString();
    }
}

// Two windows of one pack are told apart by their number, in their title
// bars and in the Window menu, while the pack's own title changes; the last
// one left carries the pack's title alone again.
TEST_F(TessarinEndToEnd, WindowsOfOnePackAreNumbered)
{
    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    WriteProfileString("CommPort", "CommPort", charger.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    const kvtest::Charge charge = kvtest::MakeCharge(6, 2);
    charger.Send(charge.start + charge.firstHalf);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackDocSlotTable[1] && PackDocSlotTable[1]->GetRecordCount() == 3; },
                                         10000));
    CTessarinDoc* pack2 = PackDocSlotTable[1];
    Frame().MDIActivate(dynamic_cast<CMDIChildWnd*>(DiagramOf(pack2)->GetParentFrame()));
    frame.ExecuteCommand(ID_WINDOW_NEW);
    frame.ExecuteCommand(ID_NEW_LIST_WINDOW);
    std::vector<QMdiSubWindow*> windows;
    for (CView* view : pack2->GetViews())
        windows.push_back(qobject_cast<QMdiSubWindow*>(view->GetParentFrame()->GetWidget()));
    ASSERT_EQ(windows.size(), 3u);

    // The titles one a line, for a readable report.
    auto titles = [&] {
        QStringList t;
        for (QMdiSubWindow* w : windows)
            t << (w ? w->windowTitle() : QString());
        return t.join('\n').toStdString();
    };
    auto numbered = [](const QString& title, int count) {
        QStringList t;
        for (int i = 1; i <= count; ++i)
            t << QStringLiteral("%1:%2").arg(title).arg(i);
        return t.join('\n').toStdString();
    };
    const QString title = QString::fromStdString(pack2->GetTitle());
    EXPECT_EQ(titles(), numbered(title, 3));
    const QStringList menu = MenuTexts("Window");
    for (const QString& t : QString::fromStdString(titles()).split('\n'))
        EXPECT_EQ(menu.filter(t).size(), 1) << t.toStdString() << " in " << menu.join("|").toStdString();

    // The charge ends: the pack's title changes, the numbers stay.
    charger.Send(charge.secondHalf + charge.end);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return pack2->GetTitle() != title.toStdString(); }, 10000));
    const QString ended = QString::fromStdString(pack2->GetTitle());
    EXPECT_EQ(titles(), numbered(ended, 3));

    // Closed down to one (the handling behind a window's close box).
    std::vector<CFrameWnd*> frames;
    for (CView* view : pack2->GetViews())
        frames.push_back(view->GetParentFrame());
    frames[0]->OnClose();
    windows.erase(windows.begin());
    EXPECT_EQ(titles(), numbered(ended, 2));
    frames[2]->OnClose();
    windows.pop_back();
    EXPECT_EQ(titles(), ended.toStdString());
    kvtest::SaveDesktopShot(Window(), {}, "one-pack-numbered");
}

// A recording whose file is removed, or whose disk fills, while the charger
// sends: Tessarin says once that the recording stopped, and why, and the
// title names the file no more; the charge goes on being received.
TEST_F(TessarinEndToEnd, ARecordingWhoseFileGoesOrWhoseDiskFillsStopsAndTheTitleSaysSo)
{
    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    WriteProfileString("CommPort", "CommPort", charger.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    const kvtest::Charge charge = kvtest::MakeCharge(6, 1);
    struct Case {
        const char* what;
        bool fillDisk;
        const char* reason;
    } cases[] = {{"the file removed", false, "was removed"}, {"the disk full", true, "could not be written"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lad = File(c.fillDisk ? "full.lad" : "removed.lad");
        const QString file = QString::fromStdString(lad);
        Ui().Clear();
        Ui().QueueFile(lad);
        frame.ExecuteCommand(ID_START_RECORDING);
        ASSERT_EQ(frame.GetWindowText(), QFileInfo(file).fileName().toStdString() + " - Tessarin");
        const std::string first = charge.start + charge.firstHalf;
        ASSERT_TRUE(charger.Send(first));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return kvtest::FileBytes(file) == first.c_str(); }, 10000));
        CTessarinDoc* pack = PackDocSlotTable[0];
        ASSERT_NE(pack, nullptr);

        std::optional<kvtest::FileSizeLimit> full;
        if (c.fillDisk) {
            full.emplace(first.size() + 10);
        } else {
            ASSERT_TRUE(QFile::remove(file));
        }
        ASSERT_TRUE(charger.Send(charge.secondHalf));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Ui().CountOf(Kind::MessageBox) > 0; }, 10000));
        full.reset();
        const std::string text = Ui().EventsOf(Kind::MessageBox)[0].text;
        EXPECT_EQ(text.rfind("The recording of the online data has stopped: " + lad + " " + c.reason, 0), 0u) << text;
        EXPECT_EQ(frame.GetWindowText(), "Tessarin");
        EXPECT_TRUE(RecordingFilePath.empty());

        ASSERT_TRUE(charger.Send(charge.end));
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return PackDocSlotTable[0] == nullptr; }, 10000))
            << "the charge goes on to its end";
        EXPECT_EQ(pack->GetRecordCount(), 6);
        EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 1) << "said once";
        frame.ExecuteCommand(ID_CLOSE_RECORDING);
    }
}

// A profile the user made read-only (the file, or its folder) is not
// replaced: the session's settings stay in effect, and the user is told
// once that they could not be kept, and where.
TEST_F(TessarinEndToEnd, ASessionWhoseProfileCannotBeWrittenSaysSoOnce)
{
    const std::string path = kv::Profile::Current().FilePath();
    const QString folder = QFileInfo(QString::fromStdString(path)).path();
    const auto read = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto enter = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    struct Case {
        const char* what;
        QString readOnly;
        QFileDevice::Permissions permissions;
    };
    for (const Case& c : {Case{"a read-only file", QString::fromStdString(path), read},
                          Case{"a read-only folder", folder, read | enter}}) {
        SCOPED_TRACE(c.what);
        Ui().Clear();
        WriteProfileString("Window size", "Rect", "0010 0020 0610 0420");
        const std::string before = kvtest::ReadWholeFile(path);
        ASSERT_FALSE(before.empty());
        QFile::setPermissions(c.readOnly, c.permissions);

        Start();
        Window()->setGeometry(30, 40, 500, 350);
        Frame().ExecuteCommand(ID_PACK_INFO_TIME_SEC);
        Close();
        const auto boxes = Ui().EventsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << "told once";
        EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("cannot be saved"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(kvtest::ReadWholeFile(path), before) << "the file is as the user left it";
        EXPECT_EQ(GetProfileString("Window size", "Rect"), "0030 0040 0530 0390") << "kept while the program runs";

        QFile::setPermissions(c.readOnly, c.permissions | QFileDevice::WriteOwner);
        kv::Profile::Current().SetRegistryKey(root, "Tessarin");
    }
}

// A balancer records into pack 1; it stops, and a charger that is already
// charging (no "Akku_dran", no header, its ticks far beyond the balancer's)
// comes up on the same by-id name; the user presses Connect. The status bar
// names the charger; the balancer's pack keeps its records and capacity, and
// its export holds them alone; the charger's records make a pack window of
// their own, whose values the pack dialog shows.
TEST_F(TessarinEndToEnd, AChargerOnTheBalancersCableGetsAPackWindowOfItsOwn)
{
    const std::string cable = File("usb-Korvath_Cable-if00-port0");
    auto balancer = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(balancer->IsValid());
    std::filesystem::create_symlink(balancer->SlavePath(), cable);
    WriteProfileString("CommPort", "CommPort", cable);
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    Window()->resize(1100, 760);
    ASSERT_TRUE(frame.IsPortOpen());
    frame.ExecuteCommand(ID_INFO_PACK1);
    CAkkuInfoDlg* packDialog = Layer().GetPackDialog(0);
    ASSERT_NE(packDialog, nullptr);
    auto detected = [&] {
        frame.UpdateStatusPanes();
        return Layer().GetStatusBar()->GetPaneText(ID_STATUS_DETECTED_DEVICE);
    };

    std::string balancerLines = kvsim::BalancerBanner(14);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 30, 14, 211))
        balancerLines += kvsim::BalancerLines(s);
    balancer->Send(balancerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackDocSlotTable[0] && PackDocSlotTable[0]->GetRecordCount() == 30; }, 10000));
    CTessarinDoc* balancerPack = PackDocSlotTable[0];
    EXPECT_NE(detected().find("Terrune 14"), std::string::npos) << detected();
    const kvtest::Records balancerValues = ValuesOf(*balancerPack);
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

    EXPECT_EQ(ValuesOf(*balancerPack), balancerValues);
    EXPECT_EQ(balancerPack->GetRecord(29)->GetRow().col[CAkkuDataClw::ColC], balancerRow.col[CAkkuDataClw::ColC]);
    EXPECT_TRUE(balancerPack->IsFinished());
    ASSERT_NE(DiagramOf(chargerPack), nullptr);
    EXPECT_EQ(chargerPack->GetRecord(0)->GetValue(PackRecord::Ticks), 19981);
    // The pack dialog follows the charger's pack.
    const CAkkuDataClw& last = chargerPack->GetRecord(19)->GetRow();
    EXPECT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            return packDialog->GetData().col[CAkkuDataClw::ColTicks] == 20000 &&
                   packDialog->GetData().col[CAkkuDataClw::ColC] == last.col[CAkkuDataClw::ColC];
        },
        3000))
        << packDialog->GetData().col[CAkkuDataClw::ColC] << " != " << last.col[CAkkuDataClw::ColC];
    kvtest::SaveDesktopShot(Window(), {packDialog}, "tessarin-device-swap");

    Frame().MDIActivate(dynamic_cast<CMDIChildWnd*>(DiagramOf(balancerPack)->GetParentFrame()));
    const std::string exported = File("balancer.csv");
    Ui().QueueFile(exported, 1);
    Frame().ExecuteCommand(ID_FILE_EXPORT_PACK);
    const QStringList lines =
        QString::fromStdString(kvtest::ReadWholeFile(exported)).split("\r\n", Qt::SkipEmptyParts);
    const auto records = std::count_if(lines.begin(), lines.end(),
                                       [](const QString& l) { return l.size() > 1 && l[0] == '"' && l[1].isDigit(); });
    EXPECT_EQ(records, 30) << "one line per record of the balancer";
}

// The pack dialog shows its row: the time, the values, capacity and energy.
bool Shown(CAkkuInfoDlg& dialog)
{
    for (int row = 0; row < 6; ++row)
        if (dialog.Value(row)->GetText().toStdString()
            != InfoDlgText::PackValue(row, dialog.GetData(), PackInfoTimeSecSetting.GetValue() != 0))
            return false;
    return true;
}

// A charger that told who it is at the connect charges output 1; its
// balancer lead is pulled for a minute (the pack dialog looking on) and
// plugged in again, and its line later carries 14 cell places. One charge:
// one pack window, from its first record, whose capacity the pack dialog
// shows for all of it; the status bar names the charger all along, and the
// charger is asked who it is only at the connect.
TEST_F(TessarinEndToEnd, AChargeWhoseCellsComeAndGoStaysOnePackWindow)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    device.SetResponder([](unsigned char c) {
        return c == 'S' ? kvsim::ChargerIdentification("7.30-6", "2.10") : std::string();
    });
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    Window()->resize(1100, 760);
    ASSERT_TRUE(frame.IsPortOpen());
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame.GetDeviceIdent().GetModelText() == "zelm 7.30-6"; }, 5000));
    frame.ExecuteCommand(ID_INFO_PACK1);
    CAkkuInfoDlg* packDialog = Layer().GetPackDialog(0);
    ASSERT_NE(packDialog, nullptr);
    auto detected = [&] {
        frame.UpdateStatusPanes();
        return Layer().GetStatusBar()->GetPaneText(ID_STATUS_DETECTED_DEVICE);
    };

    const std::vector<std::string> lines = kvtest::ChargeWithCellsComingAndGoing();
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
    EXPECT_EQ(pack->GetRecord(10)->GetCellCount(), 0);
    EXPECT_EQ(pack->GetRecord(30)->GetCellCount(), 14);
    // Thirty seconds of at least 1.5 A, in the pack and in its dialog.
    const double capacity = pack->GetRecord(30)->GetRow().col[CAkkuDataClw::ColC];
    EXPECT_GT(capacity, 30 * 1500 / 3600.0);
    EXPECT_TRUE(kv::ProcessMessagesUntil(
        [&] { return packDialog->GetData().col[CAkkuDataClw::ColC] == capacity && Shown(*packDialog); }, 3000))
        << packDialog->GetData().col[CAkkuDataClw::ColC] << " != " << capacity;
    EXPECT_NE(detected().find("zelm 7.30-6"), std::string::npos) << detected();
    ASSERT_TRUE(device.WaitForWritten());
    EXPECT_EQ(device.ReceivedText(), "S") << "asked at the connect only";
    kvtest::SaveDesktopShot(Window(), {packDialog}, "tessarin-cells-come-and-go");
}

// The adapter stays plugged in, so the port never closes: at the far end of
// its cable the balancer that records into pack 1 is unplugged and a charger
// already mid-charge plugged in, sending on its three outputs (7 cells on
// output 1) without status or header lines and telling who it is only when
// asked. The balancer's pack ends with its own records and capacity; the
// charger's records open pack windows of their own, the pack dialog follows
// the charger's pack, and the status bar names the charger. The charger's
// answer names it and goes into no pack.
TEST_F(TessarinEndToEnd, AChargerPluggedInAtTheFarEndOfTheAdapterGetsPackWindowsOfItsOwn)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    WriteProfileString("CommPort", "CommPort", device.SlavePath());
    WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    CMainFrame& frame = Start();
    Window()->resize(1100, 760);
    ASSERT_TRUE(frame.IsPortOpen());
    frame.ExecuteCommand(ID_INFO_PACK1);
    CAkkuInfoDlg* packDialog = Layer().GetPackDialog(0);
    ASSERT_NE(packDialog, nullptr);
    auto detected = [&] {
        frame.UpdateStatusPanes();
        return Layer().GetStatusBar()->GetPaneText(ID_STATUS_DETECTED_DEVICE);
    };
    EXPECT_EQ(device.WaitForBytes(1, 5000), "S");

    std::string balancerLines = kvsim::BalancerBanner(14);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 60, 14, 1))
        balancerLines += kvsim::BalancerLines(s);
    device.Send(balancerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackDocSlotTable[0] && PackDocSlotTable[0]->GetRecordCount() == 60; }, 10000));
    CTessarinDoc* balancerPack = PackDocSlotTable[0];
    EXPECT_NE(detected().find("Terrune 14"), std::string::npos) << detected();
    const kvtest::Records balancerValues = ValuesOf(*balancerPack);
    const CAkkuDataClw balancerRow = balancerPack->GetRecord(59)->GetRow();

    device.ClearReceived();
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
            return frame.GetDeviceIdent().GetModelText() == "zelm 7.30-6";
        },
        10000))
        << "the balancer's pack holds " << balancerPack->GetRecordCount();
    CTessarinDoc* chargerPack = PackDocSlotTable[0];
    ASSERT_NE(chargerPack, balancerPack);
    EXPECT_NE(detected().find("zelm 7.30-6"), std::string::npos) << detected();
    EXPECT_EQ(detected().find("Terrune"), std::string::npos) << detected();
    ASSERT_TRUE(device.WaitForWritten());
    EXPECT_EQ(device.ReceivedText(), "S") << "the device that sends is asked who it is, once";

    // The balancer's pack as it was, ended.
    EXPECT_EQ(ValuesOf(*balancerPack), balancerValues);
    EXPECT_EQ(balancerPack->GetRecord(59)->GetRow().col[CAkkuDataClw::ColC], balancerRow.col[CAkkuDataClw::ColC]);
    EXPECT_EQ(balancerPack->GetRecord(59)->GetRow().col[CAkkuDataClw::ColE], balancerRow.col[CAkkuDataClw::ColE]);
    EXPECT_TRUE(balancerPack->IsFinished());
    EXPECT_NE(balancerPack->GetTitle().find("[Offline]"), std::string::npos) << balancerPack->GetTitle();
    // The charger's own packs, each from its first record, none touched by
    // its answer.
    for (int n = 1; n <= 3; ++n) {
        CTessarinDoc* doc = PackDocSlotTable[n - 1];
        ASSERT_NE(DiagramOf(doc), nullptr) << n;
        EXPECT_EQ(doc->GetRecord(0)->GetValue(PackRecord::Ticks), 5000) << n;
        EXPECT_EQ(doc->GetRecord(29)->GetValue(PackRecord::Ticks), 5029) << n;
        EXPECT_FALSE(doc->IsFinished()) << n;
        char header[260] = {};
        doc->GetHeader()->GetText(header, 1);
        EXPECT_EQ(std::string(header).find("zelm"), std::string::npos) << header;
    }
    EXPECT_EQ(chargerPack->GetRecord(29)->GetCellCount(), 7);
    // The pack dialog follows the charger's pack.
    const CAkkuDataClw& last = chargerPack->GetRecord(29)->GetRow();
    EXPECT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            return packDialog->GetData().col[CAkkuDataClw::ColTicks] == 5029 &&
                   packDialog->GetData().col[CAkkuDataClw::ColC] == last.col[CAkkuDataClw::ColC] && Shown(*packDialog);
        },
        3000))
        << packDialog->GetData().col[CAkkuDataClw::ColC] << " != " << last.col[CAkkuDataClw::ColC];
    kvtest::SaveDesktopShot(Window(), {packDialog}, "tessarin-far-end-swap");
}

} // namespace
