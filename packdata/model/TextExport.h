#pragma once
// Semicolon-separated text export of a pack: 8-bit text (ISO 8859-1 bytes,
// the degree sign 0xB0), CR LF line ends, every field quoted and followed by
// a semicolon, numbers with a decimal comma.

#include <cstdint>
#include <string>

class CAkkuData;
class CAkkuDataRef;

// The file type chosen in the last export dialog (0 at start).
extern int ExportFilterIndex;

// Builds the export's lines into a caller's buffer, so that a long pack can be
// written in pieces.
class CPackTextWriter
{
public:
    // computed: the set with power, charge, energy, averages and slope.
    // tessarinLayout: Tessarin's computed set (no power, U12 at the end).
    CPackTextWriter(bool computed, bool tessarinLayout);

    // Lines 1-4: markers around the two header texts (8-bit bytes as they
    // stand, except that a line break inside a text is written as a blank).
    void AppendHead(std::string& out, const char* text1, const char* text2) const;
    // The data line of one record; before the first one, the column header
    // line built from that record.
    void AppendRecord(std::string& out, const CAkkuData& record);
    void AppendRecord(std::string& out, const CAkkuDataRef& record);

    // A value in thousandths as "whole,three digits" with the sign in front:
    // -1500 -> "-1,500", -500 -> "-0,500".
    static void AppendMilli(std::string& out, int64_t v);
    // An integer followed by ",000".
    static void AppendWhole(std::string& out, int64_t v);
    // The two as quoted fields followed by a semicolon: "\"-1,500\";".
    static void AppendMilliField(std::string& out, int64_t v);
    static void AppendWholeField(std::string& out, int64_t v);
    // A computed value truncated toward zero, bounded to the 64-bit range (NaN gives 0).
    static int64_t Truncated(double v);

private:
    template <class Record>
    void AppendRecordOf(std::string& out, const Record& record);
    template <class Record>
    void AppendColumnHeader(std::string& out, const Record& first) const;
    template <class Record>
    bool HasU12Column(const Record& r) const;
    bool m_computed;
    bool m_tessarin;
    bool m_headerDone = false;
};
