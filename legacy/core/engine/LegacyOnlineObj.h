#pragma once
// One received line of a pack as the legacy engine keeps it in the pack's
// online list: the line, the values parsed from a charger data line, the
// computed row and the cell-info record.
#include "LegacyAkkuData.h"

#include <string>

namespace legacy {

class TOnlineObj {
public:
    enum Kind : int32_t { KindEmpty = 0, KindPlain = 1, KindData = 3, KindText = 4, KindOther = 5 };
    static constexpr int TextLength = 172;
    static constexpr int ParseLength = 150;

    // The fields read from a data line; missing ones hold NoValue.
    struct ParseBlock {
        char line[ParseLength + 1];
        int32_t pack, time, voltage, current, temperature;
        int32_t sign;        // -1 when the character after the current is "-"
        char second;         // the second character after the current
        int32_t cells[14];
        int32_t voltage12;
        int32_t secondCells[7];
        int32_t cellCount;   // 0, 7, 8 or 14
    };

    TOnlineObj();
    TOnlineObj(const char* text, int kind);

    // Values, parse block, row and cell info cleared (the text stays).
    void Clear();
    void GetValues(int32_t* out76) const;
    const int32_t* GetValueBlock() const { return m_values; }
    // 20 + 4 x cell count bytes.
    int GetLength() const { return 20 + 4 * m_parse.cellCount; }
    const TAkkuDataClw& GetClw() const { return m_row; }
    TAkkuDataClw& GetClw() { return m_row; }
    const CAkkuDataCellInfoData& GetCellInfo() const { return m_cellInfo; }
    CAkkuDataCellInfoData& GetCellInfo() { return m_cellInfo; }
    const char* GetText() const { return m_text; }
    void SetText(const char* text);
    int GetKind() const { return m_kind; }
    const ParseBlock& Parsed() const { return m_parse; }

    // One row of the online-data export (only while the export is in CSV mode).
    void WriteCsvRow(std::string& out) const;

    // The export's CSV mode (on only during an export to a .csv file).
    static bool CsvMode;

private:
    void ParseDataLine();

    ParseBlock m_parse;
    int32_t m_values[Rec::Count];
    TAkkuDataClw m_row;
    CAkkuDataCellInfoData m_cellInfo;
    char m_text[TextLength + 1];
    int32_t m_kind = KindEmpty;
};

} // namespace legacy
