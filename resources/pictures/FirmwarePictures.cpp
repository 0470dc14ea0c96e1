/*
 * Paints the firmware update's device pictures and the frames of its transfer animation.
 * DevicePicture asks LookOf which family a bitmap id falls in and at what offset. It then has
 * PaintBody draw that family's shape, with the offset changing the number of sockets or fins, and
 * writes the caption underneath. PaintTransferFrame draws a single animation frame into the
 * caller's painter and area; the caller steps frame to move packets along the cable and blink the
 * device's light. Neither function keeps any state between calls.
 */
#include "FirmwarePictures.h"

#include <QLinearGradient>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>

namespace kv::resources {

namespace {

enum class Shape { Charger, CardCharger, Controller };

struct FirmwareLook
{
    Shape shape;
    QColor body;
    QColor accent;
    // The ids base .. base + count - 1 belong to the family, and the offset into that range
    // becomes PaintBody's index.
    int count; // pictures of the family
};

// Finds the family whose range holds id and returns its look and the offset from its base. It
// returns false, leaving look and index untouched, when no range holds the id. Example: 443 falls
// in the range starting at 440 with count 7, giving index 3; 436 lies past the four ids from 430
// and matches nothing. The bases are 10 apart and no count is above 7, so the ranges never
// overlap.
bool LookOf(unsigned id, FirmwareLook& look, int& index)
{
    struct Family
    {
        unsigned base;
        FirmwareLook look;
    };
    static const Family families[] = {
        {IDB_PICTURE_ZELMARK, {Shape::Charger, QColor(40, 70, 120), QColor(255, 200, 40), 6}},
        {IDB_PICTURE_ZELMARK2, {Shape::Charger, QColor(30, 110, 90), QColor(240, 240, 240), 6}},
        {IDB_PICTURE_DOVRINAK3, {Shape::CardCharger, QColor(120, 40, 40), QColor(250, 220, 120), 1}},
        {IDB_PICTURE_VANTOR_VALUE, {Shape::Controller, QColor(60, 60, 60), QColor(90, 200, 90), 4}},
        {IDB_PICTURE_VANTOR_M, {Shape::Controller, QColor(50, 60, 110), QColor(120, 190, 250), 7}},
        {IDB_PICTURE_VANTOR_L, {Shape::Controller, QColor(90, 50, 110), QColor(230, 150, 250), 6}},
        {IDB_PICTURE_VANTOR_XL, {Shape::Controller, QColor(110, 70, 30), QColor(250, 180, 90), 4}},
        {IDB_PICTURE_VANTOR_XXL, {Shape::Controller, QColor(20, 20, 20), QColor(250, 90, 60), 6}},
    };
    for (const Family& f : families) {
        if (id >= f.base && id < f.base + static_cast<unsigned>(f.look.count)) {
            look = f.look;
            index = static_cast<int>(id - f.base);
            return true;
        }
    }
    return false;
}

void PaintBody(QPainter& p, const QRectF& r, const FirmwareLook& look, int index)
{
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, look.body.lighter(140));
    shade.setColorAt(1, look.body.darker(130));
    p.setPen(QPen(look.body.darker(200), 1.5));
    p.setBrush(shade);
    p.drawRoundedRect(r, 8, 8);
    switch (look.shape) {
    case Shape::Charger: {
        // Display, keys and the output sockets; the bigger models have more sockets.
        const QRectF display(r.left() + r.width() * 0.1, r.top() + r.height() * 0.12, r.width() * 0.5,
                             r.height() * 0.35);
        p.setBrush(QColor(170, 200, 150));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(display);
        p.setBrush(look.accent);
        // Four keys in a two-by-two grid: k % 2 picks the column at 0.70 or 0.76 of the width, and
        // k / 2 picks the row at 0.18 or 0.30 of the height.
        for (int k = 0; k < 4; ++k)
            p.drawEllipse(QPointF(r.left() + r.width() * (0.7 + 0.06 * (k % 2)), r.top() + r.height() * (0.18 + 0.12 * (k / 2))),
                          r.width() * 0.025, r.width() * 0.025);
        // Two to four sockets, cycling with the model: index 4 gives 2 + 4 % 3 = 3 sockets,
        // alternating red and black.
        const int sockets = 2 + index % 3;
        for (int s = 0; s < sockets; ++s) {
            p.setBrush(s % 2 ? QColor(20, 20, 20) : QColor(200, 30, 30));
            p.drawEllipse(QPointF(r.left() + r.width() * (0.15 + 0.14 * s), r.bottom() - r.height() * 0.2),
                          r.width() * 0.045, r.width() * 0.045);
        }
        break;
    }
    case Shape::CardCharger: {
        p.setBrush(look.accent);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.2, r.width() * 0.7, r.height() * 0.25));
        for (int s = 0; s < 6; ++s)
            p.drawRect(QRectF(r.left() + r.width() * (0.12 + 0.13 * s), r.bottom() - r.height() * 0.3, r.width() * 0.08,
                              r.height() * 0.12));
        break;
    }
    case Shape::Controller: {
        // Heat-sink fins, the motor wires and the battery leads.
        p.setPen(QPen(look.body.darker(220), 2));
        // One more fin per rating, spread evenly from 0.1 to 0.9 of the width. Index 2 gives 6
        // fins, spaced 0.8 / 5 = 0.16 of the width apart.
        const int fins = 4 + index;
        for (int f = 0; f < fins; ++f) {
            const qreal x = r.left() + r.width() * (0.1 + 0.8 * f / std::max(1, fins - 1));
            p.drawLine(QPointF(x, r.top() + r.height() * 0.15), QPointF(x, r.top() + r.height() * 0.45));
        }
        for (int w = 0; w < 3; ++w) {
            p.setPen(QPen(QColor(30, 30, 30), 4));
            p.drawLine(QPointF(r.right(), r.top() + r.height() * (0.3 + 0.15 * w)),
                       QPointF(r.right() + r.width() * 0.08, r.top() + r.height() * (0.3 + 0.15 * w)));
        }
        p.setPen(QPen(QColor(200, 30, 30), 5));
        p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.4), QPointF(r.left() - r.width() * 0.08, r.top() + r.height() * 0.4));
        p.setPen(QPen(QColor(20, 20, 20), 5));
        p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.6), QPointF(r.left() - r.width() * 0.08, r.top() + r.height() * 0.6));
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent);
        p.drawRoundedRect(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.55, r.width() * 0.8, r.height() * 0.12), 3, 3);
        break;
    }
    }
}

} // namespace

QPixmap DevicePicture(unsigned bitmapId, const QString& caption)
{
    FirmwareLook look{};
    int index = 0;
    // An id outside every family yields a default-constructed, null QPixmap instead of a picture.
    if (!LookOf(bitmapId, look, index))
        return QPixmap();
    QPixmap pixmap(160, 110);
    // Transparent so the picture sits on any background. The body fills x 16..144 and y 8..86, and
    // the caption sits in the strip from y 88 to 108.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(16, 8, 128, 78);
    PaintBody(p, body, look, index);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 88, 160, 20), Qt::AlignCenter, caption);
    return pixmap;
}

void PaintTransferFrame(QPainter& p, const QRect& area, int frame)
{
    // Saves the painter's state here and restores it at the end, so the pens, brushes and
    // antialiasing hint set below do not carry over into the caller's painting.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF a(area);
    const qreal h = a.height();
    // The computer on the left, the device on the right, a cable between.
    const QRectF screen(a.left() + 4, a.top() + h * 0.15, h * 0.9, h * 0.6);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(210, 225, 245));
    p.drawRoundedRect(screen, 3, 3);
    p.drawLine(QPointF(screen.center().x(), screen.bottom()), QPointF(screen.center().x(), a.bottom() - 4));
    const QRectF device(a.right() - 4 - h * 0.9, a.top() + h * 0.25, h * 0.9, h * 0.5);
    p.setBrush(QColor(40, 70, 120));
    p.drawRoundedRect(device, 4, 4);
    const qreal y = a.top() + h * 0.5;
    const qreal from = screen.right() + 4;
    const qreal to = device.left() - 4;
    p.setPen(QPen(QColor(120, 120, 120), 2, Qt::DashLine));
    p.drawLine(QPointF(from, y), QPointF(to, y));
    // Three packets travel along the cable, one step a frame.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 0));
    const int frames = kTransferFrames;
    for (int k = 0; k < 3; ++k) {
        // The packets start a third of the cycle apart. With 12 frames their offsets are 0, 4 and
        // 8, so frame 10 puts them at steps 10, 2 and 6; frames past 11 wrap through the modulo.
        const int step = (frame + k * frames / 3) % frames;
        // Step 0 places a packet at the cable's start, and step frames - 1 = 11 places it at to -
        // 8, so the 8-pixel square ends exactly where the cable ends.
        const qreal x = from + (to - from - 8) * step / (frames - 1);
        p.drawRect(QRectF(x, y - 4, 8, 8));
    }
    // The device's light blinks while it takes the data.
    p.setBrush(frame % 2 ? QColor(60, 220, 60) : QColor(20, 90, 20));
    p.drawEllipse(QPointF(device.right() - 8, device.top() + 8), 3, 3);
    p.restore();
}

} // namespace kv::resources
