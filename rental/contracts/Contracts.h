// TFmContract: the rental contracts (table Contract) beside a tree of customers, with the
// price lines of the current contract below. The lines follow the list a moment after the
// user stops scrolling, so running through the list reads nothing per row.
#pragma once

#include "BillBaseFm.h"

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}
namespace arnolt {
class CustomerTree;
}

class TFmContract : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmContract(QWidget *parent = nullptr);

    QTreeWidget *tvCustomer = nullptr;
    QLabel *LabCustomer = nullptr;
    plat::DataGrid *DbgContract = nullptr;
    plat::DataGrid *DbgPrice = nullptr;
    plat::ClientDataSet *AdsPrice = nullptr;
    QTimer *TimerPrice = nullptr; // one shot, started by a scroll of the list

    // The customer chosen in the tree (empty for the root).
    QString FCustNo;
    QString FCustName;

    void FillCustomerTree();
    void tvCustomerClick(QTreeWidgetItem *item);
    // Reads the price lines of the contract that is current now.
    void TimerPriceTimer();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActSearchExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    arnolt::CustomerTree *m_customers = nullptr;
    void readContracts(const QString &sql);
    void loadCaptions();
};
