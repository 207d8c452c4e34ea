/*
 * Loads the active kinds ordered by code length and then by code, so shorter codes reach the
 * code-tree builder before longer ones. It hands each code and name to the builder, and kindOf
 * reads a node back from the builder's roles.
 */
#include "KindTree.h"

#include "BaseFm.h"
#include "CodeTree.h"

#include "ClientDataSet.h"

#include <QTreeWidget>

namespace arnolt {

void fillKindTree(TBaseFm *window, plat::ClientDataSet *rows, QTreeWidget *tree)
{
    window->FetchData(rows, QStringLiteral(" select * from Mainkinds where bUse=1 order by len(Kindid),Kindid "));
    ormalt::CodeTreeBuilder builder;
    if (rows->isActive()) {
        const plat::Field &code = rows->fieldByName(QStringLiteral("KindId"));
        const plat::Field &name = rows->fieldByName(QStringLiteral("KindName"));
        for (rows->first(); !rows->eof(); rows->next())
            builder.add(code.asString(), name.asString());
    }
    builder.fillTree(tree, QStringLiteral("全部"));
}

std::optional<KindNode> kindOf(const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QString code = item->data(0, ormalt::CodeTreeBuilder::CodeRole).toString();
    if (code.isEmpty())
        return std::nullopt;
    // Depth counts the node's ancestors: a node with one parent gets 1 and a node with two parents
    // gets 2.
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return KindNode{code, item->data(0, ormalt::CodeTreeBuilder::NameRole).toString(), depth};
}

} // namespace arnolt
