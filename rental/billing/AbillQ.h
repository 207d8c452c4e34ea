// TFmABillQ: the bill finder's conditions (also used by the reservation list). Running the
// query closes it with OK and hands the " and ..." fragment to the caller.
#pragma once

#include "BaseQuery.h"

#include "BillRules.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

class TFmABillQ : public TFmBaseQueryEx
{
    Q_OBJECT
public:
    explicit TFmABillQ(QWidget *parent = nullptr);

    QLineEdit *EdContract = nullptr;
    QLineEdit *EdCustomer = nullptr;
    QToolButton *BtnCustomer = nullptr;
    QLineEdit *EdProject = nullptr;
    QLineEdit *EdAddress = nullptr;
    QLineEdit *EdLinkman = nullptr;
    QLineEdit *EdLinktel = nullptr;
    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;
    QLineEdit *EdCarno = nullptr;
    QToolButton *BtnCar = nullptr;
    QComboBox *CbPumps = nullptr;
    QLineEdit *EdSalesman = nullptr;
    QToolButton *BtnSalesman = nullptr;
    QLineEdit *EdOperator = nullptr;
    QToolButton *BtnOperator = nullptr;
    QLineEdit *EdConcrete = nullptr;
    QLineEdit *EdVisa = nullptr;

    arnolt::BillQuery conditions() const;
    QString fragment;

    void ActQueryExExecute() override;

protected:
    bool onKeyDown(QKeyEvent *event) override;
};

// Shows the finder; true and the fragment when the user ran the query.
bool SearchAbill(QString &Where);
