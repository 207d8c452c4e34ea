// TFmAbill ("出车预约"): reservations (bills in state 0) with a customer tree, edited in
// TFmAbillEd; they become money owed only when confirmed in the pumping-bill window.
#pragma once

#include "BillBaseFm.h"

class QLabel;
class QTreeWidget;
namespace plat {
class DataGrid;
}
namespace arnolt {
class CustomerTree;
}

class TFmAbill : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmAbill(QWidget *parent = nullptr);

    QTreeWidget *tvCustomer = nullptr;
    QLabel *LabCustomer = nullptr; // the chosen node's text, under the tree
    plat::DataGrid *DbgAbill = nullptr;
    plat::Action *ActFittings = nullptr; // "&T砼泵管件"

    void FillCustomerTree();
    void tvCustomerClick();
    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActSearchExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void loadList(const QString &sql);
    arnolt::CustomerTree *m_customers = nullptr;
    QString m_custNo, m_custName, m_listSql;
};
