// The grid-report window ("报表打印"): the user picks, orders and sizes the
// columns of a report grid, opens the page setup, previews and prints the
// run-time report, and exports the rows. Column layouts live in
// "BillPrinter.ini" under the report name.
#pragma once

#include "BaseFm.h"
#include "Report.h"

class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class KESKAR_EXPORT TBillBaseFmPrint : public TBaseFm
{
    Q_OBJECT
public:
    explicit TBillBaseFmPrint(QWidget *parent = nullptr);
    ~TBillBaseFmPrint() override;

    plat::DataGrid *demogrid = nullptr;
    QListWidget *DbgVis = nullptr;
    QLineEdit *edTitle = nullptr, *edWidth = nullptr;
    QPushButton *BtnPrint, *BtnPageSet, *btnExport, *BtnSave, *BtnExit, *btnup, *btndown, *RzBitBtn1;
    QPlainTextEdit *mtLeft, *mtCenter, *mtRight, *mfleft, *mfCenter, *mfRight;

    void Prepare(plat::ClientDataSet *DataSet, const QString &OwnerName, const QString &ReportName,
                 const QStringList &Vars);
    const RptInfoEx &layout() const { return m_layout; }
    QString reportName() const { return m_report; }

    // "BillPrinter.ini" in the program folder.
    QString printerIniPath() const;
    void SaveColumnLayout();
    void FillColumnlst();
    void ShowLayoutTexts();
    // The run-time report of the grid's visible columns (no preview).
    plat::ReportDocument BuildReportDocument() const;
    // Builds the report and shows its preview.
    void BuildReport();

    void BtnPrintClick();
    void BtnPageSetClick();
    QString btnExportClick();
    void BtnExitClick();
    void RzBitBtn1Click();
    void btnupClick();
    void btndownClick();
    void demogridCellClick(int column);

protected:
    void onShow() override;

private:
    void moveEntry(int delta);
    plat::ClientDataSet *m_ds = nullptr;
    QString m_owner;
    QString m_report;
    RptInfoEx m_layout;
    QStringList m_vars;
    bool m_filling = false;
};

// Shows the window modally for the data set; false when it closes (none of its
// buttons ends it with OK).
KESKAR_EXPORT bool DoBillBasePrint(plat::ClientDataSet *DataSet, const QString &OwnerName, const QString &ReportName,
                                   const QStringList &Vars);
KESKAR_EXPORT TBillBaseFmPrint *BillBaseFmPrint();
