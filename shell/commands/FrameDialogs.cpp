#include "FrameDialogs.h"
#include "ChkUpdSheet.h"
#include "CrvSelDlg.h"
#include "UiServices.h"
#include <QDialog>

namespace kv::shell {

namespace {

CFrameDialogs& ProgramDialogs()
{
    static CFrameDialogs dialogs;
    return dialogs;
}

CFrameDialogs*& Installed()
{
    static CFrameDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

int RunFrameDialog(QDialog& dialog)
{
    return kv::Ui().RunModal(dialog);
}

bool CFrameDialogs::SelectCurves(CCrvSelDlgXfer& record, int output, bool speedController, QWidget* parent)
{
    CCrvSelDlg dialog(parent, record, output, speedController);
    return dialog.DoModal() == IDOK;
}

int CFrameDialogs::EditGraphRanges(int*, int, QWidget*)
{
    return IDCANCEL;
}

bool CFrameDialogs::EditCellThreshold(CUcellMin&, QWidget*)
{
    return false;
}

bool CFrameDialogs::EditColors(CColorList&, int, bool, QWidget*)
{
    return false;
}

bool CFrameDialogs::EditPenSizes(int*, int, bool, QWidget*)
{
    return false;
}

bool CFrameDialogs::EditGraphDrawMode(CGraphDrawMode&, QWidget*)
{
    return false;
}

bool CFrameDialogs::ShowOptions(CMainAkku&, QWidget*)
{
    return false;
}

void CFrameDialogs::CheckForUpdates(kv::update::CUpdateHost& host, QWidget* parent)
{
    CChkUpdSheet sheet(host, parent);
    RunFrameDialog(sheet);
}

CFrameDialogs& FrameDialogs()
{
    return Installed() ? *Installed() : ProgramDialogs();
}

CFrameDialogs* SetFrameDialogs(CFrameDialogs* dialogs)
{
    CFrameDialogs* previous = Installed();
    Installed() = dialogs;
    return previous;
}

} // namespace kv::shell
