#pragma once
// The pictures of Corvane and Tessarin, drawn in code for this project and
// registered by id (platform/Bitmaps.h).
#include "ProgramVariant.h"
#include "WinTypes.h"

namespace kv::resources {

// Picture ids.
constexpr UINT IDB_PROGRAM_ICON = 128;     // the program's icon (about box)
constexpr UINT IDB_STARTUP = 163;          // the start-up picture
constexpr UINT IDB_MAKER_LOGO = 211;       // the maker's logo (links to the maker)
constexpr UINT IDB_DEVICE_CONTROLLER = 220;
constexpr UINT IDB_DEVICE_BALANCER = 225;
constexpr UINT IDB_DEVICE_RADIO = 226;
constexpr UINT IDB_DEVICE_RECEIVER_BATTERY = 227;
constexpr UINT IDB_DEVICE_CHARGER = 228;

void RegisterProgramPictures(const ProgramVariant& program);

} // namespace kv::resources
