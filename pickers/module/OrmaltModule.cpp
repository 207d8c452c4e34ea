// Makes the Ormalt windows known by class name while the module is loaded.
#include "TreePickers.h"
#include "interfaces/ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmSelectDepartInfo), PR_CLASS(TFmSelectMainkindsInfo)};
}
