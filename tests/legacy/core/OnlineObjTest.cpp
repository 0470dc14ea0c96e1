/*
 * Checks how TOnlineObj turns one charger line into a record. The line's length sets the record's
 * byte length and its cell places, the fields fill an int32 block indexed by Rec slots, and absent
 * or out-of-range fields hold NoValue. TOnlineList is checked to make each added record again from
 * its kept line, in the order it was added. WriteCsvRow is checked under the static CsvMode flag;
 * the export test sets and clears that flag itself, because these plain TEST cases get no fixture
 * reset.
 */
#include "LegacyOnlineList.h"
#include "LegacyOnlineObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace legacy;

std::string Padded(std::string line, std::size_t length)
{
    // resize pads with spaces up to the length, or cuts a longer line, so each case tests the
    // length alone and not the content.
    line.resize(length, ' ');
    return line;
}

// 65 characters: head of 25, then seven cells and the eighth value.
const std::string kSevenCells = "1:00100:11100:01500:C024i03700;03701;03702;03703;03704;03705;03706;11105;";

TEST(LegacyOnlineRecord, TheLineLengthGivesTheCellPlaces)
{
    // length is the record's byte length, in int32 values of 4 bytes: 20 is 5 values, 48 is 12, 76
    // is 19. cells is the parsed cell count.
    struct Case {
        std::string line;
        int length;
        int cells;
    } cases[] = {
        {Padded("2:00100:11100:01500:C024i", 28), 20, 0},
        {Padded("2:00100:11100:01500:C024i", 29), 48, 7},
        {Padded("2:00100:11100:01500:C024i", 76), 48, 7},
        {Padded("2:00100:11100:01500:C024i", 77), 76, 14},
        {kSevenCells, 48, 7},
    };
    // The cases sit either side of the boundaries: 28/29 characters and 76/77 characters. Only the
    // padded length changes the result there.
    for (const Case& c : cases) {
        const TOnlineObj r(c.line.c_str(), TOnlineObj::KindData);
        EXPECT_EQ(r.GetLength(), c.length) << c.line.size();
        EXPECT_EQ(r.Parsed().cellCount, c.cells) << c.line.size();
        EXPECT_EQ(r.GetKind(), TOnlineObj::KindData);
    }
}

TEST(LegacyOnlineRecord, FieldsValuesAndRowOfAChargerLine)
{
    const TOnlineObj r(kSevenCells.c_str(), TOnlineObj::KindData);
    // The value block is read by Rec slot. The same slots are used by GetValue in the end-to-end
    // test.
    const int32_t* v = r.GetValueBlock();
    EXPECT_EQ(v[Rec::Time], 100);
    EXPECT_EQ(v[Rec::Voltage], 11100);
    EXPECT_EQ(v[Rec::Current], 1500);
    EXPECT_EQ(v[Rec::Temperature], 24);
    EXPECT_EQ(v[Rec::Cell1], 3700);
    EXPECT_EQ(v[Rec::Cell1 + 6], 3706);
    EXPECT_EQ(v[Rec::Voltage12], 11105); // within 1000 mV of the voltage: the 12-bit voltage
    EXPECT_EQ(v[Rec::Cell8], NoValue);
    // The pack comes from the line's leading digit, and the status from the letter after the
    // current field.
    EXPECT_EQ(r.GetClw().pack, 1);
    EXPECT_EQ(r.GetClw().status, 'C');
    EXPECT_EQ(r.GetClw().cellCount, 7);
    EXPECT_EQ(r.GetClw().v[TAkkuDataClw::Cell1 + 1], 3701.0);
    EXPECT_EQ(r.GetCellInfo().cell[6], 3706.0);
    EXPECT_EQ(r.Parsed().sign, 1);
}

TEST(LegacyOnlineRecord, MissingAndOddValuesKeepTheMarker)
{
    // u12 is the Voltage12 slot. A length of 52 (13 values) appears only when an eighth cell fills
    // Cell8.
    struct Case {
        std::string line;
        int32_t temperature, cell8, u12;
        int length;
    } cases[] = {
        // The eighth value far from the voltage is an eighth cell.
        {"1:00100:12600:01500:C024i03700;03701;03702;03703;03704;03705;03706;03300;", 24, 3300, NoValue, 52},
        {"2:00100:12600:01500:C250i", 250 > 200 ? NoValue : 250, NoValue, NoValue, 20},
        {"2:00100:12600:01500", NoValue, NoValue, NoValue, 20},
        // Fewer than eight cell values: no cells at all.
        {"1:00100:12600:01500:C024i03700;03701;03702;03703;03704;", 24, NoValue, NoValue, 48},
        // Pack 2 never reads cells.
        {"2:00100:12600:01500:C024i03700;03701;03702;03703;03704;03705;03706;03300;", 24, NoValue, NoValue, 48},
    };
    // Each case builds its record afresh from the line, so no state carries over between cases.
    for (const Case& c : cases) {
        const TOnlineObj r(c.line.c_str(), TOnlineObj::KindData);
        EXPECT_EQ(r.GetValueBlock()[Rec::Temperature], c.temperature) << c.line;
        EXPECT_EQ(r.GetValueBlock()[Rec::Cell8], c.cell8) << c.line;
        EXPECT_EQ(r.GetValueBlock()[Rec::Voltage12], c.u12) << c.line;
        EXPECT_EQ(r.GetLength(), c.length) << c.line;
    }
}

TEST(LegacyOnlineRecord, OnlyAJoinedPairReadsCellsEightToFourteen)
{
    // Both halves have a head, seven cells and an eighth value equal to their own voltage. In the
    // joined line, the second half supplies cells 8 to 14 and the Voltage12 value.
    const std::string one = "1:00100:26700:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;";
    const std::string two = "2:00100:26800:01000:B024i03808;03809;03810;03811;03812;03813;03814;26800;";
    const TOnlineObj joined((one + two).c_str(), TOnlineObj::KindData);
    EXPECT_EQ(joined.GetLength(), 76);
    EXPECT_EQ(joined.GetValueBlock()[Rec::CellSlot(7)], 3808);
    EXPECT_EQ(joined.GetValueBlock()[Rec::CellSlot(13)], 3814);
    EXPECT_EQ(joined.GetValueBlock()[Rec::Voltage12], 26800);

    // 77 to 98 characters with a "2" at 73: nothing stands at 98, nothing is read there.
    const std::string shortPair = one + "2:00100:26800:01000:B024";
    // 97 characters lies inside the 77-to-98 range that the comment above describes. The test
    // relies on that size.
    ASSERT_EQ(shortPair.size(), 97u);
    const TOnlineObj cut(shortPair.c_str(), TOnlineObj::KindData);
    EXPECT_EQ(cut.GetLength(), 76);
    EXPECT_EQ(cut.GetValueBlock()[Rec::CellSlot(0)], 3801);
    EXPECT_EQ(cut.GetValueBlock()[Rec::CellSlot(7)], NoValue);
}

// A pack's online list keeps each record as its line and makes it again when
// read: every record comes back as the line made it, its last byte too. The
// lines end in a value that their last byte changes: a temperature, the
// eighth value of seven cells, the last value of a joined pair, a header's
// last character; each first in the list (kept apart) and further on.
TEST(LegacyOnlineList, RecordsMadeAgainFromTheKeptLinesAreTheRecordsTheLinesMade)
{
    const std::string one = "1:00100:26700:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;";
    const std::vector<TOnlineObj> records = {
        TOnlineObj("2:00100:11100:01500:C024", TOnlineObj::KindData),
        TOnlineObj("1:00100:11100:01500:C024i03700;03701;03702;03703;03704;03705;03706;11105", TOnlineObj::KindData),
        TOnlineObj((one + "2:00100:26800:01000:B024i03808;03809;03810;03811;03812;03813;03814;26801").c_str(),
                   TOnlineObj::KindData),
        TOnlineObj("* 12.12.26    18:30        Pack 2   3Z", TOnlineObj::KindText),
    };
    // Each pass rotates the start. For first = 2 the order is records 2, 3, 0, 1, so every record
    // is checked both first and further on.
    for (std::size_t first = 0; first < records.size(); ++first) {
        TOnlineList list;
        std::vector<const TOnlineObj*> added;
        for (std::size_t i = 0; i < records.size(); ++i)
            added.push_back(&records[(first + i) % records.size()]);
        for (const TOnlineObj* record : added)
            list.Add(*record);
        std::size_t at = 0;
        // ForEach is expected to yield the made-again records in the order they were added, which
        // `at` tracks.
        list.ForEach([&](const TOnlineObj& made) {
            ASSERT_LT(at, added.size());
            const TOnlineObj& line = *added[at++];
            EXPECT_STREQ(made.GetText(), line.GetText());
            EXPECT_EQ(made.GetKind(), line.GetKind()) << line.GetText();
            EXPECT_EQ(made.GetLength(), line.GetLength()) << line.GetText();
            // 19 values is 76 bytes, the longest record length, so the joined pair's Voltage12
            // slot is compared too.
            EXPECT_TRUE(std::equal(line.GetValueBlock(), line.GetValueBlock() + 19, made.GetValueBlock()))
                << line.GetText();
        });
        // This catches a list that yields fewer records than were added.
        EXPECT_EQ(at, added.size());
    }
    // The values the last bytes give.
    EXPECT_EQ(records[0].GetValueBlock()[Rec::Temperature], 24);
    EXPECT_EQ(records[1].GetValueBlock()[Rec::Voltage12], 11105);
    // 26801 differs from its voltage's last digit, so a dropped or changed last byte would show
    // here.
    EXPECT_EQ(records[2].GetValueBlock()[Rec::Voltage12], 26801);
}

TEST(LegacyOnlineRecord, ExportRowsOfDataAndTextRecords)
{
    // Each value is exported divided by 1000 with a decimal comma. Each is quoted and followed by
    // ';', and the row ends in CRLF.
    struct Case {
        std::string line;
        std::string row;
    } cases[] = {
        {"2:00060:12000:-1500:C024i", "\"60,000\";\"12,000\";\"-1,500\";\"24,000\";\r\n"},
        {"2:00061:00500:00000:C250i", "\"61,000\";\"0,500\";\"0,000\";\"0,000\";\r\n"},
        {kSevenCells, "\"100,000\";\"11,100\";\"1,500\";\"24,000\";\"3,700\";\"3,701\";\"3,702\";\"3,703\";\"3,704\";"
                      "\"3,705\";\"3,706\";\r\n"},
    };
    // CsvMode is a static flag. With it off, WriteCsvRow writes nothing, as the last check shows.
    TOnlineObj::CsvMode = true;
    for (const Case& c : cases) {
        std::string out;
        TOnlineObj(c.line.c_str(), TOnlineObj::KindData).WriteCsvRow(out);
        EXPECT_EQ(out, c.row) << c.line;
    }
    const std::string one = "1:00100:26700:01000:B024i03801;03802;03803;03804;03805;03806;03807;26700;";
    const std::string two = "2:00100:26800:01000:B024i03808;03809;03810;03811;03812;03813;03814;26800;";
    std::string out;
    TOnlineObj((one + two).c_str(), TOnlineObj::KindData).WriteCsvRow(out);
    EXPECT_NE(out.find("\"3,814\";\"26,800\";\r\n"), std::string::npos); // 14 cells and the 12-bit voltage
    out.clear();
    // A text record writes the export's begin and end marks and the column titles, not its own
    // text.
    TOnlineObj("* header", TOnlineObj::KindText).WriteCsvRow(out);
    EXPECT_EQ(out, "***** ozb export *****\r\n\r\n***** ozb end *****\r\n\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";\r\n");
    // The flag is cleared here so later tests in the same process start with it off.
    TOnlineObj::CsvMode = false;
    out.clear();
    TOnlineObj(kSevenCells.c_str(), TOnlineObj::KindData).WriteCsvRow(out);
    EXPECT_EQ(out, "");
}

TEST(LegacyOnlineRecord, KindsAndCopies)
{
    // Kind numbers 2 and 9 map to KindPlain and KindOther.
    EXPECT_EQ(TOnlineObj("x", 2).GetKind(), TOnlineObj::KindPlain);
    EXPECT_EQ(TOnlineObj("x", 9).GetKind(), TOnlineObj::KindOther);
    const std::string longLine(300, 'L');
    const TOnlineObj text(longLine.c_str(), TOnlineObj::KindText);
    // Text longer than 172 characters is cut to 172 characters.
    EXPECT_EQ(std::string(text.GetText()).size(), 172u);
    const TOnlineObj data(kSevenCells.c_str(), TOnlineObj::KindData);
    // The copy must carry the parsed value block and the record length.
    const TOnlineObj copy = data;
    EXPECT_EQ(copy.GetLength(), data.GetLength());
    EXPECT_EQ(copy.GetValueBlock()[Rec::Cell1 + 3], 3703);
}

} // namespace
