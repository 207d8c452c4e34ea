// TFmCarType: the pump-truck types (table carType). A type's name is the pump type of a
// truck and of a contract price line; a type that a truck uses keeps its name and stays.
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DataGrid;
}

class TFmCarType : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmCarType(QWidget *parent = nullptr);

    plat::DataGrid *DbgCarType = nullptr;

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
};
