// Sennoc.bpl: makes the logon and account-set windows known by class name while loaded.
#include "AccountMgr.h"
#include "QueryLog.h"
#include "SmallDialogs.h"
#include "UserLogon.h"

#include "ClassRegistry.h"

static const ClassRegistrar registrar{PR_CLASS(TfmUserLogon), PR_CLASS(TFmLock), PR_CLASS(TFmChangePasswd),
                                      PR_CLASS(TFmInputQueryEx), PR_CLASS(TFmAbout), PR_CLASS(TFmQueryLog),
                                      PR_CLASS(TFmAccountMgr), PR_CLASS(TFmEntryPass)};
