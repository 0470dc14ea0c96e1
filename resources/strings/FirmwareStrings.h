#pragma once
// The firmware update's messages in the string table.
namespace kv::resources {
void RegisterFirmwareStrings();
}
