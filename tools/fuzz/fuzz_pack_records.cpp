// Pack files (.ak1 to .ak3) of all three programs at their readers, without
// windows, exports or the disk flushes of a save: the first input byte picks
// the pack and the reader (Corvane's and Tessarin's pack document, or
// TessarinFull's), the rest is the file. Every record of an opened pack reads
// with its values; written back as the program writes it, the pack opens
// again with the same records.
#include "FuzzSupport.h"

#include "AkkuData.h"
#include "Archive.h"
#include "LegacyDrawDocument.h"
#include "LegacyPresets.h"
#include "PackGlobals.h"
#include "Settings.h"
#include "TessarinDoc.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Compared = 4096;

std::unique_ptr<CTessarinDoc> OpenPack(const std::string& path)
{
    NewPackNumber = 0;
    LiveLineFlag = 0;
    auto doc = std::make_unique<CTessarinDoc>();
    doc->m_bAutoDelete = false;
    if (!doc->OnOpenDocument(path))
        return nullptr;
    return doc;
}

std::vector<int32_t> Values(CTessarinDoc& doc)
{
    std::vector<int32_t> all;
    for (int i = 0; i < doc.GetRecordCount() && i < Compared; ++i) {
        const CAkkuDataRef r = doc.GetRecord(i);
        kvfuzz::Check(bool(r), "a record of the pack does not read");
        int32_t values[PackRecord::ValueCount];
        r.CopyValues(values);
        all.insert(all.end(), values, values + PackRecord::ValueCount);
        (void)r.GetRow();
    }
    return all;
}

void Corvane(const std::string& ext, const uint8_t* data, std::size_t size)
{
    DoNotSavePackFilesSetting.SetValue(0);
    auto doc = OpenPack(kvfuzz::WriteFile("pack" + ext, data, size));
    if (!doc)
        return;
    const std::vector<int32_t> values = Values(*doc);
    if (!doc->CanSave())
        return;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = doc.get();
        doc->Serialize(ar);
        ar.Close();
    }
    auto again = OpenPack(kvfuzz::WriteFile("copy" + ext, file.Data().data(), file.Data().size()));
    if (!again)
        kvfuzz::Fail("a written pack does not open again");
    kvfuzz::Check(again->GetRecordCount() == doc->GetRecordCount(), "a written pack reads back with other records");
    kvfuzz::Check(Values(*again) == values, "a written pack's records read back with other values");
}

void Legacy(const std::string& ext, const uint8_t* data, std::size_t size)
{
    legacy::TDrawDocument doc;
    doc.m_bAutoDelete = false;
    if (!doc.OnOpenDocument(kvfuzz::WriteFile("legacy" + ext, data, size)))
        return;
    const int count = doc.GetRecordCount();
    kvfuzz::Check(count >= 0, "a negative record count");
    int32_t values[76];
    for (int i = 0; i < count && i < Compared; ++i)
        kvfuzz::Check(doc.CopyRecordValues(i, values), "a record of the pack does not read");
    kvfuzz::Check(!doc.CopyRecordValues(count, values), "a record past the end reads");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    static const bool ini = [] {
        legacy::SetIniPath(kvfuzz::Scratch() + "/Tessarin.ini");
        return true;
    }();
    (void)ini;
    const std::string ext = ".ak" + std::to_string(1 + data[0] % 3);
    kvfuzz::Ui().Clear();
    if ((data[0] / 3) & 1) {
        legacy::ResetPresets();
        Legacy(ext, data + 1, size - 1);
    } else {
        Corvane(ext, data + 1, size - 1);
    }
    kvfuzz::Ui().Clear();
    return 0;
}
