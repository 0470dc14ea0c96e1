/*
 * Tests the firmware-update command: how CBootLoadList builds its list of targets and file filters
 * from the device kinds and admin mode, how RunFirmwareUpdateCommand prompts for a file and acts
 * on the answer, and how UpdateFirmwareUpdateCommand enables and checks its menu entry. Each test
 * drives one CommandEngine. Answers are queued beforehand with QueueFile, and each test then reads
 * back the last file prompt recorded. The globals LastFirmwareFilterIndex and AdminMode are reset
 * around every test because the command reads and writes them.
 */
#include "BootLoadList.h"
#include "DeviceIdent.h"
#include "FirmwareProbes.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "TestSupport.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <optional>

namespace {

using Kind = kv::RecordingUiServices::Kind;

// The online engine with the firmware update installed on it, as the frame has them.
class CommandEngine : public CMainAkku, public CMainFirmUpd
{
public:
    using CMainAkku::IsBusy;

    // CMainAkku is listed first among the bases, so it is built before CMainFirmUpd, which gets
    // the engine itself as its CMainAkku.
    CommandEngine() : CMainFirmUpd(static_cast<CMainAkku&>(*this)) {}
    // Only records the path and reports success, so a test can check which container the command
    // tried to open.
    int OpenFirmwareDocument(const std::string& path) override
    {
        opened.push_back(path);
        return 1;
    }
    // The order here (charger first) differs from CBootLoadList::Build, which takes balancer
    // first; the array is passed to SetDeviceKindFlags in this order.
    void Select(bool charger, bool balancer, bool speed, bool transmitter, bool battery)
    {
        const bool flags[5] = {charger, balancer, speed, transmitter, battery};
        SetDeviceKindFlags(flags);
    }
    std::vector<std::string> opened;
};

class FirmwareCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        // The command remembers the chosen filter here, so a value left over from one test would
        // change the next test's prompt.
        LastFirmwareFilterIndex = 0;
        AdminMode = 0;
    }
    void TearDown() override
    {
        AdminMode = 0;
        LastFirmwareFilterIndex = 0;
    }
    std::vector<std::string> FilterNames(const kv::FilePromptRequest& request)
    {
        std::vector<std::string> names;
        for (const auto& f : request.filters)
            names.push_back(f.name);
        return names;
    }
    kv::FilePromptRequest LastPrompt()
    {
        // With no prompt recorded this returns an empty request, so the checks on its filters fail
        // instead of reading past the end.
        const auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
        return prompts.empty() ? kv::FilePromptRequest{} : prompts.back().prompt;
    }
    CommandEngine engine;
};

TEST_F(FirmwareCommand, ListsByKindAndAdminMode)
{
    struct Case
    {
        const char* what;
        bool balancer, charger, speed, transmitter, admin;
        std::vector<int> targets;
    };
    // The targets are listed in the order Build places them, e.g. a charger in admin mode adds 8
    // and 9 after 10.
    const Case cases[] = {
        {"all kinds", true, true, true, true, false, {0, 1, 2, 10, 16, 7, 11, 12, 13, 14, 15, 3, 4, 5, 6}},
        {"charger in admin mode", false, true, false, false, true, {1, 2, 10, 8, 9, 16, 7}},
        {"speed controllers", false, false, true, false, false, {11, 12, 13, 14, 15}},
        {"nothing", false, false, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CBootLoadList list = CBootLoadList::Build(c.balancer, c.charger, c.speed, c.transmitter, c.admin);
        std::vector<int> targets;
        for (int i = 0; i < list.GetCount(); ++i)
            targets.push_back(list[i].targetId);
        EXPECT_EQ(targets, c.targets);
    }
    const CBootLoadList all = CBootLoadList::Build(true, true, true, true, false);
    // The joined filter string alternates name and pattern, separated by '|'.
    EXPECT_EQ(all.GetFilter().substr(0, 48), "QarvenokXX Firmware (*BAL*.PSD)|*BAL*.PSD|Dovrin");
    EXPECT_EQ(all.GetFilters().back().name, "Pellwix/Marrask Firmware (Pellwix*.AVR)");
    EXPECT_EQ(all.GetFilters().back().pattern, "Pellwix*.AVR");
}

TEST_F(FirmwareCommand, FirstUseOffersTheLastFilterThenTheIdentifiedDevice)
{
    // No file answer is queued, so this run is cancelled. Prompt index 14 is the last of the 15
    // filters, and the value stored is one higher (15).
    engine.Select(true, true, true, true, false);
    RunFirmwareUpdateCommand(engine);   // cancelled
    kv::FilePromptRequest prompt = LastPrompt();
    ASSERT_EQ(prompt.filters.size(), 15u);
    EXPECT_EQ(prompt.filterIndex, 14);
    EXPECT_EQ(prompt.flags, DWORD(0x800804));
    EXPECT_TRUE(prompt.open);
    EXPECT_EQ(LastFirmwareFilterIndex, 15);
    EXPECT_EQ(engine.GetFirmwarePath(), "");

    // Only the speed controllers, with a vantor-m identified.
    engine.Select(false, false, true, false, false);
    // An identified device outweighs the remembered index: the prompt opens at 1 (vantor-m), and
    // the target becomes 12.
    ASSERT_TRUE(engine.GetDeviceIdent().ParseBannerLine("vantor-m-24.120 V2.00", 21, 0));
    kvtest::Ui().QueueFile(std::string("/tmp/vantor-m-24.120.m"), 1);
    EXPECT_EQ(RunFirmwareUpdateCommand(engine), FirmwareCommandResult::ContainerOpened);
    prompt = LastPrompt();
    ASSERT_EQ(prompt.filters.size(), 5u);
    EXPECT_EQ(prompt.filterIndex, 1);
    EXPECT_EQ(prompt.filters[1].name, "vantor-m Firmware (vantor*.m)");
    EXPECT_EQ(engine.GetTargetId(), 12);
    EXPECT_EQ(engine.opened, (std::vector<std::string>{"/tmp/vantor-m-24.120.m"}));
    EXPECT_EQ(engine.GetFirmwarePath(), "");
}

TEST_F(FirmwareCommand, AnImageStartsTheConversationAndCancelChangesNothing)
{
    engine.Select(true, false, false, false, false);
    AdminMode = 1;
    const std::string folder = kvtest::TempPath("firmware-command").toStdString();
    std::ofstream(folder + "/ZELM6.PSA") << "x";
    // Filter 4 of the admin-mode charger list {1, 2, 10, 8, 9, …} is target 9, and 5 is stored as
    // the remembered index.
    kvtest::Ui().QueueFile(folder + "/ZELM6.PSA", 4);
    EXPECT_EQ(RunFirmwareUpdateCommand(engine), FirmwareCommandResult::ImageStarted);
    EXPECT_EQ(engine.GetTargetId(), 9);
    EXPECT_EQ(engine.GetFirmwarePath(), folder + "/ZELM6.PSA");
    EXPECT_EQ(LastFirmwareFilterIndex, 5);
    EXPECT_EQ(engine.GetFirmwareFolder(), folder);

    // A filter chosen, then Cancel: target, path and the remembered index stay.
    engine.SetFirmwarePath("");
    // An empty answer stands for Cancel.
    kvtest::Ui().QueueFile(std::nullopt, 0);
    EXPECT_EQ(RunFirmwareUpdateCommand(engine), FirmwareCommandResult::Cancelled);
    EXPECT_EQ(engine.GetTargetId(), 9);
    EXPECT_EQ(engine.GetFirmwarePath(), "");
    EXPECT_EQ(LastFirmwareFilterIndex, 5);
    EXPECT_EQ(LastPrompt().initialFolder, folder);

    // A remembered index beyond a shorter list is clamped to its end.
    engine.Select(false, true, false, false, false);
    AdminMode = 0;
    RunFirmwareUpdateCommand(engine);
    EXPECT_EQ(LastPrompt().filterIndex, 0);
}

TEST_F(FirmwareCommand, EnablingAndCheckMark)
{
    struct Case
    {
        const char* what;
        std::string path;
        bool image;
        bool battery;
        bool enabled;
        int check;
    };
    const Case cases[] = {
        {"idle", "", false, false, true, 0},
        {"an update under way", "/tmp/fw.bin", false, false, false, 1},
        // A container view loads the part's image without a path: the engine
        // is busy with it, though nothing is checked.
        {"an image loaded from a container", "", true, false, false, 0},
        {"receiver battery selected", "", false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first flag selects the charger and the last the receiver battery; the battery alone
        // disables the entry.
        engine.Select(true, false, false, false, c.battery);
        engine.SetFirmwarePath(c.path);
        if (c.image)
            kvtest::LoadContainerImage(engine);
        CCmdUI ui(32923);
        UpdateFirmwareUpdateCommand(engine, &ui);
        EXPECT_EQ(ui.m_enabled, c.enabled);
        EXPECT_EQ(ui.m_check, c.check);
        // Clears whatever the case left in the engine before the next case runs.
        engine.Cancel();
    }
}

} // namespace
