#pragma once
// The property sheet of the vantor parameter page: modeless beside the main
// frame (command 32936), or embedded without caption in the view of a
// parameter document. A command that reaches the sheet is offered to the
// frames around it first, so the main frame's menu commands keep working
// while the sheet is active; the close command (8) destroys its window.
#include "Window.h"

#include <QDialog>
#include <QPointer>

#include "VantorPage.h"

class CDeviceIdent;
class CTimebase;
class CVantorBinData;
class QTabWidget;

constexpr UINT IDCLOSE_COMMAND = 8;

class CVantorSheet : public CWnd
{
public:
    // The frame's sheet: a member page bound to identification, image and
    // time base; no help button.
    CVantorSheet(CDeviceIdent* ident, CVantorBinData* image, CTimebase* timebase, UINT captionId, CWnd* parent,
                 int startPage = 0);
    // The view's sheet: the page is added by the view.
    CVantorSheet();
    ~CVantorSheet() override;

    // Adds a page (the view's own; not owned) before the window exists.
    void AddPage(CVantorPage* page);
    CVantorPage* GetPage() const { return m_page; }

    // The modeless window beside `parentWidget`; TRUE when it exists.
    BOOL Create(QWidget* parentWidget = nullptr);
    // The embedded form inside `parentWidget` (no caption, no frame).
    BOOL CreateEmbedded(QWidget* parentWidget);
    bool IsWindow() const { return !m_window.isNull(); }
    BOOL DestroyWindow() override;
    QTabWidget* GetTabWidget() const { return m_tabs; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // A parameter document that opens takes the image over: the open
    // modeless sheet, whose page would show what the image no longer holds,
    // makes room for it (its close command, after the event).
    static void CloseModelessForDocument();

private:
    void BuildTabs(QWidget* host);
    void FocusFirstControl();

    // Qt may take the window (and a page inside it) down with a parent.
    QPointer<CVantorPage> m_page;
    bool m_ownsPage = false;
    UINT m_captionId = 0;
    QPointer<QTabWidget> m_tabs;
    QPointer<QWidget> m_window;
};
