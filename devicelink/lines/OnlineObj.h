#pragma once
// One online data line of a charger, balancer or controller, read into the values of a
// pack record. Three line families exist: charger lines ("1:ticks:U:I..." with a cell
// list from column 25; a balancer's two lines joined into one text), controller ASCII
// records ("time:throttle:current:...;cells;") and controller SHORT records (fixed-width
// hexadecimal fields). The controller settings that the parser needs come from the
// comment parsers. Everything works on fixed-size buffers: nothing is allocated per line.

#include <cstdint>

#include "AkkuData.h"
#include "Object.h"
#include "VantorCmt.h"

// Time in seconds of the following SHORT controller record; back to 0.0 when an output
// reports that its pack was taken off.
extern double ShortRecordClock;

// The current line and the fields read from it.
struct OnlineLineRecord {
    static constexpr int TextLength = 152;

    char text[TextLength + 1]; // the first 152 characters of the line, always terminated
    int32_t output;            // 1 to 3 (controller records: 1)
    int32_t ticks;
    int32_t voltage;           // mV
    int32_t current;           // mA
    int32_t temperature;       // degrees C
    char mode;                 // the character before the temperature; ' ' when absent
    char flag;                 // 'i' or 0
    int32_t cells[14];         // mV
    int32_t eighth;            // the eighth charger cell value: U12 unless taken as cell 8
    int32_t secondCells[7];    // cells 8 to 14 from the second line of a joined balancer text
    int32_t cellSlots;         // 0, 7, 8 or 14
    double time;               // seconds
    int32_t throttle;          // 0 to 1020
    int32_t controllerTemp;    // -50 to 205
    int32_t motorSpeed;        // rpm
    int32_t hallSpeed;         // rpm
    int32_t motorTemp;         // -50 to 205
    int32_t batteryTemp;       // -50 to 205

    void Clear();
};

class COnlineObj : public CObject
{
public:
    static constexpr int LineTextLength = 172;
    static constexpr int NormalisedLength = 178;

    COnlineObj();
    // Reads a received line. The cell count, output mode and current base are copied; the
    // time base and the suppressed-lines parser are shared with the engine (either may be
    // null); last is the output's last record, whose line record becomes the previous one.
    COnlineObj(const char* line, const CCellcount& cellcount, const CTimebase* timebase,
               const CVantorOutput& outputMode, const CCurrentbase& currentbase, CSuppressedLines* suppressed,
               const COnlineObj& last);

    int Parse(OnlineLineRecord& record);
    int ApplyValueWindows(OnlineLineRecord& record);
    int RepeatPrevious(OnlineLineRecord& record);
    void Reset();

    // The record as a controller ASCII record (the "SHORT as ASCII" recording form).
    const char* FormatNormalisedLine();
    // 4 x (cell slots + 5): 20, 48, 52 or 76 bytes.
    int GetRecordLength() const { return 4 * (m_line.cellSlots + 5); }

    void GetValues(int32_t* dest) const;
    const int32_t* GetValueBlock() const { return m_values; }
    const CAkkuDataClw& GetRow() const { return m_row; }
    const CAkkuDataCellInfoData& GetCellInfo() const { return m_cellInfo; }
    bool IsParsed() const { return m_parsed != 0; }
    bool IsRepeated() const { return m_repeated != 0; }
    const OnlineLineRecord& GetLineRecord() const { return m_line; }
    const OnlineLineRecord& GetPreviousRecord() const { return m_previous; }
    const char* GetLineText() const { return m_lineText; }

    // Makes this object the output's last record (settings copies and pointers stay).
    void CopyRecordFrom(const COnlineObj& other);

private:
    int ParseControllerAscii(OnlineLineRecord& record);
    int ParseControllerShort(OnlineLineRecord& record);
    int ParseChargerLine(OnlineLineRecord& record);
    void FillFromRecord();
    double TimebaseSeconds() const { return m_timebase ? m_timebase->GetSeconds() : 0.0; }

    OnlineLineRecord m_line;
    OnlineLineRecord m_previous;
    int32_t m_values[PackRecord::ValueCount];
    CAkkuDataClw m_row;
    CAkkuDataCellInfoData m_cellInfo;
    char m_lineText[LineTextLength + 1];
    char m_normalised[NormalisedLength + 1];
    CCellcount m_cellcount;
    const CTimebase* m_timebase = nullptr;
    CVantorOutput m_outputMode;
    CCurrentbase m_currentbase;
    CSuppressedLines* m_suppressed = nullptr;
    int m_parsed = 0;
    int m_repeated = 0;
};
