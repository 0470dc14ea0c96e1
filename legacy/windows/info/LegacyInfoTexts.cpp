/*
 * Turns the numbers of pack records, cursor entries and cell records into the texts the info
 * windows show. A value at or below NoValueD counts as missing and shows as dashes. Stored
 * thousandths are multiplied by 0.001 before they are formatted. Times are clamped to ±2e9 whole
 * seconds and shown either as minutes:seconds or as seconds. The labels are padded or cut to
 * twelve characters.
 */
#include "LegacyInfoTexts.h"

#include "FieldScan.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace legacy {

// The order matches the indices PackInfoTexts fills: status first, time second, and the fourteen
// cell voltages last.
const char* const PackInfoLabels[PackInfoRows] = {
    "Status", "t [min]", "U [V]", "I [A]", "C [mAh]", "E [Wh]", ("T [\xC2\xB0" "C]"), "Umit[V\xC3\xB8]", "Us[mV/s]",
    "U12 [V]", "U12\xC3\xB8[V]", "Uc1[v]", "Uc2[v]", "Uc3[v]", "Uc4[v]", "Uc5[v]", "Uc6[v]", "Uc7[v]", "Uc8[v]",
    "Uc9[v]", "Uc10[v]", "Uc11[v]", "Uc12[v]", "Uc13[v]", "Uc14[v]"};

namespace {

bool HasValue(double v)
{
    // Strictly greater, so the marker itself reads as missing.
    return v > NoValueD;
}

// Whole seconds of a time, kept inside the range of the text.
long WholeSeconds(double v)
{
    // A NaN fails this test and yields the low bound.
    if (!(v > -2.0e9))
        return -2000000000L;
    if (!(v < 2.0e9))
        return 2000000000L;
    return long(v);
}

std::string Milli(const char* format, double v)
{
    // Example: 12345 with "%.3lf" gives "12.345".
    return FormatString(format, v * 0.001);
}

// Half up in single precision: floor, or ceil when the fraction is 0.5 or more.
float RoundTo(double x, int decimals)
{
    const float m = std::pow(10.0f, float(decimals));
    const float scaled = float(x) * m;
    const float down = std::floor(scaled);
    // Example: 2.3456 at 3 decimals scales to 2345.6 and rounds up to 2.346. Negative halves round
    // toward zero: -1.25 at 1 decimal gives -1.2.
    return (scaled - down >= 0.5f ? std::ceil(scaled) : down) / m;
}

} // namespace

std::string MinutesText(long seconds)
{
    const long magnitude = std::labs(seconds);
    std::string minutes = std::to_string(magnitude / 60);
    if (seconds < 0)
        minutes.insert(minutes.begin(), '-');
    // Example: -75 gives "  -1:15". The sign is part of the padded minutes field.
    return FormatString("%4s:%02ld", minutes.c_str(), magnitude % 60);
}

std::string PackTimeText(double seconds, bool asSeconds)
{
    const long s = WholeSeconds(seconds);
    if (asSeconds)
        return FormatString("  %c%ld", s < 0 ? '-' : ' ', std::labs(s));
    return MinutesText(s);
}

std::string PackTimeLabel(bool asSeconds)
{
    // Always exactly twelve characters.
    return FormatString("%-12.12s", asSeconds ? "t [sec]" : "t [min]");
}

std::array<std::string, PackInfoRows> PackInfoTexts(const TAkkuDataClw& row, bool timeAsSeconds)
{
    std::array<std::string, PackInfoRows> t;
    const double* v = row.v;
    // A value the record does not hold never reads as a number: the marker
    // scaled (-2147483.647) would show cut to its right end by the field,
    // as a real 7483.647 V.
    auto shown = [v](int column, const std::string& text) { return HasValue(v[column]) ? text : std::string("---"); };
    auto milli = [v, &shown](const char* format, int column) { return shown(column, Milli(format, v[column])); };
    // No status character (a line that ends before it) shows nothing, not
    // the NUL as a character.
    t[0] = row.status ? FormatString("%c", row.status) : std::string();
    t[1] = shown(TAkkuDataClw::Time, PackTimeText(v[TAkkuDataClw::Time], timeAsSeconds));
    t[2] = milli("%.3lf", TAkkuDataClw::Voltage);
    t[3] = milli("%.3lf", TAkkuDataClw::Current);
    t[4] = shown(TAkkuDataClw::Capacity, FormatString("%.0lf", v[TAkkuDataClw::Capacity]));
    t[5] = milli("%.2lf", TAkkuDataClw::Energy);
    const double temperature = v[TAkkuDataClw::Temperature];
    // The temperature has its own threshold and shows two dashes where the other missing values
    // show three.
    t[6] = temperature >= -273.0 ? FormatString("%.0lf", temperature) : std::string("--");
    t[7] = milli("%.3lf", TAkkuDataClw::AverageVoltage);
    t[8] = milli("%.2lf", TAkkuDataClw::Slope);
    t[9] = milli("%.3lf", TAkkuDataClw::Voltage12);
    t[10] = milli("%.3lf", TAkkuDataClw::AverageVoltage12);
    for (int k = 0; k < 14; ++k)
        t[11 + k] = milli("%.3lf", TAkkuDataClw::Cell1 + k);
    return t;
}

std::string CursorValueText(const TAkkuInfo::Entry& e, bool timeAsSeconds)
{
    if (!HasValue(e.value))
        return "---";
    const double d = e.divisor;
    // A divisor of 60 marks a time. Example: 90 in minutes mode gives "   1:30".
    if (d == 60.0) {
        const long s = WholeSeconds(e.value);
        const char sign = s < 0 ? '-' : ' ';
        const long magnitude = std::labs(s);
        if (timeAsSeconds)
            return FormatString("  %c%ld", sign, magnitude);
        return FormatString("  %c%ld:%02u", sign, magnitude / 60, unsigned(magnitude % 60));
    }
    // A table without a divisor shows the raw value.
    const double x = d == 0.0 ? e.value : e.value / d;
    if (d == 1.0)
        return FormatString(" %8.0lf", x);
    // Fewer decimals as the value grows. Example: 123.456 is neither below 100 nor at least 1000,
    // so it shows as "  123.5".
    if (x < 10.0)
        return FormatString("  %4.3f", double(RoundTo(x, 3)));
    if (x < 100.0)
        return FormatString("  %4.2f", double(RoundTo(x, 2)));
    if (x >= 1000.0)
        return FormatString("  %4.0f", double(RoundTo(x, 0)));
    return FormatString("  %4.1f", double(RoundTo(x, 1)));
}

std::string CursorLabelText(const TAkkuInfo::Entry& e, bool timeAsSeconds)
{
    // The label field need not end in a NUL, so its length is bounded by the field's size.
    const std::string label(e.label, strnlen(e.label, sizeof e.label));
    const bool minutes = label == "t [min]";
    return FormatString("%-12.12s", timeAsSeconds && minutes ? "t [sec]" : label.c_str());
}

std::array<std::string, 22> CellInfoTexts(const CAkkuDataCellInfoData& cells)
{
    std::array<std::string, 22> t;
    t[0] = HasValue(cells.time) ? MinutesText(WholeSeconds(cells.time)) : std::string("---");
    const double* groups[3] = {cells.cell, cells.average, cells.energy};
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 7; ++k) {
            const double value = groups[g][k];
            // Slot 1+7g+k holds group g's value k, so the first energy value is slot 15. With six
            // cells or fewer, every slot shows "---".
            t[1 + 7 * g + k] =
                cells.count > 6 && HasValue(value) ? FormatString("%.03lf", value * 0.001) : std::string("---");
        }
    return t;
}

bool StaticTextDiffers(const std::string& shown, const std::string& text)
{
    // Compares `text` with at most the first eight characters of `shown`.
    return shown.substr(0, 8) != text;
}

} // namespace legacy
