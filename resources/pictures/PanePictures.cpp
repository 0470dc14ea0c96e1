/*
 * Draws the 16 x 16 icons of the dockable panes and registers each under its id. Every icon starts
 * from Blank, a transparent pixmap, and is painted at fixed coordinates. RegisterPanePictures
 * hands RegisterBitmap one lambda per id; for the three pack icons the lambda captures the pack
 * number.
 */
#include "PanePictures.h"
#include "Bitmaps.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kv::resources {

namespace {

const QColor Outline(40, 60, 100);
const QColor Charge(70, 170, 70);

QPixmap Blank()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

// A battery standing upright with the pack's number on it; each pack's in a
// colour of its own, so that tabs of the three tell apart at a glance.
QPixmap PackIcon(int pack)
{
    static const QColor colours[] = {QColor(40, 120, 210), QColor(220, 120, 30), QColor(150, 60, 170)};
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Pack 1 takes the first colour, pack 2 the second and pack 3 the third.
    const QColor c = colours[(pack - 1) % 3];
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3.5, 2.5, 9, 13), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(160));
    p.drawRect(QRectF(6, 0.5, 4, 2));
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 10, 12), Qt::AlignCenter, QString::number(pack));
    return pm;
}

// Four cells side by side at different charge levels.
QPixmap CellIcon()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    const int levels[] = {9, 6, 10, 7};
    for (int k = 0; k < 4; ++k) {
        const QRect cell(1 + 4 * k, 3, 3, 12);
        p.fillRect(cell, QColor(235, 240, 248));
        // Fills the bottom levels[k] pixels of the cell. The cell's bottom row is 3 + 12 - 1 = 14,
        // so level 9 fills rows 6 to 14.
        p.fillRect(QRect(cell.left(), cell.bottom() - levels[k] + 1, 3, levels[k]), Charge);
        p.setPen(Outline);
        // Shrunk by one because a one-pixel pen on an integer rectangle covers one pixel past its
        // right and bottom edges. With the shrink, the outline traces the 3 x 12 cell exactly.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    p.setPen(Outline);
    p.drawLine(2, 1, 14, 1);
    return pm;
}

// A curve with the cursor's cross on it.
QPixmap CursorIcon()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath curve;
    curve.moveTo(1, 13);
    curve.cubicTo(5, 12, 7, 4, 15, 3);
    p.setPen(QPen(Charge.darker(120), 1.6));
    p.drawPath(curve);
    // Antialiasing is turned off so the cross stays one crisp pixel wide while the curve above
    // stays smooth.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(200, 30, 30), 1));
    p.drawLine(8, 0, 8, 15);
    p.drawLine(0, 8, 15, 8);
    return pm;
}

// Lines of received text in a window.
QPixmap OutputIcon(bool highColour)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.fillRect(QRect(1, 2, 14, 12), highColour ? QColor(250, 252, 255) : Qt::white);
    p.setPen(highColour ? Outline : Qt::black);
    // One pixel smaller than the fill for the same pen rule, so the border lands on the filled
    // area's edge.
    p.drawRect(QRect(1, 2, 13, 11));
    p.fillRect(QRect(2, 3, 12, 2), highColour ? QColor(90, 130, 200) : Qt::darkBlue);
    const QColor text = highColour ? QColor(60, 60, 60) : Qt::black;
    p.setPen(text);
    p.drawLine(3, 7, 11, 7);
    p.drawLine(3, 9, 9, 9);
    p.drawLine(3, 11, 12, 11);
    return pm;
}

} // namespace

void RegisterPanePictures()
{
    // Ids IDI_PACK1_INFO_WND + 0, + 1 and + 2 go to packs 1, 2 and 3.
    for (int pack = 1; pack <= 3; ++pack)
        RegisterBitmap(IDI_PACK1_INFO_WND + UINT(pack - 1), [pack] { return PackIcon(pack); });
    RegisterBitmap(IDI_CELL_INFO_WND, [] { return CellIcon(); });
    RegisterBitmap(IDI_CURSOR_INFO_WND, [] { return CursorIcon(); });
    RegisterBitmap(IDI_OUTPUT_WND_HC, [] { return OutputIcon(true); });
    RegisterBitmap(IDI_OUTPUT_WND, [] { return OutputIcon(false); });
}

} // namespace kv::resources
