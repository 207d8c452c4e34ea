// TFmPjazQ: finds the parts fitted to the trucks by date, truck, fitter, goods and position;
// a row opens its entry in the fitted-parts editor.
#pragma once

#include "shared/RecordFinder.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

class TFmPjazQ : public TFmRecordFinder
{
    Q_OBJECT
public:
    explicit TFmPjazQ(QWidget *parent = nullptr);

    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;
    QLineEdit *EdCarNo = nullptr;
    QLineEdit *EdFitter = nullptr;
    QLineEdit *EdGoodsid = nullptr;
    QLineEdit *EdCName = nullptr;
    QLineEdit *EdPosition = nullptr;

    QString querySql() const override;

protected:
    void onShow() override;
    void beforeQuery() override;

private:
    QDateTime m_serverNow; // the wear status counts days to it
};
