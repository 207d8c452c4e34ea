// TFmBaseWage: the payroll's entry window. It lists the latest pay months, makes a new month
// with one row per active employee and the carried items of the month before, and opens a
// month in the pay sheet.
#pragma once

#include "PayMonthList.h"

class QPushButton;

class TFmBaseWage : public TFmPayMonthList
{
    Q_OBJECT
public:
    explicit TFmBaseWage(QWidget *parent = nullptr);

    QPushButton *BtnNew = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnCancel = nullptr;

    void BtnNewClick();
    void BtnOpenClick();

private:
    void carryOver(const QString &month);
};
