/*
 * Builds pop-up menus whose items hold their command id in data(). AddCommandItem asks the
 * target's update handler through a CCmdUI, RunCommandMenu turns the chosen action back into an
 * id, and TrackCommandMenu sends that id to the target with no CCmdUI.
 */
#include "CommandMenu.h"
#include "UiServices.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace kv {

QAction* AddCommandItem(QMenu& menu, CCmdTarget& target, UINT id, const QString& text, bool enabled, bool checked)
{
    QAction* a = menu.addAction(text);
    a->setData(int(id));
    CCmdUI ui(id, true);
    // Only what the handler actually set overrides the caller's defaults.
    if (id && target.OnCmdMsg(id, &ui)) {
        if (ui.m_enableChanged)
            enabled = ui.m_enabled;
        if (ui.m_checkChanged)
            checked = ui.m_check != 0;
    }
    a->setEnabled(enabled);
    a->setCheckable(checked);
    a->setChecked(checked);
    return a;
}

UINT RunCommandMenu(QMenu& menu, const QPoint& globalPos)
{
    QAction* chosen = Ui().RunPopupMenu(menu, globalPos);
    // A disabled item gives 0, the same as a cancelled menu.
    return chosen && chosen->isEnabled() ? UINT(chosen->data().toInt()) : 0;
}

void TrackCommandMenu(QMenu& menu, CCmdTarget& target, const QPoint& globalPos)
{
    if (const UINT id = RunCommandMenu(menu, globalPos))
        target.OnCmdMsg(id, nullptr);
}

QString AbbreviatedPath(const QString& path, int maxChars)
{
    if (path.size() <= maxChars)
        return path;
    const QString root = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return path;
    const QString name = parts.last();
    // Drop folders from the front until the rest fits.
    for (qsizetype first = 1; first < parts.size(); ++first) {
        const QString shown = root + QStringLiteral(".../") + parts.mid(first).join(QLatin1Char('/'));
        if (shown.size() <= maxChars)
            return shown;
    }
    return name;
}

} // namespace kv
