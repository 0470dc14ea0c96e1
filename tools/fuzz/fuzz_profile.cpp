// The settings profile as the program reads it at start: the file is loaded,
// every entry read in each form, the process-wide settings bound, and an
// online engine built (it loads its presets) and destroyed (it writes them).
// A value the profile accepts must read back after the file was rewritten.
// Every value is also read as Corvane's kept window and pane places; pane
// places that read must read back the same after they were written.
#include "FuzzSupport.h"

#include "EngineHost.h"
#include "FramePlacement.h"
#include "MainAkku.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "Settings.h"

#include <cstdint>
#include <filesystem>
#include <map>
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
    ~Engine() override { SetEngineHost(nullptr); }
    CEngineHost host;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    kv::Profile& profile = kv::Profile::Current();
    const std::string path = profile.FilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        const std::string name = std::filesystem::path(path).filename().string();
        const std::string written = kvfuzz::WriteFile(name, data, size);
        std::filesystem::rename(written, path);
    }
    profile.Reload();
    kvfuzz::Ui().Clear();

    for (const std::string& section : profile.Sections()) {
        for (const std::string& entry : profile.Entries(section)) {
            (void)profile.GetInt(section, entry, 7);
            (void)profile.GetString(section, entry, "default");
            std::vector<BYTE> bytes;
            (void)profile.GetBinary(section, entry, bytes);
            (void)ReadSavedGeometry(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
            const std::map<std::string, QRect> places = ParsePanePlaces(profile.GetString(section, entry, ""));
            kvfuzz::Check(ParsePanePlaces(FormatPanePlaces(places)) == places,
                          "pane places do not read back as they were written");
            (void)profile.HasEntry(section, entry);
        }
    }
    {
        // What a start and an end write goes into one replacement of the file.
        kv::Profile::Batch batch(profile);
        kv::BindProcessWideSettings(kv::ProgramVariant::Corvane(), true);
        (void)kv::UpdateServiceUrl();
        {
            Engine engine;
        }
        kv::SaveProcessWideSettings();
    }

    const std::string value = "fuzz = value ] [x] \xB0";
    if (profile.WriteString("Fuzz Check", "Entry", value)) {
        profile.Reload();
        kvfuzz::Check(profile.GetString("Fuzz Check", "Entry", "<none>") == value,
                      "a written profile value does not read back");
    }
    kvfuzz::Ui().Clear();
    return 0;
}
