#pragma once
// Device data of the vantor motor controllers that the program ships: the
// models offered for a new parameter document, and the voltage data of each
// model that the parameter image reads from the profile section "Versions"
// (model text -> section name) and the model's section ("RefVoltage",
// "MinVoltageLower", "MinVoltageUpper", millivolts). Values in the profile win
// over the shipped ones.
#include "WinTypes.h"

#include <string>
#include <vector>

namespace kv::resources {

// Picture ids of the controller families (registered with the program's
// pictures) and of the small list icon.
constexpr UINT IDB_CONTROLLER_SMALL = 204;
constexpr UINT IDB_CONTROLLER_VALUE_E = 229;
constexpr UINT IDB_CONTROLLER_VALUE_O = 230;
constexpr UINT IDB_CONTROLLER_M = 231;
constexpr UINT IDB_CONTROLLER_M40 = 232;
constexpr UINT IDB_CONTROLLER_L = 233;
constexpr UINT IDB_CONTROLLER_XL = 234;
constexpr UINT IDB_CONTROLLER_XXL = 235;

struct ControllerModel
{
    const char* designation;    // as the controller announces itself ("vantor-m-36.120")
    const char* modelText;      // the identification's model text ("van-m-36.120")
    UINT picture;               // the picture id of its family
    const char* versionSection; // its shipped "Versions" entry ("vantor-36")
};

// In the order the new-document dialog lists them.
const std::vector<ControllerModel>& ControllerModels();

// The shipped "Versions" entry of a model text; empty when there is none.
std::string ShippedVersionSection(const std::string& modelText);
// A shipped value of a model section; -1 when the section or entry is unknown.
int ShippedVersionValue(const std::string& section, const std::string& entry);

} // namespace kv::resources
