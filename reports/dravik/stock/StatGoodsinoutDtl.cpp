/*
 * The goods ledger in detail has three tab pages, receipts, issues and balances, and each has its
 * own dataset filled with the LedgerQueries statement built from the current filter. onCreate
 * reads only the receipts page. The first onShow fills the kind list and reads all three pages.
 * After that, a tab change, a checkbox toggle or the query action re-reads just one page. Every
 * read re-applies the grid setup, captions and footers for all three grids. A double click drills
 * down to the row's document window or to the goods history.
 */
#include "StatGoodsinoutDtl.h"

#include "common/StockConditions.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

namespace {
// The values equal the tab indices, so they must follow the order of the addPage calls.
enum Page { ReceiptsPage = 0, IssuesPage = 1, BalancePage = 2 };
}

TFmStatGoodsinoutDtl::TFmStatGoodsinoutDtl(QWidget *parent)
    : TFmStatBase(parent)
{
    setObjectName(QStringLiteral("FmStatGoodsinoutDtl"));
    setWindowTitle(QStringLiteral("物品进销存帐(明细)"));
    resize(980, 600);
    addPeriod(0, 0, QStringLiteral("日期："), true, 1, false);
    Supplier = supplierBox();
    addCondition(0, 2, QStringLiteral("供应商："), Supplier);
    Category = categoryBox();
    addCondition(1, 0, QStringLiteral("物品分类："), Category);
    Warehouse = departBox(true);
    addCondition(1, 2, QStringLiteral("仓库："), Warehouse);
    cmbKind = new QComboBox(PanelBDS);
    addCondition(2, 0, QStringLiteral("出入库方式："), cmbKind);
    Goods = goodsBox();
    addCondition(2, 2, QStringLiteral("物品编号："), Goods);
    Conditions->setColumnStretch(3, 1);
    auto *printButton = new QToolButton(PanelButton);
    printButton->setDefaultAction(ActPrintFromFile);
    PanelButton->layout()->addWidget(printButton);

    AdsStockOut = new plat::ClientDataSet(this);
    AdsStock = new plat::ClientDataSet(this);
    ckAmt = new QCheckBox(QStringLiteral("显示出库金额不等于出库成本金额记录"));
    ckZero = new QCheckBox(QStringLiteral("不显示零库存"));
    DbgIn = addPage(QStringLiteral("商品入库明细"), AdsQueryData, QStringLiteral("DbgIn"));
    DbgOut = addPage(QStringLiteral("商品出库明细"), AdsStockOut, QStringLiteral("DbgOut"), ckAmt);
    DbgStock = addPage(QStringLiteral("商品结存"), AdsStock, QStringLiteral("DbgStock"), ckZero);
    // Each checkbox changes only its own page's statement, so a toggle re-reads that page alone.
    connect(ckAmt, &QCheckBox::toggled, this, [this] { readPage(IssuesPage); });
    connect(ckZero, &QCheckBox::toggled, this, [this] { readPage(BalancePage); });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) { pageShown(page); });
    const QList<plat::DataGrid *> grids{DbgIn, DbgOut, DbgStock};
    // The captured index ties each grid to its page in drillDown.
    for (int page = 0; page < grids.size(); ++page)
        connect(grids[page], &QAbstractItemView::doubleClicked, this,
                [this, page] { plat::guarded([this, page] { drillDown(page); }); });
}

void TFmStatGoodsinoutDtl::onCreate()
{
    TFmStatBase::onCreate();
    const QDate today = QDate::currentDate();
    Period.date1->setDate(dravik::firstOfMonth(today));
    Period.date2->setDate(today);
    StatusShown status(FMainForm, QStringLiteral("正在物品进销存系统..."));
    readPage(ReceiptsPage);
}

void TFmStatGoodsinoutDtl::onShow()
{
    TFmStatBase::onShow();
    // Runs only once. Until m_shown is set, pageShown changes the enabled boxes without querying.
    if (m_shown)
        return;
    m_shown = true;
    fillKinds(cmbKind);
    for (int page = ReceiptsPage; page <= BalancePage; ++page)
        readPage(page);
}

dravik::LedgerFilter TFmStatGoodsinoutDtl::filter() const
{
    dravik::LedgerFilter f;
    f.from = Period.date1->date();
    f.to = Period.date2->date();
    // A disabled box leaves its filter field empty, which happens on the balance page.
    if (Supplier->isEnabled())
        f.supplier = Supplier->code();
    f.category = Category->code();
    f.warehouse = Warehouse->code();
    f.includeBelow = Warehouse->includesBelow();
    if (cmbKind->isEnabled())
        f.kind = dravik::kindNumber(cmbKind->currentText());
    f.goods = Goods->codes();
    return f;
}

void TFmStatGoodsinoutDtl::ActQueryDataExecute()
{
    readPage(Pages->currentIndex());
}

void TFmStatGoodsinoutDtl::readPage(int page)
{
    StatusShown status(FMainForm, QStringLiteral("正在汇总数据,请稍候..."));
    const dravik::LedgerFilter f = filter();
    // An index outside the three pages returns before finishPages, for example -1 when the tab
    // widget has no tabs.
    switch (page) {
    case ReceiptsPage: TFmStatBase::readPage(AdsQueryData, dravik::receiptsSql(f)); break;
    case IssuesPage: TFmStatBase::readPage(AdsStockOut, dravik::issuesSql(f, ckAmt->isChecked())); break;
    case BalancePage: TFmStatBase::readPage(AdsStock, dravik::balanceSql(f, ckZero->isChecked())); break;
    default: return;
    }
    // All three grids are set up again even though only one dataset was reread.
    finishPages();
}

void TFmStatGoodsinoutDtl::finishPages()
{
    setDbgrid({DbgIn, DbgOut, DbgStock},
              {QStringLiteral("物品入库明细"), QStringLiteral("物品出库明细"), QStringLiteral("物品库存明细")});
    loadCaptions({QStringLiteral("GoodsInout"), QStringLiteral("GoodsInout"), QStringLiteral("GoodsStock")}, {AdsQueryData, AdsStockOut, AdsStock});
    LoadFieldLayout(QString());
    CalcTotalAmt(DbgIn, {QStringLiteral("Goodsid"), QStringLiteral("inQty"), QStringLiteral("inAmt")},
                 {FooterStaticText, FooterSum, FooterSum});
    // outCostAmt is the alias given in issuesSql, and the quantity and amount fields are the
    // journalColumns aliases of each page.
    CalcTotalAmt(DbgOut,
                 {QStringLiteral("Goodsid"), QStringLiteral("outQty"), QStringLiteral("outAmt"), QStringLiteral("outCostAmt")},
                 {FooterStaticText, FooterSum, FooterSum, FooterSum});
    CalcTotalAmt(DbgStock, {QStringLiteral("Goodsid"), QStringLiteral("Qty"), QStringLiteral("Amount")},
                 {FooterStaticText, FooterSum, FooterSum});
}

void TFmStatGoodsinoutDtl::pageShown(int page)
{
    // Kinds and suppliers belong to the journal, not to the balances.
    cmbKind->setEnabled(page != BalancePage);
    Supplier->setEnabled(page != BalancePage);
    if (m_shown)
        readPage(page);
}

void TFmStatGoodsinoutDtl::drillDown(int page)
{
    // Maps the page index to its dataset, with any other index falling to the balance dataset.
    plat::ClientDataSet *ds = page == ReceiptsPage ? AdsQueryData : page == IssuesPage ? AdsStockOut : AdsStock;
    ICommonFunction *cf = CommonFunction();
    if (!cf || !ds->isActive() || ds->isEmpty())
        return;
    const QString goods = ds->fieldByName(QStringLiteral("Goodsid")).asString();
    if (page == BalancePage) {
        // A balance row carries no document, so it opens the goods history and nothing else.
        if (!goods.isEmpty())
            cf->QryGoodsinout(goods, QString());
        return;
    }
    const int kind = int(ds->fieldByName(QStringLiteral("InoutId")).asInteger());
    const QString billNo = ds->fieldByName(QStringLiteral("pBillNo")).asString();
    // Value-change kinds are tested before the window lookup so they get their own message.
    if (dravik::isValueChange(kind)) {
        MsginfoBox(QStringLiteral("[%1]是库存金额的调整,没有单据可以查看。").arg(billNo));
        return;
    }
    const QString window = dravik::documentWindow(
        page == ReceiptsPage ? dravik::LedgerPage::Receipts : dravik::LedgerPage::Issues, kind);
    if (window.isEmpty()) {
        // The kind name comes from the Inoutkinds remark. With an empty remark and kind 5, the
        // message shows the number 5 instead.
        const QString kindName = ds->fieldByName(QStringLiteral("Remark")).asString();
        MsginfoBox(QStringLiteral("[%1]是%2,系统中没有这种单据可以查看。")
                       .arg(billNo, kindName.isEmpty() ? QString::number(kind) : kindName));
        return;
    }
    // Opens the document window keyed on BillNo with the row's bill number and goods.
    cf->ViewDetailData(window, QStringLiteral("BillNo"), billNo, goods);
}

void TFmStatGoodsinoutDtl::addReportVariables()
{
    AddVarList(QStringLiteral("开始日期"), Period.date1->date().toString(QStringLiteral("yyyy-MM-dd")));
    AddVarList(QStringLiteral("结束日期"), Period.date2->date().toString(QStringLiteral("yyyy-MM-dd")));
    AddVarList(QStringLiteral("供应商"), Supplier->reportText());
    AddVarList(QStringLiteral("商品分类"), Category->reportText());
    AddVarList(QStringLiteral("仓库"), Warehouse->reportText());
    // The report gets the combo text as shown, even while the combo is disabled on the balance
    // page.
    AddVarList(QStringLiteral("出入库方式"), cmbKind->currentText());
    AddVarList(QStringLiteral("商品编码"), Goods->text());
}

void TFmStatGoodsinoutDtl::ActPrintFromFileExecute()
{
    TBaseFm::ActPrintFromFileExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData, AdsStockOut, AdsStock}, windowTitle(), windowTitle(), QString(),
                                    ReturnVarList());
}

void TFmStatGoodsinoutDtl::ActReportDesignExecute()
{
    TBaseFm::ActReportDesignExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData, AdsStockOut, AdsStock}, objectName(), windowTitle(), QString(),
                                     ReturnVarList());
}

void TFmStatGoodsinoutDtl::ActExportDataExecute()
{
    TBaseFm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsQueryData, AdsStockOut, AdsStock},
                       {QStringLiteral("商品入库明细"), QStringLiteral("商品出库明细"), QStringLiteral("商品结存")});
}
