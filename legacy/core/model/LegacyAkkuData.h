#pragma once
// The value types behind every pack of the legacy program: the stored record,
// its computed row, the running integrator, the cell-info record, the
// per-axis info table, the chart layout record and the view's highlight flags.
// Time is in seconds, voltages in mV, currents in mA.
#include <cstdint>

namespace legacy {

// A value the device did not report: the bit pattern 0x80000001.
constexpr int32_t NoValue = -2147483647;
constexpr double NoValueD = -2147483647.0;
inline bool IsValue(int32_t v) { return v != NoValue; }
inline bool IsValue(double v) { return v != NoValueD; }

// Slots of the 19-value record block.
namespace Rec {
enum : int {
    Time = 0, Voltage = 1, Current = 2, Temperature = 3,
    Cell1 = 4,        // cells 1-7 at 4..10
    Voltage12 = 11,
    Cell8 = 12,       // cells 8-14 at 12..18
    Count = 19
};
constexpr int CellSlot(int k) { return k < 7 ? Cell1 + k : Cell8 + (k - 7); } // k 0..13
constexpr int MaxLength = Count * 4;   // 76 bytes
constexpr int MinLength = 16;
} // namespace Rec

// The computed display row of one record. Doubles, in this order.
class TAkkuDataClw {
public:
    enum : int {
        Time = 0, Voltage = 1, Current = 2, Capacity = 3, Energy = 4, Temperature = 5,
        AverageVoltage = 6, Slope = 7, Voltage12 = 8, AverageVoltage12 = 9,
        Cell1 = 10,       // cells 1-14 at 10..23
        Repeat1 = 24,     // cells 1-4 again at 24..27
        Extra1 = 28, Extra2 = 29,
        Count = 30
    };
    TAkkuDataClw() { Clear(); }
    // Counts and pack 0, status blank, every value 0 except the cells, the
    // temperature and the 12-bit voltage, which have no value.
    void Clear();

    int32_t cellCount;
    int32_t pack;
    char status;
    double v[Count];
};

class TAkkuData {
public:
    // Block zero, values 4 to 18 without a value, row cleared.
    explicit TAkkuData(int32_t length = Rec::MinLength);
    // The 19 values copied (76 bytes), row cleared.
    TAkkuData(const int32_t* values, int32_t length);

    const int32_t* GetValues() const { return m_values; }
    int32_t* GetValues() { return m_values; }
    int32_t GetValue(int slot) const { return m_values[slot]; }
    TAkkuDataClw& GetClw() { return m_row; }
    const TAkkuDataClw& GetClw() const { return m_row; }
    int32_t GetLength() const { return m_length; }
    void SetLength(int32_t length) { m_length = length; }
    // length / 4 - 5 when the length is above 23, else 0.
    int GetCellCount() const;

private:
    int32_t m_length;
    int32_t m_values[Rec::Count];
    TAkkuDataClw m_row;
};

// Per-cell values of one sample for the "Cells" window.
class CAkkuDataCellInfoData {
public:
    CAkkuDataCellInfoData() { Clear(); }
    void Clear();

    double time;
    double cell[7];
    double average[7];   // since the start
    double energy[7];    // mWh
    int32_t count;
};

// Capacity, energy, averages and slope of a running pack.
class TAkkuKap {
public:
    TAkkuKap() { Reset(); }
    void Reset();
    // Takes one record's 19 values and fills the computed row.
    void Add(const int32_t* values, TAkkuDataClw& row);
    // The same, then the cell sums, averages and energies of cells 1 to 7.
    void AddWithCells(const int32_t* values, TAkkuDataClw& row, CAkkuDataCellInfoData& cells);

    uint32_t m_sampleCount;
    double m_capacity;       // mAh
    double m_capacityStep;   // of the latest sample
    double m_energy;         // mWh
    double m_voltageSum, m_voltage12Sum;
    double m_cellSum[7], m_cellEnergy[7];
    int32_t m_time, m_prevTime, m_timeStep;
    int32_t m_voltage, m_prevVoltage, m_current, m_temperature;
    int32_t m_averageVoltage, m_averageVoltage12, m_slope, m_voltage12, m_spare;
    int32_t m_cells[14];
    int32_t m_averagingCount;
    // Each average divides by the values it really summed.
    int32_t m_voltage12Count;
    int32_t m_cellCountUsed[7];
};

// What the cursor-info window shows: one entry per quantity.
class TAkkuInfo {
public:
    struct Entry {
        double divisor;
        uint8_t shown;
        char label[20];
        int32_t colour;
        double value;
    };
    TAkkuInfo() { Reset(); }
    void Reset();
    Entry entries[24];
};

// Layout values of a chart for a client size.
class CAkkuWinPos {
public:
    CAkkuWinPos() { SetLayout(0, 0); }
    void SetLayout(int width, int height);

    double leftMargin;      // w x 0.02
    double rightMargin;     // w / 15
    double bottomMargin;    // h / 12 + r + 10
    double topMargin;       // h / 9 + r + 10
    double offset1;         // w / 68
    double offset2;         // w / 64
    double axisWidth;       // w x 0.0543478
    double spare;           // 0
    double axisPitch;       // w x 0.0543478
    int32_t textRow;        // r = h / 96
    int32_t textHeight1;    // h / 64
    int32_t textHeight2;    // h / 64
};

// Area highlight flags of the graph view.
class THelp {
public:
    THelp() { Clear(); }
    void Clear();
    uint8_t flags[9];
};

} // namespace legacy
