#pragma once
// How much memory the program can still take without pushing the machine
// into swapping or the out-of-memory killer.
#include <cstdint>

namespace kv {
// The memory available for new allocations, in bytes: the kernel's estimate
// of what can be had without swapping (MemAvailable), else the free physical
// memory. Never 0 on a running system.
std::uint64_t AvailableMemoryBytes();
} // namespace kv
