#pragma once
// The legacy document manager: its file dialogs show the pack-file filters
// in the pack folder, and opening or saving a pack file makes that file's
// folder the pack folder.
#include "DocView.h"

namespace legacy {

class TDrawDocument;

class TSerDocManager : public CDocManager {
public:
    BOOL DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                          CDocTemplate* tmpl) override;
    void OnFileOpen() override;
    // The save command: the document's default extension, then its save.
    bool FileSave(TDrawDocument& doc);
    // The save-as command: a new name (the document's path, or for a document
    // without one the name its save proposes), the document written (forced), the
    // path changed when it differs and the file was written, and the file's folder
    // as the pack folder.
    bool FileSaveAs(TDrawDocument& doc);
    // PackPath = the path's folder.
    static void SetLastFolder(const std::string& path);
};

} // namespace legacy
