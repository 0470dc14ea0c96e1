/*
 * Draws one 128 x 90 picture per controller look and a 16 x 16 list icon, and registers each with
 * RegisterBitmap under its id. kLooks ties every id to a Look. RegisterControllerPictures walks
 * that table and hands RegisterBitmap a lambda that calls ControllerPicture with a copy of the
 * entry's Look, then adds the small icon. All drawing uses fixed coordinates on white pixmaps, so
 * only a Look's width, colour, label and lead flag set the pictures apart.
 */
#include "ControllerPictures.h"

#include "Bitmaps.h"
#include "ControllerModels.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace kv::resources {

namespace {

struct Look
{
    const char* family;
    QColor body;
    // The housing's width in pixels inside the 128-wide picture; the body that ControllerPicture
    // draws is 16 pixels narrower than this.
    int width;        // of the housing, out of 128
    bool secondWires; // the "o" variants carry an opto-coupled receiver lead
};

const struct
{
    UINT id;
    Look look;
} kLooks[] = {
    {IDB_CONTROLLER_VALUE_E, {"value", QColor(40, 90, 160), 70, false}},
    {IDB_CONTROLLER_VALUE_O, {"value", QColor(40, 90, 160), 70, true}},
    {IDB_CONTROLLER_M, {"m", QColor(30, 120, 60), 78, false}},
    {IDB_CONTROLLER_M40, {"m 40", QColor(30, 120, 60), 92, false}},
    {IDB_CONTROLLER_L, {"l", QColor(150, 90, 20), 92, false}},
    {IDB_CONTROLLER_XL, {"xl", QColor(140, 30, 30), 100, false}},
    {IDB_CONTROLLER_XXL, {"xxl", QColor(60, 60, 60), 108, false}},
};

QPixmap ControllerPicture(const Look& look)
{
    QPixmap pixmap(128, 90);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Centres the housing and insets the body by 8 on each side. Width 70 gives left (128 - 70) /
    // 2 + 8 = 37 and a body 54 wide, ending at 91. Width 108 gives left 18 and a body 92 wide,
    // ending at 110.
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
    // A fin every 8 pixels, starting 4 inside the body, for as long as a whole 4-pixel fin still
    // fits. A body from 37 to 91 gets fins at 41, 49 ... 81, six in all.
    for (double x = body.left() + 4; x + 4 < body.right(); x += 8)
        p.drawRect(QRectF(x, 8, 4, 10));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    // Two centred lines on the body: a fixed first word, then the family from the Look.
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

} // namespace

void RegisterControllerPictures()
{
    for (const auto& entry : kLooks) {
        const Look look = entry.look;
        // The Look is captured by value, so each lambda carries its own copy of the entry it was
        // made from.
        RegisterBitmap(entry.id, [look] { return ControllerPicture(look); });
    }
    RegisterBitmap(IDB_CONTROLLER_SMALL, [] { return ControllerSmallIcon(); });
}

} // namespace kv::resources
