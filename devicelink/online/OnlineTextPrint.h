#pragma once
// The print-out of the online text view: the text in the view's font, every
// line that is wider than the page continued on the lines below it, as many
// lines a page as fit, under the document's name and the print time and
// above the page number. Text is drawn as text, so printers and PDF keep it
// sharp.
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace ViewPrinting {
struct PrintFailure;
}

namespace OnlineTextPrint {

// The texts around the lines on every page.
struct PageTexts
{
    QString title; // the document's name
    QString time;  // the print time
};

struct Layout
{
    QFont font;                 // the text's font on the device
    QFont titleFont;
    double lineHeight = 0;
    double bodyTop = 0;         // where the first line starts, from the page's top
    double footerHeight = 0;
    int linesPerPage = 0;
    std::vector<QString> lines; // the lines as printed, long ones broken
    int PageCount() const;
};

// The view's font (its size in the screen's pixels) at the same size in points.
QFont PrintFont(const QFont& viewFont);

// Plans the pages of `text` on a page of `page` (pixels of `device`).
Layout Plan(const QString& text, const QFont& font, const QRectF& page, QPaintDevice* device);
// Paints page `index` (0-based) of the plan.
void PaintPage(QPainter& p, const Layout& layout, const QRectF& page, int index, const PageTexts& texts);
// Prints every page, or the pages the printer's range names; false when the
// printer could not be started or written, and then `failure`, when given,
// tells why.
bool Print(QPrinter& printer, const QString& text, const QFont& font, const PageTexts& texts,
           ViewPrinting::PrintFailure* failure = nullptr);

} // namespace OnlineTextPrint
