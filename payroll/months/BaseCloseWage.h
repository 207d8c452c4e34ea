// TFmBaseCloseWage: the month-end window. It closes (after calculating the month), reopens
// and deletes pay months.
#pragma once

#include "PayMonthList.h"

class QPushButton;

class TFmBaseCloseWage : public TFmPayMonthList
{
    Q_OBJECT
public:
    explicit TFmBaseCloseWage(QWidget *parent = nullptr);

    QPushButton *BtnClose = nullptr;
    QPushButton *BtnRestore = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *BtnCancel = nullptr;

    void BtnCloseClick();
    void BtnRestoreClick();
    void btnDelClick();

private:
    void setClosed(bool closed);
    // Calculates every row of the month and saves it; false, after a message naming the
    // month, when a formula fails or the save is refused.
    bool calculateMonth(const QString &month);
};
