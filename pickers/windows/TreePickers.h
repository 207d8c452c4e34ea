// The department/warehouse picker and the goods-kind picker: modal trees of
// three-characters-per-level codes that remember the last chosen node.
#pragma once

#include "SelectBillBaseFm.h"
#include "interfaces/PickerIntf.h"

class QTreeWidget;
class QTreeWidgetItem;

// Common part: the tree, choosing by double click / Enter, the remembered code.
class TFmSelectTreeBase : public TSelectFmBillBaseFm
{
    Q_OBJECT
public:
    explicit TFmSelectTreeBase(QWidget *parent = nullptr);
    QTreeWidget *TreeView1 = nullptr;

    // The selected node's code and name; false when no node with data is selected.
    bool currentNode(QString &code, QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Fills the tree from rows (code field, name field) and selects the remembered code.
    void fillTree(plat::ClientDataSet &rows, const QString &codeField, const QString &nameField,
                  const std::function<bool(const QString &)> &offered, const QString &remembered);
    // Shows modally; on OK with a node saves it under `key` and hands it out.
    bool runPicker(const QString &key, QString &code, QString &name);
    // "&X选择" (Enter, a double-click) with no node chosen says so and keeps the picker open.
    void ActExitExecute() override;
    QString NoChoiceText; // what it says then
};

class TFmSelectDepartInfo : public TFmSelectTreeBase, public ISelectDepart
{
    Q_OBJECT
public:
    explicit TFmSelectDepartInfo(QWidget *parent = nullptr);

    bool SelectDepartInfo(QString &DeptId, QString &DeptName) override;
    bool SelectDepartInfo(QString &DeptId, QString &DeptName, bool StockOnly) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectDepart>(this, iid, out) || TFmSelectTreeBase::QueryInterface(iid, out);
    }
    bool stockOnly() const { return m_stockOnly; }

protected:
    void onShow() override;

private:
    void buildTree();
    bool m_stockOnly = false;
};

class TFmSelectMainkindsInfo : public TFmSelectTreeBase, public ISelectMainKinds
{
    Q_OBJECT
public:
    explicit TFmSelectMainkindsInfo(QWidget *parent = nullptr);

    bool SelectMainKinds(QString &KindId, QString &KindName) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectMainKinds>(this, iid, out) || TFmSelectTreeBase::QueryInterface(iid, out);
    }

protected:
    void onCreate() override;
};
