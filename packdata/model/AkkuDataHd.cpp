/*
 * Implements the pack header. PackFileHeader wraps the raw header bytes with their magic, date,
 * time, texts, unit tags, scales and value count, and CAkkuDataHd pairs such a block with a
 * CAkkuKap integrator for the pack's records. Loading accepts the version 83, 82 and 8 layouts and
 * converts the older two into the version-83 layout in memory. Integrate and TakeState only mark
 * the computed row stale, and Row rebuilds it on the next read.
 */
#include "AkkuDataHd.h"

#include "Archive.h"
#include "Strings.h"

#include <QDateTime>

#include <cstdio>

namespace {
const char kMagic[] = "qz ozb 83";
const char kPrefix[] = "qz ozb";
constexpr int kPrefixLen = 6;

// Copies at most maxChars characters, stopping at a terminator, and always terminates, so dst
// needs maxChars + 1 bytes; a 12-character source cut at 8 yields its first 8 characters and a
// zero.
void CopyCut(char* dst, const char* src, size_t maxChars)
{
    size_t n = 0;
    while (n < maxChars && src[n])
        ++n;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}
} // namespace

void PackFileHeader::InitNew()
{
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, kMagic, sizeof kMagic);
    std::strcpy(UnitTag(0), "s");
    std::strcpy(UnitTag(1), "V");
    std::strcpy(UnitTag(2), "A");
    std::strcpy(UnitTag(3), "\xB0" "C");
    for (int i = 4; i <= 10; ++i)
        std::strcpy(UnitTag(i), "v12");
    std::strcpy(UnitTag(11), "V12");
    SetScale(0, 1.0);
    SetScale(1, 0.001);
    SetScale(2, 0.001);
    SetScale(3, 1.0);
    for (int i = 4; i <= 11; ++i)
        SetScale(i, 0.001);
    SetValueCount(4);
    SetDateTimeNow();
}

void PackFileHeader::SetDateTimeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    char date[DateSize];
    char time[TimeSize];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", d.day(), d.month(), d.year());
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    // Both fields are cleared first and copied cut to one byte less than their size, so each stays
    // terminated whatever snprintf produced.
    std::memset(bytes + OffDate, 0, DateSize + TimeSize);
    CopyCut(Field(OffDate), date, DateSize - 1);
    CopyCut(Field(OffTime), time, TimeSize - 1);
}

int PackFileHeader::Version() const
{
    if (std::memcmp(bytes, kPrefix, kPrefixLen) != 0)
        return 0;
    int i = kPrefixLen;
    // Spaces after the prefix are skipped, and the digits that follow, up to the time-base bytes,
    // form the number; a prefix followed by no digit gives 0, which Serialize rejects.
    while (i < OffWholeSeconds && bytes[i] == ' ')
        ++i;
    int version = 0;
    while (i < OffWholeSeconds && bytes[i] >= '0' && bytes[i] <= '9' && version < 100000)
        version = version * 10 + (bytes[i++] - '0');
    return version;
}

void PackFileHeader::TerminateTexts()
{
    // Forcing the last byte of each text and tag to zero keeps later C-string reads inside their
    // field even when a file filled it completely.
    bytes[OffDate + DateSize - 1] = 0;
    bytes[OffTime + TimeSize - 1] = 0;
    bytes[OffText1 + TextSize - 1] = 0;
    bytes[OffText2 + TextSize - 1] = 0;
    for (int i = 0; i < TagCount; ++i)
        UnitTag(i)[TagSize - 1] = 0;
}

CAkkuDataHd::CAkkuDataHd(int packNumber) : m_packNumber(packNumber)
{
    SetDefaults();
    std::memset(m_cellLabels, 0, sizeof m_cellLabels);
    for (unsigned k = 1; k <= CellLabelCount; ++k)
        std::snprintf(m_cellLabels[k - 1], CellLabelSize, "%c%u", kv::LanguageIndex() == 1 ? 'Z' : 'C', k);
}

void CAkkuDataHd::SetDefaults()
{
    m_block.InitNew();
    // Reset afterwards sets the date and time a second time and clears the integrator, its time
    // base included.
    Reset();
}

void CAkkuDataHd::Reset()
{
    std::memset(m_block.bytes + PackFileHeader::OffText1, 0, PackFileHeader::TextSize);
    std::memset(m_block.bytes + PackFileHeader::OffText2, 0, PackFileHeader::TextSize);
    m_block.SetValueCount(4);
    SetDateTimeNow();
    // CAkkuKap::Reset clears the integrator's time base while the header's rate bytes stay, unlike
    // ResetIntegration, which keeps it.
    CAkkuKap::Reset();
    m_row.Reset();
    m_rowStale = false;
}

void CAkkuDataHd::ResetIntegration()
{
    // The integrator's time base is the pack's, not part of the running sums.
    const CTimebase tb = m_timebase;
    CAkkuKap::Reset();
    m_timebase = tb;
    m_row.Reset();
    m_rowStale = false;
}

bool CAkkuDataHd::SetText(const char* text, int index)
{
    // A null text leaves the field as it was and still returns true; index 2 picks the second
    // text, any other index the first.
    if (text)
        CopyCut(GetTextBuffer(index), text, PackFileHeader::TextSize - 1);
    return true;
}

bool CAkkuDataHd::GetText(char* buf, int index) const
{
    if (!buf)
        return false;
    const char* src = GetTextBuffer(index);
    CopyCut(buf, src, PackFileHeader::TextSize - 1);
    return true;
}

char* CAkkuDataHd::GetTextBuffer(int index)
{
    return m_block.Field(index == 2 ? PackFileHeader::OffText2 : PackFileHeader::OffText1);
}

const char* CAkkuDataHd::GetTextBuffer(int index) const
{
    return m_block.Field(index == 2 ? PackFileHeader::OffText2 : PackFileHeader::OffText1);
}

static bool StartsWithDigit(const char* s)
{
    return s && *s >= '0' && *s <= '9';
}

bool CAkkuDataHd::SetDateTime(const char* date, const char* time)
{
    if (!StartsWithDigit(date) || !StartsWithDigit(time))
        return false;
    // At most 8 date characters and 5 time characters are kept, so an hh:mm:ss time is stored as
    // hh:mm.
    CopyCut(m_block.Field(PackFileHeader::OffDate), date, 8);
    CopyCut(m_block.Field(PackFileHeader::OffTime), time, 5);
    return true;
}

void CAkkuDataHd::SetDateTimeNow()
{
    m_block.SetDateTimeNow();
}

void CAkkuDataHd::SetTimebase(const CTimebase& tb)
{
    int8_t perSecond = 0, whole = 0;
    tb.GetRates(perSecond, whole);
    // An interval outside 0.05..10 s writes 0 and 0, so GetTimebase then gives 0.0 while the
    // integrator keeps the given value; 0.5 s writes 2 and 0 and reads back as 0.5.
    m_block.bytes[PackFileHeader::OffSamplesPerSecond] = uint8_t(perSecond);
    m_block.bytes[PackFileHeader::OffWholeSeconds] = uint8_t(whole);
    m_timebase = tb;
}

CTimebase CAkkuDataHd::GetTimebase() const
{
    return CTimebase(int8_t(m_block.bytes[PackFileHeader::OffSamplesPerSecond]),
                     int8_t(m_block.bytes[PackFileHeader::OffWholeSeconds]));
}

int CAkkuDataHd::GetVersion() const
{
    return m_block.Version();
}

int CAkkuDataHd::GetRecordLength() const
{
    // A header of another version counts as 16 bytes; once Serialize has loaded any file the
    // header is version 83, so the value count decides.
    return GetVersion() == 83 ? GetValueCount() * 4 : 16;
}

void CAkkuDataHd::SetRecordLength(int length)
{
    // The length is kept as a count of 4-byte values, so 48 becomes 12 and any remainder below 4
    // is dropped.
    m_block.SetValueCount(int16_t(length >> 2));
}

int CAkkuDataHd::GetCellCount() const
{
    // Five values precede the cells: 16 bytes gives -1, clamped to 0, and 48 bytes gives 7.
    const int n = GetRecordLength() / 4 - 5;
    return n > 0 ? n : 0;
}

void CAkkuDataHd::Integrate(const int32_t* block)
{
    Advance(block);
    m_rowStale = true;
}

void CAkkuDataHd::TakeState(const CAkkuKapState& after)
{
    CAkkuKap::TakeState(after);
    m_rowStale = true;
}

const CAkkuDataClw& CAkkuDataHd::Row() const
{
    if (m_rowStale) {
        FillRow(m_row);
        m_rowStale = false;
    }
    return m_row;
}

// ---------------------------------------------------------------------------
// Header block in a pack file

namespace {
// Sizes and places of the older header layouts.
constexpr int kHead = 32;               // magic, reserved, time base bytes
constexpr int kV82Size = 596, kV82Tags = 316, kV82Scales = 516;
constexpr int kV8Size = 444, kV8Text1 = 64, kV8Text1Size = 100, kV8Tags = 164, kV8Scales = 364;
constexpr int kOldTagCount = 10;

[[noreturn]] void ThrowBadFormat(CArchive& ar)
{
    std::string name;
    if (ar.GetFile())
        name = ar.GetFile()->GetFilePath();
    // The exception carries the archive's file path when it has a file, otherwise an empty name.
    CArchiveException::Throw(CArchiveException::none, name);
}
} // namespace

void CAkkuDataHd::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(m_block.bytes, PackFileHeader::Size);
        return;
    }

    unsigned char raw[PackFileHeader::Size] = {};
    const UINT headRead = ar.Read(raw, kHead);
    if (std::memcmp(raw, kPrefix, kPrefixLen) != 0)
        ThrowBadFormat(ar);
    // A file shorter than its header is broken: zeros in place of its missing
    // bytes would open it as an empty pack without a word.
    auto readRest = [&](int size) {
        if (headRead < UINT(kHead) || ar.Read(raw + kHead, UINT(size - kHead)) < UINT(size - kHead))
            ThrowBadFormat(ar);
    };

    PackFileHeader result;
    std::memcpy(result.bytes, raw, kHead);
    const int version = result.Version();

    if (version == 83) {
        readRest(PackFileHeader::Size);
        std::memcpy(result.bytes, raw, PackFileHeader::Size);
        // A record longer than the value block cannot be held: the file is broken.
        if (result.GetValueCount() > MaxValueCount)
            ThrowBadFormat(ar);
    } else if (version == 82) {
        readRest(kV82Size);
        std::memset(result.bytes, 0, PackFileHeader::Size);
        // Version 82 shares the version-83 offsets from the date to the value count; only its ten
        // unit tags and scales sit elsewhere, and its record length becomes 16 bytes.
        std::memcpy(result.bytes + PackFileHeader::OffDate, raw + PackFileHeader::OffDate,
                    PackFileHeader::OffValueCount - PackFileHeader::OffDate);
        std::memcpy(result.bytes + PackFileHeader::OffUnitTags, raw + kV82Tags, kOldTagCount * PackFileHeader::TagSize);
        std::memcpy(result.bytes + PackFileHeader::OffScale, raw + kV82Scales, kOldTagCount * 8);
        result.SetValueCount(4);
    } else if (version == 8) {
        readRest(kV8Size);
        std::memset(result.bytes, 0, PackFileHeader::Size);
        std::memcpy(result.bytes + PackFileHeader::OffDate, raw + PackFileHeader::OffDate,
                    PackFileHeader::OffText1 - PackFileHeader::OffDate);
        std::memcpy(result.bytes + PackFileHeader::OffText1, raw + kV8Text1, kV8Text1Size);
        std::memcpy(result.bytes + PackFileHeader::OffUnitTags, raw + kV8Tags, kOldTagCount * PackFileHeader::TagSize);
        std::memcpy(result.bytes + PackFileHeader::OffScale, raw + kV8Scales, kOldTagCount * 8);
        // Version 8 shares the offsets up to the first text, moves that text of 100 bytes, and
        // gets three values per record, 12 bytes.
        result.SetValueCount(3);
    } else {
        ThrowBadFormat(ar);
    }

    // Whatever the file's version, the header in memory is a version-83 one.
    std::memset(result.bytes, 0, PackFileHeader::MagicSize);
    std::memcpy(result.bytes, kMagic, sizeof kMagic);
    result.TerminateTexts();
    // The header is only replaced once the whole block has been read and checked; a throw leaves
    // the previous one in place.
    m_block = result;
}
