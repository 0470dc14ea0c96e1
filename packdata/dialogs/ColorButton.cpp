/*
 * Paints a push button as a rounded swatch of its colour, with a black or white caption, and opens
 * the base's colour chooser when clicked. SetColor and a successful choice both repaint it, so the
 * swatch follows the colour.
 */
#include "ColorButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

CColorButton::CColorButton(COLORREF color, QWidget* parent)
    : QPushButton(parent), CMyFontColor(nullptr, QString(), 0, 0, 0, 0, 400)
{
    SetOwner(this);
    m_color = color;
    connect(this, &QPushButton::clicked, this, [this] { OnChooseColor(); });
}

void CColorButton::SetColor(COLORREF color)
{
    CMyFontColor::SetColor(color);
    update();
}

COLORREF CColorButton::TextColorFor(COLORREF color)
{
    // The average exceeds 85 exactly when the sum exceeds 255.
    const int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    // For example, (128, 128, 0) sums to 256 and gets black, while (85, 85, 85) sums to 255 and
    // gets white.
    return sum > 3 * 85 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

bool CColorButton::OnChooseColor()
{
    if (!ChooseColor())
        return false;
    // Repainted over what is there: the button fills itself completely.
    repaint();
    return true;
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset puts the one-pixel antialiased outline on pixel centres, fully inside
    // the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 2.0, 2.0);
    painter.fillPath(shape, ColorFromRef(m_color));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawPath(shape);

    if (!text().isEmpty()) {
        painter.setPen(ColorFromRef(TextColorFor(m_color)));
        painter.setFont(font());
        // TextShowMnemonic draws the caption's "&" as an underlined letter instead of printing it.
        painter.drawText(rect(), int(Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic), text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame sits inside the outline, 3 pixels in at the sides and 4 at top and
        // bottom.
        option.rect = rect().adjusted(3, 4, -3, -4);
        option.backgroundColor = ColorFromRef(m_color);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
