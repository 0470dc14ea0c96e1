/*
 * Implements the pack value types. At their centre is TAkkuKap::Add, which folds one record into
 * capacity, energy, averages and slope and writes the computed display row. AddWithCells then adds
 * per-cell sums and energies for cells 1 to 7. The other methods reset each record to its empty
 * state, and CAkkuWinPos derives chart margins from a client size.
 */
#include "LegacyAkkuData.h"

#include <cstring>

namespace legacy {

namespace {

int32_t Clamp32(int64_t v)
{
    // The lower bound is INT32_MIN + 2, so a clamped result is never NoValue (INT32_MIN + 1) or
    // INT32_MIN.
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN + 2 ? INT32_MIN + 2 : int32_t(v);
}

} // namespace

void TAkkuDataClw::Clear()
{
    cellCount = 0;
    pack = 0;
    status = ' ';
    for (double& d : v)
        d = 0.0;
    for (int k = 0; k < 14; ++k)
        v[Cell1 + k] = NoValueD;
    v[Temperature] = NoValueD;
    v[Voltage12] = NoValueD;
}

TAkkuData::TAkkuData(int32_t length) : m_length(length)
{
    std::memset(m_values, 0, sizeof m_values);
    // Only the cell slots and the 12-bit voltage start without a value; time, voltage, current and
    // temperature stay 0.
    for (int i = 4; i < Rec::Count; ++i)
        m_values[i] = NoValue;
}

TAkkuData::TAkkuData(const int32_t* values, int32_t length) : m_length(length)
{
    // All 19 values are copied whatever the length, so the source must hold 19.
    std::memcpy(m_values, values, sizeof m_values);
}

int TAkkuData::GetCellCount() const
{
    // Examples: length 48 gives 7 cells, 76 gives 14 and 16 gives 0.
    return m_length > 23 ? m_length / 4 - 5 : 0;
}

void CAkkuDataCellInfoData::Clear()
{
    time = NoValueD;
    for (int k = 0; k < 7; ++k)
        cell[k] = average[k] = energy[k] = 0.0;
    count = 0;
}

void TAkkuKap::Reset()
{
    m_sampleCount = 0;
    m_capacity = m_capacityStep = m_energy = 0.0;
    m_voltageSum = m_voltage12Sum = 0.0;
    for (int k = 0; k < 7; ++k) {
        m_cellSum[k] = m_cellEnergy[k] = 0.0;
        m_cellCountUsed[k] = 0;
    }
    m_time = m_prevTime = m_timeStep = 0;
    m_voltage = m_prevVoltage = m_current = m_temperature = 0;
    m_averageVoltage = m_averageVoltage12 = m_slope = 0;
    m_voltage12 = NoValue;
    m_spare = NoValue;
    for (int32_t& c : m_cells)
        c = NoValue;
    m_averagingCount = 0;
    m_voltage12Count = 0;
}

// A missing value never enters a sum or a product: a step that needs one is
// skipped, so capacity, energy and the averages stay those of the real values.
void TAkkuKap::Add(const int32_t* values, TAkkuDataClw& row)
{
    // This is read before the count is raised at the end, so it holds only for the first record
    // after Reset.
    const bool first = m_sampleCount == 0;
    m_time = values[Rec::Time];
    m_voltage = values[Rec::Voltage];
    m_current = values[Rec::Current];
    m_temperature = values[Rec::Temperature];
    m_voltage12 = values[Rec::Voltage12];
    for (int k = 0; k < 14; ++k)
        m_cells[k] = values[Rec::CellSlot(k)];

    // 1. Capacity step: 64-bit product of the time step and the current.
    int64_t dt = 0;
    // On the first sample m_prevTime is still the 0 from Reset, so dt is the record's time itself.
    if (IsValue(m_time) && IsValue(m_prevTime))
        dt = int64_t(m_time) - int64_t(m_prevTime);
    m_timeStep = Clamp32(dt);
    double dC = 0.0;
    if (dt != 0 && IsValue(m_current))
        dC = double(dt) * double(m_current) / 3600.0;
    m_capacityStep = dC;
    m_capacity += dC;

    // 2. Energy.
    if (IsValue(m_voltage) && m_voltage != 0 && dC != 0.0)
        m_energy += double(m_voltage) * dC * 0.001;

    // 3. Averages, from the second sample on.
    if (!first && IsValue(m_voltage)) {
        // The first sample never enters the sum, so until the second one the average is simply the
        // current voltage.
        ++m_averagingCount;
        m_voltageSum += m_voltage;
    }
    // Example: sums 24100 over 2 samples give 12050 mV; the cast truncates toward zero.
    m_averageVoltage = m_averagingCount > 0 ? Clamp32(int64_t(m_voltageSum / m_averagingCount)) : m_voltage;
    const bool hasU12 = IsValue(m_voltage12);
    if (!first && hasU12) {
        ++m_voltage12Count;
        m_voltage12Sum += m_voltage12;
    }
    // Without a 12-bit voltage the previous average is kept and not overwritten.
    if (hasU12)
        m_averageVoltage12 = m_voltage12Count > 0 ? Clamp32(int64_t(m_voltage12Sum / m_voltage12Count)) : m_voltage12;

    // 4. Slope in mV per 1000 s; none without a time step or a voltage.
    if (first)
        m_prevVoltage = m_voltage;
    // Example: 12000 to 12050 mV over 10 s gives 50 * 1000 / 10 = 5000; the first sample compares
    // with itself and gives 0.
    if (dt != 0 && IsValue(m_voltage) && IsValue(m_prevVoltage))
        m_slope = Clamp32((int64_t(m_voltage) - int64_t(m_prevVoltage)) * 1000 / dt);
    else
        m_slope = 0;

    // 5. The row.
    row.v[TAkkuDataClw::Time] = m_time;
    row.v[TAkkuDataClw::Voltage] = m_voltage;
    row.v[TAkkuDataClw::Current] = m_current;
    row.v[TAkkuDataClw::Capacity] = m_capacity;
    row.v[TAkkuDataClw::Energy] = m_energy;
    row.v[TAkkuDataClw::AverageVoltage] = m_averageVoltage;
    row.v[TAkkuDataClw::Slope] = m_slope;
    row.v[TAkkuDataClw::Temperature] = m_temperature;
    row.v[TAkkuDataClw::Voltage12] = hasU12 ? double(m_voltage12) : NoValueD;
    row.v[TAkkuDataClw::AverageVoltage12] = hasU12 ? double(m_averageVoltage12) : NoValueD;
    for (int k = 0; k < 14; ++k)
        row.v[TAkkuDataClw::Cell1 + k] = m_cells[k];
    for (int k = 0; k < 4; ++k)
        row.v[TAkkuDataClw::Repeat1 + k] = m_cells[k];

    // 6. The previous sample, where it has a value.
    if (IsValue(m_time))
        m_prevTime = m_time;
    if (IsValue(m_voltage))
        m_prevVoltage = m_voltage;
    ++m_sampleCount;
}

void TAkkuKap::AddWithCells(const int32_t* values, TAkkuDataClw& row, CAkkuDataCellInfoData& cells)
{
    Add(values, row);
    // Cell sums advance only for samples that carry a 12-bit voltage.
    if (!IsValue(m_voltage12))
        return;
    for (int k = 0; k < 7; ++k) {
        const double c = cells.cell[k];
        if (!IsValue(c))
            continue;
        ++m_cellCountUsed[k];
        m_cellSum[k] += c;
        // mV times mAh times 0.001 gives mWh for each cell.
        m_cellEnergy[k] += c * m_capacityStep * 0.001;
        // Each average divides by that cell's own count, so skipped samples do not dilute it.
        cells.average[k] = m_cellSum[k] / m_cellCountUsed[k];
        cells.energy[k] = m_cellEnergy[k];
    }
}

void TAkkuInfo::Reset()
{
    for (Entry& e : entries) {
        e.divisor = 1000.0;
        e.shown = 0;
        std::memset(e.label, 0, sizeof e.label);
        e.colour = 0;
        e.value = 0.0;
    }
}

void CAkkuWinPos::SetLayout(int width, int height)
{
    const double w = width, h = height;
    // The text row uses integer division. Example: at 960 by 960 it is 10, the bottom margin 80 +
    // 10 + 10 = 100 and the top margin about 126.7.
    textRow = height / 96;
    leftMargin = w * 0.02;
    rightMargin = w / 15.0;
    bottomMargin = h / 12.0 + textRow + 10;
    topMargin = h / 9.0 + textRow + 10;
    offset1 = w / 68.0;
    offset2 = w / 64.0;
    axisWidth = w * 0.0543478;
    spare = 0.0;
    axisPitch = w * 0.0543478;
    textHeight1 = height / 64;
    textHeight2 = height / 64;
}

void THelp::Clear()
{
    std::memset(flags, 0, sizeof flags);
}

} // namespace legacy
