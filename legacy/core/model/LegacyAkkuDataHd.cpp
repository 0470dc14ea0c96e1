#include "LegacyAkkuDataHd.h"

#include "Archive.h"
#include "FieldScan.h"
#include "LegacyPresets.h"

#include <algorithm>
#include <cstring>

namespace legacy {

int PackBeingStarted = 0;

namespace {

PackChartFactory& Factory()
{
    static PackChartFactory factory;
    return factory;
}

// A version-82 header is 596 bytes long: the fields up to the bottom text
// stand where a version-83 header has them, then come ten unit tags and ten
// scale factors; it has no value count.
constexpr int kV82Records = 596, kV82Tags = 316, kV82Scales = 516, kV82TagCount = 10;
const char kMagic83[] = "qz ozb 83";

void PutText(PackFileHeader& block, int offset, int fieldSize, const std::string& text, std::size_t maxChars)
{
    std::memset(block.bytes + offset, 0, std::size_t(fieldSize));
    const std::size_t n = std::min({text.size(), maxChars, std::size_t(fieldSize - 1)});
    std::memcpy(block.bytes + offset, text.data(), n);
}

std::string GetText(const PackFileHeader& block, int offset, int fieldSize)
{
    const char* p = block.Field(offset);
    return std::string(p, strnlen(p, std::size_t(fieldSize)));
}

} // namespace

PackChartFactory SetPackChartFactory(PackChartFactory factory)
{
    PackChartFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

TAkkuDataHd::TAkkuDataHd(int pack, int option, double ucMin) : m_pack(pack), m_ucMin(ucMin)
{
    TAkkuKap::Reset();
    m_row.Clear();
    m_block.InitNew();
    for (unsigned k = 1; k <= 14; ++k)
        FormatFields(m_cellLabels[k - 1], sizeof m_cellLabels[k - 1], "%c%u", LanguageGerman ? 'Z' : 'C', k);

    if (pack >= 1 && pack <= 3)
        m_selection = CurrentCurveSelections[pack - 1];
    else if (PackBeingStarted >= 1 && PackBeingStarted <= 3)
        m_selection = CurrentCurveSelections[PackBeingStarted - 1];
    else
        m_selection = DefaultCurveSelection();
    BuildUnits();

    if (Factory())
        m_chart = Factory()(*this, pack, option, ucMin);
}

TAkkuDataHd::~TAkkuDataHd()
{
    m_chart.reset();
    for (TYAxisUnit*& u : m_units) {
        delete u;
        u = nullptr;
    }
}

// One unit per axis row, shown as the selection ticks it. Each unit starts in
// the range its curve row's range index names; rows 12 and 13 have no index
// and start fitted.
void TAkkuDataHd::BuildUnits()
{
    const int gridFlag[AxisRowCount] = {FlagGridTime, FlagGridVoltage, FlagGridCurrent, -1, -1, -1, -1, -1,
                                        FlagGridCells, FlagGridVoltage12, -1, -1, -1, -1};
    const int pack = m_pack >= 1 && m_pack <= 3 ? m_pack : PackBeingStarted;
    for (int i = 0; i < AxisRowCount; ++i) {
        auto* u = new TYAxisUnit;
        const TAxisDefinition& def = AxisDefinitionTable[i];
        u->row = def;
        std::memcpy(u->unitTag, def.unitTag, sizeof u->unitTag);
        std::memcpy(u->caption, def.caption, sizeof u->caption);
        u->unitTag[sizeof u->unitTag - 1] = 0;
        u->caption[sizeof u->caption - 1] = 0;
        u->rangeCount = RangeCount;
        u->valueCount = def.valueCount;
        u->vertical = i == 0 ? 0 : 1;
        u->scale = i == 0 ? 3.0 : 100.0;
        u->grid = gridFlag[i] >= 0 ? uint8_t(PresetFlags[gridFlag[i]] ? 1 : 0) : 0;
        if (i == 0)
            u->shown = 1;
        else if (i <= 10)
            u->shown = m_selection.checks[i - 1] ? 1 : 0;
        else
            u->shown = (pack == 1 && m_selection.checks[10]) ? 1 : 0;
        u->rangeMode = i < CurveRowCount ? RangeModeOfIndex(m_selection.rangeIndex[i]) : 0;
        m_units[i] = u;
    }
    m_unitCount = AxisRowCount;
}

void TAkkuDataHd::InitHeader()
{
    m_block.InitNew();
    m_row.Clear();
    TAkkuKap::Reset();
    if (m_chart)
        m_chart->ResetAxes();
}

int TAkkuDataHd::GetRecordLength() const
{
    return GetVersion() == 83 ? m_block.GetValueCount() * 4 : 16;
}

void TAkkuDataHd::SetRecordLength(int length)
{
    m_block.SetValueCount(int16_t(length / 4));
}

int TAkkuDataHd::GetCellCount() const
{
    const int length = GetRecordLength();
    return length > 23 ? length / 4 - 5 : 0;
}

void TAkkuDataHd::SetTopText(const std::string& text)
{
    PutText(m_block, PackFileHeader::OffText1, PackFileHeader::TextSize, text, TextChars);
    if (m_chart)
        m_chart->TextsChanged();
}

std::string TAkkuDataHd::GetTopText() const
{
    return GetText(m_block, PackFileHeader::OffText1, PackFileHeader::TextSize);
}

void TAkkuDataHd::SetBottomText(const std::string& text)
{
    PutText(m_block, PackFileHeader::OffText2, PackFileHeader::TextSize, text, TextChars);
    if (m_chart)
        m_chart->TextsChanged();
}

std::string TAkkuDataHd::GetBottomText() const
{
    return GetText(m_block, PackFileHeader::OffText2, PackFileHeader::TextSize);
}

void TAkkuDataHd::SetDate(const std::string& date)
{
    PutText(m_block, PackFileHeader::OffDate, PackFileHeader::DateSize, date, 8);
}

std::string TAkkuDataHd::GetDate() const
{
    return GetText(m_block, PackFileHeader::OffDate, PackFileHeader::DateSize);
}

void TAkkuDataHd::SetTime(const std::string& time)
{
    PutText(m_block, PackFileHeader::OffTime, PackFileHeader::TimeSize, time, 5);
}

std::string TAkkuDataHd::GetTime() const
{
    return GetText(m_block, PackFileHeader::OffTime, PackFileHeader::TimeSize);
}

void TAkkuDataHd::CopyHeaderOut(unsigned char* block) const
{
    std::memcpy(block, m_block.bytes, HeaderSize);
}

void TAkkuDataHd::CopyHeaderIn(const unsigned char* block)
{
    std::memcpy(m_block.bytes, block, HeaderSize);
    m_block.TerminateTexts();
}

void TAkkuDataHd::Add(const int32_t* values)
{
    TAkkuKap::Add(values, m_row);
}

void TAkkuDataHd::ResetIntegration()
{
    TAkkuKap::Reset();
    m_row.Clear();
}

void TAkkuDataHd::SetWindow(CWnd* window, int flag)
{
    if (m_chart)
        m_chart->SetWindow(window, flag);
}

void TAkkuDataHd::LayoutTexts(int width, int height)
{
    if (m_chart)
        m_chart->LayoutTexts(width, height);
}

// A header read from an older file is written as a version-83 one: its
// records are written with the document's record length, which only a
// version-83 header describes. The bytes behind the magic text (the time base
// of the other programs) stay as they were.
void TAkkuDataHd::Write(CFile& file) const
{
    PackFileHeader out = m_block;
    std::memset(out.bytes, 0, PackFileHeader::MagicSize);
    std::memcpy(out.bytes, kMagic83, sizeof kMagic83);
    file.Write(out.bytes, HeaderSize);
}

int TAkkuDataHd::Read(CFile& file)
{
    unsigned char raw[HeaderSize] = {};
    UINT got = 0;
    while (got < UINT(HeaderSize)) {
        const UINT n = file.Read(raw + got, UINT(HeaderSize) - got);
        if (n == 0)
            break;
        got += n;
    }
    std::memcpy(m_block.bytes, raw, HeaderSize);
    if (m_block.Version() == 82) {
        // The old tags and factors go to their version-83 places, so that a
        // re-saved file keeps them; what the old header does not carry (the
        // last tags and factors) is a new header's. The magic stays: the
        // records are 16 bytes long.
        PackFileHeader converted;
        converted.InitNew();
        std::memcpy(converted.bytes, raw, PackFileHeader::OffValueCount);
        std::memcpy(converted.bytes + PackFileHeader::OffUnitTags, raw + kV82Tags,
                    std::size_t(kV82TagCount) * PackFileHeader::TagSize);
        std::memcpy(converted.bytes + PackFileHeader::OffScale, raw + kV82Scales, std::size_t(kV82TagCount) * 8);
        converted.SetValueCount(4);
        m_block = converted;
        if (got >= UINT(kV82Records))
            file.Seek(kV82Records, CFile::begin);
    }
    m_block.TerminateTexts();
    return int(got);
}

} // namespace legacy
