// The register and category windows known by class name while Arnolt.bpl is loaded.
#include "IandeType.h"
#include "IncmExp.h"
#include "IncmExpQ.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmIncmExp), PR_CLASS(TFmIncmExpQ), PR_CLASS(TFmiandeType)};
}
