#include "LegacySerDocManager.h"

#include "LegacyDrawDocument.h"
#include "LegacyPresets.h"

namespace legacy {

void TSerDocManager::SetLastFolder(const std::string& path)
{
    SetPackFolderFrom(path);
}

BOOL TSerDocManager::DoPromptFileName(std::string& fileName, UINT, DWORD, BOOL openFileDialog, CDocTemplate*)
{
    int pack = 0;
    if (PackFileDefaultExtension.size() == 3 && PackFileDefaultExtension[2] >= '1' && PackFileDefaultExtension[2] <= '3')
        pack = PackFileDefaultExtension[2] - '0';
    kv::FilePromptRequest request = MakePackFileRequest(pack, openFileDialog != FALSE);
    if (openFileDialog) {
        // Opening offers the types of the templates that open files; a
        // template that only serves further views names no filter.
        kv::FilePromptRequest fromTemplates = request;
        fromTemplates.filters.clear();
        for (CDocTemplate* t : templates_)
            AppendTemplateFilter(fromTemplates, t);
        if (!fromTemplates.filters.empty()) {
            fromTemplates.defaultExtension = "." + PackFileDefaultExtension;
            request = fromTemplates;
        }
    }
    request.fileName = fileName;
    if (!kv::Ui().PromptFile(request))
        return FALSE;
    fileName = request.fileName;
    return TRUE;
}

void TSerDocManager::OnFileOpen()
{
    std::string name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, 0, TRUE, nullptr))
        return;
    if (OpenDocumentFile(name))
        SetLastFolder(name);
}

bool TSerDocManager::FileSave(TDrawDocument& doc)
{
    doc.SetDefaultExtension();
    return doc.DoFileSave() != FALSE;
}

bool TSerDocManager::FileSaveAs(TDrawDocument& doc)
{
    doc.SetDefaultExtension();
    std::string name = doc.GetPathName();
    // A pack without a file is offered the same name as its first save.
    if (name.empty())
        name = doc.ProposedFileName();
    if (!DoPromptFileName(name, AFX_IDS_SAVEFILE, 0, FALSE, nullptr))
        return false;
    if (name == doc.GetPathName()) {
        if (!doc.Commit(true))
            return false;
    } else {
        // The document takes the new name only once its file is written: a
        // save that fails leaves the name, the title, the unsaved state and
        // the recent list as they were, and the next save aims where it did.
        if (!doc.OnSaveDocument(name))
            return false;
        doc.SetPathName(name);
    }
    SetLastFolder(name);
    return true;
}

} // namespace legacy
