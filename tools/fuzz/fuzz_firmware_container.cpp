// Firmware container files as a user opens them: the first input byte picks
// one of the eight types, the rest is the file. A container the document
// reads and can save must read back from its own file; an admin-mode .zmx is
// exported to raw image files bank by bank.
#include "FuzzSupport.h"

#include "PackGlobals.h"
#include "ZelmarkDoc.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Kind
{
    const char* extension;
    std::unique_ptr<CZelmarkDoc> (*make)();
};

template <class Doc>
std::unique_ptr<CZelmarkDoc> Make()
{
    auto doc = std::make_unique<Doc>();
    doc->m_bAutoDelete = false;
    return doc;
}

const Kind Kinds[] = {
    {"zmx", &Make<CZelmarkDoc>},    {"zx2", &Make<CZelmark2Doc>},  {"dq3", &Make<CDovrinak3Doc>},
    {"val", &Make<CVantorValDoc>},  {"m", &Make<CVantorMDoc>},     {"l", &Make<CVantorLDoc>},
    {"xl", &Make<CVantorXLDoc>},    {"xxl", &Make<CVantorXXLDoc>},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    const Kind& kind = Kinds[data[0] % (sizeof Kinds / sizeof Kinds[0])];
    const std::string path = kvfuzz::WriteFile(std::string("container.") + kind.extension, data + 1, size - 1);
    kvfuzz::Ui().Clear();

    auto doc = kind.make();
    if (!doc->OnOpenDocument(path))
        return 0;
    const CFirmwareContainer& c = doc->GetContainer();
    kvfuzz::Check(c.partCount >= 0 && c.partCount <= CFirmwareContainer::kMaxParts, "part count outside the table");
    for (int part = 0; part < CFirmwareContainer::kMaxParts; ++part) {
        for (int bank = 0; bank < CFirmwareContainer::kMaxBanks; ++bank) {
            const unsigned char* bytes = c.GetBankData(part, bank);
            const int n = c.GetBankSize(part, bank);
            if (bytes && n > 0) {
                // Every byte a bank claims is there to read.
                volatile unsigned char sum = 0;
                for (int i = 0; i < n; ++i)
                    sum = static_cast<unsigned char>(sum + bytes[i]);
            }
        }
        (void)fwcontainer::ExportBaseName(c, part);
    }

    // What the program writes (.zmx and the vantor types) it must read again.
    const bool writable = doc->GetReaderKind() == CContainerRules::Reader::Zmx
                          || doc->GetReaderKind() == CContainerRules::Reader::Vantor;
    const std::string copy = kvfuzz::Scratch() + "/copy." + kind.extension;
    if (writable && doc->OnSaveDocument(copy)) {
        auto again = kind.make();
        if (!again->OnOpenDocument(copy))
            kvfuzz::Fail(std::string("a saved .") + kind.extension + " container does not read back");
        kvfuzz::Check(again->GetContainer().partCount == c.partCount, "the saved container has other parts");
    }

    // The raw export, every bank to a file of its own.
    if (kind.extension == std::string("zmx")) {
        AdminMode = 1;
        for (int i = 0; i < CFirmwareContainer::kMaxParts * CFirmwareContainer::kMaxBanks; ++i)
            kvfuzz::Ui().QueueFile(kvfuzz::Scratch() + "/export" + std::to_string(i % 3) + ".psa");
        doc->OnExport(nullptr);
        AdminMode = 0;
    }
    kvfuzz::Ui().Clear();
    return 0;
}
