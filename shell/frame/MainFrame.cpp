#include "MainFrame.h"
#include "ApplicationLooks.h"
#include "DeviceIdent.h"
#include "DeviceList.h"
#include "DeviceBase.h"
#include "DocumentFactories.h"
#include "DockPaneFactory.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "RibbonBarWidget.h"
#include "SerComm.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "StatusBarPanes.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "UiServices.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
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

} // namespace

void CPersistentMDIFrameWnd::SetLayoutRevision(int revision)
{
    layoutRevision = revision;
}

int CPersistentMDIFrameWnd::GetLayoutRevision()
{
    return layoutRevision;
}

// What the engine asks of the frame.
class CMainFrame::EngineHost : public CEngineHost {
public:
    explicit EngineHost(CMainFrame& frame) : frame_(frame) {}
    bool IsParameterDocumentOpen() override { return OpenVantorParameterDocument != nullptr; }
    void EchoTerminal(const std::string& text) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->EchoTerminal(text);
    }
    void EchoList(const std::string& text) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->EchoList(text);
    }
    void ShowPackInfo(int index) override
    {
        if (CFrameLayer* layer = frame_.GetLayer())
            layer->ShowPackInfo(index);
    }

private:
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

CMainFrame::CMainFrame() : engineHost_(std::make_unique<EngineHost>(*this))
{
    SetEngineHost(engineHost_.get());
    CurrentLook() = int(GetProfileInt(Workspace, "ApplicationLook", ID_APP_LOOK_OFFICE_BLUE));
    RegisterCommands();
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        OnClose();
        return 0;
    });
}

CMainFrame::~CMainFrame()
{
    if (GetWidget())
        DestroyWindow();
    SetEngineHost(nullptr);
}

void CMainFrame::RegisterCommands()
{
    OnCommandRange(ID_APP_LOOK_FIRST, ID_APP_LOOK_WINDOWS_7, [this](UINT id) { OnApplicationLook(id); });
    OnUpdateCommandRange(ID_APP_LOOK_FIRST, ID_APP_LOOK_WINDOWS_7,
                         [this](CCmdUI* ui) { OnUpdateApplicationLook(ui); });

    // The window library's arrange commands; tab mode has nothing to arrange.
    OnCommandId(ID_WINDOW_CASCADE, [this] { OnWindowCascade(); });
    OnCommandId(ID_WINDOW_TILE_HORZ, [this] { OnWindowTile(true); });
    OnCommandId(ID_WINDOW_TILE_VERT, [this] { OnWindowTile(false); });
    OnUpdateCommandRange(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT,
                         [this](CCmdUI* ui) { ui->Enable(!tabbedMdi_ && MDIGetActive() != nullptr); });

    OnCommandId(ID_VIEW_STATUS_BAR, [this] {
        if (statusBar_)
            statusBar_->setVisible(!statusBar_->isVisible());
    });
    OnUpdateCommandId(ID_VIEW_STATUS_BAR,
                      [this](CCmdUI* ui) { ui->SetCheck(statusBar_ && statusBar_->isVisible() ? 1 : 0); });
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

    // 2. The engine: device notifications and timer 1 at 100 ms; the first
    // tick sets the configured interval and connects.
    if (Start(this, 100) != 0)
        return -1;

    // A program without ribbon and panes: its layer builds bars, status bar
    // and menus, and the documents stay windows of their own.
    if (!kv::CurrentProgram().HasRibbonAndPanes())
        layer_ = CreateFrameLayer(*this);
    if (layer_) {
        if (!layer_->Create())
            return -1;
        OnlineDataFolderHook = [this] { return GetLadFolder(-1); };
        created_ = true;
        OnUpdateFrameTitle(TRUE);
        UpdateStatusPanes();
        return 0;
    }

    // 3. The stored look.
    OnApplicationLook(UINT(CurrentLook()));

    // 4. Tabbed documents as the setting stood at this start.
    tabbedMdi_ = GetMdiTabs().GetValue() != 0;
    ApplyTabbedMdi();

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

    // 6. The status bar.
    CreateStatusBar();
    if (!statusBar_)
        return -1;

    // 7. Docking: panes may dock on every side, tab together and float.
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks
                           | QMainWindow::AllowNestedDocks);

    // 8. The panes, then the layout the user left.
    if (!CreateDockingWindows())
        return -1;
    LoadWorkspace();
    // Export dialogs start in the online-data folder of the selected device kind.
    OnlineDataFolderHook = [this] { return GetLadFolder(-1); };
    created_ = true;
    OnUpdateFrameTitle(TRUE);
    return 0;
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
        auto* dock = new QDockWidget(QString::fromStdString(spec.caption), window);
        dock->setObjectName(QString("Pane%1").arg(spec.id));
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                          | QDockWidget::DockWidgetFloatable);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        content->setMinimumSize(QSize(std::min(spec.size.width(), 120), std::min(spec.size.height(), 80)));
        dock->setWidget(content);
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
    }
    if (firstLeft)
        firstLeft->raise();
    window->resizeDocks({panes_[ID_PANE_PACK1], panes_[ID_PANE_CURSOR]}, {136, 136}, Qt::Horizontal);
    window->resizeDocks({panes_[ID_PANE_OUTPUT]}, {150}, Qt::Vertical);
    return true;
}

QDockWidget* CMainFrame::GetPane(UINT paneId) const
{
    auto it = panes_.find(paneId);
    return it == panes_.end() ? nullptr : it->second;
}

void CMainFrame::SaveWorkspace()
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window || !created_)
        return;
    kv::Profile::Batch batch;
    const QByteArray state = window->saveState(GetLayoutRevision());
    const QByteArray geometry = window->saveGeometry();
    WriteProfileBinary(Workspace, "DockingLayout", std::vector<BYTE>(state.begin(), state.end()));
    WriteProfileBinary(Workspace, "WindowPlacement", std::vector<BYTE>(geometry.begin(), geometry.end()));
}

void CMainFrame::LoadWorkspace()
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window)
        return;
    std::vector<BYTE> data;
    if (GetProfileBinary(Workspace, "WindowPlacement", data) && !data.empty())
        window->restoreGeometry(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    data.clear();
    if (GetProfileBinary(Workspace, "DockingLayout", data) && !data.empty())
        window->restoreState(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())),
                             GetLayoutRevision());
}

BOOL CMainFrame::OnClose()
{
    if (layer_) {
        layer_->OnCloseAsked();
        layer_->SavePlacement();
    }
    return CPersistentMDIFrameWnd::OnClose();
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
    // No timer tick may reach a frame that is half gone.
    Stop(this);
    OnlineDataFolderHook = nullptr;
    if (statusTimer_)
        statusTimer_->stop();
    ribbonWidget_ = nullptr;
    statusBar_ = nullptr;
    statusTimer_ = nullptr;
    events_ = nullptr;
    panes_.clear();
    ribbon_.onChanged = nullptr;
    // Child windows whose documents are still open go before their area does.
    while (!GetChildren().empty())
        DestroyChild(GetChildren().back());
    BOOL result = CPersistentMDIFrameWnd::DestroyWindow();
    destroying_ = false;
    created_ = false;
    if (onDestroyed)
        onDestroyed();
    return result;
}

void CMainFrame::OnTimer(UINT_PTR)
{
    if (layer_)
        layer_->OnTimer();
    CMainAkku::OnTimer();
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    // By default the title shows the program's name alone; with the setting
    // on, the active document comes first ("Pack1 1 - Corvane").
    std::string title = AfxGetApp() ? AfxGetApp()->m_pszAppName : std::string(kv::CurrentProgram().ProgramName());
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
    if (QMdiArea* area = GetMdiArea(); area && !tabbedMdi_)
        area->cascadeSubWindows();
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

BOOL CMainFrame::OpenLadPlayback(const std::string& path)
{
    return CMainAkku::OpenLadPlayback(path) ? TRUE : FALSE;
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
