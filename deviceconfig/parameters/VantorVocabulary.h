#pragma once
// The words of the parameter page: model types, unit systems of the throttle
// positions (with their ranges), recording time bases and pack types. Each
// list has a default element that a lookup returns when nothing matches.
// Names are compared exactly (case-sensitive).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The range of one position definition in one unit system: min and max bound
// what an edit accepts as valid; lower and upper are the limits a taken-over
// value is held in and the range the tip shows.
class CVantorUnitRange
{
public:
    // A lower of exactly 1e9 becomes min, an upper of exactly 1e9 becomes max.
    CVantorUnitRange(double min = 0.2, double max = 2.4, double lower = 1e9, double upper = 1e9);

    double min;
    double max;
    double lower;
    double upper;
};

using CVantorUnitRanges = std::vector<CVantorUnitRange>;

struct CConfigData
{
    std::string name;
    int32_t value = 0xFFFF;
};

// A unit system of the six position definitions (StopPosFW, StopPosBW,
// FullPosFW, FullPosBW, WayFW, WayBW in this order); value = its index.
struct CUnitData : CConfigData
{
    static constexpr int RangeCount = 6;
    CUnitData();
    CUnitData(std::string name, int32_t value, std::string unit, int32_t decimals,
              const std::array<CVantorUnitRange, RangeCount>& ranges);

    std::string unitText;
    int32_t decimals = 3;
    CVantorUnitRanges ranges;   // RangeCount entries
};

// A pack type: the lowest, highest and default single-cell undervoltage.
struct CTypeofPackData : CConfigData
{
    CTypeofPackData();
    // A default outside [minimum, maximum] is replaced by their mean.
    CTypeofPackData(std::string name, int32_t value, double minimum, double maximum, double defaultCell);

    double minimumCell = 2.0;
    double maximumCell = 3.7;
    double defaultCell = 3.0;
};

// A recording time base: the controller's code character and the raw value of
// definition 22 (twice the sample time in milliseconds; 0xFFFF for Auto).
struct CTimebaseData
{
    std::string name;
    char code = 0;
    uint16_t value = 0xFFFF;
};

// A list with the default element of a lookup that finds nothing.
template <class T>
class CVantorList
{
public:
    std::vector<T> items;
    T defaultElement;

    const T& Find(const std::string& name) const
    {
        for (const T& t : items)
            if (t.name == name)
                return t;
        return defaultElement;
    }
    bool Contains(const std::string& name) const
    {
        for (const T& t : items)
            if (t.name == name)
                return true;
        return false;
    }
};

namespace vantor {
// The lists in combo order.
std::vector<CConfigData> ModelTypes();
std::vector<CUnitData> UnitSystems();
std::vector<CTimebaseData> Timebases();
std::vector<CTypeofPackData> PackTypes();
// The unit system every lookup falls back to.
extern const char* const DefaultUnitName;   // "Impulszeiten (ms)"
} // namespace vantor
