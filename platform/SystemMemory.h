#pragma once
// How much memory the program can still take without pushing the machine
// into swapping or the out-of-memory killer, and giving freed memory back.
#include <cstdint>

namespace kv {
// The memory available for new allocations, in bytes: the kernel's estimate
// of what can be had without swapping (MemAvailable), else the free physical
// memory. Never 0 on a running system.
std::uint64_t AvailableMemoryBytes();

// Gives the memory the program has freed back to the system. The allocator
// keeps freed memory for later use, and memory that lies below something
// still in use stays with the process for good: a large document closed
// while another one is open would keep its size taken until the program
// ends. Called after such a document has gone; it costs a walk over the
// free memory.
void ReleaseFreeMemory();
} // namespace kv
