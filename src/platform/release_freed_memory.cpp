#include "platform/release_freed_memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>

#include <mutex>
#endif

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // One trim at a time. Under a replacement allocator (the sanitizers' own) glibc's heap is
    // set up by the first trim, and two first trims on two threads at once race in that set-up
    // and crash; trims at once gain nothing anyway.
    static std::mutex trimming;
    const std::lock_guard lock(trimming);
    malloc_trim(0);
#endif
}

void keepFreedMemoryReturnable()
{
#if defined(__GLIBC__)
    // Setting either bound also turns off glibc's raising of both.
    constexpr int kOwnMappingBytes = 256 * 1024;
    constexpr int kKeptHeapTopBytes = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptHeapTopBytes);
#endif
}
