/*
 * Two roads to one PickedTruck: pickTruck fills it through the common functions' picker,
 * truckNumbered reads the same fields from table car by the exact number; each gives none rather
 * than a half-filled truck.
 */
#include "TruckPick.h"

#include "BaseFm.h"

#include "SqlQuote.h"

#include "ClientDataSet.h"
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

std::optional<PickedTruck> truckNumbered(TBaseFm &window, const QString &carNo)
{
    plat::ClientDataSet row;
    // Columns are read by position below, so this select list's order must stay in step with the
    // indices 0 to 7.
    if (!window.FetchData(&row, QStringLiteral("select carid,carno,op1,op2,op3,op4,op5,pumps from car where carno=%1").arg(plat::sqlQuoted(carNo)))
        || row.isEmpty())
        return std::nullopt;
    PickedTruck t;
    t.carId = row.field(0).asString();
    t.carNo = row.field(1).asString();
    for (int i = 0; i < 5; ++i)
        t.operators[size_t(i)] = row.field(2 + i).asString();
    t.pumps = row.field(7).asString();
    return t;
}

} // namespace keskar
