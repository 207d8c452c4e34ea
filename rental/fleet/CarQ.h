// TFmCarQ: the truck finder's conditions; running the query closes it with OK and hands
// the " and ..." fragment to the truck list.
#pragma once

#include "BaseQuery.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class TFmCarQ : public TFmBaseQueryEx
{
    Q_OBJECT
public:
    explicit TFmCarQ(QWidget *parent = nullptr);

    QLineEdit *EdCarNo = nullptr;
    QLineEdit *EdOwner = nullptr;
    QLineEdit *EdBankNo = nullptr;
    QLineEdit *EdCarCard = nullptr;
    QLineEdit *EdPnpa = nullptr;
    QLineEdit *EdDppa = nullptr;
    QCheckBox *CkCarCert = nullptr;
    QDateEdit *EdCarCert = nullptr;
    QLineEdit *EdOilCard = nullptr;
    QLineEdit *EdWmiNo = nullptr;
    QLineEdit *EdVinNo = nullptr;
    QLineEdit *EdEngNo = nullptr;
    QLineEdit *EdInsureCard = nullptr;
    QLineEdit *EdLfCard = nullptr;
    QLineEdit *EdProType = nullptr;
    QComboBox *CbPumps = nullptr;

    QString fragment;
    QString conditions() const;
    void ActQueryExExecute() override;

protected:
    void onShow() override;
    bool onKeyDown(QKeyEvent *event) override;
};

// Shows the finder; true and the fragment when the user ran the query.
bool CarSearch(QString &Where);
