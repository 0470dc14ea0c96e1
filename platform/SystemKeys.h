#pragma once
// Keys the system gives every program's windows on the platform the
// programs come from, which X and Qt leave plain keys:
//
// - F10 on its own takes the keyboard to the menu bar of the window it is
//   pressed in, as Alt pressed and let go does (the first menu title
//   highlighted, the arrows and letters choose); pressed again it leaves the
//   menu bar. A window without a menu bar leaves the key to its own use
//   (Corvane's ribbon shows its key tips).
// - Alt+F6 goes to the next of the program's windows (the main window, its
//   modeless windows and floating panes), Shift+Alt+F6 to the one before,
//   round in the order in which they were first shown, so that every window
//   is reached. A modal dialog or an open menu keeps the keyboard.
#include <QList>

class QKeyEvent;
class QMenuBar;
class QWidget;

namespace kv {

// The menu bar of `window`'s main window (its menu widget) when it shows
// one, else null.
QMenuBar* MenuBarOf(QWidget* window);

// F10: the menu bar's keyboard use on or off, as Alt alone toggles it. False
// when the window shows no menu bar.
bool ToggleMenuBarKeys(QWidget* window);

// The program's windows that Alt+F6 goes round, in its order.
QList<QWidget*> WindowRing();
// Alt+F6 (forward) or Shift+Alt+F6 from the active window: the window that
// becomes active, or null when there is no other.
QWidget* NextInWindowRing(bool forward);

// A character typed with Alt held (without Ctrl: Ctrl+Alt is how AltGr
// comes on some systems) is a system character: it chooses a menu or a
// control by its letter, or nothing, and is never typed. A window that hands
// typed characters on (to a device) leaves it alone.
bool IsSystemCharacter(const QKeyEvent& key);

// The keys above work while a guard lives (the application object holds
// one). Needs the application object.
class SystemKeysGuard {
public:
    SystemKeysGuard();
    ~SystemKeysGuard();
    SystemKeysGuard(const SystemKeysGuard&) = delete;
    SystemKeysGuard& operator=(const SystemKeysGuard&) = delete;

private:
    bool m_installed = false;
};

} // namespace kv
