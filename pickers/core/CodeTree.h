// The hierarchical code tree shared by every window that shows departments,
// warehouses, goods kinds or other three-characters-per-level code lists.
//
// A code longer than three characters hangs under the node whose code is its own
// less the last three characters; when that node is not in the tree (it does not
// exist or was not offered) the code is shown at the top level, as are codes of
// three characters or fewer. Parents need not come before children.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class ClientDataSet;
}

namespace ormalt {

struct CodeTreeNode
{
    QString code;
    QString name;
    int parent = -1;      // index into nodes(), -1 = top level
    int level = 0;        // depth below the top level (0 = top)
    QList<int> children;  // in the order the rows were added
};

class CodeTreeBuilder
{
public:
    // Item data roles set by fillTree.
    static constexpr int CodeRole = 0x0100 + 1;  // Qt::UserRole + 1
    static constexpr int NameRole = 0x0100 + 2;
    static constexpr int LevelRole = 0x0100 + 3;

    // The code of the parent node: the code less its last three characters, or empty.
    static QString parentCode(const QString &code);
    // "[" + code + "]" + name
    static QString nodeText(const QString &code, const QString &name);

    void add(const QString &code, const QString &name);
    void clear();

    // Links the added rows; call after the last add (fillTree calls it).
    void build();
    const QList<CodeTreeNode> &nodes() const { return m_nodes; }
    QList<int> topNodes() const;
    int indexOf(const QString &code) const;   // exact code, -1 when absent

    // Replaces the tree's items: with a root text, one root item (it carries no code) holding
    // the codes of three characters or fewer, while a longer code whose parent is missing
    // stands beside the root at the top level; without a root text the top nodes are
    // top-level items. Each item has the node text and the roles above. Expands everything.
    // Returns the root or nullptr.
    QTreeWidgetItem *fillTree(QTreeWidget *tree, const QString &rootText = QString());
    // The item of that code in a filled tree, or nullptr.
    static QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &code);

private:
    QList<CodeTreeNode> m_nodes;
    bool m_built = false;
};

// Reads a statement's rows into a data set; false when the server gave none.
using RowFetch = std::function<bool(plat::ClientDataSet &, const QString &)>;

// The statement of the department tree: every department but the system rows, shorter
// codes first.
QString departmentTreeSql();
// Reads the departments with `fetch` and makes them the tree's items as fillTree does (one
// root item with rootText, "全部" unless given); the tree is left without a current item.
// Returns the root. A failed read leaves the root alone.
QTreeWidgetItem *fillDepartmentTree(QTreeWidget *tree, const RowFetch &fetch,
                                    const QString &rootText = QStringLiteral("全部"));

} // namespace ormalt
