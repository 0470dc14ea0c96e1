#pragma once
// Raw pack record, computed display row, integrator and the sample interval.
//
// A record is a fixed block of 28 signed 32-bit values; only the first
// "record length" bytes of it travel through pack files. The integrator turns
// a stream of records into computed rows (power, charge, energy, averages,
// slope) in the units that the views show after scaling.

#include "Object.h"

#include <cstdint>

// A value that the device did not report. Anything at or below the marker
// counts as missing.
constexpr int32_t NoValueMarker = -2147483647;   // bit pattern 0x80000001
constexpr double NoValueMarkerD = -2147483647.0;

inline bool HasValue(int32_t v) { return v > NoValueMarker; }
inline bool HasValue(double v) { return v > NoValueMarkerD; }

// ---------------------------------------------------------------------------
// Sample interval in seconds per sample; 0.0 when not announced.
class CTimebase
{
public:
    CTimebase() = default;
    explicit CTimebase(double seconds) : m_seconds(seconds) {}
    // From the pack header's two signed bytes: samples per second and whole
    // seconds per sample.
    CTimebase(int8_t samplesPerSecond, int8_t wholeSeconds);

    double GetSeconds() const { return m_seconds; }
    void SetSeconds(double seconds) { m_seconds = seconds; }
    void Reset() { m_seconds = 0.0; }
    bool IsValid() const { return m_seconds >= 0.05 && m_seconds <= 10.0; }
    // Integer parts of 1/seconds and of seconds when valid, else 0 and 0.
    void GetRates(int8_t& samplesPerSecond, int8_t& wholeSeconds) const;

    bool operator==(const CTimebase& o) const { return m_seconds == o.m_seconds; }

private:
    double m_seconds = 0.0;
};

// ---------------------------------------------------------------------------
// Slot indices of the 28-value block (the pack record layout).
namespace PackRecord {
enum : int {
    Ticks = 0,          // sample count in time-base ticks
    Voltage = 1,        // mV
    Current = 2,        // mA
    Temperature = 3,    // degrees C
    Cell1 = 4,          // cells 1-7 at 4..10
    Voltage12 = 11,     // 12-bit voltage, mV
    Cell8 = 12,         // cells 8-14 at 12..18
    Reserved = 19,
    TimeSec = 20,       // IEEE double over slots 20 and 21, seconds
    Throttle = 22,
    ControllerTemp = 23,
    MotorSpeed = 24,
    HallSpeed = 25,
    MotorTemp = 26,
    BatteryTemp = 27,
    ValueCount = 28
};
// Block index of cell k (0-based, 0..13).
constexpr int CellIndex(int k) { return k < 7 ? Cell1 + k : Cell8 + (k - 7); }
constexpr int BlockBytes = ValueCount * 4;   // 112
// Power in mW from a voltage in mV and a current in mA; 0 without a voltage.
inline double Power(int32_t voltage, int32_t current)
{
    return HasValue(voltage) ? double(int64_t(voltage) * current) / 1000.0 : 0.0;
}
} // namespace PackRecord

// ---------------------------------------------------------------------------
// Computed display row of one record.
class CAkkuDataClw
{
public:
    enum { ColumnCount = 36 };
    // Column indices.
    enum : int {
        ColTicks = 0, ColU = 1, ColI = 2, ColP = 3, ColC = 4, ColE = 5, ColT = 6,
        ColUavg = 7, ColSlope = 8, ColU12 = 9, ColU12avg = 10, ColCell1 = 11,
        ColCell1Copy = 25, ColTimeSec = 29, ColThrottle = 30
    };

    CAkkuDataClw() { Reset(); }
    CAkkuDataClw(const CAkkuDataClw&) = default;
    CAkkuDataClw& operator=(const CAkkuDataClw&) = default;
    virtual ~CAkkuDataClw() = default;

    void Reset();
    bool HasTimeSec() const { return HasValue(col[ColTimeSec]); }
    void SetTimebase(const CTimebase& tb) { timebase = tb; }
    const CTimebase& GetTimebase() const { return timebase; }

    int32_t cellSlots = 0;   // set by the online record parser
    int32_t output = 0;      // 1..3
    char status = ' ';
    char flag = 0;           // 'i' or 0
    double col[ColumnCount];
    CTimebase timebase;
};

// Column names shown by the views and used to find a column by name.
class ColumnNameTable
{
public:
    struct Entry { const wchar_t* name; const wchar_t* alternate; };
    static const Entry Entries[CAkkuDataClw::ColumnCount];

    // The alternate name when the entry has one, else the name; null outside 0..35.
    static const wchar_t* GetName(int index);
    // First entry whose name (then alternate) equals the text exactly; 0 when none.
    static int FindIndex(const wchar_t* name);
};

// ---------------------------------------------------------------------------
// One raw pack record.
class CAkkuData : public CObject
{
public:
    // A record of the given length in bytes with every value at its default.
    explicit CAkkuData(int32_t length = 16);
    // Copies all 112 bytes of the block; the row stays empty.
    CAkkuData(const int32_t* block, int32_t length);
    CAkkuData(const CAkkuData&) = default;
    CAkkuData& operator=(const CAkkuData&) = default;
    ~CAkkuData() override = default;

    // Reads or writes exactly record-length bytes at the start of the block
    // (never more than the block holds).
    void Serialize(CArchive& ar) override;

    int32_t GetLength() const { return m_length; }
    void SetLength(int32_t length) { m_length = length; }
    // (length - 16) / 4 - 1: 0 for 20 bytes, 7 for 48, 14 for 76.
    int GetCellCount() const;

    CAkkuDataClw& GetRow() { return m_row; }
    const CAkkuDataClw& GetRow() const { return m_row; }
    CAkkuDataClw CopyRow() const { return m_row; }
    void CopyValues(int32_t* out) const;   // 28 values

    int32_t* GetValues() { return m_values; }
    const int32_t* GetValues() const { return m_values; }
    int32_t GetValue(int index) const { return m_values[index]; }
    void SetValue(int index, int32_t v) { m_values[index] = v; }
    double GetTimeSec() const;
    void SetTimeSec(double seconds);

    // Values reset to the defaults of a new record (length untouched).
    void SetDefaultValues();
    // The record length limited to what the block holds (0..112).
    int ClampedLength() const;

private:
    int32_t m_length = 16;
    int32_t m_values[PackRecord::ValueCount];
    CAkkuDataClw m_row;
};

// ---------------------------------------------------------------------------
// Per-cell info block of one sample (cells 1-7).
class CAkkuDataCellInfoData
{
public:
    CAkkuDataCellInfoData() { Reset(); }
    virtual ~CAkkuDataCellInfoData() = default;
    void Reset();

    double t;               // ticks
    double value[7];        // mV
    double average[7];
    double integral[7];
    int32_t cellSlots;
    double timeSec;         // seconds
    CTimebase timebase;
};

// ---------------------------------------------------------------------------
// What the next sample of an integrator reads from its state: every other
// value is loaded from the sample or written before it is read. Two states
// with equal inputs give the same row and are left alike by the same sample.
struct CAkkuKapInputs
{
    CTimebase timebase;
    int32_t prevT, prevU, sampleCount, U12avg, spare;
    double prevTimeSec, C, E, sumU, sumU12;
    uint32_t avgCount, u12Count;

    bool operator==(const CAkkuKapInputs&) const = default;
    // Equal bit for bit (a NaN time equals itself here).
    bool SameBits(const CAkkuKapInputs& o) const;
};

// The running state of an integrator: everything one sample reads or leaves
// behind. The per-cell sums of the cell info block are not part of it.
struct CAkkuKapState
{
    int32_t m_sampleCount;
    double m_P, m_C, m_dC, m_E, m_sumU, m_sumU12;
    int32_t m_t, m_prevT, m_dt, m_U, m_prevU, m_I, m_T, m_Uavg, m_U12avg, m_slope, m_U12, m_spare;
    int32_t m_cells[14];
    double m_timeSec, m_prevTimeSec, m_stepSec;
    int32_t m_ctrl[6];         // block slots 22..27
    uint32_t m_avgCount;
    uint32_t m_u12Count;       // samples counted into the U12 sum
    // Set by the owner before feeding.
    CTimebase m_timebase;

    CAkkuKapInputs Inputs() const
    {
        return {m_timebase, m_prevT, m_prevU, m_sampleCount, m_U12avg, m_spare, m_prevTimeSec,
                m_C,        m_E,     m_sumU,  m_sumU12,      m_avgCount, m_u12Count};
    }
    bool SameInputs(const CAkkuKapInputs& o) const { return Inputs() == o; }
    // A state that continues as one with these inputs would (the values that
    // only a sample writes are left as they are).
    void SetInputs(const CAkkuKapInputs& in)
    {
        m_timebase = in.timebase;
        m_prevT = in.prevT;
        m_prevU = in.prevU;
        m_sampleCount = in.sampleCount;
        m_U12avg = in.U12avg;
        m_spare = in.spare;
        m_prevTimeSec = in.prevTimeSec;
        m_C = in.C;
        m_E = in.E;
        m_sumU = in.sumU;
        m_sumU12 = in.sumU12;
        m_avgCount = in.avgCount;
        m_u12Count = in.u12Count;
    }

    // The running state moves on as the integrator's Advance moves it, from
    // the values of a sample that it depends on; the results that only the
    // sample's own row shows (power, average voltage, slope) are not worked
    // out, so a row needs a full Advance after it. For long runs of stored
    // records.
    void AdvanceInputs(int32_t t, int32_t U, int32_t I, int32_t U12, double timeSec)
    {
        m_t = t;
        m_U = U;
        m_I = I;
        m_U12 = U12;
        m_timeSec = timeSec;
        StepT<false>();
    }

protected:
    // The integration step over the loaded sample; the sample's own results
    // only with Full.
    template <bool Full>
    void StepT();
};

// Integrator of one pack.
class CAkkuKap : public CAkkuKapState
{
public:
    CAkkuKap() { Reset(); }
    virtual ~CAkkuKap() = default;

    void Reset();
    // Loads one 28-value block into the state and integrates it into the row.
    void AddSample(const int32_t* block, CAkkuDataClw& row);
    void AddSampleCellInfo(const int32_t* block, CAkkuDataClw& row, ::CAkkuDataCellInfoData& info);
    // A given time base becomes the integrator's first.
    void AddAkkuData(const CAkkuData& record, CAkkuDataClw& row, const CTimebase* timebase = nullptr);
    // AddSample without the row: the state moves on, the row can be had later
    // from FillRow.
    void Advance(const int32_t* block);
    // The computed columns of the last sample, as AddSample writes them.
    void FillRow(CAkkuDataClw& row) const;
    // Takes over the running state of an integrator that has just run a
    // sample from a state whose inputs equal this one's.
    void TakeState(const CAkkuKapState& after) { static_cast<CAkkuKapState&>(*this) = after; }

    // Per-cell sums of the cell info step.
    double m_cellSum[7], m_cellIntegral[7];
    uint32_t m_cellCount[7];   // values counted into each cell sum

private:
    void Load(const int32_t* block);
    void Step();
};

template <bool Full>
inline void CAkkuKapState::StepT()
{
    const bool tbValid = m_timebase.IsValid();
    const double tb = m_timebase.GetSeconds();

    // Tick counts wrap like the device's 32-bit counter.
    m_dt = int32_t(uint32_t(m_t) - uint32_t(m_prevT));

    double b = 0.0;
    if (HasValue(m_timeSec) && tbValid)
        b = m_timeSec - m_prevTimeSec;
    if (!(0.99 * b <= tb && tb <= 1.01 * b))
        b = 0.0;
    m_stepSec = b;

    // Products in 64 bits: a long or strong charge overflows 32 bits.
    if (HasValue(m_timeSec)) {
        m_dC = (b > 0.0 && HasValue(m_I)) ? m_I * b / 3600.0 : 0.0;
    } else {
        double x = 0.0;
        if (m_dt != 0 && HasValue(m_I))
            x = double(int64_t(m_dt) * m_I) / 3600.0;
        m_dC = tbValid ? x * tb : x;
    }

    if constexpr (Full)
        m_P = PackRecord::Power(m_U, m_I);

    m_C += m_dC;
    if (HasValue(m_U) && m_dC != 0.0)
        m_E += m_U * m_dC / 1000.0;

    if (m_sampleCount > 0 && HasValue(m_U)) {
        ++m_avgCount;
        m_sumU += m_U;
        if (HasValue(m_U12)) {
            m_sumU12 += m_U12;
            ++m_u12Count;
        }
    }
    if constexpr (Full)
        m_Uavg = m_avgCount > 0 ? int32_t(m_sumU / m_avgCount) : m_U;
    // Divided by the samples that brought a U12, so an occasional gap does
    // not pull the average down.
    if (HasValue(m_U12))
        m_U12avg = m_u12Count > 0 ? int32_t(m_sumU12 / m_u12Count) : m_U12;

    if (m_sampleCount == 0)
        m_prevU = m_U;
    ++m_sampleCount;

    // Without a tick difference or without both voltages there is no slope;
    // a missing voltage must never enter the difference as the marker.
    if constexpr (Full) {
        if (m_dt != 0 && HasValue(m_U) && HasValue(m_prevU)) {
            const int64_t slope = (int64_t(m_U) - m_prevU) * 1000 / m_dt;
            m_slope = slope > INT32_MAX ? INT32_MAX : (slope < INT32_MIN ? INT32_MIN : int32_t(slope));
        } else {
            m_slope = 0;
        }
    }

    m_prevT = m_t;
    m_prevU = m_U;
    m_prevTimeSec = m_timeSec;
}
