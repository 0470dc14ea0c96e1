#pragma once
// Corvane or Tessarin started in this process as the desktop starts it, on
// the test's X server with its window manager: the program's own windows
// (device selection, Tessarin's classic windows and start-up picture), a
// profile of the test's making, and the recording UI seam, whose modal
// dialogs a test may show for real (ShowForReal) to drive them by keys.
#include "ClassicFrameLayer.h"
#include "CurveSelection.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "Profile.h"
#include "Settings.h"
#include "TessarinApp.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "XSession.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

class ShellProgramX : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        ResetCurveSelections();
        folder = FreshFolder("shell-x");
        desktop = std::make_unique<TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        CWnd::SetMainWnd(nullptr);
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        AdminMode = 0;
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }

    // The program's profile, empty, made current for the test to fill before Start.
    void FreshProfile(const kv::ProgramVariant& program)
    {
        variant.emplace(program);
        kv::resources::InstallProgramResources(program);
        kv::Profile::DeleteRoot(program.RegistryRoot());
        kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), program.ProgramName());
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
    }
    // Corvane's device selection confirms the charger by itself.
    static void ChargerKnown()
    {
        WriteProfileInt("Settings", "DeviceType", 0);
        WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    }

    // The start as RunShellProgram does it, with `arguments` on the command
    // line; returns once the frame is shown and the window manager framed it.
    CMainFrame& Start(const kv::ProgramVariant& program, std::vector<std::string> arguments = {})
    {
        kv::shell::InstallProgramWindows();
        if (program.IsTessarin())
            kv::classic::InstallClassicFrameLayer();
        app = std::make_unique<CTessarinApp>(program);
        app->SetCommandLine(std::move(arguments));
        EXPECT_TRUE(app->InitInstance());
        CMainFrame& frame = *app->GetMainFrame();
        EXPECT_TRUE(kvx::WaitUntil([&] {
            QWidget* w = frame.GetWidget();
            return kvx::IsFramed(w);
        })) << "the window manager frames the window";
        return frame;
    }
    QMainWindow* Window() const { return qobject_cast<QMainWindow*>(app->GetMainFrame()->GetWidget()); }
    QMdiArea* Area() const { return app->GetMainFrame()->GetMdiArea(); }
    std::string File(const std::string& name) const { return folder + "/" + name; }

    // A modal dialog of the UI seam shown as the program shows it: the test
    // works it with `keys` (xdotool names) once it is active, and its own
    // answer ends it. `seen` gets the dialog while it is on the screen.
    static kv::RecordingUiServices::ModalScript ShowForReal(const QString& keys,
                                                            std::function<void(QDialog&)> seen = {})
    {
        return [keys, seen](QDialog& dialog) {
            dialog.setModal(true);
            dialog.show();
            EXPECT_TRUE(kvx::WaitUntil([&] { return dialog.isActiveWindow(); })) << "the dialog has the keys";
            if (seen)
                seen(dialog);
            kvx::SendKeys(keys);
            EXPECT_TRUE(kvx::WaitUntil([&] { return !dialog.isVisible(); })) << "the keys end the dialog";
            return dialog.result();
        };
    }

    std::optional<kv::ScopedProgramVariant> variant;
    std::string folder;
    std::unique_ptr<TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

} // namespace kvtest
