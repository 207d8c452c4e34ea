// TFmIncmEd ("收款"): money a customer pays, against one pumping bill or as a prepayment.
// Saving is one server call that writes the register row and spreads the amount over the
// customer's open confirmed bills (the chosen bill first) in one transaction; the window then
// shows the customer's collections, project ledger and balance as the server has them.
#pragma once

#include "BaseFm.h"
#include "shared/EntrySnapshot.h"

class QLabel;
class QPushButton;
class QTabWidget;
namespace plat {
class DataGrid;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbNumberEdit;
}

class TFmIncmEd : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmIncmEd(QWidget *parent = nullptr);

    QLabel *LabCustomer = nullptr;
    QLabel *LabBalance = nullptr;
    QLabel *LabWalkIn = nullptr;
    plat::DbEdit *EdPbillno = nullptr;
    plat::DbEdit *EdCustno = nullptr;
    plat::DbEdit *EdCustname = nullptr;
    plat::DbEdit *EdPayee = nullptr;
    plat::DbDateEdit *EdFdate = nullptr;
    plat::DbComboBox *CbItemno = nullptr;
    plat::DbNumberEdit *EdAmt = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    QPushButton *BtnNew = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnExit = nullptr;
    QTabWidget *Pages = nullptr;
    plat::DataGrid *DbgIncome = nullptr;
    plat::DataGrid *DbgLedger = nullptr;
    plat::ClientDataSet *AdsEntry = nullptr;
    plat::ClientDataSet *AdsIncome = nullptr;
    plat::ClientDataSet *AdsLedger = nullptr;

    void setBill(const QString &abno, const QString &pBillno, const QString &custno, const QString &custname);
    double defaultAmount() const { return m_default; }
    double balance() const { return m_balance; }
    bool saved() const { return m_saved; }
    bool editing() const;

    void readCollections();
    void readLedger();
    void NewEntry();
    // Checks and saves the entry; false (entry still in edit) when refused.
    bool SaveEntry();
    void CancelEntry();
    void ExitClick();
    void LedgerDblClick();

protected:
    void onShow() override;
    // Closing (退出, Esc, the title bar) with a collection typed asks "是否退出?".
    bool onCloseQuery() override;
    void onClose(plat::CloseAction &action) override;

private:
    void updateButtons();
    // The walk-in customer "9999": its money pays only the bill it is taken against.
    bool walkIn() const { return m_custno.trimmed() == QLatin1String("9999"); }

    QString m_abno, m_pBillno, m_custno, m_custname;
    QString m_lastCategory; // of the last collection saved in this window
    double m_default = 0;
    arnolt::EntrySnapshot m_fresh; // the new collection as the window made it
    double m_balance = 0;
    bool m_saved = false;
    bool m_gridsSet = false;
};

// Opens the collection window for bill abno (empty: a prepayment of the customer); true when it
// was left with "退出(ESC)" or Esc after a save.
bool DoIncmEdit(const QString &abno, const QString &pBillno, const QString &custno, const QString &custname);

// Taking money from a customer (收款 in 泵送确认 and 合同收款, the prepayment of 客户管理)
// needs one right: the edit right ("修改") of 泵送确认.
inline const QString &collectionRightModule()
{
    static const QString name = QStringLiteral("TFmAbillEx");
    return name;
}
bool mayCollect(TBaseFm &window);
