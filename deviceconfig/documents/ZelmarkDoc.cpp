/*
 * Serialize hands a firmware container document's loading and saving to the fwcontainer reader and
 * writer. Export writes each bank of each part to a file the user picks, in admin mode only.
 * Derived documents switch commands off by rebinding their handlers. A failed load hides the
 * document's windows before any message, and a bad-schema archive gets its own message instead of
 * the base report.
 */
#include "ZelmarkDoc.h"

#include "PackGlobals.h"
#include "Strings.h"
#include "UiServices.h"

#include <QWidget>

#include <algorithm>

namespace {
constexpr UINT IDS_UNEXPECTED_FORMAT = 61728;
}

CZelmarkDoc::CZelmarkDoc()
{
    m_container.Reset();
    // Export is bound here, and DisableExport later replaces both of these bindings with a no-op
    // handler and a disabled state.
    OnCommandId(ID_FILE_EXPORT, [this] { OnExportCommand(); });
    OnUpdateCommandId(ID_FILE_EXPORT, [this](CCmdUI* ui) { OnUpdateExport(ui); });
}

CZelmarkDoc::~CZelmarkDoc()
{
    m_container.FreeBanks();
}

BOOL CZelmarkDoc::OnNewDocument()
{
    return CDoSaveDocument::OnNewDocument();
}

void CZelmarkDoc::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        fwcontainer::Read(ar, *this, m_container, m_info);
    else
        fwcontainer::Write(ar, *this, m_container, m_info);
}

void CZelmarkDoc::ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                          UINT defaultPromptId)
{
    // The window made for the file is up before the file is read; an empty
    // list and an enabled "Start Update" must not stand behind the message.
    if (!saving) {
        for (CView* view : GetViews())
            if (CFrameWnd* frame = view->GetParentFrame())
                if (QWidget* window = frame->GetWidget())
                    window->hide();
    }
    const auto* archive = dynamic_cast<const CArchiveException*>(e);
    if (archive && archive->m_cause == CArchiveException::badSchema) {
        AfxMessageBox(kv::LoadString(IDS_UNEXPECTED_FORMAT), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDoSaveDocument::ReportSaveLoadException(path, e, saving, defaultPromptId);
}

void CZelmarkDoc::OnUpdateExport(CCmdUI* cmdUI)
{
    // A null command UI is ignored; otherwise Export is enabled only in admin mode.
    if (cmdUI)
        cmdUI->Enable(AdminMode ? TRUE : FALSE);
}

void CZelmarkDoc::DisableSave()
{
    // Save and Save As stay greyed, but their menu text is still updated.
    auto disabled = [this](CCmdUI* ui) {
        ui->Enable(FALSE);
        UpdateSaveCommandText(ui);
    };
    OnUpdateCommandId(ID_FILE_SAVE, disabled);
    OnUpdateCommandId(ID_FILE_SAVE_AS, disabled);
}

void CZelmarkDoc::DisableExport()
{
    OnCommandId(ID_FILE_EXPORT, [] {});
    OnUpdateCommandId(ID_FILE_EXPORT, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

void CZelmarkDoc::OnExport(CWnd* /*parent*/)
{
    // Outside admin mode nothing is prompted or written.
    if (!AdminMode)
        return;
    for (int part = 0; part < CFirmwareContainer::kMaxParts; ++part) {
        std::string base = fwcontainer::ExportBaseName(m_container, part);
        // The stored count is capped at kMaxBanks; zero or a negative count gives no prompt for
        // that part.
        const int banks = std::min(m_container.bankCount[part], CFirmwareContainer::kMaxBanks);
        for (int bank = 0; bank < banks; ++bank) {
            const std::string extension = fwcontainer::ExportExtension(m_container, part, bank);
            kv::FilePromptRequest request;
            request.open = false;
            request.title = kv::LoadString(AFX_IDS_SAVEFILE);
            request.fileName = base + "." + extension;
            request.defaultExtension = "." + extension;
            request.filters = {{"Zelmark Export (*.ps?;*.avr)", "*.ps?;*.avr"}};
            request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
            if (!kv::Ui().PromptFile(request))
                break;   // Cancel: on with the following part
            const std::string chosen = request.fileName;
            try {
                const unsigned char* data = m_container.GetBankData(part, bank);
                const int size = m_container.GetBankSize(part, bank);
                // A null or empty bank writes no bytes into the chosen file.
                kv::WriteFileSafely(chosen, [&](CFile& file) {
                    if (data && size > 0)
                        file.Write(data, static_cast<UINT>(size));
                });
            } catch (const CException& e) {
                // A failed write is reported, and the loop goes on to the next bank.
                e.ReportError();
            }
            // The base of the next default name is derived from the chosen name, its extension and
            // the old base.
            base = fwcontainer::NextExportBase(chosen, extension, base);
        }
    }
}

CZelmark2Doc::CZelmark2Doc()
{
    DisableSave();
    DisableExport();
}

CVantorValDoc::CVantorValDoc()
{
    DisableExport();
}

bool CVantorValDoc::IsValidPartName(const std::string& name) const
{
    return fwcontainer::IsValidVantorPartName(name);
}

LRESULT BroadcastToContainerViews(UINT message, LPARAM lParam)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return 0;
    // Sends to the views of every open container document; only the last one's result is returned,
    // and 0 when there is no such document or no document manager.
    LRESULT result = 0;
    for (CDocument* doc : app->m_pDocManager->GetAllDocuments())
        if (auto* container = dynamic_cast<CZelmarkDoc*>(doc))
            result = container->SendToViews(message, lParam);
    return result;
}
