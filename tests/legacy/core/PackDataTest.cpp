/*
 * Tests the legacy pack-data code: the integrator TAkkuKap, which adds capacity, energy, averages
 * and slope into a TAkkuDataClw row one raw value array at a time, and the header TAkkuDataHd,
 * which builds the pack file header block, takes record length and cell count from a copied-in
 * block, clips its texts, sets its axis units from the global curve selections and flags, and
 * passes each computed row to an installed chart. Samples become value arrays through Values, and
 * the same integrator and row are reused across a case so that its state carries from one sample
 * to the next.
 */
#include "LegacyFixture.h"

#include "Archive.h"
#include "LegacyAkkuDataHd.h"

#include <cstring>

namespace {

using kvtest::LegacyTest;
using namespace legacy;

// The four fields fill slots 0, 1, 2 and 11 of the array Values builds; u12 defaults to NoValue,
// so a sample leaves slot 11 missing unless it is given.
struct Sample {
    int32_t t, u, i;
    int32_t u12 = NoValue;
};

std::vector<int32_t> Values(const Sample& s)
{
    // Nineteen slots, all NoValue except the sample's fields and a fixed 25 in slot 3. The vector
    // returned is a temporary, and it lives to the end of the full expression, so Values(s).data()
    // stays valid during the Add call it is passed to.
    std::vector<int32_t> v = {s.t, s.u, s.i, 25, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue,
                              s.u12, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue};
    return v;
}

TEST(LegacyIntegrator, CapacityEnergyAveragesAndSlope)
{
    struct Case {
        std::vector<Sample> samples;
        double capacity, energy, average, slope;
    } cases[] = {
        {{{0, 12000, 1800}, {60, 12000, 1800}}, 30.0, 360.0, 12000, 0},
        // The first sample integrates from t = 0 and never enters the averages.
        {{{60, 11000, 1800}}, 30.0, 330.0, 11000, 0},
        // The same time twice adds nothing; no slope without a time step.
        {{{0, 12000, 1800}, {0, 12500, 1800}}, 0.0, 0.0, 12500, 0},
        {{{0, 10000, 3600}, {1, 10001, 3600}, {2, 10003, 3600}}, 2.0, 20.004, 10002, 2000},
        // A missing current adds no capacity; a missing voltage no energy and no average.
        {{{0, 12000, 1000}, {3600, 12000, NoValue}}, 0.0, 0.0, 12000, 0},
        {{{0, 12000, 1000}, {3600, NoValue, 1000}, {7200, 12000, 1000}}, 2000.0, 12000.0, 12000, 0},
        // Products beyond 32 bits stay right.
        {{{0, 30000, 2000000}, {3600000, 30000, 2000000}}, 2.0e9, 6.0e10, 30000, 0},
    };
    // Worked case 4: each one-second step at 3600 adds 3600 × 1 / 3600 = 2 in total, and energy
    // uses the later sample's value, so 1 × 10001 / 1000 + 1 × 10003 / 1000 = 20.004. The average
    // 10002 leaves out the first sample.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // A fresh integrator and row for each case, so no case sees another's totals.
        TAkkuKap kap;
        TAkkuDataClw row;
        for (const Sample& s : cases[k].samples)
            kap.Add(Values(s).data(), row);
        EXPECT_DOUBLE_EQ(row.v[TAkkuDataClw::Capacity], cases[k].capacity) << k;
        // Energy is checked within 1e-6 because sums such as 10.001 + 10.003 are not exact in
        // binary; the other columns are compared exactly.
        EXPECT_NEAR(row.v[TAkkuDataClw::Energy], cases[k].energy, 1e-6) << k;
        EXPECT_EQ(row.v[TAkkuDataClw::AverageVoltage], cases[k].average) << k;
        EXPECT_EQ(row.v[TAkkuDataClw::Slope], cases[k].slope) << k;
    }
}

TEST(LegacyIntegrator, TwelveBitVoltageAndCellsAverageOverTheirOwnValues)
{
    TAkkuKap kap;
    TAkkuDataClw row;
    legacy::CAkkuDataCellInfoData cells;
    const Sample samples[] = {{0, 12000, 1000, 12000}, {3600, 12000, 1000, 11000}, {7200, 12000, 1000, NoValue},
                              {10800, 12000, 1000, 13000}};
    const double cell1[] = {3600, 3700, NoValueD, 3900};
    for (int k = 0; k < 4; ++k) {
        cells.cell[0] = cell1[k];
        // Slot 11 and cell 0 are given their own missing values, so each average counts only the
        // samples where that value is present.
        kap.AddWithCells(Values(samples[k]).data(), row, cells);
    }
    EXPECT_EQ(row.v[TAkkuDataClw::AverageVoltage12], 12000.0); // (11000 + 13000) / 2, the missing one left out
    // Unlike the 12-bit average, the cell average counts the first sample: three present values,
    // 3600, 3700 and 3900.
    EXPECT_EQ(cells.average[0], (3600.0 + 3700.0 + 3900.0) / 3);
    // Each interval uses the cell value at its end. The step from 0 to 0 adds nothing, the step
    // ending at NoValueD adds nothing, and 3700 and 3900 each weigh 1000 × 3600 / 3600 × 0.001.
    EXPECT_NEAR(cells.energy[0], (3700.0 + 3900.0) * 1000 * 0.001, 1e-9);
    // A plain Add with slot 11 missing sets both 12-bit columns to NoValueD and does not carry the
    // earlier average.
    kap.Add(Values({14400, 12000, 1000}).data(), row);
    EXPECT_EQ(row.v[TAkkuDataClw::Voltage12], NoValueD);
    EXPECT_EQ(row.v[TAkkuDataClw::AverageVoltage12], NoValueD);
}

class LegacyHeader : public LegacyTest {};

TEST_F(LegacyHeader, ANewHeaderIsTheSharedOne)
{
    TAkkuDataHd hd(1);
    PackFileHeader shared;
    shared.InitNew();
    PackFileHeader mine = hd.Block();
    // Date and time are of now in both; everything else is byte for byte the same.
    std::memset(mine.bytes + PackFileHeader::OffDate, 0, 32);
    // The 32 bytes from OffDate are zeroed in both blocks before the whole blocks are compared.
    std::memset(shared.bytes + PackFileHeader::OffDate, 0, 32);
    EXPECT_EQ(std::memcmp(mine.bytes, shared.bytes, PackFileHeader::Size), 0);
    EXPECT_EQ(hd.GetVersion(), 83);
    EXPECT_EQ(hd.GetRecordLength(), 16);
    EXPECT_EQ(std::string(hd.Block().UnitTag(3)), "\xB0" "C");
    // Labels count from one: index 13 gives the fourteenth label.
    EXPECT_EQ(std::string(hd.GetCellLabel(13)), "C14");
    // The language flag is read when a header is constructed, so a header made afterwards gets the
    // other label prefix.
    LanguageGerman = 1;
    TAkkuDataHd german(2);
    EXPECT_EQ(std::string(german.GetCellLabel(0)), "Z1");
    EXPECT_EQ(std::string(german.GetCellLabel(13)), "Z14");
}

TEST_F(LegacyHeader, RecordLengthAndCellsFollowVersionAndValueCount)
{
    struct Case {
        const char* magic;
        int16_t valueCount;
        int length, cells;
    } cases[] = {{"qz ozb 83", 19, 76, 14}, {"qz ozb 83", 12, 48, 7}, {"qz ozb 83", 13, 52, 8},
                 {"qz ozb 82", 19, 16, 0}, {"qz ozb 8", 12, 16, 0}};
    for (const Case& c : cases) {
        unsigned char block[766] = {};
        std::memcpy(block, c.magic, std::strlen(c.magic));
        // Only byte 316 is written; the zero-filled block leaves the byte after it 0.
        block[316] = uint8_t(c.valueCount);
        TAkkuDataHd hd(1);
        hd.CopyHeaderIn(block);
        EXPECT_EQ(hd.GetRecordLength(), c.length) << c.magic << " " << c.valueCount;
        EXPECT_EQ(hd.GetCellCount(), c.cells) << c.magic << " " << c.valueCount;
    }
}

TEST_F(LegacyHeader, TextsAreCutAndEveryFieldEndsInsideItself)
{
    TAkkuDataHd hd(1);
    hd.SetTopText(std::string(200, 'T'));
    EXPECT_EQ(hd.GetTopText().size(), 125u);
    hd.SetDate("12.12.26junk");
    hd.SetTime("18:30:00");
    EXPECT_EQ(hd.GetDate(), "12.12.26");
    EXPECT_EQ(hd.GetTime(), "18:30");

    unsigned char block[766];
    // Every byte is 'A' apart from the magic and the value count, so no text field holds a
    // terminator, and each getter shows the most a field can give: 125, 11, 19 and 19.
    std::memset(block, 'A', sizeof block);
    std::memcpy(block, "qz ozb 83", 9);
    block[316] = 4;
    block[317] = 0;
    hd.CopyHeaderIn(block);
    EXPECT_EQ(hd.GetTopText().size(), 125u);
    EXPECT_EQ(hd.GetBottomText().size(), 125u);
    EXPECT_EQ(hd.GetDate().size(), 11u);
    EXPECT_EQ(hd.GetTime().size(), 19u);
    EXPECT_EQ(std::strlen(hd.Block().UnitTag(15)), 19u);
}

TEST_F(LegacyHeader, UnitsFollowTheSelectionGridFlagsAndRanges)
{
    CurrentCurveSelections[0].checks[2] = 1;   // capacity
    CurrentCurveSelections[0].checks[10] = 1;  // the Movrak rows, pack 1 only
    CurrentCurveSelections[0].rangeIndex[1] = 2; // voltage starts in range B
    // Range indices above the last range are clamped to it, so 9 ends in F.
    CurrentCurveSelections[0].rangeIndex[2] = 9; // clamped to F
    CurrentCurveSelections[1] = CurrentCurveSelections[0];
    PresetFlags[FlagGridVoltage] = 1;
    PresetFlags[FlagGridCurrent] = 1;
    TAkkuDataHd one(1), two(2);
    ASSERT_EQ(one.GetUnitCount(), 14);
    EXPECT_EQ(one.GetUnit(0)->vertical, 0);
    EXPECT_EQ(one.GetUnit(0)->scale, 3.0);
    EXPECT_EQ(one.GetUnit(0)->shown, 1);
    EXPECT_EQ(one.GetUnit(1)->shown, 1);
    EXPECT_EQ(one.GetUnit(3)->shown, 1);
    EXPECT_EQ(one.GetUnit(4)->shown, 0);
    EXPECT_EQ(one.GetUnit(11)->shown, 1);
    EXPECT_EQ(two.GetUnit(11)->shown, 0);
    EXPECT_EQ(one.GetUnit(1)->grid, 1);
    EXPECT_EQ(one.GetUnit(2)->grid, 1);
    EXPECT_EQ(one.GetUnit(0)->grid, 0);
    // Mode 3 comes from index 2 and mode 7 from the clamped 9. Units left at index 0 keep mode 0.
    EXPECT_EQ(one.GetUnit(1)->rangeMode, 3); // range B is axis range mode 3
    EXPECT_EQ(one.GetUnit(2)->rangeMode, 7);
    EXPECT_EQ(one.GetUnit(12)->rangeMode, 0);
    EXPECT_EQ(one.GetUnit(0)->rangeMode, 0);
    EXPECT_EQ(std::string(one.GetUnit(8)->unitTag), "v12");
    EXPECT_EQ(one.GetUnit(8)->valueCount, 14);
}

// The diagram comes from the windows library; a header without it integrates.
struct RecordingChart : IPackChart {
    // Records the Voltage column of each row it is given, split by whether the row came as the
    // first sample.
    std::vector<double> first, further;
    int resets = 0;
    void SetWindow(CWnd*, int) override {}
    void TakeFirstSample(const TAkkuDataClw& row) override { first.push_back(row.v[TAkkuDataClw::Voltage]); }
    void TakeSample(const TAkkuDataClw& row) override { further.push_back(row.v[TAkkuDataClw::Voltage]); }
    void ResetAxes() override { ++resets; }
};

TEST_F(LegacyHeader, TheInstalledChartTakesEveryComputedRow)
{
    RecordingChart* chart = nullptr;
    // The factory replaces the global one, and the previous factory is kept for restoring. The
    // test asserts that ucMin arrives as 250. The raw pointer lets the test read the chart it
    // handed over.
    PackChartFactory previous = SetPackChartFactory([&chart](TAkkuDataHd&, int pack, int, double ucMin) {
        EXPECT_EQ(ucMin, 250.0);
        auto c = std::make_unique<RecordingChart>();
        chart = c.get();
        return std::unique_ptr<IPackChart>(std::move(c));
    });
    TDrawDocument doc;
    // The chart is made here, because the test asserts its pointer is set right after this call.
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_NE(chart, nullptr);
    for (int k = 0; k < 3; ++k)
        doc.AddRecord(TAkkuData(Values({k, 11000 + k, 1000}).data(), 16));
    EXPECT_EQ(chart->first, std::vector<double>({11000}));
    EXPECT_EQ(chart->further, std::vector<double>({11001, 11002}));
    // Clearing the document resets the chart's axes once and keeps the chart, since its counter is
    // read afterwards.
    doc.Clear();
    EXPECT_EQ(chart->resets, 1);
    // The previous factory is restored before the next document, so that document gets no chart.
    SetPackChartFactory(std::move(previous));

    TDrawDocument plain;
    ASSERT_TRUE(plain.OnNewDocument());
    EXPECT_EQ(plain.GetHeader()->GetChart(), nullptr);
    plain.AddRecord(TAkkuData(Values({0, 12000, 1800}).data(), 16));
    plain.AddRecord(TAkkuData(Values({60, 12000, 1800}).data(), 16));
    // Capacity 1800 × 60 / 3600 = 30 reaches both the record's row and the header's row without a
    // chart.
    EXPECT_DOUBLE_EQ(plain.GetRecord(1)->GetClw().v[TAkkuDataClw::Capacity], 30.0);
    EXPECT_DOUBLE_EQ(plain.GetHeader()->GetClw().v[TAkkuDataClw::Capacity], 30.0);
}

} // namespace
