/*
 * Builds the text lines a simulated charger writes and a sample series to feed them. DataLine
 * formats one sample, and BalancerLines splits a 14-cell sample into two DataLines, padding the
 * first. HeaderLine pads and cuts its line to a fixed width. ChargeRun produces the samples a
 * caller formats one by one. None of the functions keep state between calls.
 */
#include "SimCharger.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace kvsim {

std::string StatusLine(int output, const char* word)
{
    return "(A" + std::to_string(output) + ") Akku_" + word + "\r\n";
}

std::string HeaderLine(int output, const std::string& date, const std::string& time, const std::string& text)
{
    // Column 2: 8-character date, column 14: time, then the pack name.
    std::string line = "* " + date;
    // "* " and an 8-character date fill 10 characters, and spaces bring the time to index 14; a
    // date longer than 12 characters is cut here.
    line.resize(14, ' ');
    line += time + "  Pack " + std::to_string(output) + "  " + text;
    // The line is kept from 35 to 68 characters, trailing CR LF not counted: short ones get
    // spaces, long pack texts are cut.
    if (line.size() < 35)
        line.resize(35, ' ');
    if (line.size() > 68)
        line.resize(68);
    return line + "\r\n";
}

std::string CellCountLine(int output, int count)
{
    return "*" + std::to_string(output) + "Z" + std::to_string(count) + "\r\n";
}

std::string DataLine(const ChargerSample& s)
{
    // Example: output 1, ticks 42, 11100 mV, 1500 mA, 'C', 25 degrees, internal gives
    // "1:00042:11100:+1500 C025i", 25 characters. Values wider than their fields push the cells
    // right.
    char head[64];
    // Fixed widths keep the cell list at column 25.
    std::snprintf(head, sizeof head, "%1d:%05d:%05d:%+05d %c%03d%c", s.output, s.ticks, s.millivolts, s.milliamps,
                  s.mode, s.temperature, s.internalSensor ? 'i' : ' ');
    std::string line = head;
    if (!s.cells.empty()) {
        auto put = [&line](int v) { line += std::to_string(v) + ";"; };
        for (size_t i = 0; i < s.cells.size() && i < 7; ++i)
            put(s.cells[i]);
        // With exactly 7 cells the eighth value is voltage12; any other count lists every cell
        // from the eighth on.
        if (s.cells.size() == 7) {
            put(s.voltage12);
        } else {
            for (size_t i = 7; i < s.cells.size(); ++i)
                put(s.cells[i]);
        }
    }
    return line + "\r\n";
}

std::string BalancerLines(const ChargerSample& s)
{
    // Split point is min(7, size); with 7 or fewer cells the second line carries no cells.
    const auto half = s.cells.begin() + std::ptrdiff_t(std::min<std::size_t>(7, s.cells.size()));
    ChargerSample first = s;
    first.output = 1;
    first.cells.assign(s.cells.begin(), half);
    ChargerSample second = s;
    second.output = 2;
    second.cells.assign(half, s.cells.end());
    // The receiver finds the second line at column 73 of the pair.
    std::string one = DataLine(first);
    // Drops the CR LF before padding; a first line longer than 73 is cut to 73.
    one.resize(one.size() - 2);
    one.resize(73, ' ');
    return one + "\r\n" + DataLine(second);
}

std::string BalancerBanner(int cells)
{
    char model[32];
    // %02d zero-pads, so 8 cells give "Terrune 08".
    std::snprintf(model, sizeof model, "Terrune %02d", cells);
    return std::string("* HHHHHHHHHH\r\n* Korvath Elektronik GmbH\r\n* ") + model + "\r\n";
}

std::string ChargerIdentification(const std::string& type, const std::string& version)
{
    return "* zelmarkion " + type + "\r\n* Softwareversion = " + version
           + "\r\n* Displayhardware = 1\r\n* Displaysoftware = 3\r\n";
}

std::vector<ChargerSample> ChargeRun(int output, int count, int cells, int firstTick)
{
    std::vector<ChargerSample> run;
    for (int i = 0; i < count; ++i) {
        ChargerSample s;
        s.output = output;
        s.ticks = firstTick + i;
        // Each output gets its own current, e.g. output 2 draws 1520 mA.
        s.milliamps = 1500 + 10 * output;
        s.temperature = 24 + (i % 3);
        for (int c = 0; c < cells; ++c)
            s.cells.push_back(3700 + (i % 50) + c);
        int sum = 0;
        for (int v : s.cells)
            sum += v;
        // Without cells the pack voltage is 11100 mV plus the sample index.
        s.millivolts = cells ? sum : 11100 + i;
        s.voltage12 = s.millivolts;
        run.push_back(s);
    }
    return run;
}

} // namespace kvsim
