/*
 * Implements the supplier finder over the Provider table: six condition edits, a result grid and a
 * footer. Each condition is given a callback that runs the query action. querySql turns the
 * condition texts into a where fragment appended to a plain select. onCreate runs one query
 * straight away under a status message, and resultShown refreshes the footer after each result.
 */
#include "QueryProvider.h"

#include "FieldGrid.h"
#include "WhereFragment.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "SqlText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFmQueryProvider::TFmQueryProvider(QWidget *parent)
    : TFmRecordFinder({QStringLiteral("供应商资料"), QStringLiteral("Provider"), 0, QStringLiteral("Arnolt.bpl;TFmProvider"),
                       QStringLiteral("ProvNo")},
                      parent)
{
    setObjectName(QStringLiteral("FmQueryProvider"));
    setWindowTitle(QStringLiteral("供应商资料查询"));
    resize(860, 560);
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 3);
    // Each condition runs its query through ActQueryData rather than calling QueryData itself, so
    // it takes the same path as the query action.
    const auto query = [this] { ActQueryData->execute(); };
    EdProvNo = fields.condition(QStringLiteral("供应商编号："), "EdProvNo", query);
    EdProvName = fields.condition(QStringLiteral("供应商名称："), "EdProvName", query);
    EdMgrName = fields.condition(QStringLiteral("经理："), "EdMgrName", query);
    EdLinkMan = fields.condition(QStringLiteral("联系人："), "EdLinkMan", query);
    EdAccountNo = fields.condition(QStringLiteral("银行帐号："), "EdAccountNo", query);
    EdAddress = fields.condition(QStringLiteral("地址："), "EdAddress", query);
    DbgResult = addResultGrid();
}

void TFmQueryProvider::onCreate()
{
    TFmRecordFinder::onCreate();
    // The status object lives until onCreate returns, so its message stays up while the first
    // query runs.
    const StatusShown status(FMainForm, QStringLiteral("正在进入供应商资料查询系统..."));
    QueryData();
}

QString TFmQueryProvider::querySql() const
{
    keskar::WhereFragment w;
    // The number must match exactly, while the other texts match by containing. The one name box
    // is tried against both the Chinese and the English name columns.
    w.equals(QStringLiteral("ProvNo"), EdProvNo->text())
        .containsAny({QStringLiteral("ProvcName"), QStringLiteral("ProvEName")}, EdProvName->text())
        .contains(QStringLiteral("MgrName"), EdMgrName->text())
        .contains(QStringLiteral("LinkMan"), EdLinkMan->text())
        .contains(QStringLiteral("AccountNo"), EdAccountNo->text())
        .contains(QStringLiteral("Address"), EdAddress->text());
    // The constant 1=1 gives the fragment's text a where clause that it can extend.
    return QStringLiteral("Select * from Provider where 1=1") + w.text();
}

void TFmQueryProvider::resultShown()
{
    CalcTotalAmt(DbgResult, {QStringLiteral("ProvNo"), QStringLiteral("ProvcName")}, {FooterStaticText, FooterCount});
}
