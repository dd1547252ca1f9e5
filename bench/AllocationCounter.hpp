#pragma once

#include <cstddef>

namespace bench {

/// Allocation calls, split by the library that the code calling the allocator lives in.
struct AllocationCounts {
    /// The benchmark binary itself: the game's code, linked in statically.
    std::size_t game = 0;
    /// SFML, Box2D and the C and C++ runtimes, and any library not known to be the driver's.
    std::size_t engines = 0;
    /// The graphics driver and what it calls: Mesa (GL, GLX, DRI, gallium, LLVM), X and xcb.
    std::size_t driver = 0;

    std::size_t outsideDriver() const { return game + engines; }
    AllocationCounts& operator+=(const AllocationCounts& other);
};

/// Calls of every allocator since the program started, on any thread: operator new (every
/// form) and, outside sanitizer builds, malloc, calloc, realloc, reallocarray and the aligned
/// allocators (memalign, aligned_alloc, posix_memalign, valloc, pvalloc). The benchmark binary
/// replaces all of them to count them.
std::size_t allocationCount();

/// Whether the C allocators are counted too; not in sanitizer builds, whose runtime owns them.
bool countsCAllocators();

/// Records where the allocations between start and stop come from, on any thread. One
/// recorder records at a time; up to 1,048,576 allocations between two takes are told apart, and
/// any beyond count as the engines'.
class AllocationRecorder {
public:
    void start();
    void stop();
    /// Classifies what was recorded since the last take, and forgets it. Call it outside the
    /// measured parts: it looks libraries up. With ZORVANE_TRACE_ALLOCATIONS set in the
    /// environment it names, on stderr, the library and function of every call that is not the
    /// driver's.
    AllocationCounts take();
};

/// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start(allocationCount()) {}
    std::size_t count() const { return allocationCount() - start; }

private:
    std::size_t start;
};

} // namespace bench
