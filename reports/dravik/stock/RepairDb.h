// TFmRepairDb: finds and repairs inconsistent stock data. Three checks list layers that
// disagree with the journal and rows with a value but no quantity; their repairs and
// the recomputation of document totals need the privileged right on this window.
#pragma once

#include "BaseFm.h"

class QPushButton;
namespace plat {
class DataGrid;
}

class TFmRepairDb : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmRepairDb(QWidget *parent = nullptr);

    plat::ClientDataSet *AdoQry = nullptr;
    plat::DataGrid *Dbg1 = nullptr;
    QPushButton *BtnCheck0 = nullptr, *BtnCheck1 = nullptr, *BtnCheck2 = nullptr;
    QPushButton *BtnRepair0 = nullptr, *BtnRepair1 = nullptr, *BtnRepair2 = nullptr, *BtnDocuments = nullptr;

    void check(int kind);
    void repair(int kind);
    void repairDocuments();
    // Lines = Qty × Price and masters = sums of their lines, for every stock document.
    static QString documentsSql();

private:
    bool mayRepair();
};
