// TFmQAbillIncm: what customers owe. The confirmed bills one by one and summed per contract
// and customer, and, for the printed account statement, each customer's project amounts and
// payments before and inside the period. It only reads.
#pragma once

#include "BaseQuery.h"

#include "ReceivableRules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QToolButton;
namespace plat {
class DataGrid;
}

class TFmQAbillIncm : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmQAbillIncm(QWidget *parent = nullptr);

    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;
    QLineEdit *EdContract = nullptr;
    QToolButton *BtnContract = nullptr;
    QLineEdit *EdCustName = nullptr;
    QToolButton *BtnCustName = nullptr;
    QLineEdit *EdVisaNo = nullptr;
    QLineEdit *EdSalesman = nullptr;
    QComboBox *CbPumps = nullptr;
    QLineEdit *EdConcrete = nullptr;
    QLineEdit *EdCarNo = nullptr;
    QToolButton *BtnCarNo = nullptr;
    QCheckBox *CkOpenOnly = nullptr;  // 应收大于零
    QButtonGroup *RgCustKind = nullptr; // 0 合同, 1 临时, 2 全部

    QTabWidget *PageControl = nullptr; // 应收明细, 应收汇总
    plat::DataGrid *DbgDetail = nullptr;
    plat::DataGrid *DbgSummary = nullptr;
    plat::ClientDataSet *AdsSummary = nullptr;       // AdsQueryData holds the detail
    plat::ClientDataSet *AdsStatement = nullptr;     // every customer
    plat::ClientDataSet *AdsStatementCust = nullptr; // the customer of the current summary row

    arnolt::ReceivableConditions conditions() const;
    void readStatement();
    void captionStatement(plat::ClientDataSet *set);
    void readDetail();
    void readSummary();
    void readStalePages();
    // The statement of the current summary row's customer.
    void followSummary();

    void ActQueryDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;

protected:
    void onShow() override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    void setUpGrids();
    QStringList reportVars();
    bool m_detailRead = false;
    bool m_summaryRead = false;
    bool m_gridsSetUp = false;
};
