#pragma once
// Counts this program's heap allocations: its own operator new adds one to `allocations` per
// call. Include it in exactly one file of a benchmark program; a benchmark reads the counter
// before and after the frames it measures.

#include <atomic>
#include <cstdlib>
#include <new>

namespace mirvella::bench {

inline std::atomic<long> allocations{0};

inline long AllocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

} // namespace mirvella::bench

// Kept out of line: GCC otherwise pairs an inlined free() with the library's own new and warns.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    mirvella::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
