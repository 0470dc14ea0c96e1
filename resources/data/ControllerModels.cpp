/*
 * Answers device lookups from fixed tables: the shipped controller list, and three millivolt
 * values for each version section. ShippedVersionSection maps a model text to its section name,
 * and ShippedVersionValue turns that name plus an entry name into a value. Both return a sentinel
 * when nothing matches, an empty string or -1. Every section that a listed model names exists in
 * kSections, so for those three entry names the chain always yields a value.
 */
#include "ControllerModels.h"

#include <cstring>

namespace kv::resources {

namespace {

// The measuring range of the pack voltage (the reference) and the range of
// the undervoltage limit follow the cell count: about 1.5 V per cell at most,
// 0.5 V per cell at least.
struct SectionValues
{
    const char* section;
    // The reference does not follow a plain per-cell factor; the first three sections share 28626.
    int refVoltage;
    // Both limits are 500 and 1500 mV per cell: the section ending in 12 gives 12 × 500 = 6000 and
    // 12 × 1500 = 18000, and the one ending in 80 gives 40000 and 120000.
    int minVoltageLower;
    int minVoltageUpper;
};

const SectionValues kSections[] = {
    {"vantor-12", 28626, 6000, 18000},   {"vantor-16", 28626, 8000, 24000},
    {"vantor-18", 28626, 9000, 27000},   {"vantor-24", 42939, 12000, 36000},
    {"vantor-36", 64409, 18000, 54000},  {"vantor-40", 71565, 20000, 60000},
    {"vantor-60", 107348, 30000, 90000}, {"vantor-80", 143130, 40000, 120000},
};

} // namespace

const std::vector<ControllerModel>& ControllerModels()
{
    // A function-local static is built once, on the first call, with initialization that C++11
    // makes thread-safe. The same vector is returned by reference on every later call.
    static const std::vector<ControllerModel> models = {
        {"vantor-value-12.40e", "van-val-12.40e", IDB_CONTROLLER_VALUE_E, "vantor-12"},
        {"vantor-value-12.40o", "van-val-12.40o", IDB_CONTROLLER_VALUE_O, "vantor-12"},
        {"vantor-value-18.40e", "van-val-18.40e", IDB_CONTROLLER_VALUE_E, "vantor-18"},
        {"vantor-value-18.60e", "van-val-18.60e", IDB_CONTROLLER_VALUE_E, "vantor-18"},
        {"vantor-value-18.60o", "van-val-18.60o", IDB_CONTROLLER_VALUE_O, "vantor-18"},
        {"vantor-value-24.40e", "van-val-24.40e", IDB_CONTROLLER_VALUE_E, "vantor-24"},
        {"vantor-value-24.60e", "van-val-24.60e", IDB_CONTROLLER_VALUE_E, "vantor-24"},
        {"vantor-value-24.60o", "van-val-24.60o", IDB_CONTROLLER_VALUE_O, "vantor-24"},
        {"vantor-m-16.40", "van-m-16.40", IDB_CONTROLLER_M, "vantor-16"},
        {"vantor-m-24.60", "van-m-24.60", IDB_CONTROLLER_M, "vantor-24"},
        {"vantor-m-36.120", "van-m-36.120", IDB_CONTROLLER_M, "vantor-36"},
        {"vantor-m-40.80", "van-m-40.80", IDB_CONTROLLER_M40, "vantor-40"},
        {"vantor-l-24.120", "van-l-24.120", IDB_CONTROLLER_L, "vantor-24"},
        {"vantor-l-36.160", "van-l-36.160", IDB_CONTROLLER_L, "vantor-36"},
        {"vantor-l-40.200", "van-l-40.200", IDB_CONTROLLER_L, "vantor-40"},
        {"vantor-xl-36.250", "van-xl-36.250", IDB_CONTROLLER_XL, "vantor-36"},
        {"vantor-xl-40.300", "van-xl-40.300", IDB_CONTROLLER_XL, "vantor-40"},
        {"vantor-xl-60.400", "van-xl-60.400", IDB_CONTROLLER_XL, "vantor-60"},
        {"vantor-xxl-60.600", "van-xxl-60.600", IDB_CONTROLLER_XXL, "vantor-60"},
        {"vantor-xxl-80.800", "van-xxl-80.800", IDB_CONTROLLER_XXL, "vantor-80"},
    };
    return models;
}

std::string ShippedVersionSection(const std::string& modelText)
{
    // Exact, case-sensitive comparison; the model texts are distinct, so at most one entry
    // matches.
    for (const ControllerModel& m : ControllerModels())
        if (modelText == m.modelText)
            return m.versionSection;
    return std::string();
}

int ShippedVersionValue(const std::string& section, const std::string& entry)
{
    // An unknown entry name in a known section does not return at once. The scan goes on, no other
    // section has that name, and the call ends at -1. Every table value is positive, so -1 cannot
    // be mistaken for one.
    for (const SectionValues& s : kSections) {
        if (section != s.section)
            continue;
        if (entry == "RefVoltage")
            return s.refVoltage;
        if (entry == "MinVoltageLower")
            return s.minVoltageLower;
        if (entry == "MinVoltageUpper")
            return s.minVoltageUpper;
    }
    return -1;
}

} // namespace kv::resources
