// The settings profile at its parser, without the online engine or a
// window: the file is loaded and every entry read in each form the program
// reads (number, text, binary, a kept window place, the panes' places). Pane
// places that read must read back the same once written. (Writing the file
// back, which waits for the disk, is fuzz_profile's.)
#include "FuzzSupport.h"

#include "FramePlacement.h"
#include "Profile.h"

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    kv::Profile& profile = kv::Profile::Current();
    const std::string path = profile.FilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        const std::string name = std::filesystem::path(path).filename().string();
        std::filesystem::rename(kvfuzz::WriteFile(name, data, size), path);
    }
    profile.Reload();
    kvfuzz::Ui().Clear();
    for (const std::string& section : profile.Sections()) {
        for (const std::string& entry : profile.Entries(section)) {
            (void)profile.GetInt(section, entry, 7);
            const std::string text = profile.GetString(section, entry, "default");
            std::vector<BYTE> bytes;
            (void)profile.GetBinary(section, entry, bytes);
            (void)ReadSavedGeometry(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
            const std::map<std::string, QRect> places = ParsePanePlaces(text);
            kvfuzz::Check(ParsePanePlaces(FormatPanePlaces(places)) == places,
                          "pane places do not read back as they were written");
            (void)profile.HasEntry(section, entry);
        }
    }
    kvfuzz::Ui().Clear();
    return 0;
}
