#include "core/util/start_up_heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace korvell {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Pictures and images up to this size come from the heap, and so from the
// reservation. The allocator raises its own threshold this far (and beyond)
// after the first large block is freed; this only starts there.
constexpr int kMapThreshold = 8 << 20;
// The allocator's own top pad (mallopt(3)).
constexpr int kDefaultTopPad = 128 << 10;

std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

} // namespace

HeapReservation reserveStartUpHeap(std::size_t bytes)
{
    if (bytes < kHugePage || bytes > (std::size_t{1} << 30))
        return {};
    const int reserve = static_cast<int>(bytes);
    const std::uintptr_t before = heapEnd();
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    // Free memory at the top of the heap is given back only beyond this, so the
    // first free does not hand the reservation back.
    mallopt(M_TRIM_THRESHOLD, reserve + static_cast<int>(kHugePage));
    // The next growth of the heap adds the reservation; a block larger than any
    // free space left makes that growth happen now. volatile: the compiler may
    // otherwise drop an allocation that is freed unused.
    mallopt(M_TOP_PAD, reserve);
    void* volatile grow = std::malloc(kHugePage / 2);
    std::free(grow);
    mallopt(M_TOP_PAD, kDefaultTopPad);

    const std::uintptr_t after = heapEnd();
    // Another allocator, or a heap that could not grow in place.
    if (after < before + bytes)
        return {};
    // Huge pages need whole, aligned 2 MB blocks of the mapping.
    const std::uintptr_t begin = (before + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = after & ~(kHugePage - 1);
    if (end <= begin)
        return {};
    void* const start = reinterpret_cast<void*>(begin);
    if (::madvise(start, end - begin, MADV_HUGEPAGE) != 0)
        return {};
    return {start, static_cast<std::size_t>(end - begin)};
}

#else

HeapReservation reserveStartUpHeap(std::size_t)
{
    return {};
}

#endif

} // namespace korvell
