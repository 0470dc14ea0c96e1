#include "TextExport.h"

#include "AkkuData.h"
#include "PackRecordStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

int ExportFilterIndex = 0;

namespace {
const char kCrLf[] = "\r\n";

void AppendInt(std::string& out, int64_t v)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void Field(std::string& out, const char* text)
{
    out += '"';
    out += text;
    out += "\";";
}

// Temperatures below absolute zero (the no-value marker too) are written as 0.
int64_t Temperature(int32_t t)
{
    return t < -273 ? 0 : t;
}

// The record's cells, at most 14.
template <class Record>
int ExportedCells(const Record& r)
{
    const int cells = r.GetCellCount();
    return cells < 14 ? cells : 14;
}

// The computed columns the export writes: a record's own row, or a stored
// record's totals and its power, without building the rest of its row.
struct Computed
{
    double P, C, E, Uavg, slope;
};
Computed ComputedOf(const CAkkuData& r, const int32_t*)
{
    const CAkkuDataClw& row = r.GetRow();
    return {row.col[CAkkuDataClw::ColP], row.col[CAkkuDataClw::ColC], row.col[CAkkuDataClw::ColE],
            row.col[CAkkuDataClw::ColUavg], row.col[CAkkuDataClw::ColSlope]};
}
Computed ComputedOf(const CAkkuDataRef& r, const int32_t* v)
{
    const CAkkuDataTotals t = r.GetTotals();
    const double p = PackRecord::Power(v[PackRecord::Voltage], v[PackRecord::Current]);
    return {p, t.C, t.E, double(t.Uavg), double(t.slope)};
}
} // namespace

CPackTextWriter::CPackTextWriter(bool computed, bool tessarinLayout)
    : m_computed(computed), m_tessarin(tessarinLayout)
{
}

// The raw set, and Tessarin's computed set, end with U12 when the record has
// at least 7 cells and its U12 has a value.
template <class Record>
bool CPackTextWriter::HasU12Column(const Record& r) const
{
    return (!m_computed || m_tessarin) && r.GetCellCount() >= 7 && HasValue(r.GetValue(PackRecord::Voltage12));
}

namespace {

// A field is built in a small buffer and appended once: a long export writes
// some twenty of them per record.
constexpr std::size_t FieldMax = 32;

char* PutMilli(char* p, int64_t v)
{
    const uint64_t a = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    if (v < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 20, a / 1000).ptr;
    const unsigned rest = unsigned(a % 1000);
    p[0] = ',';
    p[1] = char('0' + rest / 100);
    p[2] = char('0' + rest / 10 % 10);
    p[3] = char('0' + rest % 10);
    return p + 4;
}

char* PutWhole(char* p, int64_t v)
{
    p = std::to_chars(p, p + 20, v).ptr;
    std::memcpy(p, ",000", 4);
    return p + 4;
}

} // namespace

void CPackTextWriter::AppendMilli(std::string& out, int64_t v)
{
    char buf[FieldMax];
    out.append(buf, PutMilli(buf, v));
}

void CPackTextWriter::AppendWhole(std::string& out, int64_t v)
{
    char buf[FieldMax];
    out.append(buf, PutWhole(buf, v));
}

namespace {
// A field in quotes, closed by ';'.
template <char* (*Put)(char*, int64_t)>
void AppendQuoted(std::string& out, int64_t v)
{
    char buf[FieldMax];
    buf[0] = '"';
    char* p = Put(buf + 1, v);
    p[0] = '"';
    p[1] = ';';
    out.append(buf, p + 2);
}
} // namespace

void CPackTextWriter::AppendMilliField(std::string& out, int64_t v)
{
    AppendQuoted<PutMilli>(out, v);
}

void CPackTextWriter::AppendWholeField(std::string& out, int64_t v)
{
    AppendQuoted<PutWhole>(out, v);
}

// Doubles beyond the 64-bit range cannot come from the integrator's sums of
// 32-bit values; they are clamped anyway.
//
// The integrator adds one step per record, and a total that is a whole number
// in exact arithmetic may stand a few units of its last place below it: 120
// steps of 1530 mA over one second come to 50.99999999999991 mAh, not 51.
// Truncated as it stands, the export would write one unit less than the
// list, the panes and the diagram text show. A value within a billionth of
// its size of a whole number is that number: a true fraction that close to it
// is finer than what a running double sum of that size still tells apart.
int64_t CPackTextWriter::Truncated(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return INT64_C(9200000000000000000);
    if (v <= -9.2e18)
        return -INT64_C(9200000000000000000);
    const double whole = std::nearbyint(v);
    if (std::fabs(v - whole) <= 1e-9 * std::max(1.0, std::fabs(v)))
        return int64_t(whole);
    return int64_t(v);
}

namespace {
void AppendHeadText(std::string& out, const char* text)
{
    // A header text may hold line breaks (a comment of several lines in the
    // pack information, or a pack written elsewhere); one break, CR LF or a
    // lone CR or LF, becomes one blank, so the text stays on its line and
    // the lines behind it stay where a spreadsheet import expects them.
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            out += ' ';
            if (*p == '\r' && p[1] == '\n')
                ++p;
        } else {
            out += *p;
        }
    }
}
} // namespace

void CPackTextWriter::AppendHead(std::string& out, const char* text1, const char* text2) const
{
    out += "***** ozb export *****";
    out += kCrLf;
    AppendHeadText(out, text1);
    out += kCrLf;
    AppendHeadText(out, text2);
    out += kCrLf;
    out += "***** ozb end *****";
    out += kCrLf;
}

template <class Record>
void CPackTextWriter::AppendColumnHeader(std::string& out, const Record& first) const
{
    Field(out, "t[s]");
    Field(out, "U[V]");
    Field(out, "I[A]");
    if (m_computed) {
        if (!m_tessarin)
            Field(out, "P[W]");
        Field(out, "C[mAh]");
        Field(out, "E[Wh]");
    }
    Field(out, "T[\xB0" "C]");
    if (m_computed) {
        Field(out, "Uavg[V]");
        Field(out, "Us[mV/s]");
    }
    for (int k = 1, n = ExportedCells(first); k <= n; ++k) {
        out += "\"C";
        AppendInt(out, k);
        out += "[V]\";";
    }
    if (HasU12Column(first))
        Field(out, "U12bit[V]");
    out += kCrLf;
}

void CPackTextWriter::AppendRecord(std::string& out, const CAkkuData& record)
{
    AppendRecordOf(out, record);
}

void CPackTextWriter::AppendRecord(std::string& out, const CAkkuDataRef& record)
{
    AppendRecordOf(out, record);
}

template <class Record>
void CPackTextWriter::AppendRecordOf(std::string& out, const Record& r)
{
    if (!m_headerDone) {
        AppendColumnHeader(out, r);
        m_headerDone = true;
    }
    auto milli = [&out](int64_t v) { AppendMilliField(out, v); };
    auto whole = [&out](int64_t v) { AppendWholeField(out, v); };
    const int32_t* v = r.GetValues();

    whole(v[PackRecord::Ticks]);
    milli(v[PackRecord::Voltage]);
    milli(v[PackRecord::Current]);
    const Computed c = m_computed ? ComputedOf(r, v) : Computed{};
    if (m_computed) {
        if (!m_tessarin)
            milli(Truncated(c.P));
        whole(Truncated(c.C));
        milli(Truncated(c.E));
    }
    whole(Temperature(v[PackRecord::Temperature]));
    if (m_computed) {
        milli(Truncated(c.Uavg));
        milli(Truncated(c.slope));
    }
    for (int k = 0, n = ExportedCells(r); k < n; ++k)
        milli(v[PackRecord::CellIndex(k)]);
    if (HasU12Column(r))
        milli(v[PackRecord::Voltage12]);
    out += kCrLf;
}
