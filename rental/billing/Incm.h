// TFmIncm ("合同收款"): confirmed bills with filters; "收款" or a double click opens the
// collection window for the chosen bill, and the list is read again afterwards. Both need
// the right every collection needs (mayCollect).
#pragma once

#include "BaseQuery.h"

#include "BillRules.h"
#include "receivables/ReceivableRules.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace plat {
class DataGrid;
}

class TFmIncm : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmIncm(QWidget *parent = nullptr);

    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;
    QLineEdit *EdContract = nullptr;
    QToolButton *BtnContract = nullptr;
    QLineEdit *EdCustomer = nullptr;
    QToolButton *BtnCustomer = nullptr;
    QLineEdit *EdVisa = nullptr;
    QLineEdit *EdSalesman = nullptr;
    QComboBox *CbPumps = nullptr;
    QLineEdit *EdConcrete = nullptr;
    QCheckBox *CkOpenOnly = nullptr;
    QRadioButton *RbKind[3] = {}; // 合同, 临时, 全部
    QLineEdit *EdCarno = nullptr;
    QToolButton *BtnCar = nullptr;
    QPushButton *BtnCollect = nullptr;
    plat::DataGrid *DbgBills = nullptr;

    arnolt::ReceivableConditions conditions() const;
    void ActQueryDataExecute() override;
    void CollectClick();

protected:
    void onShow() override;
    void onModuleId(int moduleId) override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    bool m_shown = false;
};
