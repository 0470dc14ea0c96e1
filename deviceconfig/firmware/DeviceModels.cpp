/*
 * Keeps one fixed list of model designations per device line, held in function-local statics so
 * the returned references stay valid, and joins a line's list into one " / " separated text.
 */
#include "DeviceModels.h"

namespace devicemodels {

const std::vector<std::string>& Models(Line line)
{
    // First generation: "<cells>.<volts>-<amps>" as in their type lines;
    // second generation: the full type texts; vantor: the ratings.
    static const std::vector<std::string> zelmark = {"6.30-5", "6.36-6", "7.30-6", "7.36-8", "10.36-8", "10.36-12"};
    static const std::vector<std::string> zelmark2 = {"zelm-14-100", "zelm-14-150", "zelm-14-200",
                                                      "zelm-14-300", "zelm-14-400", "zelm-2x7-200"};
    static const std::vector<std::string> dovrinak3 = {"Dovrinak3", "Dovrinak 3"};
    static const std::vector<std::string> value = {"12.40e", "12.60o", "18.40e", "24.60o"};
    static const std::vector<std::string> m = {"24.60", "24.80", "24.120", "32.80", "32.120", "40.80", "40.120"};
    static const std::vector<std::string> l = {"24.160", "24.200", "32.160", "32.200", "40.160", "40.200"};
    static const std::vector<std::string> xl = {"24.250", "32.250", "40.250", "40.300"};
    static const std::vector<std::string> xxl = {"24.400", "32.400", "40.400", "24.500", "32.500", "40.500"};
    switch (line) {
    case Line::Zelmark: return zelmark;
    case Line::Zelmark2: return zelmark2;
    case Line::Dovrinak3: return dovrinak3;
    case Line::VantorValue: return value;
    case Line::VantorM: return m;
    case Line::VantorL: return l;
    case Line::VantorXL: return xl;
    case Line::VantorXXL: return xxl;
    }
    // A value outside the enumerators falls back to the vantor value list.
    return value;
}

std::string ModelList(Line line)
{
    std::string list;
    for (const std::string& model : Models(line)) {
        // The separator goes only between entries, so Zelmark gives "6.30-5 / 6.36-6 / ... /
        // 10.36-12" and an empty list would give an empty text.
        if (!list.empty())
            list += " / ";
        list += model;
    }
    return list;
}

} // namespace devicemodels
