/*
 * Starts a private Xvfb with openbox as window manager, drives and inspects it with X command-line
 * tools, and keeps the test process's Qt in step with the server. XServer runs xrandr, xprop,
 * xwininfo and xdotool through Tool. Tool spawns them plainly while no QCoreApplication exists,
 * and otherwise uses QProcess while this process's events keep being handled. The free functions
 * use the XServer pointer set by SetCurrent. RoundTrip, on which SendKeys, Drag and
 * WaitUntilPlaced rely, creates a hidden marker window on first use and keeps it until the
 * application ends. Every wait is multiplied by SlowFactor.
 */
#include "XSession.h"
#include "TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The process environment, which Spawn and RunPlain copy into each child.
extern char** environ;

namespace kvx {

namespace {

// Set by SetCurrent; the XServer destructor clears it when it points to the server being
// destroyed, so Current() never returns a destroyed server.
XServer* current = nullptr;

// Starts argv[0], searched on PATH, with this process's environment overlaid by extraEnv and with
// stdin, stdout and stderr on /dev/null; returns the child's pid, or -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, int keepFd = -1)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& x : extraEnv)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0)
                replaced = true;
        if (!replaced)
            envText.push_back(entry);
    }
    for (const std::string& x : extraEnv)
        envText.push_back(x);
    std::vector<char*> env;
    for (const std::string& e : envText)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Close-on-exec applies only to this descriptor itself; the copies placed on 0, 1 and 2 by
    // dup2 stay open in the child.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        posix_spawn_file_actions_adddup2(&actions, devNull, 0);
        posix_spawn_file_actions_adddup2(&actions, devNull, 1);
        posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    }
    (void)keepFd; // the descriptor is inherited because it is not close-on-exec
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (devNull >= 0)
        ::close(devNull);
    return pid;
}

// SIGTERM first, then up to 200 polls 10 ms apart (about 2 s) before SIGKILL and a blocking wait.
// pid ends at -1, so a second call on the same variable does nothing.
void Stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Runs a short command to its end without any event loop (before Qt exists).
QString RunPlain(const std::vector<std::string>& argv, const std::string& display)
{
    // Close-on-exec keeps the pipe's ends out of the child except for the write end duplicated
    // onto its stdout.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return QString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string displayEntry = "DISPLAY=" + display;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(displayEntry.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (devNull >= 0)
        ::close(devNull);
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    ssize_t n;
    // read returns 0 only after every copy of the write end has closed. The parent closed its own
    // copy just before, so the loop ends when the child and anything it left holding stdout are
    // gone.
    while (started && (n = ::read(out[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, int(n));
    }
    ::close(out[0]);
    if (started)
        ::waitpid(pid, nullptr, 0);
    return QString::fromLocal8Bit(text);
}

QList<int> Numbers(const QString& text)
{
    QList<int> numbers;
    // Every signed integer in order: " 12, -3, 40" gives [12, -3, 40].
    static const QRegularExpression number("-?\\d+");
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers.push_back(it.next().captured(0).toInt());
    return numbers;
}

} // namespace

XServer::XServer(int width, int height) : m_size(width, height)
{
    // Kept after this scope because openbox's configuration lives in it; the destructor removes
    // it.
    QTemporaryDir dir(QDir::tempPath() + "/kv-x.XXXXXX");
    dir.setAutoRemove(false);
    m_dir = dir.path();

    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = "no pipe";
        return;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                    "-noreset", "+extension", "RANDR"},
                   {});
    ::close(fds[1]);
    if (m_xvfb <= 0) {
        ::close(fds[0]);
        m_error = "Xvfb could not be started (package xvfb)";
        return;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    char c;
    QElapsedTimer clock;
    clock.start();
    // If Xvfb dies first, the parent's closed copy of the write end lets read return 0, number
    // stays empty, and the start fails.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) {
        m_error = "Xvfb did not start";
        Stop(m_xvfb);
        return;
    }
    m_display = QString::fromStdString(":" + number);

    // The distribution's openbox configuration with a strip kept free at the
    // bottom, like a task bar.
    QFile base("/etc/xdg/openbox/rc.xml");
    QByteArray rc = base.open(QIODevice::ReadOnly) ? base.readAll() : QByteArray();
    // If the file has no such bottom margin, it is written unchanged.
    rc.replace("<bottom>0</bottom>", "<bottom>" + QByteArray::number(kTaskBarHeight) + "</bottom>");
    const QString rcPath = m_dir + "/rc.xml";
    QFile rcFile(rcPath);
    if (rc.isEmpty() || !rcFile.open(QIODevice::WriteOnly) || rcFile.write(rc) != rc.size()) {
        m_error = "no openbox configuration (package openbox)";
        Stop(m_xvfb);
        return;
    }
    rcFile.close();
    const std::string display = m_display.toStdString();
    m_wm = Spawn({"openbox", "--config-file", rcPath.toStdString()},
                 {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + m_dir.toStdString()});
    if (m_wm <= 0) {
        m_error = "openbox could not be started (package openbox)";
        Stop(m_xvfb);
        return;
    }
    // The window manager runs once it has announced itself and its work area.
    for (int i = 0; i < 3000; ++i) {
        const QString check = RunPlain({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"}, display);
        if (check.contains("window id") && check.contains("_NET_WORKAREA(CARDINAL) =")) {
            m_ok = true;
            return;
        }
        int status = 0;
        if (::waitpid(m_wm, &status, WNOHANG) == m_wm) {
            m_wm = -1;
            break;
        }
        ::usleep(10000);
    }
    m_error = "openbox did not start";
    Stop(m_wm);
    Stop(m_xvfb);
}

XServer::~XServer()
{
    if (current == this)
        current = nullptr;
    // The window manager stops before the server it is connected to.
    Stop(m_wm);
    Stop(m_xvfb);
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

QProcessEnvironment XServer::Environment(QProcessEnvironment base) const
{
    base.insert("DISPLAY", m_display);
    base.insert("QT_QPA_PLATFORM", "xcb");
    base.remove("WAYLAND_DISPLAY");
    return base;
}

// Runs an X tool against this display and returns its standard output; stderr is read separately
// and dropped. With an application present, events are handled in slices of up to 50 ms until the
// tool ends or timeoutMs passes. The timeout is not scaled by SlowFactor, and a tool that overruns
// is killed and its output so far returned.
QString XServer::Tool(const QString& program, const QStringList& args, int timeoutMs) const
{
    if (!QCoreApplication::instance()) {
        std::vector<std::string> argv{program.toStdString()};
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        return RunPlain(argv, m_display.toStdString());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    p.start(program, args);
    QDeadlineTimer deadline(timeoutMs);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QRect XServer::WorkArea() const
{
    const QList<int> n = Numbers(Tool("xprop", {"-root", "_NET_WORKAREA"}).section('=', 1));
    // Falls back to the whole screen at the size given at construction when the property has fewer
    // than four numbers.
    return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect(QPoint(0, 0), m_size);
}

QList<quint64> XServer::WindowsOf(qint64 pid, const QString& titlePattern) const
{
    // Only visible windows of that pid; titlePattern, when given, is passed to xdotool's --name.
    // Output lines that are not a number are skipped.
    QStringList args{"search", "--onlyvisible", "--pid", QString::number(pid)};
    if (!titlePattern.isEmpty())
        args << "--name" << titlePattern;
    QList<quint64> windows;
    for (const QString& line : Tool("xdotool", args).split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            windows.push_back(id);
    }
    return windows;
}

quint64 XServer::WaitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QDeadlineTimer deadline(qint64(timeoutMs) * SlowFactor());
    // Runs at least once even with a zero timeout. Returns the first matching window, or 0 when
    // none is framed before the deadline.
    do {
        const QList<quint64> w = WindowsOf(pid, titlePattern);
        // A window counts once the window manager has framed it.
        for (quint64 id : w)
            if (FrameRect(id) != ClientRect(id) || IsMaximized(id))
                return id;
        Pump(100);
    } while (!deadline.hasExpired());
    return 0;
}

quint64 XServer::ActiveWindow() const
{
    // 0 when xdotool prints no window.
    return Tool("xdotool", {"getactivewindow"}).trimmed().toULongLong();
}

QString XServer::Title(quint64 window) const
{
    return Tool("xdotool", {"getwindowname", QString::number(window)}).trimmed();
}

QRect XServer::ClientRect(quint64 window) const
{
    const QString info = Tool("xwininfo", {"-id", QString::number(window)});
    auto value = [&info](const char* label) {
        const int at = info.indexOf(QLatin1String(label));
        // The rest of the labelled line as a number, or 0 when the label is missing: "  Width:
        // 800" gives 800.
        return at < 0 ? 0 : info.mid(at + int(std::strlen(label))).section('\n', 0, 0).trimmed().toInt();
    };
    return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                 value("Height:"));
}

QRect XServer::FrameRect(quint64 window) const
{
    const QRect client = ClientRect(window);
    // With extents 1, 1, 20, 4, a client at 100,80 800x600 gives a frame at 99,60 of 802x624.
    // Without the property, the frame is the client rectangle.
    const QList<int> e = Numbers(Tool("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"}).section('=', 1));
    if (e.size() < 4)
        return client;
    // left, right, top, bottom
    return client.adjusted(-e[0], -e[2], e[1], e[3]);
}

bool XServer::IsMaximized(quint64 window) const
{
    const QString state = Tool("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    // Only maximized in both directions counts.
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

void XServer::Keys(const QString& keys) const
{
    // Key names separated by spaces, 60 ms apart. Because they go through Tool, this process keeps
    // handling its events while they arrive.
    QStringList args{"key", "--delay", "60"};
    args += keys.split(' ', Qt::SkipEmptyParts);
    Tool("xdotool", args);
}

void XServer::KeysAhead(const QString& keys) const
{
    std::vector<std::string> argv{"xdotool", "key", "--delay", "60"};
    for (const QString& key : keys.split(' ', Qt::SkipEmptyParts))
        argv.push_back(key.toStdString());
    // RunPlain blocks without any event loop, so the keys queue up unread on this process's
    // connection until it next handles events.
    RunPlain(argv, m_display.toStdString());
}

void XServer::Type(const QString& text) const
{
    Tool("xdotool", {"type", "--delay", "40", text});
}

void XServer::MoveMouse(QPoint p) const
{
    Tool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())});
}

void XServer::Click(QPoint p, int button) const
{
    MoveMouse(p);
    // Two xdotool runs: the pointer is moved first, then clicked where it now is.
    Tool("xdotool", {"click", QString::number(button)});
}

void XServer::ButtonDown(int button) const
{
    Tool("xdotool", {"mousedown", QString::number(button)});
}

void XServer::ButtonUp(int button) const
{
    Tool("xdotool", {"mouseup", QString::number(button)});
}

void XServer::Activate(quint64 window) const
{
    // --sync makes xdotool wait until the window is active, bounded here by 5 s.
    Tool("xdotool", {"windowactivate", "--sync", QString::number(window)}, 5000);
}

void XServer::Close(quint64 window) const
{
    // Activated first so that the key goes to this window.
    Activate(window);
    // openbox's binding for its Close action, which asks the client politely.
    Keys("alt+F4");
}

QString XServer::Screenshot(const QString& name) const
{
    const QString path = kvtest::ArtifactPath(name.endsWith(".png") ? name : name + ".png");
    // Removed first so that the file existing afterwards shows this run of the tool wrote it; an
    // empty string means it did not.
    QFile::remove(path);
    const QString shot = QStringLiteral(KV_XSHOT_PROGRAM);
    Tool(shot, {path});
    return QFile::exists(path) ? path : QString();
}

XServer* Current()
{
    return current;
}

void SetCurrent(XServer* server)
{
    current = server;
}

QSize ScreenSizeForSuite(const QString& suite)
{
    // A suite name ending in "_<width>x<height>" with 3 to 5 digits each, e.g. "Docking_1280x800",
    // gets that screen; any other name gets 1600x1000.
    static const QRegularExpression sized("_(\\d{3,5})x(\\d{3,5})$");
    const QRegularExpressionMatch m = sized.match(suite);
    if (m.hasMatch())
        return QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return QSize(1600, 1000);
}

void SendKeys(const QString& keys)
{
    if (current)
        current->Keys(keys);
    // Waits until the program has handled the keys; without a current server this returns at once.
    RoundTrip();
}

void SendKeysAhead(const QString& keys)
{
    if (current)
        current->KeysAhead(keys);
    RoundTrip();
}

void Pump(int ms)
{
    // Without an application there is nothing to process, so it only sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(ms);
        return;
    }
    QDeadlineTimer deadline(ms);
    // At least one pass even for 0 ms; the comma expression sleeps 2 ms only when another pass
    // follows.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (!deadline.hasExpired() && (QThread::msleep(2), true));
}

int SlowFactor()
{
    static const int factor = [] {
        bool ok = false;
        const int f = qEnvironmentVariableIntValue("KV_X_SLOW_FACTOR", &ok);
        // KV_X_SLOW_FACTOR when it is a positive integer, else 3, read once. With the default, a
        // timeoutMs of 1000 waits up to 3 s.
        return ok && f > 0 ? f : 3;
    }();
    return factor;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(qint64(timeoutMs) * SlowFactor());
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even after the deadline has passed.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        Pump(20);
    }
    return true;
}

namespace {

// The property changes of one window of this process as Qt reads them from
// its connection, in the order the server sent them.
class PropertyWatch : public QAbstractNativeEventFilter {
public:
    explicit PropertyWatch(quint32 window) : m_window(window) {}
    // Only xcb events are looked at. The top bit marks events sent with SendEvent, so masking it
    // counts those too. Returning false lets Qt still handle every event.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->window == m_window)
                ++m_changes[change->atom];
        }
        return false;
    }
    // 0 for an atom whose change was never seen.
    int Changes(quint32 atom) const { return m_changes.value(atom); }

private:
    quint32 m_window;
    QHash<quint32, int> m_changes;
};

// A window that is never shown, whose only changes are the markers.
struct Marker {
    QWindow window;
    std::unique_ptr<PropertyWatch> watch;
    quint32 atom = 0;
    // How many marker changes RoundTrip has requested; the watch's count catches up to it as Qt
    // reads them.
    int sent = 0;
};
// Created by the first RoundTrip and deleted by the post routine that call registers.
Marker* marker = nullptr;

} // namespace

namespace {

xcb_connection_t* Connection()
{
    // Null unless the application is a QGuiApplication on the xcb platform.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const QByteArray& name)
{
    // Passing 0 for only_if_exists creates the atom when the server lacks it; xcb allocates the
    // reply with malloc, hence free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

void XServer::PauseWindowManager(bool paused) const
{
    // SIGSTOP freezes openbox, so window changes go unanswered until SIGCONT.
    if (m_wm > 0)
        ::kill(m_wm, paused ? SIGSTOP : SIGCONT);
}

bool XServer::WaitForWindowManager(int timeoutMs) const
{
    // A connection of its own: this process's Qt reads nothing meanwhile.
    xcb_connection_t* connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return false;
    }
    // An unmapped 10x10 probe. _NET_REQUEST_FRAME_EXTENTS is sent to the root with the
    // substructure masks, as EWMH asks clients to.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    QDeadlineTimer deadline(qint64(timeoutMs) * SlowFactor());
    bool answered = false;
    while (!answered && !deadline.hasExpired()) {
        // A property that is not set yet comes back with type None; once it is a CARDINAL, the
        // window manager has answered. Polled every 1 ms.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        answered = reply && reply->type == XCB_ATOM_CARDINAL;
        std::free(reply);
        if (!answered)
            ::usleep(1000);
    }
    xcb_destroy_window(connection, probe);
    xcb_disconnect(connection);
    return answered;
}

namespace {

// A synthetic ConfigureNotify: the window at `at`, in its present size.
void ReportPlace(xcb_connection_t* connection, const QWidget* window, const QPoint& at)
{
    // Sent to the window itself with the structure mask. A synthetic ConfigureNotify carries root
    // coordinates (ICCCM), so Qt takes `at` as the window's position.
    const auto id = xcb_window_t(window->winId());
    xcb_configure_notify_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id;
    event.window = id;
    event.x = int16_t(at.x());
    event.y = int16_t(at.y());
    event.width = uint16_t(window->width());
    event.height = uint16_t(window->height());
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

} // namespace

// Sets _NET_FRAME_EXTENTS on the window as a window manager would, in the order left, right, top,
// bottom, and then reports the place; the flush in ReportPlace sends both.
void ReportFraming(const QWidget* window, const QPoint& at, const QMargins& margins)
{
    xcb_connection_t* connection = Connection();
    if (!window || !connection)
        return;
    const auto id = xcb_window_t(window->winId());
    const uint32_t extents[] = {uint32_t(margins.left()), uint32_t(margins.right()), uint32_t(margins.top()),
                                uint32_t(margins.bottom())};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, "_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, 4, extents);
    ReportPlace(connection, window, at);
}

// Reparents the window into a new 1x1 window at the root's origin and reports it at 0,0. Returns
// that frame for ReleaseFromFrame, or 0 without an X connection.
quint64 TakeIntoUnsizedFrame(const QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (!window || !connection)
        return 0;
    const auto id = xcb_window_t(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t frame = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(connection, id, frame, 0, 0);
    ReportPlace(connection, window, QPoint(0, 0));
    return frame;
}

void ReleaseFromFrame(const QWidget* window, quint64 frame, const QPoint& at)
{
    xcb_connection_t* connection = Connection();
    if (!window || !connection || !frame)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Moved out before the frame is destroyed, since destroying a window destroys its children
    // with it.
    xcb_reparent_window(connection, xcb_window_t(window->winId()), screen->root, int16_t(at.x()), int16_t(at.y()));
    xcb_destroy_window(connection, xcb_window_t(frame));
    xcb_flush(connection);
}

namespace {

// The mouse events this process's Qt has handled, as a user's input reaches it.
class MouseSeen : public QObject {
public:
    // Filters every object of the application and records press, release and move events with
    // their global position rounded to whole pixels.
    MouseSeen() { QCoreApplication::instance()->installEventFilter(this); }
    bool Saw(QEvent::Type type, const QPoint& at) const
    {
        // Only an exact match of type and position counts.
        return std::find(m_seen.begin(), m_seen.end(), std::make_pair(type, at)) != m_seen.end();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            m_seen.emplace_back(event->type(), static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::vector<std::pair<QEvent::Type, QPoint>> m_seen;
};

} // namespace

bool Drag(const QPoint& from, const std::vector<QPoint>& path, int timeoutMs)
{
    // Each step waits until Qt has handled that exact event, and the first step not seen returns
    // false.
    if (!current || path.empty())
        return false;
    MouseSeen seen;
    current->MoveMouse(from);
    RoundTrip(timeoutMs);
    current->ButtonDown();
    if (!WaitUntil([&] { return seen.Saw(QEvent::MouseButtonPress, from); }, timeoutMs))
        return false;
    for (const QPoint& to : path) {
        current->MoveMouse(to);
        if (!WaitUntil([&] { return seen.Saw(QEvent::MouseMove, to); }, timeoutMs))
            return false;
    }
    current->ButtonUp();
    // The release is expected at the last point of the path.
    return WaitUntil([&] { return seen.Saw(QEvent::MouseButtonRelease, path.back()); }, timeoutMs);
}

bool RoundTrip(int timeoutMs)
{
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!current || !gui || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    if (!marker) {
        // The window is created but never shown, so the only changes seen on it are the markers.
        marker = new Marker;
        marker->window.create();
        marker->watch = std::make_unique<PropertyWatch>(quint32(marker->window.winId()));
        gui->installNativeEventFilter(marker->watch.get());
        // Gone with the application, before its connection to the server.
        qAddPostRoutine([] {
            delete marker;
            marker = nullptr;
        });
    }
    if (!marker->atom) {
        static const char name[] = "_KV_ROUND_TRIP";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (!reply)
            return false;
        marker->atom = reply->atom;
        std::free(reply);
    }
    // The X tools that sent input waited for the server before they ended:
    // the server answers this after it has handled that input, and sends the
    // marker's change behind the events the input made for this process.
    const int n = ++marker->sent;
    // The nth call writes n, and the watch counting n changes means this call's change has
    // arrived: e.g. the third call waits for Changes() >= 3.
    const uint32_t value = uint32_t(n);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(marker->window.winId()), marker->atom,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection);
    // The events before the marker are handled; what they posted is run
    // once an event posted after the marker came is.
    auto done = std::make_shared<bool>(false);
    QDeadlineTimer deadline(qint64(timeoutMs) * SlowFactor());
    bool posted = false;
    while (!*done) {
        if (!posted && marker->watch->Changes(marker->atom) >= n) {
            posted = true;
            // Queued behind whatever was posted while the events before the marker were handled.
            QMetaObject::invokeMethod(gui, [done] { *done = true; }, Qt::QueuedConnection);
        }
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}

QRect FrameOf(const QWidget* window)
{
    if (!window)
        return QRect();
    const QWindow* handle = window->windowHandle();
    // With a native handle, the geometry plus Qt's frame margins; otherwise frameGeometry(). A
    // null widget gives an empty rect.
    return handle ? window->geometry().marginsAdded(handle->frameMargins()) : window->frameGeometry();
}

bool IsFramed(const QWidget* window)
{
    // Before it is mapped, a window being framed is reported for a moment at
    // the frame's corner with the frame's margins: not where it stands.
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return window && window->isVisible() && handle && handle->isExposed() && FrameOf(window) != window->geometry();
}

bool WaitUntilPlaced(const QWidget* w, int timeoutMs)
{
    // Tracks deletion, since the event processing in WaitUntil and RoundTrip may destroy the
    // window.
    const QPointer<const QWidget> window(w);
    if (!current || !window)
        return false;
    QRect lastOwn, lastServer;
    return WaitUntil(
        [&] {
            if (!window || !window->isVisible() || (!IsFramed(window) && !window->isMaximized()))
                return false;
            RoundTrip();
            if (!window)
                return false;
            const QRect own = FrameOf(window);
            const QRect server = current->FrameRect(quint64(window->winId()));
            // Qt's frame must equal the server's and both must be unchanged since the previous
            // poll, so success takes at least two polls.
            const bool still = own == server && own == lastOwn && server == lastServer;
            lastOwn = own;
            lastServer = server;
            return still;
        },
        timeoutMs);
}

} // namespace kvx
