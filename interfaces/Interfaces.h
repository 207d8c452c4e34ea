// Every shared interface, record, registry and helper in one include.
#pragma once

#include "ClassRegistry.h"
#include "CommonDlg.h"
#include "LogonIntf.h"
#include "MainIntf.h"
#include "OtherIntf.h"
#include "PickerIntf.h"
#include "SharedTypes.h"
