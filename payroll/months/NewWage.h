// TFmNewWage: the year-and-month dialog behind NewMyWage.
#pragma once

#include "BaseFm.h"

class QPushButton;
class QSpinBox;

class TFmNewWage : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmNewWage(QWidget *parent = nullptr);

    QSpinBox *edyear = nullptr;
    QSpinBox *edmonth = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
};

// Asks for a year and a month; true with Month as "YYYYMM" when confirmed.
bool NewMyWage(QString &Month);
