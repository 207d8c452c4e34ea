// TFmQueryProvider: the supplier finder; its detail action opens the supplier file at the
// chosen supplier.
#pragma once

#include "shared/RecordFinder.h"

class QLineEdit;

class TFmQueryProvider : public TFmRecordFinder
{
    Q_OBJECT
public:
    explicit TFmQueryProvider(QWidget *parent = nullptr);

    QLineEdit *EdProvNo = nullptr;
    QLineEdit *EdProvName = nullptr;
    QLineEdit *EdMgrName = nullptr;
    QLineEdit *EdLinkMan = nullptr;
    QLineEdit *EdAccountNo = nullptr;
    QLineEdit *EdAddress = nullptr;

    QString querySql() const override;

protected:
    void onCreate() override;
    void resultShown() override;
};
