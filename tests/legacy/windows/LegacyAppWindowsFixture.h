#pragma once
// The whole program in the test: the windows library installed, the
// application object made after the test wrote its ini file, its main
// window built. Each test has its own folder and ini file and starts from
// the program's start state.
#include "../core/LegacyFixture.h"
#include "LegacyDrawDocument.h"
#include "LegacyStrings.h"
#include "LegacyMainAkku.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelFrame.h"
#include "LegacyPresets.h"
#include "LegacyProgramWindows.h"
#include "LegacyWindowsTestSupport.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QDir>

#include <fstream>
#include <memory>
#include <string>

namespace legacytest {

// The program's start state, as the core's tests have it.
inline void ResetLegacyProgramState()
{
    kvtest::ResetLegacyState();
}

class LegacyAppWindowsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        legacy::InstallLegacyWindows();
        kv::resources::RegisterLegacyStrings();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = kvtest::TempPath(QString::fromStdString(std::string("legacy-app/") + info->test_suite_name() + "-"
                                                         + info->name()))
                     .toStdString();
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
        ResetLegacyProgramState();
        legacy::SetIniPath(folder + "/Tessarin.ini");
    }
    void TearDown() override
    {
        app.reset();
        ResetLegacyProgramState();
        LegacyTest::TearDown();
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // Makes the application with these ini lines (Splash off) and starts it.
    legacy::TMirelApp& Start(const std::string& ini = std::string(), const std::vector<std::string>& arguments = {})
    {
        app.reset();
        ResetLegacyProgramState();
        std::ofstream(folder + "/Tessarin.ini") << "[Tessarin]\nSplash=0\nLadPath=" << folder << "\nPackPath=" << folder
                                                << "\n" << ini;
        legacy::SetIniPath(folder + "/Tessarin.ini");
        app = std::make_unique<legacy::TMirelApp>();
        app->InitApplication(arguments);
        app->InitInstance();
        return *app;
    }
    legacy::TMirelFrame& Frame() { return *app->GetFrame(); }
    legacy::TProgramWindows& Windows() { return *legacy::ProgramWindows(); }
    bool Run(UINT id) { return Frame().ExecuteCommand(id) != FALSE; }
    // The command table's answer for a command: enabled, ticked.
    CCmdUI State(UINT id)
    {
        CCmdUI ui(id, true);
        Frame().UpdateCommandUI(ui);
        return ui;
    }

    std::string folder;
    std::unique_ptr<legacy::TMirelApp> app;
};

} // namespace legacytest
