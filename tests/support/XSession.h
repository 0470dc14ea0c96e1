#pragma once
// Tests that need what only a window manager shows: frames, placement,
// activation, maximising, stored layouts. Each runs against a private X
// server (Xvfb) with openbox as its window manager.
//
// A test program made with kv_xtest() runs each of its tests in a process of
// its own whose Qt runs on xcb against such a server (Current()); a test suite
// whose name ends in _<W>x<H> (for example Placement_1366x768) gets a screen of
// that size, every other one 1600x1000. Besides, a test may start servers of
// its own (XServer) for programs it starts as child processes.
//
// The window manager keeps a strip of the screen's bottom for itself, as a
// task bar does, so that the available area differs from the screen.
#include "TestSupport.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>
#include <vector>

class QWidget;

namespace kvx {

// Height of the strip at the bottom of every screen that windows must keep
// free (the stand-in task bar).
constexpr int kTaskBarHeight = 32;

// One Xvfb with openbox. Starting waits until the window manager runs.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when the server or the window manager could not be started
    // (Error() tells why).
    bool Ok() const { return m_ok; }
    QString Error() const { return m_error; }
    QString Display() const { return m_display; }
    QSize Size() const { return m_size; }
    // The screen without the task bar strip, as the window manager tells it.
    QRect WorkArea() const;

    // `base` with DISPLAY set to this server and Qt on xcb.
    QProcessEnvironment Environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs an X tool (xdotool, xprop, xwininfo, ...) against this server and
    // returns what it printed; while it runs, the test process's own event
    // loop keeps running, so a window of this process can answer.
    QString Tool(const QString& program, const QStringList& args, int timeoutMs = 20000) const;

    // Visible top-level windows of a process, those whose title matches
    // `titlePattern` (a regular expression) when it is not empty.
    QList<quint64> WindowsOf(qint64 pid, const QString& titlePattern = QString()) const;
    // Waits up to `timeoutMs` for such a window; 0 when none came.
    quint64 WaitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 30000) const;
    quint64 ActiveWindow() const;
    QString Title(quint64 window) const;
    // The client area in screen coordinates, and the frame the window manager
    // put around it (the client area when it put none).
    QRect ClientRect(quint64 window) const;
    QRect FrameRect(quint64 window) const;
    bool IsMaximized(quint64 window) const;

    // Keys as xdotool names them ("ctrl+o", "alt+h p Return"), to the window
    // that has the keyboard focus.
    void Keys(const QString& keys) const;
    // The same keys typed ahead of a busy program: this process handles no
    // events while they are sent, so the server routes each of them as things
    // stand before the first is handled (to a menu's grab, say), and all of
    // them wait in the queue together.
    void KeysAhead(const QString& keys) const;
    void Type(const QString& text) const;
    void MoveMouse(QPoint screenPos) const;
    void Click(QPoint screenPos, int button = 1) const;
    void ButtonDown(int button = 1) const;
    void ButtonUp(int button = 1) const;
    // Brings a window to the front and gives it the focus, as a click on its
    // title bar would.
    void Activate(quint64 window) const;
    // Asks a window to close as its close box does (the window manager's
    // close: the program may ask its questions).
    void Close(quint64 window) const;

    // Stops and continues the window manager (as a busy machine may hold it
    // in the middle of framing a window): the program's windows wait to be
    // mapped meanwhile.
    void PauseWindowManager(bool paused) const;
    // Waits until the window manager has handled what reached it so far (it
    // answers a request for a window's frame extents after it), without this
    // process handling its own events meanwhile: they wait as those of a
    // program behind on a busy machine do, and Qt then takes a window's
    // reports of its place together (only the last counts). False when the
    // window manager did not answer within `timeoutMs`.
    bool WaitForWindowManager(int timeoutMs = 10000) const;

    // The whole screen as a PNG in the test artifacts (kvtest::ArtifactPath);
    // returns the path, empty when it failed.
    QString Screenshot(const QString& name) const;

private:
    bool m_ok = false;
    QString m_error;
    QString m_display;
    QSize m_size;
    QString m_dir;
    pid_t m_xvfb = -1;
    pid_t m_wm = -1;
};

// The server of this test process (kv_xtest programs); null elsewhere.
XServer* Current();
void SetCurrent(XServer* server);

// How much longer than on an idle machine the X stage waits for a window
// manager's answer: CI runs it on two cores beside a build, where a window
// under a sanitizer takes seconds to show. KV_X_SLOW_FACTOR sets it (default 3).
int SlowFactor();

// The screen size a test of the suite `suite` runs on.
QSize ScreenSizeForSuite(const QString& suite);

// Short forms for the test's own server. SendKeys returns once this
// process has handled the keys (RoundTrip), not once their effect shows.
void SendKeys(const QString& keys);
void SendKeysAhead(const QString& keys);
// Runs the event loop for `ms` milliseconds: the poll of a wait for a
// condition, never a wait of its own.
void Pump(int ms);
// Runs the event loop until `condition` holds or `timeoutMs` passed; returns
// whether it held. Every wait of the X stage is stretched by SlowFactor().
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Waits until this process has handled every event that the server had for
// it when this was called (the input an X tool sent, the window manager's
// answers given so far) and what that handling posted: a marker that an X
// tool sets on a window of this process comes back behind them. What a key
// or click does not do has not happened by then either, so a test that
// checks for nothing after its input needs no time of its own. False when
// the marker did not come back within `timeoutMs`.
bool RoundTrip(int timeoutMs = 10000);

// Waits until `picture()` (any value that compares with ==) is the same
// before and after a round trip: the windows it looks at have stopped
// moving for as long as the server and this process take to answer, however
// quick or slow the machine is. Returns whether it did within `timeoutMs`.
template <typename Picture>
bool WaitUntilStill(Picture picture, int timeoutMs = 10000)
{
    auto last = picture();
    return WaitUntil(
        [&] {
            RoundTrip();
            auto now = picture();
            const bool still = now == last;
            last = std::move(now);
            return still;
        },
        timeoutMs);
}

// The frame of `window`, a top-level window of this process, as its native
// window has it from the window manager, and whether it has one. Qt's
// QWidget::frameGeometry() keeps the margins it first saw until the window
// moves or changes its size: a frame that a window manager puts around a
// window without moving its client area escapes it.
QRect FrameOf(const QWidget* window);
bool IsFramed(const QWidget* window);

// Drags with the left button from `from` along `path` and lets go at its
// end, as a user does, each step once this process's Qt has seen the one
// before. A window manager that gives windows the focus on a click holds
// the press until it has done so: input sent meanwhile waits behind it and
// reaches Qt at once, the moves as one (Qt's tool bars then see no drag
// start before the move beyond the drag distance). False when a step did not
// reach Qt within `timeoutMs`.
bool Drag(const QPoint& from, const std::vector<QPoint>& path, int timeoutMs = 10000);

// Tells a window of this process what a window manager tells it, and Qt
// reports for a moment, while it takes the window into its frame: the
// frame's margins, and the window at `at` (a synthetic ConfigureNotify).
void ReportFraming(const QWidget* window, const QPoint& at, const QMargins& margins);

// Takes a window of this process, not mapped yet, into a frame of the test's
// own at the screen's corner, 1 x 1, and reports the window there, as a
// window manager that has not sized its frame nor announced its margins yet
// does: Qt then takes the margins from the frame it finds, whose far edges
// lie inside the window. Returns the frame, for ReleaseFromFrame, which
// gives the window back to the screen at `at` (for the window manager to
// take it again once it answers).
quint64 TakeIntoUnsizedFrame(const QWidget* window);
void ReleaseFromFrame(const QWidget* window, quint64 frame, const QPoint& at);

// Waits until the window manager has placed `window`, a top-level window of
// this process, and it has come to rest: framed (or maximised), the frame Qt knows for it
// the one the server has, and both the same before and after a round trip.
// Returns whether that came within `timeoutMs`.
bool WaitUntilPlaced(const QWidget* window, int timeoutMs = 10000);

} // namespace kvx
