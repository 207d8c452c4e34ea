// The stock statistics known by class name while Dravik.bpl is loaded.
#include "DocumentStats.h"
#include "RepairDb.h"
#include "StatGdsInoutSum.h"
#include "StatGoodsOverLoad.h"
#include "StatGoodsinoutDtl.h"

#include "ClassRegistry.h"

namespace {
// This namespace-scope constant is built during the module's static initialization and registers
// nine window classes.
const ClassRegistrar registrar{PR_CLASS(TFmStatGoodsinoutDtl), PR_CLASS(TFmStatGdsInoutSum),
                               PR_CLASS(TFmStatGoodsOverLoad), PR_CLASS(TFmRepairDb),
                               PR_CLASS(TFmStatProvAnalyse), PR_CLASS(TFmDeptDrawAly), PR_CLASS(TFmStockinGroupAly),
                               PR_CLASS(TFmStockoutGroupAly), PR_CLASS(TfmGoodsoutbyProv)};
}
