#pragma once
// Corvane started in the test process through its real start path, under
// the test's X server with its window manager: a profile of its own whose
// serial port does not exist, the desktop registration kept in a folder of
// the test, and the device selection left out (the stored kind stands).
#include "DesktopRegistration.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "PaneDocking.h"
#include "Profile.h"
#include "ShellCommandIds.h"
#include "TessarinApp.h"
#include "UiServices.h"
#include "XSession.h"
#include <QAbstractButton>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kvtest {

class QuietDesktop : public kv::DesktopDatabase {
public:
    std::string ClaimingType(const std::string&) override { return {}; }
    void RunTool(const std::string&, const std::vector<std::string>&) override {}
    std::string DataHome() override { return (TempPath("desktop")).toStdString(); }
};

inline QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

inline bool Framed(const QWidget* w)
{
    return kvx::IsFramed(w);
}

inline QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint()), w->size());
}

inline QPoint GlobalCentre(const QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

class CorvaneX : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProfile();
        CTessarinApp::SetDesktopDatabase(&desktop);
        CTessarinApp::SetDeviceSelectionStart([](CTessarinApp&, CMainFrame&, CSettingsArray&, bool) {});
        ASSERT_TRUE(kvx::WaitUntil([] { return Available().height() < QGuiApplication::primaryScreen()->size().height(); }))
            << "the window manager keeps its task bar free";
    }
    void TearDown() override
    {
        app.reset();
        CTessarinApp::SetDesktopDatabase(nullptr);
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        kv::Profile::DeleteRoot("Korvath");
    }

    // A clean profile whose serial port does not exist.
    void FreshProfile()
    {
        Ui().Clear();
        AdminMode = 0;
        kv::Profile::DeleteRoot("Korvath");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
    }
    // Starts the program as its entry point does and waits until the window
    // manager has framed and shown its frame.
    CMainFrame& Start()
    {

        app.reset();
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        app->SetCommandLine({});
        EXPECT_TRUE(app->InitInstance());
        CMainFrame* f = app->GetMainFrame();
        EXPECT_NE(f, nullptr);
        window = qobject_cast<QMainWindow*>(f->GetWidget());
        EXPECT_TRUE(kvx::WaitUntil([&] { return Framed(window) && window->isActiveWindow(); }, 20000));
        // What the window manager does at the start is done.
        EXPECT_TRUE(kvx::WaitUntilPlaced(window));
        return *f;
    }
    // The frame and its panes have stopped moving: the window manager's
    // place of the frame and the panes' places are the same before and
    // after a round trip through the server.
    bool Settled()
    {
        return kvx::WaitUntilPlaced(window) && kvx::WaitUntilStill([&] {
            std::vector<QRect> rects{kvx::FrameOf(window), FrameOnScreen()};
            for (QDockWidget* p : window->findChildren<QDockWidget*>())
                rects.push_back(p->isVisible() ? GlobalRect(p) : QRect());
            return rects;
        }, 15000);
    }
    CMainFrame& Frame() const { return *app->GetMainFrame(); }
    // The frame's rectangle and state as the window manager has them.
    QRect FrameOnScreen() const { return kvx::Current()->FrameRect(quint64(window->winId())); }
    bool MaximisedOnScreen() const { return kvx::Current()->IsMaximized(quint64(window->winId())); }
    CPaneDocking& Docking() const { return *Frame().GetPaneDocking(); }
    QDockWidget* Pane(UINT id) const { return Frame().GetPane(id); }
    QToolButton* Pin(QDockWidget* pane) const { return pane->findChild<QToolButton*>("PanePin"); }
    QToolButton* CloseBox(QDockWidget* pane) const { return pane->findChild<QToolButton*>("PaneClose"); }
    // A point on the pane's title, clear of its buttons.
    QPoint TitlePoint(QDockWidget* pane) const
    {
        QWidget* title = pane->titleBarWidget();
        return title->mapToGlobal(QPoint(30, title->height() / 2));
    }
    // A double click on the window manager's title bar of the frame.
    void DoubleClickFrameTitle()
    {
        const QRect frame = kvx::FrameOf(window), client = window->geometry();
        const QPoint at(frame.center().x(), frame.top() + (client.top() - frame.top()) / 2);
        kvx::Current()->MoveMouse(at);
        kvx::Current()->Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
    }
    // The frame closed as its close box closes it; the program's objects go
    // once the window has.
    void CloseFrame()
    {
        // The window manager's key reaches the window it finds focused; on a
        // busy machine that may take a second try, as a user would give it.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            kvx::Current()->Close(quint64(window->winId()));
            closed = kvx::WaitUntil([&] { return !Frame().IsCreated(); }, 8000);
        }
        ASSERT_TRUE(closed);
        app.reset();
        window = nullptr;
    }

    QuietDesktop desktop;
    std::unique_ptr<CTessarinApp> app;
    QMainWindow* window = nullptr;
};

} // namespace kvtest
