/*
 * Shared helpers of the info dialogs. DpiX and DpiY fall back to 96 when Qt reports no positive
 * value. FixTrackingWidth, MakeStatic and the size limits scale their 96-dpi units through them.
 * The context menu's only item, when chosen, is passed to the parent as a WM_COMMAND.
 */
#include "InfoDialog.h"
#include "ClassicMetrics.h"
#include "ColorStatic.h"
#include "UiServices.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

using kv::classic::ScaleByDpi;

int CInfoDialog::DpiX() const
{
    return logicalDpiX() > 0 ? logicalDpiX() : 96;
}

int CInfoDialog::DpiY() const
{
    return logicalDpiY() > 0 ? logicalDpiY() : 96;
}

void CInfoDialog::FixTrackingWidth()
{
    // Minimum and maximum are the same value: 140 units, 210 pixels at 144 dpi.
    const int width = ScaleByDpi(DpiX(), kv::classic::SizingFrameWidth + 136);
    setMinimumWidth(width);
    setMaximumWidth(width);
}

CColorStatic* CInfoDialog::MakeStatic(const QString& text, int alignment, int x, int y, int width)
{
    auto* s = new CColorStatic(text, alignment, this);
    // Each static is one row of 16 units high, with position and width scaled along the same axes.
    s->setGeometry(ScaleByDpi(DpiX(), x), ScaleByDpi(DpiY(), y), ScaleByDpi(DpiX(), width), ScaleByDpi(DpiY(), 16));
    return s;
}

void CInfoDialog::RunTimeAsSecondsMenu(UINT commandId, bool checked, QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* timeSec = menu.addAction(QStringLiteral("Time as &sec"));
    timeSec->setData(int(commandId));
    timeSec->setCheckable(true);
    timeSec->setChecked(checked);
    // A keyboard request has no mouse position, so the menu opens at the client's top left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(-1, -1)) : event->globalPos();
    // Only choosing the item sends the command; the checked state shown comes from the caller.
    if (kv::Ui().RunPopupMenu(menu, at) == timeSec)
        RouteToParent(commandId);
}

void CInfoDialog::RouteToParent(UINT commandId)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, commandId, 0);
}
