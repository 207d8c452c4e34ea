// TFmTbgjinfo ("砼泵管件"): the fittings price list, edited directly in its grid; the amount
// of a row follows its price and quantity.
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DataGrid;
}

class TFmTbgjinfo : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmTbgjinfo(QWidget *parent = nullptr);

    plat::DataGrid *DbgTbgj = nullptr;
    plat::Action *ActSave = nullptr;   // "&S存盘"
    plat::Action *ActCancelRow = nullptr; // "&R放弃"

    bool SaveRows();
    void ActNewExecute() override;
    void ActEditExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    // The list's edit-mode guards are off here: rows are typed into the grid.
    void AdsMainBeforeInsert() override {}
    void AdsMainBeforeEdit() override {}
    void AdsMainBeforePost() override {}

private:
    void updateSaveActions();
};
