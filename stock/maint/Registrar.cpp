// The stock maintenance windows known by class name while Pellure.bpl is loaded.
#include "GoodsStock.h"
#include "MonthFoot.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmGoodsStock), PR_CLASS(TFmMonthFoot)};
}
