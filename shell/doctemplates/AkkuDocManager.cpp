/*
 * Turns a name given for opening into a checked absolute path, then either hands it to the frame's
 * playback (online-data ".lad" files) or to the base manager as a document. The file prompt starts
 * in the main frame's online-data folder and, when accepted, stores the chosen file's folder back
 * there. Both folder helpers need a created main frame and otherwise do nothing. The child frame
 * answers the print commands with empty handlers.
 */
#include "AkkuDocManager.h"
#include "MainFrame.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include <QString>
#include <climits>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool HasExtensionNoCase(const std::string& path, const char* ext)
{
    const std::string e = fs::path(path).extension().string();
    return QString::fromStdString(e).compare(QString::fromLatin1(ext), Qt::CaseInsensitive) == 0;
}

CMainFrame* TheMainFrame()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // A frame that exists but is not yet created counts as none, so the folder helpers return an
    // empty folder or store nothing.
    return frame && frame->IsCreated() ? frame : nullptr;
}

} // namespace

std::string CurrentDialogFolder()
{
    CMainFrame* frame = TheMainFrame();
    return frame ? frame->GetLadFolder(-1) : std::string();
}

void StoreDialogFolder(const std::string& chosenFile)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->SetLadFolder(chosenFile);
}

bool CAkkuDocManager::ResolveOpenName(const std::string& name, std::string& path, std::string& error)
{
    // One leading quote is dropped and the first remaining quote ends the name: "\"a b.lad\" -x"
    // gives "a b.lad".
    std::string n = name;
    if (!n.empty() && n[0] == '"')
        n.erase(0, 1);
    if (std::size_t q = n.find('"'); q != std::string::npos)
        n.resize(q);
    // The trimmed name is handed back before any check, so the caller can show it in its message.
    error = n;
    // No cut: a shortened name could name another file.
    if (n.empty() || n.find('\0') != std::string::npos)
        return false;
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(n), ec);
    if (ec)
        return false;
    full = full.lexically_normal();
    // Over-long paths or components are rejected rather than cut.
    if (full.string().size() >= PATH_MAX)
        return false;
    for (const fs::path& part : full)
        if (part.string().size() > NAME_MAX)
            return false;
    // A symbolic link stands for the file it points to.
    if (fs::is_symlink(full, ec)) {
        fs::path target = fs::canonical(full, ec);
        if (!ec)
            full = target;
    }
    path = full.string();
    return true;
}

CDocument* CAkkuDocManager::OpenDocumentFile(const std::string& name, BOOL addToMRU)
{
    std::string path, shown;
    if (!ResolveOpenName(name, path, shown)) {
        // An empty or all-quote name fails silently, without a message.
        if (!shown.empty())
            AfxMessageBox(kv::FormatMessageText(kv::LoadString(kv::resources::IDS_PATH_NOT_FORMED), shown),
                          MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // Online-data files are replayed, not opened as documents.
    if (HasExtensionNoCase(path, ".lad")) {
        // Without a created main frame a ".lad" file falls through to ordinary document opening.
        if (CMainFrame* frame = TheMainFrame()) {
            frame->OpenLadPlayback(path);
            return nullptr;
        }
    }
    return CDocManager::OpenDocumentFile(path, addToMRU);
}

bool CAkkuDocManager::ShowFilePrompt(kv::FilePromptRequest& request)
{
    request.initialFolder = CurrentDialogFolder();
    // The chosen folder is stored only when the prompt is accepted.
    if (!CDocManager::ShowFilePrompt(request))
        return false;
    StoreDialogFolder(request.fileName);
    return true;
}

void CAkkuMultiDocTemplate::LoadTemplate()
{
    CMultiDocTemplate::LoadTemplate();
}

CChildFrame::CChildFrame()
{
    // Print, Print Direct and Print Preview reach the child frame when the
    // active view does not take them; without a preview they do nothing.
    OnCommandId(ID_FILE_PRINT, [] {});
    OnCommandId(ID_FILE_PRINT_DIRECT, [] {});
    OnCommandId(ID_FILE_PRINT_PREVIEW, [] {});
    OnUpdateCommandId(ID_FILE_PRINT_PREVIEW, [this](CCmdUI* ui) { ui->SetCheck(IsPrintPreview() ? 1 : 0); });
}
