/*
 * Draws the header of a printed diagram and gives the page scaling for it. The header is drawn in
 * logical layout units; ImageDpi limits the resolution of the composed image, and PageTransform
 * maps the layout onto that image isotropically. The print time comes from a replaceable clock
 * whose access is serialised by a mutex.
 */
#include "DiagramPrint.h"
#include "CNumber.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "TessarinDoc.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace DiagramPrint {

const char* const FooterText = "(C) 2015 http://www.korvath.example";
const char* const TessarinFooterText = "(C) 2012 http://www.korvath.example";

// The footer line depends on the current program variant.
const char* ProgramFooterText()
{
    return kv::CurrentProgram().IsTessarin() ? TessarinFooterText : FooterText;
}

namespace {
std::mutex ClockMutex;
std::function<QDateTime()> Clock;

QFont HeaderFont(int points)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    // The character height of the points at 96 dots per inch, in logical units.
    f.setPixelSize(points * 96 / 72);
    f.setWeight(QFont::Normal);
    return f;
}
} // namespace

void SetClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(ClockMutex);
    Clock = std::move(clock);
}

QDateTime Now()
{
    std::lock_guard<std::mutex> lock(ClockMutex);
    // The clock runs under the lock and std::mutex is not recursive, so a clock must not call
    // SetClock or Now.
    return Clock ? Clock() : QDateTime::currentDateTime();
}

std::string PrintTimeText(const QDateTime& time)
{
    static const char* const days[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    const QDate d = time.date();
    const QTime t = time.time();
    const char* word = kv::LanguageIndex() == 1 ? "Druckzeitpunkt" : "Print Time";
    // Qt counts Monday as 1 .. Sunday as 7; the list starts on Sunday.
    const char* day = days[d.dayOfWeek() % 7];
    return kv::FormatC("%s: %02d.%02d.%02d %s %02d:%02d", word, d.day(), d.month(), d.year() % 100, day, t.hour(),
                       t.minute());
}

int PrintHeaderBottom(const CTessarinDoc* doc)
{
    // A 30-unit band for the pack name plus 20 for the path line with a document, only 20 without
    // one, then one small-font line for the print time.
    return (doc ? 30 + 20 : 20) + QFontMetrics(HeaderFont(7)).height();
}

void PrintHeader(QPainter& dc, CTessarinDoc* doc, QSize layout, const QDateTime& time, int below)
{
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QRect r(0, 0, layout.width(), layout.height());
    dc.setFont(HeaderFont(7));
    dc.setPen(Qt::black);
    dc.drawText(r, Qt::AlignRight | Qt::AlignTop, QString::fromLatin1(ProgramFooterText()));
    if (doc) {
        dc.setFont(HeaderFont(21));
        dc.drawText(r, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(doc->GetPackName()));
        // The lines below are 20 apart: they take the small font again.
        dc.setFont(HeaderFont(7));
        // A negative offset counts as zero.
        r.setTop(r.top() + 30 + std::max(below, 0));
        const std::string name = doc->GetDisplayName();
        if (!name.empty())
            dc.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(name));
        r.setTop(r.top() + 20);
    } else {
        r.setTop(r.top() + 20 + std::max(below, 0));
    }
    dc.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(PrintTimeText(time)));
    dc.restore();
}

int ImageDpi(int printerDpi)
{
    // For example, 600 dpi gives 300, and 0 gives 1.
    return std::clamp(printerDpi, 1, MaxImageDpi);
}

QTransform PageTransform(QSize image, QSize layout)
{
    // An empty layout gets the identity, so there is no division by zero.
    if (layout.isEmpty())
        return QTransform();
    // The smaller ratio keeps the whole layout on the image, e.g. 3174 x 2400 pixels for 1058 x
    // 768 gives 3 and 3.125, so the scale is 3.
    const double s = std::min(double(image.width()) / layout.width(), double(image.height()) / layout.height());
    return QTransform::fromScale(s, s);
}

} // namespace DiagramPrint
