// The bank windows known by class name while wage.bpl is loaded: the format editor and the
// pay-month chooser open from the menu, the transfer window serves the bank dialog.
#include "BankSet.h"
#include "BankBaseWage.h"
#include "WageBank.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmBankSet), PR_CLASS(TFmBankBaseWage), PR_CLASS(TFmWageBank)};
}
