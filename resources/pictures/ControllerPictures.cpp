#include "ControllerPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kv::resources {

namespace {

struct Look
{
    const char* family;
    QColor body;
    int width;        // of the housing, out of 128
    bool secondWires; // the "o" variants carry an opto-coupled receiver lead
};

Look LookOf(ControllerPicture picture)
{
    switch (picture) {
    case ControllerPicture::ValueE: return {"value", QColor(40, 90, 160), 70, false};
    case ControllerPicture::ValueO: return {"value", QColor(40, 90, 160), 70, true};
    case ControllerPicture::M: return {"m", QColor(30, 120, 60), 78, false};
    case ControllerPicture::M40: return {"m 40", QColor(30, 120, 60), 92, false};
    case ControllerPicture::L: return {"l", QColor(150, 90, 20), 92, false};
    case ControllerPicture::XL: return {"xl", QColor(140, 30, 30), 100, false};
    case ControllerPicture::XXL: return {"xxl", QColor(60, 60, 60), 108, false};
    }
    return {"", Qt::gray, 80, false};
}

} // namespace

QPixmap ControllerPicturePixmap(ControllerPicture picture)
{
    const Look look = LookOf(picture);
    QPixmap pixmap(128, 90);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const int left = (128 - look.width) / 2 + 8;
    const QRectF body(left, 18, look.width - 16, 54);
    // Power leads on the left, motor leads on the right.
    p.setPen(QPen(QColor(200, 30, 30), 3));
    p.drawLine(QPointF(4, 34), QPointF(body.left(), 34));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(4, 44), QPointF(body.left(), 44));
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(30, 60, 180), 3));
        p.drawLine(QPointF(body.right(), 30 + i * 10), QPointF(124, 30 + i * 10));
    }
    p.setPen(QPen(QColor(230, 160, 0), 1.5));
    p.drawLine(QPointF(body.left() + 10, body.bottom()), QPointF(body.left() + 10, 86));
    if (look.secondWires) {
        p.setPen(QPen(QColor(120, 0, 160), 1.5));
        p.drawLine(QPointF(body.left() + 16, body.bottom()), QPointF(body.left() + 16, 86));
    }

    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, look.body.lighter(140));
    shade.setColorAt(1, look.body.darker(130));
    p.setPen(QPen(look.body.darker(180), 1));
    p.setBrush(shade);
    p.drawRoundedRect(body, 6, 6);
    // Cooling fins on top.
    p.setBrush(QColor(180, 180, 180));
    p.setPen(QPen(QColor(110, 110, 110), 1));
    for (double x = body.left() + 4; x + 4 < body.right(); x += 8)
        p.drawRect(QRectF(x, 8, 4, 10));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(body, Qt::AlignCenter, QStringLiteral("vantor\n") + QString::fromLatin1(look.family));
    return pixmap;
}

QPixmap ControllerSmallIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QColor(20, 40, 90));
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(QRectF(2, 4, 12, 9), 2, 2);
    p.setPen(QColor(200, 30, 30));
    p.drawLine(0, 7, 2, 7);
    p.setPen(QColor(30, 60, 180));
    p.drawLine(14, 7, 16, 7);
    return pixmap;
}

QPixmap MakerLogoPixmap()
{
    QPixmap pixmap(150, 44);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bolt;
    bolt.moveTo(14, 2);
    bolt.lineTo(4, 24);
    bolt.lineTo(13, 24);
    bolt.lineTo(8, 42);
    bolt.lineTo(26, 16);
    bolt.lineTo(16, 16);
    bolt.lineTo(22, 2);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 150, 0));
    p.drawPath(bolt);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(QColor(20, 50, 120));
    p.drawText(QRectF(32, 0, 118, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Korvath"));
    return pixmap;
}

} // namespace kv::resources
