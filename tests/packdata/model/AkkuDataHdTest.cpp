/*
 * Tests CAkkuDataHd, the header of a pack file. Covered are its defaults and its 766-byte stored
 * layout, and how the record length sets the value and cell counts. Also covered are the two-byte
 * timebase encoding, the text and date fields, reading version 83 as it stands and converting
 * versions 82 and 8 to 83, and refusing broken input with a CArchiveException. ReadHeader and
 * WriteHeader pass a header through an in-memory CArchive, and the byte buffers come from the
 * PackFixtures builders.
 */
#include "AkkuDataHd.h"
#include "PackFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace packfix;

namespace {

// Reads a header from bytes; throws what the reader throws.
std::unique_ptr<CAkkuDataHd> ReadHeader(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Held in a unique_ptr, so the header is freed when Serialize throws.
    auto hd = std::make_unique<CAkkuDataHd>(1);
    hd->Serialize(ar);
    return hd;
}

Bytes WriteHeader(CAkkuDataHd& hd)
{
    CMemFile file;
    {
        // The archive is closed and destroyed inside its own scope before file.Data() is taken, so
        // everything it wrote has reached the file.
        CArchive ar(&file, CArchive::store);
        hd.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

} // namespace

// A new header has version 83, four 4-byte values and no cells. When stored, bytes 30 and 31 hold
// the timebase and byte 316 the value count. Unit tags sit in 20-byte fields from offset 318, and
// scales are 8-byte doubles from offset 638.
TEST(PackHeader, NewHeaderDefaults)
{
    CAkkuDataHd hd;
    EXPECT_EQ(hd.GetVersion(), 83);
    EXPECT_EQ(hd.GetValueCount(), 4);
    EXPECT_EQ(hd.GetRecordLength(), 16);
    EXPECT_EQ(hd.GetCellCount(), 0);
    EXPECT_STREQ(hd.GetTextBuffer(1), "");
    EXPECT_STREQ(hd.GetTextBuffer(2), "");
    EXPECT_EQ(std::strlen(hd.GetDate()), 10u);
    EXPECT_EQ(std::strlen(hd.GetTime()), 8u);
    EXPECT_EQ(hd.GetTimebase().GetSeconds(), 0.0);
    EXPECT_STREQ(hd.GetCellLabel(0), "C1");
    EXPECT_STREQ(hd.GetCellLabel(13), "C14");

    const Bytes b = WriteHeader(hd);
    ASSERT_EQ(b.size(), 766u);
    EXPECT_EQ(std::memcmp(b.data(), "qz ozb 83\0", 10), 0);
    EXPECT_EQ(b[30], 0);
    EXPECT_EQ(b[31], 0);
    EXPECT_EQ(b[316], 4);
    EXPECT_EQ(b[317], 0);
    // The degree sign is one byte, never UTF-8.
    EXPECT_EQ(std::memcmp(b.data() + 318 + 3 * 20, "\xB0" "C\0", 3), 0);
    EXPECT_EQ(std::memcmp(b.data() + 318 + 11 * 20, "V12\0", 4), 0);
    double f = 0;
    std::memcpy(&f, b.data() + 638 + 8 * 1, 8);
    EXPECT_EQ(f, 0.001);
    std::memcpy(&f, b.data() + 638 + 8 * 12, 8);
    EXPECT_EQ(f, 0.0);
}

// The record length is 4 bytes per value. The cell count is the value count minus 5, so 19 gives
// 14 and 12 gives 7, and it is 0 for 4 values or fewer.
TEST(PackHeader, RecordLengthAndCells)
{
    const struct { int count, length, cells; } cases[] = {{19, 76, 14}, {12, 48, 7}, {4, 16, 0}, {3, 12, 0}};
    for (auto c : cases) {
        CAkkuDataHd hd;
        hd.SetRecordLength(c.count * 4);
        EXPECT_EQ(hd.GetValueCount(), c.count);
        EXPECT_EQ(hd.GetRecordLength(), c.length);
        EXPECT_EQ(hd.GetCellCount(), c.cells);
    }
}

// Below 1 s, byte 31 holds samples per second: 0.1 gives 10, and 0.3 gives 3, which reads back as
// 1/3. Whole seconds go to byte 30, truncated, so 2.5 gives 2. Values above 10 s give zeros.
// m_timebase keeps the value exactly as given.
TEST(PackHeader, TimebaseBytes)
{
    const struct { double in; int b30, b31; double back; } cases[] = {
        {0.1, 0, 10, 0.1}, {0.3, 0, 3, 1.0 / 3}, {0.5, 0, 2, 0.5}, {1.0, 1, 1, 1.0},
        {2.5, 2, 0, 2.0}, {12.0, 0, 0, 0.0}, {0.0, 0, 0, 0.0}, {0.05, 0, 20, 0.05}, {10.0, 10, 0, 10.0}};
    for (auto c : cases) {
        CAkkuDataHd hd;
        hd.SetTimebase(CTimebase(c.in));
        EXPECT_EQ(hd.Block().bytes[30], c.b30) << c.in;
        EXPECT_EQ(hd.Block().bytes[31], c.b31) << c.in;
        EXPECT_DOUBLE_EQ(hd.GetTimebase().GetSeconds(), c.back) << c.in;
        EXPECT_EQ(hd.m_timebase.GetSeconds(), c.in);   // the integrator gets the given one
    }
    // A header whose byte 30 is above 10 reads back as 0.
    CAkkuDataHd hd;
    hd.Block().bytes[30] = 11;
    hd.Block().bytes[31] = 5;
    EXPECT_EQ(hd.GetTimebase().GetSeconds(), 0.0);
    hd.Block().bytes[30] = 0xFF;   // -1 as a signed byte: samples per second count
    EXPECT_EQ(hd.GetTimebase().GetSeconds(), 0.2);
}

// Text 1 is cut to 125 characters. A null text leaves the stored one in place and returns true.
// Index 7 returns the text 1 buffer. SetDateTime refuses a non-digit date or a null time; an
// accepted date keeps a two-digit year, and the time keeps hours and minutes.
TEST(PackHeader, TextsAndDateTime)
{
    CAkkuDataHd hd;
    const std::string longText(200, 'a');
    EXPECT_TRUE(hd.SetText(longText.c_str(), 1));
    EXPECT_EQ(std::strlen(hd.GetTextBuffer(1)), 125u);
    EXPECT_TRUE(hd.SetText("two", 2));
    EXPECT_TRUE(hd.SetText(nullptr, 2));
    EXPECT_STREQ(hd.GetTextBuffer(2), "two");
    EXPECT_EQ(hd.GetTextBuffer(7), hd.GetTextBuffer(1));
    char buf[126];
    EXPECT_TRUE(hd.GetText(buf, 2));
    EXPECT_STREQ(buf, "two");
    EXPECT_FALSE(hd.GetText(nullptr, 2));

    EXPECT_FALSE(hd.SetDateTime("x1.01.2020", "10:00:00"));
    EXPECT_FALSE(hd.SetDateTime("01.01.2020", nullptr));
    EXPECT_TRUE(hd.SetDateTime("24.12.2020", "18:30:59"));
    EXPECT_STREQ(hd.GetDate(), "24.12.20");
    EXPECT_STREQ(hd.GetTime(), "18:30");
}

// Version 83 is read without change and writes back byte for byte. Reading sets the timebase bytes
// (10 per second gives 0.1) but not m_timebase.
TEST(PackHeader, ReadsVersion83AsItStands)
{
    Bytes in = HeaderV83(19, 0, 10, "Lipo 3S", "\xB0" "C");
    auto hd = ReadHeader(in);
    EXPECT_EQ(hd->GetVersion(), 83);
    EXPECT_EQ(hd->GetRecordLength(), 76);
    EXPECT_STREQ(hd->GetTextBuffer(1), "Lipo 3S");
    EXPECT_STREQ(hd->GetTextBuffer(2), "\xB0" "C");
    EXPECT_DOUBLE_EQ(hd->GetTimebase().GetSeconds(), 0.1);
    EXPECT_EQ(hd->m_timebase.GetSeconds(), 0.0);   // reading leaves the integrator alone
    EXPECT_EQ(WriteHeader(*hd), in);
}

// Version 82 becomes 83. Its ten tags and scales are kept, slots 10 to 15 stay empty, and bytes 10
// to 31 are written as zeros.
TEST(PackHeader, ConvertsVersion82)
{
    auto hd = ReadHeader(HeaderV82());
    const Bytes b = WriteHeader(*hd);
    EXPECT_EQ(hd->GetVersion(), 83);
    EXPECT_EQ(hd->GetValueCount(), 4);
    EXPECT_EQ(hd->GetTimebase().GetSeconds(), 0.0);
    EXPECT_STREQ(hd->GetDate(), "01.02.2003");
    EXPECT_STREQ(hd->GetTime(), "04:05:06");
    EXPECT_STREQ(hd->GetTextBuffer(1), "text one 82");
    EXPECT_STREQ(hd->GetTextBuffer(2), "text two 82");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::string(hd->Block().UnitTag(i)), "tag" + std::to_string(i));
        EXPECT_EQ(hd->Block().GetScale(i), 0.5 + i);
    }
    for (int i = 10; i < 16; ++i) {
        EXPECT_STREQ(hd->Block().UnitTag(i), "");
        EXPECT_EQ(hd->Block().GetScale(i), 0.0);
    }
    for (int i = 10; i < 32; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(std::memcmp(b.data(), "qz ozb 83\0", 10), 0);
}

// Version 8 becomes 83 with three values and 12-byte records. It keeps its 99-character text 1,
// and text 2 stays empty.
TEST(PackHeader, ConvertsVersion8)
{
    auto hd = ReadHeader(HeaderV8());
    EXPECT_EQ(hd->GetVersion(), 83);
    EXPECT_EQ(hd->GetValueCount(), 3);
    EXPECT_EQ(hd->GetRecordLength(), 12);
    EXPECT_EQ(hd->GetTimebase().GetSeconds(), 0.0);
    EXPECT_STREQ(hd->GetDate(), "01.02.2003");
    EXPECT_EQ(std::string(hd->GetTextBuffer(1)), std::string(99, 'x'));
    EXPECT_STREQ(hd->GetTextBuffer(2), "");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::string(hd->Block().UnitTag(i)), "u" + std::to_string(i));
        EXPECT_EQ(hd->Block().GetScale(i), 2.0 * i);
    }
    for (int i = 10; i < 32; ++i)
        EXPECT_EQ(hd->Block().bytes[i], 0) << i;
}

TEST(PackHeader, FilledTextFieldsEndInsideTheirFields)
{
    // A broken file without NULs in its text fields: every text still ends
    // inside its own field instead of running on into the next one.
    Bytes in = HeaderV83(4);
    // The date field is 12 bytes at offset 32 and reads as 11 characters. The time field is 20
    // bytes at offset 44 and reads as 19. Texts are 126 bytes and give 125 characters; tags are 20
    // bytes and give 19. Byte 316 is not overwritten, so the record length stays 16.
    std::memset(in.data() + 32, '1', 12);
    std::memset(in.data() + 44, '2', 20);
    std::memset(in.data() + 64, 'A', 126);
    std::memset(in.data() + 190, 'B', 126);
    for (int i = 0; i < 16; ++i)
        std::memset(in.data() + 318 + 20 * i, 'a' + i, 20);
    auto hd = ReadHeader(in);
    EXPECT_EQ(std::string(hd->GetDate()), std::string(11, '1'));
    EXPECT_EQ(std::string(hd->GetTime()), std::string(19, '2'));
    EXPECT_EQ(std::string(hd->GetTextBuffer(1)), std::string(125, 'A'));
    EXPECT_EQ(std::string(hd->GetTextBuffer(2)), std::string(125, 'B'));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(std::string(hd->Block().UnitTag(i)), std::string(19, char('a' + i))) << i;
    EXPECT_EQ(hd->GetRecordLength(), 16);
}

TEST(PackHeader, RefusesBrokenFormats)
{
    const Bytes cases[] = {
        Bytes{},                                 // empty file
        Bytes(766, 0),                           // no prefix
        Head("Qz ozb 83", 766),                  // prefix differs in case
        Head("qz ozb 84", 766),                  // unknown version
        Head("qz ozb", 766),                     // no version at all
        HeaderV83(29),                           // records longer than the value block
        HeaderV83(1000),
        Cut(HeaderV83(19), 765),                 // headers cut short, of every version
        Cut(HeaderV83(19), 190),                 // ends before text 2
        Cut(HeaderV83(19), 32),
        Cut(HeaderV83(19), 20),
        Cut(HeaderV82(), 595),
        Cut(HeaderV8(), 443),
    };
    // Every broken case has to throw CArchiveException with cause none. Returning at all counts as
    // a failure.
    for (size_t i = 0; i < std::size(cases); ++i) {
        try {
            ReadHeader(cases[i]);
            ADD_FAILURE() << "case " << i << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::none) << i;
        }
    }
    // 28 values is the most a record can hold and still loads.
    EXPECT_EQ(ReadHeader(HeaderV83(28))->GetRecordLength(), 112);
}

// Two ticks at 0.5 s and 3600 mA integrate to 1 mAh. ResetIntegration clears the charge and its
// row column but keeps the texts and the timebase. Reset also clears the texts and sets the value
// count back to 4.
TEST(PackHeader, ResetIntegrationKeepsTextsAndTimebase)
{
    CAkkuDataHd hd;
    hd.SetText("keep", 1);
    hd.SetTimebase(CTimebase(0.5));
    CAkkuData r(16);
    r.SetValue(PackRecord::Ticks, 2);
    r.SetValue(PackRecord::Current, 3600);
    hd.Integrate(r);
    EXPECT_DOUBLE_EQ(hd.GetRow().col[CAkkuDataClw::ColC], 1.0);   // 2 ticks x 0.5 s at 3.6 A
    hd.ResetIntegration();
    EXPECT_EQ(hd.GetRow().col[CAkkuDataClw::ColC], 0.0);
    EXPECT_EQ(hd.m_C, 0.0);
    EXPECT_STREQ(hd.GetTextBuffer(1), "keep");
    EXPECT_EQ(hd.m_timebase.GetSeconds(), 0.5);
    hd.Reset();
    EXPECT_STREQ(hd.GetTextBuffer(1), "");
    EXPECT_EQ(hd.GetValueCount(), 4);
}
