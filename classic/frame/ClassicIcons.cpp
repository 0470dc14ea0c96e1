/*
 * Draws every tool-bar, menu and status-bar picture with QPainter on a 16-pixel transparent
 * pixmap, so no image files are loaded. Small shape helpers (page, window, letter tile, curve,
 * LED) are combined by Make. Make picks a hand-drawn picture for known commands, a coloured letter
 * tile for the range and marked commands, and otherwise a tile bearing the first letter of the
 * item's text. CommandIcon and ActivityIcon keep each drawn icon in a static map, so a picture is
 * painted once per key. MenuImage maps the New Window menu images onto command icons.
 */
#include "ClassicIcons.h"
#include "ClassicCommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace kv::classic {

namespace {

// Edge length of every pixmap; Letters centres its text in this whole square, so single letters
// sit in the middle of a tile.
constexpr int Size = 16;
const QColor Ink(40, 40, 40);
const QColor Paper(255, 255, 255);
const QColor Blue(40, 90, 170);
const QColor Green(30, 150, 60);
const QColor Red(200, 40, 40);
const QColor Amber(220, 160, 30);

// The painter must end before the pixmap is wrapped in an icon, so painting finishes inside this
// helper and callers only supply the drawing.
QIcon Draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pm);
}

// Outline of a sheet with its top right corner cut 3 pixels deep, filled white and drawn with a
// 1-pixel dark pen.
void Page(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawPath(path);
}

// A framed white rectangle whose top 2.5 pixels are filled with the title colour, inset half a
// pixel so the strip stays inside the frame.
void Window(QPainter& p, const QRectF& r, const QColor& title)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, 2.5), title);
}

void Letters(QPainter& p, const QString& text, const QColor& color)
{
    QFont f = p.font();
    f.setBold(true);
    // Two or more characters, such as the "DT" and "GS" marks, get 8-pixel type so they fit the
    // 16-pixel square; a single letter gets 11.
    f.setPixelSize(text.size() > 1 ? 8 : 11);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, text);
}

void Tile(QPainter& p, const QColor& fill, const QString& text)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, Size - 2, Size - 2), 3, 3);
    p.fillPath(path, fill);
    // The border is the fill colour made darker by factor 140, so each tile keeps a rim of its own
    // hue.
    p.setPen(fill.darker(140));
    p.drawPath(path);
    Letters(p, text, Qt::white);
}

void Curve(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath c;
    c.moveTo(3, 12);
    c.cubicTo(6, 4, 9, 12, 13, 5);
    p.drawPath(c);
}

// An off LED is grey whatever colour is passed, so one helper serves both the lit and the unlit
// state.
void Led(QPainter& p, const QPointF& at, bool on, const QColor& color)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(on ? color : QColor(200, 200, 200));
    p.drawEllipse(at, 3.2, 3.2);
}

QIcon Make(UINT id, const QString& text)
{
    switch (id) {
    case ID_FILE_NEW:
        return Draw([](QPainter& p) {
            Page(p, QRectF(3.5, 1.5, 9, 13));
            p.setPen(QPen(Amber, 1.5));
            p.drawLine(QPointF(11, 1), QPointF(15, 5));
            p.drawLine(QPointF(15, 1), QPointF(11, 5));
        });
    case ID_FILE_OPEN:
        return Draw([](QPainter& p) {
            p.setPen(QPen(Ink, 1));
            p.setBrush(Amber);
            p.drawRect(QRectF(1.5, 4.5, 12, 9));
            p.setBrush(Amber.lighter(130));
            QPolygonF flap({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)});
            p.drawPolygon(flap);
        });
    case ID_FILE_SAVE:
        return Draw([](QPainter& p) {
            p.setPen(QPen(Ink, 1));
            p.setBrush(Blue);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Paper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.drawRect(QRectF(3.5, 9.5, 9, 5));
        });
    case ID_FILE_PRINT:
        return Draw([](QPainter& p) {
            Page(p, QRectF(4.5, 1.5, 7, 6));
            p.setPen(QPen(Ink, 1));
            p.setBrush(QColor(170, 170, 170));
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            Page(p, QRectF(4.5, 10.5, 7, 4));
        });
    case ID_CONNECT:
    case ID_DISCONNECT:
        // Disconnect breaks the line into 1–6 and 10–15 while Connect draws it whole. The LED
        // drawn over the centre is green for Connect and red for Disconnect.
        return Draw([id](QPainter& p) {
            const bool on = id == ID_CONNECT;
            p.setPen(QPen(Ink, 1.5));
            p.drawLine(QPointF(1, 8), QPointF(on ? 15 : 6, 8));
            if (!on)
                p.drawLine(QPointF(10, 8), QPointF(15, 8));
            Led(p, QPointF(8, 8), true, on ? Green : Red);
        });
    case ID_APP_ABOUT:
        return Draw([](QPainter& p) {
            p.setPen(QPen(Blue.darker(120), 1));
            p.setBrush(Blue);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            Letters(p, QStringLiteral("?"), Qt::white);
        });
    case ID_WINDOW_NEW:
        return Draw([](QPainter& p) {
            Window(p, QRectF(1.5, 2.5, 13, 11), Blue);
            Curve(p, Red);
        });
    case ID_NEW_LIST_WINDOW:
        return Draw([](QPainter& p) {
            Window(p, QRectF(1.5, 2.5, 13, 11), Blue);
            p.setPen(QPen(Ink, 1));
            for (int y = 7; y <= 12; y += 2)
                p.drawLine(QPointF(3.5, y + 0.5), QPointF(12.5, y + 0.5));
        });
    case ID_WINDOW_CASCADE:
        return Draw([](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 9, 8), Blue);
            Window(p, QRectF(5.5, 6.5, 9, 8), Blue);
        });
    case ID_WINDOW_TILE_HORZ:
        return Draw([](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 13, 6), Blue);
            Window(p, QRectF(1.5, 8.5, 13, 6), Blue);
        });
    case ID_WINDOW_TILE_VERT:
        return Draw([](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 6, 13), Blue);
            Window(p, QRectF(8.5, 1.5, 6, 13), Blue);
        });
    case ID_DIAGRAM_FIT_ALL:
        return Draw([](QPainter& p) {
            Curve(p, Red);
            p.setPen(QPen(Ink, 1));
            p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
            p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
        });
    default:
        break;
    }
    // Six consecutive ids from ID_RANGE_A get green tiles lettered A to F: ID_RANGE_A + 2 gives
    // 'A' + 2, that is 'C'.
    if (id >= ID_RANGE_A && id <= ID_RANGE_A + 5)
        return Draw([id](QPainter& p) { Tile(p, Green, QString(QChar('A' + int(id - ID_RANGE_A)))); });
    // Commands told apart by a short mark on a tile of their own colour.
    struct Mark { UINT id; const char* text; QColor color; };
    static const Mark marks[] = {
        {ID_READOUT_ASCII, "A", QColor(60, 120, 180)}, {ID_READOUT_SHORT, "S", QColor(60, 120, 180)},
        {ID_VANTOR_PROPERTIES, "P", QColor(150, 70, 150)}, {ID_NEW_VANTOR_PARAMETER, "V", QColor(150, 70, 150)},
        {ID_SET_DATE_TIME, "DT", QColor(90, 90, 90)}, {ID_DEVICE_IDENTIFICATION, "ID", QColor(90, 90, 90)},
        {ID_GRAPH_SELECTION1, "GS", QColor(170, 90, 40)}, {ID_DIAGRAM_PROPERTIES, "GP", QColor(170, 90, 40)},
    };
    for (const Mark& m : marks)
        if (m.id == id)
            return Draw([m](QPainter& p) { Tile(p, m.color, QString::fromLatin1(m.text)); });
    // Fallback letter: the first character that is neither the mnemonic marker '&' nor white
    // space, upper-cased. "Sa&ve All" gives 'S' and "&Open..." gives 'O'; an empty or all-space
    // text leaves the tile blank.
    QString letter;
    for (QChar c : text)
        if (c != QChar('&') && !c.isSpace()) {
            letter = c.toUpper();
            break;
        }
    // The hue follows from the id alone, so a command keeps its colour across runs: id 10 gives
    // 470 % 360 = hue 110.
    return Draw([id, letter](QPainter& p) { Tile(p, QColor::fromHsv(int((id * 47u) % 360u), 130, 180), letter); });
}

} // namespace

QIcon CommandIcon(UINT commandId, const QString& text)
{
    // Keyed by id and text together, so the same id called with two different texts draws and
    // stores two icons.
    static std::map<std::pair<UINT, QString>, QIcon> cache;
    const auto key = std::make_pair(commandId, text);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    return cache[key] = Make(commandId, text);
}

QIcon ActivityIcon(int state)
{
    static std::map<int, QIcon> cache;
    if (auto it = cache.find(state); it != cache.end())
        return it->second;
    // Bit 0 lights the left, green LED and bit 1 the right, red one; state 3 lights both and state
    // 0 neither.
    return cache[state] = Draw([state](QPainter& p) {
               Led(p, QPointF(4.5, 8), (state & 1) != 0, Green);
               Led(p, QPointF(11.5, 8), (state & 2) != 0, Red);
           });
}

QIcon MenuImage(UINT bitmapId)
{
    switch (bitmapId) {
    case IDB_MENU_GRAPH_WINDOW: return CommandIcon(ID_WINDOW_NEW);
    case IDB_MENU_LIST_WINDOW: return CommandIcon(ID_NEW_LIST_WINDOW);
    // Any other bitmap id, the checked image included, gets a green tick drawn here.
    default:
        return Draw([](QPainter& p) {
            p.setPen(QPen(Green, 2));
            p.drawLine(QPointF(3, 8), QPointF(7, 12));
            p.drawLine(QPointF(7, 12), QPointF(13, 3));
        });
    }
}

} // namespace kv::classic
