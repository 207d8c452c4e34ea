// The pay sheet, known by class name while wage.bpl is loaded (the common dialog DtlWage).
#include "Wage.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmWage)};
}
