// The truck picker of the common functions, without its eight out-parameters: a window that
// lets the user choose a truck asks pickTruck and reads what it needs of the answer.
#pragma once

#include "KeskarExport.h"

#include <QString>

#include <array>
#include <optional>

class ICommonFunction;

namespace keskar {

struct PickedTruck
{
    QString carId;
    QString carNo;
    std::array<QString, 5> operators; // op1 ... op5
    QString pumps;                    // pump type
};

// Shows the truck picker; none when the user cancels it or there is no common-function service.
KESKAR_EXPORT std::optional<PickedTruck> pickTruck(ICommonFunction *cf);

} // namespace keskar
