// The pack document's text export: dialog, file and the writing loop.
#include "Archive.h"
#include "PackGlobals.h"
#include "TessarinDoc.h"
#include "TextExport.h"

#include "ProgramVariant.h"
#include "UiServices.h"

namespace {
// The export is written in pieces of about this size.
constexpr size_t kChunk = 1 << 20;
} // namespace

void CTessarinDoc::OnFileExport()
{
    ExportCsv(nullptr, FALSE);
}

BOOL CTessarinDoc::ExportCsv(CWnd* /*parent*/, BOOL forceComputed)
{
    kv::FilePromptRequest request;
    request.open = false;
    // The file name of the path, else of the source name, without its extension.
    request.fileName = FileNamePart(GetDisplayName());
    if (const size_t dot = request.fileName.rfind('.'); dot != std::string::npos)
        request.fileName.erase(dot);
    request.initialFolder = CurrentOnlineDataFolder();
    request.filters = {{"Export (*.csv)", "*.csv"}, {"Export all (*.csv)", "*.csv"}};
    // The file type is counted from 1 (0 shows the first type).
    request.filterIndex = ExportFilterIndex > 0 ? ExportFilterIndex - 1 : 0;
    request.defaultExtension = ".csv";
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!kv::Ui().PromptFile(request))
        return FALSE;
    ExportFilterIndex = request.filterIndex + 1;
    const bool computed = ExportFilterIndex > 1 || forceComputed;

    // Written as a pack is saved: beside the chosen file, which a failed or
    // interrupted export leaves as it was.
    try {
        kv::WriteFileSafely(request.fileName, [&](CFile& file) {
            CPackTextWriter writer(computed, kv::CurrentProgram().IsTessarin());
            std::string out;
            out.reserve(kChunk + 4096);
            const CAkkuDataHd* hd = GetHeader();
            writer.AppendHead(out, hd ? hd->GetTextBuffer(1) : "", hd ? hd->GetTextBuffer(2) : "");
            for (int i = 0;; ++i) {
                const CAkkuDataRef r = GetRecord(i);
                if (!r)
                    break;
                writer.AppendRecord(out, r);
                if (out.size() >= kChunk) {
                    file.Write(out.data(), UINT(out.size()));
                    out.clear();
                }
            }
            file.Write(out.data(), UINT(out.size()));
        });
    } catch (const CException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}
