// The stock statistics known by class name while Dravik.bpl is loaded.
#include "StatGdsInoutSum.h"
#include "StatGoodsOverLoad.h"
#include "StatGoodsinoutDtl.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmStatGoodsinoutDtl), PR_CLASS(TFmStatGdsInoutSum),
                               PR_CLASS(TFmStatGoodsOverLoad)};
}
