// TFmBankBaseWage: chooses an open pay month and opens its bank transfer.
#pragma once

#include "BaseFm.h"

class QPushButton;
namespace plat {
class DataGrid;
}

class TFmBankBaseWage : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmBankBaseWage(QWidget *parent = nullptr);

    plat::DataGrid *DbgWageList = nullptr;
    plat::ClientDataSet *AdsList = nullptr;
    QPushButton *BtnOpen = nullptr;   // "&O打开"
    QPushButton *BtnCancel = nullptr; // "&X取消"

    void BtnOpenClick();

protected:
    void onShow() override;
};
