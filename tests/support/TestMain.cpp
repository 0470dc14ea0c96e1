#include "TestSupport.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "Profile.h"
#include "UiServices.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

namespace kvtest {
namespace {
kv::RecordingUiServices* recordingUi = nullptr;
}
kv::RecordingUiServices& Ui()
{
    return *recordingUi;
}
} // namespace kvtest

// Every test process runs offscreen with its own config, data and runtime
// folders, so no test touches the user's profile or desktop or needs a display. Message boxes, beeps and file
// prompts go to a recording implementation that answers from a script and
// never blocks.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("KV_TEST_ROOT", root.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
    // Desktop registrations and local sockets stay inside the test run too.
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
    QDir().mkpath(root.path() + "/runtime");
    QFile::setPermissions(root.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (root.path() + "/runtime").toLocal8Bit());
    QApplication app(argc, argv);

    static kv::RecordingUiServices ui;
    kvtest::recordingUi = &ui;
    kv::SetUiServices(&ui);
    kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
    kv::resources::InstallProgramResources(kv::ProgramVariant::Corvane());
    kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");

    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // Settings that write themselves during static destruction must not
    // recreate this process's temporary config folder after it is gone.
    if (qgetenv("XDG_CONFIG_HOME") == (root.path() + "/config").toLocal8Bit())
        kv::Profile::Current().SetRegistryKey("", "");
    kv::SetUiServices(nullptr);
    return rc;
}
