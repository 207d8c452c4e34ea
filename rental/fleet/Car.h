// TFmCar: the truck file (table car). Trucks named by pumping bills, stock issues, upkeep
// records or insurance entries stay; insurance purchases and annual inspections are entered
// from here and copied into the truck row.
#pragma once

#include "BillBaseFm.h"

namespace plat {
class DataGrid;
}

class TFmCar : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmCar(QWidget *parent = nullptr);

    plat::DataGrid *DbgCar = nullptr;
    plat::Action *Actbx = nullptr; // "&B购买保险"
    plat::Action *ActNs = nullptr; // "&A车辆年审"

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActSearchExecute() override;
    void ActbxExecute();
    void ActNsExecute();

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void reload(const QString &sql);
    // Reads the list again (the truck row carries what an entry copied into it).
    void reloadAt(qint64 carId);

    QString m_listSql;
};
