/*
 * One diagram text item. Its text lives outside the item and is reached through a getter and a
 * setter: either closures around a caller's char buffer or functions the caller supplies, both
 * limited to m_capacity characters. Paint draws the item's background, optional frame and lines in
 * its rectangle. The view passes mouse hits to the Hit methods, which open the menu, open the edit
 * dialog or set the cursor. Dialogs take the diagram window's parent when a window is set, and
 * changes repaint through that window's Invalidate.
 */
#include "LegacyMyText.h"

#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyInputTextDlg.h"
#include "UiServices.h"
#include "LegacyPresets.h"

#include <QPainter>

#include <cstring>

namespace legacy {

// The background starts as the window colour, so Paint fills nothing until SetBkColor gives a
// different one.
TMyText::TMyText(TDiagramWindow* window)
    : TMyFontColor(nullptr, QStringLiteral("Arial"), -11, 0, 0, 0, 400)
    , m_window(window)
    , m_background(WindowColor())
{
}

TMyText::~TMyText() = default;

QWidget* TMyText::DialogOwner() const
{
    // Uses the diagram window's dialog parent when there is a window, and otherwise the owner kept
    // by the base class.
    return m_window ? m_window->DialogParent() : m_owner;
}

void TMyText::SetTextBuffer(char* buffer, int capacity)
{
    // A null buffer removes both accessors: HasText turns false, GetText returns "" and SetText
    // does nothing.
    if (!buffer) {
        m_get = nullptr;
        m_set = nullptr;
        m_capacity = 0;
        return;
    }
    // A negative capacity becomes 0. The setter writes the terminator at buffer[n] with n up to
    // cap, so the buffer must hold cap + 1 bytes. With cap 4, "hello" stores "hell" and puts 0 in
    // buffer[4]. The getter stops at cap characters even if no terminator is found.
    m_capacity = capacity < 0 ? 0 : capacity;
    const int cap = m_capacity;
    m_get = [buffer, cap] { return std::string(buffer, strnlen(buffer, cap)); };
    m_set = [buffer, cap](const std::string& text) {
        const std::size_t n = std::min<std::size_t>(text.size(), cap);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    };
}

void TMyText::SetTextAccess(std::function<std::string()> get, std::function<void(const std::string&)> set,
                            int capacity)
{
    m_get = std::move(get);
    m_set = std::move(set);
    m_capacity = capacity < 0 ? 0 : capacity;
}

void TMyText::SetText(const std::string& text)
{
    // Cut to the capacity before the setter sees it. With capacity 3, "abcdef" becomes "abc", and
    // with capacity 0 the setter receives "".
    if (m_set)
        m_set(text.substr(0, m_capacity));
}

std::string TMyText::GetText() const
{
    return m_get ? m_get() : std::string();
}

QString TMyText::GetDisplayText() const
{
    const std::string text = GetText();
    // Latin-1 turns each byte into one character, so an 8-bit text of n bytes shows as n
    // characters.
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

QSize TMyText::GetTextExtent() const
{
    return GetTextBlockExtent(GetDisplayText());
}

void TMyText::Paint(QPainter& dc, int flag)
{
    // A hidden item draws nothing, not even its background.
    if (m_hidden)
        return;
    // Saves the painter and restores it at the end, so the font, pen and plain SourceOver mode set
    // here do not leak into what is painted afterwards, such as the records the view draws with a
    // raster operation.
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (GetFont())
        dc.setFont(*GetFont());
    // Render fills the view's image with the window colour, so a background of that colour would
    // change nothing.
    if (m_background != WindowColor())
        GdiFill(dc, m_rect, m_background);
    if (m_frame) {
        const bool bold = IsBold();
        dc.setPen(GdiPen(m_color, bold ? 2 : 1));
        dc.setBrush(Qt::NoBrush);
        LRect r = m_rect;
        // A bold item gets a 2-pixel pen, and its frame is inset by one pixel on each side to keep
        // the wider line inside m_rect. For example, (10,10,50,30) becomes (11,11,49,29).
        if (bold)
            r = LRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        GdiFrame(dc, r);
    }
    dc.setPen(ColorFromRef(m_color));
    // Normalized, so a rectangle stored with right < left or bottom < top still gets its text.
    DrawTextBlock(dc, m_rect.Normalized().ToQRect(), GetDisplayText());
    dc.restore();
}

MenuModel TMyText::BuildMenu() const
{
    MenuModel menu;
    AddMenuItem(menu, CM_TEXT_TEXT, QStringLiteral("&Text..."));
    // Cell labels get a Frame toggle, checked while framed, but no Font item. Other texts get Font
    // but no Frame.
    if (!m_cellLabel)
        AddMenuItem(menu, CM_TEXT_FONT, QStringLiteral("&Font..."));
    AddMenuItem(menu, CM_TEXT_COLOR, QStringLiteral("&Color..."));
    if (m_cellLabel)
        AddMenuItem(menu, CM_TEXT_FRAME, QStringLiteral("F&rame"), m_frame);
    return menu;
}

void TMyText::ShowMenu(QPoint point)
{
    // No menu opens without a window to route its command to, or while the item is hidden.
    if (!m_window || m_hidden)
        return;
    TrackAndRoute(m_window, BuildMenu(), point);
}

bool TMyText::EditText()
{
    // Needs both a text accessor and a window. The dialog gets the capacity as its limit, and
    // SetText cuts the result to that capacity again. A repaint follows on OK, even when the text
    // did not change.
    if (!HasText() || !m_window)
        return false;
    TInputTextDlg dialog(m_window->DialogParent(), GetText(), m_capacity);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return false;
    SetText(dialog.GetText());
    m_window->Invalidate(true);
    return true;
}

void TMyText::CmFont()
{
    if (SelectFont() && m_window)
        m_window->Invalidate(true);
}

void TMyText::CmColor()
{
    if (SelectColor() && m_window)
        m_window->Invalidate(true);
}

void TMyText::CmFrame()
{
    // The second argument is true only when the frame was just removed.
    m_frame = !m_frame;
    if (m_window)
        m_window->InvalidateRect(m_rect, !m_frame);
}

bool TMyText::Contains(QPoint p) const
{
    // The rectangle is half-open: (0,0,10,10) contains (9,9) but not (10,0). A rectangle stored
    // with right < left contains no point.
    return p.x() >= m_rect.left && p.x() < m_rect.right && p.y() >= m_rect.top && p.y() < m_rect.bottom;
}

bool TMyText::HitRightButton(QPoint point)
{
    // A hidden item still claims the right click, so the view stops looking, although ShowMenu
    // then opens nothing.
    if (!Contains(point))
        return false;
    ShowMenu(point);
    return true;
}

bool TMyText::HitDoubleClick(QPoint point)
{
    // Also for a hidden item: its text can still be edited.
    if (!Contains(point))
        return false;
    // The dialog's result is ignored; true only tells the view that the click was taken.
    EditText();
    return true;
}

bool TMyText::HitMouseMove(QPoint point)
{
    // Hidden items let moves pass on to the other items and the graph.
    if (m_hidden || !Contains(point))
        return false;
    if (m_window) {
        m_window->SetCursorShape(Qt::IBeamCursor);
        if (m_window->CursorInfoOn()) {
            const QString caption = QString::fromUtf8(Tr("Top-/Bottomtext", "Kopf-/Fu\xC3\x9Ftext"));
            m_window->SetCursorInfoCaption(&caption);
        }
    }
    return true;
}

} // namespace legacy
