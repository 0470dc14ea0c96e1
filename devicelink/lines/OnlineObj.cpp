/*
 * Turns one received device line into the values of a pack record. The constructor keeps a bounded
 * copy of the line, derives a first cell-slot guess from its length and calls Parse, which picks
 * one of three parsers from the copied output mode and the line's second character. Each parser
 * fills the OnlineLineRecord; most paths then call ApplyValueWindows, which bounds the values,
 * sets the cell slots from the cell count and may call RepeatPrevious to copy the previous line's
 * values. FillFromRecord finally spreads the record into the value block, the data row and the
 * cell info. SHORT records share the global ShortRecordClock from one line to the next.
 */
#include "OnlineObj.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "FieldScan.h"
#include "PackGlobals.h"
#include "ProgramVariant.h"

// Advanced by ParseControllerShort by one time base per record, plus the time base times the count
// of suppressed lines.
double ShortRecordClock = 0.0;

namespace {

using fieldscan::ClampToInt32;
using fieldscan::RoundHalfUpToInt32;
using fieldscan::TruncToInt32;

// Marks an int field without a value; Parse preset fields keep it when no parser writes them, and
// Window leaves it unchanged.
constexpr int32_t kNone = NoValueMarker;

// Controller ASCII record; the cell part is used when the controller reports cells.
constexpr const char* kAsciiFormat = "%lf:%ld:%ld:%ld:%ld:%ld:%ld:%ld:%ld;";
// Nine value fields and then fourteen cell fields; because the scan stops at the first mismatch, a
// record with fewer cells only gives a lower field count, which ParseControllerAscii checks.
constexpr const char* kAsciiCellsFormat =
    "%lf:%ld:%ld:%ld:%ld:%ld:%ld:%ld:%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;";
// SHORT record: eight value fields, then one byte per cell. Without cells the record
// format has two more byte fields, which a valid record does not carry.
constexpr const char* kShortNoCellsFormat = "%02X%02X%02X%04X%04X%04X%02X%02X%02X%02X";
// Each conversion is four format characters, so cutting this text to 32 + 4 x n characters keeps
// the eight value fields and exactly n cell bytes (seven cells: 60 characters, 15 fields).
constexpr const char* kShortCellsFormat = "%02X%02X%02X%04X%04X%04X%02X%02X"
                                          "%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X";
// Eight conversions of four format characters each.
constexpr std::size_t kShortValueFormatLength = 32; // the eight value fields
// The output is read as one digit, so a text starting "12:" stops after one field; the %c fields
// take the character after the current, the mode character and the flag.
constexpr const char* kChargerFormat = "%l1d:%ld:%ld:%ld%c%c%ld%c";
constexpr const char* kCells8Format = "%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;";
constexpr const char* kCells14Format = "%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;";

// The second line of a joined balancer text repeats this layout 73 columns further on: its output
// at 73 and its cells at 98 (73 + 25).
constexpr int kCellColumn = 25;
constexpr int kPairOutputColumn = 73;
constexpr int kPairCellColumn = 98;

// Byte 255 maps to 7946 mV; byte 128 gives 128 x 31.16 = 3988.6, rounded to 3989.
constexpr double kCellByteScale = 7946.0 / 255.0;
constexpr int32_t kCellByteMax = 7946;

// The text from a column on; empty when the text is shorter.
std::string_view FromColumn(std::string_view text, int column)
{
    // A column equal to the length also gives an empty view.
    return static_cast<std::size_t>(column) < text.size() ? text.substr(static_cast<std::size_t>(column))
                                                          : std::string_view();
}

void StoreTime(int32_t* block, double seconds)
{
    // The double's bytes are copied into consecutive int32 slots from TimeSec on; memcpy avoids
    // reading the double through an int pointer.
    std::memcpy(&block[PackRecord::TimeSec], &seconds, sizeof seconds);
}

double AsDouble(int32_t v)
{
    return static_cast<double>(v);
}

// Below the window: no value; above: the top of the window.
// Only the marker itself means "no value": the lowest integer, which a
// bounded field can produce, lies below the window like any other value.
void Window(int32_t& v, int32_t low, int32_t high)
{
    // With the window -50 to 200, a temperature of 250 becomes 200 and -60 becomes no value.
    if (v == kNone)
        return;
    if (v < low)
        v = kNone;
    else if (v > high)
        v = high;
}

int CellCountOf(const CCellcount& c)
{
    const int32_t v = c.GetIntValue();
    // Bounded to the 14 cell places the record holds: a count of 20 gives 14, a negative count 0.
    return v < 0 ? 0 : (v > 14 ? 14 : v);
}

} // namespace

void OnlineLineRecord::Clear()
{
    // Zeroes every field at once, which also leaves the text empty.
    std::memset(this, 0, sizeof *this);
}

COnlineObj::COnlineObj()
{
    // Reset also sets the copied cell count, output mode and current base to their empty values.
    Reset();
    m_lineText[0] = '\0';
    m_normalised[0] = '\0';
}

COnlineObj::COnlineObj(const char* line, const CCellcount& cellcount, const CTimebase* timebase,
                       const CVantorOutput& outputMode, const CCurrentbase& currentbase,
                       CSuppressedLines* suppressed, const COnlineObj& last)
    : m_cellcount(cellcount), m_timebase(timebase), m_outputMode(outputMode), m_currentbase(currentbase),
      m_suppressed(suppressed)
{
    // Taken before this line's record is cleared, so RepeatPrevious can fall back on it.
    m_previous = last.m_line;
    m_line.Clear();
    std::memset(m_values, 0, sizeof m_values);
    m_normalised[0] = '\0';

    // strnlen bounds the copy to 172 characters, so a longer or unterminated line is cut there; a
    // null line reads as empty.
    const std::size_t len = line ? strnlen(line, LineTextLength) : 0;
    std::memcpy(m_lineText, line ? line : "", len);
    m_lineText[len] = '\0';

    // The parser reads at most the first 152 characters; the cell places follow from the
    // length of the whole line.
    const std::size_t recordLen = len < static_cast<std::size_t>(OnlineLineRecord::TextLength)
                                      ? len
                                      : static_cast<std::size_t>(OnlineLineRecord::TextLength);
    std::memcpy(m_line.text, m_lineText, recordLen);
    m_line.text[recordLen] = '\0';
    // A first guess from the full length (up to 172): a 60-character line gives 7 slots;
    // ApplyValueWindows later replaces it from the cell count on the paths that reach it.
    m_line.cellSlots = len <= 28 ? 0 : (len <= 76 ? 7 : 14);

    m_parsed = Parse(m_line);
    FillFromRecord();
}

void COnlineObj::FillFromRecord()
{
    // Only the constructor fills: the row and the cell data are still as their own
    // constructors (or a failed parse) reset them, so they need no second reset.
    if (m_timebase) {
        // Without a time base the row and the cell info keep the time base their own constructors
        // gave them.
        m_row.SetTimebase(*m_timebase);
        m_cellInfo.timebase = *m_timebase;
    }
    const OnlineLineRecord& r = m_line;
    m_values[PackRecord::Ticks] = r.ticks;
    m_values[PackRecord::Voltage] = r.voltage;
    m_values[PackRecord::Current] = r.current;
    m_values[PackRecord::Temperature] = r.temperature;
    m_values[PackRecord::Voltage12] = r.eighth;
    m_values[PackRecord::Reserved] = 0;
    StoreTime(m_values, r.time);
    // The six controller values lie in the same order in the value block and in the row, so one
    // offset k serves both.
    const int32_t ctrl[6] = {r.throttle, r.controllerTemp, r.motorSpeed, r.hallSpeed, r.motorTemp, r.batteryTemp};
    for (int k = 0; k < 6; ++k) {
        m_values[PackRecord::Throttle + k] = ctrl[k];
        m_row.col[CAkkuDataClw::ColThrottle + k] = AsDouble(ctrl[k]);
    }
    m_row.col[CAkkuDataClw::ColTicks] = AsDouble(r.ticks);
    m_row.col[CAkkuDataClw::ColU] = AsDouble(r.voltage);
    m_row.col[CAkkuDataClw::ColI] = AsDouble(r.current);
    m_row.col[CAkkuDataClw::ColT] = AsDouble(r.temperature);
    m_row.col[CAkkuDataClw::ColU12] = AsDouble(r.eighth);
    m_row.col[CAkkuDataClw::ColTimeSec] = r.time;
    m_row.status = r.mode;
    m_row.flag = r.flag;
    m_row.output = r.output;
    m_cellInfo.t = AsDouble(r.ticks);
    m_cellInfo.timeSec = r.time;

    // Covers 7, 8 and 14 slots: all 14 cell places are copied, but the cell info takes only the
    // first seven, with their integrals started at zero.
    if (r.cellSlots >= 7) {
        for (int k = 0; k < 14; ++k) {
            m_values[PackRecord::CellIndex(k)] = r.cells[k];
            m_row.col[CAkkuDataClw::ColCell1 + k] = AsDouble(r.cells[k]);
        }
        m_row.cellSlots = r.cellSlots;
        m_cellInfo.cellSlots = r.cellSlots;
        for (int k = 0; k < 7; ++k) {
            m_cellInfo.value[k] = AsDouble(r.cells[k]);
            m_cellInfo.integral[k] = 0.0;
        }
    } else {
        // Without cells the row's U12 and its average are also marked empty, while the value block
        // keeps the eighth value in Voltage12.
        for (int k = 0; k < 14; ++k) {
            m_values[PackRecord::CellIndex(k)] = kNone;
            m_row.col[CAkkuDataClw::ColCell1 + k] = NoValueMarkerD;
        }
        for (int k = 0; k < 7; ++k)
            m_cellInfo.value[k] = NoValueMarkerD;
        m_row.col[CAkkuDataClw::ColU12] = NoValueMarkerD;
        m_row.col[CAkkuDataClw::ColU12avg] = NoValueMarkerD;
    }
}

void COnlineObj::Reset()
{
    // Clears the settings copies as well, so a later Parse on this object no longer sees the cell
    // count, output mode or current base it was built with.
    m_line.Clear();
    m_previous.Clear();
    std::memset(m_values, 0, sizeof m_values);
    m_row.Reset();
    m_cellInfo.Reset();
    m_cellcount.SetIntValue(0);
    m_outputMode.SetIntValue(CVantorOutput::None);
    m_currentbase.SetIntValue(0);
}

int COnlineObj::Parse(OnlineLineRecord& r)
{
    // Every field a parser may leave unread starts as 0, ' ' or the no-value marker, so a short
    // line never keeps values from an earlier parse.
    r.output = r.ticks = r.voltage = r.current = 0;
    r.temperature = kNone;
    r.mode = ' ';
    r.flag = 0;
    for (int32_t& c : r.cells)
        c = kNone;
    r.eighth = kNone;
    for (int32_t& c : r.secondCells)
        c = kNone;
    r.throttle = r.controllerTemp = r.motorSpeed = r.hallSpeed = r.motorTemp = r.batteryTemp = kNone;
    r.time = NoValueMarkerD;

    int result = 0;
    // In ASCII mode a line whose second character is ':' is not taken as an ASCII record but goes
    // on to the SHORT check and otherwise to the charger parser.
    if (m_outputMode.IsAscii() && r.text[1] != ':')
        result = ParseControllerAscii(r);
    else if (m_outputMode.IsShort())
        result = ParseControllerShort(r);
    else
        result = ParseChargerLine(r);
    // A failed parse clears the record passed in, the previous record and the settings copies
    // through Reset.
    if (!result)
        Reset();
    return result;
}

int COnlineObj::ParseControllerAscii(OnlineLineRecord& r)
{
    const int cellCount = CellCountOf(m_cellcount);
    int32_t* c = r.cells;
    const int fields =
        ScanFields(r.text, cellCount == 0 ? kAsciiFormat : kAsciiCellsFormat, r.time, r.throttle, r.current,
                   r.controllerTemp, r.voltage, r.motorSpeed, r.hallSpeed, r.motorTemp, r.batteryTemp, c[0], c[1],
                   c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13]);
    // Seven or eight fields are accepted without the last temperatures; from nine on the count
    // must match the cells exactly: with 7 cells 16 fields are needed, so 12 or 23 are rejected.
    if (fields < 7)
        return 0;
    if (fields >= 9 && fields != 9 + cellCount)
        return 0;
    r.output = 1;
    const double tb = TimebaseSeconds();
    // Without a time base the tick count means nothing; it stays 0 instead of a
    // division by zero.
    r.ticks = tb > 0.0 ? RoundHalfUpToInt32(r.time / tb) : 0;
    // ASCII records carry no separate temperature; the controller temperature stands in for it.
    r.temperature = r.controllerTemp;
    ApplyValueWindows(r);
    return 1;
}

int COnlineObj::ParseControllerShort(OnlineLineRecord& r)
{
    const int cellCount = CellCountOf(m_cellcount);
    // Fourteen cells send only 13 bytes; the fourteenth cell is derived from the pack voltage
    // below.
    const int cellBytes = cellCount == 14 ? 13 : cellCount;
    const std::string_view format =
        cellCount == 0 ? std::string_view(kShortNoCellsFormat)
                       : std::string_view(kShortCellsFormat, kShortValueFormatLength + 4 * static_cast<std::size_t>(cellBytes));
    // Eight value fields and at most 13 cell bytes; zeroed so unread places hold 0.
    uint32_t x[21] = {};
    const int fields = ScanFields(r.text, format, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10],
                                  x[11], x[12], x[13], x[14], x[15], x[16], x[17], x[18], x[19], x[20]);
    // The count must equal the format's field count; with no cells a record carrying the format's
    // two extra bytes gives 10 fields and is rejected.
    if (fields < 8 || fields != 8 + cellBytes)
        return 0;

    r.output = 1;
    const double tb = TimebaseSeconds();
    // Lines reported as suppressed move the clock on by their count of time bases; the reset keeps
    // them from being counted again.
    if (m_suppressed && m_suppressed->IsActive()) {
        ShortRecordClock += m_suppressed->GetIntValue() * tb;
        m_suppressed->Reset();
    }
    // The record gets the clock before it advances, so the first record after the clock is set to
    // 0.0 has time 0.0.
    r.time = ShortRecordClock;
    ShortRecordClock += tb;
    // The clock is built by repeated addition (0.1 + 0.1 + ... gives 0.5999... for the
    // seventh record), so the tick is rounded to the nearest, not truncated.
    r.ticks = tb > 0.0 ? RoundHalfUpToInt32(r.time / tb) : 0;

    // Byte 128 gives 128 x 1020 / 255 = 512.
    r.throttle = TruncToInt32(x[0] * 1020 / 255.0);
    // Multiplied in 64 bits, then clamped, so a large current base cannot wrap the 32-bit field.
    r.current = ClampToInt32(static_cast<long long>(x[1]) * m_currentbase.GetIntValue());
    // Temperatures are sent with an offset of 50: byte 75 is 25 degrees.
    r.controllerTemp = static_cast<int32_t>(x[2]) - 50;
    r.temperature = r.controllerTemp;
    // 12-bit reading: 4095 maps to 63800 mV; 2048 gives 31907.8, truncated to 31907.
    r.voltage = TruncToInt32(x[3] * 63800 / 4095.0);
    // The speeds are inverse to the sent values: 1000 gives 119994 rpm for the motor and 15000 for
    // the hall speed; 0 is no value rather than a division by zero.
    r.motorSpeed = x[4] < 1 ? kNone : TruncToInt32(119994585.0 / x[4]);
    r.hallSpeed = x[5] < 1 ? kNone : TruncToInt32(15000961.5 / x[5]);
    r.motorTemp = static_cast<int32_t>(x[6]) - 50;
    r.batteryTemp = static_cast<int32_t>(x[7]) - 50;

    double byteSum = 0.0;
    for (int i = 0; i < cellCount; ++i) {
        double mv = 0.0;
        if (i < 13) {
            mv = x[8 + i] * kCellByteScale;
            byteSum += x[8 + i];
        } else {
            // The pack voltage less the voltage of the 13 sent cells.
            mv = r.voltage - byteSum * kCellByteScale; // cell 14 has no byte of its own
        }
        // The sent bytes stay within 0 to 7946 mV after scaling, so only the derived fourteenth
        // cell can fall below 0 (no value) or above 7946 (capped).
        int32_t cell = RoundHalfUpToInt32(mv);
        if (cell < 0)
            cell = kNone;
        else if (cell > kCellByteMax)
            cell = kCellByteMax;
        r.cells[i] = cell;
    }
    ApplyValueWindows(r);
    return 1;
}

int COnlineObj::ParseChargerLine(OnlineLineRecord& r)
{
    char behindCurrent = 0;
    char mode = ' ';
    char flag = 0;
    const std::string_view text(r.text); // measured once for every scan below
    // Fields in order: output, ticks, voltage, current, the character after the current, the mode,
    // the temperature and the flag.
    const int fields = ScanFields(text, kChargerFormat, r.output, r.ticks, r.voltage, r.current, behindCurrent, mode,
                                  r.temperature, flag);
    if (fields < 4 || fields > 8)
        return 0;
    // The mode counts only when its field was read, and the temperature only when it was read and
    // is at most 200.
    if (fields >= 6)
        r.mode = mode;
    if (fields < 6 || r.temperature > 200)
        r.temperature = kNone;
    r.flag = flag == 'i' ? 'i' : 0;

    const bool tessarin = kv::CurrentProgram().IsTessarin();
    // Tessarin lines carry cells on outputs 1 and 2 only; others on outputs 1 to 3.
    const int lastCellOutput = tessarin ? 2 : 3;
    // These lines return at once, without the value windows or the repeat check.
    if (r.cellSlots < 7 || r.output < 1 || r.output > lastCellOutput)
        return 1;

    // Cells 1 to 7, the eighth value, cells 9 to 14.
    int32_t* c = r.cells;
    const std::string_view cellText = FromColumn(text, kCellColumn);
    // Seven slots read seven cells and the eighth value; fourteen slots read cells 9 to 14 into
    // places 8 to 13, leaving place 7 for the eighth value decided below.
    int k = r.cellSlots == 7
                ? ScanFields(cellText, kCells8Format, c[0], c[1], c[2], c[3], c[4], c[5], c[6], r.eighth)
                : ScanFields(cellText, kCells14Format, c[0], c[1], c[2], c[3], c[4], c[5], c[6], r.eighth, c[8], c[9],
                             c[10], c[11], c[12], c[13]);
    // An empty cell text gives -1, counted here as no cells read.
    if (k < 0)
        k = 0;

    if (AdminMode && !tessarin && k >= 1 && k <= 7)
        return 1;
    if (k == 7)
        return 1;
    if (tessarin && r.output != 1)
        return 1; // an output-2 line keeps its values as read, the eighth as U12

    if (k == 8) {
        // The eighth value is taken as cell 8 only when it is far from the pack voltage: 3900
        // against 27300 mV is a cell, 27250 against 27300 stays U12.
        if (r.cellSlots == 7 && r.eighth != 0 && std::llabs(static_cast<long long>(r.eighth) - r.voltage) > 1000) {
            c[7] = r.eighth;
            r.cellSlots = 8;
            r.eighth = kNone;
        }
    } else if (k >= 12 && k <= 14) {
        // Twelve to fourteen values keep the eighth as cell 8 and return without the value
        // windows.
        c[7] = r.eighth;
        r.eighth = kNone;
        return 1;
    } else {
        int32_t pairOutput = 0;
        // A joined balancer text is recognised by an output-1 first line with 14 slots whose
        // second line, at column 73, reads output 2.
        const bool pair = r.output == 1 && r.cellSlots == 14 &&
                          ScanFields(FromColumn(text, kPairOutputColumn), "%d", pairOutput) == 1 && pairOutput == 2;
        if (pair) {
            int32_t* s = r.secondCells;
            // The second line's seven cells become cells 8 to 14, and its eighth value replaces
            // the first line's.
            if (ScanFields(FromColumn(text, kPairCellColumn), kCells8Format, s[0], s[1], s[2], s[3], s[4], s[5], s[6],
                           r.eighth) == 8) {
                for (int i = 0; i < 7; ++i)
                    c[7 + i] = s[i];
            } else {
                // Cells 8 to 14 go with the second line: the ninth value read from
                // column 25 is the second line's output digit, not a cell.
                for (int32_t& v : r.secondCells)
                    v = kNone;
                for (int i = 7; i < 14; ++i)
                    c[i] = kNone;
                r.eighth = kNone;
            }
        } else {
            // Neither a known count nor a joined text: no cell of this line is kept.
            for (int32_t& v : r.cells)
                v = kNone;
            r.eighth = kNone;
        }
    }

    if (r.output != 1)
        return 1;
    // Without ASCII mode or a valid time base the line returns without the value windows.
    if (!m_outputMode.IsAscii() && !(m_timebase && m_timebase->IsValid()))
        return 1;

    // An output-1 line of a controller in charger form carries controller values in its cells.
    if (k == 8 && r.voltage > 0 && r.current > 0 && behindCurrent == ':' && r.mode == 'E' && r.temperature > 0 &&
        r.flag == 'i') {
        // The cells hold the controller values: cell 2 the throttle, cells 3 and 4 the motor and
        // battery temperatures, cells 1 and 5 the motor and hall speeds in tens of rpm (cell 1 of
        // 350 gives 3500).
        r.throttle = c[1];
        r.controllerTemp = r.temperature;
        r.motorSpeed = ClampToInt32(static_cast<long long>(c[0]) * 10);
        r.hallSpeed = ClampToInt32(static_cast<long long>(c[4]) * 10);
        r.motorTemp = c[2];
        r.batteryTemp = c[3];
    }
    ApplyValueWindows(r);
    return 1;
}

int COnlineObj::ApplyValueWindows(OnlineLineRecord& r)
{
    const int32_t cellCount = m_cellcount.GetIntValue();
    // Replaces any slot count set by the parsers, including the 8 from a charger cell 8: any count
    // above 7 gives 14 slots.
    r.cellSlots = cellCount > 7 ? 14 : (cellCount >= 1 ? 7 : 0);

    // Each value below its window becomes no value and each above is cut to the top, so 230
    // degrees of controller temperature gives 205.
    Window(r.temperature, -50, 200);
    Window(r.throttle, 0, 1020);
    Window(r.motorSpeed, 0, 999999);
    Window(r.hallSpeed, 0, 999999);
    Window(r.controllerTemp, -50, 205);
    Window(r.motorTemp, -50, 205);
    Window(r.batteryTemp, -50, 205);
    for (int32_t& c : r.cells)
        Window(c, 0, 9999);

    RepeatPrevious(r);
    return 1;
}

int COnlineObj::RepeatPrevious(OnlineLineRecord& r)
{
    // A line counts as empty when every controller value is at or below its zero point: throttle,
    // current, voltage and speeds at most 0, temperatures at most -50.
    const bool empty = r.throttle <= 0 && r.current <= 0 && r.voltage <= 0 && r.motorSpeed <= 0 && r.hallSpeed <= 0 &&
                       r.controllerTemp <= -50 && r.motorTemp <= -50 && r.batteryTemp <= -50;
    if (!empty)
        return 0;
    const OnlineLineRecord& p = m_previous;
    // The ticks and the cells stay as this line read them; only the previous values and time are
    // copied, with the throttle forced to 0.
    r.voltage = p.voltage;
    r.current = p.current;
    r.temperature = p.temperature;
    r.flag = p.flag;
    r.time = p.time;
    r.controllerTemp = p.controllerTemp;
    r.motorSpeed = p.motorSpeed;
    r.hallSpeed = p.hallSpeed;
    r.motorTemp = p.motorTemp;
    r.batteryTemp = p.batteryTemp;
    r.throttle = 0;
    m_repeated = 1;
    return 1;
}

const char* COnlineObj::FormatNormalisedLine()
{
    const OnlineLineRecord& r = m_line;
    // A time without a value or below zero prints as 0.00.
    const double time = (HasValue(r.time) && r.time >= 0.0) ? r.time : 0.0;
    const int32_t throttle = r.throttle < 0 ? 0 : r.throttle;
    // Values below their ranges print as the range's edge: -50 for the controller temperature but
    // 205 for the motor and battery temperatures.
    const int32_t ctrlTemp = r.controllerTemp < -50 ? -50 : r.controllerTemp;
    const int32_t motorSpeed = r.motorSpeed < 0 ? 0 : r.motorSpeed;
    const int32_t hallSpeed = r.hallSpeed < 0 ? 0 : r.hallSpeed;
    const int32_t motorTemp = r.motorTemp < -50 ? 205 : r.motorTemp;
    const int32_t batteryTemp = r.batteryTemp < -50 ? 205 : r.batteryTemp;
    // A motor speed of 0 prints as a five-wide 0 and one more 0.
    const char* format = r.motorSpeed > 0 ? "%8.2f:%4ld:%6ld:%3ld:%5ld:%6ld:%5ld:%3ld:%3ld;"
                                          : "%8.2f:%4ld:%6ld:%3ld:%5ld:%5ld0:%5ld:%3ld:%3ld;";
    // The buffer is bounded: a time far beyond any real recording is cut, never overrun.
    int len = FormatFields(m_normalised, sizeof m_normalised, format, time, throttle, r.current, ctrlTemp, r.voltage,
                           motorSpeed, hallSpeed, motorTemp, batteryTemp);
    // Each call returns the length actually written, which stays below its capacity, so len stays
    // inside the buffer and each further call still gets at least one byte; a cell of 3912 adds
    // "3912;".
    if (m_cellcount.IsValid()) {
        const int cellCount = CellCountOf(m_cellcount);
        for (int i = 0; i < cellCount; ++i)
            len += FormatFields(m_normalised + len, sizeof m_normalised - static_cast<std::size_t>(len), "%4d;",
                                r.cells[i]);
    }
    return m_normalised;
}

void COnlineObj::GetValues(int32_t* dest) const
{
    // A null destination is ignored; otherwise the whole block of ValueCount values is copied.
    if (dest)
        std::memcpy(dest, m_values, sizeof m_values);
}

void COnlineObj::CopyRecordFrom(const COnlineObj& other)
{
    // Guards the memcpy calls below against copying a buffer onto itself.
    if (&other == this)
        return;
    std::memcpy(m_lineText, other.m_lineText, sizeof m_lineText);
    std::memcpy(m_normalised, other.m_normalised, sizeof m_normalised);
    std::memcpy(m_values, other.m_values, sizeof m_values);
    m_row = other.m_row;
    m_cellInfo = other.m_cellInfo;
    m_line = other.m_line;
    // This object's previous record becomes the other's current one, not the other's previous.
    m_previous = other.m_line;
}
