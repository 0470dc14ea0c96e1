// Online-data files (.lad) replayed by Corvane's engine: the first input
// byte picks the device kind the user confirmed, the rest is the file. The
// replay runs tick by tick through the same line dispatch as a device's
// lines, into pack documents, and must come to its end.
#include "FuzzSupport.h"

#include "EngineHost.h"
#include "MainAkku.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "TessarinDoc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class Engine : public CMainAkku
{
public:
    Engine()
    {
        SetEngineHost(&host);
        FirstTickDone = true;
    }
    ~Engine() override
    {
        SetEngineHost(nullptr);
        for (auto& d : docs)
            d->EndOnline(nullptr, FALSE);
    }
    CTessarinDoc* CreatePackDocument(int) override
    {
        auto doc = std::make_unique<CTessarinDoc>();
        doc->m_bAutoDelete = false;
        doc->OnNewDocument();
        docs.push_back(std::move(doc));
        return docs.back().get();
    }
    void ShowReport(const std::string&) override {}

    CEngineHost host;
    std::vector<std::unique_ptr<CTessarinDoc>> docs;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    const int kind = data[0] % 5;
    const std::string path = kvfuzz::WriteFile("replay.lad", data + 1, size - 1);
    kvfuzz::Ui().Clear();
    {
        // The engine's presets (read when it is built, written when it goes)
        // in one replacement of the profile.
        kv::Profile::Batch batch;
        Engine engine;
        bool flags[5] = {};
        flags[kind] = true;
        engine.SetDeviceKindFlags(flags);
        engine.SetDeviceKinds(kind, kind);
        if (engine.OpenLadPlayback(path)) {
            // Every tick replays at least one line (an empty one ends a batch
            // only): the replay ends within a tick per byte.
            const std::size_t limit = size + 16;
            std::size_t ticks = 0;
            while (engine.GetLadSession().IsReplaying() && ticks++ < limit)
                engine.ReplayTick();
            kvfuzz::Check(!engine.GetLadSession().IsReplaying(), "the replay does not come to its end");
            kvfuzz::Check(ReplayFilePath.empty(), "the ended replay is still named");
        }
        for (auto& d : engine.docs)
            for (int i = 0; i < d->GetRecordCount() && i < 64; ++i)
                (void)d->GetRecord(i).GetRow();
    }
    ReplayFilePath.clear();
    kvfuzz::Ui().Clear();
    return 0;
}
