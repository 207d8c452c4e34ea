// The goods-kind tree of the kinds and goods windows: root "全部", active kinds only, each
// code under the code less its last three characters ("[code]name").
#pragma once

#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

struct KindNode
{
    QString code;
    QString name;
    int level = 0; // 1 directly below "全部", 0 for a kind standing at the top level
};

// Reads the active kinds into rows and rebuilds tree from them.
void fillKindTree(TBaseFm *window, plat::ClientDataSet *rows, QTreeWidget *tree);
// The kind of a node; none for "全部" and for no node.
std::optional<KindNode> kindOf(const QTreeWidgetItem *item);

} // namespace arnolt
