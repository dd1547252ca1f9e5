#pragma once

#include <cstddef>

namespace bench {

/// Heap allocations made through operator new (every form) since the program started, on any
/// thread. The benchmark binary replaces the global operator new to count them.
std::size_t allocationCount();

/// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start(allocationCount()) {}
    std::size_t count() const { return allocationCount() - start; }

private:
    std::size_t start;
};

} // namespace bench
