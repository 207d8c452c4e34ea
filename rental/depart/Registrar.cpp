// The department windows known by class name while Arnolt.bpl is loaded.
#include "Departs.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmDepart)};
}
