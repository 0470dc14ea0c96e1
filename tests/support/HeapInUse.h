#pragma once
// The bytes the program's heap has handed out and not taken back: the
// address sanitizer's own count in a sanitizer build, else the C library's.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KV_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_HEAP_FROM_SANITIZER 1
#endif
#endif

#ifdef KV_HEAP_FROM_SANITIZER
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace kvtest {

inline std::size_t HeapInUse()
{
#ifdef KV_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
#endif
}

} // namespace kvtest
