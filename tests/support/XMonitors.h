#pragma once
// Monitors that come and go on one X server: the server's screen split into
// RandR monitors (xrandr --setmonitor), one unplugged while a program runs
// (xrandr --delmonitor) and the screen cut to what is left, as the X server
// of a laptop does when its external monitor is pulled.
#include "XSession.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace kvx {

struct XMonitor {
    QString name;
    QRect rect;
};

// Splits the screen into `monitors`; the server's one output belongs to the
// monitor named `keeper` (the one that stays at an unplug), so that no
// monitor of the whole screen is left besides them. Returns once the test
// process's Qt knows as many screens.
bool SetMonitors(const XServer& x, const std::vector<XMonitor>& monitors, const QString& keeper);

// Unplugs the monitor `gone`; the monitor left moves to `left` (the origin,
// when the one at the origin went) and the screen is cut to its size.
// Returns once the test process's Qt knows one screen of that geometry.
bool Unplug(const XServer& x, const QString& gone, const XMonitor& left);

// As Unplug, on a busy machine: the window manager answers the monitor's
// going (and the moving of the one left) before this process reads any of
// it, so the program learns of these steps, and of the window manager's
// moves between them, at once; the rest comes as Unplug brings it.
bool UnplugWhileBusy(const XServer& x, const QString& gone, const XMonitor& left);

// Plugs the monitors in again: the screen grows to hold `monitors` and is
// split into them as SetMonitors does.
bool Replug(const XServer& x, const std::vector<XMonitor>& monitors, const QString& keeper);

// The whole screen (no monitors of its own) given another size, as a
// change of resolution does. Returns once the test process's Qt knows one
// screen of that size.
bool ResizeScreen(const XServer& x, const QSize& size);

} // namespace kvx
