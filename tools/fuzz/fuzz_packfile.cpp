// Pack files (.ak1 to .ak3) of Corvane and Tessarin as a user opens them: the
// first input byte picks the pack and the program, the rest is the file. An
// opened pack is read record by record with its computed rows, exported as
// text both ways, saved and opened again with the same records.
#include "FuzzSupport.h"

#include "PackGlobals.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include "TessarinDoc.h"
#include "TextExport.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CTessarinDoc> NewDoc()
{
    NewPackNumber = 0;
    LiveLineFlag = 0;
    auto doc = std::make_unique<CTessarinDoc>();
    doc->m_bAutoDelete = false;
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    DoNotSavePackFilesSetting.SetValue(0);
    const int pack = 1 + data[0] % 3;
    const bool tessarin = (data[0] / 3) & 1;
    kv::SetCurrentProgram(tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane());
    const std::string ext = ".ak" + std::to_string(pack);
    const std::string path = kvfuzz::WriteFile("pack" + ext, data + 1, size - 1);
    kvfuzz::Ui().Clear();

    auto doc = NewDoc();
    if (doc->OnOpenDocument(path)) {
        const int count = doc->GetRecordCount();
        kvfuzz::Check(count >= 0, "a negative record count");
        for (int i = 0; i < count && i < 4096; ++i) {
            const CAkkuDataRef r = doc->GetRecord(i);
            if (!r)
                continue;
            int32_t values[PackRecord::ValueCount];
            r.CopyValues(values);
            (void)r.GetRow();
            (void)r.GetTotals();
        }
        for (const bool computed : {false, true}) {
            const std::string csv = kvfuzz::Scratch() + "/export.csv";
            std::remove(csv.c_str());
            kvfuzz::Ui().QueueFile(csv, computed ? 1 : 0);
            doc->ExportCsv(nullptr, computed ? TRUE : FALSE);
        }
        const std::string copy = kvfuzz::Scratch() + "/copy" + ext;
        if (doc->CanSave() && doc->OnSaveDocument(copy)) {
            auto again = NewDoc();
            if (!again->OnOpenDocument(copy))
                kvfuzz::Fail("a saved pack does not open again");
            kvfuzz::Check(again->GetRecordCount() == count, "a saved pack reads back with other records");
        }
    }
    doc.reset();
    ExportFilterIndex = 0;
    kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
    kvfuzz::Ui().Clear();
    return 0;
}
