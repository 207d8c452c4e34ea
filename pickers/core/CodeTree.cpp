/*
 * Turns flat (code, name) rows into a tree of QTreeWidgetItems. add collects the rows in order,
 * and build links each row to the first row carrying its parent code, then counts its depth.
 * fillTree clears the widget and creates the items parent-first; it calls build itself, which does
 * work only after an add or clear has marked the builder stale. fillDepartmentTree feeds it the
 * departments read through a caller's fetch function.
 */
#include "CodeTree.h"

#include "interfaces/CodeLevels.h"

#include "ClientDataSet.h"

#include <QHash>
#include <functional>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace ormalt {

QString CodeTreeBuilder::parentCode(const QString &code)
{
    return codes::parentCode(code);
}

QString CodeTreeBuilder::nodeText(const QString &code, const QString &name)
{
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

void CodeTreeBuilder::add(const QString &code, const QString &name)
{
    CodeTreeNode n;
    n.code = code;
    n.name = name;
    m_nodes << n;
    m_built = false;
}

void CodeTreeBuilder::clear()
{
    m_nodes.clear();
    m_built = false;
}

int CodeTreeBuilder::indexOf(const QString &code) const
{
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].code == code)
            return i;
    return -1;
}

void CodeTreeBuilder::build()
{
    if (m_built)
        return;
    // With duplicate codes, the first row holding a code becomes the parent of every child of that
    // code; later duplicates still appear in the tree but receive no children.
    QHash<QString, int> byCode;
    for (int i = 0; i < m_nodes.size(); ++i) {
        m_nodes[i].parent = -1;
        m_nodes[i].children.clear();
        if (!byCode.contains(m_nodes[i].code))
            byCode.insert(m_nodes[i].code, i);
    }
    for (int i = 0; i < m_nodes.size(); ++i) {
        const QString p = parentCode(m_nodes[i].code);
        if (p.isEmpty())
            continue;
        const int pi = byCode.value(p, -1);
        // pi != i stops a row from being linked as its own parent.
        if (pi >= 0 && pi != i) {
            m_nodes[i].parent = pi;
            m_nodes[pi].children << i;
        }
    }
    // Levels from the top down (codes strictly shorten towards the top, so no cycles).
    for (int i = 0; i < m_nodes.size(); ++i) {
        int lvl = 0;
        // A node counts its ancestors, e.g. "001002003" under present "001002" and "001" gets
        // level 2.
        for (int p = m_nodes[i].parent; p >= 0; p = m_nodes[p].parent)
            ++lvl;
        m_nodes[i].level = lvl;
    }
    m_built = true;
}

QList<int> CodeTreeBuilder::topNodes() const
{
    QList<int> r;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].parent < 0)
            r << i;
    return r;
}

QTreeWidgetItem *CodeTreeBuilder::fillTree(QTreeWidget *tree, const QString &rootText)
{
    build();
    tree->clear();
    QTreeWidgetItem *root = nullptr;
    // isNull, not isEmpty: an empty but non-null text still creates a root, with blank text, while
    // the default QString() creates none.
    if (!rootText.isNull()) {
        root = new QTreeWidgetItem(tree, QStringList{rootText});
        root->setData(0, LevelRole, -1);
    }
    QList<QTreeWidgetItem *> items(m_nodes.size(), nullptr);
    // Parents are created before their children: walk from each top node.
    std::function<void(int, QTreeWidgetItem *)> addNode = [&](int i, QTreeWidgetItem *parent) {
        const CodeTreeNode &n = m_nodes[i];
        auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        it->setText(0, nodeText(n.code, n.name));
        it->setData(0, CodeRole, n.code);
        it->setData(0, NameRole, n.name);
        it->setData(0, LevelRole, n.level);
        items[i] = it;
        for (int c : n.children)
            addNode(c, it);
    };
    // Under the root: the codes of one level; a longer code whose parent is missing stands
    // beside the root at the top level.
    for (int i : topNodes())
        addNode(i, parentCode(m_nodes[i].code).isEmpty() ? root : nullptr);
    tree->expandAll();
    return root;
}

QTreeWidgetItem *CodeTreeBuilder::findItem(QTreeWidget *tree, const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    // Walks every item in tree order and returns the first match; the root never matches, because
    // it carries no CodeRole and an empty code returns earlier.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, CodeRole).toString() == code)
            return *it;
    return nullptr;
}

QString departmentTreeSql()
{
    return QStringLiteral("Select * from Depart where bSys=0 order by len(departid),departid ");
}

QTreeWidgetItem *fillDepartmentTree(QTreeWidget *tree, const RowFetch &fetch, const QString &rootText)
{
    plat::ClientDataSet rows;
    CodeTreeBuilder builder;
    // Both a successful fetch and an active data set are needed; otherwise the builder stays
    // empty, and the tree holds only the root, or nothing without a root text.
    if (fetch(rows, departmentTreeSql()) && rows.isActive()) {
        const plat::Field &code = rows.fieldByName(QStringLiteral("departid"));
        const plat::Field &name = rows.fieldByName(QStringLiteral("cName"));
        for (rows.first(); !rows.eof(); rows.next())
            builder.add(code.asString(), name.asString());
    }
    QTreeWidgetItem *root = builder.fillTree(tree, rootText);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    return root;
}

} // namespace ormalt
