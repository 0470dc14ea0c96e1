#include "VantorSoftDoc.h"

#include "UiServices.h"
#include "VantorArchive.h"
#include "VantorImagePort.h"
#include "VantorPage.h"
#include "VantorSheet.h"
#include "VantorSoftView.h"
#include "VantorTransfer.h"

namespace {

class WaitCursorScope
{
public:
    WaitCursorScope() { kv::Ui().BeginWaitCursor(); }
    ~WaitCursorScope() { kv::Ui().EndWaitCursor(); }
};

} // namespace

CVantorSoftDoc::CVantorSoftDoc()
{
    OpenVantorParameterDocument = this;
    // Save stays offered while the set has no file yet.
    OnUpdateCommandId(ID_FILE_SAVE, [this](CCmdUI* ui) {
        ui->Enable(IsModified() || GetPathName().empty() ? TRUE : FALSE);
        UpdateSaveCommandText(ui);
    });
}

CVantorSoftDoc::~CVantorSoftDoc()
{
    if (OpenVantorParameterDocument == this)
        OpenVantorParameterDocument = nullptr;
}

BOOL CVantorSoftDoc::OnNewDocument()
{
    if (!CDoSaveDocument::OnNewDocument())
        return FALSE;
    SendToViews(WM_VANTOR_BIND, 0);
    // Binding and set-up are no edits; the user's edits mark it from here on.
    SetModifiedFlag(FALSE);
    m_opened = true;
    return TRUE;
}

BOOL CVantorSoftDoc::OnOpenDocument(const std::string& path)
{
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(path, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    std::vector<BYTE> bytes;
    try {
        WaitCursorScope wait;
        BYTE buffer[4096];
        for (;;) {
            const UINT n = file.Read(buffer, sizeof buffer);
            if (n == 0)
                break;
            if (bytes.size() + n > kMaxFileSize)
                throw CVpfFormatException();
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        file.Close();
        if (!bytes.empty())
            vantor::CheckParameterFile(bytes);
    } catch (const CException& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }

    DeleteContents();
    SetModifiedFlag(TRUE);
    try {
        WaitCursorScope wait;
        if (!bytes.empty()) {
            m_pageTouched = true;
            CMemFile memory(std::move(bytes));
            CVantorArchive archive(&memory, CArchive::load);
            archive.m_pDocument = this;
            SerializeParameters(archive);
        }
    } catch (const CException& e) {
        DeleteContents();
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    m_opened = true;
    return TRUE;
}

BOOL CVantorSoftDoc::OnSaveDocument(const std::string& path)
{
    try {
        WaitCursorScope wait;
        kv::WriteFileSafely(path, [this](CFile& file) {
            CVantorArchive archive(&file, CArchive::store);
            archive.m_pDocument = this;
            SerializeParameters(archive);
            archive.Close();
        });
    } catch (const CException& e) {
        ReportSaveLoadException(path, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CVantorSoftDoc::OpenInPlace(const std::string& path)
{
    // Binding the page for the file clears the image a transfer works on.
    if (PollParameterTransfer()) {
        kv::Ui().MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    if (!SaveModified())
        return FALSE;
    const BOOL wasModified = IsModified();
    m_pageTouched = false;
    if (!OnOpenDocument(path)) {
        if (m_pageTouched) {
            // Part of the file is on the page: it is neither the old file
            // nor the new one, and a Save must not put it over either.
            ClearPathName();
            if (CDocTemplate* t = GetDocTemplate())
                t->SetDefaultTitle(this);
            // Unlike an untouched new set, this one holds the user's work
            // mixed with a file's: closing it asks.
            CDoSaveDocument::SetModifiedFlag(TRUE);
        } else {
            SetModifiedFlag(wasModified);
        }
        m_pageTouched = false;
        return FALSE;
    }
    m_pageTouched = false;
    SetPathName(path);
    return TRUE;
}

void CVantorSoftDoc::OnCloseDocument()
{
    // The framework drops a document whose open failed by closing it; that
    // close must not wait for a transfer, or the half-made document, its
    // window and its page would stay and the frame would offer neither the
    // properties nor a new parameter document.
    if (m_opened && PollParameterTransfer()) {
        kv::Ui().MessageBeep(MB_ICONHAND);
        return;
    }
    // The set goes with its document, saved or not.
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        if (auto* parameterView = dynamic_cast<CVantorSoftView*>(view))
            if (CVantorPage* page = parameterView->GetPage(); page && page->GetDocument() == this)
                page->ReleaseImage();
    CDoSaveDocument::OnCloseDocument();
}

void CVantorSoftDoc::SetModifiedFlag(BOOL modified)
{
    if (!modified || !GetPathName().empty())
        CDoSaveDocument::SetModifiedFlag(modified);
}

BOOL CVantorSoftDoc::SaveModified()
{
    if (IsModified())
        return CDoSaveDocument::SaveModified();
    // The flag keeps its rules (the reads and writes go by it); the page
    // knows what the user typed that neither a file nor the controller
    // holds, and asks as a read over it does.
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        if (auto* parameterView = dynamic_cast<CVantorSoftView*>(view))
            if (CVantorPage* page = parameterView->GetPage(); page && page->GetDocument() == this)
                if (!page->ChangesMayGo())
                    return FALSE;
    return TRUE;
}

void CVantorSoftDoc::SerializeParameters(CVantorArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteHeader();
    } else {
        std::string header;
        archive.ReadString(header);
        if (header != CVantorArchive::kHeader)
            throw CVpfFormatException();
        // The page is rebuilt before its lines are read.
        SendToViews(WM_VANTOR_BIND, 0);
    }
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        if (auto* parameterView = dynamic_cast<CVantorSoftView*>(view))
            parameterView->SerializeControls(archive);
}

CDocument* CVantorSoftDocTemplate::OpenDocumentFile(const std::string& path, BOOL makeVisible)
{
    auto* open = dynamic_cast<CVantorSoftDoc*>(OpenVantorParameterDocument);
    if (!open || open->GetDocTemplate() != this) {
        CDocument* made = CMultiDocTemplate::OpenDocumentFile(path, makeVisible);
        if (made)
            CVantorSheet::CloseModelessForDocument();
        return made;
    }
    const bool shown = path.empty() || open->OpenInPlace(path);
    if (makeVisible)
        if (CView* view = open->GetFirstView())
            if (CFrameWnd* frame = view->GetParentFrame())
                frame->ActivateFrame();
    return shown ? open : nullptr;
}
