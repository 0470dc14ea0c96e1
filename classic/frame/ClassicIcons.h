#pragma once
// The pictures of Tessarin's tool bars, menus and status bar, drawn in code
// for this project: one small picture per button role, the images of the New
// Window items, and the four states of the serial activity pane.
#include "WinTypes.h"

#include <QIcon>

namespace kv::classic {

// The picture of a tool-bar button or menu item by its command (a plain
// tile with the command's first letter for a command without one of its own).
QIcon CommandIcon(UINT commandId, const QString& text = QString());
// The serial activity pane: 0 quiet, 1 receiving, 2 sending, 3 both
// (the system's icons 151 to 154).
QIcon ActivityIcon(int state);
// The menu images of the New Window items: a graph window (208), a list
// window (209), and the checked image (165).
QIcon MenuImage(UINT bitmapId);

} // namespace kv::classic
