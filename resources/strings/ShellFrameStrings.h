#pragma once

namespace kv::resources {
// The shell's texts (ribbon, status bar, panes, frame and application messages).
void RegisterShellFrameStrings();
} // namespace kv::resources
