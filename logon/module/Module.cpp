// Sennoc.bpl: makes the logon and account-set windows known by class name while loaded.
#include "UserLogon.h"

#include "ClassRegistry.h"

static const ClassRegistrar registrar{PR_CLASS(TfmUserLogon)};
