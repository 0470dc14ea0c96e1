#pragma once
// TessarinFull's status-bar texts of its menu commands (by command id).
namespace kv::resources {
void RegisterLegacyStrings();
}
