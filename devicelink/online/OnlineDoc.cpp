/*
 * Ties the online-data document to its edit view and the main frame's replay: serialising goes
 * through the first view's raw bytes, opening a file also starts the replay when a starter is
 * installed, and a load the view cancelled raises no second message.
 */
#include "OnlineDoc.h"
#include "OnlineEditView.h"
#include <QWidget>

std::function<BOOL(const std::string& path)> OnlineReplayStarter;

COnlineDoc::COnlineDoc() = default;

COnlineDoc::~COnlineDoc() = default;

void COnlineDoc::Serialize(CArchive& ar)
{
    // Without an online edit view as first view, nothing is read or written.
    if (auto* view = dynamic_cast<COnlineEditView*>(GetFirstView()))
        view->SerializeRaw(ar);
}

BOOL COnlineDoc::OnNewDocument()
{
    return CDoSaveDocument::OnNewDocument();
}

BOOL COnlineDoc::OnOpenDocument(const std::string& path)
{
    if (!CDoSaveDocument::OnOpenDocument(path))
        return FALSE;
    if (OnlineReplayStarter)
        return OnlineReplayStarter(path) ? TRUE : FALSE;
    return TRUE;
}

void COnlineDoc::ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                         UINT defaultPromptId)
{
    if (dynamic_cast<const COnlineLoadCancelled*>(e))
        return;
    CDoSaveDocument::ReportSaveLoadException(path, e, saving, defaultPromptId);
}

void COnlineChildFrame::ActivateFrame(int showCommand)
{
    CMDIChildWnd::ActivateFrame(showCommand);
    if (QWidget* w = GetWidget())
        w->showMinimized();
}
