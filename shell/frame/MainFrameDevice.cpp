// The main frame's device-kind message and its device, controller and
// firmware commands.
#include "BootLoadList.h"
#include "CurveSelection.h"
#include "VantorBinData.h"
#include "VantorCmt.h"
#include "VantorPage.h"
#include "VantorSheet.h"
#include "DeviceSelDlg.h"
#include "DocumentFactories.h"
#include "MainFrame.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "UiServices.h"
#include <strings.h>

namespace {
constexpr UINT IDS_VANTOR_PROPERTIES = 335; // "vantor-value, -l, -xl, -xxl Properties"
}

// wParam indexes the device selection list, where a negative index skips the name and kinds
// update. lParam gives the kind: any negative value becomes -1 and sets all five kind flags, while
// a value above 4 only refreshes the status panes. For example, kind 2 sets only the third flag.
LRESULT CMainFrame::OnSelectDevice(WPARAM wParam, LPARAM lParam)
{
    int newParameter = 0;
    const int index = int(wParam);
    if (index >= 0 && deviceSelection_) {
        if (const CImageDeviceData* entry = deviceSelection_->GetEntry(index)) {
            SetSelectedDeviceName(entry->GetName());
            SetDeviceKinds(GetDeviceKind(), entry->GetDevice());
        }
        // Read only while a list index was given; later it decides whether a new parameter
        // document opens.
        newParameter = deviceSelection_->GetNewVantorParameter();
    }
    int kind = int(lParam);
    if (kind < 0)
        kind = -1;
    if (kind > 4) {
        UpdateStatusPanes();
        return 0;
    }
    bool flags[5];
    for (int k = 0; k < 5; ++k)
        flags[k] = kind < 0 || k == kind;
    SetDeviceKindFlags(flags);

    // The quick access bar is cleared before the rebuild and restored after it, so the rebuilt
    // home category does not drop those commands.
    if (kind != GetDeviceKind()) {
        // The quick access bar keeps its commands over the rebuild.
        const std::vector<UINT> quickAccess = ribbon_.quickAccess;
        ribbon_.quickAccess.clear();
        RebuildHomeCategory();
        ribbon_.quickAccess = quickAccess;
        ribbon_.RecalcLayout();
        SetDeviceKinds(kind, GetSelectedDeviceKind());
        // Each kind keeps three curve selections, one per output. Kind 2, for example, loads
        // entries 6 to 8 as the current ones. With kind -1 the current selections stay as they
        // are.
        if (kind >= 0)
            for (std::size_t n = 0; n < 3; ++n)
                CurrentCurveSelections[n] = DeviceCurveSelections[std::size_t(kind) * 3 + n];
    }
    // Checked after the kinds were set above, so it sees the newly selected kind.
    if (IsKindSpeedController() && newParameter != 0)
        OnNewVantorParameter();
    UpdateStatusPanes();
    return 0;
}

void CMainFrame::OnDeviceSelection()
{
    if (!deviceSelection_)
        return;
    if (deviceSelection_->IsShown())
        deviceSelection_->Close();
    else
        deviceSelection_->Show(GetWidget(), false);
}

// ---- controller parameters ----------------------------------------------------------------------

bool CMainFrame::IsVantorSheetOpen() const
{
    return vantorSheet_ && vantorSheet_->IsWindow();
}

// A call while the sheet is open destroys it, so the command toggles the sheet. An object that is
// kept but has no window is created again rather than rebuilt.
void CMainFrame::OnVantorProperties()
{
    if (IsVantorSheetOpen()) {
        vantorSheet_.reset();
        return;
    }
    // Null when the parameter image is not of this type; the sheet then gets null and the time
    // base is left alone.
    auto* image = dynamic_cast<CVantorBinData*>(GetParameterImage());
    // The controller's time base, when no comment line told it, is the one
    // the parameter memory holds.
    if (image && !GetParsers().timebase.IsValid())
        GetParsers().timebase = image->GetTimebase();
    if (!vantorSheet_)
        vantorSheet_ = std::make_unique<CVantorSheet>(&GetDeviceIdent(), image, &GetParsers().timebase,
                                                      IDS_VANTOR_PROPERTIES, this);
    vantorSheet_->Create(GetWidget());
}

void CMainFrame::OnNewVantorParameter()
{
    // Only one parameter document may be open at a time, and none while the sheet is open.
    if (OpenVantorParameterDocument || IsVantorSheetOpen())
        return;
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return;
    // Every template of the parameter files opens one new document.
    const std::vector<CDocTemplate*> templates = app->m_pDocManager->GetTemplates();
    for (CDocTemplate* t : templates) {
        std::string ext;
        // Compared case-insensitively, so ".VPF" also matches. Every matching template opens its
        // own document.
        if (t->GetDocString(ext, CDocTemplate::filterExt) && strcasecmp(ext.c_str(), ".vpf") == 0)
            t->OpenDocumentFile(std::string(), TRUE);
    }
}

void CMainFrame::OnReadConfig()
{
    if (IsPortOpen() && !IsBusy() && !IsVantorPageLocked() && PollParameterTransfer() == 0 && IsKindSpeedController())
        RequestParameterRead(1);
}

void CMainFrame::OnWriteConfig()
{
    // Unlike reading, writing and resetting also need the edit lock to be off.
    if (IsPortOpen() && !IsBusy() && !IsVantorPageLocked() && !IsVantorEditLocked() && PollParameterTransfer() == 0
        && IsKindSpeedController())
        CollectParameters();
}

void CMainFrame::OnResetConfig()
{
    if (IsPortOpen() && !IsBusy() && !IsVantorPageLocked() && !IsVantorEditLocked() && PollParameterTransfer() == 0
        && IsKindSpeedController())
        ResetParameters();
}

void CMainFrame::OnBalancerCommand(UINT id)
{
    // The size minus one leaves out the terminating null: "exit\r" has a size of 6, so 5 bytes go
    // out.
    static const char setDefault[] = "SetDefault\r";
    static const char exitText[] = "exit\r";
    try {
        // Every id other than the default command sends the exit text.
        if (id == ID_BALANCER_DEFAULT)
            SendBlock(setDefault, int(sizeof setDefault - 1), 0);
        else
            SendBlock(exitText, int(sizeof exitText - 1), 0);
    } catch (...) {
        // A failed send has closed the port already; nothing more to tell.
    }
}

// ---- firmware -----------------------------------------------------------------------------------

void CMainFrame::OnFirmwareUpdate()
{
    RunFirmwareUpdateCommand(*this);
}
