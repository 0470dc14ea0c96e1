/*
 * Draws and edits a text item of a pack diagram whose text comes from an 8-bit buffer owned
 * elsewhere or from a string resource. SetText and SetTextResource each clear the other source,
 * and GetText reads whichever one is set. Draw paints the text clipped to the item's rectangle,
 * with an optional background and frame. The mouse handlers act only when Hit succeeds, which
 * needs a view; a double click opens EditText and a right click opens the menu. Commands that
 * change the look call InvalidateItem so that the view repaints the rectangle.
 */
#include "MyText.h"

#include "DialogText.h"
#include "Strings.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

// The background starts as the system window colour, which Draw treats as no background at all.
CMyText::CMyText(CDiagramHost* view)
    : CMyFontColor(nullptr, QStringLiteral("Arial"), -11, 0, 0, 0, 400)
    , m_view(view)
    , m_background(SystemWindowColor())
{
}

CMyText::~CMyText() = default;

void CMyText::SetText(char* buffer, int maxLength)
{
    m_buffer = buffer;
    m_resourceId = 0;
    m_maxLength = maxLength;
}

void CMyText::SetTextResource(unsigned id)
{
    m_buffer = nullptr;
    // Ids from 0x10000 up are stored as 0, so GetText then finds neither source and returns an
    // empty string.
    m_resourceId = id < 0x10000 ? id : 0;
    m_maxLength = 0;
}

QString CMyText::GetText() const
{
    if (m_resourceId)
        return QString::fromStdString(kv::LoadString(m_resourceId));
    if (!m_buffer)
        return QString();
    // Pack files keep one byte per character (ISO 8859-1).
    const size_t length = m_maxLength > 0 ? strnlen(m_buffer, size_t(m_maxLength)) : std::strlen(m_buffer);
    return QString::fromLatin1(m_buffer, static_cast<qsizetype>(length));
}

QSize CMyText::GetTextExtent() const
{
    return GetTextBlockExtent(GetText());
}

void CMyText::Draw(QPainter& dc)
{
    if (m_hidden)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Normalizing first means a rectangle stored with swapped corners still clips and fills the
    // right area.
    const QRect rect = m_rect.Normalized().ToQRect();
    dc.setClipRect(rect);
    if (m_font)
        dc.setFont(*m_font);
    if (m_background != SystemWindowColor())
        dc.fillRect(rect, ColorFromRef(m_background));
    if (m_frame) {
        const bool bold = IsBold();
        dc.setPen(QPen(ColorFromRef(m_color), bold ? 2 : 1));
        dc.setBrush(Qt::NoBrush);
        // A bold frame uses a 2-pixel pen and is pulled in by one pixel; the extra -1 on the right
        // and bottom keeps the outline inside the clip rectangle.
        const int inset = bold ? 1 : 0;
        dc.drawRect(rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    }
    dc.setPen(ColorFromRef(m_color));
    DrawTextBlock(dc, rect, GetText());
    dc.restore();
}

bool CMyText::Hit(QPoint point) const
{
    // Without a view the item never reports a hit, so none of the mouse handlers act.
    return !m_hidden && m_view && m_rect.Contains(point);
}

void CMyText::InvalidateItem(bool erase)
{
    if (m_view)
        m_view->InvalidateRect(m_rect, erase);
}

bool CMyText::OnLButtonDown(QPoint point)
{
    if (!Hit(point))
        return false;
    m_pressed = true;
    return true;
}

bool CMyText::OnLButtonUp(QPoint point)
{
    if (!Hit(point))
        return false;
    m_pressed = false;
    return true;
}

bool CMyText::OnMouseMove(QPoint point)
{
    if (!Hit(point))
        return false;
    // Hit has already made sure that the view is set.
    m_view->SetCursorShape(Qt::IBeamCursor);
    const QString caption = QStringLiteral("Top-/Bottomtext");
    m_view->SetCursorCaption(&caption);
    return true;
}

bool CMyText::OnRButtonUp(QPoint point)
{
    if (!Hit(point))
        return false;
    ShowMenu(point);
    return true;
}

bool CMyText::OnLButtonDblClk(QPoint point)
{
    if (!Hit(point))
        return false;
    EditText();
    return true;
}

MenuModel CMyText::BuildMenu() const
{
    MenuModel menu;
    AddMenuItem(menu, ID_TEXT_EDIT, QStringLiteral("&Text..."));
    AddMenuItem(menu, ID_TEXT_FONT, QStringLiteral("&Font..."));
    AddMenuItem(menu, ID_TEXT_COLOR, QStringLiteral("&Color..."));
    if (m_frameOffered)
        AddMenuItem(menu, ID_TEXT_FRAME, QStringLiteral("F&rame"), m_frame);
    return menu;
}

void CMyText::ShowMenu(QPoint point)
{
    ShowMenuAndRoute(m_view, BuildMenu(), point);
}

bool CMyText::EditText()
{
    // Only buffer-backed texts can be edited; a resource text returns false here.
    if (!m_view || !m_buffer)
        return false;
    // Lines are kept as a multi-line edit gives them, CR LF between them
    // (the pack information's comments are the same texts); the edit works
    // with LF alone.
    QString text = kv::dialogs::FromMultiLineLatin1(m_buffer, m_maxLength > 0 ? m_maxLength : -1);
    if (!m_view->EditText(text, m_maxLength))
        return false;
    const QByteArray bytes = kv::dialogs::ToMultiLineLatin1(text);
    // Text longer than the buffer is cut at maxLength bytes, and the last byte of the buffer is
    // zeroed whatever the length.
    const int n = std::min<int>(static_cast<int>(bytes.size()), m_maxLength);
    std::memcpy(m_buffer, bytes.constData(), size_t(n));
    m_buffer[n] = 0;
    m_buffer[m_maxLength] = 0;
    InvalidateItem(true);
    return true;
}

bool CMyText::OnFont()
{
    if (!ChooseFont())
        return false;
    // A new font can change the drawn extent, so the old pixels are erased.
    InvalidateItem(true);
    return true;
}

bool CMyText::OnColor()
{
    if (!ChooseColor())
        return false;
    // A new colour covers the same pixels, so the rectangle is repainted without erasing.
    InvalidateItem(false);
    return true;
}

void CMyText::ToggleFrame()
{
    const bool wasOn = m_frame;
    m_frame = !m_frame;
    // Erasing is needed only when a drawn frame must vanish; turning the frame on just paints
    // over.
    InvalidateItem(wasOn);
}
