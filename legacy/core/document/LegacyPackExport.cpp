// The text export of a legacy pack document. The raw form is the one all the
// programs write (packdata's writer); the computed form has columns of its own.
#include "LegacyDrawDocument.h"

#include "AkkuData.h"
#include "FieldScan.h"
#include "LegacyMessages.h"
#include "LegacyPresets.h"
#include "TextExport.h"

#include <cstring>

namespace legacy {

namespace {

// Output is buffered and written to the file each time the buffer reaches 1 MiB (1 << 20 bytes),
// so memory stays bounded however many records the pack has.
constexpr std::size_t kChunk = 1 << 20;
const char kCrLf[] = "\r\n";

// The 28-value record of the shared writer: the 19 values, nothing behind.
CAkkuData SharedRecord(const int32_t* values, int32_t length)
{
    // The array is zeroed before the copy, so the slots from Rec::Count up to
    // PackRecord::ValueCount go to the shared writer as zeros.
    int32_t block[PackRecord::ValueCount] = {};
    std::memcpy(block, values, sizeof(int32_t) * Rec::Count);
    return CAkkuData(block, length);
}

void ComputedColumns(std::string& out)
{
    // The degree sign is the byte \xB0, and the literal is split there so the hex escape cannot
    // take in the following "C".
    out += "\"t[s]\";\"U[V]\";\"I[A]\";\"C[Ah]\";\"E[Wh]\";\"Umit[V]\";\"T[\xB0" "C]\";";
    out += kCrLf;
}

void ComputedRow(std::string& out, const int32_t* values, const TAkkuDataClw& row)
{
    // Each double column is truncated before it is written; the time goes out as a whole field and
    // the next five columns as milli fields.
    const auto whole = [](double v) { return CPackTextWriter::Truncated(v); };
    CPackTextWriter::AppendWholeField(out, whole(row.v[TAkkuDataClw::Time]));
    for (int column : {TAkkuDataClw::Voltage, TAkkuDataClw::Current, TAkkuDataClw::Capacity, TAkkuDataClw::Energy,
                       TAkkuDataClw::AverageVoltage})
        CPackTextWriter::AppendMilliField(out, whole(row.v[column]));
    const int32_t t = values[Rec::Temperature];
    // The temperature comes from the raw values, not the row, and anything below -273 is written
    // as 0; for example, -300 becomes 0 and 25 stays 25.
    CPackTextWriter::AppendWholeField(out, t < -273 ? 0 : t);
    out += kCrLf;
}

} // namespace

// Returns false when the dialog is cancelled; the chosen folder becomes LadPath only if it is
// non-empty and no longer than MaxFolderLength.
bool TDrawDocument::ExportCsv(bool computed)
{
    kv::FilePromptRequest request;
    request.open = false;
    request.filters = {{"Export (*.csv)", "*.csv"}};
    request.defaultExtension = ".csv";
    request.initialFolder = LadPath;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!kv::Ui().PromptFile(request))
        return false;
    const std::string folder = FolderOf(request.fileName);
    if (!folder.empty() && folder.size() <= MaxFolderLength)
        LadPath = folder;
    return WriteExport(request.fileName, computed);
}

bool TDrawDocument::WriteExport(const std::string& path, bool computed)
{
    // With no header, both header texts are written as empty strings.
    TAkkuDataHd* hd = GetHeader();
    try {
        kv::WriteFileSafely(path, [&](CFile& file) {
            std::string out;
            // The margin above kChunk leaves room for the row that pushes the buffer past the
            // flush threshold.
            out.reserve(kChunk + 4096);
            CPackTextWriter writer(false, false);
            writer.AppendHead(out, hd ? hd->GetTopText().c_str() : "", hd ? hd->GetBottomText().c_str() : "");
            if (computed)
                ComputedColumns(out);
            const int count = m_store.GetCount();
            int32_t values[Rec::Count];
            TAkkuDataClw row;
            for (int r = 0; r < count; ++r) {
                // CopyBlock always fills all Rec::Count values, with defaults past the store's
                // width, so both branches read a complete block.
                m_store.CopyBlock(r, values);
                if (computed) {
                    m_store.FillRow(r, m_pack, row);
                    ComputedRow(out, values, row);
                } else {
                    writer.AppendRecord(out, SharedRecord(values, m_store.GetLength(r)));
                }
                if (out.size() >= kChunk) {
                    file.Write(out.data(), UINT(out.size()));
                    out.clear();
                }
            }
            // Writes whatever is left after the last flush, which may be nothing.
            file.Write(out.data(), UINT(out.size()));
        });
    } catch (const CException&) {
        legacy::MessageBox(FormatString("%s '%s'", Tr("ERROR on write the File", "Fehler beim Schreiben der Datei"),
                                        path.c_str()),
                           "Tessarin", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

} // namespace legacy
