// TFmPjaz: the parts fitted to the trucks (table tbPjaz) beside the truck tree, each with
// its wear limits and its wear status; TFmPjazEd (PjazEd.h) edits one entry and TFmPjazQ
// (PjazQ.h) finds entries by date, truck, fitter, goods and position.
#pragma once

#include "BillBaseFm.h"

class QTreeWidget;
namespace plat {
class DataGrid;
}

class TFmPjaz : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmPjaz(QWidget *parent = nullptr);

    QTreeWidget *tvCars = nullptr;
    plat::DataGrid *DbgPjaz = nullptr;

    void FillCars();
    void opendb(const QString &CarNo = QString());
    void tvCarsClick();

    void ActNewExecute() override;
    void ActEditExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    bool m_gridSetUp = false;
};
