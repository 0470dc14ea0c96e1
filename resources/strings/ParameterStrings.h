#pragma once
// Texts of the vantor parameter page, its sheet, document and dialogs, and
// the pictures of the controllers.
namespace kv::resources {
void RegisterParameterResources();
}
