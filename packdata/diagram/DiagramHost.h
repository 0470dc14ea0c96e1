#pragma once
// What the diagram model needs from the window that owns it: invalidation,
// cursor shapes, the cursor pane, pop-up menus and the few dialogs the axes
// and the diagram open. The diagram view implements it; tests implement it
// with a recorder. Every default does nothing and answers "cancelled".

#include "WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

#include <vector>

struct AxisDefinition;
class CCrvSelDlgXfer;

// A rectangle in logical units with the window library's convention: right
// and bottom lie just outside.
struct LRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    LRect Normalized() const;
    // Inside after normalising: left <= x < right, top <= y < bottom.
    bool Contains(QPoint p) const
    {
        const int l = left < right ? left : right, r = left < right ? right : left;
        const int t = top < bottom ? top : bottom, b = top < bottom ? bottom : top;
        return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b;
    }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const LRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// One entry of a pop-up menu.
struct MenuItem
{
    int id = 0;             // 0 for a separator or a sub-menu
    QString text;
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<MenuItem> submenu;
};
using MenuModel = std::vector<MenuItem>;

inline void AddMenuItem(MenuModel& menu, int id, const QString& text, bool checked = false)
{
    MenuItem item;
    item.id = id;
    item.text = text;
    item.checked = checked;
    menu.push_back(item);
}

inline void AddMenuSeparator(MenuModel& menu)
{
    MenuItem item;
    item.separator = true;
    menu.push_back(item);
}

// One row of the cursor information table.
struct CursorInfoRow
{
    double divisor = 1000.0;   // 60 marks the time entry, 1 a whole number
    bool valid = false;
    QString caption;
    COLORREF color = 0;
    double value = 0.0;
};
constexpr int CursorInfoRowCount = 24;

class CDiagramHost
{
public:
    virtual ~CDiagramHost() = default;

    virtual void Invalidate(bool erase = true) {}
    virtual void InvalidateRect(const LRect& logical, bool erase) {}
    virtual void SetCursorShape(Qt::CursorShape shape) {}

    // The cursor pane: caption (null clears it) and the info rows.
    virtual bool CursorPaneVisible() const { return false; }
    virtual void SetCursorCaption(const QString* caption) {}
    virtual void SetCursorInfo(const std::vector<CursorInfoRow>& rows, double timebaseSeconds) {}

    // Shows a pop-up menu at a logical point and returns the chosen command (0: none).
    virtual int PopupMenu(const MenuModel& menu, QPoint logical) { return 0; }
    // A command chosen from a menu goes back through the view's routing.
    virtual void RouteCommand(int id) {}

    // Dialogs. Each returns true only when the user confirmed.
    virtual bool EditMinMax(double& low, double& high, double divisor) { return false; }
    virtual bool ChooseColor(COLORREF& color) { return false; }
    virtual bool EditCurveSelection(CCrvSelDlgXfer& record, int output) { return false; }
    // The range sheet: returns the sheet's result (1 or 2 applies); asDefault
    // reports the sheet's as-default option.
    virtual int EditRanges(int* rangeIndices, AxisDefinition* definitions, int quantities, int ranges,
                           int output, bool& asDefault)
    {
        return 0;
    }
    // The text input dialog on a text item's text (at most maxLength characters).
    virtual bool EditText(QString& text, int maxLength) { return false; }
};

// Shows a pop-up menu through the owner and routes the chosen command back
// through the owner's command routing.
inline void ShowMenuAndRoute(CDiagramHost* host, const MenuModel& menu, QPoint logical)
{
    if (!host)
        return;
    if (const int command = host->PopupMenu(menu, logical))
        host->RouteCommand(command);
}
