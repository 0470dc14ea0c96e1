/*
 * Reads and patches the bytes QWidget::saveGeometry() writes, and converts floating pane places to
 * and from text. ReadSavedGeometry checks the header, then takes the normal rectangle and the
 * maximised and full-screen flags. WithNormalPlace validates the same way before overwriting the
 * normal rectangle in a copy. Every rectangle taken from the profile must lie within Far of the
 * origin, or it is dropped.
 */
#include "FramePlacement.h"
#include "CNumber.h"

#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace {

// Places kept in an edited or damaged profile may hold any number; none of
// a screen lies this far out, and the arithmetic of fitting a place to the
// screen must not overflow.
constexpr int Far = 1 << 20;

bool WithinReach(const QRect& r)
{
    // isValid rejects rectangles with a zero or negative width or height.
    return r.isValid() && r.left() >= -Far && r.top() >= -Far && r.right() <= Far && r.bottom() <= Far;
}

} // namespace

std::optional<SavedGeometry> ReadSavedGeometry(const QByteArray& data)
{
    // Fewer than four bytes cannot even hold the magic number.
    if (data.size() < 4)
        return std::nullopt;
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    stream >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major < 1 || major > 3)
        return std::nullopt;
    QRect frame, normal;
    qint32 screen = 0;
    quint8 maximized = 0, fullScreen = 0;
    // The frame rectangle and screen number are read only to reach the flags after them.
    stream >> frame >> normal >> screen >> maximized >> fullScreen;
    // Data too short for these fields leaves the stream's status not Ok, so truncated data gives
    // null.
    if (stream.status() != QDataStream::Ok || !WithinReach(normal))
        return std::nullopt;
    SavedGeometry saved{normal, Qt::WindowNoState};
    if (maximized)
        saved.large |= Qt::WindowMaximized;
    if (fullScreen)
        saved.large |= Qt::WindowFullScreen;
    return saved;
}

QByteArray WithNormalPlace(const QByteArray& data, const QRect& normal)
{
    // Patching only data that parsed keeps the seek below within a valid record.
    if (!ReadSavedGeometry(data))
        return data;
    // After the magic number, the version and the frame's rectangle.
    QByteArray out = data;
    QDataStream stream(&out, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    stream.device()->seek(4 + 2 + 2 + 16);
    // Overwrites the rectangle in place, so the data's length and every later field stay
    // unchanged.
    stream << normal;
    return out;
}

std::string FormatPanePlaces(const std::map<std::string, QRect>& places)
{
    std::string text;
    for (const auto& [name, r] : places) {
        if (!text.empty())
            text += ';';
        // Example: {"Pane5": (10, 20, 300, 200)} becomes "Pane5 10 20 300 200". Entries come in
        // the map's name order, with no trailing ";".
        text += name + kv::FormatC(" %d %d %d %d", r.x(), r.y(), r.width(), r.height());
    }
    return text;
}

std::map<std::string, QRect> ParsePanePlaces(const std::string& text)
{
    std::map<std::string, QRect> places;
    // Skipping empty parts tolerates doubled or trailing separators.
    for (const QString& entry : QString::fromStdString(text).split(';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(' ', Qt::SkipEmptyParts);
        if (f.size() != 5)
            continue;
        bool ok[4] = {};
        const int left = f[1].toInt(&ok[0]), top = f[2].toInt(&ok[1]);
        const int width = f[3].toInt(&ok[2]), height = f[4].toInt(&ok[3]);
        // Bounding each number first keeps the rectangle's right and bottom edges from
        // overflowing. WithinReach then checks those edges. Left 1000000 with width 100000 passes
        // here, but its right edge 1099999 exceeds Far (1048576), so the entry is dropped.
        if (!(ok[0] && ok[1] && ok[2] && ok[3]) || left < -Far || left > Far || top < -Far || top > Far || width <= 0
            || height <= 0 || width > Far || height > Far)
            continue;
        const QRect r(left, top, width, height);
        if (WithinReach(r))
            places[f[0].toStdString()] = r;
    }
    return places;
}
