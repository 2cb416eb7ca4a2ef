#include "core/util/start_up_heap.h"

#include <gtest/gtest.h>

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include "support/core/child_output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#endif

namespace korvell {
namespace {

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The flags the kernel shows for the mapping that holds `address`.
std::string mappingFlags(std::uintptr_t address)
{
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= address && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

struct ChildReport {
    std::string flags;
    std::size_t size = 0;
    std::uintptr_t begin = 0;
    std::size_t allocatedInside = 0;
    std::size_t allocated = 0;
};

// The reservation changes the allocator's settings for the whole process, so it
// is made in a child, as at the start of the program; the child reports back
// on its standard output.
ChildReport reserveInChild(std::size_t bytes)
{
    const std::string text = outputOfChild([bytes] {
        const HeapReservation reservation = reserveStartUpHeap(bytes);
        const auto begin = reinterpret_cast<std::uintptr_t>(reservation.begin);
        // Objects of a window's sizes, kept alive, as the start-up makes them.
        std::vector<void*> blocks;
        std::size_t allocated = 0;
        std::size_t inside = 0;
        for (std::size_t size = 48; allocated < 12 * kMiB; size = size * 7 % 65536 + 48) {
            void* block = std::malloc(size);
            blocks.push_back(block);
            allocated += size;
            const auto at = reinterpret_cast<std::uintptr_t>(block);
            if (at >= begin && at < begin + reservation.size)
                inside += size;
        }
        std::printf("%zu %ju %zu %zu\n%s\n", reservation.size, static_cast<std::uintmax_t>(begin), inside,
                    allocated, mappingFlags(begin).c_str());
        std::fflush(stdout);
    });
    ChildReport report;
    std::istringstream in(text);
    in >> report.size >> report.begin >> report.allocatedInside >> report.allocated;
    in.ignore();
    std::getline(in, report.flags);
    return report;
}

TEST(StartUpHeap, ReservesAlignedHugePageRangeThatLaterObjectsFill)
{
    const ChildReport report = reserveInChild(32 * kMiB);
    // A kernel built without huge pages refuses the request: nothing is reserved.
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        EXPECT_EQ(report.size, 0u);
        return;
    }

    // Whole 2 MB blocks: at most one is lost at each end to the alignment.
    EXPECT_EQ(report.begin % (2 * kMiB), 0u);
    EXPECT_EQ(report.size % (2 * kMiB), 0u);
    EXPECT_GE(report.size, 28 * kMiB);
    EXPECT_LE(report.size, 32 * kMiB);
    // "hg": the kernel was asked for huge pages in that range.
    EXPECT_NE(report.flags.find(" hg"), std::string::npos) << report.flags;
    // The heap really grew into the range: apart from the part of a huge page
    // below it and what fits in space the heap had free, the objects made
    // afterwards are inside.
    ASSERT_GT(report.allocated, 0u);
    EXPECT_GE(report.allocatedInside, report.allocated - 5 * kMiB / 2);
}

TEST(StartUpHeap, RefusesSizesThatAreNotAReservation)
{
    // Smaller than one huge page, or beyond a gigabyte: nothing to gain or too much to hold.
    EXPECT_EQ(reserveInChild(kMiB).size, 0u);
    EXPECT_EQ(reserveInChild(std::size_t{2} << 30).size, 0u);
}

#else

// The sanitizers' allocator (and other systems) keep their own heap: nothing
// is reserved and the program runs as before.
TEST(StartUpHeap, ReservesNothingOutsideTheGnuAllocator)
{
    const HeapReservation reservation = reserveStartUpHeap(std::size_t{32} << 20);
    EXPECT_EQ(reservation.begin, nullptr);
    EXPECT_EQ(reservation.size, 0u);
}

#endif

} // namespace
} // namespace korvell
