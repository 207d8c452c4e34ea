// TFmAbillEx ("泵送确认"): every reservation and pumping bill, with a customer tree and a
// state filter; bills are entered and priced in TFmAbillEdEx, and confirmed, reversed and
// collected here. Each money step is one call of a server procedure that re-checks the bill
// inside its transaction; the list is read again afterwards so it shows the server's figures.
#pragma once

#include "BillBaseFm.h"

class QButtonGroup;
class QLabel;
class QTreeWidget;
namespace plat {
class DataGrid;
}
namespace arnolt {
class CustomerTree;
}

class TFmAbillEx : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmAbillEx(QWidget *parent = nullptr);

    QTreeWidget *tvCustomer = nullptr;
    QLabel *LabCustomer = nullptr;
    QButtonGroup *RgState = nullptr; // 0 reservation, 1 confirmed, 2 unconfirmed, 3 all
    plat::DataGrid *DbgAbill = nullptr;
    TxAction *ActCollect = nullptr;  // "&I.收款"
    TxAction *ActConfirm = nullptr;  // "&C泵单确认"
    TxAction *ActReverse = nullptr;  // "&R反确认"
    plat::Action *ActFittings = nullptr; // "&T砼泵管件"

    QString selectedCustNo() const { return m_custNo; }
    QString selectedCustName() const { return m_custName; }

    void FillCustomerTree();
    void tvCustomerClick();
    void applyStateFilter(int index);
    // Enables confirm and reverse by the current bill's state (and the user's rights).
    void refreshMoneyActions();
    // Reads the list again with its current statement and returns to the bill abno.
    void reload(const QString &abno = QString());

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;
    void ActSearchExecute() override;
    void ActConfirmExecute();
    void ActReverseExecute();
    void ActCollectExecute();
    void ActFittingsExecute();

protected:
    void onCreate() override;
    void onShow() override;
    void onModuleId(int moduleId) override;
    void AdsMainNewRecord() override;

private:
    void loadList(const QString &sql);
    QString currentAbno() const;
    int currentState() const;

    arnolt::CustomerTree *m_customers = nullptr;
    QString m_custNo, m_custName;
    QString m_listSql;
    bool m_mayChangeMoney = false; // the user's edit right on this window
};
