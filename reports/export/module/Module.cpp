// Quillet.bpl: makes the export window known by class name while loaded.
#include "DataExport.h"

#include "ClassRegistry.h"

static const ClassRegistrar registrar{PR_CLASS(TfmExport)};
