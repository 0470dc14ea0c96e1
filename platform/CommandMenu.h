#pragma once
// Pop-up menus of commands: each item keeps its command id in its data(),
// takes its enabled state and check mark from the target's update handler,
// and the chosen command goes back to the target. Menus run through the UI
// seam, so tests choose their items.
#include "Window.h"

#include <QString>

class QAction;
class QMenu;
class QPoint;

namespace kv {

// Adds an item for a command; `enabled` and `checked` stand unless the
// target's update handler decides.
QAction* AddCommandItem(QMenu& menu, CCmdTarget& target, UINT id, const QString& text, bool enabled = true,
                        bool checked = false);
// Shows the menu; the chosen enabled command (0 for none).
UINT RunCommandMenu(QMenu& menu, const QPoint& globalPos);
// Shows the menu and routes the chosen command to the target.
void TrackCommandMenu(QMenu& menu, CCmdTarget& target, const QPoint& globalPos);

// A file or document name as a menu or tab text: an ampersand of the name is
// shown as itself instead of underlining the character after it.
inline QString LiteralMenuText(QString name)
{
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace kv
