#pragma once
// What a benchmark holds: the heap in use by malloc (what the program keeps,
// without the pages the allocator has not given back) and the resident
// memory the system counts (what the user sees in a task manager).

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

inline std::size_t HeapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// 0 where the system does not say.
inline std::size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}
