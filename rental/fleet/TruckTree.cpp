/*
 * Builds the truck tree from the Car table and reads a truck back from a node, keeping the id,
 * number and pump type in three item roles.
 */
#include "TruckTree.h"

#include "BaseFm.h"

#include "ClientDataSet.h"

#include <QTreeWidget>

namespace arnolt {

namespace {
// The roles are distinct user roles. Only truck nodes get kNoRole, which is how truckOf tells them
// apart from the root.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kNoRole = Qt::UserRole + 2;
constexpr int kPumpsRole = Qt::UserRole + 3;
} // namespace

void fillTruckTree(TBaseFm *window, QTreeWidget *tree)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("全部")});
    plat::ClientDataSet cars;
    // If the fetch fails, the tree keeps only its root.
    if (window->FetchData(&cars, QStringLiteral("select carid,carno,pumps from Car order by carno"))) {
        for (cars.first(); !cars.eof(); cars.next()) {
            const QString no = cars.fieldByName(QStringLiteral("carno")).asString();
            const QString pumps = cars.fieldByName(QStringLiteral("pumps")).asString();
            auto *item = new QTreeWidgetItem(root, {no + QLatin1Char('(') + pumps + QLatin1Char(')')});
            item->setData(0, kIdRole, cars.fieldByName(QStringLiteral("carid")).asString());
            item->setData(0, kNoRole, no);
            item->setData(0, kPumpsRole, pumps);
        }
    }
    tree->expandAll();
    // With no current item, truckOf(currentItem()) returns none until a node is clicked.
    tree->setCurrentItem(nullptr);
}

std::optional<TruckNode> truckOf(const QTreeWidgetItem *item)
{
    if (!item || !item->data(0, kNoRole).isValid())
        return std::nullopt;
    return TruckNode{item->data(0, kIdRole).toString(), item->data(0, kNoRole).toString(),
                     item->data(0, kPumpsRole).toString()};
}

} // namespace arnolt
