// TessarinFull's pack files (.ak1 to .ak3) as it opens them: the first input
// byte picks the pack, the rest is the file. An opened pack is read record by
// record, recomputed, saved and opened again with the same records.
#include "FuzzSupport.h"

#include "LegacyDrawDocument.h"
#include "LegacyPresets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<legacy::TDrawDocument> Open(const std::string& path)
{
    auto doc = std::make_unique<legacy::TDrawDocument>();
    doc->m_bAutoDelete = false;
    if (!doc->OnOpenDocument(path))
        return nullptr;
    return doc;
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
    legacy::ResetPresets();
    const std::string ext = ".ak" + std::to_string(1 + data[0] % 3);
    const std::string path = kvfuzz::WriteFile("pack" + ext, data + 1, size - 1);
    kvfuzz::Ui().Clear();
    if (auto doc = Open(path)) {
        const int count = doc->GetRecordCount();
        kvfuzz::Check(count >= 0, "a negative record count");
        int32_t values[76];
        for (int i = 0; i < count && i < 4096; ++i)
            (void)doc->CopyRecordValues(i, values);
        (void)doc->GetRecord(count);
        (void)doc->RecomputeAll();
        const std::string copy = kvfuzz::Scratch() + "/copy" + ext;
        if (doc->OnSaveDocument(copy)) {
            auto again = Open(copy);
            if (!again)
                kvfuzz::Fail("a saved pack does not open again");
            kvfuzz::Check(again->GetRecordCount() == count, "a saved pack reads back with other records");
        }
    }
    kvfuzz::Ui().Clear();
    return 0;
}
