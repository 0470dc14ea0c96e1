#pragma once
// Texts of the vantor parameter page, its sheet, document and dialogs.
namespace kv::resources {
void RegisterParameterStrings();
}
