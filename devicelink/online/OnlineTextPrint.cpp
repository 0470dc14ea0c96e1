/*
 * Prints the online view's text: Plan measures the fonts on the printer, splits the text into
 * paragraphs and breaks each into lines that fit the page width, then works out how many lines a
 * page holds. PaintPage draws one page of that plan with the title, time and a rule above the
 * lines and the page number below them. Print sizes the page to the printer's printable area,
 * plans once and lets the shared page printer call PaintPage for each page it prints.
 */
#include "OnlineTextPrint.h"

#include "ListPrint.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace OnlineTextPrint {

namespace {

QFont TitleFont(const QFont& font)
{
    QFont f(font);
    f.setBold(true);
    // The title is bold and a quarter larger: a 10-point text gives a 12.5-point title.
    f.setPointSizeF(font.pointSizeF() * 1.25);
    return f;
}

// One paragraph as the lines it takes on a page of `width`.
void BreakParagraph(const QString& paragraph, const QFont& font, double width, QPaintDevice* device,
                    std::vector<QString>& lines)
{
    // An empty paragraph still takes one line, so blank lines keep their place on paper.
    if (paragraph.isEmpty()) {
        lines.emplace_back();
        return;
    }
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    // A word wider than the page is broken anywhere, so no line overruns the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
}

} // namespace

int Layout::PageCount() const
{
    // Example: 120 lines at 50 a page give (120 + 49) / 50 = 3 pages; an empty text still counts
    // 1.
    const int perPage = std::max(1, linesPerPage);
    return std::max(1, (int(lines.size()) + perPage - 1) / perPage);
}

QFont PrintFont(const QFont& viewFont)
{
    QFont f(viewFont);
    // A font sized in points reports a pixel size of -1 and is kept as it is.
    if (viewFont.pixelSize() > 0) {
        // The view's sizes are pixels of the screen; on paper the same size in points.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
        // Example: 16 pixels on a 96-dpi screen give 16 * 72 / 96 = 12 points.
        f.setPointSizeF(viewFont.pixelSize() * 72.0 / dpi);
    }
    return f;
}

Layout Plan(const QString& text, const QFont& font, const QRectF& page, QPaintDevice* device)
{
    Layout l;
    l.font = font;
    l.titleFont = TitleFont(font);
    const QFontMetricsF m(l.font, device);
    const QFontMetricsF title(l.titleFont, device);
    l.lineHeight = std::ceil(m.lineSpacing());
    l.bodyTop = std::ceil(title.height() + m.height() * 1.5);
    l.footerHeight = std::ceil(m.height() * 2.0);
    l.linesPerPage = std::max(1, int((page.height() - l.bodyTop - l.footerHeight) / l.lineHeight));

    QStringList paragraphs = text.split(QLatin1Char('\n'));
    // A text that ends its last line has no line after it.
    if (paragraphs.size() > 1 && paragraphs.back().isEmpty())
        paragraphs.removeLast();
    for (const QString& paragraph : paragraphs)
        BreakParagraph(paragraph, l.font, page.width(), device, l.lines);
    return l;
}

void PaintPage(QPainter& p, const Layout& l, const QRectF& page, int index, const PageTexts& texts)
{
    // A page outside the plan is not drawn.
    if (index < 0 || index >= l.PageCount())
        return;
    p.save();
    p.setPen(Qt::black);
    const QFontMetricsF m(l.font, p.device());
    const QFontMetricsF tm(l.titleFont, p.device());
    p.setFont(l.titleFont);
    p.drawText(QRectF(page.left(), page.top(), page.width(), tm.height()), Qt::AlignLeft | Qt::AlignTop, texts.title);
    p.setFont(l.font);
    // The time is drawn in the body font in the same band as the title, right-aligned.
    p.drawText(QRectF(page.left(), page.top(), page.width(), tm.height()), Qt::AlignRight | Qt::AlignTop, texts.time);
    QPen rule(Qt::black);
    // The rule's width grows with the line height, never under 1 device pixel.
    rule.setWidthF(std::max(1.0, l.lineHeight / 20));
    p.setPen(rule);
    const double ruleY = page.top() + tm.height() + m.height() * 0.5;
    p.drawLine(QPointF(page.left(), ruleY), QPointF(page.right(), ruleY));
    p.setPen(Qt::black);

    const int first = index * l.linesPerPage;
    const int last = std::min(int(l.lines.size()), first + l.linesPerPage);
    for (int i = first; i < last; ++i)
        p.drawText(QRectF(page.left(), page.top() + l.bodyTop + (i - first) * l.lineHeight, page.width(), l.lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                   l.lines[std::size_t(i)]);

    p.drawText(QRectF(page.left(), page.bottom() - m.height(), page.width(), m.height()),
               Qt::AlignHCenter | Qt::AlignBottom, ListPrint::PageNumberText(index + 1, l.PageCount()));
    p.restore();
}

bool Print(QPrinter& printer, const QString& text, const QFont& font, const PageTexts& texts,
           ViewPrinting::PrintFailure* failure)
{
    // The page starts at 0,0 with the printable area's size in printer pixels.
    const QRectF page(QPointF(0, 0), QSizeF(printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    const Layout layout = Plan(text, font, page, &printer);
    return ListPrint::PrintPages(printer, layout.PageCount(), [&](QPainter& painter, int index) {
        PaintPage(painter, layout, page, index, texts);
    }, failure);
}

} // namespace OnlineTextPrint
