// The customer tree beside the bill and contract lists: a root and one node per customer,
// "(number)name", fully expanded, with the chosen node's text in a label under the tree.
// Each window names its own root and images; a customer node carries its number and name.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TBaseFm;

namespace arnolt {

struct CustomerNode
{
    QString custNo;
    QString custName;
};

struct CustomerTreeLook
{
    QString rootText;  // "全部客户", "所有客户"
    int rootImage = 0; // image of the root, closed
    int nodeImage = 0; // image of a customer
    int selectedImage = 0;
};

class CustomerTree : public QWidget
{
public:
    CustomerTree(const CustomerTreeLook &look, QWidget *parent);

    QTreeWidget *tree() const { return m_tree; }   // object name "tvCustomer"
    QLabel *label() const { return m_label; }      // object name "LabCustomer"

    // Rebuilds the tree from the customers on the server; returns the root.
    QTreeWidgetItem *fill(TBaseFm *window);
    // Shows the node's text under the tree and returns its customer: none for the root and
    // for no node.
    std::optional<CustomerNode> choose(const QTreeWidgetItem *item);

private:
    CustomerTreeLook m_look;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_label = nullptr;
};

// The customer of a node; none for the root and for no node.
std::optional<CustomerNode> customerOf(const QTreeWidgetItem *item);

} // namespace arnolt
