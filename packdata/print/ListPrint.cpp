/*
 * Prints a table that a TableSource describes. Plan measures the columns, shrinks the font when
 * the table is wider than the page, splits the columns into bands that each repeat the first
 * column, and divides the rows into row pages. PaintPage draws one page from that layout: title,
 * time, subtitle, header row, rule, rows and page number. PrintPages drives the printer over the
 * chosen range and commits or discards the PDF target. TablePages keeps the source, texts, page
 * rectangle and layout between its Plan and PaintPage, so Plan must run first.
 */
#include "ListPrint.h"
#include "PrintJob.h"

#include "Strings.h"
#include "ViewStrings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace ListPrint {

namespace {

QFont TableFont(double points, int dpi)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    // Sized in the device's own pixels, so measuring needs no device.
    f.setPixelSize(std::max(1, int(std::lround(points * dpi / 72.0))));
    return f;
}

QFont Bold(QFont f)
{
    f.setBold(true);
    return f;
}

QFont Scaled(QFont f, double factor)
{
    f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * factor))));
    return f;
}

std::vector<double> Widths(const std::vector<QString>& headers, const std::vector<QStringList>& longest,
                           const QFont& font, double padding)
{
    const QFontMetricsF plain(font), bold(Bold(font));
    // A wider digit than the longest text's own may turn up on another line.
    const double digitGap = plain.horizontalAdvance(QStringLiteral("0"));
    std::vector<double> widths;
    for (size_t c = 0; c < headers.size(); ++c) {
        double cell = 0;
        if (c < longest.size())
            for (const QString& text : longest[c])
                cell = std::max(cell, plain.horizontalAdvance(text));
        // A column is as wide as its bold header or its widest cell plus the slack, whichever is
        // more, plus padding on both sides.
        widths.push_back(std::max(bold.horizontalAdvance(headers[c]), cell + digitGap) + 2 * padding);
    }
    return widths;
}

double Sum(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

} // namespace

std::vector<QStringList> TableSource::LongestTexts() const
{
    const int columns = ColumnCount();
    // A negative column count yields no columns.
    std::vector<QString> longest(size_t(std::max(columns, 0)));
    const int rows = RowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QString text = CellText(r, c);
            // Longest by character count, not drawn width; on a tie the first text stays.
            if (text.size() > longest[size_t(c)].size())
                longest[size_t(c)] = std::move(text);
        }
    std::vector<QStringList> result;
    for (QString& text : longest)
        result.push_back(QStringList{std::move(text)});
    return result;
}

QString PageNumberText(int page, int count)
{
    // The resource text takes the page number and the page count as its first and second
    // arguments.
    return QString::fromStdString(kv::LoadString(kv::resources::IDS_LIST_PAGE_NUMBER)).arg(page).arg(count);
}

Layout Plan(const TableSource& source, const QRectF& page, int dpi)
{
    Layout l;
    dpi = std::max(dpi, 1);
    std::vector<QString> headers;
    for (int c = 0; c < source.ColumnCount(); ++c)
        headers.push_back(source.HeaderText(c));
    const std::vector<QStringList> longest = source.LongestTexts();
    double points = MaxPoints;
    l.font = TableFont(points, dpi);
    l.padding = 3.0 * dpi / 72.0;
    l.widths = Widths(headers, longest, l.font, l.padding);
    const double total = Sum(l.widths);
    // The font shrinks by the page width over the table width (a table 1.5 pages wide gets
    // MaxPoints / 1.5), but not below MinPoints. The padding drops from 3 to 2 points, and the
    // widths are measured again because text width does not scale exactly with the font.
    if (total > page.width() && total > 0) {
        points = std::max(MinPoints, MaxPoints * page.width() / total);
        l.font = TableFont(points, dpi);
        l.padding = 2.0 * dpi / 72.0;
        l.widths = Widths(headers, longest, l.font, l.padding);
    }

    // Columns across: as many as fit, each further band starting again with
    // the first column.
    const int columns = int(l.widths.size());
    std::vector<int> band;
    double used = 0;
    for (int c = 0; c < columns; ++c) {
        const double w = l.widths[size_t(c)];
        // A band holds at least one column besides the first.
        if (band.size() > 1 && used + w > page.width()) {
            l.bands.push_back(band);
            band = {0};
            used = l.widths[0];
        }
        band.push_back(c);
        used += w;
    }
    if (!band.empty())
        l.bands.push_back(band);
    // A table without columns keeps one empty band, so there is still at least one page.
    if (l.bands.empty())
        l.bands.push_back({});

    const QFontMetricsF m(l.font);
    l.rowHeight = std::ceil(m.height() * 1.25);
    const QFontMetricsF title(Bold(Scaled(l.font, 1.5)));
    l.bandTop = std::ceil(title.height() + m.height() * 2.0);
    l.footerHeight = std::ceil(m.height() * 2.0);
    // The room left for rows is the page minus the title block, the header row and the footer.
    const double room = page.height() - l.bandTop - l.rowHeight - l.footerHeight;
    l.rowsPerPage = std::max(1, int(room / l.rowHeight));
    const int rows = source.RowCount();
    // Ceiling division: 101 rows at 40 per page give 3 row pages.
    l.rowPages = std::max(1, (rows + l.rowsPerPage - 1) / l.rowsPerPage);
    return l;
}

void PaintPage(QPainter& p, const TableSource& source, const Layout& l, const QRectF& page, int index,
               const PageTexts& texts)
{
    const int bands = int(l.bands.size());
    // An index outside the layout draws nothing.
    if (bands == 0 || index < 0 || index >= l.PageCount())
        return;
    // Bands vary fastest: with two bands, index 5 is row page 2 in band 1.
    const int rowPage = index / bands;
    const std::vector<int>& columns = l.bands[size_t(index % bands)];

    p.save();
    p.setPen(Qt::black);
    const QFontMetricsF m(l.font);
    const QFont titleFont = Bold(Scaled(l.font, 1.5));
    const QFontMetricsF tm(titleFont);
    p.setFont(titleFont);
    p.drawText(QRectF(page.left(), page.top(), page.width(), tm.height()), Qt::AlignLeft | Qt::AlignTop,
               texts.title);
    p.setFont(l.font);
    p.drawText(QRectF(page.left(), page.top(), page.width(), tm.height()), Qt::AlignRight | Qt::AlignTop,
               texts.time);
    p.drawText(QRectF(page.left(), page.top() + tm.height(), page.width(), m.height()),
               Qt::AlignLeft | Qt::AlignTop, texts.subtitle);

    // The header row, then the lines of this page.
    const double top = page.top() + l.bandTop;
    double width = 0;
    for (int c : columns)
        width += l.widths[size_t(c)];
    auto drawRow = [&](double y, const auto& textOf) {
        double x = page.left();
        for (int c : columns) {
            const double w = l.widths[size_t(c)];
            // Every cell, headers included, is right-aligned inside its padding.
            p.drawText(QRectF(x + l.padding, y, w - 2 * l.padding, l.rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                       textOf(c));
            x += w;
        }
    };
    p.setFont(Bold(l.font));
    drawRow(top, [&](int c) { return source.HeaderText(c); });
    QPen rule(Qt::black);
    // The rule width follows the row height, with a minimum of 1.
    rule.setWidthF(std::max(1.0, l.rowHeight / 20));
    p.setPen(rule);
    p.drawLine(QPointF(page.left(), top + l.rowHeight), QPointF(page.left() + width, top + l.rowHeight));
    p.setPen(Qt::black);
    p.setFont(l.font);
    const int first = rowPage * l.rowsPerPage;
    const int last = std::min(source.RowCount(), first + l.rowsPerPage);
    for (int r = first; r < last; ++r)
        drawRow(top + l.rowHeight * (1 + r - first), [&](int c) { return source.CellText(r, c); });

    p.drawText(QRectF(page.left(), page.bottom() - m.height(), page.width(), m.height()),
               Qt::AlignHCenter | Qt::AlignBottom, PageNumberText(index + 1, l.PageCount()));
    p.restore();
}

bool PrintPages(QPrinter& printer, int pageCount, const std::function<void(QPainter&, int index)>& paint,
                ViewPrinting::PrintFailure* failure)
{
    int from = 1, to = pageCount;
    // A requested range is clipped to the pages that exist; a "to" page below the "from" page
    // counts as the "from" page, so 3 to 0 prints page 3 only.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, std::max(printer.fromPage(), printer.toPage()));
    }
    // A file of the printer's name is replaced only by a whole print-out.
    ViewPrinting::PdfTarget pdf(printer);
    const auto failed = [&] {
        if (failure)
            *failure = pdf.Failure();
        return false;
    };
    if (!pdf.Ok())
        return failed();
    QPainter painter;
    if (!painter.begin(&printer)) {
        pdf.Discard();
        return failed();
    }
    bool ok = true;
    // Stops at the first new page the printer refuses.
    for (int n = from; n <= to && ok; ++n) {
        if (n > from)
            ok = printer.newPage();
        if (ok)
            paint(painter, n - 1);
    }
    // end() runs even after a failed page so that the painter is closed before the output is
    // discarded.
    if (!painter.end() || !ok) {
        pdf.Discard();
        return failed();
    }
    // A failed commit is reported like any other failure.
    return pdf.Commit() || failed();
}

bool Print(QPrinter& printer, const TableSource& source, const PageTexts& texts)
{
    const int dpi = printer.resolution();
    TablePages pages(source, texts);
    // The page area is the paint rectangle in device pixels at the printer resolution, with its
    // origin at 0,0 as the painter draws.
    const int count = pages.Plan(QSizeF(printer.pageLayout().paintRectPixels(dpi).size()), dpi);
    return PrintPages(printer, count, [&](QPainter& painter, int index) { pages.PaintPage(painter, index); });
}

int TablePages::Plan(const QSizeF& area, int dpi)
{
    m_page = QRectF(QPointF(0, 0), area);
    // The layout stored here is what PaintPage draws from.
    m_layout = ListPrint::Plan(m_source, m_page, dpi);
    return m_layout.PageCount();
}

void TablePages::PaintPage(QPainter& painter, int index)
{
    ListPrint::PaintPage(painter, m_source, m_layout, m_page, index, m_texts);
}

} // namespace ListPrint
