/*
 * Free functions that draw lines, frames, fills and text on a QPainter with the window library's
 * pixel rules. They also build pens and fonts, read system colours from the application palette,
 * and decode 8-bit table texts.
 */
#include "LegacyGdi.h"

#include "YAxis.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cstring>

namespace legacy {

int Nearest(double x)
{
    return NearestPixel(x);
}

QPen GdiPen(COLORREF color, int width, Qt::PenStyle style)
{
    // A width below 1 becomes 1. Flat caps keep the pen from extending past the line's ends.
    QPen pen(ColorFromRef(color), width < 1 ? 1 : width, style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void GdiLine(QPainter& dc, QPoint from, QPoint to)
{
    // A line of no length draws nothing.
    if (from == to)
        return;
    // The painter covers a straight line from its lower to its higher end
    // and leaves the higher end out, whichever way it runs; a line drawn
    // towards lower coordinates has to leave out its lower end instead.
    if (from.y() == to.y() && to.x() < from.x())
        dc.drawLine(QPoint(to.x() + 1, from.y()), QPoint(from.x() + 1, from.y()));
    else if (from.x() == to.x() && to.y() < from.y())
        dc.drawLine(QPoint(from.x(), to.y() + 1), QPoint(from.x(), from.y() + 1));
    else
        dc.drawLine(from, to);
}

void GdiFrame(QPainter& dc, const LRect& rect)
{
    const LRect r = rect.Normalized();
    if (r.IsEmpty())
        return;
    const QPen pen = dc.pen();
    // NoPen counts as width 0 and a width below 1 counts as 1; both take the single-outline path.
    const int w = pen.style() == Qt::NoPen ? 0 : pen.width() < 1 ? 1 : pen.width();
    if (w <= 1) {
        // A 1-pixel outline covers left..right-1 and top..bottom-1.
        dc.save();
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        dc.restore();
        return;
    }
    // A wider pen grows inwards, so that the frame stays inside the rectangle.
    dc.save();
    QPen one = pen;
    one.setWidth(1);
    dc.setPen(one);
    dc.setBrush(Qt::NoBrush);
    // A wide pen becomes w nested 1-pixel outlines, each inset by one pixel. For example, w=3 on
    // 0..10 draws 0..9, 1..8 and 2..7, and the loop stops drawing once the insets cross.
    for (int i = 0; i < w; ++i) {
        const int l = r.left + i, t = r.top + i, rr = r.right - 1 - i, b = r.bottom - 1 - i;
        if (rr >= l && b >= t)
            dc.drawRect(QRect(l, t, rr - l, b - t));
    }
    dc.restore();
}

void GdiFill(QPainter& dc, const LRect& rect, COLORREF color)
{
    const LRect r = rect.Normalized();
    if (!r.IsEmpty())
        dc.fillRect(r.ToQRect(), ColorFromRef(color));
}

void GdiText(QPainter& dc, const LRect& rect, const QString& text, UINT format)
{
    const LRect r = rect.Normalized();
    int flags = Qt::TextSingleLine;
    // Centre takes priority over right, and left is the fallback.
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // DT_VCENTER without DT_SINGLELINE aligns the text to the top.
    flags |= (format & DT_VCENTER) && (format & DT_SINGLELINE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (format & DT_NOCLIP) {
        flags |= Qt::TextDontClip;
    } else {
        dc.save();
        // The clip is narrowed to the rectangle inside a save, and the restore below removes it
        // again.
        dc.setClipRect(r.ToQRect(), Qt::IntersectClip);
    }
    dc.drawText(r.ToQRect(), flags, text);
    if (!(format & DT_NOCLIP))
        dc.restore();
}

QSize GdiTextExtent(const QFont& font, const QString& text)
{
    const QFontMetrics m(font);
    // The height is the font's line height, not the text's ink height.
    return QSize(m.horizontalAdvance(text), m.height());
}

QFont GdiFont(const QString& face, int height, int weight)
{
    FontDescription d;
    d.faceName = face;
    d.height = height;
    d.weight = weight;
    return CMyFontColor::MakeFont(d);
}

COLORREF WindowColor()
{
    return SystemWindowColor();
}

COLORREF MenuColor()
{
    return RefFromColor(QGuiApplication::palette().color(QPalette::Window));
}

COLORREF Light3DColor()
{
    return RefFromColor(QGuiApplication::palette().color(QPalette::Light));
}

QString FromTableText(const char* text, int size)
{
    if (!text)
        return QString();
    // A negative size means the text is zero-terminated. Otherwise the length stops at the first
    // zero byte or at size, whichever comes first.
    const int n = size < 0 ? static_cast<int>(std::strlen(text)) : static_cast<int>(strnlen(text, size));
    return QString::fromLatin1(text, n);
}

} // namespace legacy
