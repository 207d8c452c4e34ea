// Tree views of a parsed formula, for looking at what the parser made of a text.
#include "ExprParser.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {
// Caps recursion so node links that lead back upward cannot recurse without end; nodes deeper than
// this are not shown.
constexpr int kMaxShownDepth = 500;

// Child-sibling walk: a node's Left is its first child and each child's Right is the next sibling,
// a link of 0 or less ending the chain. The guard stops a chain after 1000 steps so a sibling
// cycle cannot hang the view.
void addChildren(const QByteArray &text, QTreeWidgetItem *item, const TExprNodes &nodes, int index, int depth)
{
    if (index < 0 || std::size_t(index) >= nodes.size() || depth > kMaxShownDepth)
        return;
    int guard = 0;
    for (int c = nodes[std::size_t(index)].Left; c > 0 && std::size_t(c) < nodes.size() && guard < 1000;
         c = nodes[std::size_t(c)].Right, ++guard) {
        auto *child = new QTreeWidgetItem(item, {TExprParser::NodeToStr(text, nodes[std::size_t(c)], false)});
        addChildren(text, child, nodes, c, depth + 1);
    }
}

// Left and Right become two child items; a link of 0 is shown as node 0's text but not descended
// into, and a link to the node itself is skipped.
void addBinary(const QByteArray &text, QTreeWidgetItem *item, const TExprNodes &nodes, int index, int depth)
{
    if (index < 0 || std::size_t(index) >= nodes.size() || depth > kMaxShownDepth)
        return;
    const TExprNode &n = nodes[std::size_t(index)];
    for (int link : {n.Left, n.Right}) {
        if (link >= 0 && std::size_t(link) < nodes.size() && link != index) {
            auto *child = new QTreeWidgetItem(item, {TExprParser::NodeToStr(text, nodes[std::size_t(link)], false)});
            if (link > 0)
                addBinary(text, child, nodes, link, depth + 1);
        }
    }
}

// Node 0 is read as the root under one "Expr" item; updates stay off while items are built so the
// widget repaints once, and an empty node list leaves the tree cleared.
void show(const QByteArray &text, QTreeWidget *tree, const TExprNodes &nodes, bool binary)
{
    if (!tree)
        return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    if (!nodes.empty()) {
        auto *top = new QTreeWidgetItem(tree, {QStringLiteral("Expr")});
        if (binary)
            addBinary(text, top, nodes, 0, 0);
        else
            addChildren(text, top, nodes, 0, 0);
        top->setExpanded(true);
        tree->expandAll();
    }
    tree->setUpdatesEnabled(true);
}
} // namespace

void TExprShow::DispTree(const QByteArray &Text, QTreeWidget *TreeView, const TExprNodes &Nodes)
{
    show(Text, TreeView, Nodes, false);
}

void TExprShow::DispBTree(const QByteArray &Text, QTreeWidget *TreeView, const TExprNodes &Nodes)
{
    show(Text, TreeView, Nodes, true);
}

// Depth counting restarts at 0 here, measured from Index rather than from node 0.
void TExprShow::DispNodes(const QByteArray &Text, QTreeWidgetItem *Item, const TExprNodes &Nodes, int Index)
{
    addChildren(Text, Item, Nodes, Index, 0);
}

void TExprShow::DispBNodes(const QByteArray &Text, QTreeWidgetItem *Item, const TExprNodes &Nodes, int Index)
{
    addBinary(Text, Item, Nodes, Index, 0);
}
