// The truck, upkeep and fitted-part windows known by class name while Arnolt.bpl is loaded.
#include "Car.h"
#include "CarQ.h"
#include "Pjaz.h"
#include "PjazQ.h"
#include "Upkeep.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmCar),       PR_CLASS(TFmCarQ),     PR_CLASS(TFmCarRepair),
                               PR_CLASS(TFmCarPec),    PR_CLASS(TFmCarCheck), PR_CLASS(TFmCarmt),
                               PR_CLASS(TFmPjaz),      PR_CLASS(TFmPjazQ)};
}
