// Corvane started on a screen other than the one it was left on: the frame
// kept on a larger screen comes back cut to this one, also behind its
// maximised state, so that a restore fits; floating panes left side by side
// on a monitor that is gone come back side by side, none under another.
#include "CorvaneXFixture.h"
#include "FramePlacement.h"

#include <QDataStream>
#include <QStatusBar>
#include <QIODevice>
#include <QProcess>

#include <optional>

namespace {

using kvtest::Available;
using kvtest::CorvaneX;

// The frame's place as the window library keeps it (QWidget::saveGeometry,
// version 3) from a screen `screenWidth` wide.
std::vector<BYTE> SavedPlace(const QRect& normal, bool maximised, int screenWidth)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    const QRect frame = normal.adjusted(-1, -24, 1, 1);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0)
           << quint8(maximised ? 1 : 0) << quint8(0) << qint32(screenWidth) << normal;
    return std::vector<BYTE>(data.begin(), data.end());
}

class FrameFromAnotherScreenX_1366x768 : public CorvaneX {
protected:
    void StartWithPlace(const QRect& normal, bool maximised, int screenWidth)
    {
        FreshProfile();
        WriteProfileBinary("Workspace", "WindowPlacement", SavedPlace(normal, maximised, screenWidth));
        Start();
    }
    // The frame as the window manager shows it, once it has stopped moving.
    QRect SettledFrame()
    {
        QRect last;
        kvx::WaitUntil(
            [&] {
                const QRect now = FrameOnScreen();
                const bool same = now == last;
                last = now;
                kvx::Pump(200);
                return same && Available().contains(now);
            },
            5000);
        return FrameOnScreen();
    }
};

// Closed maximised on a 1600x1000 screen, started maximised on this one:
// Restore gives a frame that fits, its status bar on the screen; so does a
// normal place that fits this screen with its title bar above it.
TEST_F(FrameFromAnotherScreenX_1366x768, AMaximisedFrameRestoresIntoThisScreen)
{
    for (const QRect normal : {QRect(288, 86, 1024, 828), QRect(150, 24, 1300, 952), QRect(0, 0, 1000, 700)}) {
        SCOPED_TRACE(::testing::PrintToString(normal));
        StartWithPlace(normal, true, 1600);
        ASSERT_TRUE(kvx::WaitUntil([&] { return window->isMaximized() && MaximisedOnScreen(); }));
        DoubleClickFrameTitle();
        ASSERT_TRUE(kvx::WaitUntil([&] { return !window->isMaximized() && !MaximisedOnScreen(); }));
        const QRect frame = SettledFrame();
        kvx::Current()->Screenshot(QString("corvane-restored-from-1600x1000-%1").arg(normal.height()));
        EXPECT_TRUE(Available().contains(frame)) << ::testing::PrintToString(frame);
        const QWidget* status = window->statusBar();
        EXPECT_LE(status->mapToGlobal(QPoint(0, status->height())).y(), Available().bottom() + 1)
            << "the status bar on the screen";
        CloseFrame();
    }
}

// A frame left larger than this screen comes back cut to it, whatever the
// size of the screen it was left on; one that fits comes back as it was.
TEST_F(FrameFromAnotherScreenX_1366x768, AFrameLargerThanTheScreenIsCutToIt)
{
    struct Case {
        const char* what;
        QRect normal;
        int screenWidth;
    } cases[] = {{"from a 1600x1000 screen", QRect(100, 60, 1400, 900), 1600},
                 {"from a 1920x1200 screen", QRect(100, 60, 1700, 1050), 1920}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithPlace(c.normal, false, c.screenWidth);
        const QRect frame = SettledFrame();
        kvx::Current()->Screenshot(QString("corvane-frame-from-%1").arg(c.screenWidth));
        EXPECT_EQ(frame, Available()) << ::testing::PrintToString(frame);
        CloseFrame();
        // Nobody moved it here: the place stays the one for the larger screen.
        std::vector<BYTE> placement;
        GetProfileBinary("Workspace", "WindowPlacement", placement);
        const std::optional<SavedGeometry> stored =
            ReadSavedGeometry(QByteArray(reinterpret_cast<const char*>(placement.data()), qsizetype(placement.size())));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->normal, c.normal);
    }
    StartWithPlace(QRect(200, 150, 900, 500), false, 1920);
    kvx::WaitUntil([&] { return window->geometry() == QRect(200, 150, 900, 500); }, 3000);
    EXPECT_EQ(window->geometry(), QRect(200, 150, 900, 500)) << "a place that fits stays as it was";
    CloseFrame();
}

// A wide screen stands for a laptop's screen with a monitor on its right.
class FloatingPanesX_2732x768 : public CorvaneX {};

// The window of a process with this title, as the window manager has it.
std::optional<QRect> WindowOf(const kvx::XServer& x, qint64 pid, const QString& title)
{
    const QString found = x.Tool("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                             "--name", "^" + title + "$"});
    bool ok = false;
    const quint64 id = found.section('\n', 0, 0).trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return x.FrameRect(id);
}

// Pack1 Info and Cursor Info left floating side by side on the monitor at
// the right; the program started again on the laptop's screen alone: the
// panes come onto it still side by side, neither under the other (each
// pulled in on its own, Pack1 Info went under Cursor Info at the edge).
TEST_F(FloatingPanesX_2732x768, PanesLeftSideBySideOnAMonitorThatIsGoneComeBackSideBySide)
{
    WriteProfileInt("Settings", "DeviceType", 0);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    Start();
    QDockWidget* panes[] = {Pane(ID_PANE_PACK1), Pane(ID_PANE_CURSOR)};
    const QRect left[] = {QRect(1700, 100, 160, 320), QRect(1870, 100, 160, 320)};
    for (int i = 0; i < 2; ++i) {
        panes[i]->setFloating(true);
        panes[i]->show();
        ASSERT_TRUE(kvx::WaitUntil([&] { return panes[i]->isFloating() && panes[i]->isVisible(); }));
        panes[i]->setGeometry(left[i]);
    }
    ASSERT_TRUE(kvx::WaitUntil([&] { return panes[0]->geometry() == left[0] && panes[1]->geometry() == left[1]; }))
        << ::testing::PrintToString(panes[0]->geometry()) << " " << ::testing::PrintToString(panes[1]->geometry());
    kvx::Current()->Screenshot("corvane-floating-panes-left-2732x768");
    CloseFrame();

    // The laptop alone: the program of its own on a server of that size, with this profile.
    kvx::XServer laptop(1366, 768);
    ASSERT_TRUE(laptop.Ok()) << laptop.Error().toStdString();
    QProcess program;
    program.setProcessEnvironment(laptop.Environment());
    program.start(QString(KV_BINARY_DIR "/apps/corvane"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QRect area = laptop.WorkArea();
    std::optional<QRect> back[2];
    QRect settled[2];
    const bool came = kvx::WaitUntil(
        [&] {
            back[0] = WindowOf(laptop, program.processId(), "Pack1 Info");
            back[1] = WindowOf(laptop, program.processId(), "Cursor Info");
            if (!back[0] || !back[1] || !area.contains(*back[0]) || !area.contains(*back[1]))
                return false;
            // Still for a moment: the program places them once they show.
            const bool still = *back[0] == settled[0] && *back[1] == settled[1];
            settled[0] = *back[0];
            settled[1] = *back[1];
            kvx::Pump(300);
            return still;
        },
        60000);
    laptop.Screenshot("corvane-floating-panes-back-1366x768");
    for (quint64 main : laptop.WindowsOf(program.processId(), "^Corvane"))
        laptop.Close(main);
    if (!program.waitForFinished(20000))
        program.kill();
    ASSERT_TRUE(came) << "both panes on the laptop's screen";
    EXPECT_FALSE(settled[0].contains(settled[1]) || settled[1].contains(settled[0]))
        << ::testing::PrintToString(settled[0]) << " " << ::testing::PrintToString(settled[1]);
    EXPECT_EQ(settled[1].topLeft() - settled[0].topLeft(), left[1].topLeft() - left[0].topLeft()) << "still side by side";

    // Nobody moved them on the laptop: on the wide screen again, they stand
    // where they were left there.
    kv::Profile::Current().Reload();
    Start();
    panes[0] = Pane(ID_PANE_PACK1);
    panes[1] = Pane(ID_PANE_CURSOR);
    kvx::WaitUntil([&] {
        for (int i = 0; i < 2; ++i)
            if (!panes[i]->isFloating() || !panes[i]->isVisible() || panes[i]->geometry() != left[i])
                return false;
        return true;
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(panes[i]->geometry(), left[i]) << panes[i]->windowTitle().toStdString();
}

} // namespace
