// TSelectFmBillBaseFm: the base of the modal pickers. One list (AdsMain) in a
// grid the descendant places; "&X选择" confirms the current row. The dialog
// method of a descendant fetches AdsMain, sets dialog mode, runs the window
// modally and copies the current row's fields only when the result is OK.
#pragma once

#include "BillBaseFm.h"

class KESKAR_EXPORT TSelectFmBillBaseFm : public TfmBillBasefm
{
    Q_OBJECT
public:
    explicit TSelectFmBillBaseFm(QWidget *parent = nullptr);

    plat::ClientDataSet *AdsMain = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QMenu *MenuOther = nullptr;
    QMenu *MenuPrint = nullptr;
    QVBoxLayout *BodyLayout = nullptr;

    void SetsUniqueTable(const QString &Table) { FTableName = Table; }
    void ReSetUniqueTable();
    bool Query(plat::ClientDataSet *DataSet) override;

    void ActOtherExecute() override;
    void ActSearchExecute() override;
    void ActRefreshExecute() override;
    void ActExportDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActExitExecute() override;

protected:
    void onShow() override;
};
