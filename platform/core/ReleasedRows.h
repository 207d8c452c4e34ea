// The rows of a large data set are freed on a background thread once nothing holds them
// (ClientDataSet.cpp).
#pragma once

#include "PlatformExport.h"

namespace plat {

// Waits until every such free has finished, so that a benchmark's next timed step does not
// share the machine with the last one's free.
PLATFORM_EXPORT void waitForReleasedRows();

} // namespace plat
