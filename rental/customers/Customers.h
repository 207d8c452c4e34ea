// TFmCustomer: the customer list (table customer) with its editor, filters on the way of
// settling and the customer kind, a quick search, and a delete that refuses customers that
// bills, the money register, contracts or project lines still name. "&I.收款" takes a
// prepayment (a collection without a bill) for any customer but the walk-in one.
#pragma once

#include "BillBaseFm.h"

class QButtonGroup;
class QLineEdit;
namespace plat {
class DataGrid;
}

class TFmCustomer : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmCustomer(QWidget *parent = nullptr);

    plat::DataGrid *DbgCustomer = nullptr;
    QButtonGroup *RgPayWay = nullptr;   // 0 现金, 1 月结, 2 全部
    QButtonGroup *RgCustType = nullptr; // 0 合同, 1 临时, 2 全部
    QLineEdit *EdQuick = nullptr;
    plat::Action *ActCollect = nullptr; // "&I.收款": a prepayment (needs the collection right)

    void RgPayWayClick();
    void RgCustTypeClick();
    void EdQuickChange();
    void ActCollectExecute();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void onModuleId(int moduleId) override;
    void AdsMainNewRecord() override;

private:
    void loadCaptions();
    void setUpGrid();
};
