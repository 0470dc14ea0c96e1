#pragma once
// The main menu as the window shows it: built from a menu resource (and the
// menu of the active view, which comes after "File"), each item routed to
// the frame's commands, its enabled state and tick asked from the command
// table when its menu opens, its status text from the string table. The
// accelerators run the same commands when they are enabled.
#include "LegacyMenuResources.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class CFrameWnd;
class QMainWindow;
class QMenu;
class QMenuBar;
class QAction;
class QObject;
class QWidget;

namespace legacy {

// Asks the command table for the states of a menu's items.
void UpdateMenuStates(QMenu& menu, CFrameWnd& frame);
// Runs a command when the table enables it; true when it ran.
bool RunEnabledCommand(CFrameWnd& frame, UINT id);

// The recent files, newest first, as the menu asks for them when it opens.
using RecentFileSource = std::function<std::vector<std::string>()>;

// Replaces the window's menu bar. The popup that holds "Exit" shows the
// recent files above it each time it opens.
void BuildMenuBar(QMainWindow& window, CFrameWnd& frame, const TMenuResource& menu, const TMenuResource* viewMenu,
                  RecentFileSource recentFiles = {});
// The text of recent file `index` (0 first): "&1 path", "1&0 path", "11 path".
QString RecentFileText(int index, const std::string& path);
// Adds the accelerators of table 100 to the window.
void InstallAccelerators(QMainWindow& window, CFrameWnd& frame);

// The item of a menu bar with this command id (null when absent).
QAction* FindMenuAction(QMenuBar* bar, UINT id);
// The lines of a menu bar: "text" of each popup, "  id text [x] (grey)" of each
// item after its menu was made ready to open, sub-menus indented.
std::vector<std::string> MenuBarLines(QMenuBar* bar, CFrameWnd& frame);

// A menu is in the user's hands: a popup is open (a menu of the bar, a
// context menu) or the bar has the keyboard (Alt or F10 pressed). Changing
// the active window or the bar then would close the menu under the user's
// next key or click.
bool MenuInUse(const QWidget* window);
// Runs `work` once no menu of `window` is in use, no item's command runs and
// no dialog is up (at once when none is); dropped when `context` goes first.
void WhenMenusFree(QWidget* window, QObject* context, std::function<void()> work);

} // namespace legacy
