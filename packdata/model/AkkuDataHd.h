#pragma once
// Pack header: the 766-byte block that opens every pack and cell file, the
// fourteen cell labels of the diagram and the pack's own integrator.

#include "AkkuData.h"

#include <cstdint>
#include <cstring>

class CArchive;

// The header block as it stands in the file. Texts are 8-bit (ISO 8859-1
// bytes; the degree sign is 0xB0), NUL-terminated inside their field;
// integers little-endian.
struct PackFileHeader
{
    enum : int {
        Size = 766,
        OffMagic = 0, MagicSize = 10,
        OffWholeSeconds = 30,       // signed byte
        OffSamplesPerSecond = 31,   // byte
        OffDate = 32, DateSize = 12,
        OffTime = 44, TimeSize = 20,
        OffText1 = 64, OffText2 = 190, TextSize = 126,
        OffValueCount = 316,        // int16
        OffUnitTags = 318, TagSize = 20, TagCount = 16,
        OffScale = 638, ScaleCount = 16,
    };

    unsigned char bytes[Size];

    char* Field(int offset) { return reinterpret_cast<char*>(bytes + offset); }
    const char* Field(int offset) const { return reinterpret_cast<const char*>(bytes + offset); }
    char* UnitTag(int i) { return Field(OffUnitTags + i * TagSize); }
    const char* UnitTag(int i) const { return Field(OffUnitTags + i * TagSize); }
    double GetScale(int i) const { double d; std::memcpy(&d, bytes + OffScale + i * 8, 8); return d; }
    void SetScale(int i, double d) { std::memcpy(bytes + OffScale + i * 8, &d, 8); }
    int16_t GetValueCount() const { return int16_t(bytes[OffValueCount] | (bytes[OffValueCount + 1] << 8)); }
    void SetValueCount(int16_t n)
    {
        bytes[OffValueCount] = uint8_t(uint16_t(n) & 0xFF);
        bytes[OffValueCount + 1] = uint8_t(uint16_t(n) >> 8);
    }

    // A new header: block zero, magic "qz ozb 83", value count 4, date and
    // time of now, unit tags and scale factors of the four values and of the
    // cells and the 12-bit voltage. Every program's new header is this one.
    void InitNew();
    // Date "dd.mm.yyyy" and time "hh:mm:ss" of now, the rest of both fields zero.
    void SetDateTimeNow();
    // The number after "qz ozb" (leading blanks skipped), 0 without the prefix.
    int Version() const;
    // Every text ends inside its own field, also when a broken file filled
    // one up: readers take the fields as NUL-terminated strings.
    void TerminateTexts();
};

class CAkkuDataHd : public CAkkuKap
{
public:
    enum { CellLabelSize = 126, CellLabelCount = 14, MaxValueCount = PackRecord::ValueCount };

    explicit CAkkuDataHd(int packNumber = 0);
    ~CAkkuDataHd() override = default;

    // Block zero, magic, unit tags and scale factors, then Reset.
    void SetDefaults();
    // Texts empty, value count 4, date and time of now, integration reset.
    void Reset();
    // Row and integrator reset; texts and time base bytes untouched.
    void ResetIntegration();

    // Copies at most 125 characters into text 1 or 2; null leaves it unchanged.
    bool SetText(const char* text, int index);
    // Copies the text with its NUL into buf (at least 126 bytes).
    bool GetText(char* buf, int index) const;
    // Index 2 selects text 2, every other index text 1.
    char* GetTextBuffer(int index);
    const char* GetTextBuffer(int index) const;

    // Refused unless both texts start with a digit; keeps 8 and 5 characters.
    bool SetDateTime(const char* date, const char* time);
    void SetDateTimeNow();
    const char* GetDate() const { return m_block.Field(PackFileHeader::OffDate); }
    const char* GetTime() const { return m_block.Field(PackFileHeader::OffTime); }

    // Stores bytes 30/31 and makes it the integrator's time base.
    void SetTimebase(const CTimebase& tb);
    // The time base read back from bytes 30/31.
    CTimebase GetTimebase() const;

    // The number after "qz ozb", 0 when the prefix differs.
    int GetVersion() const;
    int GetValueCount() const { return m_block.GetValueCount(); }
    int GetRecordLength() const;
    void SetRecordLength(int length);
    int GetCellCount() const;

    // Runs a record (a 28-value block) through the header's integrator; its
    // own row follows when it is asked for.
    void Integrate(const CAkkuData& record) { Integrate(record.GetValues()); }
    void Integrate(const int32_t* block);
    // Takes over the state of an integrator that has just run a record from
    // a state whose inputs equal this one's: the same results
    // as integrating the record here.
    void TakeState(const CAkkuKapState& after);
    // The integrator was run from outside (a load): its row follows it.
    void RowChanged() { m_rowStale = true; }
    CAkkuDataClw GetRow() const { return Row(); }
    const CAkkuDataClw& Row() const;

    const char* GetCellLabel(int k) const { return m_cellLabels[k]; }
    // The label's buffer (CellLabelSize bytes), which the diagram's cell label edits.
    char* GetCellLabelBuffer(int k) { return m_cellLabels[k]; }

    PackFileHeader& Block() { return m_block; }
    const PackFileHeader& Block() const { return m_block; }

    // The header block only; the records belong to the document. Loading
    // accepts versions 83, 82 and 8 and leaves a version-83 block in memory;
    // anything else raises the archive exception.
    void Serialize(CArchive& ar);

private:
    int m_packNumber;
    char m_cellLabels[CellLabelCount][CellLabelSize];
    PackFileHeader m_block;
    // Filled from the integrator when asked: a load or a long recording
    // integrates far more records than anyone looks at this row.
    mutable CAkkuDataClw m_row;
    mutable bool m_rowStale = false;
};
