#pragma once
// The print-out of a value list: the list's columns and lines as a table,
// the header row on every page, as many lines per page as fit. Text is drawn
// as text (no raster operations here), so printers and PDF keep it sharp.
//
// Tables wider than a page first get a smaller font (down to MinPoints);
// what still does not fit goes on further pages of the same lines, each
// starting again with the first column, so every line keeps its time.
#include "PageSource.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace ViewPrinting {
struct PrintFailure;
}

namespace ListPrint {

constexpr double MaxPoints = 8.0;
constexpr double MinPoints = 6.0;

// What the table shows, as the list shows it.
class TableSource
{
public:
    virtual ~TableSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual QString HeaderText(int column) const = 0;
    virtual QString CellText(int row, int column) const = 0;
    // Per column, texts as long as the column's longest cell text; the
    // column is planned as wide as the widest of them. By default every cell
    // is read and the first longest text kept; a source that knows how its
    // texts are formed answers from far fewer.
    virtual std::vector<QStringList> LongestTexts() const;
};

// The texts above the table on every page.
struct PageTexts
{
    QString title;      // the pack's name
    QString subtitle;   // the document's name
    QString time;       // the print time
};

struct Layout
{
    QFont font;
    double padding = 0;               // left and right of a cell's text
    double rowHeight = 0;
    double bandTop = 0;               // where the header row starts
    double footerHeight = 0;
    std::vector<double> widths;       // per column
    std::vector<std::vector<int>> bands;   // the columns of each page across
    int rowsPerPage = 0;
    int rowPages = 0;                 // pages down
    int PageCount() const { return rowPages * int(bands.size()); }
};

// Plans the pages for a page of `page` (device pixels) on a device of `dpi`.
// The source's rows are read only for their longest texts.
Layout Plan(const TableSource& source, const QRectF& page, int dpi);
// Paints page `index` (0-based) of the plan.
void PaintPage(QPainter& p, const TableSource& source, const Layout& layout, const QRectF& page, int index,
               const PageTexts& texts);
// "Page 2 of 7" (German "Seite 2 von 7").
QString PageNumberText(int page, int count);
// Paints every page of `pageCount`, or the pages the printer's range names,
// each by `paint` with its 0-based index; false when the printer could not be
// started or written, and then `failure`, when given, tells why.
bool PrintPages(QPrinter& printer, int pageCount, const std::function<void(QPainter&, int index)>& paint,
                ViewPrinting::PrintFailure* failure = nullptr);
// Prints every page, or the pages the printer's range names; false when the
// printer could not be started or written.
bool Print(QPrinter& printer, const TableSource& source, const PageTexts& texts);

// The table's pages as the print job and the preview take them.
class TablePages : public PageSource
{
public:
    TablePages(const TableSource& source, PageTexts texts) : m_source(source), m_texts(std::move(texts)) {}
    int Plan(const QSizeF& area, int dpi) override;
    void PaintPage(QPainter& painter, int index) override;
    const Layout& GetLayout() const { return m_layout; }

private:
    const TableSource& m_source;
    PageTexts m_texts;
    Layout m_layout;
    QRectF m_page;
};

} // namespace ListPrint
