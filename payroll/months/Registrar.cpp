// The pay-month windows known by class name while wage.bpl is loaded.
#include "BaseCloseWage.h"
#include "BaseWage.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmBaseWage), PR_CLASS(TFmBaseCloseWage)};
}
