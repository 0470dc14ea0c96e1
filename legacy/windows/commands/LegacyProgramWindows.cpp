/*
 * Implements the application's window hooks on Qt with one static TProgramWindows, which
 * InstallLegacyWindows installs and ProgramWindows() and the graph services reach through the
 * file-local Installed pointer. Start-up runs AddDocTemplates (templates and application
 * commands), then FrameCreated, which registers frame commands, printing, accelerators, the popup
 * follower and the menu; FrameCreated makes the command table itself if AddDocTemplates never ran.
 * The info, online and progress windows are held by QPointer, so each is made on demand, reads as
 * null once Qt has destroyed it, and is made again on next use. Graph views reach the cursor info
 * window through TProgramGraphServices.
 */
#include "LegacyProgramWindows.h"

#include "FieldScan.h"
#include "LegacyDocTemplates.h"
#include "LegacyDrawDocument.h"
#include "LegacyInfoWindows.h"
#include "LegacyLadFileReadDlg.h"
#include "LegacyMainCommands.h"
#include "LegacyMenuBar.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelFrame.h"
#include "LegacyMirelWindowView.h"
#include "LegacyOnlineWindows.h"
#include "LegacyPackChart.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"
#include "LegacyPrinting.h"
#include "LegacyRecordDlgs.h"
#include "LegacySplash.h"
#include "LegacyListView.h"
#include "LegacyInfoView.h"
#include "UiServices.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

namespace legacy {

namespace {

// Set only by InstallLegacyWindows; until then ProgramWindows() and the graph services see null.
TProgramWindows* Installed = nullptr;

// A missing application or frame counts as not minimised, so callers go on to show their windows.
bool MainMinimised()
{
    TMirelApp* app = MirelApp();
    return app && app->GetFrame() && app->GetFrame()->IsMinimised();
}

// What the graph views need of the program's windows.
class TProgramGraphServices : public TGraphViewServices {
public:
    // All three must hold: installed windows, a live cursor frame and the global CursorInfoWindow,
    // which MakeCursorWindow sets and the client's destroyed handler clears.
    bool CursorInfoOn() const override { return Windows() && Windows()->CursorFrame() && CursorInfoWindow; }
    bool CursorInfoVisible() const override
    {
        return CursorInfoOn() && static_cast<QWidget*>(Windows()->CursorFrame())->isVisible();
    }
    void SetCursorInfoCaption(const QString* caption) override
    {
        if (!CursorInfoOn())
            return;
        // The Latin-1 bytes are kept in a local so their data outlives the SetCaption call; a null
        // caption is passed on as null.
        const QByteArray text = caption ? caption->toLatin1() : QByteArray();
        CursorInfoWindow->SetCaption(caption ? text.constData() : nullptr);
    }
    void ShowCursorInfo(const TAkkuInfo& info, const QString& caption) override
    {
        if (!CursorInfoOn())
            return;
        // The temporary from toLatin1 lives to the end of the full expression, which covers the
        // call.
        CursorInfoWindow->SetCaption(caption.toLatin1().constData());
        CursorInfoWindow->SetValues(info);
    }

private:
    static TProgramWindows* Windows() { return Installed; }
};

// One instance with static storage; InstallLegacyWindows hands its address to
// SetGraphViewServices.
TProgramGraphServices GraphServices;

// The window manager keeps the info and online windows above the main window
// while it knows them as the main window's popups; a main window that is
// hidden (as the print preview does) comes back without them, so that it
// covers them all. Once it shows again, each visible popup is shown anew,
// which tells the window manager again whose popup it is.
class PopupsFollowMain : public QObject {
public:
    // Parented to the main window, so it is deleted with it; FrameCreated makes one for each
    // frame.
    explicit PopupsFollowMain(QWidget* main) : QObject(main), m_main(main) { main->installEventFilter(this); }

protected:
    // Only a non-spontaneous Hide, one the program asked for, marks the window hidden. On the
    // following Show the native window gets the filter as well, and the Expose that reports it
    // exposed ends the wait.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_main) {
            if (event->type() == QEvent::Hide && !event->spontaneous())
                m_hidden = true;
            else if (event->type() == QEvent::Show && m_hidden && m_main->windowHandle())
                m_main->windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && m_hidden && m_main->windowHandle() == watched
                   && m_main->windowHandle()->isExposed()) {
            // Mapped: the window manager knows the main window again.
            watched->removeEventFilter(this);
            m_hidden = false;
            // The rejoin waits for the event loop so it runs after the expose is handled; the
            // filter returns false so every event still reaches its target.
            QTimer::singleShot(0, this, [this] { Rejoin(); });
        }
        return false;
    }

private:
    void Rejoin()
    {
        if (!m_main->isVisible())
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Only visible, non-modal top-level widgets parented to the main window are re-shown;
            // hidden ones stay hidden and modal dialogs are left alone.
            if (w->parentWidget() != m_main || !w->isVisible() || w->isModal())
                continue;
            w->hide();
            w->show();
        }
    }

    QWidget* m_main;
    bool m_hidden = false;
};

} // namespace

TProgramWindows* ProgramWindows()
{
    return Installed;
}

void InstallLegacyWindows()
{
    // A function-local static is built on the first call; a second call installs the same object
    // again.
    static TProgramWindows windows;
    InstallLegacyDiagram();
    Installed = &windows;
    SetLegacyWindows(&windows);
    SetGraphViewServices(&GraphServices);
}

TProgramWindows::TProgramWindows() = default;

TProgramWindows::~TProgramWindows() = default;

TAkkuInfoClientWindow* TProgramWindows::PackFrame(int index) const
{
    // Valid indices are 0 to 2, matching m_packs; any other index gives null, as does a pack
    // window Qt has destroyed.
    return index >= 0 && index <= 2 ? m_packs[index].data() : nullptr;
}

TCursorInfoClientWindow* TProgramWindows::CursorFrame() const
{
    return m_cursor.data();
}

TCellInfoDlg* TProgramWindows::CellDialog() const
{
    return m_cells.data();
}

TOnlineClientWindow* TProgramWindows::OnlineFrame() const
{
    return m_online.data();
}

TLadFileReadDlg* TProgramWindows::ReplayProgress() const
{
    return m_progress.data();
}

TSplashWin* TProgramWindows::Splash() const
{
    return m_splash.data();
}

QWidget* TProgramWindows::MainWindow() const
{
    TMirelApp* app = MirelApp();
    return app && app->GetFrame() ? app->GetFrame()->GetWidget() : nullptr;
}

TMirelPrinting* TProgramWindows::Printing() const
{
    TMirelApp* app = MirelApp();
    // The printing belongs to the frame it was made for.
    return app && app->GetFrame() == m_printingFrame ? m_printing.get() : nullptr;
}

CDocument* TProgramWindows::CurrentDocument() const
{
    TMirelApp* app = MirelApp();
    TMirelFrame* frame = app ? app->GetFrame() : nullptr;
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? child->GetActiveDocument() : nullptr;
}

// ---- start-up -------------------------------------------------------------------------

bool TProgramWindows::AddDocTemplates(TMirelApp& app)
{
    m_app = &app;
    AddPackTemplates(app);
    m_commands = std::make_unique<TMainCommands>(app, *this);
    m_commands->RegisterApplicationCommands(app);
    // Always reports success.
    return true;
}

void TProgramWindows::FrameCreated(TMirelApp& app)
{
    TMirelFrame* frame = app.GetFrame();
    auto* window = frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
    if (!frame || !window)
        return;
    // The pending flag may belong to a previous frame; left true, it would stop RebuildMenu from
    // queueing a rebuild for this window.
    ForgetPlacesKeptTogether();
    m_menuRebuildPending = false;
    // Covers a frame created without AddDocTemplates having run first.
    if (!m_commands) {
        m_app = &app;
        m_commands = std::make_unique<TMainCommands>(app, *this);
        m_commands->RegisterApplicationCommands(app);
    }
    m_commands->RegisterFrameCommands(*frame);
    // Replaces any earlier printing object; m_printingFrame ties it to this frame for Printing().
    m_printing = std::make_unique<TMirelPrinting>(*frame);
    m_printingFrame = frame;
    m_printing->RegisterCommands(*frame);
    window->setWindowIcon(LegacyIcon(IconProgram));
    window->statusBar()->setFont(GadgetWinFont(6, false, false));
    // The start-up picture has no parent: it goes at the latest with the main window.
    if (m_splash) {
        // Captured as a QPointer: if the splash already closed and deleted itself, the lambda
        // deletes null, which does nothing.
        QPointer<TSplashWin> splash = m_splash;
        QObject::connect(window, &QObject::destroyed, [splash] { delete splash.data(); });
    }
    InstallAccelerators(*window, *frame);
    new PopupsFollowMain(window);
    RebuildMenu();
    // The active view brings its menu along.
    if (QMdiArea* area = frame->GetMdiArea())
        QObject::connect(area, &QMdiArea::subWindowActivated, window, [this] { RebuildMenu(); });
}

void TProgramWindows::RebuildMenu()
{
    TMirelApp* app = MirelApp();
    TMirelFrame* frame = app ? app->GetFrame() : nullptr;
    auto* window = frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
    if (!window)
        return;
    // A new bar would take the open menu away, and with it the user's choice
    // (a charger that restarts opens pack windows every few seconds): the
    // bar follows once the menu is done with.
    if (MenuInUse(window)) {
        // However many requests come while a menu is open, one deferred rebuild is queued; the
        // flag is cleared before the retry so the retry can queue again if a menu is still in use.
        if (!m_menuRebuildPending) {
            m_menuRebuildPending = true;
            WhenMenusFree(window, window, [this] {
                m_menuRebuildPending = false;
                RebuildMenu();
            });
        }
        return;
    }
    // MainMenuId 1100 picks the German main menu; if that resource is not found, the English one
    // (100) is used.
    const TMenuResource* main = FindMenuResource(MainMenuId == 1100 ? MENU_MAIN_GERMAN : MENU_MAIN);
    if (!main)
        main = FindMenuResource(MENU_MAIN);
    const TMenuResource* viewMenu = nullptr;
    // The view menu comes from the active child's active view: a list or info view gives its
    // ViewMenuId. Other views, no child, or an empty resource such as the info view's pass null,
    // so the bar gets no view menu.
    if (CMDIChildWnd* child = frame->MDIGetActive()) {
        if (auto* list = dynamic_cast<TMirelLView*>(child->GetActiveView()))
            viewMenu = FindMenuResource(list->ViewMenuId());
        else if (auto* info = dynamic_cast<TInfoView*>(child->GetActiveView()))
            viewMenu = FindMenuResource(info->ViewMenuId());
    }
    // The callback builds the recent-file list when the bar asks for it, reading the application's
    // recent files at that moment.
    BuildMenuBar(*window, *frame, *main, viewMenu && !viewMenu->empty() ? viewMenu : nullptr, [] {
        std::vector<std::string> files;
        TMirelApp* app = MirelApp();
        if (TRecentFiles* recent = app ? app->GetRecentFiles() : nullptr)
            for (int i = 0; i < recent->GetCount(); ++i)
                files.push_back((*recent)[i]);
        return files;
    });
}

void TProgramWindows::ShowSplash(TMirelApp&)
{
    // With WA_DeleteOnClose, closing deletes the splash and m_splash turns null.
    m_splash = new TSplashWin;
    m_splash->setAttribute(Qt::WA_DeleteOnClose, true);
    m_splash->show();
}

// ---- info windows ---------------------------------------------------------------------

void TProgramWindows::MakeCursorWindow(bool show)
{
    // Frame and client are made once. The global is cleared from the client's destroyed signal
    // only while it still points at that client, so a newer window is never cleared.
    if (!m_cursor) {
        auto* client = new TCursorInfoWindow;
        m_cursor = new TCursorInfoClientWindow(MainWindow(), QStringLiteral("CursorInfo"), client);
        CursorInfoWindow = client;
        QObject::connect(client, &QObject::destroyed, [client] {
            if (CursorInfoWindow == client)
                CursorInfoWindow = nullptr;
        });
    }
    m_cursor->setVisible(show);
}

void TProgramWindows::CreateInfoWindows(TMirelApp& app)
{
    // Reads an integer from the "Tessarin" section of the ini, with "0" as default; any nonzero
    // value means shown, e.g. "1" shows the window.
    auto shown = [](const char* key) {
        int32_t value = 0;
        ScanFields(Ini().GetString("Tessarin", key, "0"), "%d", value);
        return value != 0;
    };
    if (shown("CellInfoShow"))
        ShowCellDialog();
    // The cursor window is made only if missing; CreateOnlineWindow itself returns early when the
    // online window exists.
    if (!m_cursor)
        MakeCursorWindow(shown("cursrinfshow"));
    CreateOnlineWindow(app);
}

void TProgramWindows::ShowCellDialog()
{
    // Made once as a tool window; while the main window is minimised it is made but not shown.
    if (!m_cells) {
        m_cells = new TCellInfoDlg(MainWindow());
        m_cells->setWindowFlag(Qt::Tool, true);
    }
    if (MainMinimised())
        return;
    m_cells->show();
    m_cells->raise();
    m_cells->activateWindow();
}

void TProgramWindows::ShowPackInfo(int index)
{
    if (index < 0 || index > 2)
        return;
    if (!m_packs[index]) {
        // The title is the Tr text followed by the 1-based number with no space, so index 1 ends
        // in "2"; a new window starts with the application's current row for that pack.
        const QString title = QString::fromLatin1(Tr("Akku", "Pack")) + QString::number(index + 1);
        auto* client = new TAkkuInfoWindow;
        m_packs[index] = new TAkkuInfoClientWindow(MainWindow(), title, client);
        if (TMirelApp* app = MirelApp())
            client->SetValues(app->GetPackRow(index));
    }
    if (!MainMinimised())
        m_packs[index]->show();
}

void TProgramWindows::ShowPackRow(int index, const TAkkuDataClw& row)
{
    // Only an existing window is updated; rows for packs without a window are dropped.
    if (index >= 0 && index <= 2 && m_packs[index])
        m_packs[index]->InfoWindow()->SetValues(row);
}

void TProgramWindows::ShowCellInfo(const CAkkuDataCellInfoData& cells)
{
    if (m_cells)
        m_cells->SetValues(cells);
}

void TProgramWindows::ShowCursorInfo(const TAkkuInfo& info)
{
    if (m_cursor && CursorInfoWindow) {
        // The caption is fixed here, whereas the graph services pass the caller's caption.
        CursorInfoWindow->SetCaption("Diagram");
        CursorInfoWindow->SetValues(info);
    }
}

bool TProgramWindows::IsCellDialogVisible()
{
    return m_cells && m_cells->isVisible();
}

bool TProgramWindows::IsCursorInfoVisible()
{
    return m_cursor && m_cursor->isVisible();
}

bool TProgramWindows::IsOnlineWindowVisible()
{
    return m_online && m_online->isVisible();
}

// ---- online window --------------------------------------------------------------------

TOnlineListBox* TProgramWindows::OnlineList() const
{
    return m_online ? m_online->List() : nullptr;
}

TOnlineEdit* TProgramWindows::OnlineTerminal() const
{
    return m_online ? m_online->Terminal() : nullptr;
}

void TProgramWindows::CreateOnlineWindow(TMirelApp& app)
{
    if (m_online)
        return;
    QWidget* client = nullptr;
    // The client kind is fixed at creation by the terminal-mode preset. EchoRawBlock writes only
    // to the edit and EchoLine and EchoNote only to the list, so output for the other kind is
    // dropped.
    if (app.Presets().terminalMode)
        client = new TOnlineEdit;
    else
        client = new TOnlineListBox;
    m_online = new TOnlineClientWindow(MainWindow(), QString::fromLatin1(Tr("Online Data", "Online Daten")), client);
    int32_t shown = 0;
    ScanFields(Ini().GetString("Tessarin", "onlnclnwshow", "0"), "%d", shown);
    m_online->setVisible(shown != 0);
}

void TProgramWindows::ShowOnlineWindow()
{
    TMirelApp* app = MirelApp();
    // Created when missing (hidden or not as the ini says), then always shown here.
    if (!m_online && app)
        CreateOnlineWindow(*app);
    if (!m_online)
        return;
    m_online->show();
    m_online->raise();
    m_online->activateWindow();
    if (QWidget* client = m_online->Client())
        client->setFocus();
}

void TProgramWindows::DestroyOnlineWindow()
{
    // Deletes nothing when there is no window; the QPointer turns null by itself.
    delete m_online.data();
}

void TProgramWindows::SwitchTerminalMode(TMirelApp&)
{
    // Nothing happens before the command table exists.
    if (m_commands)
        m_commands->SwitchTerminalMode();
}

void TProgramWindows::EchoRawBlock(const char* block, int length)
{
    if (TOnlineEdit* terminal = OnlineTerminal())
        terminal->AppendText(block, length);
}

void TProgramWindows::EchoLine(const char* line)
{
    if (TOnlineListBox* list = OnlineList())
        list->AddLine(std::string_view(line));
}

void TProgramWindows::EchoNote(const char* note)
{
    // The terminal shows every byte received as it came; the list is where a
    // line that never got taken leaves a gap.
    if (TOnlineListBox* list = OnlineList())
        list->AddNote(std::string_view(note));
}

// ---- replay progress and recording info -----------------------------------------------

bool TProgramWindows::BeginReplayProgress(uint64_t size)
{
    // Any earlier dialog is deleted at once, so at most one progress dialog exists; always reports
    // success.
    delete m_progress.data();
    m_progress = new TLadFileReadDlg(MainWindow());
    m_progress->SetTotal(int64_t(size));
    m_progress->show();
    return true;
}

bool TProgramWindows::UpdateReplayProgress(uint64_t position)
{
    // With no dialog (never begun, or ended) the replay goes on; otherwise it stops once the user
    // has cancelled.
    if (!m_progress)
        return true;
    m_progress->ShowProgress(int64_t(position));
    return !m_progress->IsCancelled();
}

bool TProgramWindows::IsReplayStopped()
{
    return m_progress && m_progress->IsCancelled();
}

void TProgramWindows::FocusReplayProgress()
{
    if (m_progress) {
        m_progress->raise();
        m_progress->activateWindow();
    }
}

void TProgramWindows::EndReplayProgress()
{
    // Later: the replay may end inside one of the dialog's own events.
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        // Cleared at once so later updates and IsReplayStopped see no dialog, though the object
        // lives until deleteLater runs.
        m_progress = nullptr;
    }
}

void TProgramWindows::RecordingInfo(TDrawDocument& document)
{
    // Modal on the stack; the dialog is destroyed when RunModal returns.
    TCrvInfoDlg dialog(&document, MainWindow());
    kv::Ui().RunModal(dialog);
}

} // namespace legacy
