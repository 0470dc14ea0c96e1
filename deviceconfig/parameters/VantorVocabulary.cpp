/*
 * Builds the parameter page's lookup lists and the constructors of their element types. Each list
 * function returns a fresh vector in combo order. The constructors fill in the values left open: a
 * range limit left at 1e9 takes min or max, and a pack type's default outside its bounds takes
 * their mean.
 */
#include "VantorVocabulary.h"

#include <utility>

CVantorUnitRange::CVantorUnitRange(double min_, double max_, double lower_, double upper_)
    : min(min_), max(max_), lower(lower_ == 1e9 ? min_ : lower_), upper(upper_ == 1e9 ? max_ : upper_)
{
}

// RangeCount copies of the range 0.2 to 2.4 with the limits equal to the bounds, and value 0, the
// first unit system's index.
CUnitData::CUnitData() : ranges(RangeCount, CVantorUnitRange(0.2, 2.4))
{
    value = 0;
}

CUnitData::CUnitData(std::string name_, int32_t value_, std::string unit, int32_t decimals_,
                     const std::array<CVantorUnitRange, RangeCount>& ranges_)
    : unitText(std::move(unit)), decimals(decimals_), ranges(ranges_.begin(), ranges_.end())
{
    name = std::move(name_);
    value = value_;
}

CTypeofPackData::CTypeofPackData() = default;

CTypeofPackData::CTypeofPackData(std::string name_, int32_t value_, double minimum, double maximum, double cell)
    : minimumCell(minimum), maximumCell(maximum), defaultCell(cell)
{
    name = std::move(name_);
    value = value_;
    // A default of 4.0 with bounds 2.0 and 3.7 becomes 2.85.
    if (defaultCell < minimumCell || defaultCell > maximumCell)
        defaultCell = (minimumCell + maximumCell) / 2;
}

namespace vantor {

// This is also the name of the fourth unit system below, so a fallback lookup by this name finds
// that system.
const char* const DefaultUnitName = "Impulszeiten (ms)";

std::vector<CConfigData> ModelTypes()
{
    // Each value is a single bit.
    return {{"boat", 0x8000}, {"car", 0x4000}, {"wing", 0x1000}, {"heli", 0x2000}};
}

// The ranges are the pulse times of the base system mapped to percent; they
// are kept exactly as the controller's tools have them, because whether a
// typed whole number lies inside a range depends on the last digit.
std::vector<CUnitData> UnitSystems()
{
    using R = CVantorUnitRange;
    // The Futaba ranges run from high to low (min above max) and mirror the Graupner values with
    // the sign turned; the ms system shows 3 decimals and the percent systems 2.
    return {
        {"Graupner (+-100%)", 0, "%", 2,
         {R(-325, 224.99999999999997, -175, 49.999999999999986),
          R(-325, 224.99999999999997, -175, 42.499999999999986),
          R(-125, 224.99999999999997, -125, 224.99999999999997), R(-325, 0, -325, -7.500000000000007),
          R(49.999999999999986, 350, 49.999999999999986, 350), R(49.999999999999986, 350, 49.999999999999986, 350)}},
        {"MPX-UNI (+-100%)", 1, "%", 2,
         {R(-236.3636363636364, 163.63636363636365, -127.27272727272728, 36.36363636363636),
          R(-236.3636363636364, 163.63636363636365, -127.27272727272728, 30.9090909090909),
          R(-90.90909090909092, 163.63636363636365, -90.90909090909092, 163.63636363636365),
          R(-236.3636363636364, 0, -236.3636363636364, -5.45454545454546),
          R(36.36363636363636, 254.54545454545456, 36.36363636363636, 254.54545454545456),
          R(36.36363636363636, 254.54545454545456, 36.36363636363636, 254.54545454545456)}},
        {"Futaba (-+100%)", 2, "%", 2,
         {R(325, -224.99999999999997, 175, -49.999999999999986),
          R(325, -224.99999999999997, 175, -42.499999999999986),
          R(125, -224.99999999999997, 125, -224.99999999999997), R(325, -0.0, 325, 7.500000000000007),
          R(-49.999999999999986, -350, -49.999999999999986, -350),
          R(-49.999999999999986, -350, -49.999999999999986, -350)}},
        {DefaultUnitName, 3, "ms", 3,
         {R(0.2, 2.4, 0.8, 1.7), R(0.2, 2.4, 0.8, 1.67), R(1, 2.4, 1, 2.4), R(0.2, 1.5, 0.2, 1.47),
          R(0.2, 1.4, 0.2, 1.4), R(0.2, 1.4, 0.2, 1.4)}},
    };
}

// "Auto" and "200 ms" share the code '2': the controller's own codes.
std::vector<CTimebaseData> Timebases()
{
    // Each value is twice the sample time: 50 ms is 100 and 1 s is 2000; Auto uses 0xFFFF.
    return {{"Auto", '2', 0xFFFF}, {"50 ms", '0', 100}, {"100 ms", '1', 200},
            {"200 ms", '2', 400},  {"500 ms", '5', 1000}, {"1 s", '9', 2000}};
}

std::vector<CTypeofPackData> PackTypes()
{
    return {{"Auto", 0xFFFF, 2.0, 3.7, 3.0}, {"NiCd", 0, 0.8, 1.2, 0.8},    {"NiMH", 1, 1.0, 1.2, 1.0},
            {"LiFePo4", 2, 2.0, 3.0, 2.2},   {"LiIon", 3, 2.5, 3.6, 2.9}, {"LiPo", 4, 3.0, 3.7, 3.0}};
}

} // namespace vantor
