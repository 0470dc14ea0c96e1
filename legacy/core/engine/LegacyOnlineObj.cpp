/*
 * Turns one received line into a record. For data lines, ParseDataLine scans pack, time, voltage,
 * current, status and temperature, plus the cell voltages for pack 1. It fills the row, the value
 * block and the cell info from that single parse. Other kinds keep only their text, with every
 * value cleared. WriteCsvRow writes a record only while the static CsvMode is on.
 */
#include "LegacyOnlineObj.h"

#include "FieldScan.h"
#include "TextExport.h"

#include <cstdlib>
#include <cstring>

namespace legacy {

bool TOnlineObj::CsvMode = false;

namespace {

// Copies at most maxChars characters and always terminates, so dst needs maxChars+1 bytes; a null
// src gives an empty string.
void CopyText(char* dst, const char* src, std::size_t maxChars)
{
    std::size_t n = 0;
    if (src)
        while (n < maxChars && src[n])
            ++n;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

TOnlineObj::TOnlineObj()
{
    m_text[0] = 0;
    Clear();
}

TOnlineObj::TOnlineObj(const char* text, int kind)
{
    m_row.Clear();
    m_cellInfo.Clear();
    CopyText(m_text, text, TextLength);
    if (kind == KindData) {
        m_kind = KindData;
        ParseDataLine();
        return;
    }
    Clear();
    m_kind = kind == 1 || kind == 2 ? KindPlain : kind == KindText ? KindText : KindOther;
}

void TOnlineObj::Clear()
{
    std::memset(&m_parse, 0, sizeof m_parse);
    std::memset(m_values, 0, sizeof m_values);
    m_row.Clear();
    m_cellInfo.Clear();
}

void TOnlineObj::SetText(const char* text)
{
    CopyText(m_text, text, TextLength);
}

void TOnlineObj::GetValues(int32_t* out76) const
{
    std::memcpy(out76, m_values, sizeof m_values);
}

void TOnlineObj::ParseDataLine()
{
    ParseBlock& p = m_parse;
    const int length = int(std::strlen(m_text));
    // The length decides how many cells to look for: up to 28 characters none, up to 76 seven, and
    // fourteen for anything longer, such as a joined pair. A 60-character line gets 7.
    p.cellCount = length <= 28 ? 0 : length <= 76 ? 7 : 14;
    CopyText(p.line, m_text, ParseLength);
    const std::string_view line(p.line);

    // Every field starts without a value, so a line that does not scan fully
    // keeps the marker where it ends.
    p.pack = p.time = p.voltage = p.current = p.temperature = NoValue;
    char signChar = 0;
    p.second = 0;
    const int n = ScanFields(line, "%l1d:%ld:%ld:%ld%c%c%ld", p.pack, p.time, p.voltage, p.current, signChar,
                             p.second, p.temperature);
    // The temperature is kept only when all seven fields scanned and it is at most 200; otherwise
    // it is marked as having no value.
    if ((n != 6 && n != 7) || p.temperature > 200)
        p.temperature = NoValue;
    p.sign = signChar == '-' ? -1 : 1;
    for (int32_t& c : p.cells)
        c = NoValue;
    p.voltage12 = NoValue;
    for (int32_t& c : p.secondCells)
        c = NoValue;

    const char* cellFormat = "%ld;%ld;%ld;%ld;%ld;%ld;%ld;%ld;";
    // Only pack-1 lines carry cells, as eight semicolon-ended values from character 25, the eighth
    // being the 12-bit voltage. A partial scan clears all eight.
    if (p.cellCount >= 7 && p.pack == 1) {
        const int got = line.size() > 25 ? ScanFields(line.substr(25), cellFormat, p.cells[0], p.cells[1], p.cells[2],
                                                      p.cells[3], p.cells[4], p.cells[5], p.cells[6], p.voltage12)
                                         : 0;
        // For example, with a voltage of 12000 and an eighth value of 3900, the two differ by
        // 8100, so 3900 becomes cell 8 and the count becomes 8.
        if (got != 8) {
            for (int32_t& c : p.cells)
                c = NoValue;
            p.voltage12 = NoValue;
        } else if (p.cellCount == 7 && p.voltage12 != 0
                   && std::llabs(int64_t(p.voltage12) - int64_t(p.voltage)) > 1000) {
            // The eighth value is an eighth cell, not the 12-bit voltage.
            p.cells[7] = p.voltage12;
            p.voltage12 = NoValue;
            p.cellCount = 8;
        }
        // A joined pair: the second line's cells start at 98. A shorter line
        // has nothing there.
        int32_t second = 0;
        // The field at 73 must read 2, the second line's pack number, before the cells at 98 are
        // taken; a partial scan clears only cells 8 to 14 and the 12-bit voltage.
        if (p.cellCount == 14 && line.size() > 98 && ScanFields(line.substr(73), "%ld", second) == 1 && second == 2) {
            const int more = ScanFields(line.substr(98), cellFormat, p.cells[7], p.cells[8], p.cells[9], p.cells[10],
                                        p.cells[11], p.cells[12], p.cells[13], p.voltage12);
            if (more != 8) {
                for (int k = 7; k < 14; ++k)
                    p.cells[k] = NoValue;
                p.voltage12 = NoValue;
            }
        }
    }

    m_row.Clear();
    m_row.pack = p.pack;
    m_row.status = p.second;
    m_row.v[TAkkuDataClw::Time] = p.time;
    m_row.v[TAkkuDataClw::Voltage] = p.voltage;
    m_row.v[TAkkuDataClw::Current] = p.current;
    m_row.v[TAkkuDataClw::Temperature] = p.temperature;
    // The line holds no capacity, energy, averages or slope, so these start at zero.
    m_row.v[TAkkuDataClw::Capacity] = 0;
    m_row.v[TAkkuDataClw::Energy] = 0;
    m_row.v[TAkkuDataClw::AverageVoltage] = 0;
    m_row.v[TAkkuDataClw::Slope] = 0;
    m_row.v[TAkkuDataClw::Voltage12] = p.voltage12;
    std::memset(m_values, 0, sizeof m_values);
    m_values[Rec::Time] = p.time;
    m_values[Rec::Voltage] = p.voltage;
    m_values[Rec::Current] = p.current;
    m_values[Rec::Temperature] = p.temperature;
    m_values[Rec::Voltage12] = p.voltage12;
    m_cellInfo.time = p.time;

    // With cells, the row and the value block fill all 14 slots, where slots beyond the scanned
    // count keep the no-value marker, while the cell info takes only the first seven.
    if (p.cellCount >= 7) {
        m_row.cellCount = p.cellCount;
        m_cellInfo.count = p.cellCount;
        for (int k = 0; k < 14; ++k) {
            m_row.v[TAkkuDataClw::Cell1 + k] = p.cells[k];
            m_values[Rec::CellSlot(k)] = p.cells[k];
        }
        for (int k = 0; k < 7; ++k) {
            m_cellInfo.cell[k] = p.cells[k];
            m_cellInfo.energy[k] = 0;
        }
    } else {
        for (int k = 0; k < 14; ++k) {
            m_values[Rec::CellSlot(k)] = NoValue;
            m_row.v[TAkkuDataClw::Cell1 + k] = NoValueD;
        }
        for (int k = 0; k < 7; ++k)
            m_cellInfo.cell[k] = NoValueD;
        m_row.v[TAkkuDataClw::Voltage12] = NoValueD;
        m_row.v[TAkkuDataClw::AverageVoltage12] = NoValueD;
    }
}

void TOnlineObj::WriteCsvRow(std::string& out) const
{
    if (!CsvMode)
        return;
    if (m_kind == KindData) {
        CPackTextWriter::AppendWholeField(out, m_values[Rec::Time]);
        CPackTextWriter::AppendMilliField(out, m_values[Rec::Voltage]);
        CPackTextWriter::AppendMilliField(out, m_values[Rec::Current]);
        const int32_t t = m_values[Rec::Temperature];
        // Any temperature below -273 is written as 0.
        CPackTextWriter::AppendWholeField(out, t < -273 ? 0 : t);
        const int cells = m_parse.cellCount < 14 ? m_parse.cellCount : 14;
        for (int k = 0; k < cells; ++k)
            CPackTextWriter::AppendMilliField(out, m_values[Rec::CellSlot(k)]);
        if (m_parse.cellCount == 14)
            CPackTextWriter::AppendMilliField(out, m_values[Rec::Voltage12]);
        out += "\r\n";
    } else if (m_kind == KindText) {
        // A text record, the header, opens an export section followed by the column titles.
        out += "***** ozb export *****\r\n\r\n***** ozb end *****\r\n";
        out += "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";\r\n";
    }
}

} // namespace legacy
