#pragma once
// Shift+F10, the keyboard's other way to a context menu.
//
// The Menu key reaches a window's context menu through the system (the
// window under the keyboard gets a context-menu request from the keyboard,
// which goes to its focus widget); Shift+F10 means the same on the platform
// the programs come from, but X and Qt leave it a plain key. The programs
// turn it into the same request, so that every place whose menu opens with
// the Menu key opens it with Shift+F10 too, and no other place does.
class QWidget;

namespace kv {

// Sends the context-menu request of the keyboard to `widget`, as the Menu
// key does: at the widget's text cursor (its origin when it has none),
// passed on to its parents while a widget leaves it. True when a widget
// took it.
bool RequestKeyboardContextMenu(QWidget& widget);

// Shift+F10 asks for the context menu of the widget that has the keyboard
// while a guard lives (the application object holds one). Needs the
// application object.
class ContextMenuKeyGuard {
public:
    ContextMenuKeyGuard();
    ~ContextMenuKeyGuard();
    ContextMenuKeyGuard(const ContextMenuKeyGuard&) = delete;
    ContextMenuKeyGuard& operator=(const ContextMenuKeyGuard&) = delete;

private:
    bool m_installed = false;
};

} // namespace kv
