/*
 * Tests CAkkuData records, which hold 32-bit value slots with the time as a double across slots 20
 * and 21. Also tested are CTimebase, built from the header's byte pair, and the CAkkuKap
 * integrator. The integrator turns each record into a CAkkuDataClw row with charge, energy, power,
 * averages and voltage slope, and it adds per-cell averages and integrals. The last test covers
 * ColumnNameTable lookups. Sample builds one record, and Feed passes it through AddAkkuData,
 * returning the charge that record added.
 */
#include "AkkuData.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// A block as a fresh record holds it, with t, U and I set.
CAkkuData Sample(int32_t t, int32_t u, int32_t i, double timeSec = NoValueMarkerD)
{
    // 76 bytes is 19 values, enough for all 14 cells.
    CAkkuData r(76);
    r.SetValue(PackRecord::Ticks, t);
    r.SetValue(PackRecord::Voltage, u);
    r.SetValue(PackRecord::Current, i);
    r.SetTimeSec(timeSec);
    return r;
}

double Feed(CAkkuKap& kap, const CAkkuData& r, CAkkuDataClw* out = nullptr)
{
    CAkkuDataClw row;
    kap.AddAkkuData(r, row);
    if (out)
        *out = row;
    // m_dC is the charge added by this record alone, not the running total m_C.
    return kap.m_dC;
}

} // namespace

// In a new record, slots 0 to 3 and Reserved are 0, and the other value slots hold NoValueMarker.
// The time is NoValueMarkerD, so the row reports no time.
TEST(AkkuData, NewRecordDefaults)
{
    CAkkuData r(48);
    EXPECT_EQ(r.GetLength(), 48);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(r.GetValue(i), 0);
    for (int i = 4; i <= 18; ++i)
        EXPECT_EQ(r.GetValue(i), NoValueMarker) << i;
    EXPECT_EQ(r.GetValue(PackRecord::Reserved), 0);
    EXPECT_EQ(r.GetTimeSec(), NoValueMarkerD);
    for (int i = 22; i <= 27; ++i)
        EXPECT_EQ(r.GetValue(i), NoValueMarker) << i;
    EXPECT_FALSE(r.GetRow().HasTimeSec());
    EXPECT_EQ(r.GetRow().col[CAkkuDataClw::ColT], NoValueMarkerD);
    EXPECT_EQ(r.GetRow().col[CAkkuDataClw::ColC], 0.0);

    // The time double fills slots 20 and 21, little-endian.
    r.SetTimeSec(1.5);
    EXPECT_EQ(r.GetValue(20), 0);
    EXPECT_EQ(uint32_t(r.GetValue(21)), 0x3FF80000u);
}

// The cell count is length / 4 - 5, never below 0: 48 gives 7 and 76 gives 14.
TEST(AkkuData, CellCountFollowsLength)
{
    const struct { int length, cells; } cases[] = {{20, 0}, {48, 7}, {52, 8}, {76, 14}};
    for (auto c : cases)
        EXPECT_EQ(CAkkuData(c.length).GetCellCount(), c.cells) << c.length;
}

// A whole-second byte from 1 to 10 takes precedence over samples per second, so (5, 1) gives 1 s.
// Above 10 gives 0, and a negative byte is ignored, so (4, -1) gives 0.25. Samples per second from
// 1 to 20 give their inverse, and 0, 21 or a negative value give 0. GetRates splits a timebase
// back into the two bytes, and IsValid holds from 0.05 s to 10 s.
TEST(Timebase, FromHeaderBytesAndRates)
{
    const struct { int8_t perSec, whole; double seconds; } cases[] = {
        {2, 0, 0.5}, {10, 0, 0.1}, {20, 0, 0.05}, {21, 0, 0.0}, {0, 0, 0.0}, {-3, 0, 0.0},
        {5, 1, 1.0}, {0, 10, 10.0}, {0, 11, 0.0}, {4, -1, 0.25}};
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(CTimebase(c.perSec, c.whole).GetSeconds(), c.seconds) << int(c.perSec) << "/" << int(c.whole);

    int8_t perSec = -1, whole = -1;
    CTimebase(0.5).GetRates(perSec, whole);
    EXPECT_EQ(perSec, 2);
    EXPECT_EQ(whole, 0);
    CTimebase(2.5).GetRates(perSec, whole);
    EXPECT_EQ(perSec, 0);
    EXPECT_EQ(whole, 2);
    CTimebase(12.0).GetRates(perSec, whole);
    EXPECT_EQ(perSec, 0);
    EXPECT_EQ(whole, 0);
    EXPECT_TRUE(CTimebase(0.05).IsValid());
    EXPECT_TRUE(CTimebase(10.0).IsValid());
    EXPECT_FALSE(CTimebase(0.049).IsValid());
    EXPECT_FALSE(CTimebase().IsValid());
}

// dC is ticks x timebase x mA / 3600. An invalid timebase, 0 or 12, counts a tick as 1 s. Energy
// adds U in mV x dC / 1000. The first sample adds nothing.
TEST(Integrator, ChargeFromTicks)
{
    // One tick at 3600 mA is one mAh when a tick counts as a second.
    const struct { double timebase, dC; } cases[] = {{0.0, 1.0}, {0.5, 0.5}, {12.0, 1.0}};
    for (auto c : cases) {
        CAkkuKap kap;
        kap.m_timebase = CTimebase(c.timebase);
        EXPECT_EQ(Feed(kap, Sample(0, 12000, 3600)), 0.0);
        EXPECT_DOUBLE_EQ(Feed(kap, Sample(1, 12000, 3600)), c.dC) << c.timebase;
        EXPECT_DOUBLE_EQ(kap.m_C, c.dC);
        EXPECT_DOUBLE_EQ(kap.m_E, 12000 * c.dC / 1000.0);
    }
}

// With a time in seconds, the step is the time difference. It counts only if it is within 1 % of a
// valid timebase: 1.005 counts and 1.02 does not. Unlike the tick path, an invalid timebase counts
// nothing here.
TEST(Integrator, ChargeFromSecondsAcceptsOnlySteadySteps)
{
    const struct { double timebase, step; bool counted; } cases[] = {
        {1.0, 1.005, true}, {1.0, 0.995, true}, {1.0, 1.02, false}, {1.0, 0.98, false},
        {0.0, 1.0, false}, {12.0, 12.0, false}};
    for (auto c : cases) {
        CAkkuKap kap;
        kap.m_timebase = CTimebase(c.timebase);
        Feed(kap, Sample(0, 12000, 3600, 100.0));
        const double dC = Feed(kap, Sample(1, 12000, 3600, 100.0 + c.step));
        EXPECT_NEAR(dC, c.counted ? 3600 * c.step / 3600.0 : 0.0, 1e-9) << c.timebase << " " << c.step;
        EXPECT_NEAR(kap.m_stepSec, c.counted ? c.step : 0.0, 1e-9);
    }
}

// The first sample is left out of the average. Its row shows its own voltage with a count of 0,
// and later rows average from the second sample on: (11000 + 12001) / 2 truncates to 11500.
TEST(Integrator, AveragesSkipTheFirstSample)
{
    CAkkuKap kap;
    CAkkuDataClw row;
    Feed(kap, Sample(0, 10000, 1000), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColUavg], 10000.0);
    EXPECT_EQ(kap.m_avgCount, 0u);
    Feed(kap, Sample(1, 11000, 1000), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColUavg], 11000.0);
    Feed(kap, Sample(2, 12001, 1000), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColUavg], 11500.0);   // 23001 / 2 truncated
    EXPECT_EQ(kap.m_avgCount, 2u);
}

// Without a voltage, power is 0 and energy and the average count are unchanged. Charge still adds,
// giving 2 mAh after two steps, and the U column shows the marker.
TEST(Integrator, MissingVoltageLeavesPowerAndEnergyAlone)
{
    CAkkuKap kap;
    CAkkuDataClw row;
    Feed(kap, Sample(0, 12000, 3600), &row);
    Feed(kap, Sample(1, 12000, 3600), &row);
    const double e = kap.m_E;
    const uint32_t count = kap.m_avgCount;
    Feed(kap, Sample(2, NoValueMarker, 3600), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColP], 0.0);
    EXPECT_EQ(kap.m_E, e);
    EXPECT_EQ(kap.m_avgCount, count);
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColC], 2.0);   // the charge still counts
    EXPECT_EQ(row.col[CAkkuDataClw::ColU], NoValueMarkerD);
}

// The slope is the difference in mV x 1000 / the tick difference. It is 0 on the first sample, on
// a repeated tick count, on a missing voltage, and on the sample after a missing voltage.
TEST(Integrator, SlopeIsZeroWithoutTickStepOrVoltage)
{
    CAkkuKap kap;
    CAkkuDataClw row;
    Feed(kap, Sample(0, 12000, 0), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColSlope], 0.0);
    Feed(kap, Sample(2, 12010, 0), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColSlope], 5000.0);   // 10 mV * 1000 / 2 ticks
    Feed(kap, Sample(2, 12020, 0), &row);                 // repeated tick count
    EXPECT_EQ(row.col[CAkkuDataClw::ColSlope], 0.0);
    Feed(kap, Sample(3, NoValueMarker, 0), &row);         // no voltage
    EXPECT_EQ(row.col[CAkkuDataClw::ColSlope], 0.0);
    // The sample after a missing voltage has nothing to compare with; without
    // care the marker would enter the difference.
    Feed(kap, Sample(4, 12030, 0), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColSlope], 0.0);
    Feed(kap, Sample(5, 12029, 0), &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColSlope], -1000.0);
}

TEST(Integrator, LargeProductsDoNotOverflow)
{
    // 50 V at 50 A is 2.5e9 in mV x mA, beyond 32 bits; a million ticks at 10 A too.
    CAkkuKap kap;
    CAkkuDataClw row;
    Feed(kap, Sample(0, 50000, 50000), &row);
    // 50000 mV x 50000 mA / 1000 gives 2.5e6, computed without 32-bit overflow.
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColP], 2500000.0);
    Feed(kap, Sample(1000000, 50000, 10000), &row);
    EXPECT_DOUBLE_EQ(kap.m_dC, 1000000.0 * 10000 / 3600.0);
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColE], 50000 * kap.m_dC / 1000.0);
    // Small values give the same results as before.
    CAkkuKap small;
    Feed(small, Sample(0, 12345, -1500), &row);
    EXPECT_DOUBLE_EQ(row.col[CAkkuDataClw::ColP], 12345.0 * -1500 / 1000.0);
}

// A missing U12 shows the marker in both U12 columns, but m_U12avg keeps 4100. The first value,
// 4000, is left out of that average.
TEST(Integrator, MissingU12ShowsMarkerButKeepsAverage)
{
    CAkkuKap kap;
    CAkkuDataClw row;
    CAkkuData r = Sample(0, 12000, 0);
    r.SetValue(PackRecord::Voltage12, 4000);
    Feed(kap, r, &row);
    r.SetValue(PackRecord::Ticks, 1);
    r.SetValue(PackRecord::Voltage12, 4100);
    Feed(kap, r, &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColU12], 4100.0);
    EXPECT_EQ(row.col[CAkkuDataClw::ColU12avg], 4100.0);
    r.SetValue(PackRecord::Ticks, 2);
    r.SetValue(PackRecord::Voltage12, NoValueMarker);
    Feed(kap, r, &row);
    EXPECT_EQ(row.col[CAkkuDataClw::ColU12], NoValueMarkerD);
    EXPECT_EQ(row.col[CAkkuDataClw::ColU12avg], NoValueMarkerD);
    EXPECT_EQ(kap.m_U12avg, 4100);
}

// The U12 average divides by the samples that brought a U12: a gap in
// between must not pull it down (12000, missing, 12300 averages 12150).
TEST(Integrator, U12AverageCountsOnlySamplesWithU12)
{
    CAkkuKap kap;
    CAkkuDataClw row;
    // 11000 is the first sample and is skipped like the first voltage. 12000 and 12300 average to
    // 12150, and the gap in between does not count.
    const int32_t u12[] = {11000, 12000, NoValueMarker, 12300};
    for (int i = 0; i < 4; ++i) {
        CAkkuData r = Sample(i, 12000, 0);
        r.SetValue(PackRecord::Voltage12, u12[i]);
        Feed(kap, r, &row);
    }
    EXPECT_EQ(row.col[CAkkuDataClw::ColU12avg], 12150.0);
    EXPECT_EQ(row.col[CAkkuDataClw::ColUavg], 12000.0);
}

// Column 0 holds the ticks and column 6 the temperature. Columns 11 to 24 hold cells 1 to 14, and
// columns 25 to 28 repeat cells 1 to 4. Column 29 holds the seconds, and columns 30 to 35 hold the
// six values from Throttle on.
TEST(Integrator, RowCarriesRawColumns)
{
    CAkkuData r = Sample(7, 12000, 500, 3.25);
    r.SetValue(PackRecord::Temperature, 25);
    for (int k = 0; k < 14; ++k)
        r.SetValue(PackRecord::CellIndex(k), 3000 + k);
    for (int k = 0; k < 6; ++k)
        r.SetValue(PackRecord::Throttle + k, 100 + k);
    CAkkuKap kap;
    CAkkuDataClw row;
    Feed(kap, r, &row);
    EXPECT_EQ(row.col[0], 7.0);
    EXPECT_EQ(row.col[6], 25.0);
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(row.col[11 + k], 3000.0 + k);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(row.col[25 + k], 3000.0 + k);
    EXPECT_EQ(row.col[29], 3.25);
    EXPECT_TRUE(row.HasTimeSec());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(row.col[30 + k], 100.0 + k);
}

// Cell averages include the first sample, and a marker value does not pull the average down. Each
// integral adds the cell volts x dC: cell 1 gets 4 V x 1 mAh twice, making 8, and cell 2 gets only
// the third step, 3 V, making 3.
TEST(Integrator, CellAveragesCountEveryValue)
{
    CAkkuKap kap;
    CAkkuDataClw row;
    CAkkuDataCellInfoData info;
    for (int i = 0; i < 3; ++i) {
        CAkkuData r = Sample(i, 4000, 3600);
        r.SetValue(PackRecord::Cell1, 4000);
        info.value[0] = 4000;
        info.value[1] = i == 1 ? NoValueMarkerD : 3000;
        kap.AddSampleCellInfo(r.GetValues(), row, info);
        EXPECT_DOUBLE_EQ(info.average[0], 4000.0) << i;
        EXPECT_DOUBLE_EQ(info.average[1], 3000.0) << i;
    }
    // Two one-mAh steps at 4 V and 3 V.
    EXPECT_DOUBLE_EQ(info.integral[0], 8.0);
    EXPECT_DOUBLE_EQ(info.integral[1], 3.0);

    // Without U12 and cell 1 nothing is touched.
    CAkkuDataCellInfoData quiet;
    quiet.value[0] = 4000;
    CAkkuData r = Sample(3, 4000, 3600);
    kap.AddSampleCellInfo(r.GetValues(), row, quiet);
    EXPECT_EQ(quiet.average[0], 0.0);
}

// GetName indexes by column and returns null from 36 on. FindIndex uses its own numbering: the
// name of column 25 is found as 11. Unknown or partial names give 0.
TEST(ColumnNames, LookupByIndexAndName)
{
    EXPECT_STREQ(ColumnNameTable::GetName(25), L"Uc1 [v]");
    EXPECT_STREQ(ColumnNameTable::GetName(0), L"t [sec]");
    EXPECT_STREQ(ColumnNameTable::GetName(1), L"U [V]");
    EXPECT_STREQ(ColumnNameTable::GetName(6), L"T [\u00B0C]");
    EXPECT_EQ(ColumnNameTable::GetName(36), nullptr);
    EXPECT_EQ(ColumnNameTable::FindIndex(L"Uc1 [v]"), 11);
    EXPECT_EQ(ColumnNameTable::FindIndex(L"t [sec]"), 0);
    EXPECT_EQ(ColumnNameTable::FindIndex(L"Uc12[V]"), 25);
    EXPECT_EQ(ColumnNameTable::FindIndex(L"Uc14 [v]"), 24);
    EXPECT_EQ(ColumnNameTable::FindIndex(L"nothing"), 0);
    EXPECT_EQ(ColumnNameTable::FindIndex(L"U [V"), 0);
}
