#pragma once
// The definitions of a vantor controller's parameter memory: which of the 256
// value/complement pairs holds which setting, how its raw word converts to a
// physical value, the range it is kept in and the page controls that show it;
// and the model-dependent default values. The table is the controller's, so it
// stays exactly as the controller firmware reads the memory.
#include <cstdint>
#include <string>

namespace vantor {

// No physical value (the controls show "Auto" or their default).
constexpr double NoValue = 1e9;
// A raw word that is not set; a pair 0xFFFF/0xFFFF is an unset parameter.
constexpr uint16_t NoRaw = 0xFFFF;
constexpr int DefinitionCount = 23;

enum DefinitionKind : int32_t { KindRaw = 1, KindLinear = 2, KindReciprocal = 3 };

// Model bits of the model word (definition 1) and of the default rows.
enum ModelMask : uint16_t { MaskBoat = 0x8000, MaskCar = 0x4000, MaskHeli = 0x2000, MaskWing = 0x1000, MaskAllModels = 0xF000 };

// Definition numbers (1-based, = the pair number + 1) used by name.
enum Definition : int32_t {
    DefConfig = 1, DefTiming = 2, DefTeachMode = 3, DefUMin = 4, DefUMinCell = 5, DefStopPosFW = 6,
    DefStopPosBW = 7, DefFullPosFW = 8, DefFullPosBW = 9, DefWayFW = 10, DefWayBW = 11, DefStartPower = 12,
    DefRPMLimit = 13, DefSwitchTime = 14, DefAutoBrake = 15, DefBrakePos = 16, DefAccFW = 17, DefAccBW = 18,
    DefAccBrake = 19, DefTemp1Limit = 20, DefTemp2Limit = 21, DefLogReload = 22, DefDilSwitch = 23
};

} // namespace vantor

// One parameter of the memory and its controls on the parameter page.
struct CVantorEditDefinition
{
    int32_t type = 0;           // definition number 1..23 (the image pair type - 1)
    std::string name;           // control name in parameter files
    int32_t kind = vantor::KindRaw;
    uint16_t defaultRaw = vantor::NoRaw; // model-dependent default, NoRaw = none
    uint16_t spinFrom = 0;      // raw range of the spin button (either order)
    uint16_t spinTo = 0;
    uint16_t raw1 = 0;          // raw ends of the linear conversion; raw2 is also
    uint16_t raw2 = 0;          // the numerator of the reciprocal one
    double physical1 = 0;       // physical value at raw1
    double physical2 = 0;       // physical value at raw2
    int32_t decimals = 0;
    double limitLow = 0;        // the physical range a value is held in (either order)
    double limitHigh = 0;
    double unused = 0;
    int32_t firstControl = 0;   // edit, combo box or check box; 0 = none
    int32_t secondControl = 0;  // spin button or check box
    int32_t labelControl = 0;
    int32_t unitControl = 0;
};

// A model-dependent default: the raw value of a definition for the models
// whose bits the mask has.
struct CVantorDefault
{
    int32_t type = 0;
    uint16_t raw = vantor::NoRaw;
    uint16_t mask = 0;

    // A row covers a mask when it has every bit of it.
    bool Covers(uint16_t wanted) const { return (mask & wanted) == wanted; }
};

namespace vantor {
// The 23 definitions in memory order.
const CVantorEditDefinition* EditDefinitionTable();
// The 16 default rows in the order they are offered.
const CVantorDefault* DefaultRowTable();
constexpr int DefaultRowCount = 16;
} // namespace vantor
