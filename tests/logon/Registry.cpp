// The window classes of the module, known by name for the common functions' dialog rows.
#include "AccountMgr.h"
#include "QueryLog.h"
#include "SmallDialogs.h"
#include "UserLogon.h"

#include "ClassRegistry.h"

static const ClassRegistrar registrar{PR_CLASS(TfmUserLogon), PR_CLASS(TFmLock), PR_CLASS(TFmChangePasswd),
                                      PR_CLASS(TFmInputQueryEx), PR_CLASS(TFmAbout), PR_CLASS(TFmQueryLog),
                                      PR_CLASS(TFmAccountMgr), PR_CLASS(TFmEntryPass)};
