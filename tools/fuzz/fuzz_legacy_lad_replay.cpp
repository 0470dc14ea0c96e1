// Online-data files (.lad) replayed by TessarinFull as its Read Original Data
// does: idle processing reads up to 50 lines a call, the line dispatcher
// builds the pack documents, and the replay must come to its end.
#include "FuzzSupport.h"

#include "DocView.h"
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
    static legacy::TMirelApp* app = [] {
        legacy::SetIniPath(kvfuzz::Scratch() + "/Tessarin.ini");
        kvfuzz::WriteFile("Tessarin.ini", std::string("[Tessarin]\nSplash=0\n"));
        ResetLegacyState();
        auto* a = new legacy::TMirelApp;
        a->InitMainWindow();
        return a;
    }();
    const std::string path = kvfuzz::WriteFile("replay.lad", data, size);
    kvfuzz::Ui().Clear();
    if (app->StartReplay(path)) {
        // Each idle call takes at least one line (a byte) while the replay runs.
        const std::size_t limit = size + 16;
        std::size_t calls = 0;
        while (app->IdleAction(1) && calls++ < limit) {
        }
        kvfuzz::Check(legacy::ReplayFileName.empty(), "the replay does not come to its end");
    }
    if (app->m_pDocManager)
        app->m_pDocManager->CloseAllDocuments(FALSE);
    kvfuzz::ProcessEvents();
    for (int i = 0; i < 3; ++i)
        kvfuzz::Check(legacy::PackDocuments[i] == nullptr, "a closed pack is still online");
    kvfuzz::Ui().Clear();
    return 0;
}
