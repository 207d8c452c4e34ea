// TFmStatGoodsOverLoad: the stock layers above their goods' maximum stock and below
// their minimum, each layer judged on its own.
#pragma once

#include "common/StatWindow.h"

class TFmStatGoodsOverLoad : public TFmStatBase
{
    Q_OBJECT
public:
    explicit TFmStatGoodsOverLoad(QWidget *parent = nullptr);

    plat::ClientDataSet *Ads1 = nullptr;
    plat::DataGrid *Dbg1 = nullptr, *Dbg2 = nullptr;

    // The layers above the maximum (true) or below the minimum (false).
    static QString layersSql(bool aboveMaximum);
    void ActQueryDataExecute() override;
    void ActPrintDgridExecute() override; // the page shown, titled by it
    void ActExportDataExecute() override;

protected:
    void onCreate() override;
};
