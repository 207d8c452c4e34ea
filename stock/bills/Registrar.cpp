// The stock bill windows known by class name while Pellure.bpl is loaded.
#include "StockIn.h"
#include "StockOut.h"
#include "StockReturns.h"
#include "Purchase.h"
#include "StockCheck.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmStockIn), PR_CLASS(TFmStockOut), PR_CLASS(TFmStockRtn), PR_CLASS(TFmStockBack),
                                PR_CLASS(TFmPurchase), PR_CLASS(TFmStockCheck)};
}
