#pragma once
// The print-out of a diagram: one page with a header (the maker's footer
// line, the pack name, the document's path and the print time) above the
// diagram in the 1058 x 768 print layout.
//
// Printer and PDF engines ignore raster operations, and the curves rely on
// the mask pen (crossing curves darken each other). So the page is composed
// into an image at the printer's resolution, at most 300 dots per inch, and
// printed as that image.
#include <QDateTime>
#include <QSize>
#include <QTransform>

#include <functional>
#include <string>

class CTessarinDoc;
class QPainter;

namespace DiagramPrint {

// The layout size of a printed diagram, in logical units.
constexpr int LayoutWidth = 1058;
constexpr int LayoutHeight = 768;
constexpr int MaxImageDpi = 300;

// The maker's footer line: 35 characters, address and year (Corvane's 2015,
// Tessarin's 2012).
extern const char* const FooterText;
extern const char* const TessarinFooterText;
const char* ProgramFooterText();

// The print time comes from this clock (tests set a fixed one; empty: now).
void SetClock(std::function<QDateTime()> clock);
QDateTime Now();

// "Print Time: 11.12.26 Fr 15:31" (German "Druckzeitpunkt"; the weekday
// abbreviations are the same in both languages).
std::string PrintTimeText(const QDateTime& time);

// Header texts in the band above the top text, drawn in logical units of a
// layout of the given size. The path and the print time are centred beside
// the top text's first line and below it; `below` moves them further down
// by the height of the top text's further lines.
void PrintHeader(QPainter& dc, CTessarinDoc* doc, QSize layout, const QDateTime& time, int below = 0);
// Where the centred lines of the header end, without such a move.
int PrintHeaderBottom(const CTessarinDoc* doc);

// Resolution of the composed page for a printer resolution.
int ImageDpi(int printerDpi);
// Logical units onto an image of the page: isotropic, origin at the top left.
QTransform PageTransform(QSize imagePixels, QSize layout = QSize(LayoutWidth, LayoutHeight));

} // namespace DiagramPrint
