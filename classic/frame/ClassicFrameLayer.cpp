/*
 * Adds the classic window dressing to the main frame: the four tool bars, the status bar, the menu
 * bar with its recent files and open windows, application-wide shortcuts, and the info and online
 * dialogs. Create needs the frame's widget to be a QMainWindow; it builds the bars, the status bar
 * and the menus, then starts a 250 ms timer that refreshes the bar states on every tick and the
 * status texts on every fourth. Buttons, menus and drop-downs all post WM_COMMAND to the frame,
 * while the commands this layer handles itself are registered in the constructor. Dialogs are made
 * on first use and held by QPointer; their visibility is written to the profile on close and
 * restored at the first OnTimer. Destroy stops the timer, drops the window and deletes the
 * dialogs.
 */
#include "ClassicFrameLayer.h"
#include "AkkuInfoDlg.h"
#include "CNumber.h"
#include "CellInfoDlg.h"
#include "ClassicCommandIds.h"
#include "CommandMenu.h"
#include "CrsInfoDlg.h"
#include "DocumentFactories.h"
#include "MainFrame.h"
#include "OnlineDlg.h"
#include "PackGlobals.h"
#include "PersistentDialog.h"
#include "PersistentFrame.h"
#include "Profile.h"
#include "Settings.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using kv::placement::ShowCommand;

namespace {

// How often the bars' states and the activity picture follow the program;
// the status texts follow every fourth time.
constexpr int UpdateMilliseconds = 250;
// With 250 ms ticks, every fourth tick means the frame's status texts follow once a second.
constexpr int TextEvery = 4;

const char* PackWord()
{
    // The word goes into the profile section names, so the stored dialog states differ by
    // language.
    return kv::LanguageIndex() == 1 ? "Akku" : "Pack";
}

ShowCommand ShowCommandOf(int showCommand)
{
    // Both minimized forms become a minimize without activation; any value not listed maps to a
    // plain show.
    switch (showCommand) {
    case SW_HIDE: return ShowCommand::Hide;
    case SW_SHOWNORMAL: return ShowCommand::ShowNormal;
    case SW_SHOWMAXIMIZED: return ShowCommand::ShowMaximized;
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: return ShowCommand::ShowMinimizedNoActivate;
    default: return ShowCommand::Show;
    }
}

bool Visible(const QWidget* w)
{
    // A null pointer counts as hidden, so a dialog that was never made reads as not shown.
    return w && w->isVisible();
}

// Shows a dialog when forced or hidden, else hides it.
void Toggle(QWidget* dialog, bool force)
{
    if (!dialog)
        return;
    // With force set, a visible dialog stays visible instead of being hidden.
    if (force || !dialog->isVisible())
        dialog->show();
    else
        dialog->hide();
}

void WriteVisible(const std::string& section, const QWidget* dialog)
{
    WriteProfileInt(section, "Visible", Visible(dialog) ? 1 : 0);
}

bool StoredVisible(const std::string& section)
{
    // Only a stored 1 counts as visible; a missing key gives the default 0.
    return int(GetProfileInt(section, "Visible", 0)) == 1;
}

} // namespace

std::string CClassicFrameLayer::PackSection(int output)
{
    // For example, output 2 gives "Akku2 Info" when the language index is 1 and "Pack2 Info"
    // otherwise.
    return kv::FormatC("%s%d Info", PackWord(), output);
}

CClassicFrameLayer::CClassicFrameLayer(CMainFrame& frame) : frame_(frame)
{
    // Handlers are registered before Create runs. Each one checks its own pointers, so a command
    // arriving before the window exists does nothing.
    RegisterCommands();
}

CClassicFrameLayer::~CClassicFrameLayer()
{
    // Every member Destroy touches is either checked or may be null, so it also copes with a layer
    // whose Create failed or never ran.
    Destroy();
}

// ---- creation -------------------------------------------------------------------------------

bool CClassicFrameLayer::Create()
{
    window_ = qobject_cast<QMainWindow*>(frame_.GetWidget());
    // Without a QMainWindow, nothing is built and the timer never starts.
    if (!window_)
        return false;
    placement_ = std::make_unique<CPersistentFramePlacement>(*window_);
    // The info and online dialogs are arranged around the frame as a set.
    CPersistentDialog::SetKeptTogether(
        {PackSection(1), PackSection(2), PackSection(3), CellSection, CursorSection, OnlineSection});
    if (!CreateBars())
        return false;

    // Parented to the window, which owns it; statusBar_ is only a plain pointer.
    statusBar_ = new CClassicStatusBar(window_);
    window_->setStatusBar(statusBar_);

    BuildMenuBar();
    // Lets eventFilter catch right clicks on the window's empty space.
    window_->installEventFilter(this);

    updateTimer_ = new QTimer(this);
    // UpdateBars refreshes the activity picture on every tick; the frame's own panes are refreshed
    // on ticks 4, 8, 12 and so on.
    connect(updateTimer_, &QTimer::timeout, this, [this] {
        UpdateBars();
        if (++updateCount_ % TextEvery == 0)
            frame_.UpdateStatusPanes();
    });
    updateTimer_->start(UpdateMilliseconds);
    return true;
}

bool CClassicFrameLayer::CreateBars()
{
    const bool admin = AdminMode != 0;
    for (const ClassicBarSpec& spec : ClassicBarTable()) {
        // Each bar is owned by window_; bars_ only keeps pointers so GetBar can find a bar by id.
        auto* bar = new CClassicToolBar(spec, window_, [this](UINT id) { RunCommand(id); });
        bars_.push_back(bar);
        // In admin mode the Standard and Window bars keep to the top and bottom.
        const bool topOrBottom = admin && (spec.id == ID_BAR_STANDARD || spec.id == ID_BAR_WINDOW);
        bar->setAllowedAreas(topOrBottom ? Qt::TopToolBarArea | Qt::BottomToolBarArea : Qt::AllToolBarAreas);
        // Right clicks on the bars reach eventFilter, which opens the bars' menu.
        bar->installEventFilter(this);
    }
    auto open = [this](UINT id, QToolButton* button) { OnToolBarDropDown(id, button); };
    // These calls need the table to hold the Standard and Window bars; GetBar returns null for a
    // missing id.
    GetBar(ID_BAR_STANDARD)->SetDropDownButton(ID_FILE_NEW, CClassicToolBar::DropDown::Whole, open);
    if (admin)
        GetBar(ID_BAR_WINDOW)->SetDropDownButton(ID_WINDOW_NEW, CClassicToolBar::DropDown::Arrow, open);

    // Standard at the top, the Window bar and the vantor bar beside it, the
    // Diagram area bar on the right.
    window_->addToolBar(Qt::TopToolBarArea, GetBar(ID_BAR_STANDARD));
    window_->addToolBar(Qt::TopToolBarArea, GetBar(ID_BAR_WINDOW));
    window_->addToolBar(Qt::TopToolBarArea, GetBar(ID_BAR_VANTOR));
    window_->addToolBar(Qt::RightToolBarArea, GetBar(ID_BAR_DIAGRAM));
    return true;
}

void CClassicFrameLayer::BuildMenuBar()
{
    // The menu is kept in menu_ because Accelerators reads it below.
    menu_ = ClassicMenus::MenuBar();
    ClassicMenus::PruneMenuBar(menu_, AdminMode != 0);
    QMenuBar* bar = window_->menuBar();
    // Clearing first means a rebuild does not leave a second set of menus behind.
    bar->clear();
    ClassicMenus::FillMenuBar(
        *bar, menu_, [this](CCmdUI& ui) { frame_.UpdateCommandUI(ui); }, [this](UINT id) { RunCommand(id); });

    // The keys the menus name work wherever the keyboard is in the program
    // (the frame, a modeless dialog, the online view) unless a modal dialog
    // holds it, and each runs its command only while its rule enables it
    // at the moment of the key.
    for (const ClassicMenus::Accelerator& a : ClassicMenus::Accelerators(menu_)) {
        auto* shortcut = new QShortcut(a.key, window_);
        // ApplicationShortcut makes the key work in any of the program's windows. RunAccelerator
        // in the frame decides whether the command is enabled at that moment.
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id = a.id] { frame_.RunAccelerator(id); });
    }

    // The first top-level menu is treated as the File menu.
    const QList<QAction*> popups = bar->actions();
    // The recent files above Exit, and the open windows below the Window
    // menu's commands, as they are when the menu opens.
    if (QMenu* file = popups.value(0) ? popups.value(0)->menu() : nullptr) {
        connect(file, &QMenu::aboutToShow, this, [this, file] {
            // Entries from the previous opening carry the recentFile property and are removed, so
            // the list is rebuilt from scratch each time.
            for (QAction* a : file->actions()) {
                if (a->property("recentFile").toBool()) {
                    file->removeAction(a);
                    a->deleteLater();
                }
            }
            CWinApp* app = AfxGetApp();
            if (!app || !app->m_pRecentFileList || app->m_pRecentFileList->GetCount() == 0)
                return;
            // The last action is taken as Exit, and each entry is inserted before it, which keeps
            // the entries in list order above Exit.
            QAction* exit = file->actions().value(file->actions().size() - 1);
            for (int i = 0; i < app->m_pRecentFileList->GetCount(); ++i) {
                const QString path = QString::fromStdString((*app->m_pRecentFileList)[i]);
                auto* a = new QAction(kv::NumberedMenuText(i + 1, QFileInfo(path).fileName()), file);
                // The ids are consecutive: for example, the third file gets ID_FILE_MRU_FILE1 + 2,
                // while its text is numbered 3.
                a->setData(int(ID_FILE_MRU_FILE1 + i));
                a->setProperty("recentFile", true);
                a->setStatusTip(path);
                connect(a, &QAction::triggered, this, [this, id = ID_FILE_MRU_FILE1 + i] { RunCommand(UINT(id)); });
                file->insertAction(exit, a);
            }
            // The separator between the files and Exit is marked too, so the next opening removes
            // it along with the files.
            auto* sep = new QAction(file);
            sep->setSeparator(true);
            sep->setProperty("recentFile", true);
            file->insertAction(exit, sep);
        });
    }
    for (QAction* popup : popups) {
        QMenu* windows = popup->menu();
        const QList<QAction*> items = windows ? windows->actions() : QList<QAction*>();
        // The Window menu is found by its Cascade command rather than by position, and any menu
        // holding that command gets the hook.
        if (std::none_of(items.begin(), items.end(),
                         [](QAction* a) { return UINT(a->data().toInt()) == ID_WINDOW_CASCADE; }))
            continue;
        connect(windows, &QMenu::aboutToShow, this, [this, windows] { ListOpenWindows(*windows); });
    }
}

void CClassicFrameLayer::ListOpenWindows(QMenu& windows)
{
    // Removes the entries added the last time the menu opened.
    for (QAction* a : windows.actions()) {
        if (a->property("childWindow").toBool()) {
            windows.removeAction(a);
            a->deleteLater();
        }
    }
    QMdiArea* area = frame_.GetMdiArea();
    if (!area)
        return;
    // A long session opens windows by the hundred: the menu names nine of
    // them, and "Windows..." below them reaches all (the list goes in above it).
    QAction* manager = nullptr;
    for (QAction* a : windows.actions())
        if (UINT(a->data().toInt()) == ID_WINDOW_MANAGER)
            manager = a;
    // When no window is open, no separator is added either.
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    if (subs.isEmpty())
        return;
    // If no "Windows..." item is found, manager stays null and insertAction appends at the end of
    // the menu.
    auto* sep = new QAction(&windows);
    sep->setSeparator(true);
    sep->setProperty("childWindow", true);
    windows.insertAction(manager, sep);
    // This is -1 when no sub-window is active.
    const int active = int(subs.indexOf(area->activeSubWindow()));
    const std::vector<int> listed = ClassicMenus::ListedWindows(int(subs.size()), active);
    for (size_t i = 0; i < listed.size(); ++i) {
        QMdiSubWindow* sub = subs[listed[i]];
        const QString title = kv::LiteralMenuText(sub->windowTitle());
        // Entries are numbered from 1 by their place in the listed order, not by their index in
        // the area.
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title), &windows);
        a->setProperty("childWindow", true);
        a->setCheckable(true);
        a->setChecked(sub == area->activeSubWindow());
        // A window closed while the menu was built leaves the QPointer null, and the action then
        // does nothing.
        connect(a, &QAction::triggered, area, [area, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                area->setActiveSubWindow(sub);
        });
        windows.insertAction(manager, a);
    }
}

// ---- activation, timer, close --------------------------------------------------------------

void CClassicFrameLayer::ActivateFrame(int showCommand)
{
    // Before Create, placement_ is null and nothing happens.
    if (placement_)
        placement_->ActivateFrame(ShowCommandOf(showCommand), CPersistentMDIFrameWnd::GetLayoutRevision());
}

void CClassicFrameLayer::OnTimer()
{
    // Only the first call does anything; every later call returns at once.
    if (firstTickDone_)
        return;
    firstTickDone_ = true;
    // The online dialog always exists from now on; its own initialisation
    // restores its visibility.
    if (COnlineDlg* online = MadeOnlineDialog())
        online->ShowMode(TerminalModeSetting.GetValue());
    // Section numbers run from 1 to 3, while the dialog indexes run from 0 to 2.
    for (int n = 1; n <= 3; ++n)
        if (StoredVisible(PackSection(n)))
            ShowPackInfo(n - 1, true);
    if (StoredVisible(CellSection))
        ShowCellInfo(true);
    if (StoredVisible(CursorSection))
        ShowCursorInfo(true);
}

void CClassicFrameLayer::OnCloseAsked()
{
    // All of the visibility writes below happen while this batch object is alive.
    kv::Profile::Batch batch;
    for (int n = 1; n <= 3; ++n)
        WriteVisible(PackSection(n), packs_[size_t(n - 1)]);
    WriteVisible(CellSection, cell_);
    WriteVisible(CursorSection, cursor_);
    WriteVisible(OnlineSection, online_);
}

void CClassicFrameLayer::SavePlacement()
{
    if (placement_)
        placement_->SavePlacement(CPersistentMDIFrameWnd::GetLayoutRevision());
}

void CClassicFrameLayer::Destroy()
{
    if (updateTimer_)
        updateTimer_->stop();
    if (window_)
        window_->removeEventFilter(this);
    // The bars go with the window.
    window_ = nullptr;
    // The bars belong to the window, so only the pointers are dropped here.
    bars_.clear();
    statusBar_ = nullptr;
    // Each dialog stores its placement as its window goes.
    for (auto& pack : packs_)
        delete pack.data();
    delete cell_.data();
    // The globals are cleared only if they still hold this dialog, so they do not keep the address
    // of the dialog deleted below.
    if (CursorInfoTarget == cursor_.data())
        CursorInfoTarget = nullptr;
    if (CursorInfoDialog == cursor_.data())
        CursorInfoDialog = nullptr;
    delete cursor_.data();
    delete online_.data();
    placement_.reset();
}

// ---- the dialogs ----------------------------------------------------------------------------

CAkkuInfoDlg* CClassicFrameLayer::GetPackDialog(int index) const
{
    // Only indexes 0 to 2 are valid; anything else gives null.
    return index >= 0 && index < 3 ? packs_[size_t(index)].data() : nullptr;
}

CCellInfoDlg* CClassicFrameLayer::GetCellDialog() const
{
    return cell_.data();
}

CCrsInfoDlg* CClassicFrameLayer::GetCursorDialog() const
{
    return cursor_.data();
}

COnlineDlg* CClassicFrameLayer::GetOnlineDialog() const
{
    return online_.data();
}

// Makes a dialog on first use, a child window of the main window whose
// commands go to the frame.
template <class Dialog, class... Args>
Dialog* CClassicFrameLayer::Made(QPointer<Dialog>& dialog, Args... args)
{
    // Nothing is made before Create has set window_; an existing dialog is returned as it is.
    if (!dialog && window_) {
        dialog = new Dialog(window_, args...);
        // SetParent runs before Create, so the dialog sends its commands to the frame from the
        // start.
        dialog->SetParent(&frame_);
        dialog->Create();
    }
    return dialog.data();
}

void CClassicFrameLayer::ShowPackInfo(int index, bool force)
{
    // Dialog index 0 is made with the number 1, and so on up to index 2 and number 3.
    if (index >= 0 && index <= 2)
        Toggle(Made(packs_[size_t(index)], static_cast<const char*>(nullptr), index + 1), force);
}

void CClassicFrameLayer::ShowCellInfo(bool force)
{
    Toggle(Made(cell_, static_cast<const char*>(nullptr)), force);
}

void CClassicFrameLayer::ShowCursorInfo(bool force)
{
    // Records whether this call makes the dialog, so the globals are set only when it is created.
    const bool made = !cursor_;
    Made(cursor_, static_cast<const char*>(nullptr));
    // The diagram and the engine reach it in place of the cursor pane.
    if (made && cursor_) {
        CursorInfoDialog = cursor_;
        CursorInfoTarget = cursor_;
    }
    Toggle(cursor_, force);
}

COnlineDlg* CClassicFrameLayer::MadeOnlineDialog()
{
    const bool made = !online_;
    Made(online_, static_cast<const char*>(nullptr));
    // The engine is set only when the dialog is first made.
    if (made && online_)
        online_->SetEngine(&frame_);
    return online_;
}

void CClassicFrameLayer::ShowOnlineInfo(bool force)
{
    if (COnlineDlg* online = MadeOnlineDialog()) {
        // The mode is applied on every toggle, so it follows the current setting.
        online->ShowMode(TerminalModeSetting.GetValue());
        Toggle(online, force);
    }
}

void CClassicFrameLayer::ShowPackValues(int index, const CAkkuDataClw& row)
{
    // Values for a pack whose dialog was never made are dropped.
    if (CAkkuInfoDlg* dialog = GetPackDialog(index))
        dialog->SetData(row);
}

void CClassicFrameLayer::ShowCellValues(const CAkkuDataCellInfoData& cells)
{
    if (cell_)
        cell_->SetData(cells);
}

void CClassicFrameLayer::EchoTerminal(const std::string& text)
{
    if (online_)
        online_->AppendTerminalText(text);
}

void CClassicFrameLayer::EchoList(const std::string& text)
{
    if (online_)
        online_->AddListLine(text);
}

void CClassicFrameLayer::EchoTerminalNote(const std::string& text, bool afterLoneCr)
{
    if (online_)
        online_->AppendTerminalNote(text, afterLoneCr);
}

void CClassicFrameLayer::EchoListNote(const std::string& text)
{
    if (online_)
        online_->AddListNote(text);
}

// ---- bars, status bar, menus ----------------------------------------------------------------

CClassicToolBar* CClassicFrameLayer::GetBar(UINT barId) const
{
    for (CClassicToolBar* bar : bars_)
        if (bar->GetId() == barId)
            return bar;
    return nullptr;
}

QMenuBar* CClassicFrameLayer::GetMenuBar() const
{
    return window_ ? window_->menuBar() : nullptr;
}

void CClassicFrameLayer::SetStatusPaneText(UINT paneId, const std::string& text)
{
    if (statusBar_)
        statusBar_->SetPaneText(paneId, text);
}

void CClassicFrameLayer::UpdateStatusPanes()
{
    if (!statusBar_)
        return;
    // What passed over the link since the last look.
    statusBar_->SetActivity((RxActivityFlag ? 1 : 0) + (TxActivityFlag ? 2 : 0));
    RxActivityFlag = false;
    TxActivityFlag = false;
}

void CClassicFrameLayer::UpdateBars()
{
    // On every tick, each action of each bar is passed through the frame's update handlers.
    for (CClassicToolBar* bar : bars_)
        bar->UpdateButtons([this](CCmdUI& ui) { frame_.UpdateCommandUI(ui); });
    UpdateStatusPanes();
}

void CClassicFrameLayer::RunCommand(UINT id)
{
    // Posted rather than run directly, so the command runs on a later turn of the event loop,
    // after the button or menu handler has returned.
    frame_.PostMessage(WM_COMMAND, id);
}

void CClassicFrameLayer::OnToolBarDropDown(UINT buttonId, QToolButton* button)
{
    ClassicMenu items;
    // Only these two buttons have menus; any other id returns without showing one.
    if (buttonId == ID_FILE_NEW)
        items = ClassicMenus::NewMenu();
    else if (buttonId == ID_WINDOW_NEW)
        items = ClassicMenus::NewWindowMenu();
    else
        return;
    QMenu menu(button);
    ClassicMenus::Fill(menu, items);
    if (buttonId == ID_FILE_NEW) {
        // Only these rules decide: the menu belongs to the bar, not the frame.
        for (QAction* a : menu.actions()) {
            const UINT id = UINT(a->data().toInt());
            // The three pack commands must be consecutive; n runs from 0 to 2. An item is disabled
            // only when its slot is taken and that pack document is empty.
            if (id >= ID_PACK1_ONLINE && id <= ID_PACK3_ONLINE) {
                const int n = int(id - ID_PACK1_ONLINE);
                a->setEnabled(!(PackDocSlotTable[n] && frame_.IsPackDocEmpty(n)));
            } else if (id == ID_NEW_VANTOR_PARAMETER) {
                // New parameters are blocked while a parameter document or the properties sheet is
                // open.
                a->setEnabled(!frame_.IsParameterDocumentOpen() && !frame_.IsPropertiesSheetOpen());
            }
        }
    }
    // The menu opens at the button's bottom left corner; without a button it opens at the origin.
    const QPoint at = button ? button->mapToGlobal(button->rect().bottomLeft()) : QPoint();
    QAction* chosen = kv::Ui().RunPopupMenu(menu, at);
    // Items with id 0, such as separators, and disabled items never post a command.
    if (chosen && chosen->isEnabled() && chosen->data().toInt())
        RunCommand(UINT(chosen->data().toInt()));
}

void CClassicFrameLayer::ShowToolbarsMenu(const QPoint& globalPos)
{
    QMenu menu(window_);
    ClassicMenus::Fill(menu, ClassicMenus::ToolbarsMenu());
    ClassicMenus::UpdateItems(menu, [this](CCmdUI& ui) { frame_.UpdateCommandUI(ui); });
    QAction* chosen = kv::Ui().RunPopupMenu(menu, globalPos);
    if (chosen && chosen->isEnabled() && chosen->data().toInt())
        RunCommand(UINT(chosen->data().toInt()));
}

bool CClassicFrameLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    // A right click over a bar, the status bar or the empty space beside the
    // bars opens the bars' menu; anywhere else the main window has none.
    auto* e = static_cast<QContextMenuEvent*>(event);
    if (watched == window_) {
        QWidget* child = window_->childAt(e->pos());
        // No child under the point means the empty space beside the bars, which counts as over a
        // bar.
        bool overBar = !child;
        // Walks up the parents, so a click on a bar's button or the status bar's label still
        // counts.
        for (QWidget* w = child; w && w != window_; w = w->parentWidget()) {
            if (qobject_cast<QToolBar*>(w) || qobject_cast<QStatusBar*>(w)) {
                overBar = true;
                break;
            }
        }
        if (overBar)
            ShowToolbarsMenu(e->globalPos());
        // The event is consumed even when it is not over a bar, so the main window shows no other
        // context menu.
        return true;
    }
    if (qobject_cast<QToolBar*>(watched)) {
        ShowToolbarsMenu(e->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CClassicFrameLayer::ToggleBar(QWidget* bar)
{
    if (bar)
        bar->setVisible(bar->isHidden());
}

void CClassicFrameLayer::OpenContextMenu(QWidget* target)
{
    // As a keyboard request: the menu opens at the window's top left corner.
    if (target)
        QApplication::postEvent(target, new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(-1, -1),
                                                              target->mapToGlobal(QPoint(-1, -1))));
}

void CClassicFrameLayer::RegisterCommands()
{
    OnCommandRange(ID_INFO_PACK1, ID_INFO_PACK1 + 2, [this](UINT id) { ShowPackInfo(int(id - ID_INFO_PACK1), false); });
    OnUpdateCommandRange(ID_INFO_PACK1, ID_INFO_PACK1 + 2, [this](CCmdUI* ui) {
        const int index = int(ui->m_nID - ID_INFO_PACK1);
        const bool shown = Visible(GetPackDialog(index));
        ui->SetCheck(shown ? 1 : 0);
        // A shown dialog stays enabled so it can be hidden again. Otherwise, pack 1 needs a device
        // kind with pack 1, and packs 2 and 3 need a charger.
        ui->Enable(shown || (index == 0 ? frame_.IsKindWithPack1() : frame_.IsKindCharger()));
    });
    OnCommandId(ID_INFO_CELL, [this] { ShowCellInfo(false); });
    OnUpdateCommandId(ID_INFO_CELL, [this](CCmdUI* ui) {
        ui->SetCheck(Visible(cell_) ? 1 : 0);
        ui->Enable(Visible(cell_) || frame_.IsKindWithPack1());
    });
    OnCommandId(ID_INFO_CURSOR, [this] { ShowCursorInfo(false); });
    OnUpdateCommandId(ID_INFO_CURSOR, [this](CCmdUI* ui) { ui->SetCheck(Visible(cursor_) ? 1 : 0); });
    OnCommandId(ID_INFO_ONLINE, [this] { ShowOnlineInfo(false); });
    OnUpdateCommandId(ID_INFO_ONLINE, [this](CCmdUI* ui) { ui->SetCheck(Visible(online_) ? 1 : 0); });

    OnCommandId(ID_INFO_MENU1, [this] {
        if (Visible(cursor_))
            OpenContextMenu(cursor_);
    });
    OnUpdateCommandId(ID_INFO_MENU1, [this](CCmdUI* ui) { ui->Enable(Visible(cursor_)); });
    OnCommandId(ID_INFO_MENU2, [this] {
        if (Visible(online_))
            OpenContextMenu(online_->IsTerminalMode() ? static_cast<QWidget*>(online_->Terminal())
                                                      : static_cast<QWidget*>(online_->List()));
    });
    OnUpdateCommandId(ID_INFO_MENU2, [this](CCmdUI* ui) { ui->Enable(Visible(online_)); });

    OnCommandId(ID_CURSOR_TIME_SEC, [] {
        CursorInfoTimeSecSetting.SetValue(CursorInfoTimeSecSetting.GetValue() ? 0 : 1);
    });
    OnUpdateCommandId(ID_CURSOR_TIME_SEC,
                      [](CCmdUI* ui) { ui->SetCheck(CursorInfoTimeSecSetting.GetValue() ? 1 : 0); });
    OnCommandId(ID_PACK_INFO_TIME_SEC, [this] {
        PackInfoTimeSecSetting.SetValue(PackInfoTimeSecSetting.GetValue() ? 0 : 1);
        // The pack dialogs that exist are refreshed so their times follow the new setting at once.
        for (auto& pack : packs_)
            if (pack)
                pack->Refresh();
    });
    OnUpdateCommandId(ID_PACK_INFO_TIME_SEC,
                      [](CCmdUI* ui) { ui->SetCheck(PackInfoTimeSecSetting.GetValue() ? 1 : 0); });

    OnCommandId(ID_SAVE_ONLINE_DATA_AS, [this] {
        if (online_)
            online_->PostMessage(WM_COMMAND, ID_ONLINE_SAVE_AS);
    });
    // Saving is enabled only when the online dialog exists and holds something.
    OnUpdateCommandId(ID_SAVE_ONLINE_DATA_AS, [this](CCmdUI* ui) { ui->Enable(online_ && !online_->IsEmpty()); });
    auto toggleMode = [this] {
        if (online_)
            online_->PostMessage(WM_COMMAND, ID_ONLINE_TERMINAL_MODE);
    };
    OnCommandId(ID_TERMINAL_MODE, toggleMode);
    // Both ids toggle the mode; only the second gets an update handler here.
    OnCommandId(ID_TERMINAL_MODE2, toggleMode);
    OnUpdateCommandId(ID_TERMINAL_MODE2, [this](CCmdUI* ui) {
        ui->Enable(online_ != nullptr);
        ui->SetCheck(TerminalModeSetting.GetValue() ? 1 : 0);
    });

    for (const ClassicBarSpec& spec : ClassicBarTable()) {
        // Each bar's id doubles as the command that shows or hides that bar.
        OnCommandId(spec.id, [this, id = spec.id] { ToggleBar(GetBar(id)); });
        OnUpdateCommandId(spec.id, [this, id = spec.id](CCmdUI* ui) {
            CClassicToolBar* bar = GetBar(id);
            ui->SetCheck(bar && !bar->isHidden() ? 1 : 0);
        });
    }
    OnCommandId(ID_VIEW_STATUS_BAR, [this] { ToggleBar(statusBar_); });
    OnUpdateCommandId(ID_VIEW_STATUS_BAR,
                      [this](CCmdUI* ui) { ui->SetCheck(statusBar_ && !statusBar_->isHidden() ? 1 : 0); });
}

namespace kv::classic {

void InstallClassicFrameLayer()
{
    // The frame calls the factory and gets a new layer for each frame.
    SetFrameLayerFactory([](CMainFrame& frame) { return std::make_unique<CClassicFrameLayer>(frame); });
}

} // namespace kv::classic
