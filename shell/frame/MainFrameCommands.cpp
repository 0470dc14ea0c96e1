// The main frame's commands: the command table entered in the frame's
// command map, the state its rules read, and the handlers.
#include "AkkuDocManager.h"
#include "AxisDefinition.h"
#include "CommandStrings.h"
#include "CurveSelection.h"
#include "DeviceIdent.h"
#include "DeviceSelDlg.h"
#include "DocumentFactories.h"
#include "DoSaveDocument.h"
#include "ZelmarkDoc.h"
#include "EnginePresets.h"
#include "FrameCommandTable.h"
#include "FrameDialogs.h"
#include "GraphDrawModeDlg.h"
#include "MainFrame.h"
#include "PaneDocking.h"
#include "PackGlobals.h"
#include "PortPages.h"
#include "ProgramVariant.h"
#include "ProjectRCVersion.h"
#include "SerComm.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "StatusBarPanes.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include "UpdateHost.h"
#include "VantorPage.h"
#include "WindowsDlg.h"
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <strings.h>

using kv::shell::FrameCommand;
using kv::shell::FrameCommandState;

namespace {

constexpr const char* MailTool = "xdg-email";

// Looked up again only when the search path changes: the rules ask often.
bool MailToolAvailable()
{
    static QByteArray searchedPath;
    static bool available = false;
    static bool searched = false;
    const QByteArray path = qgetenv("PATH");
    if (!searched || path != searchedPath) {
        available = !QStandardPaths::findExecutable(MailTool).isEmpty();
        searchedPath = path;
        searched = true;
    }
    return available;
}

bool IsToggled(const CBoolSetting& setting)
{
    return setting.GetValue() != 0;
}

void Toggle(CBoolSetting& setting)
{
    setting.SetValue(setting.GetValue() ? 0 : 1);
}

} // namespace

// ---- the table in the command map -------------------------------------------------------------

void CMainFrame::RegisterCommandTable()
{
    for (const FrameCommand& c : kv::shell::FrameCommandTable()) {
        // Overlapping entries (the Properties items inside the range items)
        // all dispatch by the id, so the entry that covers it decides.
        if (c.run)
            OnCommandRange(c.first, c.last, [this](UINT id) { RunFrameCommand(id); });
        OnUpdateCommandRange(c.first, c.last, [this](CCmdUI* ui) { UpdateFrameCommand(ui); });
    }
}

void CMainFrame::RunFrameCommand(UINT id)
{
    const FrameCommand* c = kv::shell::FindFrameCommand(id);
    if (!c || !c->run)
        return;
    // A command reaches the frame only while its rule lets it: a stale
    // posted command must not erase a log or start a replay after all.
    if (c->enabled && !c->enabled(CommandState(), id))
        return;
    c->run(*this, id);
}

void CMainFrame::UpdateFrameCommand(CCmdUI* cmdUI)
{
    const FrameCommand* c = kv::shell::FindFrameCommand(cmdUI->m_nID);
    if (!c) {
        cmdUI->ContinueRouting();
        return;
    }
    if (!kv::shell::ApplyRule(*c, CommandState(), *cmdUI))
        cmdUI->ContinueRouting();
}

FrameCommandState CMainFrame::CommandState()
{
    FrameCommandState s;
    s.hasPortObject = GetSerComm() != nullptr;
    s.portOpen = IsPortOpen();
    s.firmwareBusy = IsBusy() != 0;
    s.parameterTransfer = PollParameterTransfer() != 0;
    s.firmwarePathSet = !firmware_->GetFirmwarePath().empty();
    s.vantorPageLocked = IsVantorPageLocked();
    s.vantorEditLocked = IsVantorEditLocked();
    s.identVantorSeries = GetDeviceIdent().IsVantorSeries();
    s.identVantorValue = GetDeviceIdent().IsVantorValue();
    s.kinds[0] = IsKindCharger();
    s.kinds[1] = IsKindBalancer();
    s.kinds[2] = IsKindSpeedController();
    s.kinds[3] = IsKindTransmitter();
    s.kinds[4] = IsKindReceiverBattery();
    s.tessarin = kv::CurrentProgram().IsTessarin();

    s.deviceSelectionShown = deviceSelection_ && deviceSelection_->IsShown();
    s.vantorSheetOpen = IsVantorSheetOpen();
    s.parameterDocumentOpen = OpenVantorParameterDocument != nullptr;
    for (UINT i = 0; i < 6; ++i) {
        s.paneVisible[i] = IsPaneShown(ID_PANE_PACK1 + i);
    }
    s.hasActiveChild = MDIGetActive() != nullptr;
    CDocument* active = GetActiveDocument();
    s.activeDocument = active != nullptr;
    s.activeIsPackDocument = dynamic_cast<CTessarinDoc*>(active) != nullptr;
    s.tabbedMdi = tabbedMdi_;
    s.statusBarVisible = statusBar_ && !statusBar_->isHidden();
    s.look = GetApplicationLook();

    for (int k = 0; k < 3; ++k) {
        s.slotUsed[k] = PackDocSlotTable[k] != nullptr;
        s.slotDocumentEmpty[k] = IsPackDocEmpty(k);
        s.autoWindow[k] = GetAutoWindow(k) != 0;
        for (int i = 0; i < 10; ++i)
            s.rangeIndices[k][i] = CurrentCurveSelections[std::size_t(k)].rangeIndices[i];
    }
    for (int i = 0; i < EnginePresets::GridFlagCount; ++i)
        s.grid[i] = EnginePresets::GridFlags[i];
    s.recording = GetLadSession().IsRecording();
    s.replaying = GetLadSession().IsReplaying();
    s.packInfoTimeSec = IsToggled(PackInfoTimeSecSetting);
    s.cursorInfoTimeSec = IsToggled(CursorInfoTimeSecSetting);
    s.trickle = GetTrickle().GetValue() != 0;
    s.doNotSavePacks = IsToggled(DoNotSavePackFilesSetting);
    s.doNotSavePacksEnabled = DoNotSavePackFilesSetting.IsEnabled() != FALSE;
    s.mailToolAvailable = MailToolAvailable();
    return s;
}

// ---- windows ------------------------------------------------------------------------------------

namespace {

// One more window of the template's kind for the document, beside `other`.
void OpenAnotherWindow(CDocTemplate& tmpl, CDocument& doc, CMDIChildWnd* other)
{
    CFrameWnd* frame = tmpl.CreateNewFrame(&doc, other);
    if (!frame) {
        AfxMessageBox(kv::resources::IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    tmpl.InitialUpdateFrame(frame, &doc);
}

} // namespace

void CMainFrame::OnWindowNew()
{
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    if (CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr)
        OpenAnotherWindow(*tmpl, *doc, active);
}

void CMainFrame::OnNewListWindow()
{
    kv::Ui().BeginWaitCursor();
    struct WaitEnd {
        ~WaitEnd() { kv::Ui().EndWaitCursor(); }
    } waitEnd;
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    if (!active || !doc) {
        AfxMessageBox(kv::resources::IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!dynamic_cast<CTessarinDoc*>(doc))
        return;
    CTessarinApp* app = TheTessarinApp();
    if (CDocTemplate* list = app ? app->listTemplate : nullptr)
        OpenAnotherWindow(*list, *doc, active);
}

void CMainFrame::OnWindowArrange()
{
    // Qt keeps minimised windows in a row of their own; nothing to arrange.
}

// ---- panes and settings -------------------------------------------------------------------------

void CMainFrame::OnTogglePane(UINT paneId)
{
    QDockWidget* pane = GetPane(paneId);
    if (!pane)
        return;
    const bool show = !IsPaneShown(paneId);
    if (docking_)
        docking_->ShowPane(pane, show);
    else if (show) {
        pane->show();
        pane->raise();
    } else {
        pane->hide();
    }
    if (QWidget* w = GetWidget())
        w->updateGeometry();
}

void CMainFrame::OnToggleStatusBar()
{
    if (statusBar_)
        statusBar_->setVisible(statusBar_->isHidden());
}

void CMainFrame::OnPackInfoTimeSec()
{
    Toggle(PackInfoTimeSecSetting);
}

void CMainFrame::OnCursorInfoTimeSec()
{
    Toggle(CursorInfoTimeSecSetting);
}

void CMainFrame::OnOptions()
{
    kv::shell::FrameDialogs().ShowOptions(*this, GetWidget());
}

void CMainFrame::OnCheckForUpdates()
{
    kv::update::CAppUpdateHost host(QString::fromStdString(CProjectRCVersion::ProductName()),
                                    QString::fromStdString(CProjectRCVersion::ProductVersion()), &GetDeviceList(),
                                    AdminMode != 0);
    kv::shell::FrameDialogs().CheckForUpdates(host, GetWidget());
}

void CMainFrame::OnPortProperties()
{
    CComPortSheet sheet(101, GetWidget(), &GetPortList(), GetSerComm(), {&GetBeepSetting()}, this);
    // The sheet's OK stores the port and connects again.
    kv::shell::RunFrameDialog(sheet);
}

void CMainFrame::OnTerminalMode()
{
    // The pane switches its terminal mode.
    if (COutputWnd* pane = GetOutputPane())
        pane->PostMessage(WM_COMMAND, ID_TERMINAL_MODE);
}

namespace {

// Why the mail tool did not take the mail: what it said on its error output,
// then what its exit status means.
std::string MailToolReason(QProcess& tool, int exitCode, QProcess::ExitStatus status)
{
    QString said = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    // A tool that talks at length (xdg-email names every browser it did not
    // find) comes to its reason last: its last lines are shown.
    const QStringList lines = said.split(u'\n');
    if (lines.size() > 3)
        said = QStringLiteral("...\n") + lines.mid(lines.size() - 3).join(u'\n');
    if (said.size() > 600)
        said = QStringLiteral("...") + said.right(600);
    std::string meaning;
    if (status != QProcess::NormalExit)
        meaning = kv::LoadString(kv::resources::IDS_MAIL_CRASHED);
    else if (exitCode >= 1 && exitCode <= 5)
        meaning = kv::LoadString(kv::resources::IDS_MAIL_EXIT_1 + UINT(exitCode - 1));
    else
        meaning = kv::FormatMessageText(kv::LoadString(kv::resources::IDS_MAIL_EXIT_OTHER), std::to_string(exitCode));
    const std::string ending = std::string(MailTool) + ": " + meaning;
    return said.isEmpty() ? ending : said.toStdString() + "\n" + ending;
}

} // namespace

void CMainFrame::OnSendMail()
{
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    // The mail goes with the document as it stands: an unsaved or changed
    // document is written to a file of its own first, its own file untouched.
    std::string attachment = doc->GetPathName();
    QString copyFolder;
    if (attachment.empty() || doc->IsModified()) {
        QTemporaryDir folder;
        if (!folder.isValid())
            return;
        std::string name = doc->GetPathName().empty() ? doc->GetTitle() : QFileInfo(QString::fromStdString(doc->GetPathName())).fileName().toStdString();
        for (char& c : name)
            if (c == '/' || c == '\0')
                c = '_';
        if (doc->GetPathName().empty() && doc->GetDocTemplate()) {
            const std::vector<std::string> exts = doc->GetDocTemplate()->GetFilterExtensions();
            if (!exts.empty())
                name += exts.front();
        }
        attachment = folder.path().toStdString() + "/" + name;
        const BOOL modified = doc->IsModified();
        const std::string path = doc->GetPathName();
        const BOOL saved = doc->OnSaveDocument(attachment);
        doc->SetModifiedFlag(modified);
        if (path.empty())
            doc->ClearPathName();
        if (!saved)
            return;
        // The mail program reads the file after the tool has handed it on.
        folder.setAutoRemove(false);
        copyFolder = folder.path();
    }
    // The tool says only by its ending whether a mail program took the mail,
    // and it may take its time (a mail program starting): its answer is
    // awaited without holding the window. An argument list, no shell: the
    // path goes to the tool as it is. A tool still running when the window
    // goes ends with it; a mail program it started goes on.
    auto* tool = new QProcess(GetWidget());
    tool->setStandardOutputFile(QProcess::nullDevice());
    const auto dropCopy = [copyFolder] {
        if (!copyFolder.isEmpty())
            QDir(copyFolder).removeRecursively();
    };
    QObject::connect(tool, &QProcess::finished, tool, [tool, dropCopy](int exitCode, QProcess::ExitStatus status) {
        tool->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0)
            return;
        dropCopy();
        AfxMessageBox(kv::FormatMessageText(kv::LoadString(kv::resources::IDS_MAIL_NOT_HANDED_ON),
                                            MailToolReason(*tool, exitCode, status)),
                      MB_OK | MB_ICONEXCLAMATION);
    });
    QObject::connect(tool, &QProcess::errorOccurred, tool, [tool, dropCopy](QProcess::ProcessError error) {
        // A tool that started and failed ends through finished().
        if (error != QProcess::FailedToStart)
            return;
        tool->deleteLater();
        dropCopy();
        AfxMessageBox(kv::FormatMessageText(kv::LoadString(kv::resources::IDS_MAIL_FAILED), MailTool),
                      MB_OK | MB_ICONEXCLAMATION);
    });
    tool->start(MailTool, {"--attach", QString::fromStdString(attachment)});
}

// ---- diagrams and presets -----------------------------------------------------------------------

void CMainFrame::OnNewPackOnline(int output)
{
    if (output < 0 || output > 2)
        return;
    CCrvSelDlgXfer& selection = CurrentCurveSelections[std::size_t(output)];
    const CCrvSelDlgXfer kept = selection;
    if (!kv::shell::FrameDialogs().SelectCurves(selection, output, IsKindSpeedController(), GetWidget()))
        return;
    struct RestoreSelection {
        CCrvSelDlgXfer& selection;
        const CCrvSelDlgXfer& kept;
        ~RestoreSelection() { selection = kept; }
    } restore{selection, kept};
    // The pack counts as live while it starts, whatever way the start leaves.
    // The reset on a failed start is a handler of its own, not a guard's
    // destructor: GCC 12 (-O1 and up) drops a global's store from a cleanup
    // that the selection's member-wise copy follows, and the flag stayed set.
    LiveLineFlag = 1;
    try {
        // The choice applies to the new window only.
        StartNewPack(output + 1);
    } catch (...) {
        LiveLineFlag = 0;
        throw;
    }
    LiveLineFlag = 0;
}

void CMainFrame::OnAutoWindow(int output)
{
    SetAutoWindow(output, GetAutoWindow(output) ? 0 : 1);
}

void CMainFrame::OnGraphSelection(int output)
{
    if (output < 0 || output > 2)
        return;
    CCrvSelDlgXfer& selection = CurrentCurveSelections[std::size_t(output)];
    if (!kv::shell::FrameDialogs().SelectCurves(selection, output, IsKindSpeedController(), GetWidget()))
        return;
    const int kind = GetDeviceKind();
    if (kind >= 0 && kind <= 4)
        DeviceCurveSelections[std::size_t(kind * 3 + output)] = selection;
}

void CMainFrame::OnGraphDesign(int output)
{
    if (output < 0 || output > 2)
        return;
    CCrvSelDlgXfer& selection = CurrentCurveSelections[std::size_t(output)];
    int indices[10];
    std::copy(std::begin(selection.rangeIndices), std::end(selection.rangeIndices), indices);
    // The sheet's pages store into the copy only when applied, so the copy
    // goes back whichever way the sheet ends.
    kv::shell::FrameDialogs().EditGraphRanges(indices, output, GetWidget());
    std::copy(std::begin(indices), std::end(indices), selection.rangeIndices);
}

void CMainFrame::OnGraphRange(int output, int mode)
{
    if (output < 0 || output > 2 || mode < 0 || mode > 6)
        return;
    for (int& index : CurrentCurveSelections[std::size_t(output)].rangeIndices)
        index = mode;
}

void CMainFrame::OnGridToggle(int axisKind)
{
    if (axisKind < 0 || axisKind >= EnginePresets::GridFlagCount)
        return;
    EnginePresets::GridFlags[axisKind] = EnginePresets::GridFlags[axisKind] == 1 ? 0 : 1;
}

void CMainFrame::OnUcellLevel()
{
    kv::shell::FrameDialogs().EditCellThreshold(UcellMinSetting, GetWidget());
}

void CMainFrame::OnColors(bool cells)
{
    kv::shell::FrameDialogs().EditColors(cells ? CellColorList : CurveColorList, cells ? 14 : 21, cells, GetWidget());
}

void CMainFrame::OnPenSize(bool cells)
{
    int* widths = cells ? DiagramCellPenSizes.data() : DiagramCurvePenSizes.data();
    kv::shell::FrameDialogs().EditPenSizes(widths, cells ? 14 : 20, cells, GetWidget());
}

void CMainFrame::OnGraphDrawMode()
{
    if (kv::shell::FrameDialogs().EditGraphDrawMode(GraphDrawModeSetting, GetWidget()))
        UpdateAllPackViews();
}

void CMainFrame::OnTrickle()
{
    Toggle(GetTrickle());
}

void CMainFrame::OnDontSavePacks()
{
    Toggle(DoNotSavePackFilesSetting);
}

// ---- engine slots -------------------------------------------------------------------------------

CTessarinDoc* CMainFrame::CreatePackDocument(int n)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager || n < 1 || n > 3)
        return nullptr;
    // Templates 130 to 132: a child window with the diagram view.
    for (CDocTemplate* t : app->m_pDocManager->GetTemplates())
        if (t->GetResourceId() == UINT(129 + n))
            return dynamic_cast<CTessarinDoc*>(t->OpenDocumentFile(std::string()));
    return nullptr;
}

void CMainFrame::BroadcastToContainers(UINT message, LPARAM lParam)
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pDocManager) {
        for (CDocTemplate* t : app->m_pDocManager->GetTemplates()) {
            const std::vector<CDocument*> docs = t->GetDocuments();
            for (CDocument* d : docs)
                if (auto* container = dynamic_cast<CZelmarkDoc*>(d))
                    container->SendToViews(message, lParam);
        }
    }
    // After a reconnect during an unfinished update the dialog shows the
    // update's state again.
    if (message == WM_CONNECTION_CHANGED && IsFirmwareDialogShown()) {
        const CFirmUpdCounts& sent = firmware_->GetSent();
        const CFirmUpdCounts& totals = firmware_->GetTotals();
        const bool sentAll = sent.bytes > 0 && sent.pages == totals.pages && sent.lines == totals.lines
                             && sent.bytes == totals.bytes;
        if (!sentAll)
            SendMessage(WM_FIRMWARE_PROCEED, 0);
    }
}

void CMainFrame::OnWindowManager()
{
    CWindowsDlg dialog(*this, GetWidget());
    kv::shell::RunFrameDialog(dialog);
}
