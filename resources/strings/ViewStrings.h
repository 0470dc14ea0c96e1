#pragma once
// Texts of the diagram, list and output windows, the info panes and the
// shell's small windows (links, about box, version lines).
namespace kv::resources {
void RegisterViewStrings();
}
