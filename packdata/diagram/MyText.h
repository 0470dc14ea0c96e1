#pragma once
// A text item of a pack diagram: the top and bottom texts (the pack
// header's two free texts) and the cell labels at the right of the plot.

#include "DiagramHost.h"
#include "MyFontColor.h"

#include <QSize>

class QPainter;

enum TextCommand : int {
    ID_TEXT_EDIT = 32838,
    ID_TEXT_FONT = 32839,
    ID_TEXT_COLOR = 32840,
    ID_TEXT_FRAME = 32784
};

class CMyText : public CMyFontColor
{
public:
    explicit CMyText(CDiagramHost* view = nullptr);
    ~CMyText() override;

    virtual void SetView(CDiagramHost* view) { m_view = view; }
    virtual void Draw(QPainter& dc);

    // An 8-bit zero-terminated buffer owned elsewhere (the pack header) that
    // takes maxLength characters without its terminator.
    void SetText(char* buffer, int maxLength);
    // A string resource shown instead of a buffer.
    void SetTextResource(unsigned id);
    // The text; a comment of several lines keeps CR LF between them, and the
    // item draws one line for each.
    QString GetText() const;

    void SetFrame(bool on) { m_frame = on; }
    bool HasFrame() const { return m_frame; }
    void OfferFrame(bool on) { m_frameOffered = on; }
    void SetVisible(bool visible) { m_hidden = !visible; }
    bool IsVisible() const { return !m_hidden; }
    bool IsPressed() const { return m_pressed; }
    void SetBackground(COLORREF color) { m_background = color; }

    void SetRect(const LRect& rect) { m_rect = rect; }
    const LRect& GetRect() const { return m_rect; }
    // The widest line's width and the height of all lines.
    QSize GetTextExtent() const;

    bool OnLButtonDown(QPoint point);
    bool OnLButtonUp(QPoint point);
    bool OnMouseMove(QPoint point);
    bool OnRButtonUp(QPoint point);
    bool OnLButtonDblClk(QPoint point);

    MenuModel BuildMenu() const;
    void ShowMenu(QPoint point);
    void ShowMenuAtRect() { ShowMenu(QPoint(m_rect.left, m_rect.top)); }

    bool EditText();
    bool OnFont();
    bool OnColor();
    void ToggleFrame();

private:
    bool Hit(QPoint point) const;
    void InvalidateItem(bool erase);

    CDiagramHost* m_view = nullptr;
    COLORREF m_background;
    char* m_buffer = nullptr;
    unsigned m_resourceId = 0;
    int m_maxLength = 0;
    bool m_hidden = false;
    bool m_frame = false;
    bool m_frameOffered = false;
    bool m_pressed = false;
    LRect m_rect;
};
