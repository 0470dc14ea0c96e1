/*
 * Builds the text of every row of the pack, cell and cursor info panes from sample values, showing
 * "---" (or "--" for temperature) where a value is missing, and always in the C number format.
 * Time rows are first passed through PackTimeBound::Bounded, then shown as seconds or as minutes
 * and seconds via SignedMinutes. Which form is used depends on the seconds mode, on whether a
 * valid time base exists, and on its sample period and the size of the time. Pack captions come
 * from a fixed table, cell captions are derived from the row index, and cursor entries bring their
 * own caption and divisor.
 */
#include "InfoPaneTexts.h"
#include "CNumber.h"
#include "PackTimeBound.h"

#include <cmath>
#include <cstdlib>

namespace InfoPaneText {

namespace {

// Indexed by pack row, so it must keep PackRowCount entries in the order PackValue switches on.
const char* const PackCaptions[PackRowCount] = {
    "Status",  "t [min]", "U [V]",    "I [A]",    "P [W]",    "C [mAh]",  "E [Wh]",   "T [\u00B0C]",
    "Uavg[V\u00F8]", "Us[mV/s]", "Uc1 [v]", "Uc2 [v]", "Uc3 [v]", "Uc4 [v]", "Uc5 [v]", "Uc6 [v]",
    "Uc7 [v]", "Uc8 [v]", "Uc9 [v]", "Uc10 [v]", "Uc11 [v]", "Uc12 [v]", "Uc13 [v]", "Uc14 [v]"};

// "%.<d>lf" of value / divisor, "---" for a missing value.
std::string Scaled(double value, double divisor, const char* format)
{
    // A value HasValue rejects shows "---"; otherwise 12345 with divisor 1000 and "%.3lf" gives
    // "12.345".
    return HasValue(value) ? kv::FormatC(format, value / divisor) : std::string("---");
}

char SignOf(double v)
{
    return v < 0 ? '-' : ' ';
}

} // namespace

QString Padded(const QString& text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// The sign comes from the bounded value and the rest from its magnitude, e.g. -75.5 with
// hundredths gives minutes 1, seconds 15 and hundredths 7550 % 100 = 50, so "-1:15.50".
std::string SignedMinutes(double seconds, bool hundredths, int minuteWidth)
{
    seconds = PackTimeBound::Bounded(seconds);
    const double a = std::fabs(seconds);
    const long minutes = static_cast<long>(a / 60);
    // Integer modulo needs the truncation, so fractions of a second are dropped here and only
    // reach the text as hundredths.
    const unsigned secs = static_cast<unsigned>(static_cast<long long>(a) % 60);
    if (hundredths) {
        const unsigned h = static_cast<unsigned>(static_cast<long long>(a * 100) % 100);
        return kv::FormatC("%c%*ld:%02u.%02u", SignOf(seconds), minuteWidth, minutes, secs, h);
    }
    return kv::FormatC("%c%*ld:%02u", SignOf(seconds), minuteWidth, minutes, secs);
}

std::string PackTime(const CAkkuDataClw& row, bool secondsMode)
{
    const CTimebase& tb = row.GetTimebase();
    const double ticks = row.col[CAkkuDataClw::ColTicks];
    if (tb.IsValid()) {
        double m;
        // A stored time in seconds takes precedence over ticks times the sample period.
        if (row.HasTimeSec())
            m = row.col[CAkkuDataClw::ColTimeSec];
        else if (HasValue(ticks))
            m = ticks * tb.GetSeconds();
        else
            return "---";
        m = PackTimeBound::Bounded(m);
        if (secondsMode)
            return kv::FormatC("%.2lf", m);
        // Hundredths appear only within ten minutes either side of zero and with a sub-second
        // period, e.g. period 0.5 and 125.25 s give " 2:05.25".
        return SignedMinutes(m, m > -600 && m < 600 && tb.GetSeconds() < 1.0);
    }
    // Without a time base a tick counts as one second.
    if (!HasValue(ticks))
        return "---";
    // Ticks are truncated to whole seconds; 125 ticks give "   2:05" in minutes mode.
    const long t = static_cast<long>(PackTimeBound::Bounded(ticks));
    if (secondsMode)
        return kv::FormatC("  %c%ld", SignOf(t), std::labs(t));
    return kv::FormatC("%4ld:%02lu", std::labs(t / 60), static_cast<unsigned long>(std::labs(t) % 60));
}

std::string PackValue(int i, const CAkkuDataClw& row, bool secondsMode)
{
    const double* c = row.col;
    switch (i) {
    // A zero status shows as a blank.
    case 0: return std::string(1, row.status ? row.status : ' ');
    case 1: return PackTime(row, secondsMode);
    case 2: return Scaled(c[CAkkuDataClw::ColU], 1000, "%.3lf");
    case 3: return Scaled(c[CAkkuDataClw::ColI], 1000, "%.3lf");
    case 4: return Scaled(c[CAkkuDataClw::ColP], 1000, "%.1lf");
    case 5: return Scaled(c[CAkkuDataClw::ColC], 1, "%.0lf");
    case 6: return Scaled(c[CAkkuDataClw::ColE], 1000, "%.2lf");
    // Temperature has no divisor; anything below -273 counts as missing.
    case 7: return c[CAkkuDataClw::ColT] < -273 ? std::string("--") : kv::FormatC("%.0lf", c[CAkkuDataClw::ColT]);
    case 8: return Scaled(c[CAkkuDataClw::ColUavg], 1000, "%.3lf");
    case 9: return Scaled(c[CAkkuDataClw::ColSlope], 1000, "%.2lf");
    default:
        // Rows 10 to 23 are the cells: row 10 reads ColCell1, row 23 reads ColCell1 + 13; any
        // other index gives an empty text.
        if (i >= 10 && i < PackRowCount)
            return Scaled(c[CAkkuDataClw::ColCell1 + i - 10], 1000, "%.3lf");
        return std::string();
    }
}

QString PackCaption(int i)
{
    return i >= 0 && i < PackRowCount ? QString::fromUtf8(PackCaptions[i]) : QString();
}

QString PackShownCaption(int i, const CAkkuDataClw& row, bool secondsMode)
{
    // Only rows 1 and 7 change their caption: row 1 follows the seconds mode, row 7 reads "Tint"
    // when the row's flag is 'i'.
    if (i == 1)
        return Padded(secondsMode ? QStringLiteral("t [sec]") : QStringLiteral("t [min]"));
    if (i == 7)
        return Padded(row.flag == 'i' ? QStringLiteral("Tint [\u00B0C]") : QStringLiteral("T [\u00B0C]"));
    return PackCaption(i);
}

QString CellCaption(int i)
{
    if (i == 0)
        return QStringLiteral("t [min]");
    if (i < 1 || i >= CellRowCount)
        return QString();
    // Rows 1 to 21 form three groups of seven; row 9 gives k = 8 % 7 + 1 = 2 in group 8 / 7 = 1,
    // the average caption of cell 2.
    const int k = (i - 1) % 7 + 1;
    switch ((i - 1) / 7) {
    case 0: return QStringLiteral("Uc%1 [v]").arg(k);
    case 1: return QStringLiteral("Uc%1 [v\u00F8]").arg(k);
    default: return QStringLiteral("Ec%1 [wh]").arg(k);
    }
}

std::string CellTime(const CAkkuDataCellInfoData& block)
{
    const CTimebase& tb = block.timebase;
    if (tb.IsValid()) {
        double a;
        if (HasValue(block.timeSec))
            a = block.timeSec;
        else if (HasValue(block.t))
            a = block.t * tb.GetSeconds();
        else
            return "---";
        // The window for hundredths reaches 6000 s upward here; beyond it the minutes are padded
        // to four places.
        if (a > -600 && a < 6000 && tb.GetSeconds() < 1.0)
            return SignedMinutes(a, true);
        return SignedMinutes(a, false, 4);
    }
    if (!HasValue(block.t))
        return "---";
    const long t = static_cast<long>(PackTimeBound::Bounded(block.t));
    return kv::FormatC("%4ld:%02ld", t / 60, std::labs(t) % 60);
}

std::string CellValue(int i, const CAkkuDataCellInfoData& block)
{
    if (i < 1 || i >= CellRowCount)
        return std::string();
    const int k = (i - 1) % 7;
    const double* group[] = {block.value, block.average, block.integral};
    // The same grouping picks the array: row 15 reads integral[0].
    const double v = group[(i - 1) / 7][k];
    // A block with fewer than seven cell slots shows "---" in every value row.
    if (block.cellSlots < 7 || !HasValue(v))
        return "---";
    return kv::FormatC("%.03lf", v / 1000);
}

std::string CursorValue(const CAkkuInfo::Entry& e, const CTimebase& tb, bool secondsMode)
{
    if (!HasValue(e.value))
        return "---";
    // Divisor 60 marks a time entry.
    if (e.divisor == 60) {
        double v = PackTimeBound::Bounded(e.value);
        if (tb.IsValid()) {
            // To whole samples.
            v = std::floor(v / tb.GetSeconds() + 0.5) * tb.GetSeconds();
            if (secondsMode)
                return kv::FormatC("%.2f", v);
            return SignedMinutes(v, v > -600 && v < 6000 && tb.GetSeconds() < 1.0);
        }
        // Without a time base the time is truncated to whole seconds.
        const long s = static_cast<long>(v);
        if (secondsMode)
            return kv::FormatC("  %c%ld", SignOf(s), std::labs(s));
        return kv::FormatC("  %c%ld:%02u", SignOf(s), std::labs(s) / 60, static_cast<unsigned>(std::labs(s) % 60));
    }
    if (e.divisor == 1)
        return kv::FormatC(" %8.0lf", e.value);
    const double x = e.value / e.divisor;
    // Fewer decimals as the value grows: 250000 / 1000 = 250 takes one decimal and shows as "
    // 250.0".
    const int decimals = x < 10 ? 3 : x < 100 ? 2 : x < 1000 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    return kv::FormatC("  %4.*f", decimals, std::floor(x * scale + 0.5) / scale);
}

QString CursorValueText(const CAkkuInfo::Entry& e, const CTimebase& tb, bool secondsMode)
{
    // An entry that is not valid shows "---" whatever its value.
    return e.valid ? QString::fromStdString(CursorValue(e, tb, secondsMode)) : QStringLiteral("---");
}

QString CursorCaption(const CAkkuInfo::Entry& e, bool secondsMode)
{
    if (!e.valid)
        return QStringLiteral("---");
    // Only an entry captioned exactly "t [min]" is renamed in seconds mode.
    if (secondsMode && e.caption == QStringLiteral("t [min]"))
        return Padded(QStringLiteral("t [sec]"));
    return Padded(e.caption);
}

} // namespace InfoPaneText
