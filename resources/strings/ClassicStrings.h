#pragma once
// Texts of Tessarin's classic windows: the tool bars' captions.
namespace kv::resources {
void RegisterClassicStrings();
}
