// TFmDepart: the department tree and list (table Depart). A department flagged bStock is
// a warehouse for the stock documents. Codes are hierarchical, three characters per
// level; the tree hangs each code under the code less its last three characters, and
// choosing a node shows that department and everything below it. System rows (bSys) are
// never shown. New codes come from the bill-number service (key "Depart", the parent's
// code as prefix for a sub-department).
#pragma once

#include "BillBaseFm.h"

#include <optional>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

// What a tree node stands for: its department and its level in the tree ("全部" is level
// 0, a department under it level 1, a top-level department whose parent is missing 0).
struct DepartInfo
{
    QString code;
    QString name;
    int level = 0;
};

class TFmDepart : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmDepart(QWidget *parent = nullptr);

    QTreeWidget *tvDepartinfo = nullptr;
    plat::DataGrid *DbgDepart = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *ActNewDepart = nullptr;    // "新建分类"
    QAction *ActNewSubDepart = nullptr; // "新建子分类"

    // Rebuilds the tree from the server; leaves no node selected.
    void FillDataToTree();
    // The node whose code is Code less its last three characters (Code's parent), or nullptr.
    QTreeWidgetItem *FindNode(const QString &Code) const;
    // The department of a node; none for "全部" and for no node.
    static std::optional<DepartInfo> nodeInfo(const QTreeWidgetItem *item);

    // The list shows the chosen node's department and all below it ("全部" or none: all).
    void tvDepartinfoClick();
    // The popup menu is about to open on a node: the sub-department entry follows its level.
    void PopupMenuPopup(QTreeWidgetItem *item);
    void NewSubDepartExecute();
    void DbgDepartDblClick();
    bool subDepartFlag() const { return m_subDepart; }

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    // Loads the list with sql and gives it the grid look, captions and saved layout.
    void loadList(const QString &sql);

    bool m_subDepart = false;
};
