// The pumping and truck statistics known by class name while Dravik.bpl is loaded.
#include "CarAnalyse.h"
#include "StatAbillAly.h"
#include "StatCarBYAnalyse.h"
#include "StatSaleAnalyse.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmStatAbillAly), PR_CLASS(TFmStatSaleAnalyse), PR_CLASS(TFmCarAnalyse),
                               PR_CLASS(TFmStatCarBYAnalyse)};
}
