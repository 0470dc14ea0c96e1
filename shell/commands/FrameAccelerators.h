#pragma once
// The main frame's accelerator table: the keys that run a frame command
// wherever the focus is in the program's windows (the menu texts name them,
// such as "&Online Data...\tCtrl+L"). A key runs its command only while the
// command's rule enables it, as a menu item would.
#include "WinTypes.h"
#include <QKeySequence>
#include <vector>

namespace kv::shell {

struct FrameAccelerator {
    QKeySequence key;
    UINT id;
};

const std::vector<FrameAccelerator>& FrameAccelerators();

} // namespace kv::shell
