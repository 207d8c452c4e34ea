/*
 * Builds the customer tree widget and maps its nodes back to customers. fill clears the tree, adds
 * a root and one child per customer row, and stores each number and name in item data roles.
 * choose and customerOf read the customer from those roles instead of parsing the "(number)name"
 * text.
 */
#include "CustomerTree.h"

#include "BaseFm.h"

#include "ClientDataSet.h"
#include "ImageList.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arnolt {

namespace {
// These roles lie above Qt::UserRole, so they do not clash with the roles Qt uses for text or
// icons.
constexpr int kNoRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
} // namespace

CustomerTree::CustomerTree(const CustomerTreeLook &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvCustomer"));
    m_tree->setHeaderHidden(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LabCustomer"));
    m_label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_label);
}

QTreeWidgetItem *CustomerTree::fill(TBaseFm *window)
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {m_look.rootText});
    root->setIcon(0, plat::treeNodeIcon(m_look.rootImage, m_look.selectedImage));
    plat::ClientDataSet rows;
    // If the fetch fails, the tree is left with only its root, which fill still returns.
    if (window->FetchData(&rows, QStringLiteral("select custno,custName from customer order by custno"))) {
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString no = rows.fieldByName(QStringLiteral("custno")).asString();
            const QString name = rows.fieldByName(QStringLiteral("custName")).asString();
            // For example, custno "0012" with custName "East Yard" shows as "(0012)East Yard".
            auto *item = new QTreeWidgetItem(root, {QStringLiteral("(%1)%2").arg(no, name)});
            item->setIcon(0, plat::treeNodeIcon(m_look.nodeImage, m_look.selectedImage));
            item->setData(0, kNoRole, no);
            item->setData(0, kNameRole, name);
        }
    }
    m_tree->expandAll();
    return root;
}

std::optional<CustomerNode> CustomerTree::choose(const QTreeWidgetItem *item)
{
    m_label->setText(item ? item->text(0) : QString());
    return customerOf(item);
}

std::optional<CustomerNode> customerOf(const QTreeWidgetItem *item)
{
    // The root has no parent, and a node without a number in kNoRole is not a customer, so both
    // give nullopt, as a null item does.
    if (!item || !item->parent() || !item->data(0, kNoRole).isValid())
        return std::nullopt;
    return CustomerNode{item->data(0, kNoRole).toString(), item->data(0, kNameRole).toString()};
}

} // namespace arnolt
