#include "Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

void retainFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    // Threads allocate from the one retained heap too. A thread of its own arena keeps
    // its memory in separate heaps that are unmapped as soon as they are empty: a
    // server connection would fault its result buffers in afresh on every large read.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace plat
