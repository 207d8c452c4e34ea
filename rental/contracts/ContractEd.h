// TFmContractEd: the contract editor. It edits the list's current contract in place and
// its price lines in a grid of its own. Pending price lines are never dropped quietly:
// moving to another contract or closing saves them first, and when the server refuses,
// the editor says why and stays where it is with the lines still pending.
#pragma once

#include "SaveChecks.h"

#include "BillBaseFm.h"

class QPushButton;
namespace plat {
class DataGrid;
class DbEdit;
class DbButtonEdit;
class DbDateEdit;
class DbCheckBox;
class DbMemo;
}

class TFmContractEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmContractEd(QWidget *parent = nullptr);

    plat::DbEdit *EdBillNo = nullptr;
    plat::DbDateEdit *EdFdate = nullptr;
    plat::DbButtonEdit *EdCustName = nullptr;
    plat::DbEdit *EdCustNo = nullptr;
    plat::DbEdit *EdPrjName = nullptr;
    plat::DbEdit *EdPrjAddr = nullptr;
    plat::DbEdit *EdPrjDist = nullptr;
    plat::DbEdit *EdStruct = nullptr;
    plat::DbDateEdit *EdFdate1 = nullptr;
    plat::DbDateEdit *EdFdate2 = nullptr;
    plat::DbMemo *EdRequest = nullptr;
    plat::DbMemo *EdConfer = nullptr;
    plat::DbEdit *EdRemark = nullptr;
    plat::DbCheckBox *CbTax = nullptr;
    plat::DbEdit *EdTaxRat = nullptr;
    plat::DbEdit *EdCreateDate = nullptr;
    plat::DbEdit *EdCreater = nullptr;

    plat::ClientDataSet *AdsPrice = nullptr;
    plat::DataGrid *DbgPrice = nullptr;
    QPushButton *BtnAddLine = nullptr;    // &A增加
    QPushButton *BtnDeleteLine = nullptr; // &D删除
    QPushButton *BtnSaveLine = nullptr;   // &S保存
    QPushButton *BtnCancelLine = nullptr; // &C放弃

    void bindFields();
    // Reads the price lines of the contract that is current now.
    void readLines();
    // Saves the pending price lines; false (with the server's reason shown) when refused.
    bool saveLines();
    void pickPumpType(plat::ClientDataSet &lines);

    void BtnAddLineClick();
    void BtnDeleteLineClick();
    void BtnSaveLineClick();
    void BtnCancelLineClick();

    bool DoSave(QString &Err) override;
    void DisplayInfo() override;
    void ActOkExecute() override;
    void ActPreExecute() override;
    void ActNextExecute() override;
    void ActCancelExecute() override;
    void ActSaveAndInsertExecute() override;

protected:
    void onShow() override;
    bool onCloseQuery() override;

private:
    // Hands the line being typed over and posts it; refused (said, the keys in the cell to
    // mend) when a price does not read or the line names no pump type.
    bool postLine();
    bool pumpTypeExists(const QString &name);
    // Drops the line being typed, a price its cell refused included, without reading it.
    void dropLineBeingTyped();
    void updateLineButtons();
    bool linesEditing() const;
    // A line being edited, or posted lines not yet on the server.
    bool linesPending() const;

    keskar::RecordRules m_lineRules;
};

// Sets up a price-line grid: the pump type and the four prices with their titles.
namespace arnolt {
void setUpPriceLineGrid(plat::DataGrid *grid);
}

// Shows the contract editor modally on the list's data set (one editor, created on first
// use). True when it was closed with OK.
bool DoContractEdit(plat::ClientDataSet *DataSet);
