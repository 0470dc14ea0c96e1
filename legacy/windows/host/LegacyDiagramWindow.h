#pragma once
// What the diagram, its axes and its text items need from the window they
// are drawn into: invalidation, cursor shapes, a painter on the client area
// as it is shown (cursor lines and the zoom rectangle are drawn straight
// into it), pop-up menus that answer the chosen command, a parent for
// dialogs, and the cursor-info window and status pane of the application.
// The graph view implements it; tests implement it with a recorder. Every
// default does nothing.
#include "DiagramHost.h"
#include "WinTypes.h"

#include <QPoint>
#include <QString>
#include <Qt>

class QPainter;
class QWidget;

namespace legacy {

class TAkkuInfo;

class TDiagramWindow {
public:
    virtual ~TDiagramWindow() = default;

    virtual void Invalidate(bool erase) {}
    virtual void InvalidateRect(const LRect& rect, bool erase) {}
    virtual void SetCursorShape(Qt::CursorShape shape) {}
    virtual void CaptureMouse(bool capture) {}

    // A painter on the client area as it is shown, or null. Each painter is
    // handed back through EndClientPaint, which shows what was drawn.
    virtual QPainter* BeginClientPaint() { return nullptr; }
    virtual void EndClientPaint(QPainter* painter) {}

    // Tracks a pop-up menu at a client point; the chosen command or 0.
    virtual int TrackPopupMenu(const MenuModel& menu, QPoint client) { return 0; }
    // A command chosen from a menu, through the window's command routing.
    virtual void RouteCommand(int id) {}
    // The parent of dialogs and message boxes.
    virtual QWidget* DialogParent() { return nullptr; }

    // The application's cursor-info window: it exists (cursor info is on),
    // it is visible, its caption (null clears it), its values.
    virtual bool CursorInfoOn() const { return false; }
    virtual bool CursorInfoVisible() const { return false; }
    virtual void SetCursorInfoCaption(const QString* caption) {}
    virtual void ShowCursorInfo(const TAkkuInfo& info, const QString& caption) {}
};

// Shows a menu through the window and routes the chosen command back to it.
inline void TrackAndRoute(TDiagramWindow* window, const MenuModel& menu, QPoint client)
{
    if (!window)
        return;
    if (const int id = window->TrackPopupMenu(menu, client))
        window->RouteCommand(id);
}

// A client painter that is handed back when it goes out of scope.
class ClientPainter {
public:
    explicit ClientPainter(TDiagramWindow* window)
        : m_window(window), m_painter(window ? window->BeginClientPaint() : nullptr)
    {
    }
    ~ClientPainter()
    {
        if (m_painter)
            m_window->EndClientPaint(m_painter);
    }
    ClientPainter(const ClientPainter&) = delete;
    ClientPainter& operator=(const ClientPainter&) = delete;
    QPainter* get() const { return m_painter; }
    explicit operator bool() const { return m_painter != nullptr; }
    QPainter& operator*() const { return *m_painter; }
    QPainter* operator->() const { return m_painter; }

private:
    TDiagramWindow* m_window;
    QPainter* m_painter;
};

} // namespace legacy
