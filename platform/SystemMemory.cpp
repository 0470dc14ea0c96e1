/*
 * Reads the kernel's MemAvailable from /proc/meminfo, falls back to free physical pages times page
 * size, and returns 1 when both fail. ReleaseFreeMemory defers while any batch is open. Batches
 * are counted in plain statics, and the outermost batch's end runs one release if any was asked
 * for.
 */
#include "SystemMemory.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

std::uint64_t AvailableMemoryBytes()
{
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        // The loop stops at the first matching line. A value of 0 falls through to sysconf.
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(f);
        if (found && kb > 0)
            return std::uint64_t(kb) * 1024u;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return std::uint64_t(pages) * std::uint64_t(pageSize);
    return 1;
}

namespace {
int batches = 0;
bool releaseWaits = false;
int releases = 0;
} // namespace

void ReleaseFreeMemory()
{
    if (batches > 0) {
        releaseWaits = true;
        return;
    }
    // Counted even where no trim runs, as on non-glibc builds.
    ++releases;
#if defined(__GLIBC__)
    // Also the free pages in the middle of the heap, not only its free end.
    ::malloc_trim(0);
#endif
}

ReleaseFreeMemoryBatch::ReleaseFreeMemoryBatch()
{
    ++batches;
}

ReleaseFreeMemoryBatch::~ReleaseFreeMemoryBatch()
{
    if (--batches == 0 && releaseWaits) {
        releaseWaits = false;
        ReleaseFreeMemory();
    }
}

int FreeMemoryReleaseCount()
{
    return releases;
}

} // namespace kv
