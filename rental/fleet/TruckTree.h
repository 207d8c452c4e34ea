// The truck tree of the upkeep and fitted-part lists: root "全部" and one node per truck,
// "number(pump type)"; a truck node carries the truck's id, number and pump type.
#pragma once

#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class TBaseFm;

namespace arnolt {

struct TruckNode
{
    QString carId;
    QString carNo;
    QString pumps;
};

// Rebuilds tree from the trucks on the server, fully expanded, nothing selected.
void fillTruckTree(TBaseFm *window, QTreeWidget *tree);
// The truck of a node; none for "全部" and for no node.
std::optional<TruckNode> truckOf(const QTreeWidgetItem *item);

} // namespace arnolt
