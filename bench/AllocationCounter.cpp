/*
 * Counts allocation calls and, while recording is on, notes where they came from. Each replaced
 * function hands its own return address to count, which raises a global total and may claim a slot
 * in a fixed table; the memory then comes from the allocator underneath. start looks up the
 * runtime libraries' code ranges before it switches recording on, and take empties the table,
 * sorting the addresses by the library they lie in. The total, the table and the flags are global
 * to the process, so all recorders share them.
 */
#include "AllocationCounter.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

// Every allocator of this binary is replaced: each call counts once, remembers its caller while
// a recorder records, and takes its memory from glibc's own allocator underneath, so glibc's
// free releases all of it. The sanitizers own the C allocators in their builds; there only
// operator new is counted, on top of their malloc.

#if defined(__SANITIZE_ADDRESS__)
#define ZORVANE_COUNT_C_ALLOCATORS 0
#else
#define ZORVANE_COUNT_C_ALLOCATORS 1
#endif

#if ZORVANE_COUNT_C_ALLOCATORS
extern "C" {
// These names reach glibc's allocator directly. Calling malloc from inside the replaced malloc
// would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}
#endif

namespace {

// Relaxed order is enough for a plain tally: no other data is published through it.
std::atomic<std::size_t> allocations{0};

// The callers recorded between a recorder's start and its take.
constexpr std::size_t Capacity = std::size_t(1) << 20;
// A static table needs no allocation of its own, which would enter the counting again. With 8-byte
// addresses it takes 8 MiB.
std::array<std::atomic<std::uintptr_t>, Capacity> callers;
// Counts claimed slots, not stored addresses: it keeps rising past Capacity, so take can tell how
// many calls found no room.
std::atomic<std::size_t> recorded{0};
std::atomic<bool> recording{false};

// The C and C++ runtimes allocate on behalf of whoever called them (strdup, fopen, a
// std::string grown inside libstdc++): for a caller in one of them, the first caller outside
// them counts instead. Their address ranges are found once, before the first recording.
struct Range {
    // Half-open: end is the first address past the segment.
    std::uintptr_t begin, end;
};
std::array<Range, 8> runtimeRanges;
// Zero also tells start that the ranges have yet to be looked up.
std::size_t runtimeRangeCount = 0;
// Set while this thread is inside backtrace. An allocation made by the walk itself is then charged
// to its direct caller instead of starting another walk.
thread_local bool walking = false;

bool inRuntime(std::uintptr_t address) {
    for (std::size_t i = 0; i < runtimeRangeCount; ++i)
        if (address >= runtimeRanges[i].begin && address < runtimeRanges[i].end)
            return true;
    return false;
}

bool isRuntimeLibrary(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    return std::strncmp(name, "libc.so", 7) == 0 || std::strncmp(name, "libstdc++.so", 12) == 0;
}

// Callback of dl_iterate_phdr, run once for each loaded object. It returns 0 in both cases because
// any other value would end the iteration.
int addRuntimeRanges(dl_phdr_info* info, std::size_t, void*) {
    if (!info->dlpi_name || !isRuntimeLibrary(info->dlpi_name))
        return 0;
    // Once the array is full, further segments are left out, and callers in them are charged
    // directly.
    for (int i = 0; i < info->dlpi_phnum && runtimeRangeCount < runtimeRanges.size(); ++i) {
        const auto& segment = info->dlpi_phdr[i];
        // Return addresses point into code, so only loaded, executable segments matter. A library
        // loaded at 0x10000 with such a segment at 0x2000, 0x500 bytes long, gives the range
        // 0x12000 to 0x12500.
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X))
            runtimeRanges[runtimeRangeCount++] = {info->dlpi_addr + segment.p_vaddr,
                                                  info->dlpi_addr + segment.p_vaddr +
                                                      segment.p_memsz};
    }
    return 0;
}

/// The caller that the allocation is charged to.
std::uintptr_t chargedCaller(std::uintptr_t caller) {
    // A caller outside the runtimes is charged as it stands, which spares it the cost of a stack
    // walk.
    if (!inRuntime(caller) || walking)
        return caller;
    walking = true;
    void* frames[16];
    const int depth = backtrace(frames, 16);
    walking = false;
    // Past the allocator itself and the runtime's frames above it.
    bool seenRuntime = false;
    // The frames run from the innermost outwards, and the first ones belong to this binary's own
    // allocator code, which is outside the runtimes too. They are passed over until a runtime
    // frame has been seen. With the frames count, malloc, strdup, f, main, strdup sets seenRuntime
    // and f is charged.
    for (int i = 0; i < depth; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (inRuntime(address))
            seenRuntime = true;
        else if (seenRuntime)
            return address;
    }
    // The walk met no outside caller beyond the runtime within its 16 frames, so the runtime
    // itself is charged.
    return caller;
}

// Runs before the memory is requested, so a call that then fails is counted as well.
void count(void* caller) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (!recording.load(std::memory_order_relaxed))
        return;
    // The atomic increment gives each call a slot of its own, whichever thread it is on. From slot
    // 1,048,576 on nothing is stored and no stack is walked.
    const std::size_t slot = recorded.fetch_add(1, std::memory_order_relaxed);
    if (slot < Capacity)
        callers[slot].store(chargedCaller(reinterpret_cast<std::uintptr_t>(caller)),
                            std::memory_order_relaxed);
}

// Goes past the replaced malloc, or operator new would be counted twice: once in allocate and once
// there.
void* rawAllocate(std::size_t size) {
#if ZORVANE_COUNT_C_ALLOCATORS
    return __libc_malloc(size);
#else
    return std::malloc(size);
#endif
}

// Takes the alignment first, as memalign does. The rounding in the sanitizer branch turns 20 bytes
// at alignment 16 into (20 + 15) / 16 * 16 = 32.
void* rawAllocateAligned(std::size_t alignment, std::size_t size) {
#if ZORVANE_COUNT_C_ALLOCATORS
    return __libc_memalign(alignment, size);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
}

void* allocate(std::size_t size, void* caller) {
    count(caller);
    // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
    // null, which would be taken for a failure here. One byte is requested instead.
    if (void* memory = rawAllocate(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment, void* caller) {
    count(caller);
    const auto align = static_cast<std::size_t>(alignment);
    if (void* memory = rawAllocateAligned(align, size ? size : align))
        return memory;
    throw std::bad_alloc();
}

// Matches by the start of the file name, so "/usr/lib/libX11.so.6" is cut to "libX11.so.6" and
// matches "libX". The DRI modules carry their mark later in the name and are searched for it.
bool isDriverLibrary(const char* path) {
    static constexpr const char* driverNames[] = {
        "libGL",  "libEGL",  "libgbm",       "libglapi",   "libgallium", "libLLVM", "libdrm",
        "libX",   "libxcb",  "libxshmfence", "libexpat",   "libz.so",    "libzstd", "libelf",
        "libffi", "libedit", "libtinfo",     "libsensors", "libwayland",
    };
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    if (std::strstr(name, "_dri.so"))
        return true;
    for (const char* driver : driverNames)
        if (std::strncmp(name, driver, std::strlen(driver)) == 0)
            return true;
    return false;
}

} // namespace

namespace bench {

AllocationCounts& AllocationCounts::operator+=(const AllocationCounts& other) {
    game += other.game;
    engines += other.engines;
    driver += other.driver;
    return *this;
}

std::size_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

bool countsCAllocators() {
    return ZORVANE_COUNT_C_ALLOCATORS;
}

void AllocationRecorder::start() {
    if (runtimeRangeCount == 0) {
        dl_iterate_phdr(addRuntimeRanges, nullptr);
        // backtrace loads its unwinder on first use, allocating: never inside an allocation.
        void* frames[4];
        backtrace(frames, 4);
    }
    recording.store(true, std::memory_order_relaxed);
}

void AllocationRecorder::stop() {
    // The table and its count stay as they are, so several start and stop pairs add up until take.
    recording.store(false, std::memory_order_relaxed);
}

AllocationCounts AllocationRecorder::take() {
    // The lookups and the printing below may allocate. Recording pauses meanwhile so that they
    // don't end up in the next take, and the earlier state is put back at the end.
    const bool was = recording.exchange(false);
    const std::size_t total = recorded.exchange(0);
    const std::size_t kept = total < Capacity ? total : Capacity;

    // The environment is read at the first take only; changing the variable later has no effect.
    static const bool trace = std::getenv("ZORVANE_TRACE_ALLOCATIONS") != nullptr;
    Dl_info self{};
    // Finds the load address of the module holding this very function, which marks the benchmark
    // binary in the comparison below.
    dladdr(reinterpret_cast<void*>(&allocationCount), &self);
    AllocationCounts counts;
    // Calls without a slot have no address to classify. Of 1,048,600 calls, 1,048,576 are kept and
    // 24 go straight to the engines.
    counts.engines = total - kept;
    for (std::size_t i = 0; i < kept; ++i) {
        Dl_info info{};
        const auto caller = reinterpret_cast<void*>(callers[i].load(std::memory_order_relaxed));
        // dladdr returns 0 for an address in no loaded object. Such a caller counts for the
        // engines and is traced as "?".
        const bool known = dladdr(caller, &info) && info.dli_fname;
        if (known && isDriverLibrary(info.dli_fname)) {
            ++counts.driver;
            continue;
        }
        if (known && info.dli_fbase == self.dli_fbase)
            ++counts.game;
        else
            ++counts.engines;
        if (trace)
            std::fprintf(stderr, "allocation outside the driver from %s (%s)\n",
                         known ? info.dli_fname : "?",
                         known && info.dli_sname ? info.dli_sname : "?");
    }
    recording.store(was);
    return counts;
}

} // namespace bench

// ---- The replaced allocators ----------------------------------------------------------------

#if ZORVANE_COUNT_C_ALLOCATORS
extern "C" {

void* malloc(std::size_t size) noexcept {
    // The return address has to be taken in the replaced function itself; inside count it would
    // point back into this file.
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(std::size_t number, std::size_t size) noexcept {
    count(__builtin_return_address(0));
    return __libc_calloc(number, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
    // Counts once whether the block grows, shrinks or moves.
    count(__builtin_return_address(0));
    return __libc_realloc(memory, size);
}

void* reallocarray(void* memory, std::size_t number, std::size_t size) noexcept {
    count(__builtin_return_address(0));
    std::size_t bytes;
    // On overflow the old block is left untouched and still belongs to the caller, as after a
    // failed realloc.
    if (__builtin_mul_overflow(number, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(memory, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept {
    count(__builtin_return_address(0));
    // An alignment of 24 passes the first test with 8-byte pointers but fails the second, since 24
    // & 23 is 16.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    // Failure is reported through the return value, and *memory is written only on success.
    void* result = __libc_memalign(alignment, size);
    if (!result)
        return ENOMEM;
    *memory = result;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    count(__builtin_return_address(0));
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    count(__builtin_return_address(0));
    return __libc_pvalloc(size);
}

} // extern "C"
#endif

void* operator new(std::size_t size) {
    return allocate(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return allocate(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The function is noexcept, so a bad_alloc leaving it would end the program; the failure
    // becomes a null pointer.
    try {
        return allocate(size, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
// The size here, and the alignment in the forms below, go unused: free needs only the pointer.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
