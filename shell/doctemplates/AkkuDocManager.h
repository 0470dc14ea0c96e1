#pragma once
// The document manager of Corvane and Tessarin: its own opening of a file
// (quotes, full path, symbolic links, online-data files replayed instead of
// opened), its own file dialog, and the registration of the document types
// with the user's desktop.
#include "DocView.h"

class CAkkuDocManager : public CDocManager {
public:
    // Reached from the Open command, the recent files, the command line, a
    // file handed over by another start and files dropped on the frame.
    CDocument* OpenDocumentFile(const std::string& name, BOOL addToMRU = TRUE) override;

    // The name as opening reads it: a leading double quote skipped, a closing
    // one ends it; then the full path, a symbolic link replaced by its target.
    // False (and `error` set) when no full path can be formed.
    static bool ResolveOpenName(const std::string& name, std::string& path, std::string& error);

protected:
    // The dialog of document saving (the library's filters) starts in the
    // online-data folder of the device kind, whose entry then keeps the
    // chosen file's folder.
    bool ShowFilePrompt(kv::FilePromptRequest& request) override;
};

// The template class of the program's documents (document strings 130 to 144).
class CAkkuMultiDocTemplate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    // The document string from the string table; the ids 130 to 144 have no
    // menus or accelerators of their own, so the frame's commands apply.
    void LoadTemplate() override;
};

// The child frame of the pack documents.
class CChildFrame : public CMDIChildWnd {
public:
    CChildFrame();
    // A print preview's own window (none here, where the views print themselves).
    bool IsPrintPreview() const { return false; }
};

// The online-data folder of the selected device kind, and storing a chosen
// file's folder there (both do nothing without the main frame).
std::string CurrentDialogFolder();
void StoreDialogFolder(const std::string& chosenFile);
