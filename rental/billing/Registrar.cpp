// The money windows of the rental business known by class name while Arnolt.bpl is loaded.
#include "Abill.h"
#include "AbillEx.h"
#include "Incm.h"
#include "Tbgjinfo.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmAbillEx), PR_CLASS(TFmAbill), PR_CLASS(TFmIncm), PR_CLASS(TFmTbgjinfo)};
}
