#include "Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#endif

namespace plat {

namespace {

#if defined(__GLIBC__)
constexpr std::size_t kHeapReserve = 256u * 1024 * 1024;
constexpr std::uintptr_t kLargePage = 2u * 1024 * 1024;
constexpr int kTrimThreshold = 1024 * 1024 * 1024;

std::atomic<bool> g_retaining{false};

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
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // Other threads keep their own arenas (the C library's default): a server's connections,
    // or a client's reader and the server's connection in one process, would otherwise
    // queue for one heap lock on every block (a 1,000-row read took a third longer). A
    // thread's arena keeps what it frees too (the trim threshold holds there as well) until
    // the thread hands it back (releaseThreadFreedMemory).
    backHeapWithLargePages();
    g_retaining = true;
#endif
}

void releaseThreadFreedMemory()
{
#if defined(__GLIBC__)
    if (!g_retaining)
        return;
    // Free blocks amid blocks still in use, in every arena (the main heap's top keeps its
    // reserve).
    malloc_trim(kHeapReserve);
    if (::getpid() == pid_t(::syscall(SYS_gettid)))
        return; // the main thread's heap: its top is the reserve
    // The top of this thread's arena, where its freed memory has gathered, is given back only
    // by a free into it while the top pad and the trim threshold allow it; both are held back
    // for that one free. The settings are the process's: one thread at a time.
    static std::mutex turn;
    const std::lock_guard<std::mutex> lock(turn);
    mallopt(M_TOP_PAD, 0);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    void *volatile block = std::malloc(256 * 1024); // from this thread's arena (volatile: kept)
    std::free(block);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, int(kHeapReserve));
#endif
}

} // namespace plat
