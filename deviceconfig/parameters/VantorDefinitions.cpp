/*
 * Holds the two constant tables behind the parameter definitions. The first has the 23 definitions
 * in memory order, one row per parameter with its conversion, ranges and page controls; the second
 * has the 16 model-dependent default rows. CVantorBinData::BuildDefinitions copies both through
 * EditDefinitionTable and DefaultRowTable, so model-specific values are written only into those
 * copies and the const arrays themselves never change.
 */
#include "VantorDefinitions.h"

namespace vantor {

namespace {

// Short for NoRaw: in the default column it means the definition has no shipped default raw.
constexpr uint16_t N = NoRaw;

// type, name, kind, default raw, spin from, spin to, raw1, raw2, physical at
// raw1, physical at raw2, decimals, limit low, limit high, unused, first,
// second, label and unit control.
const CVantorEditDefinition kDefinitions[DefinitionCount] = {
    {1, "Config", KindRaw, N, 0, 65535, 0, 65535, 0, 65535, 0, 0, 65535, 0, 1102, 0, 1180, 0},
    {2, "Timing", KindLinear, N, 27307, 2185, 32768, 0, 0, 30, 3, 5, 28, 0, 1115, 1134, 1152, 1169},
    {3, "TeachMode", KindRaw, N, 0, 65535, 0, 65535, 0, 65535, 0, 0, 65535, 0, 1107, 1108, 0, 0},
    {4, "UMin", KindLinear, N, 947, 4210, 0, 4095, 0, 28.626, 2, 9, 28.626, 0, 1119, 1138, 1156, 1173},
    {5, "UMinCell", KindLinear, N, 209, 389, 0, 4095, 0, 28.626, 2, 1.99, 3.7, 0, 1120, 1139, 1157, 1174},
    {6, "StopPosFW", KindLinear, 2400, 1600, 3400, 400, 4800, 0.2, 2.4, 3, 0.8, 1.7, 0, 1110, 1129, 1149, 1164},
    {7, "StopPosBW", KindLinear, N, 1600, 3400, 400, 4800, 0.2, 2.4, 3, 0.8, 1.7, 0, 1111, 1130, 1150, 1165},
    {8, "FullPosFW", KindLinear, 3600, 2000, 4800, 2000, 4800, 1, 2.4, 3, 1, 2.4, 0, 1109, 1128, 1148, 1163},
    {9, "FullPosBW", KindLinear, N, 400, 3000, 400, 3000, 0.2, 1.5, 3, 0.2, 1.5, 0, 1112, 1131, 1151, 1166},
    {10, "WayFW", KindLinear, 1200, 400, 2800, 400, 2800, 0.2, 1.4, 3, 0.2, 1.4, 0, 1113, 1132, 0, 1167},
    {11, "WayBW", KindLinear, 540, 400, 2800, 400, 2800, 0.2, 1.4, 3, 0.2, 1.4, 0, 1114, 1133, 0, 1168},
    {12, "StartPower", KindLinear, N, 61, 307, 0, 2048, 0, 100, 2, 2.98, 15, 0, 1116, 1135, 1153, 1170},
    {13, "RPMLimit", KindReciprocal, 500, 24000, 500, 0, 500, 5000, 240000, 0, 5000, 240000, 0, 1117, 1136, 1154, 1171},
    {14, "SwitchTime", KindLinear, 2400, 200, 60000, 0, 60000, 0, 30, 3, 0.1, 30, 0, 1124, 1143, 1161, 1178},
    {15, "AutoBrake", KindLinear, 205, 0, 2048, 0, 2048, 0, 100, 2, 0, 100, 0, 1121, 1140, 1158, 1175},
    {16, "BrakePos", KindLinear, 1536, 1024, 2048, 0, 2048, 0, 100, 2, 50, 100, 0, 1123, 1142, 1160, 1177},
    {17, "AccFW", KindReciprocal, 32, 81, 1, 81, 1, 0.1, 16.4, 3, 0.2, 16.4, 0, 1118, 1137, 1155, 1172},
    {18, "AccBW", KindReciprocal, 9, 81, 1, 0, 1, 0.2, 16.4, 3, 0.2, 16.4, 0, 1125, 1144, 1162, 1179},
    {19, "AccBrake", KindReciprocal, 32, 96, 1, 96, 1, 0.17, 16.4, 3, 0.17, 16.4, 0, 1122, 1141, 1159, 1176},
    {20, "Temp1Limit", KindLinear, 1446, 1214, 1446, 1059, 1446, 0, 100, 1, 40.1, 100, 0, 1126, 1145, 1182, 1184},
    {21, "Temp2Limit", KindLinear, 1330, 1214, 1446, 1059, 1446, 0, 100, 1, 40.1, 100, 0, 1127, 1146, 1183, 1185},
    {22, "LogReload", KindReciprocal, N, 2000, 100, 2000, 100, 0.05, 1, 2, 0.05, 1, 0, 1101, 0, 1181, 0},
    {23, "DIL-Switch", KindRaw, 0, 65535, 0, 65535, 0, 65535, 0, 0, 65535, 0, 0, 0, 0, 0, 0},
};

// Rows are in offer order. ApplyModelDefaults takes the first row of a type whose mask has every
// bit of the model mask, so an earlier row wins over a later one of the same type. The masks use
// the bits of ModelMask.
const CVantorDefault kDefaults[DefaultRowCount] = {
    {6, 2400, 0x3000}, {8, 3600, 0x3000}, {10, 1200, 0x3000}, {10, 540, 0x8000},
    {11, 540, 0x4000}, {13, 500, 0xF000}, {14, 2400, 0x4000}, {15, 205, 0x4000},
    {15, 1536, 0xC000}, {17, 32, 0x1000}, {17, 48, 0x8000}, {18, 9, 0xC000},
    {19, 32, 0x1000}, {19, 48, 0x4000}, {20, 1446, 0xF000}, {21, 1330, 0xF000},
};

} // namespace

// Points to a static array of DefinitionCount entries that lasts for the whole program. It is
// const, so callers copy it before changing anything.
const CVantorEditDefinition* EditDefinitionTable()
{
    return kDefinitions;
}

// Points to a static array of DefaultRowCount rows, read the same way as the definitions.
const CVantorDefault* DefaultRowTable()
{
    return kDefaults;
}

} // namespace vantor
