#include "Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace plat {

namespace {

#if defined(__GLIBC__)
constexpr std::size_t kHeapReserve = 256u * 1024 * 1024;
constexpr std::uintptr_t kLargePage = 2u * 1024 * 1024;

// A fresh program that loads a large result touches every new page of its heap once, and
// on a virtual machine each first touch of a 4 KB page is a trap to the host (here 30 to
// 50 us: 100,000 rows cost more in page faults than in reading them). Backed by 2 MB pages
// the same heap takes one fault per 2 MB. The heap is grown once by a reserve (address
// space only; memory comes as it is touched) and the reserve is marked for large pages;
// the C library then serves blocks from it as from any heap.
void backHeapWithLargePages()
{
    mallopt(M_TOP_PAD, int(kHeapReserve));
    // A block below the mmap threshold grows the heap by itself plus the top pad; freed at
    // once, it stays in the heap (the trim threshold is above the reserve).
    void *probe = std::malloc(1024 * 1024);
    if (!probe)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(probe) + kLargePage - 1) & ~(kLargePage - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kLargePage - 1);
    std::free(probe);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // refused: 4 KB pages as before
}
#endif

} // namespace

void retainFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // Other threads keep their own arenas (the C library's default): a server's connections,
    // or a client's reader and the server's connection in one process, would otherwise
    // queue for one heap lock on every block (a 1,000-row read took a third longer). A
    // thread's arena keeps what it frees too: the trim threshold holds there as well.
    backHeapWithLargePages();
#endif
}

} // namespace plat
