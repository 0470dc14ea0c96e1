/*
 * Keeps a document's Save and Save As menu items in step with its state, and gives the document
 * its own save-name prompt and a way to notify its views. The constructor registers the two update
 * handlers. Both handlers route through UpdateSaveCommandText, which builds the item text with
 * kv::SaveCommandText from the fixed menu texts and the document title. PromptSaveName picks a
 * document manager before showing the file dialog. SendToViews delivers one message synchronously
 * to the views still attached.
 */
#include "DoSaveDocument.h"
#include "CommandMenu.h"
#include <algorithm>

namespace {

// The texts of Save and Save As in the main menu (menu 128).
const char* MainMenuText(UINT commandId)
{
    switch (commandId) {
    case ID_FILE_SAVE: return "&Save\tCtrl+S";
    case ID_FILE_SAVE_AS: return "Save &As...";
    default: return nullptr;
    }
}

} // namespace

namespace kv {

// With title "Report", "&Save\tCtrl+S" splits at the tab (index 5) into "&Save Report\tCtrl+S",
// and "Save &As..." splits at the blank (index 4) into "Save Report &As...". An empty title leaves
// the text unchanged.
std::string SaveCommandText(UINT commandId, const std::string& title)
{
    const char* base = MainMenuText(commandId);
    if (!base)
        return std::string();
    std::string text = base;
    std::size_t at = text.find_first_of(" \t\a");
    if (at == std::string::npos)
        return text;
    // The title is a file name: its ampersands are shown, not taken as the item's key.
    const std::string shown = LiteralMenuText(QString::fromStdString(title)).toStdString();
    return text.substr(0, at) + (shown.empty() ? std::string() : " " + shown) + text.substr(at);
}

} // namespace kv

CDoSaveDocument::CDoSaveDocument()
{
    OnUpdateCommandId(ID_FILE_SAVE, [this](CCmdUI* ui) { OnUpdateFileSave(ui); });
    OnUpdateCommandId(ID_FILE_SAVE_AS, [this](CCmdUI* ui) { OnUpdateFileSaveAs(ui); });
}

CDoSaveDocument::~CDoSaveDocument() = default;

BOOL CDoSaveDocument::OnNewDocument()
{
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

BOOL CDoSaveDocument::PromptSaveName(std::string& name)
{
    // The manager comes from the template, else from the application. The local fallback lives
    // until the function returns, so the prompt has a manager in every case.
    CDocManager* manager = GetDocTemplate() ? GetDocTemplate()->GetDocManager() : nullptr;
    if (!manager && AfxGetApp())
        manager = AfxGetApp()->m_pDocManager;
    CDocManager fallback;
    if (!manager)
        manager = &fallback;
    return manager->DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING,
                                     FALSE, GetDocTemplate());
}

void CDoSaveDocument::OnUpdateFileSave(CCmdUI* cmdUI)
{
    // Save is enabled exactly when the document has unsaved changes.
    cmdUI->Enable(IsModified() ? TRUE : FALSE);
    UpdateSaveCommandText(cmdUI);
}

void CDoSaveDocument::OnUpdateFileSaveAs(CCmdUI* cmdUI)
{
    UpdateSaveCommandText(cmdUI);
}

void CDoSaveDocument::UpdateSaveCommandText(CCmdUI* cmdUI)
{
    // Only menu items get the title; other command UI for these ids keeps its text.
    if (!cmdUI || !cmdUI->IsMenuItem())
        return;
    if (cmdUI->m_nID != ID_FILE_SAVE && cmdUI->m_nID != ID_FILE_SAVE_AS)
        return;
    cmdUI->SetText(kv::SaveCommandText(cmdUI->m_nID, GetTitle()));
}

LRESULT CDoSaveDocument::SendToViews(UINT message, LPARAM lParam)
{
    LRESULT result = 0;
    // The list is copied, so a view that detaches during a send cannot invalidate the loop.
    const std::vector<CView*> views = GetViews();
    for (CView* v : views) {
        // A view that left the document during an earlier answer gets nothing.
        const auto& now = GetViews();
        if (std::find(now.begin(), now.end(), v) == now.end())
            continue;
        // Each send overwrites result, so the returned answer is that of the last view that was
        // still attached.
        result = v->SendMessage(message, 0, lParam);
    }
    return result;
}
