// TFmBillBaseFmStat: a statistics window over one result data set (AdsStat)
// with refresh, export, field layout and printing. The window gives AdsStat
// its data itself; refresh only reopens what it holds.
#pragma once

#include "BillBaseFm.h"

class KESKAR_EXPORT TFmBillBaseFmStat : public TfmBillBasefm
{
    Q_OBJECT
public:
    explicit TFmBillBaseFmStat(QWidget *parent = nullptr);

    plat::ClientDataSet *AdsStat = nullptr;
    QToolBar *StatToolbar = nullptr;
    QMenu *MenuOther = nullptr;
    QMenu *MenuPrint = nullptr;
    QVBoxLayout *BodyLayout = nullptr;

    void ActOtherExecute() override;
    void ActRefreshExecute() override;
    void ActExportDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
};
