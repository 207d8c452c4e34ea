// The truck picker of the common functions, without its eight out-parameters: a window that
// lets the user choose a truck asks pickTruck and reads what it needs of the answer; one that
// takes a typed truck number reads the same answer with truckNumbered.
#pragma once

#include "KeskarExport.h"

#include <QString>

#include <array>
#include <optional>

class ICommonFunction;
class TBaseFm;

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

// The truck of that number (as typed: the whole number) read as the picker answers; none when
// no truck has it or it could not be read.
KESKAR_EXPORT std::optional<PickedTruck> truckNumbered(TBaseFm &window, const QString &carNo);

} // namespace keskar
