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
// free memory, and that memory grows with every document closed before:
// while a ReleaseFreeMemoryBatch lives, the walk waits for its end.
void ReleaseFreeMemory();

// Documents closed one after another (the program's exit, all documents
// closed at once) give their memory back in one walk when the outermost
// batch ends, instead of one walk per document over the free memory of all
// the documents closed before it. User-interface thread only.
class ReleaseFreeMemoryBatch {
public:
    ReleaseFreeMemoryBatch();
    ~ReleaseFreeMemoryBatch();
    ReleaseFreeMemoryBatch(const ReleaseFreeMemoryBatch&) = delete;
    ReleaseFreeMemoryBatch& operator=(const ReleaseFreeMemoryBatch&) = delete;
};

// How often the free memory has been given back so far (tests).
int FreeMemoryReleaseCount();
} // namespace kv
