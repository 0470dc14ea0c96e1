#pragma once
// Device data of the vantor motor controllers that the program ships: the
// models offered for a new parameter document, and the voltage data of each
// model that the parameter image reads from the profile section "Versions"
// (model text -> section name) and the model's section ("RefVoltage",
// "MinVoltageLower", "MinVoltageUpper", millivolts). Values in the profile win
// over the shipped ones.
#include <string>
#include <vector>

namespace kv::resources {

enum class ControllerPicture { ValueE, ValueO, M, M40, L, XL, XXL };

struct ControllerModel
{
    const char* designation;   // as the controller announces itself ("vantor-m-36.120")
    const char* modelText;     // the identification's model text ("van-m-36.120")
    ControllerPicture picture;
};

// In the order the new-document dialog lists them.
const std::vector<ControllerModel>& ControllerModels();

// The shipped "Versions" entry of a model text; empty when there is none.
std::string ShippedVersionSection(const std::string& modelText);
// A shipped value of a model section; -1 when the section or entry is unknown.
int ShippedVersionValue(const std::string& section, const std::string& entry);

} // namespace kv::resources
