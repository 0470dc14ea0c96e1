#pragma once
// Puts the program's windows into the application's factory points: the
// start-up device selection, the about box and Tessarin's start-up picture.
namespace kv::shell {

void InstallProgramWindows();

} // namespace kv::shell
