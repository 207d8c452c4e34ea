// The wage item window known by class name while wage.bpl is loaded.
#include "ExpreStuctEmp.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmExpreStuctEmp)};
}
