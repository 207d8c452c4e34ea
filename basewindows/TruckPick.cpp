#include "TruckPick.h"

#include "interfaces/MainIntf.h"

namespace keskar {

std::optional<PickedTruck> pickTruck(ICommonFunction *cf)
{
    PickedTruck t;
    std::array<QString, 5> &op = t.operators;
    if (!cf || !cf->selectcar(t.carId, t.carNo, op[0], op[1], op[2], op[3], op[4], t.pumps))
        return std::nullopt;
    return t;
}

} // namespace keskar
