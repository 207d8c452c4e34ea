// TFmMainKinds: the goods-kind tree and list (table Mainkinds). Codes are hierarchical,
// three characters per level; the window makes kinds of two levels, new codes come from
// the bill-number service (key "bMainKinds", the parent's code as prefix for a sub-kind).
// A kind that has sub-kinds cannot be deleted.
#pragma once

#include "BillBaseFm.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

class TFmMainKinds : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmMainKinds(QWidget *parent = nullptr);

    QTreeWidget *tvMainkindsInfo = nullptr;
    plat::DataGrid *DbgMainKinds = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *ActNewKind = nullptr;    // "新增分类"
    QAction *ActNewSubKind = nullptr; // "新增子分类"

    void FillDataToTree();
    // The list shows the chosen kind and all below it ("全部" or none: all kinds).
    void tvMainkindsInfoClick();
    // The popup menu is about to open on a node: the sub-kind entry follows its level.
    void PopupMenuPopup(QTreeWidgetItem *item);
    void NewSubKindExecute();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void loadList(const QString &sql);

    plat::ClientDataSet *m_treeRows = nullptr;
    bool m_subKind = false;
};
