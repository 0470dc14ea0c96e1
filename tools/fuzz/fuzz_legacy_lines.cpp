// TessarinFull's online-data files (.lad) at their readers, without the
// application or its windows: the file is read line by line as a replay
// reads it, and each line goes through the engine's line dispatch (status,
// header and data lines, their parsers and the packs' online lists) with
// the engine's hooks doing nothing, so no document or window is made. Every
// piece the reader hands on fits its buffer.
#include "FuzzSupport.h"

#include "LegacyDrawDocument.h"
#include "LegacyLadFile.h"
#include "LegacyMainAkku.h"
#include "LegacyPresets.h"

#include <cstdint>
#include <cstring>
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    static const bool ini = [] {
        legacy::SetIniPath(kvfuzz::Scratch() + "/Tessarin.ini");
        return true;
    }();
    (void)ini;
    ResetLegacyState();
    kvfuzz::Ui().Clear();
    legacy::TOriginalLadFile file(kvfuzz::WriteFile("replay.lad", data, size), false);
    kvfuzz::Check(file.IsOpen(), "the reader cannot open the file");
    legacy::CMainAkku engine;
    char line[4096];
    std::size_t pieces = 0;
    while (file.ReadLine(line, int(sizeof line)) == 1) {
        kvfuzz::Check(std::memchr(line, '\0', sizeof line) != nullptr, "a line overran its buffer");
        kvfuzz::Check(++pieces <= size, "the reader hands on more pieces than the file has bytes");
        (void)engine.DispatchLine(line);
    }
    kvfuzz::Check(file.GetPosition() <= file.GetSize(), "the reader went past the end of the file");
    ResetLegacyState();
    kvfuzz::Ui().Clear();
    return 0;
}
