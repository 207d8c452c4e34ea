/*
 * Each window reads its condition boxes into a dravik::DocumentFilter, passes it to the statement
 * builders and shows every result set on its own tab page with footer totals. TFmDocStatBase holds
 * what the windows share: the period, the goods box, the category level box, the footer totals,
 * and the print, design and export actions. Those actions work on pageData() and pair it by
 * position with exportTitles(). onCreate sets the period to the current month up to today and runs
 * the first query. A level change runs the query again, and so does a tab change in the
 * supply-amounts window.
 */
#include "DocumentStats.h"

#include "common/StockConditions.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

// ---- the shared frame ------------------------------------------------------------------

TFmDocStatBase::TFmDocStatBase(QWidget *parent, const QString &periodCaption)
    : TFmStatBase(parent)
{
    resize(960, 600);
    addPeriod(0, 0, periodCaption, true);
    Goods = goodsBox();
    // Column 3 takes the spare width, so the condition boxes in columns 0 to 2 keep their size.
    Conditions->setColumnStretch(3, 1);
    auto *printButton = new QToolButton(PanelButton);
    printButton->setDefaultAction(ActPrintFromFile);
    PanelButton->layout()->addWidget(printButton);
}

void TFmDocStatBase::addLevel(int row, int column)
{
    // The box spans two grid columns. Any level change runs the whole query again, including pages
    // that do not use the level.
    Level = new CategoryLevelBox(PanelBDS);
    Conditions->addWidget(Level, row, column, 1, 2);
    connect(Level, &CategoryLevelBox::levelChanged, this, [this] { plat::guarded([this] { ActQueryDataExecute(); }); });
}

dravik::DocumentFilter TFmDocStatBase::periodFilter() const
{
    // The dates are copied even when usePeriod is false, so the statement builders must check
    // usePeriod before they use from and to.
    dravik::DocumentFilter f;
    f.usePeriod = periodApplies();
    f.from = Period.date1->date();
    f.to = Period.date2->date();
    return f;
}

void TFmDocStatBase::onCreate()
{
    // The base setup runs first. The default period is then set before the first query, so that
    // query uses the month up to today. The status object lasts until the end of the scope, which
    // covers the query.
    TFmStatBase::onCreate();
    const QDate today = QDate::currentDate();
    Period.date1->setDate(dravik::firstOfMonth(today));
    Period.date2->setDate(today);
    StatusShown status(FMainForm, enteringText);
    ActQueryDataExecute();
}

void TFmDocStatBase::totals(plat::DataGrid *grid, const QString &first, const QStringList &sums, const QString &label,
                            const QColor &sumColor)
{
    // The kinds pair with the columns by position. With sums {Qty, Amount} the columns are {first,
    // Qty, Amount} and the kinds are {StaticText, Sum, Sum}.
    QList<TFooterValueType> kinds(sums.size() + 1, FooterSum);
    kinds[0] = FooterStaticText;
    CalcTotalAmt(grid, QStringList{first} + sums, kinds);
    // An empty label keeps the standard text that CalcTotalAmt put under first.
    if (!label.isEmpty())
        grid->setFooter(grid->columnOfField(first), plat::FooterKind::StaticText, label);
    for (const QString &sum : sums)
        grid->setFooterTextColor(grid->columnOfField(sum), sumColor);
}

void TFmDocStatBase::showPages(const QString &captionTable, const QList<StatPage> &pages)
{
    // Every page is read before captions, titles and the field layout are applied. Then every grid
    // gets the same Qty and Amount sums.
    QList<plat::ClientDataSet *> sets;
    QList<plat::DataGrid *> grids;
    QStringList titles;
    for (const StatPage &p : pages) {
        readPage(p.data, p.sql);
        sets << p.data;
        grids << p.grid;
        titles << p.title;
    }
    // One caption table name is repeated for each page, so all data sets take their captions from
    // the same table.
    loadCaptions(QStringList(pages.size(), captionTable), sets);
    setDbgrid(grids, titles);
    LoadFieldLayout(QString());
    const QStringList sums{QStringLiteral("Qty"), QStringLiteral("Amount")};
    for (const StatPage &p : pages)
        totals(p.grid, p.totalsUnder, sums, p.totalsLabel, p.sumColor);
}

void TFmDocStatBase::redWhenNegative(plat::DataGrid *grid)
{
    grid->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle style;
        // The field index is looked up for each row. If the set has no Qty field (index -1), the
        // row keeps the default style. A row with Qty -3, such as a return, is drawn in red.
        const int qty = ds.fieldIndex(QStringLiteral("Qty"));
        if (qty >= 0 && ds.valueAt(row, qty).toDouble() < 0)
            style.foreground = Qt::red;
        return style;
    });
}

void TFmDocStatBase::addReportVariables()
{
    // Subclasses call this first and then add their own variables, except where the supplier
    // window uses its own period names.
    AddVarList(QStringLiteral("开始日期"), periodStartText());
    AddVarList(QStringLiteral("结束日期"), periodEndText());
}

void TFmDocStatBase::ActPrintFromFileExecute()
{
    // The report variables are added after the base action and read back by ReturnVarList. If
    // there is no CommonFunction, nothing is printed.
    TBaseFm::ActPrintFromFileExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint(pageData(), windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TFmDocStatBase::ActReportDesignExecute()
{
    TBaseFm::ActReportDesignExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign(pageData(), objectName(), windowTitle(), QString(), ReturnVarList());
}

void TFmDocStatBase::ActExportDataExecute()
{
    TBaseFm::ActExportDataExecute();
    // Data sets are exported only up to the number of titles. With the single title of the
    // supply-amounts window, only AdsQueryData is exported, whichever page is shown.
    const QStringList titles = exportTitles();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData(pageData().mid(0, titles.size()), titles);
}

// ---- supplier deliveries -------------------------------------------------------------------

TFmStatProvAnalyse::TFmStatProvAnalyse(QWidget *parent)
    : TFmDocStatBase(parent, QStringLiteral("供货日期："))
{
    setObjectName(QStringLiteral("FmStatProvAnalyse"));
    setWindowTitle(QStringLiteral("供应商供货统计"));
    enteringText = QStringLiteral("正在供应商供货统计系统...");
    Supplier = supplierBox();
    addCondition(0, 2, QStringLiteral("供应商："), Supplier);
    Category = categoryBox();
    addCondition(1, 0, QStringLiteral("物品分类："), Category);
    // Goods is created by the base constructor and only placed into the grid here.
    addCondition(1, 2, QStringLiteral("物品编号："), Goods);
    addLevel(2, 1);
    AdsDetail = new plat::ClientDataSet(this);
    ads3 = new plat::ClientDataSet(this);
    DbgBill = addPage(QStringLiteral("单据汇总"), AdsQueryData, QStringLiteral("DbgBill"));
    DbgDetail = addPage(QStringLiteral("单据明细"), AdsDetail, QStringLiteral("DbgDetail"));
    Dbg3 = addPage(QStringLiteral("分类统计"), ads3, QStringLiteral("Dbg3"));
    // Only the detail page marks negative rows, because returns count negative there.
    redWhenNegative(DbgDetail);
    connect(DbgDetail, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { drillDown(); }); });
}

dravik::DocumentFilter TFmStatProvAnalyse::filter() const
{
    // dept, person and kind stay empty, so they do not restrict this window's statements.
    dravik::DocumentFilter f = periodFilter();
    f.supplier = Supplier->code();
    f.category = Category->code();
    f.goods = Goods->codes();
    return f;
}

void TFmStatProvAnalyse::ActQueryDataExecute()
{
    const dravik::DocumentFilter f = filter();
    const QString total = QStringLiteral("合计：");
    // The summary and detail pages show the total label in red sums. The category page keeps the
    // standard footer.
    showPages(QStringLiteral("StockInDtl"),
              {{AdsQueryData, dravik::supplierSummarySql(f), DbgBill, QStringLiteral("供应商供货汇总"), QStringLiteral("ProvNo"),
                total, Qt::red},
               {AdsDetail, dravik::supplierDetailSql(f), DbgDetail, QStringLiteral("供应商供货明细"), QStringLiteral("Goodsid"),
                total, Qt::red},
               {ads3, dravik::supplierCategorySql(f, Level->level()), Dbg3, QStringLiteral("分类统计"), QStringLiteral("provNo")}});
}

void TFmStatProvAnalyse::drillDown()
{
    ICommonFunction *cf = CommonFunction();
    // A double-click with no CommonFunction, or on a closed or empty detail set, does nothing.
    if (!cf || !AdsDetail->isActive() || AdsDetail->isEmpty())
        return;
    // An inoutid of "4" opens the stock-in document. Any other value opens the return document.
    // Both are looked up by the current row's BillNo and Goodsid.
    const bool receipt = AdsDetail->fieldByName(QStringLiteral("inoutid")).asString() == QStringLiteral("4");
    cf->ViewDetailData(receipt ? QStringLiteral("Pellure.bpl;TFmStockIn") : QStringLiteral("Pellure.bpl;TFmStockRtn"),
                       QStringLiteral("BillNo"), AdsDetail->fieldByName(QStringLiteral("BillNo")).asString(),
                       AdsDetail->fieldByName(QStringLiteral("Goodsid")).asString());
}

QStringList TFmStatProvAnalyse::exportTitles() const
{
    // These titles pair by position with pageData() {AdsQueryData, AdsDetail, ads3}.
    return {QStringLiteral("单据汇总"), QStringLiteral("单据明细"), QStringLiteral("分类汇总")};
}

void TFmStatProvAnalyse::addReportVariables()
{
    // When the period applies, the report gets the supplier-specific variable names instead of the
    // base's date names. A report template must therefore use whichever names match.
    if (periodApplies()) {
        AddVarList(QStringLiteral("供货日期"), periodStartText());
        AddVarList(QStringLiteral("供应结束日期"), periodEndText());
    } else {
        TFmDocStatBase::addReportVariables();
    }
    AddVarList(QStringLiteral("供应商"), Supplier->reportText());
    AddVarList(QStringLiteral("商品分类"), Category->reportText());
    AddVarList(QStringLiteral("商品编号"), Goods->text());
}

// ---- department draws ----------------------------------------------------------------------

TFmDeptDrawAly::TFmDeptDrawAly(QWidget *parent)
    : TFmDocStatBase(parent)
{
    setObjectName(QStringLiteral("FmDeptDrawAly"));
    setWindowTitle(QStringLiteral("部门领物报表"));
    enteringText = QStringLiteral("正在进入部门领物报表系统");
    // A department box created with true, the same call the other windows use.
    Depart = departBox(true); // the box is there; the department is always compared whole
    addCondition(0, 2, QStringLiteral("领物部门："), Depart);
    Person = employeeBox();
    addCondition(1, 0, QStringLiteral("领物人："), Person);
    addCondition(1, 2, QStringLiteral("物品编号："), Goods);
    addLevel(2, 1);
    auto *note = new QLabel(QStringLiteral("(注意:负数表示退回仓库)"), PanelBDS);
    note->setStyleSheet(QStringLiteral("color: red"));
    Conditions->addWidget(note, 2, 3);
    Ads1 = new plat::ClientDataSet(this);
    Ads2 = new plat::ClientDataSet(this);
    Dbg1 = addPage(QStringLiteral("领用汇总"), Ads1, QStringLiteral("Dbg1"));
    // pageData() lists AdsQueryData first, so print and export take this detail set first even
    // though its page is second.
    DbgDeptDraw = addPage(QStringLiteral("领用明细"), AdsQueryData, QStringLiteral("DbgDeptDraw"));
    Dbg2 = addPage(QStringLiteral("分类统计"), Ads2, QStringLiteral("Dbg2"));
    redWhenNegative(DbgDeptDraw);
}

dravik::DocumentFilter TFmDeptDrawAly::filter() const
{
    // includeBelow is never set here and stays false.
    dravik::DocumentFilter f = periodFilter();
    f.dept = Depart->code();
    f.person = Person->code();
    f.goods = Goods->codes();
    return f;
}

void TFmDeptDrawAly::ActQueryDataExecute()
{
    // The status is shown for the whole query and all three page reads.
    StatusShown status(FMainForm, QStringLiteral("正在分析数据,请稍候..."));
    const dravik::DocumentFilter f = filter();
    showPages(QStringLiteral("StockOutDtl"),
              {{Ads1, dravik::drawSummarySql(f), Dbg1, QStringLiteral("部门领物汇总"), QStringLiteral("Deptid")},
               {AdsQueryData, dravik::drawDetailSql(f), DbgDeptDraw, QStringLiteral("部门领物清单明细"), QStringLiteral("FDate")},
               {Ads2, dravik::drawCategorySql(f, Level->level()), Dbg2, QStringLiteral("分类汇总表"), QStringLiteral("Deptid")}});
}

QStringList TFmDeptDrawAly::exportTitles() const
{
    // These titles pair by position with {AdsQueryData, Ads1, Ads2}.
    return {windowTitle(), QStringLiteral("明细数据"), QStringLiteral("分类数据")};
}

void TFmDeptDrawAly::addReportVariables()
{
    TFmDocStatBase::addReportVariables();
    AddVarList(QStringLiteral("领物部门"), Depart->reportText());
    AddVarList(QStringLiteral("领物人"), Person->reportText());
    AddVarList(QStringLiteral("物品编号"), Goods->text());
}

// ---- grouped stock-in ----------------------------------------------------------------------

TFmStockinGroupAly::TFmStockinGroupAly(QWidget *parent)
    : TFmDocStatBase(parent)
{
    setObjectName(QStringLiteral("FmStockinGroupAly"));
    setWindowTitle(QStringLiteral("物品入库分组统计"));
    enteringText = QStringLiteral("正在进入入库分组统计系统...");
    Supplier = supplierBox();
    addCondition(0, 2, QStringLiteral("供应商："), Supplier);
    Depart = departBox(true);
    addCondition(1, 0, QStringLiteral("部门："), Depart);
    cmbKind = new QComboBox(PanelBDS);
    addCondition(1, 2, QStringLiteral("入库方式："), cmbKind);
    addCondition(2, 0, QStringLiteral("物品编号："), Goods);
    addLevel(2, 2);
    Ads2 = new plat::ClientDataSet(this);
    Dbg1 = addPage(QStringLiteral("分组统计"), AdsQueryData, QStringLiteral("Dbg1"));
    Dbg2 = addPage(QStringLiteral("分类统计"), Ads2, QStringLiteral("Dbg2"));
}

dravik::DocumentFilter TFmStockinGroupAly::filter() const
{
    dravik::DocumentFilter f = periodFilter();
    f.supplier = Supplier->code();
    f.dept = Depart->code();
    // The department box's includesBelow state goes to includeBelow, unlike the department-draw
    // window.
    f.includeBelow = Depart->includesBelow();
    // The combo text is turned into a kind number by kindNumber.
    f.kind = dravik::kindNumber(cmbKind->currentText());
    f.goods = Goods->codes();
    return f;
}

void TFmStockinGroupAly::ActQueryDataExecute()
{
    // The kinds are filled once, on the first query, which onCreate runs. They are filled before
    // filter() reads the combo.
    if (cmbKind->count() == 0)
        fillKinds(cmbKind, QStringLiteral("Inoutid=4"));
    const dravik::DocumentFilter f = filter();
    showPages(QStringLiteral("StockInDtl"),
              {{AdsQueryData, dravik::stockinGroupsSql(f), Dbg1, QStringLiteral("入库分组表"), QStringLiteral("ProvNo")},
               {Ads2, dravik::stockinCategorySql(f, Level->level()), Dbg2, QStringLiteral("分类统计"), QStringLiteral("ProvNo")}});
}

QStringList TFmStockinGroupAly::exportTitles() const
{
    // These titles pair with {AdsQueryData, Ads2}.
    return {windowTitle(), QStringLiteral("分类统计")};
}

void TFmStockinGroupAly::addReportVariables()
{
    TFmDocStatBase::addReportVariables();
    AddVarList(QStringLiteral("供应商"), Supplier->reportText());
    AddVarList(QStringLiteral("部门"), Depart->reportText());
    AddVarList(QStringLiteral("入库方式"), cmbKind->currentText());
    AddVarList(QStringLiteral("物品编号"), Goods->text());
}

// ---- grouped stock-out ---------------------------------------------------------------------

TFmStockoutGroupAly::TFmStockoutGroupAly(QWidget *parent)
    : TFmDocStatBase(parent)
{
    setObjectName(QStringLiteral("FmStockoutGroupAly"));
    setWindowTitle(QStringLiteral("物品出库分组统计"));
    enteringText = QStringLiteral("正在进入出库分组统计系统...");
    Depart = departBox(true);
    addCondition(0, 2, QStringLiteral("仓库："), Depart);
    cmbKind = new QComboBox(PanelBDS);
    addCondition(1, 0, QStringLiteral("出库方式："), cmbKind);
    addCondition(1, 2, QStringLiteral("物品编号："), Goods);
    // Checked by default. The tooltip says an unchecked box uses the unit price shown on the issue
    // document, and a checked box uses the cost price.
    ckCost = new QCheckBox(QStringLiteral("出库按成本价计算"), PanelBDS);
    ckCost->setChecked(true);
    ckCost->setToolTip(QStringLiteral("当此项不勾，表示按出库单上显示的单价计算，否则按成本单价计算。"));
    Conditions->addWidget(ckCost, 2, 1);
    addLevel(2, 2);
    ads2 = new plat::ClientDataSet(this);
    Dbg1 = addPage(QStringLiteral("分组统计"), AdsQueryData, QStringLiteral("Dbg1"));
    Dbg2 = addPage(QStringLiteral("分类统计"), ads2, QStringLiteral("Dbg2"));
}

dravik::DocumentFilter TFmStockoutGroupAly::filter() const
{
    dravik::DocumentFilter f = periodFilter();
    f.dept = Depart->code();
    f.includeBelow = Depart->includesBelow();
    f.kind = dravik::kindNumber(cmbKind->currentText());
    f.goods = Goods->codes();
    return f;
}

void TFmStockoutGroupAly::ActQueryDataExecute()
{
    // Same lazy fill as the stock-in window, but with this window's condition.
    if (cmbKind->count() == 0)
        fillKinds(cmbKind, QStringLiteral("iDir=-1"));
    const dravik::DocumentFilter f = filter();
    // One atCost value goes to both statements, so the group page and the category page price
    // issues the same way.
    const bool atCost = ckCost->isChecked();
    showPages(QStringLiteral("StockOutDtl"),
              {{AdsQueryData, dravik::stockoutGroupsSql(f, atCost), Dbg1, QStringLiteral("出库分组表"), QStringLiteral("Deptid")},
               {ads2, dravik::stockoutCategorySql(f, Level->level(), atCost), Dbg2, QStringLiteral("分类统计"), QStringLiteral("Deptid")}});
}

QStringList TFmStockoutGroupAly::exportTitles() const
{
    return {windowTitle(), QStringLiteral("分类统计")};
}

void TFmStockoutGroupAly::addReportVariables()
{
    TFmDocStatBase::addReportVariables();
    AddVarList(QStringLiteral("出库方式"), cmbKind->currentText());
    AddVarList(QStringLiteral("仓库"), Depart->reportText());
    AddVarList(QStringLiteral("物品编号"), Goods->text());
}

// ---- supply amounts --------------------------------------------------------------------------

TfmGoodsoutbyProv::TfmGoodsoutbyProv(QWidget *parent)
    : TFmDocStatBase(parent)
{
    setObjectName(QStringLiteral("fmGoodsoutbyProv"));
    setWindowTitle(QStringLiteral("供应商供货金额汇总表"));
    enteringText = QStringLiteral("正在进入供应商供货金额汇总表系统...");
    // The base always creates Goods. Here it is hidden and filter() ignores it. No level box is
    // added, so Level stays null and this window never reads it.
    Goods->setVisible(false); // no goods condition here
    Supplier = supplierBox();
    addCondition(0, 2, QStringLiteral("供应商："), Supplier);
    Depart = departBox(true);
    addCondition(1, 0, QStringLiteral("领用部门："), Depart);
    ads2 = new plat::ClientDataSet(this);
    DbgDetail = addPage(QStringLiteral("按供应商"), AdsQueryData, QStringLiteral("DbgDetail"));
    dbg2 = addPage(QStringLiteral("按仓库/部门"), ads2, QStringLiteral("dbg2"));
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        // Switching tabs queries the page that becomes current. Any tab change signalled before
        // m_ready is set, while pages are added, is ignored.
        if (m_ready)
            plat::guarded([this] { ActQueryDataExecute(); });
    });
    m_ready = true;
}

dravik::DocumentFilter TfmGoodsoutbyProv::filter() const
{
    dravik::DocumentFilter f = periodFilter();
    f.supplier = Supplier->code();
    f.dept = Depart->code();
    // goods, category, person and kind stay empty.
    f.includeBelow = Depart->includesBelow();
    return f;
}

void TfmGoodsoutbyProv::ActQueryDataExecute()
{
    // Only the page on show is read. The other page's set keeps its previous rows until that tab
    // is selected.
    const bool byWarehouse = Pages->currentIndex() == 1;
    plat::ClientDataSet *ds = byWarehouse ? ads2 : AdsQueryData;
    plat::DataGrid *grid = byWarehouse ? dbg2 : DbgDetail;
    readPage(ds, dravik::supplyAmountsSql(filter(), byWarehouse));
    // Captions and grid titles are applied to both sets on every call, even though only one set
    // was just read.
    loadCaptions({QStringLiteral("GoodsInout"), QStringLiteral("GoodsInout")}, {AdsQueryData, ads2});
    setDbgrid({DbgDetail, dbg2}, {QStringLiteral("供应商供货金额汇总表"), QStringLiteral("按部门/仓库")});
    QStringList figures;
    // Ten figure columns, a to e, each with a quantity and an amount. Those the read set has get
    // two decimals and thousands separators. All ten are passed as sums to the footer.
    for (const char *name : {"aQty", "aAmt", "bQty", "bAmt", "cQty", "cAmt", "dQty", "dAmt", "eQty", "eAmt"}) {
        figures << QString::fromLatin1(name);
        if (plat::Field *fld = ds->findField(QString::fromLatin1(name)))
            fld->setDisplayFormat(QStringLiteral("###,###,###.00"));
    }
    LoadFieldLayout(QString());
    // The total text goes under deptid on the warehouse page and under provNo on the supplier
    // page, with the standard label and colour.
    totals(grid, byWarehouse ? QStringLiteral("deptid") : QStringLiteral("provNo"), figures);
}

void TfmGoodsoutbyProv::addReportVariables()
{
    // The base's date variables come first, then the warehouse and supplier texts.
    TFmDocStatBase::addReportVariables();
    AddVarList(QStringLiteral("仓库"), Depart->reportText());
    AddVarList(QStringLiteral("供应商"), Supplier->reportText());
}
