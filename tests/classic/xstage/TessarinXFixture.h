#pragma once
// Tessarin started in the test's own process on the X server of the test,
// as the desktop starts it, up to its first timer tick; and Tessarin started
// as a program of its own with a profile the test writes.
#include "ClassicFrameLayer.h"
#include "MainCom.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PackWindowProbes.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "Profile.h"
#include "Settings.h"
#include "TessarinApp.h"
#include "XSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kvtest {

// A window of this process that the window manager has framed.
inline bool Framed(const QWidget* w)
{
    return kvx::IsFramed(w);
}

class TessarinX : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        CMainCom::FirstTickDone = false;
        root = kv::ProgramVariant::Tessarin().RegistryRoot();
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey(root, "Tessarin");
        // No port of the machine: the program starts unconnected.
        WriteProfileString("CommPort", "CommPort", "/dev/kv-no-such-port");
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        folder = FreshFolder("tessarin-x");
        desktop = std::make_unique<TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        kv::shell::InstallProgramWindows();
        CTessarinApp::SetSplashFactory(nullptr);
        kv::classic::InstallClassicFrameLayer();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        CWnd::SetMainWnd(nullptr);
        kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }

    // Started, framed by the window manager and through its first tick.
    CMainFrame& Start()
    {
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Tessarin());
        app->SetCommandLine({});
        EXPECT_TRUE(app->InitInstance());
        EXPECT_TRUE(kvx::WaitUntil([&] { return Layer().IsFirstTickDone() && Framed(Window()); }));
        return Frame();
    }
    // Closed as the user closes it (the frame goes) and the program ended,
    // ready for another Start().
    void CloseAndEnd()
    {
        bool gone = false;
        Frame().onDestroyed = [&] { gone = true; };
        Window()->close();
        ASSERT_TRUE(kvx::WaitUntil([&] { return gone; }));
        app->ExitInstance();
        app.reset();
        CWnd::SetMainWnd(nullptr);
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }
    CClassicFrameLayer& Layer() { return *static_cast<CClassicFrameLayer*>(Frame().GetLayer()); }
    QMainWindow* Window() { return qobject_cast<QMainWindow*>(Frame().GetWidget()); }
    std::string File(const std::string& name) const { return folder + "/" + name; }

    kv::ScopedProgramVariant tessarin{kv::ProgramVariant::Tessarin()};
    std::string root;
    std::string folder;
    std::unique_ptr<TestDesktop> desktop;
    std::unique_ptr<CTessarinApp> app;
};

// Tessarin as a program of its own on an X server, with a profile folder of
// its own that the test may fill before the start.
class TessarinProgram {
public:
    TessarinProgram(const kvx::XServer& x, const QString& name, const QStringList& environment = {})
        : x_(x), home_(TempPath("tessarin-program-" + name))
    {
        QDir(home_).removeRecursively();
        QDir().mkpath(home_ + "/config/Ondel");
        QDir().mkpath(home_ + "/data");
        QDir().mkpath(home_ + "/runtime");
        QFile::setPermissions(home_ + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = x.Environment();
        env_.insert("XDG_CONFIG_HOME", home_ + "/config");
        env_.insert("XDG_DATA_HOME", home_ + "/data");
        env_.insert("XDG_RUNTIME_DIR", home_ + "/runtime");
        for (const QString& e : environment)
            env_.insert(e.section('=', 0, 0), e.section('=', 1));
    }
    ~TessarinProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QString ProfilePath() const { return home_ + "/config/Ondel/Tessarin.profile"; }
    // The profile's text before the start (sections and values as the file holds them).
    void WriteProfile(const QByteArray& text)
    {
        QFile f(ProfilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CommPort]\nCommPort=sz:/dev/kv-no-such-port\n");
        f.write(text);
    }
    QByteArray ProfileText() const
    {
        QFile f(ProfilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Started and framed; its main window.
    quint64 Start()
    {
        process_.setProcessEnvironment(env_);
        process_.start(QString(KV_BINARY_DIR "/apps/tessarin"), {});
        if (!process_.waitForStarted(10000))
            return 0;
        // The start-up picture may carry the program's name too: the main
        // window is the framed one with room for its menus and bars.
        window_ = 0;
        kvx::WaitUntil([&] { return Find() != 0; }, 60000);
        return window_;
    }
    // The main window as it is now: a window the program made anew (its
    // native window replaced while it settled) is found again.
    quint64 Window()
    {
        if (window_ == 0 || x_.ClientRect(window_).isEmpty())
            kvx::WaitUntil([&] { return Find() != 0; }, 10000);
        return window_;
    }
    // Closed by its close box; true when the program ended.
    // A busy window manager may not have given the window the focus its
    // close key goes to: asked again while the program still runs.
    bool Close()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            x_.Close(Window());
            if (kvx::WaitUntil([&] { return process_.state() == QProcess::NotRunning; }, 10000))
                return true;
        }
        return false;
    }
private:
    // The start-up picture may carry the program's name too: the main
    // window is the framed one with room for its menus and bars.
    quint64 Find()
    {
        window_ = 0;
        for (quint64 id : x_.WindowsOf(process_.processId(), "Tessarin$")) {
            const QRect client = x_.ClientRect(id);
            if ((x_.FrameRect(id) != client || x_.IsMaximized(id)) && client.width() >= 600 && client.height() >= 400)
                window_ = id;
        }
        return window_;
    }

    const kvx::XServer& x_;
    QString home_;
    QProcessEnvironment env_;
    QProcess process_;
    quint64 window_ = 0;
};

} // namespace kvtest
