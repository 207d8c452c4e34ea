// The receivables window known by class name while Arnolt.bpl is loaded.
#include "QAbillIncm.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmQAbillIncm)};
}
