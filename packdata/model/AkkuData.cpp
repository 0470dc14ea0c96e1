/*
 * Implements the pack record and integrator types. CTimebase turns the header's rate bytes into
 * seconds per sample, and CAkkuData holds one 28-value block and moves its first record-length
 * bytes through an archive. CAkkuKap loads such a block, runs the shared integration step and
 * writes the 36 computed columns into a CAkkuDataClw row, whose columns ColumnNameTable maps to
 * and from display names. The cell info step adds running per-cell averages and charge-weighted
 * integrals on top of an ordinary sample.
 */
#include "AkkuData.h"

#include "Archive.h"

#include <cstring>
#include <cwchar>
#include <limits>

// ---------------------------------------------------------------------------
// CTimebase

CTimebase::CTimebase(int8_t samplesPerSecond, int8_t wholeSeconds)
{
    // Whole seconds win when positive: (4, 0) gives 0.25 s and (0, 2) gives 2 s. A rate outside
    // 1..20, or more than 10 whole seconds, gives 0.0, which IsValid rejects.
    if (wholeSeconds <= 0)
        m_seconds = (samplesPerSecond >= 1 && samplesPerSecond <= 20) ? 1.0 / samplesPerSecond : 0.0;
    else
        m_seconds = (wholeSeconds <= 10) ? double(wholeSeconds) : 0.0;
}

void CTimebase::GetRates(int8_t& samplesPerSecond, int8_t& wholeSeconds) const
{
    if (IsValid()) {
        // Both parts come from the one interval, so they rebuild it through the constructor: 0.25
        // s yields 4 and 0, and 2 s yields 0 and 2.
        samplesPerSecond = int8_t(int(1.0 / m_seconds));
        wholeSeconds = int8_t(int(m_seconds));
    } else {
        samplesPerSecond = 0;
        wholeSeconds = 0;
    }
}

// ---------------------------------------------------------------------------
// CAkkuDataClw

void CAkkuDataClw::Reset()
{
    cellSlots = 0;
    output = 0;
    status = ' ';
    flag = 0;
    for (int i = 0; i < ColumnCount; ++i)
        col[i] = 0.0;
    // Temperature, U12, the 14 cell columns and columns 29..35 start as missing; the other
    // columns, the U12 average and the four copied cell columns included, start at 0.
    col[ColT] = NoValueMarkerD;
    col[ColU12] = NoValueMarkerD;
    for (int i = 11; i <= 24; ++i)
        col[i] = NoValueMarkerD;
    for (int i = 29; i <= 35; ++i)
        col[i] = NoValueMarkerD;
    timebase.Reset();
}

// ---------------------------------------------------------------------------
// ColumnNameTable

const ColumnNameTable::Entry ColumnNameTable::Entries[CAkkuDataClw::ColumnCount] = {
    {L"t [min]", L"t [sec]"},
    {L"U [V]", nullptr},
    {L"I [A]", nullptr},
    {L"P [W]", nullptr},
    {L"C [mAh]", nullptr},
    {L"E [Wh]", nullptr},
    {L"T [\u00B0C]", nullptr},
    {L"Uavg[V\u00F8]", nullptr},
    {L"S[mV/s]", nullptr},
    {L"U12 [V]", nullptr},
    {L"U12\u00F8[V]", nullptr},
    {L"Ucell[v]", L"Uc1 [v]"},
    {L"Ucell[v]", L"Uc2 [v]"},
    {L"Ucell[v]", L"Uc3 [v]"},
    {L"Ucell[v]", L"Uc4 [v]"},
    {L"Ucell[v]", L"Uc5 [v]"},
    {L"Ucell[v]", L"Uc6 [v]"},
    {L"Ucell[v]", L"Uc7 [v]"},
    {L"Ucell[v]", L"Uc8 [v]"},
    {L"Ucell[v]", L"Uc9 [v]"},
    {L"Ucell[v]", L"Uc10 [v]"},
    {L"Ucell[v]", L"Uc11 [v]"},
    {L"Ucell[v]", L"Uc12 [v]"},
    {L"Ucell[v]", L"Uc13 [v]"},
    {L"Ucell[v]", L"Uc14 [v]"},
    {L"Uc12[V]", L"Uc1 [v]"},
    {L"Uc12[V]", L"Uc2 [v]"},
    {L"Umin[V]", nullptr},
    {L"Imax[A]", nullptr},
    {L"t [sec]", nullptr},
    {L"Gas[%%]", nullptr},
    {L"Ts[\u00B0C]", nullptr},
    {L"M[U/min]", nullptr},
    {L"H[U/min]", nullptr},
    {L"Tmot[\u00B0C]", nullptr},
    {L"Taccu[\u00B0C]", nullptr},
};

const wchar_t* ColumnNameTable::GetName(int index)
{
    if (index < 0 || index >= CAkkuDataClw::ColumnCount)
        return nullptr;
    const Entry& e = Entries[index];
    // With alternates, column 0 shows as t [sec] and the cell columns as Uc1 [v] and so on, not as
    // their shared name.
    return e.alternate ? e.alternate : e.name;
}

int ColumnNameTable::FindIndex(const wchar_t* name)
{
    if (!name)
        return 0;
    // The first hit wins: Ucell[v] finds 11, Uc1 [v] finds 11 before 25, and t [sec] finds 0
    // before 29. A miss also returns 0, the same as column 0.
    for (int i = 0; i < CAkkuDataClw::ColumnCount; ++i) {
        const Entry& e = Entries[i];
        if (std::wcscmp(e.name, name) == 0)
            return i;
        if (e.alternate && std::wcscmp(e.alternate, name) == 0)
            return i;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// CAkkuData

CAkkuData::CAkkuData(int32_t length) : m_length(length)
{
    SetDefaultValues();
}

CAkkuData::CAkkuData(const int32_t* block, int32_t length) : m_length(length)
{
    // All 28 values are copied whatever the length; the length only limits what Serialize moves.
    std::memcpy(m_values, block, sizeof m_values);
}

void CAkkuData::SetDefaultValues()
{
    for (int i = 0; i < PackRecord::ValueCount; ++i)
        m_values[i] = NoValueMarker;
    for (int i = 0; i <= 3; ++i)
        m_values[i] = 0;
    m_values[PackRecord::Reserved] = 0;
    // Ticks, voltage, current, temperature and the reserved slot start at 0 and all else as
    // missing; the time seconds then overwrite both slots 20 and 21 with the double marker.
    SetTimeSec(NoValueMarkerD);
}

int CAkkuData::ClampedLength() const
{
    if (m_length < 0)
        return 0;
    return m_length > PackRecord::BlockBytes ? PackRecord::BlockBytes : m_length;
}

void CAkkuData::Serialize(CArchive& ar)
{
    const UINT n = UINT(ClampedLength());
    // Values past the record length are neither written nor read, so after loading they keep what
    // they held before.
    if (ar.IsStoring())
        ar.Write(m_values, n);
    else
        ar.ReadExact(m_values, n);
}

int CAkkuData::GetCellCount() const
{
    return (m_length - 16) / 4 - 1;
}

void CAkkuData::CopyValues(int32_t* out) const
{
    std::memcpy(out, m_values, sizeof m_values);
}

double CAkkuData::GetTimeSec() const
{
    double d;
    std::memcpy(&d, &m_values[PackRecord::TimeSec], sizeof d);
    return d;
}

void CAkkuData::SetTimeSec(double seconds)
{
    std::memcpy(&m_values[PackRecord::TimeSec], &seconds, sizeof seconds);
}

// ---------------------------------------------------------------------------
// CAkkuDataCellInfoData

void CAkkuDataCellInfoData::Reset()
{
    t = NoValueMarkerD;
    for (int k = 0; k < 7; ++k) {
        value[k] = 0.0;
        average[k] = 0.0;
        integral[k] = 0.0;
    }
    cellSlots = 0;
    timeSec = NoValueMarkerD;
    timebase.Reset();
}

// ---------------------------------------------------------------------------
// CAkkuKap

void CAkkuKap::Reset()
{
    m_sampleCount = 0;
    m_P = m_C = m_dC = m_E = m_sumU = m_sumU12 = 0.0;
    m_u12Count = 0;
    for (int k = 0; k < 7; ++k) {
        m_cellSum[k] = 0.0;
        m_cellIntegral[k] = 0.0;
        m_cellCount[k] = 0;
    }
    m_t = m_prevT = m_dt = m_U = m_prevU = m_I = m_T = m_Uavg = m_U12avg = m_slope = 0;
    m_U12 = NoValueMarker;
    m_spare = NoValueMarker;
    for (int k = 0; k < 14; ++k)
        m_cells[k] = NoValueMarker;
    m_timeSec = NoValueMarkerD;
    m_prevTimeSec = 0.0;
    m_stepSec = 0.0;
    for (int k = 0; k < 6; ++k)
        m_ctrl[k] = NoValueMarker;
    // The time base is cleared too, so an owner must set it again before feeding samples;
    // CAkkuDataHd::ResetIntegration keeps it.
    m_timebase.Reset();
    m_avgCount = 0;
}

void CAkkuKap::Load(const int32_t* block)
{
    using namespace PackRecord;
    // The reserved slot is not loaded; every other slot of the block feeds the state.
    m_t = block[Ticks];
    m_U = block[Voltage];
    m_I = block[Current];
    m_T = block[Temperature];
    m_U12 = block[Voltage12];
    for (int k = 0; k < 14; ++k)
        m_cells[k] = block[CellIndex(k)];
    std::memcpy(&m_timeSec, &block[TimeSec], sizeof m_timeSec);
    for (int k = 0; k < 6; ++k)
        m_ctrl[k] = block[Throttle + k];
}

void CAkkuKap::AddSample(const int32_t* block, CAkkuDataClw& row)
{
    Load(block);
    Step();
    FillRow(row);
}

void CAkkuKap::Advance(const int32_t* block)
{
    Load(block);
    Step();
}

void CAkkuKap::AddAkkuData(const CAkkuData& record, CAkkuDataClw& row, const CTimebase* timebase)
{
    if (timebase)
        m_timebase = *timebase;
    AddSample(record.GetValues(), row);
}

void CAkkuKap::Step()
{
    StepT<true>();
}

bool CAkkuKapInputs::SameBits(const CAkkuKapInputs& o) const
{
    // Comparing bytes makes a NaN equal to itself but tells 0.0 from -0.0, unlike operator==.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return same(timebase.GetSeconds(), o.timebase.GetSeconds()) && prevT == o.prevT && prevU == o.prevU &&
           sampleCount == o.sampleCount && U12avg == o.U12avg && spare == o.spare &&
           same(prevTimeSec, o.prevTimeSec) && same(C, o.C) && same(E, o.E) && same(sumU, o.sumU) &&
           same(sumU12, o.sumU12) && avgCount == o.avgCount && u12Count == o.u12Count;
}

void CAkkuKap::FillRow(CAkkuDataClw& row) const
{
    row.col[0] = m_t;
    row.col[1] = m_U;
    row.col[2] = m_I;
    row.col[3] = m_P;
    row.col[4] = m_C;
    row.col[5] = m_E;
    row.col[6] = m_T;
    row.col[7] = m_Uavg;
    row.col[8] = m_slope;
    // Columns 9 and 10 show missing whenever the sample has no U12, even though m_U12avg keeps the
    // average of earlier samples.
    if (HasValue(m_U12)) {
        row.col[9] = m_U12;
        row.col[10] = m_U12avg;
    } else {
        row.col[9] = NoValueMarkerD;
        row.col[10] = NoValueMarkerD;
    }
    for (int k = 0; k < 14; ++k)
        row.col[11 + k] = m_cells[k];
    for (int k = 0; k < 4; ++k)
        row.col[25 + k] = m_cells[k];
    row.col[29] = m_timeSec;
    for (int k = 0; k < 6; ++k)
        row.col[30 + k] = m_ctrl[k];
}

void CAkkuKap::AddSampleCellInfo(const int32_t* block, CAkkuDataClw& row, CAkkuDataCellInfoData& info)
{
    AddSample(block, row);
    // Samples with neither U12 nor a first cell still move the integrator and the row, but leave
    // the per-cell sums and the info averages and integrals untouched.
    if (!HasValue(m_U12) && !HasValue(m_cells[0]))
        return;
    for (int k = 0; k < 7; ++k) {
        const double v = info.value[k];
        if (!HasValue(v))
            continue;
        // Each cell's average counts exactly the values that went into its sum.
        m_cellSum[k] += v;
        ++m_cellCount[k];
        info.average[k] = m_cellSum[k] / m_cellCount[k];
        // m_dC is the charge step that AddSample just worked out; a cell at 4000 with an m_dC of
        // 2.5 adds 10 to its integral.
        m_cellIntegral[k] += v * m_dC / 1000.0;
        info.integral[k] = m_cellIntegral[k];
    }
}
