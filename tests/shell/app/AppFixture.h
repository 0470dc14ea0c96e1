/*
 * Before each test it resets the profile root "Korvath", makes an empty folder named after the
 * test, and installs a FakeDesktop and a device selection hook that only records each call. Start
 * then builds a CTessarinApp for a given variant and runs InitInstance. TearDown frees the
 * application first and then sets every static hook and provider on CTessarinApp back to null. The
 * hooks point at the fixture and at its desktop, so they must not outlive the fixture.
 */
#pragma once
// The application object started in the test process: its own profile root,
// a desktop in a folder of the test, no real serial port, and the device
// selection recorded instead of shown.
#include "DesktopRegistration.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace kvtest {

class FakeDesktop : public kv::DesktopDatabase {
public:
    explicit FakeDesktop(std::string home) : home(std::move(home)) {}
    // Returns the program registered in claims for a glob, or an empty string when none is.
    std::string ClaimingType(const std::string& glob) override
    {
        auto it = claims.find(glob);
        return it == claims.end() ? std::string() : it->second;
    }
    // Records every program run. Only update-desktop-database with at least one argument writes a
    // cache file, into the folder named by its last argument, replacing any earlier one.
    void RunTool(const std::string& program, const std::vector<std::string>& args) override
    {
        tools.push_back(program);
        // The installed tool leaves the folder's cache of types per program.
        if (program == "update-desktop-database" && !args.empty()) {
            QFile cache(QString::fromStdString(args.back() + "/mimeinfo.cache"));
            if (cache.open(QIODevice::WriteOnly | QIODevice::Truncate))
                cache.write("[MIME Cache]\n");
        }
    }
    std::string DataHome() override { return home; }

    std::string home;
    std::map<std::string, std::string> claims;
    std::vector<std::string> tools;
};

// A valid, empty pack file.
inline void WritePackFile(const std::string& path)
{
    // The document lives on the stack, so auto-delete is turned off. A failed ASSERT returns only
    // from this helper, so callers need ASSERT_NO_FATAL_FAILURE to stop their test.
    CTessarinDoc doc;
    doc.m_bAutoDelete = false;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

class AppTest : public ::testing::Test {
protected:
    // One recorded device selection call: whether it was to confirm at once, how many documents
    // were open at that time, and the label ids of the settings it received.
    struct DeviceSelectionCall {
        bool confirmAtOnce;
        int openDocuments;
        std::vector<UINT> labels;
    };

    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        ResetProfile("Korvath");
        // The test's name gives each test its own folder; removing the folder first drops anything
        // left over from an earlier run.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = TempPath(QString::fromStdString("app-" + name)).toStdString();
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
        desktop = std::make_unique<FakeDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        CTessarinApp::SetDeviceSelectionStart(
            [this](CTessarinApp& a, CMainFrame&, CSettingsArray& settings, bool confirmAtOnce) {
                // Before the document manager exists, the recorded count is zero.
                DeviceSelectionCall call{confirmAtOnce, a.m_pDocManager ? a.m_pDocManager->GetOpenDocumentCount() : 0,
                                         {}};
                for (CSettingsBase* s : settings)
                    call.labels.push_back(s->GetLabelId());
                selections.push_back(call);
            });
    }
    void TearDown() override
    {
        // The application is freed while the desktop and hooks it may still use are in place.
        app.reset();
        CTessarinApp::SetDesktopDatabase(nullptr);
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        CTessarinApp::SetUserNameProvider(nullptr);
        CTessarinApp::SetOrganizationProvider(nullptr);
        AdminMode = 0;
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::DeleteRoot("Ondel");
        // The registry key goes back to root "Korvath" under "Corvane", the same as ResetProfile's
        // defaults.
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }

    // A clean profile whose serial port does not exist.
    static void ResetProfile(const std::string& root, const char* program = "Corvane")
    {
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey(root, program);
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
    }

    BOOL Start(std::vector<std::string> args, const kv::ProgramVariant& program = kv::ProgramVariant::Corvane())
    {
        // The old application is destroyed before the new one is built, so two never exist at
        // once.
        app.reset();
        app = std::make_unique<CTessarinApp>(program);
        app->SetCommandLine(std::move(args));
        // InitInstance's result is returned as it is: FALSE means that startup failed.
        return app->InitInstance();
    }

    std::string File(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
    std::unique_ptr<FakeDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
    std::vector<DeviceSelectionCall> selections;
};

} // namespace kvtest
