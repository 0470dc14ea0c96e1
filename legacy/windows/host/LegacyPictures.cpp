/*
 * Draws the legacy program's icons, start-up picture and animation frames with QPainter at run
 * time instead of loading them. IconPixmap paints one icon at a given square size, and DrawBattery
 * is shared by several pictures. LegacyIcon builds each id's QIcon from 16, 32 and 48 pixel
 * pixmaps on its first request and keeps it in a process-wide map, which a post routine empties
 * when the application shuts down. SplashPicture and AnimationFrame paint a new pixmap at every
 * call.
 */
#include "LegacyPictures.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>

namespace legacy {

namespace {

// A battery with a charge level, the program's sign.
void DrawBattery(QPainter& p, const QRectF& r, double level, const QColor& charge)
{
    // The cap takes 12% of the width at the right and the body the rest: a rect 100 wide gives a
    // body 88 wide and a cap 12 wide.
    const double capW = r.width() * 0.12;
    QRectF body(r.left(), r.top(), r.width() - capW, r.height());
    p.setPen(QPen(QColor(40, 40, 40), std::max(1.0, r.height() / 12)));
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(body, r.height() / 8, r.height() / 8);
    p.setBrush(QColor(40, 40, 40));
    // The cap is centred on the height, running from 30% to 70% of it.
    p.drawRect(QRectF(body.right(), r.top() + r.height() * 0.3, capW, r.height() * 0.4));
    const double inset = r.height() / 6;
    QRectF fill = body.adjusted(inset, inset, -inset, -inset);
    // level is the fraction of the inner width that is filled, so 0 leaves it empty and 1 fills
    // it; the value is not clamped to 0..1.
    fill.setWidth(fill.width() * level);
    p.setPen(Qt::NoPen);
    p.setBrush(charge);
    p.drawRect(fill);
}

QPixmap IconPixmap(int id, int size)
{
    QPixmap pixmap(size, size);
    // The pixmap is filled transparent before painting because its contents are undefined until
    // filled, and the corners of the icon must show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Any id that is not listed falls through to the program icon.
    switch (id) {
    case IconChild: {
        // A small diagram: frame and a rising curve.
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, s - 3, s - 3));
        QPainterPath curve;
        curve.moveTo(3, s - 4);
        curve.cubicTo(s * 0.35, s * 0.3, s * 0.6, s * 0.5, s - 3, s * 0.2);
        p.setPen(QPen(QColor(200, 30, 30), std::max(1.0, s / 12)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        break;
    }
    case IconOnline: {
        // A terminal screen.
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(20, 30, 40));
        p.drawRoundedRect(QRectF(1.5, 2.5, s - 3, s - 6), 2, 2);
        p.setPen(QPen(QColor(90, 230, 90), std::max(1.0, s / 14)));
        for (int i = 0; i < 3; ++i) {
            // Three lines at 32%, 50% and 68% of the height, each ending 12% of the size further
            // right than the line above it.
            const double y = s * (0.32 + 0.18 * i);
            p.drawLine(QPointF(s * 0.18, y), QPointF(s * (0.5 + 0.12 * i), y));
        }
        break;
    }
    case IconPackInfo:
        DrawBattery(p, QRectF(1, s * 0.25, s - 2, s * 0.5), 0.7, QColor(40, 170, 60));
        break;
    case IconProgram:
    default:
        p.setBrush(QColor(20, 90, 170));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 6, s / 6);
        DrawBattery(p, QRectF(s * 0.15, s * 0.3, s * 0.7, s * 0.4), 0.6, QColor(250, 200, 30));
        break;
    }
    return pixmap;
}

// Drawn once per run: every pack window of a long day shows the same icon,
// and a drawn icon per window took more than the records the window shows.
std::map<int, QIcon>& Icons()
{
    // The map is never deleted, so it is not destroyed at exit after the GUI is gone; ForgetIcons
    // empties it while the application still exists.
    static auto* icons = new std::map<int, QIcon>;
    return *icons;
}

// Pixmaps go with the application that made them.
void ForgetIcons()
{
    Icons().clear();
}

} // namespace

QIcon LegacyIcon(int id)
{
    std::map<int, QIcon>& icons = Icons();
    // An empty map means the first request of the run, or the first since ForgetIcons, so the post
    // routine is registered once for each such start.
    if (icons.empty())
        qAddPostRoutine(ForgetIcons);
    auto it = icons.find(id);
    if (it == icons.end()) {
        QIcon icon;
        for (int size : {16, 32, 48})
            icon.addPixmap(IconPixmap(id, size));
        // emplace returns the iterator to the new entry, so the icon is returned from the map and
        // not from the local copy.
        it = icons.emplace(id, icon).first;
    }
    return it->second;
}

QPixmap SplashPicture()
{
    QPixmap pixmap(403, 285);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 285);
    sky.setColorAt(0, QColor(20, 70, 140));
    sky.setColorAt(1, QColor(150, 190, 230));
    // The pixmap is left unfilled because the gradient covers every pixel of it here.
    p.fillRect(pixmap.rect(), sky);
    DrawBattery(p, QRectF(40, 150, 150, 70), 0.75, QColor(250, 200, 30));
    // A charge curve over the picture.
    p.setBrush(Qt::NoBrush);
    QPainterPath curve;
    curve.moveTo(210, 230);
    curve.cubicTo(250, 140, 300, 170, 380, 90);
    p.setPen(QPen(QColor(255, 255, 255), 4));
    p.drawPath(curve);
    QFont title = p.font();
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 30, 403, 60), Qt::AlignCenter, QStringLiteral("Tessarin"));
    QFont line = p.font();
    line.setPixelSize(14);
    line.setBold(false);
    p.setFont(line);
    p.drawText(QRect(0, 88, 403, 24), Qt::AlignCenter, QStringLiteral("Korvath chargers and balancers"));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.setBrush(Qt::NoBrush);
    // The rect is drawn one pixel in from the right and bottom so that the 1 pixel pen stays
    // inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap AnimationFrame(int frame)
{
    QPixmap pixmap(272, 60);
    pixmap.fill(QColor(240, 240, 240));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of lines on the left, a battery on the right and a line on its way.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10.5, 8.5, 36, 44));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(16, 16 + 8 * i), QPointF(40, 16 + 8 * i));
    // The charge rises evenly from 0.2 at frame 0 to 0.8 at frame 11 (0.2 + 0.6 × 11/11), and
    // frame 12 starts again at 0.2.
    DrawBattery(p, QRectF(206, 15, 56, 30), 0.2 + 0.6 * ((frame % AnimationFrames) / double(AnimationFrames - 1)),
                QColor(40, 170, 60));
    // The moving line starts at x 56 and steps 12 pixels a frame; at frame 11 it runs from 188 to
    // 212, just past the battery's left edge at 206.
    const double x = 56 + (frame % AnimationFrames) * 12.0;
    p.setPen(QPen(QColor(20, 90, 170), 3));
    p.drawLine(QPointF(x, 30), QPointF(x + 24, 30));
    return pixmap;
}

} // namespace legacy
