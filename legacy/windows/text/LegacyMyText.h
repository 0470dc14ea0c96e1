#pragma once
// One text item of a pack diagram: the top text, the bottom text or the
// label of a cell. It shows a text that lives elsewhere (the pack header
// keeps it) in its rectangle, optionally framed, and offers a menu to edit
// the text, the font, the colour and the frame.
#include "LegacyDiagramWindow.h"
#include "LegacyMyFontColor.h"

#include <functional>
#include <string>

class QPainter;

namespace legacy {

class TMyText : public TMyFontColor {
public:
    explicit TMyText(TDiagramWindow* window = nullptr);
    ~TMyText() override;

    virtual void SetWindow(TDiagramWindow* window) { m_window = window; }
    TDiagramWindow* GetWindow() const { return m_window; }

    // The text: a buffer of capacity characters plus the terminator, or a
    // getter and setter of an 8-bit text of at most capacity characters.
    void SetTextBuffer(char* buffer, int capacity);
    void SetTextAccess(std::function<std::string()> get, std::function<void(const std::string&)> set,
                       int capacity);
    bool HasText() const { return static_cast<bool>(m_get); }
    void SetText(const std::string& text);
    std::string GetText() const;
    QString GetDisplayText() const;
    int GetCapacity() const { return m_capacity; }
    // The widest line's width and the height of all lines in the item's
    // font (a text keeps CR LF between its lines; the item draws one line
    // for each).
    QSize GetTextExtent() const;

    void SetBkColor(COLORREF color) { m_background = color; }
    COLORREF GetBkColor() const { return m_background; }
    void SetFrame(bool frame) { m_frame = frame; }
    bool HasFrame() const { return m_frame; }
    void SetCellLabel(bool cellLabel) { m_cellLabel = cellLabel; }
    bool IsCellLabel() const { return m_cellLabel; }
    void SetVisible(bool visible) { m_hidden = !visible; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsVisible() const { return !m_hidden; }
    void SetRect(const LRect& rect) { m_rect = rect; }
    const LRect& GetRect() const { return m_rect; }

    virtual void Paint(QPainter& dc, int flag);
    MenuModel BuildMenu() const;
    void ShowMenu(QPoint point);

    // The text dialog on the text; true when a new text was taken.
    bool EditText();
    virtual bool CmText() { return EditText(); }
    virtual void CmFont();
    virtual void CmColor();
    virtual void CmFrame();

    bool Contains(QPoint point) const;
    bool HitRightButton(QPoint point);
    bool HitDoubleClick(QPoint point);
    bool HitMouseMove(QPoint point);

protected:
    QWidget* DialogOwner() const override;
    bool HasDialogOwner() const override { return m_window != nullptr || m_owner != nullptr; }

private:
    TDiagramWindow* m_window = nullptr;
    COLORREF m_background;
    std::function<std::string()> m_get;
    std::function<void(const std::string&)> m_set;
    bool m_hidden = false;
    bool m_frame = false;
    bool m_cellLabel = false;
    int m_capacity = 0;
    LRect m_rect;
};

} // namespace legacy
