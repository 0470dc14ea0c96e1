// TessarinFull's ini file as the program meets it: the application object's
// constructor reads every preset and the recent files, its destructor writes
// them back, and a second start reads what the first one wrote; the keys of
// the window layer are read as its windows read them.
#include "FuzzSupport.h"

#include "LegacyDrawDocument.h"
#include "LegacyMainAkku.h"
#include "LegacyMirelApp.h"
#include "LegacyPresets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

void ResetLegacyState()
{
    legacy::ResetPresets();
    for (int i = 0; i < 3; ++i) {
        legacy::PackDocuments[i] = nullptr;
        legacy::PackDocumentCounts[i] = 0;
        legacy::CMainAkku::WatchdogCounts[i] = 0;
    }
    legacy::RecordingFileName.clear();
    legacy::ReplayFileName.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    ResetLegacyState();
    const std::string path = kvfuzz::WriteFile("Tessarin.ini", data, size);
    legacy::SetIniPath(path);
    kvfuzz::Ui().Clear();
    {
        legacy::TMirelApp app;
    }
    const std::string written = kvfuzz::ReadFile(path);
    ResetLegacyState();
    {
        legacy::TMirelApp again;
    }
    ResetLegacyState();
    legacy::AppPresets presets;
    legacy::ReadPresets(presets);
    kvfuzz::Check(legacy::WritePresets(presets) || written.empty(), "the presets cannot be written back");
    kvfuzz::Ui().Clear();
    return 0;
}
