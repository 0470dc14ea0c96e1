/*
 * Draws the program's pictures (the icon, the maker's logo, the start-up picture with the
 * program's name, and five device tiles) and registers them under their ids with RegisterBitmap.
 * DrawBattery is shared by the icon and the start-up picture and scales to whatever rectangle it
 * is given. RegisterProgramPictures reads the name from the program variant once so the start-up
 * picture can carry it. The same call also registers the pane icons.
 */
#include "ProgramPictures.h"
#include "Bitmaps.h"
#include "PanePictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <string>

namespace kv::resources {

namespace {

const QColor Brand(0, 84, 150);
const QColor BrandLight(120, 180, 230);

// A battery lying on its side with a lightning bolt: the programs' sign.
void DrawBattery(QPainter& p, const QRectF& r)
{
    // The cap takes 8% of the width on the right. Pen width and corner radius scale with the
    // height, and the pen is never thinner than one pixel: a 24-high battery gets a 1.5 pen and a
    // radius of 3.
    const qreal capW = r.width() * 0.08;
    QRectF body(r.left(), r.top(), r.width() - capW, r.height());
    QRectF cap(body.right(), r.top() + r.height() * 0.3, capW, r.height() * 0.4);
    p.setPen(QPen(Brand.darker(130), std::max<qreal>(1.0, r.height() / 16)));
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, BrandLight);
    g.setColorAt(1, Brand);
    p.setBrush(g);
    p.drawRoundedRect(body, r.height() / 8, r.height() / 8);
    p.setBrush(Brand.darker(130));
    p.drawRect(cap);
    QPainterPath bolt;
    // The bolt is 80% of the body's height and 0.55 of that height wide, drawn as a six-point
    // zigzag around the body's centre.
    const qreal cx = body.center().x(), cy = body.center().y(), h = body.height() * 0.8, w = h * 0.55;
    bolt.moveTo(cx + w * 0.15, cy - h / 2);
    bolt.lineTo(cx - w * 0.35, cy + h * 0.06);
    bolt.lineTo(cx + w * 0.02, cy + h * 0.06);
    bolt.lineTo(cx - w * 0.15, cy + h / 2);
    bolt.lineTo(cx + w * 0.35, cy - h * 0.08);
    bolt.lineTo(cx - w * 0.02, cy - h * 0.08);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 40));
    p.drawPath(bolt);
}

QPixmap ProgramIcon()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A 42 x 24 battery centred in the 48 x 48 icon, spanning x 3 to 45 and y 12 to 36.
    DrawBattery(p, QRectF(3, 12, 42, 24));
    return pm;
}

QPixmap MakerLogo()
{
    QPixmap pm(160, 48);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Brand);
    p.drawRoundedRect(QRectF(2, 2, 156, 44), 8, 8);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(24);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 156, 44), Qt::AlignCenter, QStringLiteral("KORVATH"));
    return pm;
}

// The start-up picture: the program's name over a charge curve.
QPixmap StartupPicture(const std::string& programName)
{
    const int w = 420, h = 240;
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(250, 252, 255));
    bg.setColorAt(1, QColor(205, 225, 245));
    // The gradient covers the whole pixmap, so the pixmap needs no fill of its own beforehand.
    p.fillRect(pm.rect(), bg);
    // Grid and a charge curve (voltage rising, current falling at the end).
    p.setPen(QPen(QColor(180, 200, 225), 1));
    // Vertical grid lines every 40 pixels from x 20, and horizontal ones every 25 pixels from y
    // 110 to 210. Together they form the plot area below the title.
    for (int x = 20; x < w; x += 40)
        p.drawLine(x, 110, x, h - 30);
    for (int y = 110; y <= h - 30; y += 25)
        p.drawLine(20, y, w - 20, y);
    QPainterPath u, i;
    // Samples every 4 pixels from x 20 to 400, with t running from 0 to 1. The voltage line starts
    // at y 200 and climbs by 90 (1 - e^(-3.2t)), about 86 pixels at t = 1, plus up to 10 more over
    // the last 15%. The current line stays at y 130 until t = 0.7, then drops 70 pixels. Smaller y
    // is higher on screen.
    for (int x = 20; x <= w - 20; x += 4) {
        const double t = double(x - 20) / (w - 40);
        const double uy = (h - 40) - 90 * (1 - std::exp(-3.2 * t)) - (t > 0.85 ? 10 * (t - 0.85) / 0.15 : 0);
        const double iy = 130 + (t > 0.7 ? 70 * (t - 0.7) / 0.3 : 0);
        // The first sample starts each path; every later sample extends it.
        if (x == 20) {
            u.moveTo(x, uy);
            i.moveTo(x, iy);
        } else {
            u.lineTo(x, uy);
            i.lineTo(x, iy);
        }
    }
    // No brush, so the two open paths are only stroked, never filled.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 255), 3));
    p.drawPath(u);
    p.setPen(QPen(QColor(255, 0, 0), 3));
    p.drawPath(i);
    DrawBattery(p, QRectF(24, 22, 84, 48));
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Brand);
    // The name starts right of the 84-wide battery, which ends at x 108.
    p.drawText(QRectF(124, 14, w - 134, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(programName));
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(Brand.darker(120));
    p.drawText(QRectF(124, 62, w - 134, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Korvath chargers, balancers and controllers"));
    p.drawText(QRectF(0, h - 24, w - 12, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("www.korvath.example"));
    p.setPen(QPen(Brand, 2));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so the 2-pixel border lies wholly inside the picture.
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    return pm;
}

enum class DeviceGlyph { Charger, Balancer, Controller, Radio, ReceiverBattery };

// Device pictures of the device selection: a tile with the device's outline.
QPixmap DevicePicture(DeviceGlyph glyph)
{
    const int s = 64;
    QPixmap pm(s, s);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Brand.darker(140), 2);
    p.setPen(outline);
    switch (glyph) {
    case DeviceGlyph::Charger:
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(6, 12, 52, 40), 5, 5);
        p.setBrush(QColor(150, 220, 150));
        p.drawRect(QRectF(12, 18, 28, 14));
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QPointF(16, 43), 4, 4);
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QPointF(28, 43), 4, 4);
        p.setBrush(QColor(220, 220, 220));
        p.drawEllipse(QPointF(48, 25), 5, 5);
        break;
    case DeviceGlyph::Balancer:
        p.setBrush(QColor(70, 70, 90));
        p.drawRoundedRect(QRectF(8, 16, 48, 32), 4, 4);
        p.setBrush(QColor(240, 240, 240));
        // Seven sockets 6 pixels apart along the bottom of the housing.
        for (int k = 0; k < 7; ++k)
            p.drawRect(QRectF(12 + k * 6, 38, 4, 6));
        p.setBrush(QColor(150, 220, 150));
        p.drawRect(QRectF(14, 21, 36, 11));
        break;
    case DeviceGlyph::Controller:
        p.setBrush(QColor(30, 110, 60));
        p.drawRect(QRectF(14, 14, 36, 36));
        p.setPen(QPen(QColor(200, 40, 40), 3));
        p.drawLine(QPointF(6, 22), QPointF(14, 22));
        p.setPen(QPen(QColor(30, 30, 30), 3));
        p.drawLine(QPointF(6, 42), QPointF(14, 42));
        p.setPen(QPen(QColor(40, 80, 200), 3));
        for (int k = 0; k < 3; ++k)
            p.drawLine(QPointF(50, 22 + k * 10), QPointF(58, 22 + k * 10));
        break;
    case DeviceGlyph::Radio:
        p.setBrush(QColor(80, 80, 90));
        p.drawRoundedRect(QRectF(12, 22, 40, 34), 6, 6);
        p.setPen(QPen(QColor(30, 30, 30), 3));
        p.drawLine(QPointF(44, 22), QPointF(52, 4));
        p.setPen(outline);
        p.setBrush(QColor(220, 220, 220));
        p.drawEllipse(QPointF(24, 40), 6, 6);
        p.drawEllipse(QPointF(40, 40), 6, 6);
        break;
    case DeviceGlyph::ReceiverBattery:
        p.setBrush(Qt::NoBrush);
        // Four cells 12 pixels apart, covering x 8 to 55. Each cell gets the same gradient, fixed
        // from y 20 to 44, so the shading lines up across all four.
        for (int k = 0; k < 4; ++k) {
            QLinearGradient g(0, 20, 0, 44);
            g.setColorAt(0, BrandLight);
            g.setColorAt(1, Brand);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(8 + k * 12, 18, 11, 30), 3, 3);
        }
        p.setPen(QPen(QColor(200, 40, 40), 2));
        // A lead hanging from near the middle of the cells' bottom edge at y 48.
        p.drawLine(QPointF(32, 48), QPointF(32, 58));
        break;
    }
    return pm;
}

} // namespace

void RegisterProgramPictures(const ProgramVariant& program)
{
    // Read once and captured by value, so the start-up lambda keeps its own copy of the name.
    const std::string name = program.ProgramName();
    RegisterBitmap(IDB_PROGRAM_ICON, [] { return ProgramIcon(); });
    RegisterBitmap(IDB_STARTUP, [name] { return StartupPicture(name); });
    RegisterBitmap(IDB_MAKER_LOGO, [] { return MakerLogo(); });
    RegisterBitmap(IDB_DEVICE_CHARGER, [] { return DevicePicture(DeviceGlyph::Charger); });
    RegisterBitmap(IDB_DEVICE_BALANCER, [] { return DevicePicture(DeviceGlyph::Balancer); });
    RegisterBitmap(IDB_DEVICE_CONTROLLER, [] { return DevicePicture(DeviceGlyph::Controller); });
    RegisterBitmap(IDB_DEVICE_RADIO, [] { return DevicePicture(DeviceGlyph::Radio); });
    RegisterBitmap(IDB_DEVICE_RECEIVER_BATTERY, [] { return DevicePicture(DeviceGlyph::ReceiverBattery); });
    // This call registers the pane icons as well as the program's own pictures.
    RegisterPanePictures();
}

} // namespace kv::resources
