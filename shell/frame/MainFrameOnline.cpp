// The main frame's timer, the recording and replay of online-data files with
// their titles, and the question asked when the window closes while a device
// is in use.
#include "AppendFileDialog.h"
#include "CommandStrings.h"
#include "FirmwareDialogOwner.h"
#include "LadFileReadWnd.h"
#include "VantorTransfer.h"
#include "MainFrame.h"
#include "OutputEdit.h"
#include "PackGlobals.h"
#include "ProgramVariant.h"
#include "ShellCommandIds.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include <QMainWindow>
#include <ctime>
#include <filesystem>

int RecordingFilterIndex = 0;
int ReplayFilterIndex = 0;

namespace {

// The recording's file: the save dialog with the proposed name, which asks
// itself whether an existing file is replaced or continued. Tessarin's asks
// the usual overwrite question instead: an existing file is only replaced.
bool PromptRecordingFile(std::string& path, bool& append, int& filterIndex, const std::string& folder,
                         const std::string& proposedName, QWidget* parent)
{
    const std::string filter = kv::LoadString(kv::resources::IDS_RECORDING_FILTER);
    const DWORD overwrite = kv::CurrentProgram().IsTessarin() ? OFN_OVERWRITEPROMPT : 0;
    CAppendFileDialog dialog(FALSE, "lad", proposedName.c_str(), OFN_HIDEREADONLY | OFN_ENABLESIZING | overwrite,
                             filter.c_str(), parent, FALSE);
    dialog.SetFilterIndex(filterIndex);
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    append = dialog.GetAppend() != FALSE;
    filterIndex = dialog.GetFilterIndex();
    return true;
}

} // namespace

// ---- timer ------------------------------------------------------------------------------------

void CMainFrame::OnTimer(UINT_PTR)
{
    // A tick that a message box of the tick lets through waits for the next one.
    if (IsInTick())
        return;
    // Tessarin's first tick brings back the dialogs that were shown.
    if (layer_)
        layer_->OnTimer();
    ReplayTick();
    UpdateFirmwareDialog();
    OnTimerTick();
}

void CMainFrame::UpdateFirmwareDialog()
{
    if (firmwareDialog_)
        firmwareDialog_->UpdateLifetime(*firmware_);
}

bool CMainFrame::IsFirmwareDialogShown() const
{
    return firmwareDialog_ && firmwareDialog_->GetDialog();
}

// ---- titles -----------------------------------------------------------------------------------

std::string CMainFrame::AppName() const
{
    return AfxGetApp() ? AfxGetApp()->m_pszAppName : std::string(kv::CurrentProgram().ProgramName());
}

void CMainFrame::SetTitle(const std::string& title)
{
    title_ = title;
    OnUpdateFrameTitle(TRUE);
}

// ---- replay -----------------------------------------------------------------------------------

CLadFileReadWnd* CMainFrame::GetReplayWindow() const
{
    return static_cast<CLadFileReadWnd*>(replayWindow_.data());
}

void CMainFrame::CloseReplayWindow()
{
    if (replayWindow_) {
        replayWindow_->hide();
        delete replayWindow_.data();
    }
}

BOOL CMainFrame::OpenLadPlayback(const std::string& path)
{
    // Replayed lines would go into a recording that takes only what the
    // device sends while the device's own lines are held back: no replay
    // while a recording is open, as none while a pack slot is used.
    bool slotUsed = false;
    for (CTessarinDoc* doc : PackDocSlotTable)
        slotUsed = slotUsed || doc != nullptr;
    if (slotUsed || GetLadSession().IsRecording()) {
        MessageBeep(MB_ICONASTERISK);
        return FALSE;
    }
    SetTitle("Read:" + GetTitleFileName(path) + " - " + AppName());

    CloseReplayWindow();
    auto* window = new CLadFileReadWnd(GetWidget());
    if (!CMainAkku::OpenLadPlayback(path, window)) {
        delete window;
        SetTitle(AppName());
        // The engine drops the reason; opening once more names it.
        std::string report = kv::LoadString(AFX_IDP_FAILED_TO_OPEN_DOC);
        try {
            COriginalLadFile probe(path, 0, 0);
        } catch (const CLadFileException& e) {
            report = e.what();
        }
        ShowReport(report);
        return FALSE;
    }
    replayWindow_ = window;
    window->SetCancelHandler([this] {
        if (CLadFileReadDlg* p = GetLadSession().GetProgress())
            p->Cancel();
    });
    QWidget* main = GetWidget();
    if (!main || !main->isMinimized())
        window->show();
    if (COutputWnd* pane = GetOutputPane())
        pane->ActivateTab(COutputWnd::DatafileTab);
    return TRUE;
}

bool CMainFrame::PlayBackLadLine()
{
    return CMainAkku::PlayBackLadLine();
}

void CMainFrame::OnReplayEnd()
{
    CMainAkku::OnReplayEnd();
    SetTitle(AppName());
    CloseReplayWindow();
}

void CMainFrame::EchoDatafile(const std::string& text)
{
    if (COutputWnd* pane = GetOutputPane())
        pane->AppendDatafile(text);
}

void CMainFrame::ShowReport(const std::string& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnReadOnlineData()
{
    kv::FilePromptRequest request;
    request.open = true;
    request.title = kv::LoadString(AFX_IDS_OPENFILE);
    request.filters = CAppendFileDialog::ParseFilter(kv::LoadString(kv::resources::IDS_REPLAY_FILTER).c_str());
    request.filterIndex = ReplayFilterIndex;
    request.defaultExtension = ".lad";
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
    request.initialFolder = GetLadFolder(-1);
    if (!kv::Ui().PromptFile(request))
        return;
    ReplayFilterIndex = request.filterIndex;
    SetLadFolder(request.fileName);
    OpenLadPlayback(request.fileName);
}

// ---- recording --------------------------------------------------------------------------------

void CMainFrame::OnStartRecording()
{
    const std::string folder = GetLadFolder(-1);
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    const std::string proposed = CLadSession::ProposedRecordingPath(folder, local, [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::exists(p, ec);
    });
    // The dialog gets the name without folder and extension.
    const std::string name = std::filesystem::path(proposed).stem().string();

    std::string path;
    bool append = false;
    int filter = RecordingFilterIndex;
    if (!PromptRecordingFile(path, append, filter, folder, name, GetWidget()))
        return; // a running recording goes on
    RecordingFilterIndex = filter;
    // The second filter keeps a controller's SHORT lines as ASCII.
    if (StartRecording(path, append, filter == 1)) {
        SetTitle(GetTitleFileName(path) + " - " + AppName());
    } else {
        // The earlier recording is closed already: the title names none.
        SetTitle(AppName());
    }
}

void CMainFrame::OnRecordingStopped()
{
    // A replay started before the recording names its file again.
    if (GetLadSession().IsReplaying() && !ReplayFilePath.empty())
        SetTitle("Read:" + GetTitleFileName(ReplayFilePath) + " - " + AppName());
    else
        SetTitle(AppName());
}

void CMainFrame::OnCloseRecording()
{
    CloseRecording();
    SetTitle(AppName());
}

void CMainFrame::OnSaveOnlineDataAs()
{
    // The pane saves the text of its active tab.
    if (COutputWnd* pane = GetOutputPane())
        pane->SendMessage(WM_COMMAND, ID_SAVE_ONLINE_DATA_AS);
}

// ---- closing ----------------------------------------------------------------------------------

BOOL CMainFrame::OnClose()
{
    // An online text being written keeps its window until it is written:
    // the close is asked again then (once, however often it was asked).
    static bool closeWaits = false;
    if (OutputSave::IsWriting()) {
        if (!closeWaits) {
            closeWaits = true;
            OutputSave::WhenWritten([this] {
                closeWaits = false;
                PostMessage(WM_CLOSE);
            });
        }
        return FALSE;
    }
    // Which of Tessarin's dialogs are shown is kept even when the close is refused.
    if (layer_)
        layer_->OnCloseAsked();
    bool inUse = GetLadSession().IsRecording() || IsFirmwareDialogShown() || PollParameterTransfer() != 0;
    for (CTessarinDoc* doc : PackDocSlotTable)
        inUse = inUse || doc != nullptr;
    if (IsPortOpen() && inUse) {
        const int answer = kv::Ui().MessageBox(kv::LoadString(kv::resources::IDS_CLOSE_CONNECTED), AppName(),
                                               MB_YESNO | MB_ICONEXCLAMATION);
        if (answer != IDYES)
            return FALSE;
    }
    // The parameter document refuses to close while a transfer runs; once the
    // user has agreed to leave, the transfer ends so no document outlives the
    // frame.
    CancelParameterTransfer();
    if (layer_)
        layer_->SavePlacement();
    return CPersistentMDIFrameWnd::OnClose();
}
