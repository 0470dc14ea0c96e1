#include "AkkuData.h"
#include "TextExport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 48-byte record (7 cells) with U12, or without when u12 is the marker.
CAkkuData Record7(int32_t t, int32_t u, int32_t i, int32_t temp, int32_t u12 = 8000)
{
    CAkkuData r(48);
    r.SetValue(PackRecord::Ticks, t);
    r.SetValue(PackRecord::Voltage, u);
    r.SetValue(PackRecord::Current, i);
    r.SetValue(PackRecord::Temperature, temp);
    for (int k = 0; k < 7; ++k)
        r.SetValue(PackRecord::CellIndex(k), 4001 + k);
    r.SetValue(PackRecord::Voltage12, u12);
    return r;
}

void SetComputed(CAkkuData& r)
{
    CAkkuDataClw& row = r.GetRow();
    row.col[CAkkuDataClw::ColP] = 18517.9;
    row.col[CAkkuDataClw::ColC] = 12.9;
    row.col[CAkkuDataClw::ColE] = 1234.9;
    row.col[CAkkuDataClw::ColUavg] = 12000.7;
    row.col[CAkkuDataClw::ColSlope] = -2500;
}

const char kCells[] = "\"C1[V]\";\"C2[V]\";\"C3[V]\";\"C4[V]\";\"C5[V]\";\"C6[V]\";\"C7[V]\";";
const char kCellValues[] = "\"4,001\";\"4,002\";\"4,003\";\"4,004\";\"4,005\";\"4,006\";\"4,007\";";

} // namespace

TEST(TextExport, NumberForms)
{
    const struct { int64_t v; const char* milli; const char* whole; } cases[] = {
        {0, "0,000", "0,000"},
        {1, "0,001", "1,000"},
        {-500, "-0,500", "-500,000"},
        {-1500, "-1,500", "-1500,000"},
        {12345, "12,345", "12345,000"},
        {1000, "1,000", "1000,000"},
        {NoValueMarker, "-2147483,647", "-2147483647,000"},
        {-2147483648LL, "-2147483,648", "-2147483648,000"},
        // The clamped extremes of a computed column, and the 64-bit ends.
        {9200000000000000000LL, "9200000000000000,000", "9200000000000000000,000"},
        {-9200000000000000000LL, "-9200000000000000,000", "-9200000000000000000,000"},
        {INT64_MAX, "9223372036854775,807", "9223372036854775807,000"},
        {INT64_MIN, "-9223372036854775,808", "-9223372036854775808,000"},
    };
    for (auto c : cases) {
        std::string m, w;
        CPackTextWriter::AppendMilli(m, c.v);
        CPackTextWriter::AppendWhole(w, c.v);
        EXPECT_EQ(m, c.milli) << c.v;
        EXPECT_EQ(w, c.whole) << c.v;
    }
}

TEST(TextExport, HeadLinesAreBytesWithCrLf)
{
    std::string out;
    CPackTextWriter(false, false).AppendHead(out, "Lipo \xB0 one", "");
    EXPECT_EQ(out, "***** ozb export *****\r\nLipo \xB0 one\r\n\r\n***** ozb end *****\r\n");
}

// The head is four fixed lines whatever the header texts hold: a comment of
// several lines (stored with CR LF by the pack information) or a stray CR or
// LF from a pack written elsewhere stays on its line, each break one blank.
TEST(TextExport, HeaderTextsKeepToTheirLines)
{
    const struct
    {
        const char* text;
        const char* line;
    } cases[] = {
        {"first\r\nsecond", "first second"},
        {"a\nb\rc", "a b c"},
        {"\r\n\r\nLipo\r\n", "  Lipo "},
        {"LF then CR\n\rend", "LF then CR  end"},
    };
    for (const auto& c : cases) {
        std::string out;
        CPackTextWriter(false, false).AppendHead(out, c.text, c.text);
        const std::string line = std::string(c.line) + "\r\n";
        EXPECT_EQ(out, "***** ozb export *****\r\n" + line + line + "***** ozb end *****\r\n") << c.text;
    }
}

TEST(TextExport, RawSetFollowsEachRecord)
{
    CPackTextWriter w(false, false);
    std::string out;
    w.AppendRecord(out, Record7(5, 12345, -1500, 25));
    w.AppendRecord(out, Record7(6, 12346, -1500, -300, NoValueMarker));
    CAkkuData noCells(16);
    noCells.SetValue(PackRecord::Voltage, NoValueMarker);
    w.AppendRecord(out, noCells);

    const std::string expected =
        std::string("\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";") + kCells + "\"U12bit[V]\";\r\n" +
        "\"5,000\";\"12,345\";\"-1,500\";\"25,000\";" + kCellValues + "\"8,000\";\r\n" +
        // U12 missing: one field fewer; below -273 the temperature is 0.
        "\"6,000\";\"12,346\";\"-1,500\";\"0,000\";" + kCellValues + "\r\n" +
        // A 16-byte record has no cells; a missing U shows the marker.
        "\"0,000\";\"-2147483,647\";\"0,000\";\"0,000\";\r\n";
    EXPECT_EQ(out, expected);
}

TEST(TextExport, HeaderLineTakesTheFirstRecord)
{
    // First record without cells, later records with 14: the header names no cells.
    CPackTextWriter w(false, false);
    std::string out;
    w.AppendRecord(out, CAkkuData(20));
    CAkkuData full(76);
    full.SetValue(PackRecord::CellIndex(13), 3999);
    full.SetValue(PackRecord::Voltage12, 100);
    w.AppendRecord(out, full);
    std::string cells;
    for (int k = 0; k < 13; ++k)
        cells += "\"-2147483,647\";";
    EXPECT_EQ(out, "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";\r\n"
                   "\"0,000\";\"0,000\";\"0,000\";\"0,000\";\r\n"
                   "\"0,000\";\"0,000\";\"0,000\";\"0,000\";" + cells + "\"3,999\";\"0,100\";\r\n");
}

TEST(TextExport, CellsStopAtFourteen)
{
    // A 112-byte record would count 23 cells by its length; the export names
    // and writes 14, then U12.
    CAkkuData r(112);
    for (int k = 0; k < 14; ++k)
        r.SetValue(PackRecord::CellIndex(k), 3000 + k);
    r.SetValue(PackRecord::Voltage12, 100);
    r.SetValue(PackRecord::Reserved, 7777);
    std::string out;
    CPackTextWriter(false, false).AppendRecord(out, r);
    std::string heads, cells;
    for (int k = 0; k < 14; ++k) {
        heads += "\"C" + std::to_string(k + 1) + "[V]\";";
        cells += "\"3,0" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "\";";
    }
    EXPECT_EQ(out, "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";" + heads + "\"U12bit[V]\";\r\n"
                   "\"0,000\";\"0,000\";\"0,000\";\"0,000\";" + cells + "\"0,100\";\r\n");
}

TEST(TextExport, ComputedSet)
{
    CAkkuData r = Record7(5, 12345, -1500, 25);
    SetComputed(r);

    std::string out;
    CPackTextWriter(true, false).AppendRecord(out, r);
    EXPECT_EQ(out, std::string("\"t[s]\";\"U[V]\";\"I[A]\";\"P[W]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";"
                               "\"Uavg[V]\";\"Us[mV/s]\";") + kCells + "\r\n" +
                       "\"5,000\";\"12,345\";\"-1,500\";\"18,517\";\"12,000\";\"1,234\";\"25,000\";"
                       "\"12,000\";\"-2,500\";" + kCellValues + "\r\n");

    // Tessarin: no power column, U12 at the end under the raw set's rule.
    std::string tess;
    CPackTextWriter(true, true).AppendRecord(tess, r);
    EXPECT_EQ(tess, std::string("\"t[s]\";\"U[V]\";\"I[A]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";"
                                "\"Uavg[V]\";\"Us[mV/s]\";") + kCells + "\"U12bit[V]\";\r\n" +
                        "\"5,000\";\"12,345\";\"-1,500\";\"12,000\";\"1,234\";\"25,000\";"
                        "\"12,000\";\"-2,500\";" + kCellValues + "\"8,000\";\r\n");
}

TEST(TextExport, ComputedValuesTruncateTowardZero)
{
    CAkkuData r(16);
    CAkkuDataClw& row = r.GetRow();
    row.col[CAkkuDataClw::ColP] = -0.9;
    row.col[CAkkuDataClw::ColC] = -1.9;
    row.col[CAkkuDataClw::ColE] = 3e12;   // beyond 32 bits: written in full
    row.col[CAkkuDataClw::ColUavg] = NoValueMarkerD;
    row.col[CAkkuDataClw::ColSlope] = 999.99;
    std::string out;
    CPackTextWriter w(true, false);
    w.AppendRecord(out, r);
    const std::string line = out.substr(out.find("\r\n") + 2);
    EXPECT_EQ(line, "\"0,000\";\"0,000\";\"0,000\";\"0,000\";\"-1,000\";\"3000000000,000\";\"0,000\";"
                    "\"-2147483,647\";\"0,999\";\r\n");
}
