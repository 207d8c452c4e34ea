// TFmiandeType: the income and expense categories (table iandeType) under a tree of the two
// kinds. A category in use keeps its code, and the payroll advance category is never deleted.
#pragma once

#include "BillBaseFm.h"

class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

class TFmiandeType : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmiandeType(QWidget *parent = nullptr);

    QTreeWidget *tvKind = nullptr; // 收支分类: 收入类 (0), 支出类 (1)
    plat::DataGrid *DbgIandeType = nullptr;

    void tvKindClick(QTreeWidgetItem *item);

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    int selectedKind() const; // -1: the root
};
