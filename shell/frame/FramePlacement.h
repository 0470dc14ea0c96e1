#pragma once
// What Corvane keeps of its main window's and floating panes' places in the
// workspace section of the profile, read back without the window library's
// own restore, which gives up on a place kept on a screen of another size
// and pulls every floating pane onto the screen on its own.
#include <QByteArray>
#include <QRect>
#include <Qt>

#include <map>
#include <optional>
#include <string>

// The window's place as QWidget::saveGeometry() keeps it.
struct SavedGeometry {
    QRect normal;                 // the area inside the frame in the normal state
    Qt::WindowStates large;       // maximised or full screen, or neither
};
// Null for data that is not such a place (or of a later, unknown version).
std::optional<SavedGeometry> ReadSavedGeometry(const QByteArray& data);
// `data` (as QWidget::saveGeometry() gives it) with the normal place
// `normal`; data that is not such a place as it is.
QByteArray WithNormalPlace(const QByteArray& data, const QRect& normal);

// The floating panes' places, "name left top width height" joined by ";".
std::string FormatPanePlaces(const std::map<std::string, QRect>& places);
std::map<std::string, QRect> ParsePanePlaces(const std::string& text);
