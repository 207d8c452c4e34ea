/*
 * Builds the customer finder and the statement its conditions give. Every condition field gets the
 * same callback that runs the query, and onShow runs it once so the grid opens filled. querySql
 * chains the fields into a WhereFragment: the number must match exactly, the other fields by
 * containment, and the settling way is added only for 现金 or 月结. ActQueryDataExecute loads the
 * result and captions, and the detail action hands the current customer number to the customer
 * window.
 */
#include "CustomerQ.h"

#include "FieldGrid.h"
#include "WhereFragment.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TFmCustomerQ::TFmCustomerQ(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmCustomerQ"));
    setWindowTitle(QStringLiteral("客户资料查询"));
    resize(860, 560);
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 3);
    // One callback is shared by all six condition fields, so each of them runs the same full query
    // over every condition.
    const auto query = [this] { ActQueryData->execute(); };
    EdCustNo = fields.condition(QStringLiteral("客户编号:"), "EdCustNo", query);
    EdCustName = fields.condition(QStringLiteral("客户名称:"), "EdCustName", query);
    EdAddr = fields.condition(QStringLiteral("地址:"), "EdAddr", query);
    EdTelno = fields.condition(QStringLiteral("电话:"), "EdTelno", query);
    EdLinkMan = fields.condition(QStringLiteral("联系人:"), "EdLinkMan", query);
    EdRemark = fields.condition(QStringLiteral("备注:"), "EdRemark", query);
    auto *box = new QGroupBox(QStringLiteral("结帐方式"), PanelBDS);
    auto *bl = new QHBoxLayout(box);
    RgPayWay = new QButtonGroup(this);
    const char *ways[] = {"现金", "月结", "全部"};
    // Each button's id equals its index (0 现金, 1 月结, 2 全部), and querySql relies on these ids.
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(ways[i]), box);
        bl->addWidget(b);
        RgPayWay->addButton(b, i);
    }
    // 全部 is checked by default, so the first query adds no condition on payway.
    RgPayWay->button(2)->setChecked(true);
    fields.placeRow(box);

    DbgResult = addResultGrid();
}

void TFmCustomerQ::onShow()
{
    TBaseQueryFrm::onShow();
    ActQueryDataExecute();
}

QString TFmCustomerQ::querySql() const
{
    keskar::WhereFragment w;
    w.equals(QStringLiteral("custno"), EdCustNo->text())
        .contains(QStringLiteral("custname"), EdCustName->text())
        .contains(QStringLiteral("addr"), EdAddr->text())
        .contains(QStringLiteral("telno"), EdTelno->text())
        .contains(QStringLiteral("linkMan"), EdLinkMan->text())
        .contains(QStringLiteral("remark"), EdRemark->text());
    const int way = RgPayWay->checkedId();
    // Only ids 0 and 1 add a condition: choosing 月结 adds payway with the value 1, while 全部 (2), or
    // -1 with nothing checked, adds nothing.
    if (way == 0 || way == 1)
        w.number(QStringLiteral("payway"), way);
    // "1=1" lets the fragment be appended as it is; with every field blank and 全部 chosen, every
    // customer is listed.
    return QStringLiteral("select * from customer where 1=1 %1 order by custno ").arg(w.text());
}

void TFmCustomerQ::ActQueryDataExecute()
{
    // When the fetch fails, the grid, captions and layout are left as they were.
    if (!FetchData(AdsQueryData, querySql()))
        return;
    setDbgrid({DbgResult}, {QStringLiteral("客户资料")});
    loadCaptions({QStringLiteral("Customer")}, {AdsQueryData}, ChineseCaptions);
    LoadFieldLayout(QString());
}

void TFmCustomerQ::ActViewDetailExecute()
{
    TBaseQueryFrm::ActViewDetailExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmCustomer"), QStringLiteral("custno"),
                           AdsQueryData->fieldByName(QStringLiteral("custno")).asString(), QString());
}
