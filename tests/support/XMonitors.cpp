/*
 * Changes the RandR monitors of the private X server by running xrandr, then waits until the test
 * process's Qt reports the screens that result. SetMode resizes the one output, named "screen",
 * and the whole screen with it. The public functions combine SetMode with --setmonitor and
 * --delmonitor and then poll QtHasScreens through WaitUntil. So each of them returns false when Qt
 * does not reach the expected set of screens within the wait.
 */
#include "XMonitors.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QScreen>

#include <algorithm>

namespace kvx {

namespace {

// "w/mmw x h/mmh +x+y" at 96 pixels per inch.
QString Geometry(const QRect& r)
{
    // Millimetres at 96 pixels per inch, rounded down: 1600 px gives 1600*254/960 = 423.
    const auto mm = [](int px) { return QString::number(px * 254 / 960); };
    return QString("%1/%2x%3/%4+%5+%6")
        .arg(r.width())
        .arg(mm(r.width()))
        .arg(r.height())
        .arg(mm(r.height()))
        .arg(r.x())
        .arg(r.y());
}

bool QtHasScreens(const std::vector<QRect>& rects)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The counts are compared first because the loop below only checks that each wanted rectangle
    // has some screen with that geometry.
    if (screens.size() != qsizetype(rects.size()))
        return false;
    for (const QRect& r : rects)
        if (std::none_of(screens.begin(), screens.end(), [&](QScreen* s) { return s->geometry() == r; }))
            return false;
    return true;
}

// The server's one output, and with it the screen, at `size`.
void SetMode(const XServer& x, const QSize& size)
{
    const QString mode = QString("%1x%2").arg(size.width()).arg(size.height());
    // Makes a mode named after its size, such as "1280x800", with only the visible width and
    // height set, adds it to the output, and selects it with the framebuffer sized to match.
    x.Tool("xrandr", {"--newmode", mode, "0", QString::number(size.width()), "0", "0", "0",
                      QString::number(size.height()), "0", "0", "0"});
    x.Tool("xrandr", {"--addmode", "screen", mode});
    x.Tool("xrandr", {"--output", "screen", "--mode", mode, "--fb", mode});
}

// An xrandr step that this process waits for without reading its own
// events, then the window manager's answer to it.
void HeldStep(const XServer& x, const QStringList& args)
{
    // waitForFinished blocks without running the event loop, so this process's X connection stays
    // unread while xrandr and the window manager act.
    QProcess p;
    p.setProcessEnvironment(x.Environment());
    p.start("xrandr", args);
    p.waitForFinished(20000 * SlowFactor());
    x.WaitForWindowManager();
}

} // namespace

bool SetMonitors(const XServer& x, const std::vector<XMonitor>& monitors, const QString& keeper)
{
    std::vector<QRect> rects;
    for (const XMonitor& m : monitors) {
        // Only the keeper is given the output; every other monitor gets "none".
        x.Tool("xrandr", {"--setmonitor", m.name, Geometry(m.rect), m.name == keeper ? "screen" : "none"});
        rects.push_back(m.rect);
    }
    return WaitUntil([&] { return QtHasScreens(rects); });
}

bool Unplug(const XServer& x, const QString& gone, const XMonitor& left)
{
    x.Tool("xrandr", {"--delmonitor", gone});
    const QList<QScreen*> screens = QGuiApplication::screens();
    // When no screen already has the remaining monitor's geometry, that monitor must move. It is
    // deleted and set again at left.rect, this time owning the output.
    if (std::none_of(screens.begin(), screens.end(), [&](QScreen* s) { return s->geometry() == left.rect; })) {
        x.Tool("xrandr", {"--delmonitor", left.name});
        x.Tool("xrandr", {"--setmonitor", left.name, Geometry(left.rect), "screen"});
    }
    SetMode(x, left.rect.size());
    return WaitUntil([&] { return QtHasScreens({left.rect}); });
}

bool UnplugWhileBusy(const XServer& x, const QString& gone, const XMonitor& left)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Decided before any step, while Qt still reports the old screens.
    const bool moves = std::none_of(screens.begin(), screens.end(), [&](QScreen* s) { return s->geometry() == left.rect; });
    HeldStep(x, {"--delmonitor", gone});
    if (moves)
        HeldStep(x, {"--delmonitor", left.name});
    // Now it reads them, then the rest comes as Unplug brings it.
    RoundTrip();
    if (moves)
        x.Tool("xrandr", {"--setmonitor", left.name, Geometry(left.rect), "screen"});
    SetMode(x, left.rect.size());
    return WaitUntil([&] { return QtHasScreens({left.rect}); });
}

bool Replug(const XServer& x, const std::vector<XMonitor>& monitors, const QString& keeper)
{
    // The union of the monitors: 1600x1000 at 0,0 and 1280x1024 at 1600,0 give a 2880x1024 screen.
    QRect whole;
    for (const XMonitor& m : monitors)
        whole |= m.rect;
    SetMode(x, whole.size());
    return SetMonitors(x, monitors, keeper);
}

bool ResizeScreen(const XServer& x, const QSize& size)
{
    SetMode(x, size);
    return WaitUntil([&] { return QtHasScreens({QRect(QPoint(0, 0), size)}); });
}

} // namespace kvx
