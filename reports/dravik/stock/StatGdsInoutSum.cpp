/*
 * Shows the period in/out summary per goods and per goods category. A query runs
 * Proc_GoodsInoutSum with the period, warehouse and goods conditions, and then readSummary reads
 * the two pages back from the work table that the procedure fills. Changing the category level
 * re-runs the whole query. A double click on the goods page opens that item's in/out history.
 * Print, design and export each pass both datasets together.
 */
#include "StatGdsInoutSum.h"

#include "common/StockConditions.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "RepairCommand.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFmStatGdsInoutSum::TFmStatGdsInoutSum(QWidget *parent)
    : TFmStatBase(parent)
{
    setObjectName(QStringLiteral("FmStatGdsInoutSum"));
    setWindowTitle(QStringLiteral("物品进销存帐(汇总)"));
    resize(980, 600);
    auto *note = new QLabel(QStringLiteral("..:::注意：如果系统连一次月结都没有做的话,统计时间将由查询日期的长短决定,"
                                           "请保持每月都做一次月结。:::.."),
                            this);
    note->setStyleSheet(QStringLiteral("color: red"));
    // Assumes the base window's layout is a QVBoxLayout and inserts the red note at index 1, below
    // its first item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, note);
    addPeriod(0, 0, QStringLiteral("日期："), true, 1, false);
    Warehouse = departBox(true);
    addCondition(0, 2, QStringLiteral("仓库："), Warehouse);
    Goods = goodsBox();
    addCondition(1, 0, QStringLiteral("物品编号："), Goods);
    Level = new CategoryLevelBox(PanelBDS);
    Conditions->addWidget(Level, 1, 2, 1, 2);
    Category = categoryBox(); // kept for the layout of saved reports; takes no part in the query
    Category->setVisible(false);
    Conditions->setColumnStretch(3, 1);
    auto *printButton = new QToolButton(PanelButton);
    printButton->setDefaultAction(ActPrintFromFile);
    PanelButton->layout()->addWidget(printButton);

    Ads1 = new plat::ClientDataSet(this);
    DbgGoodsInout = addPage(QStringLiteral("明细汇总"), AdsQueryData, QStringLiteral("DbgGoodsInout"));
    dbg1 = addPage(QStringLiteral("分类汇总"), Ads1, QStringLiteral("dbg1"));
    // A level change repeats the procedure call as well, not only the category read.
    connect(Level, &CategoryLevelBox::levelChanged, this, [this] { plat::guarded([this] { ActQueryDataExecute(); }); });
    for (plat::DataGrid *grid : {DbgGoodsInout, dbg1})
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] {
            plat::guarded([this, grid] {
                // Both grids are connected, but only the goods page reacts, because the category
                // rows carry no Goodsid.
                if (grid != DbgGoodsInout || !AdsQueryData->isActive() || AdsQueryData->isEmpty())
                    return;
                const QString goods = AdsQueryData->fieldByName(QStringLiteral("Goodsid")).asString();
                if (ICommonFunction *cf = CommonFunction(); cf && !goods.isEmpty())
                    cf->QryGoodsinout(goods, QString());
            });
        });
    ActRepair = keskar::addRepairCommand(*this);
}

void TFmStatGdsInoutSum::onCreate()
{
    TFmStatBase::onCreate();
    const QDate today = QDate::currentDate();
    // The default period runs from the first of the current month to today.
    Period.date1->setDate(dravik::firstOfMonth(today));
    Period.date2->setDate(today);
    // The status text stays up while this local object lives, which covers the first query.
    StatusShown status(FMainForm, QStringLiteral("正在物品进销存(汇总)系统..."));
    ActQueryDataExecute();
}

dravik::SummaryFilter TFmStatGdsInoutSum::filter() const
{
    dravik::SummaryFilter f;
    f.from = Period.date1->date();
    f.to = Period.date2->date();
    f.warehouse = Warehouse->code();
    f.includeBelow = Warehouse->includesBelow();
    f.goods = Goods->codes();
    return f;
}

void TFmStatGdsInoutSum::ActQueryDataExecute()
{
    const dravik::SummaryFilter f = filter();
    if (f.to < f.from) {
        refuseSave(Period.date1, QStringLiteral("开始日期大于终止日期 !"), RefusalBox::Notice);
    } else {
        StatusShown status(FMainForm, QStringLiteral("正在汇总数据,请稍候..."));
        QString err;
        // A failed procedure only shows its error. readSummary still runs.
        if (!ExecMySql(dravik::summaryProcSql(f), err, true))
            MsgErrBox(err);
    }
    // The rows of this connection's latest successful request.
    readSummary();
}

void TFmStatGdsInoutSum::readSummary()
{
    readPage(AdsQueryData, dravik::summaryRowsSql());
    // The level chosen in the box selects the category grouping for the second page.
    readPage(Ads1, dravik::summaryCategorySql(Level->level()));
    setDbgrid({DbgGoodsInout, dbg1}, {QStringLiteral("物品进销存(汇总)"), QStringLiteral("分类汇")});
    loadCaptions({QStringLiteral("GoodsInoutSum"), QStringLiteral("GoodsInoutSum")}, {AdsQueryData, Ads1});
    LoadFieldLayout(QString());
    const QStringList figures{QStringLiteral("QcQty"), QStringLiteral("QcAmount"), QStringLiteral("InQty"),
                              QStringLiteral("InAmount"), QStringLiteral("OutQty"), QStringLiteral("OutAmount"),
                              QStringLiteral("QmQty"), QStringLiteral("QmAmount")};
    // There are eight figures plus one label column, so nine footer kinds. The first kind is
    // static text for Goodsid or kindName, and the rest are sums.
    QList<TFooterValueType> kinds(figures.size() + 1, FooterSum);
    kinds[0] = FooterStaticText;
    CalcTotalAmt(DbgGoodsInout, QStringList{QStringLiteral("Goodsid")} + figures, kinds);
    // Both grids use the same nine kinds because each has one label column followed by the same
    // eight figures.
    CalcTotalAmt(dbg1, QStringList{QStringLiteral("kindName")} + figures, kinds);
}

void TFmStatGdsInoutSum::addReportVariables()
{
    AddVarList(QStringLiteral("开始时间"), Period.date1->date().toString(QStringLiteral("yyyy-MM-dd")));
    AddVarList(QStringLiteral("结束时间"), Period.date2->date().toString(QStringLiteral("yyyy-MM-dd")));
    AddVarList(QStringLiteral("仓库"), Warehouse->reportText(QLatin1Char('~')));
    AddVarList(QStringLiteral("物品"), Goods->text());
}

void TFmStatGdsInoutSum::ActPrintFromFileExecute()
{
    // The base action runs first, then the period, warehouse and goods variables are added before
    // ReturnVarList hands them to the report.
    TBaseFm::ActPrintFromFileExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData, Ads1}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TFmStatGdsInoutSum::ActReportDesignExecute()
{
    TBaseFm::ActReportDesignExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData, Ads1}, objectName(), windowTitle(), QString(), ReturnVarList());
}

void TFmStatGdsInoutSum::ActExportDataExecute()
{
    TBaseFm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsQueryData, Ads1}, {windowTitle(), QStringLiteral("分类汇总")});
}
