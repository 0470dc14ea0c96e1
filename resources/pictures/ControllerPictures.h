#pragma once
// The program's pictures of the vantor controllers (128 x 90 pixels, one per
// family) and the small list icon, drawn in code and registered by id
// (ControllerModels.h names the ids).
namespace kv::resources {

void RegisterControllerPictures();

} // namespace kv::resources
