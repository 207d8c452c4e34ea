// TFmContractQ: the conditions of the contract list's search. Running the query closes it
// with OK and hands the " and ..." fragment to the list.
#pragma once

#include "BaseQuery.h"

#include "ContractRules.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

class TFmContractQ : public TFmBaseQueryEx
{
    Q_OBJECT
public:
    explicit TFmContractQ(QWidget *parent = nullptr);

    QLineEdit *EdBillNo = nullptr;
    QLineEdit *EdCustName = nullptr;
    QToolButton *BtnCustName = nullptr; // the contract picker fills the contract's customer
    QLineEdit *EdPrjName = nullptr;
    QLineEdit *EdPrjAddr = nullptr;
    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;

    arnolt::ContractConditions conditions() const;
    QString fragment;

    void ActQueryExExecute() override;

protected:
    bool onKeyDown(QKeyEvent *event) override;
};

// Shows the dialog; true and the fragment when the user ran the query.
bool ContractSearch(QString &Where);
