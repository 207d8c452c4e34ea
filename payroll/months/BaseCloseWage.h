// TFmBaseCloseWage: the month-end window. It closes, reopens and deletes pay months.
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
};
