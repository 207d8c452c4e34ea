// The picker tests use the base-window tests' fakes of the shell and the common functions.
#pragma once

#include "../basewindows/Fakes.h"
