// Memory policy for programs that load large results again and again.
//
// By default the C library hands freed memory back to the system as soon as a
// large block or the top of the heap is free, so the next large result has to
// fault every page in afresh; on virtual machines that costs more than reading
// the rows. Programs that load big lists repeatedly (the client, the server)
// call retainFreedMemory() once at start so freed memory is reused instead.
#pragma once

#include "PlatformExport.h"

namespace plat {

// Keeps freed heap memory in the process for reuse (no trimming below
// 1 GiB of free heap; blocks under 64 MiB come from the heap), and backs the
// first 256 MiB the heap grows by with 2 MiB pages where the system offers
// them (one page fault per 2 MiB instead of per 4 KiB on a program's first
// large read). Has no effect where the C library offers no such setting.
PLATFORM_EXPORT void retainFreedMemory();

// For a thread that is about to end after work of its own (a server's connection, its
// database closed): hands what the thread's heap freed back to the system. Under the policy
// above every thread's arena keeps what it frees, and an arena outlives its thread (the next
// thread takes it over), so a server that once served n clients at the same time would hold
// n connections' worth of freed memory for good. The main thread's heap keeps its reserve.
// Does nothing without retainFreedMemory() or where the C library offers no such setting.
PLATFORM_EXPORT void releaseThreadFreedMemory();

} // namespace plat
