// The stock bill finders known by class name while Pellure.bpl is loaded.
#include "StockFinders.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmQryStockIn),     PR_CLASS(TFmQryStockOut),  PR_CLASS(TFmQryPurchase),
                                PR_CLASS(TfmQryStockReturn), PR_CLASS(TfmQryStockBack), PR_CLASS(TFmQryStockCheck)};
}
