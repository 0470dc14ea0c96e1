#pragma once
// How much memory the program can still take without pushing the machine
// into swapping or the out-of-memory killer.
#include <cstdint>

namespace kv {
// The memory available for new allocations, in bytes: the kernel's estimate
// of what can be had without swapping (MemAvailable), else the free physical
// memory. Never 0 on a running system.
std::uint64_t AvailableMemoryBytes();

// Gives the memory that freed allocations leave in the heap back to the
// system, where the C library keeps it otherwise until the program ends.
// For after a large amount was freed at once (a big pack closed): it takes
// a moment in proportion to the heap.
void ReturnFreedMemory();
} // namespace kv
