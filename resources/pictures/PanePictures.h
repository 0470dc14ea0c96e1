#pragma once
// The small window icons of Corvane's dockable panes (16 x 16 pixels), drawn
// in code and registered by id.
#include "WinTypes.h"

namespace kv::resources {

constexpr UINT IDI_OUTPUT_WND = 165;     // the output pane, for a frame without high-colour icons
constexpr UINT IDI_OUTPUT_WND_HC = 166;  // the output pane
constexpr UINT IDI_CELL_INFO_WND = 168;
constexpr UINT IDI_CURSOR_INFO_WND = 169;
constexpr UINT IDI_PACK1_INFO_WND = 170; // pack 1; 171 and 172 for packs 2 and 3

void RegisterPanePictures();

} // namespace kv::resources
