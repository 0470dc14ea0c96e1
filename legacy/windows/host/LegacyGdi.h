#pragma once
// Drawing in the window library's terms on a QPainter: rectangles exclude
// their right and bottom edge, a line leaves out its end pixel (and a line
// of no length draws nothing), a dotted pen is PS_DOT, text is placed as
// DrawText places it, and coordinates are rounded with halves upwards.
#include "DiagramHost.h"
#include "MyFontColor.h"
#include "WinTypes.h"

#include <QFont>
#include <QPen>
#include <QPoint>
#include <QString>

class QPainter;

namespace legacy {

// DrawText format bits.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;

// x rounded to the nearest integer, halves upwards, kept inside what every
// painter handles; NaN gives 0.
int Nearest(double x);

// A pen with the window library's line ends (the end pixel stays out).
QPen GdiPen(COLORREF color, int width = 1, Qt::PenStyle style = Qt::SolidLine);
void GdiLine(QPainter& dc, QPoint from, QPoint to);
// The outline of a rectangle with the current pen (no fill); nothing when
// the rectangle has no area. Drawn from its normalised form.
void GdiFrame(QPainter& dc, const LRect& rect);
void GdiFill(QPainter& dc, const LRect& rect, COLORREF color);
// Text in a rectangle with DrawText's format bits. Vertical centring needs
// DT_SINGLELINE, as with DrawText; without DT_NOCLIP the text is clipped.
void GdiText(QPainter& dc, const LRect& rect, const QString& text, UINT format);
// Width and height of a single-line text in a font.
QSize GdiTextExtent(const QFont& font, const QString& text);
// A font as the window library makes it from face, height and weight.
QFont GdiFont(const QString& face, int height, int weight = 400);

// System colours.
COLORREF WindowColor();   // COLOR_WINDOW
COLORREF MenuColor();     // COLOR_MENU
COLORREF Light3DColor();  // COLOR_3DLIGHT

// Texts of the pack tables are 8-bit (Windows-1252).
QString FromTableText(const char* text, int size = -1);

} // namespace legacy
