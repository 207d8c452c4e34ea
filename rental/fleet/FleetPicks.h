// What a truck or a goods item brings into a fleet record (an upkeep register's entry, a fitted
// part), one fill step whichever road it came by: the picker's button, or a code typed into
// the box and looked up when the box is left (keskar::lookUpTypedCode). A typed code that names
// nothing is refused there, the box keeping the text for correction and the record its value.
#pragma once

#include "TruckPick.h"

#include <QString>

#include <optional>

class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

// The truck's id (pcarid) and number (carno) into the row, which is in edit state; with
// `withOperators`, its five operators (op1..op5) too, empty ones included.
void fillTruck(plat::ClientDataSet &row, const keskar::PickedTruck &truck, bool withOperators);

// The rule of the rows' truck number: a number typed is the truck's whole number and fills the
// row as fillTruck does ("车号[..]不存在,请重新输入或选择!" when no truck has it); a number
// erased takes the truck's id along.
void lookUpTypedTrucks(TBaseFm &window, plat::ClientDataSet *rows, bool withOperators);

// A goods item as the goods picker hands it to a fitted part: its id, name and wear limits.
struct PartGoods
{
    QString goodsId;
    QString name;
    double dayLimit = 0;    // period2
    double volumeLimit = 0; // period3
};

// The goods item of that id (the whole id, as typed), read as the picker answers; none when no
// goods item has it.
std::optional<PartGoods> partGoodsNumbered(TBaseFm &window, const QString &goodsId);

// The goods into a fitted part (in edit state): its id, name and wear limits, then its unit,
// whether it is maintained equipment and a fuel (goods that say neither count as both), and its
// current price when it has one (the amount follows).
void fillPartGoods(TBaseFm &window, plat::ClientDataSet &part, const PartGoods &goods);

// The rule of the fitted parts' goods id: an id typed fills the part as fillPartGoods does
// ("物品[..]不存在,请重新输入或选择!" when no goods item has it).
void lookUpTypedPartGoods(TBaseFm &window, plat::ClientDataSet *parts);

} // namespace arnolt
