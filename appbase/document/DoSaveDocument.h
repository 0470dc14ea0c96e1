#pragma once
// The base of every document of Corvane and Tessarin: its own save sequence
// (default file name with the template's extension, the document manager's
// file prompt), the document title in the Save and Save As menu texts, and
// SendToViews for the document notifications.
#include "DocView.h"

class CDoSaveDocument : public CDocument {
public:
    CDoSaveDocument();
    ~CDoSaveDocument() override;

    // The library's new-document result normalised to TRUE or FALSE.
    BOOL OnNewDocument() override;

    void OnUpdateFileSave(CCmdUI* cmdUI);
    void OnUpdateFileSaveAs(CCmdUI* cmdUI);
    virtual void UpdateSaveCommandText(CCmdUI* cmdUI);

    // Sends the message (wParam 0, lParam) synchronously to every view in view
    // order; returns the last view's answer, 0 without views.
    LRESULT SendToViews(UINT message, LPARAM lParam);

protected:
    // DoSave's prompt is the document manager's (the template's, else the
    // application's), resizable. A save never destroys the file it replaces:
    // the document's save writes beside it and renames on success; only a
    // file this save created is removed after a failure.
    BOOL PromptSaveName(std::string& name) override;
};

namespace kv {
// Menu 128's texts of Save and Save As with the document title inserted at
// the first blank, tab or BEL ("&Save T\tCtrl+S", "Save T &As...").
std::string SaveCommandText(UINT commandId, const std::string& title);
} // namespace kv
