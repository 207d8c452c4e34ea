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

} // namespace plat
