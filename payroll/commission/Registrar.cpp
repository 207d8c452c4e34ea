// The commission sheet, known by class name while wage.bpl is loaded.
#include "WageTc.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmWageTc)};
}
