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

// The characters a recent file's path may take in a menu before it is
// shortened.
constexpr int RecentPathChars = 40;

// A path as a list of recent files shows it, so that a long one does not
// widen its menu: the whole path when it has at most `maxChars` characters,
// else its root, "...", as many of its last folders as fit and the file name.
// The file name is never cut: one too long even so is shown alone.
QString AbbreviatedPath(const QString& path, int maxChars = RecentPathChars);

// An entry of a numbered list in a menu (recent files): "&1 name" to
// "&9 name", then "1&0 name", so that every one of the first ten has a key
// of its own; the name is shown as it stands.
inline QString NumberedMenuText(int number, const QString& name)
{
    QString digits = QString::number(number);
    if (number >= 1 && number <= 9)
        digits.prepend(QLatin1Char('&'));
    else if (number == 10)
        digits = QStringLiteral("1&0");
    return digits + QLatin1Char(' ') + LiteralMenuText(name);
}

} // namespace kv
