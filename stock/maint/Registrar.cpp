// The stock maintenance windows known by class name while Pellure.bpl is loaded.
#include "MonthFoot.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmMonthFoot)};
}
