#include "ColorStatic.h"
#include "MyFontColor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
COLORREF SystemTextColor()
{
    return RefFromColor(QGuiApplication::palette().color(QPalette::Text));
}
} // namespace

CColorStatic::CColorStatic(const QString& text, int alignment, QWidget* parent)
    : QLabel(text, parent)
    , m_text(text)
    , m_initialText(text)
    , m_requestedText(text)
    , m_textColor(SystemTextColor())
    , m_requestedColor(m_textColor)
    , m_defaultColor(m_textColor)
    , m_requestedDefault(m_textColor)
    , m_background(SystemWindowColor())
{
    const Qt::Alignment h = alignment == Right ? Qt::AlignRight : alignment == Centre ? Qt::AlignHCenter
                                                                                       : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    ApplyColors();
}

CColorStatic::~CColorStatic() = default;

COLORREF CColorStatic::GetShownColor() const
{
    return m_text != m_initialText ? m_textColor : m_defaultColor;
}

void CColorStatic::SetText(const QString& text)
{
    m_text = text;
    if (text == m_requestedText && m_textColor == m_requestedColor && m_defaultColor == m_requestedDefault)
        return;
    m_requestedText = text;
    m_requestedColor = m_textColor;
    m_requestedDefault = m_defaultColor;
    ++m_repaints;
    setText(text);
    ApplyColors();
}

void CColorStatic::ApplyColors()
{
    const QColor background = ColorFromRef(m_background);
    const QColor text = ColorFromRef(GetShownColor());
    QPalette pal = palette();
    // A pane holds a good hundred of these, nearly all in the colours their
    // window gives them in every state: a palette of their own would only
    // cost the start. Once a label has its own it keeps it.
    if (!testAttribute(Qt::WA_SetPalette)) {
        bool inherited = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            inherited = inherited && pal.color(group, QPalette::Window) == background &&
                        pal.color(group, QPalette::WindowText) == text;
        if (inherited)
            return;
    }
    m_inPaletteUpdate = true;
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    m_inPaletteUpdate = false;
}

void CColorStatic::UpdateSystemColors()
{
    const COLORREF oldDefault = m_defaultColor;
    m_background = SystemWindowColor();
    m_defaultColor = SystemTextColor();
    if (m_textColor == oldDefault)
        m_textColor = m_defaultColor;
    ApplyColors();
}

void CColorStatic::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // New system colours reach a widget as a change of its palette; the
    // label's own palette change is not one.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        && !m_inPaletteUpdate)
        UpdateSystemColors();
}
