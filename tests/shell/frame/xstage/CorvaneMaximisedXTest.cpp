// Corvane started maximised from its profile, as a program of its own, and
// restored by the window manager, as a user restores it: the frame goes back to the normal place
// and size the profile holds, on either monitor, and the close stores that
// place again, not the maximised one.
#include "CorvaneXFixture.h"
#include "FramePlacement.h"
#include "XMonitors.h"

#include <QProcess>
#include <QWidget>

#include <optional>

namespace {

using kvtest::CorvaneX;

class CorvaneMaximisedX_3286x1080 : public CorvaneX {
protected:
    // The frame's place as the window library keeps it, maximised over the
    // normal place `normal`.
    static std::vector<BYTE> MaximisedOver(const QRect& normal)
    {
        QWidget w;
        w.setGeometry(normal);
        w.setWindowState(Qt::WindowMaximized);
        const QByteArray data = w.saveGeometry();
        return std::vector<BYTE>(data.begin(), data.end());
    }
    // A double click on the window manager's title bar of a window.
    static void DoubleClickTitle(const kvx::XServer& x, quint64 window)
    {
        const QRect frame = x.FrameRect(window), client = x.ClientRect(window);
        x.MoveMouse(QPoint(frame.center().x(), frame.top() + (client.top() - frame.top()) / 2));
        x.Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
    }
    std::optional<SavedGeometry> Stored() const
    {
        std::vector<BYTE> placement;
        GetProfileBinary("Workspace", "WindowPlacement", placement);
        return ReadSavedGeometry(
            QByteArray(reinterpret_cast<const char*>(placement.data()), qsizetype(placement.size())));
    }
};

TEST_F(CorvaneMaximisedX_3286x1080, ARestoreBringsBackTheStoredNormalPlaceAndTheCloseStoresIt)
{
    kvx::XServer& x = *kvx::Current();
    const kvx::XMonitor laptop{"LAPTOP", QRect(0, 0, 1366, 768)}, right{"RIGHT", QRect(1366, 0, 1920, 1080)};
    ASSERT_TRUE(kvx::SetMonitors(x, {laptop, right}, laptop.name));
    const struct {
        const char* what;
        kvx::XMonitor monitor;
        QRect normal;
    } cases[] = {{"on the monitor right of the laptop", right, QRect(1401, 160, 1024, 743)},
                 {"on the laptop", laptop, QRect(120, 90, 900, 520)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshProfile();
        WriteProfileInt("Settings", "DeviceType", 0);
        WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
        WriteProfileBinary("Workspace", "WindowPlacement", MaximisedOver(c.normal));
        // The program of its own, with this profile, as the desktop starts it.
        QProcess program;
        program.setProcessEnvironment(x.Environment());
        program.start(QString(KV_BINARY_DIR "/apps/corvane"), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        quint64 window = 0;
        const bool maximised = kvx::WaitUntil(
            [&] {
                const QList<quint64> windows = x.WindowsOf(program.processId(), "^Corvane");
                window = windows.isEmpty() ? 0 : windows.front();
                return window && x.IsMaximized(window) && c.monitor.rect.contains(x.ClientRect(window));
            },
            60000);
        if (maximised) {
            DoubleClickTitle(x, window);
            if (kvx::WaitUntil([&] { return !x.IsMaximized(window); })) {
                // The window manager gives the normal place back; the
                // program must not take the maximised one for it.
                kvx::WaitUntil([&] { return x.ClientRect(window) == c.normal; });
                x.Screenshot(QString("corvane-restored-%1").arg(c.monitor.name));
                EXPECT_EQ(x.ClientRect(window), c.normal);
            } else {
                ADD_FAILURE() << "not restored";
            }
        } else {
            ADD_FAILURE() << "not maximised on its monitor";
        }
        for (int attempt = 0; attempt < 3 && program.state() != QProcess::NotRunning; ++attempt) {
            for (quint64 main : x.WindowsOf(program.processId(), "^Corvane"))
                x.Close(main);
            program.waitForFinished(10000);
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "the program did not end at its close";
        }
        kv::Profile::Current().Reload();
        const std::optional<SavedGeometry> stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->normal, c.normal);
        EXPECT_EQ(stored->large, Qt::WindowStates(Qt::WindowNoState));
    }
}

} // namespace
