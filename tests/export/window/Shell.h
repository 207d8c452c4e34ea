// The export-window tests' main window: the shared stand-in (real common functions,
// message boxes and dialog dispatch through the class registry), no server.
#pragma once

#include "TestShellBase.h"

#include "ClassRegistry.h"
#include "interfaces/Application.h"

using TestShell = TestShellBase;
