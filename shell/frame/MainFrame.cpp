#include "MainFrame.h"
#include "FramePlacement.h"
#include "OnlineDoc.h"
#include "ApplicationLooks.h"
#include "DeviceIdent.h"
#include "DeviceSelDlg.h"
#include "DeviceList.h"
#include "DeviceBase.h"
#include "DocumentFactories.h"
#include "DockPaneFactory.h"
#include "VantorSheet.h"
#include "FirmwareDialogOwner.h"
#include "AkkuInfoWnd.h"
#include "CellInfoWnd.h"
#include "CrsInfoWnd.h"
#include "InfoPanes.h"
#include "OutputWnd.h"
#include "PackGlobals.h"
#include "FrameAccelerators.h"
#include "PaneDocking.h"
#include "PanePictures.h"
#include "Bitmaps.h"
#include "Profile.h"
#include "RibbonBarWidget.h"
#include "SerComm.h"
#include "Settings.h"
#include "ScreenFit.h"
#include "ScreenKeeper.h"
#include "ShellCommandIds.h"
#include "StatusBarPanes.h"
#include "SystemMemory.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "UiServices.h"
#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

int layoutRevision = 0;
// The look of a frame made without the application object (tests).
int lookWithoutApp = 0;

int& CurrentLook()
{
    CTessarinApp* app = TheTessarinApp();
    return app ? app->CurrentApplicationLook : lookWithoutApp;
}

const char* const Workspace = "Workspace";

// Whether a floating pane the layout kept at `place` stands at `now` as the
// layout put it: there, or pulled onto a screen by the window library.
bool LaidOutAt(const QRect& place, const QRect& now)
{
    if (place == now)
        return true;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](QScreen* s) {
        return kv::FitIntoArea(place, s->geometry()) == now || kv::FitIntoArea(place, s->availableGeometry()) == now;
    });
}

// Gives a new document window most of the area. The area has its size only
// once the frame shows: a window opened before (a file named at start) is
// placed when the area shows, not made as small as the hidden area.
class NewWindowPlacement : public QObject {
public:
    explicit NewWindowPlacement(QMdiArea* area) : QObject(area), area_(area), viewport_(area->viewport())
    {
        area->installEventFilter(this);
        viewport_->installEventFilter(this);
        QObject::connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && area_->isVisible())
                Place(sub);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared by address: the area may be half destroyed when its viewport goes.
        if (watched == viewport_) {
            if (event->type() == QEvent::Resize && settling_)
                for (QMdiSubWindow* sub : area_->subWindowList())
                    if (sub->property("kvPlacedRect").toRect() == sub->geometry())
                        Fit(sub);
            return false;
        }
        if (watched == area_ && event->type() == QEvent::Show) {
            // The panes and bars find their places after the frame shows and
            // the area changes its size with them: windows placed meanwhile
            // follow it, unless the user has moved them.
            settling_ = true;
            QTimer::singleShot(SettleMs, this, [this] { settling_ = false; });
            for (QMdiSubWindow* sub : area_->subWindowList())
                Place(sub);
        }
        return false;
    }

private:
    static constexpr int SettleMs = 1500;

    void Place(QMdiSubWindow* sub)
    {
        if (sub->property("kvPlaced").toBool())
            return;
        sub->setProperty("kvPlaced", true);
        sub->setProperty("kvOwnSize", sub->size());
        Fit(sub);
        if (settling_)
            sub->setProperty("kvPlacedRect", sub->geometry());
    }

    void Fit(QMdiSubWindow* sub)
    {
        if (sub->isMinimized() || sub->isMaximized())
            return;
        const QSize room = area_->viewport()->size();
        const QSize own = sub->property("kvOwnSize").toSize();
        const QSize size(std::min(room.width(), std::max(own.width(), room.width() * 3 / 4)),
                         std::min(room.height(), std::max(own.height(), room.height() * 3 / 4)));
        // Where the area placed it, as far as it fits.
        const QPoint at(std::clamp(sub->x(), 0, room.width() - size.width()),
                        std::clamp(sub->y(), 0, room.height() - size.height()));
        sub->setGeometry(QRect(at, size));
        if (sub->property("kvPlacedRect").isValid())
            sub->setProperty("kvPlacedRect", sub->geometry());
    }

    QMdiArea* area_;
    QObject* viewport_;
    bool settling_ = false;
};

} // namespace

void CPersistentMDIFrameWnd::SetLayoutRevision(int revision)
{
    layoutRevision = revision;
}

int CPersistentMDIFrameWnd::GetLayoutRevision()
{
    return layoutRevision;
}

// What the engine asks of the frame: its echoes go to the output pane, its
// broadcasts to the views of the firmware container documents, and it asks
// which windows are open.
class CMainFrame::EngineHost : public CEngineHost {
public:
    explicit EngineHost(CMainFrame& frame) : frame_(frame) {}

    void EchoAdminText(const std::string& text) override
    {
        if (!AdminMode)
            return;
        if (TerminalModeSetting.GetValue())
            frame_.EchoTerminal(text);
        else
            frame_.EchoList(text);
    }
    // Both tabs show what the device sends, whatever the terminal mode: each
    // says there that a line was dropped.
    void EchoTerminalNote(const std::string& text, bool afterLoneCr) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->EchoTerminalNote(text, afterLoneCr);
        else if (COutputWnd* pane = frame_.GetOutputPane())
            pane->AppendTerminalNote(text, afterLoneCr);
    }
    void EchoListNote(const std::string& text) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->EchoListNote(text);
        else if (COutputWnd* pane = frame_.GetOutputPane())
            pane->AddListNote(text);
    }
    void EchoText(const std::string& text) override { frame_.EchoTerminal(text); }
    void EchoTerminal(const std::string& text) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->EchoTerminal(text);
        else if (COutputWnd* pane = frame_.GetOutputPane())
            pane->AppendTerminal(text);
    }
    void EchoList(const std::string& text) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->EchoList(text);
        else if (COutputWnd* pane = frame_.GetOutputPane())
            pane->AddListLine(text);
    }
    // Tessarin's pack dialogs (Corvane toggles its panes with other commands).
    void ShowPackInfo(int index) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->ShowPackInfo(index);
    }
    void BroadcastToDocuments(UINT message, LPARAM lParam) override { frame_.BroadcastToContainers(message, lParam); }
    bool IsParameterDocumentOpen() override { return OpenVantorParameterDocument != nullptr; }
    bool IsPropertiesSheetOpen() override { return frame_.IsVantorSheetOpen(); }
    bool IsEchoOn() override { return frame_.GetOutputPane() && frame_.GetOutputPane()->IsEchoOn(); }

    // The firmware dialog's displays (nothing while the dialog does not exist).
    void OnUpdateAnimate(int flag) override { Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateAnimate(flag); }); }
    void OnUpdateFinished() override { Owner([](CFirmwareDialogOwner& o) { o.OnUpdateFinished(); }); }
    void OnUpdateTotalCounts(int pages, int lines, int bytes) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateTotalCounts(pages, lines, bytes); });
    }
    void OnUpdateSentCounts(int pages, int lines, int bytes) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateSentCounts(pages, lines, bytes); });
    }
    void OnUpdateLanguage(const std::string& text) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateLanguage(text); });
    }
    void OnUpdateStatus(const std::string& text) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateStatus(text); });
    }
    void OnUpdateInfoText(const std::string& text, int from, int to) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateInfoText(text, from, to); });
    }
    void OnUpdateListTitle(const std::string& text) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateListTitle(text); });
    }
    void OnUpdateCountdown(long seconds, bool closing) override
    {
        Owner([&](CFirmwareDialogOwner& o) { o.OnUpdateCountdown(seconds, closing); });
    }

private:
    template <class F>
    void Owner(F f)
    {
        if (CFirmwareDialogOwner* owner = frame_.GetFirmwareDialogOwner())
            f(*owner);
    }
    CMainFrame& frame_;
};

// What the frame sees of every key and mouse message before the window it is for.
class CMainFrame::PreTranslate : public QObject {
public:
    explicit PreTranslate(CMainFrame& frame) : frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return Accelerator(watched, static_cast<QKeyEvent*>(event));
        // With the Windows 7 look, a double click on the application button
        // counts as a press, so the application menu is open afterwards
        // instead of being closed again by the double click (the first press
        // already opened it).
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        CRibbonBarWidget* ribbon = frame_.GetRibbonWidget();
        if (mouse->button() != Qt::LeftButton || !ribbon || frame_.GetApplicationLook() != ID_APP_LOOK_WINDOWS_7)
            return false;
        QWidget* button = ribbon->GetFileButton();
        if (!button || !button->isVisible()
            || !QRect(button->mapToGlobal(QPoint()), button->size()).contains(mouse->globalPosition().toPoint()))
            return false;
        // Once the window it went to is done with the second press.
        QPointer<CRibbonBarWidget> target = ribbon;
        QTimer::singleShot(0, ribbon, [target] {
            if (target && !QApplication::activePopupWidget())
                target->PopupFileMenu();
        });
        return true;
    }

private:
    // Qt hands the accelerators only to an active window. A window that goes
    // before the window manager has shown it (the device selection that
    // confirms the stored kind at start) can leave the program without one,
    // though the frame is in front and gets the keys; until a click the keys
    // arrive as plain presses, and the frame's accelerators are taken here.
    bool Accelerator(QObject* watched, QKeyEvent* key)
    {
        if (QApplication::activeWindow() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != frame_.GetWidget())
            return false;
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (const kv::shell::FrameAccelerator& a : kv::shell::FrameAccelerators()) {
            if (a.key.matches(pressed) != QKeySequence::ExactMatch)
                continue;
            frame_.RunAccelerator(a.id);
            return true;
        }
        return false;
    }

    CMainFrame& frame_;
};

// Closing the window and dropping files reach the frame through its widget.
class CMainFrame::WidgetEvents : public QObject {
public:
    explicit WidgetEvents(CMainFrame& frame) : frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            // The frame decides and destroys the window itself, after the event.
            event->ignore();
            frame_.PostMessage(WM_CLOSE);
            return true;
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths;
            for (const QUrl& url : e->mimeData()->urls())
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
            e->acceptProposedAction();
            frame_.OnDropFiles(paths);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& frame_;
};

CMainFrame::CMainFrame()
    : engineHost_(std::make_unique<EngineHost>(*this)), firmware_(std::make_unique<CMainFirmUpd>(*this))
{
    SetEngineHost(engineHost_.get());
    title_ = AppName();
    CurrentLook() = int(GetProfileInt(Workspace, "ApplicationLook", ID_APP_LOOK_OFFICE_BLUE));
    RegisterCommands();
    RegisterCommandTable();
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        OnClose();
        return 0;
    });
    OnMessage(WM_SELECT_DEVICE, [this](WPARAM w, LPARAM l) { return OnSelectDevice(w, l); });
    // The firmware dialog's messages reach the update only while the dialog exists.
    OnMessage(WM_FIRMWARE_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        if (IsFirmwareDialogShown())
            firmware_->Cancel();
        return 0;
    });
    OnMessage(WM_FIRMWARE_PROCEED, [this](WPARAM w, LPARAM) -> LRESULT {
        if (IsFirmwareDialogShown())
            firmware_->OnProceed(w);
        return 0;
    });
}

CMainFrame::~CMainFrame()
{
    vantorSheet_.reset();
    if (GetWidget())
        DestroyWindow();
    SetEngineHost(nullptr);
}

void CMainFrame::RegisterCommands()
{
    OnCommandId(ID_APP_EXIT, [this] { PostMessage(WM_CLOSE); });
}

std::string CMainFrame::Text(UINT id) const
{
    return kv::LoadString(id);
}

BOOL CMainFrame::LoadFrame()
{
    if (created_)
        return TRUE;
    return OnCreate() == 0 ? TRUE : FALSE;
}

int CMainFrame::OnCreate()
{
    // 1. The window: a main window with the MDI area as its centre.
    CreateWidgets(AfxGetApp() ? AfxGetApp()->m_pszAppName : kv::CurrentProgram().ProgramName());
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window)
        return -1;
    window->resize(1024, 768);
    events_ = new WidgetEvents(*this);
    events_->setParent(window);
    window->installEventFilter(events_);
    window->setAcceptDrops(true);

    firmwareDialog_ = std::make_unique<CFirmwareDialogOwner>(this, window);
    // 2. The engine: device notifications and timer 1 at 100 ms; the first
    // tick sets the configured interval and connects.
    if (Start(this, 100) != 0)
        return -1;

    // A program without ribbon and panes: its layer builds bars, status bar
    // and menus, and the documents stay windows of their own.
    if (!kv::CurrentProgram().HasRibbonAndPanes())
        layer_ = CreateFrameLayer(*this);

    if (!layer_) {
        // 3. The stored look.
        OnApplicationLook(UINT(CurrentLook()));

        // 4. Tabbed documents as the setting stood at this start.
        tabbedMdi_ = GetMdiTabs().GetValue() != 0;
        ApplyTabbedMdi();
    }
    // A new document window takes most of the area, as a new MDI window
    // does, instead of its contents' smallest size.
    if (QMdiArea* area = GetMdiArea())
        new NewWindowPlacement(area);

    if (layer_) {
        if (!layer_->Create())
            return -1;
        UpdateStatusPanes();
    } else if (!CreateRibbonAndPanes(window)) {
        return -1;
    }
    // Export dialogs start in the online-data folder of the selected device kind.
    OnlineDataFolderHook = [this] { return GetLadFolder(-1); };
    // An online-data document opened by its template is replayed here.
    OnlineReplayStarter = [this](const std::string& path) { return OpenLadPlayback(path); };
    created_ = true;
    OnUpdateFrameTitle(TRUE);
    return 0;
}

bool CMainFrame::CreateRibbonAndPanes(QMainWindow* window)
{
    // 5. The ribbon.
    BuildRibbon();
    CRibbonBarWidget::Host host;
    host.runCommand = [this](UINT id) { PostMessage(WM_COMMAND, id); };
    host.updateCommand = [this](CCmdUI& ui) { UpdateCommandUI(ui); };
    host.recentFiles = [] {
        std::vector<std::string> files;
        if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList)
            for (int i = 0; i < app->m_pRecentFileList->GetCount(); ++i)
                files.push_back((*app->m_pRecentFileList)[i]);
        return files;
    };
    ribbonWidget_ = new CRibbonBarWidget(ribbon_, host, window);
    ribbonWidget_->SetLookColor(ApplicationLookRibbonColor(GetApplicationLook()));
    window->setMenuWidget(ribbonWidget_);
    auto* preTranslate = new PreTranslate(*this);
    preTranslate->setParent(window);
    qApp->installEventFilter(preTranslate);

    // The accelerators: a key runs its command where a menu item would, and
    // only while the command is enabled (the replay has no ribbon element at all).
    for (const kv::shell::FrameAccelerator& a : kv::shell::FrameAccelerators()) {
        auto* shortcut = new QShortcut(a.key, window);
        shortcut->setContext(Qt::ApplicationShortcut);
        const UINT id = a.id;
        QObject::connect(shortcut, &QShortcut::activated, window, [this, id] { RunAccelerator(id); });
    }

    // F6 and Shift+F6 take the keyboard round the active document window and
    // the shown panes, from wherever it is in the frame or a floating pane.
    for (const bool forward : {true, false}) {
        auto* shortcut = new QShortcut(forward ? QKeySequence(Qt::Key_F6) : QKeySequence(Qt::SHIFT | Qt::Key_F6), window);
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [this, forward] { OnNextPane(forward); });
    }

    // 6. The status bar.
    CreateStatusBar();
    if (!statusBar_)
        return false;

    // 7. Docking: panes may dock on every side, tab together and float;
    // guides show where a dragged pane goes, and panes collapse to their side.
    // The layout changes at once, not animated: the preview of a drop is read
    // off the layout, which must stand where it will stay.
    window->setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    docking_ = new CPaneDocking(window);

    // 8. The panes, then the layout the user left.
    if (!CreateDockingWindows())
        return false;
    LoadWorkspace();
    return true;
}

void CMainFrame::RunAccelerator(UINT id)
{
    CCmdUI ui(id);
    UpdateCommandUI(ui);
    if (ui.m_enabled)
        PostMessage(WM_COMMAND, id);
}

void CMainFrame::ApplyTabbedMdi()
{
    QMdiArea* area = GetMdiArea();
    if (!area)
        return;
    if (tabbedMdi_) {
        area->setViewMode(QMdiArea::TabbedView);
        area->setTabsClosable(true);
        area->setTabsMovable(true);
        area->setDocumentMode(true);
    } else {
        area->setViewMode(QMdiArea::SubWindowView);
    }
}

void CMainFrame::CreateStatusBar()
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    statusBar_ = new CFrameStatusBar(window);
    window->setStatusBar(statusBar_);
    statusTimer_ = new QTimer(window);
    QObject::connect(statusTimer_, &QTimer::timeout, statusTimer_, [this] { UpdateStatusPanes(); });
    statusTimer_->start(1000);
    UpdateStatusPanes();
}

bool CMainFrame::CreateDockingWindows()
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window)
        return false;
    QDockWidget* firstLeft = nullptr;
    for (const DockPaneSpec& spec : DockPaneTable()) {
        QWidget* content = CreateDockPaneContent(spec, *this);
        if (!content)
            return false;
        // The panes are dock widgets of their own; plain contents get one.
        auto* dock = qobject_cast<QDockWidget*>(content);
        if (!dock) {
            dock = new QDockWidget(window);
            content->setMinimumSize(QSize(std::min(spec.size.width(), 120), std::min(spec.size.height(), 80)));
            dock->setWidget(content);
        } else if (dock->parentWidget() != window) {
            dock->setParent(window);
        }
        dock->setWindowTitle(QString::fromStdString(spec.caption));
        dock->setObjectName(QString("Pane%1").arg(spec.id));
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                          | QDockWidget::DockWidgetFloatable);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        if (docking_)
            docking_->AddPane(dock);
        window->addDockWidget(spec.area, dock);
        // The panes of the left side share their place as tabs.
        if (spec.area == Qt::LeftDockWidgetArea) {
            if (firstLeft)
                window->tabifyDockWidget(firstLeft, dock);
            else
                firstLeft = dock;
        }
        dock->setVisible(spec.shownAtFirst);
        panes_[spec.id] = dock;
        // The engine and the diagrams feed the panes while they exist.
        if (auto* pack = dynamic_cast<CAkkuInfoWnd*>(dock))
            PackInfoPanes[spec.id - ID_PANE_PACK1] = pack;
        else if (auto* cells = dynamic_cast<CCellInfoWnd*>(dock))
            CellInfoPane = cells;
        else if (auto* cursor = dynamic_cast<CCrsInfoWnd*>(dock))
            CursorInfoPane = cursor;
        else if (auto* output = dynamic_cast<COutputWnd*>(dock))
            outputPane_ = output;
    }
    SetDockingWindowIcons();
    if (firstLeft)
        firstLeft->raise();
    window->resizeDocks({panes_[ID_PANE_PACK1], panes_[ID_PANE_CURSOR]}, {136, 136}, Qt::Horizontal);
    window->resizeDocks({panes_[ID_PANE_OUTPUT]}, {150}, Qt::Vertical);
    return true;
}

void CMainFrame::SetDockingWindowIcons()
{
    using namespace kv::resources;
    CTessarinApp* app = TheTessarinApp();
    const bool highColour = !app || app->highColourIcons;
    const std::pair<UINT, UINT> icons[] = {
        {ID_PANE_PACK1, IDI_PACK1_INFO_WND},     {ID_PANE_PACK2, IDI_PACK1_INFO_WND + 1},
        {ID_PANE_PACK3, IDI_PACK1_INFO_WND + 2}, {ID_PANE_CELL, IDI_CELL_INFO_WND},
        {ID_PANE_CURSOR, IDI_CURSOR_INFO_WND},   {ID_PANE_OUTPUT, highColour ? IDI_OUTPUT_WND_HC : IDI_OUTPUT_WND}};
    for (const auto& [paneId, iconId] : icons) {
        QPixmap picture;
        if (QDockWidget* pane = GetPane(paneId); pane && kv::LoadBitmap(iconId, picture))
            pane->setWindowIcon(QIcon(picture));
    }
}

QDockWidget* CMainFrame::GetPane(UINT paneId) const
{
    auto it = panes_.find(paneId);
    return it == panes_.end() ? nullptr : it->second;
}

std::vector<QWidget*> CMainFrame::PaneRing() const
{
    std::vector<QWidget*> ring;
    if (CMDIChildWnd* child = const_cast<CMainFrame*>(this)->MDIGetActive())
        if (QWidget* sub = child->GetWidget(); sub && sub->isVisible())
            ring.push_back(sub);
    // The panes a user sees (not those behind another's tab or collapsed to
    // their side), in their order on the screen: from the top, then from the left.
    std::vector<QWidget*> panes;
    for (const auto& [id, pane] : panes_)
        if (pane && pane->isVisible() && pane->widget() && pane->widget()->isVisible())
            panes.push_back(pane);
    std::stable_sort(panes.begin(), panes.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return std::make_pair(pa.y(), pa.x()) < std::make_pair(pb.y(), pb.x());
    });
    ring.insert(ring.end(), panes.begin(), panes.end());
    return ring;
}

void CMainFrame::OnNextPane(bool forward)
{
    QWidget* window = GetWidget();
    QWidget* active = QApplication::activeWindow();
    if (!window || !active)
        return;
    // Only from the frame and its floating panes.
    auto* floating = qobject_cast<QDockWidget*>(active);
    if (active != window && !(floating && floating->isFloating() && floating->parentWidget()
                              && floating->parentWidget()->window() == window))
        return;
    const std::vector<QWidget*> ring = PaneRing();
    if (ring.empty())
        return;
    QWidget* focus = QApplication::focusWidget();
    const auto holds = [focus](QWidget* w) { return focus && (focus == w || w->isAncestorOf(focus)); };
    const auto at = std::find_if(ring.begin(), ring.end(), holds);
    const std::size_t n = ring.size();
    std::size_t next = 0;
    if (at == ring.end())
        next = forward ? 0 : n - 1;
    else
        next = (std::size_t(at - ring.begin()) + (forward ? 1 : n - 1)) % n;
    QWidget* target = ring[next];
    if (target->window() != active) {
        target->window()->raise();
        target->window()->activateWindow();
    }
    // A document window gives the keyboard to the control it had last; a
    // pane to its active tab, or to the rows that scroll.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(target)) {
        QWidget* content = sub->widget();
        QWidget* last = content ? content->focusWidget() : nullptr;
        (last ? last : content ? content : target)->setFocus(Qt::ShortcutFocusReason);
    } else if (auto* output = dynamic_cast<COutputWnd*>(target)) {
        output->setFocus(Qt::ShortcutFocusReason); // it hands the keyboard to its active tab
    } else if (auto* pane = qobject_cast<QDockWidget*>(target); pane && pane->widget()) {
        pane->widget()->setFocus(Qt::ShortcutFocusReason);
    }
}

bool CMainFrame::IsPaneShown(UINT paneId) const
{
    QDockWidget* pane = GetPane(paneId);
    if (!pane)
        return false;
    return docking_ ? docking_->IsPaneShown(pane) : !pane->isHidden();
}

kv::KeptPlace& CMainFrame::KeptOf(QWidget* window)
{
    auto* pane = qobject_cast<QDockWidget*>(window);
    std::unique_ptr<kv::KeptPlace>& kept = pane ? paneKept_[pane] : frameKept_;
    if (!kept) {
        kept = std::make_unique<kv::KeptPlace>();
        kept->Shown(*window);
    }
    return *kept;
}

void CMainFrame::SaveWorkspace()
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window || !created_)
        return;
    kv::Profile::Batch batch;
    const QByteArray state = window->saveState(GetLayoutRevision());
    QByteArray geometry = window->saveGeometry();
    if (const std::optional<QRect> kept = KeptOf(window).ToStore(*window))
        geometry = WithNormalPlace(geometry, *kept);
    WriteProfileBinary(Workspace, "DockingLayout", std::vector<BYTE>(state.begin(), state.end()));
    WriteProfileBinary(Workspace, "WindowPlacement", std::vector<BYTE>(geometry.begin(), geometry.end()));
    // The layout holds the floating panes where they stand, which for a
    // pane the program moved (off a monitor that went, onto the screen at
    // the start) is the program's place. The user's places are kept beside
    // it, with the layout's own, which tell that the two belong together.
    // Kept as they were, the places also come back together: the layout
    // pulls them onto the screen one by one.
    std::map<std::string, QRect> floating, laidOut;
    for (const auto& [id, pane] : panes_)
        if (pane->isFloating()) {
            const std::string name = pane->objectName().toStdString();
            floating[name] = KeptOf(pane).ToStore(*pane).value_or(pane->geometry());
            laidOut[name] = pane->geometry();
        }
    WriteProfileString(Workspace, "FloatingPanes", FormatPanePlaces(floating));
    WriteProfileString(Workspace, "FloatingPanesLaidOut", FormatPanePlaces(laidOut));
    if (docking_)
        WriteProfileString(Workspace, "AutoHidePanes", docking_->SaveAutoHide());
}

void CMainFrame::LoadWorkspace()
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window)
        return;
    auto bytes = [](const std::vector<BYTE>& data) {
        return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    };
    std::vector<BYTE> placement, layout;
    GetProfileBinary(Workspace, "WindowPlacement", placement);
    GetProfileBinary(Workspace, "DockingLayout", layout);
    // The first layout, for a stored one that the window cannot take.
    const QByteArray firstLayout = window->saveState(GetLayoutRevision());

    // The window's place first, inside the screen's available area: once a
    // floating pane of the layout shows, the window exists for the window
    // manager, which would take a later place for the client area's. The
    // window library's own restore is not used: it gives up on a place kept
    // on a screen of another size, and a maximised window's normal place,
    // which a restore goes back to, would keep a size the screen lacks.
    // The windows follow the screens while the program runs, too.
    kv::KeepWindowsOnScreens();
    const std::optional<SavedGeometry> saved = ReadSavedGeometry(bytes(placement));
    const bool placed = saved.has_value();
    const Qt::WindowStates large = placed ? saved->large : Qt::WindowStates(Qt::WindowNoState);
    const QMargins margins = kv::ExpectedFrameMargins(window);
    const QRect area =
        kv::AvailableAreaFor((placed ? saved->normal : window->geometry()).marginsAdded(margins));
    if (!placed) {
        // The first start: tall enough for the panes' rows where the area
        // lets it be; the window manager places it.
        const QSize room = area.marginsRemoved(margins).size();
        if (!area.isEmpty())
            window->resize(window->size().expandedTo(QSize(0, window->sizeHint().height())).boundedTo(room));
    } else if (area.isEmpty() || area.contains(saved->normal)) {
        // The stored place as it was; only a title bar above the screen is
        // pulled onto it once the window is framed (for a maximised window,
        // once it is restored).
        window->setGeometry(saved->normal);
        kv::KeepFrameOnScreen(window);
    } else {
        // Kept on a larger or another monitor: cut to this screen and on it.
        const QRect fitted = kv::FitIntoArea(saved->normal.marginsAdded(margins), area);
        if (large) {
            window->setGeometry(kv::ClientOfFrame(fitted, margins));
            kv::KeepFrameOnScreen(window);
        } else {
            kv::PlaceFrameOnScreen(window, fitted);
        }
    }

    // The docking goes in while the window is hidden at its normal size. A
    // layout restored into a hidden window that is to be maximised is kept
    // aside by the window and laid out again once it has its final size,
    // with the panes' layout items as they stood; the collapsed panes leave
    // the layout right after, which would leave that copy pointing at freed
    // items when the window is first shown.
    if (!layout.empty())
        window->restoreState(bytes(layout), GetLayoutRevision());
    // The collapsed panes are not part of the window's layout; they follow it.
    if (docking_)
        docking_->RestoreAutoHide(GetProfileString(Workspace, "AutoHidePanes", ""));
    // Only a layout whose panes need no more room than the screen has.
    const QSize least = window->minimumSizeHint().grownBy(margins);
    if (!area.isEmpty() && (least.width() > area.width() || least.height() > area.height())) {
        if (docking_)
            docking_->DockCollapsedPanes();
        window->restoreState(firstLayout, GetLayoutRevision());
    }
    if (large)
        window->setWindowState(large);

    // The floating panes where the user left them, as long as the layout
    // put them where it kept them, or where the window library pulls that
    // place (a place kept with another layout is not theirs); they come onto
    // the screen together when they show.
    const std::map<std::string, QRect> floating = ParsePanePlaces(GetProfileString(Workspace, "FloatingPanes", ""));
    const std::map<std::string, QRect> laidOut =
        ParsePanePlaces(GetProfileString(Workspace, "FloatingPanesLaidOut", ""));
    panePlacesAtStart_.clear();
    for (const auto& [id, pane] : panes_) {
        if (!pane->isFloating())
            continue;
        const std::string name = pane->objectName().toStdString();
        const auto it = floating.find(name);
        if (it == floating.end())
            continue;
        const auto laid = laidOut.find(name);
        if (!LaidOutAt(laid != laidOut.end() ? laid->second : it->second, pane->geometry()))
            continue;
        panePlacesAtStart_[pane] = it->second;
        if (it->second != pane->geometry())
            pane->setGeometry(it->second);
    }
    // A place the screen had to take in stays the user's.
    KeptOf(window).Placed(saved ? std::optional<QRect>(saved->normal) : std::nullopt, window->geometry());
    for (const auto& [id, pane] : panes_)
        KeptOf(pane);
    // A floating pane shows once the frame does, above it.
    for (const auto& [id, pane] : panes_) {
        if (pane->isFloating() && !pane->isHidden()) {
            pane->hide();
            floatingAtStart_.push_back(pane);
        }
    }
}

void CMainFrame::ActivateFrame(int showCommand)
{
    if (layer_) {
        layer_->ActivateFrame(showCommand);
        return;
    }
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE)
        w->showMinimized();
    else if (showCommand == SW_SHOWMAXIMIZED)
        w->showMaximized();
    else if (showCommand == SW_HIDE)
        w->hide();
    else
        w->show();
    if (showCommand == SW_HIDE)
        return;
    // The floating panes the layout brought back, on the screen they were
    // left on, or onto this one together.
    std::vector<QDockWidget*> floating;
    for (QPointer<QDockWidget>& pane : floatingAtStart_) {
        if (!pane || !pane->isFloating())
            continue;
        pane->show();
        floating.push_back(pane);
    }
    floatingAtStart_.clear();
    if (docking_)
        docking_->KeepOnScreen(floating);
    // A pane the screen had to take in keeps its place as the user's.
    for (QDockWidget* pane : floating)
        if (auto it = panePlacesAtStart_.find(pane); it != panePlacesAtStart_.end())
            KeptOf(pane).Placed(it->second, pane->geometry());
    panePlacesAtStart_.clear();
}

BOOL CMainFrame::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    if (layer_ && layer_->OnCmdMsg(id, cmdUI))
        return TRUE;
    return CPersistentMDIFrameWnd::OnCmdMsg(id, cmdUI);
}

void CMainFrame::ShowPackValues(int index, const CAkkuDataClw& row)
{
    if (layer_)
        layer_->ShowPackValues(index, row);
    else
        CMainAkku::ShowPackValues(index, row);
}

void CMainFrame::ShowCellValues(const CAkkuDataCellInfoData& cells)
{
    if (layer_)
        layer_->ShowCellValues(cells);
    else
        CMainAkku::ShowCellValues(cells);
}

BOOL CMainFrame::DestroyWindow()
{
    if (destroying_ || !GetWidget())
        return CPersistentMDIFrameWnd::DestroyWindow();
    destroying_ = true;
    if (layer_)
        layer_->Destroy();
    else
        SaveWorkspace();
    // The docking watches the program's mouse; it goes before the panes do.
    delete docking_;
    docking_ = nullptr;
    // No timer tick may reach a frame that is half gone.
    Stop(this);
    // The windows the frame owns through pointers go first.
    vantorSheet_.reset();
    if (GetLadSession().IsReplaying()) {
        GetLadSession().ClosePlayback();
        ReplayFilePath.clear();
    }
    CloseReplayWindow();
    firmwareDialog_.reset();
    OnlineDataFolderHook = nullptr;
    OnlineReplayStarter = nullptr;
    if (statusTimer_)
        statusTimer_->stop();
    for (CAkkuInfoWnd*& pane : PackInfoPanes)
        pane = nullptr;
    CellInfoPane = nullptr;
    CursorInfoPane = nullptr;
    outputPane_ = nullptr;
    ribbonWidget_ = nullptr;
    statusBar_ = nullptr;
    statusTimer_ = nullptr;
    events_ = nullptr;
    panes_.clear();
    ribbon_.onChanged = nullptr;
    // Child windows whose documents are still open go before their area does.
    kv::ReleaseFreeMemoryBatch batch;
    while (!GetChildren().empty())
        DestroyChild(GetChildren().back());
    BOOL result = CPersistentMDIFrameWnd::DestroyWindow();
    destroying_ = false;
    created_ = false;
    if (onDestroyed)
        onDestroyed();
    return result;
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    // By default the title shows the program's name alone; with the setting
    // on, the active document comes first ("Pack1 1 - Corvane").
    std::string title = title_;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && AddToMainFrameTitleSetting.GetValue() != 0 && doc && !doc->GetTitle().empty())
        title = doc->GetTitle() + " - " + title;
    SetWindowText(title);
}

// ---- looks ------------------------------------------------------------------------------

UINT CMainFrame::GetApplicationLook() const
{
    return ClampApplicationLook(CurrentLook());
}

void CMainFrame::OnApplicationLook(UINT id)
{
    kv::Ui().BeginWaitCursor();
    const UINT look = ClampApplicationLook(int(id));
    CurrentLook() = int(look);
    if (QWidget* w = GetWidget()) {
        w->setPalette(ApplicationLookPalette(look));
        w->update();
    }
    if (ribbonWidget_)
        ribbonWidget_->SetLookColor(ApplicationLookRibbonColor(look));
    ribbon_.applicationButton.image = look == ID_APP_LOOK_WINDOWS_7 ? 116 : 112;
    WriteProfileInt(Workspace, "ApplicationLook", int(look));
    kv::Ui().EndWaitCursor();
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI* cmdUI)
{
    cmdUI->SetRadio(int(cmdUI->m_nID) == CurrentLook() ? TRUE : FALSE);
}

// ---- windows --------------------------------------------------------------------------------

void CMainFrame::OnWindowCascade()
{
    // The area's own cascade gives each window its contents' smallest size.
    QMdiArea* area = GetMdiArea();
    if (!area || tabbedMdi_)
        return;
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            windows.push_back(sub);
    if (windows.empty())
        return;
    for (QMdiSubWindow* sub : windows)
        if (sub->isMaximized())
            sub->showNormal();
    // One stair is the title bar with the frame above the window's contents.
    const QWidget* contents = windows.front()->widget();
    const int step = contents && contents->y() > 0 ? contents->y() : windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const std::vector<QRect> rects = CascadeRects(int(windows.size()), area->viewport()->rect(), step);
    // The window on top ends on the lowest stair, still on top.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(rects[i]);
        windows[i]->raise();
    }
}

void CMainFrame::OnWindowTile(bool horizontal)
{
    QMdiArea* area = GetMdiArea();
    if (!area || tabbedMdi_)
        return;
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            windows.push_back(sub);
    const std::vector<QRect> rects = TileRects(int(windows.size()), area->viewport()->rect(), horizontal);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(rects[i]);
    }
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        if (CWinApp* app = AfxGetApp())
            app->OpenDocumentFile(p);
    BringToFront();
}

void CMainFrame::BringToFront()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

// ---- status bar -----------------------------------------------------------------------------

void CMainFrame::UpdateStatusPanes()
{
    if (!statusBar_ && !layer_)
        return;
    using namespace kv::statusbar;
    auto setText = [this](UINT id, const std::string& text) {
        if (layer_)
            layer_->SetStatusPaneText(id, text);
        else
            statusBar_->SetPaneText(id, text);
    };
    setText(ID_STATUS_SELECTED_DEVICE, SelectedDevicePaneText(selectedDeviceName_));

    QString model;
    GetDeviceIdent().GetModelName(model);
    CDeviceBase* current = GetDeviceList().GetCurrent();
    const long long now = QDateTime::currentSecsSinceEpoch();
    setText(ID_STATUS_DETECTED_DEVICE,
                            DetectedDevicePaneText(model.toStdString(), AdminMode != 0, current != nullptr,
                                                   current ? current->GetTypeText().toStdString() : std::string(),
                                                   now));

    ConnectionState state;
    if (GetSerComm()) {
        state.hasPortObject = true;
        state.portName = GetPortName() ? GetPortName() : "";
        state.portNumber = GetPortNumber();
        state.noAccess = !IsPortOpen() && IsAccessDenied(state.portName);
        state.inUse = !IsPortOpen() && IsInUseElsewhere(state.portName);
        if (const CComPort* entry = GetPortList().FindPortAny(state.portName)) {
            state.inPortList = true;
            state.friendlyName = entry->GetFriendlyName();
            state.connected = entry->IsConnected();
            state.interfaceFlags = entry->GetInterfaceFlags();
        }
    }
    setText(ID_STATUS_CONNECTION,
                            ConnectionPaneText(state, kv::LanguageIndex(), kv::CurrentProgram().IsTessarin()));
    setText(ID_STATUS_DATE_TIME, DateTimePaneText(QDateTime::currentDateTime()));
    if (layer_)
        layer_->UpdateStatusPanes();
}

void CMainFrame::UpdateRibbonStates()
{
    if (ribbonWidget_)
        ribbonWidget_->UpdateStates();
}
