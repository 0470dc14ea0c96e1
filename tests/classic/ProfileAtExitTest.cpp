// Corvane and Tessarin write their settings when a run ends. Whatever changes
// the profile while a run goes on (the user's text editor, another instance
// on the same profile) keeps what it wrote where the run did not change the
// value, and a profile that cannot be written is said once, in a message
// box, also when only the settings of the end are refused. Each run goes
// through the programs' own run (start, event loop, end) in this process,
// offscreen, with the UI seam recording.
#include "ClassicFrameLayer.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "Profile.h"
#include "ShellCommandIds.h"
#include "TessarinApp.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "Window.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::Ui;

class ProfileAtExit : public ::testing::TestWithParam<bool> {
protected:
    const kv::ProgramVariant& Program() const
    {
        return GetParam() ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane();
    }
    // Where the online text's font is kept.
    const char* FontSection() const { return GetParam() ? "Online Info" : "Online Wnd"; }
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        ResetCurveSelections();
        variant.emplace(Program());
        kv::resources::InstallProgramResources(Program());
        kv::Profile::DeleteRoot(Program().RegistryRoot());
        kv::Profile::Current().SetRegistryKey(Program().RegistryRoot(), Program().ProgramName());
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        // Corvane's device selection confirms the charger by itself.
        WriteProfileInt("Settings", "DeviceType", 0);
        WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
        path = kv::Profile::Current().FilePath();
        folder = kvtest::FreshFolder("profile-at-exit");
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        CTessarinApp::SetSplashFactory(nullptr);
        kv::shell::InstallProgramWindows();
        if (GetParam())
            kv::classic::InstallClassicFrameLayer();
        else
            SetFrameLayerFactory(nullptr);
        // As the programs have it.
        kv::Profile::Current().SetWriteCoalescing(true);
    }
    void TearDown() override
    {
        kv::Profile::Current().SetWriteCoalescing(false);
        std::error_code ec;
        fs::permissions(fs::path(path).parent_path(), fs::perms::owner_all, ec);
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        ResetCurveSelections();
        kv::Profile::DeleteRoot(Program().RegistryRoot());
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        variant.reset();
    }

    // One run of the program: `user` works it after its first tick, then its
    // window is closed as File > Exit closes it.
    int Run(const std::function<void(CMainFrame&)>& user)
    {
        CMainCom::FirstTickDone = false;
        return kv::shell::RunApplication(Program(), {}, [&] {
            CMainFrame& frame = *TheTessarinApp()->GetMainFrame();
            EXPECT_TRUE(kv::ProcessMessagesUntil([] { return CMainCom::FirstTickDone; }, 30000));
            if (user)
                user(frame);
            bool gone = false;
            frame.onDestroyed = [&] { gone = true; };
            frame.GetWidget()->close();
            EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return gone; }, 30000)) << "the program ends";
            return 0;
        });
    }
    std::string Stored(const std::string& section, const std::string& entry)
    {
        kv::Profile::Current().Reload();
        return kv::Profile::Current().GetString(section, entry, "(none)");
    }
    DWORD StoredInt(const std::string& section, const std::string& entry)
    {
        kv::Profile::Current().Reload();
        return kv::Profile::Current().GetInt(section, entry, 99);
    }

    std::optional<kv::ScopedProgramVariant> variant;
    std::string path;
    std::string folder;
    std::unique_ptr<kvtest::TestDesktop> desktop;
};

// The profile of an earlier run, edited by hand while the program runs
// (a value changed, settings added that the profile did not hold), and a run
// that changes a setting of its own and writes while it runs (a file opened
// goes into the recent files at once): at the end the hand edits are still
// there, and so is the run's own change.
TEST_P(ProfileAtExit, HandEditsWhileTheProgramRunsOutliveItsEnd)
{
    WriteProfileInt("Presets", "DisplayfullPath", 0);
    WriteProfileString("Presets", "AutoWindowGraph", "1 1 1");
    const std::string pack = folder + "/opened.ak1";
    kvtest::WritePackFile(pack, 3);

    EXPECT_EQ(Run([&](CMainFrame& frame) {
                  kvtest::EditProfileByHand(path, "Presets", "DisplayfullPath=dword:00000001");
                  kvtest::EditProfileByHand(path, "Settings", "MDITabs=dword:00000001");
                  kvtest::EditProfileByHand(path, "Presets", "Trickle=dword:00000001");
                  kvtest::EditProfileByHand(path, "Presets", "Grid=sz:0 0 1 0 0 0 0 0 0 0 0");
                  kvtest::EditProfileByHand(path, FontSection(), "FaceName=sz:DejaVu Sans Mono");
                  kvtest::EditProfileByHand(path, "Pack2 Info", "Visible=dword:00000001");
                  kvtest::EditProfileByHand(path, "Online Info", "max=dword:00000001");
                  kvtest::EditProfileByHand(path, "Added", "Mine=sz:kept");

                  frame.ExecuteCommand(ID_AUTO_WINDOW1 + 2); // View > Automatic-Window Graph Pack3 off
                  Ui().QueueFile(pack);
                  frame.ExecuteCommand(ID_FILE_OPEN);
                  EXPECT_TRUE(kv::ProcessMessagesUntil(
                      [&] { return kvtest::FileBytes(QString::fromStdString(path)).contains("opened.ak1"); }, 30000))
                      << "the recent files are written while the program runs";
              }),
              0);

    EXPECT_EQ(StoredInt("Presets", "DisplayfullPath"), 1u);
    EXPECT_EQ(StoredInt("Settings", "MDITabs"), 1u);
    EXPECT_EQ(StoredInt("Presets", "Trickle"), 1u);
    EXPECT_EQ(Stored("Presets", "Grid"), "0 0 1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(Stored(FontSection(), "FaceName"), "DejaVu Sans Mono");
    EXPECT_EQ(StoredInt("Pack2 Info", "Visible"), 1u);
    EXPECT_EQ(StoredInt("Online Info", "max"), 1u);
    EXPECT_EQ(Stored("Added", "Mine"), "kept");
    EXPECT_EQ(Stored("Presets", "AutoWindowGraph"), "1 1 0") << "the run's own change";
    EXPECT_EQ(Stored("Recent File List", "File1"), pack);
    // What nobody held goes in as the run's defaults.
    EXPECT_EQ(StoredInt("Presets", "PackInfoTimeSec"), 0u);
    EXPECT_EQ(Stored("Presets", "PenSizeUcell").substr(0, 2), "1 ");
}

// Another instance that the user moved and sized while this run went on
// closed first: a run that moved nothing leaves that instance's places and
// bars as it stored them.
TEST_P(ProfileAtExit, PlacesARunDidNotChangeStayAsAnotherInstanceStoredThem)
{
    ASSERT_EQ(Run(nullptr), 0); // the profile of an earlier run
    const std::vector<std::pair<std::string, std::string>> others =
        GetParam() ? std::vector<std::pair<std::string, std::string>>{{"Window size", "Rect=sz:0100 0100 0900 0700"},
                                                                     {"Window size", "max=dword:00000001"},
                                                                     {"Online Info", "Rect=sz:0050 0400 0450 0575"},
                                                                     {"Tessarin-Summary", "BarState=sz:AAAA"}}
                   : std::vector<std::pair<std::string, std::string>>{{"Workspace", "WindowPlacement=hex:0102"},
                                                                     {"Workspace", "DockingLayout=hex:0304"},
                                                                     {"Workspace", "FloatingPanes=sz:Pane701 1 2 3 4"},
                                                                     {"Workspace", "AutoHidePanes=sz:Pane705"}};
    const std::string pack = folder + "/opened.ak1";
    kvtest::WritePackFile(pack, 3);
    EXPECT_EQ(Run([&](CMainFrame& frame) {
                  for (const auto& [section, line] : others)
                      kvtest::EditProfileByHand(path, section, line);
                  // A write while the program runs.
                  Ui().QueueFile(pack);
                  frame.ExecuteCommand(ID_FILE_OPEN);
                  EXPECT_TRUE(kv::ProcessMessagesUntil(
                      [&] { return kvtest::FileBytes(QString::fromStdString(path)).contains("opened.ak1"); }, 30000));
              }),
              0);
    const std::string text = kvtest::FileBytes(QString::fromStdString(path)).toStdString();
    for (const auto& [section, line] : others)
        EXPECT_NE(text.find(line), std::string::npos) << section << "\n" << text;
}

// A profile folder made read-only: a run that changed a setting, written only
// at the end, after the event loop, says once where the settings could not be
// kept, in a message box; the file stays as it was.
TEST_P(ProfileAtExit, AReadOnlyFolderIsToldInABoxAtTheEnd)
{
    ASSERT_EQ(Run(nullptr), 0); // the profile of an earlier run
    ASSERT_EQ(Ui().CountOf(Kind::MessageBox), 0);
    const QByteArray before = kvtest::FileBytes(QString::fromStdString(path));
    const fs::path profileFolder = fs::path(path).parent_path();
    fs::permissions(profileFolder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                       | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    // View > Automatic-Window Graph Pack3 off: written when the engine goes.
    EXPECT_EQ(Run([](CMainFrame& frame) { frame.ExecuteCommand(ID_AUTO_WINDOW1 + 2); }), 0);

    const auto boxes = Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u) << "said once, where the user sees it";
    EXPECT_NE(boxes[0].text.find(path + " (its folder is read-only)"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(kvtest::FileBytes(QString::fromStdString(path)), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProfileAtExit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tessarin" : "Corvane");
                         });

} // namespace
