#pragma once

#include <cstddef>

namespace korvell {

// The address range given to the heap for the start-up; empty when nothing was
// reserved.
struct HeapReservation {
    void* begin = nullptr;
    std::size_t size = 0;
};

// The start-up fills its first megabytes of heap one 4 KB page at a time, and
// the first touch of each page is a fault, which on a virtual machine costs as
// much as the work done in the page. This grows the heap once by `bytes` of
// address space, keeps it, and asks the kernel for transparent huge pages there,
// so the window's objects fault in 2 MB at a time. Memory is used only where it
// is touched. Linux with the GNU C library only: elsewhere, under another
// allocator (the sanitizers', valgrind's) or when the kernel has no huge pages,
// the reservation is empty and nothing else changes that matters.
HeapReservation reserveStartUpHeap(std::size_t bytes);

} // namespace korvell
