// TFmIncmExp: the income and expense register (table ABincm), collections included, with
// income and expense totals. New rows are plain income or expense; a row's direction comes
// from its category. Deleting a collection or prepayment takes back what it paid on bills.
#pragma once

#include "BillBaseFm.h"

#include "LedgerRules.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

class TFmIncmExp : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmIncmExp(QWidget *parent = nullptr);

    QTreeWidget *tvKind = nullptr; // 全部 / 收入 / 支出
    plat::DataGrid *DbgIncmExp = nullptr;
    QLineEdit *EdCustName = nullptr;
    QToolButton *BtnCustName = nullptr;
    QLineEdit *EdDrawer = nullptr;
    QToolButton *BtnDrawer = nullptr;
    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;

    // Reads the register with a condition fragment (" and iFlag=1" ...).
    void readRows(const QString &fragment);
    void tvKindClick(QTreeWidgetItem *item);
    // Rebuilds the filter on the loaded rows from the customer, drawer and date fields.
    void applyLocalFilter();
    arnolt::RegisterFilter localFilter() const;

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void setUpGrid();
    QString m_fragment;
};

namespace arnolt {
// Footers and colours of a register grid: income and expense sums, their difference and the
// row count; income rows blue.
void setUpRegisterGrid(plat::DataGrid *grid);
}
