// Loading a data set from a result that arrives in parts (GetDataInParts): each part a
// binary packet of the same fields, its rows decoded into the data set's new rows as soon
// as it arrives, so that decoding overlaps the reading of the rest.
#pragma once

#include "ClientDataSet.h"

#include <functional>

namespace plat {

// produce runs the transfer and hands each part to the function it is given; a part of no
// bytes drops the rows before it. The data set takes all the rows when produce returns,
// or none when it (or a damaged part) throws. False, the data set untouched, when no part
// came.
PLATFORM_EXPORT bool loadBinaryParts(ClientDataSet &ds,
                                     const std::function<void(const std::function<void(const QByteArray &)> &)> &produce);

} // namespace plat
