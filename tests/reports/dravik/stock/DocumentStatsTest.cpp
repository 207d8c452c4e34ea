// The statistics over audited stock documents, on one supplier who delivered 10 and
// took 3 back, a department that drew 5 and returned 2, and an issue whose journal row
// shares its number with a return of another kind.
#include "ModuleWindowTest.h"
#include "TestReading.h"
#include "PaintCheck.h"

#include "common/StockConditions.h"
#include "stock/DocumentQueries.h"
#include "stock/DocumentStats.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

using testsupport::rowsOf;

// Each test sees the same documents over one test-only goods item T01. Receipt RKA1 brings 10 at 5
// into sub-warehouse 901001, and unaudited receipt RKA2 brings 100 into 901, which no report
// should count. Return RTA1 sends back 3 at 5. Issue CKA1 sends 5 at 6 from 901001 to department
// 902, and stock back TBA1 returns 2 at 6 from 902. CKA1's journal row has cost 25, while a second
// journal row of kind 32 with the same pBillNo carries cost 99.
class DocumentStatsTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // The deletes come first so that rows left by an earlier run, matched through the T, 90
        // and A1 prefixes, cannot double the figures. Goods kind T10001 begins with category T10,
        // which the category filters rely on.
        execAll({
            QStringLiteral("delete from Goods where Goodsid like 'T0%'"),
            QStringLiteral("delete from Mainkinds where KindId like 'T%'"),
            QStringLiteral("delete from Depart where DepartId like '90%'"),
            QStringLiteral("delete from provider where ProvNo='PX1'"),
            QStringLiteral("delete from GoodsInout where pBillNo like '%A1'"),
            QStringLiteral("insert into Mainkinds(KindId,KindName) values('T10','测试大类')"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Unit) values('T01','T10001','测试甲','个')"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock) values('901','测试仓',1)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock) values('901001','测试子仓',1)"),
            QStringLiteral("insert into Depart(DepartId,CName) values('902','测试部门')"),
            QStringLiteral("insert into provider(ProvNo,ProvCName) values('PX1','测试供应商')"),
            QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans,GoodsQty,GoodsAmt) values('RKA1','2031-03-05',4,'901001','PX1',1,10,50)"),
            QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('RKA1',1,'T01','个',10,5,50)"),
            QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans,GoodsQty,GoodsAmt) values('RKA2','2031-03-06',4,'901','PX1',0,100,500)"),
            QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('RKA2',1,'T01','个',100,5,500)"),
            QStringLiteral("insert into StockReturn(BillNo,Fdate,Deptid,inoutkind,ProvNo,bTrans,GoodsQty,GoodsAmt) values('RTA1','2031-03-08','901001',32,'PX1',1,3,15)"),
            QStringLiteral("insert into StockReturnDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('RTA1',1,'T01','个',3,5,15)"),
            QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,EmpNo,bTrans) values('CKA1','2031-03-10 09:00','901001','902',29,'A001',1)"),
            QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('CKA1',1,'T01','个',5,6,30)"),
            QStringLiteral("insert into GoodsInout(FDate,InoutId,Goodsid,Unit,Deptid,Qty,Price,Amount,CostPrice,CostAmt,pBillNo) values('2031-03-10',29,'T01','个','901001',5,6,30,5,25,'CKA1')"),
            QStringLiteral("insert into GoodsInout(FDate,InoutId,Goodsid,Unit,Deptid,Qty,Price,Amount,CostPrice,CostAmt,pBillNo) values('2031-03-11',32,'T01','个','901001',1,99,99,99,99,'CKA1')"),
            QStringLiteral("insert into StockBack(BillNo,Fdate,Deptid,backdeptid,Accepter,bTrans) values('TBA1','2031-03-12','901001','902','A001',1)"),
            QStringLiteral("insert into StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TBA1',1,'T01','个',2,6,12)"),
        });
    }
    // Document details are removed before their heads. Goods, departments and the supplier stay
    // until the next SetUp deletes them.
    void TearDown() override
    {
        execAll({QStringLiteral("delete from StockInDtl where BillNo like 'RKA%'"), QStringLiteral("delete from StockIn where BillNo like 'RKA%'"),
                 QStringLiteral("delete from StockReturnDtl where BillNo='RTA1'"), QStringLiteral("delete from StockReturn where BillNo='RTA1'"),
                 QStringLiteral("delete from StockOutDtl where BillNo='CKA1'"), QStringLiteral("delete from StockOut where BillNo='CKA1'"),
                 QStringLiteral("delete from StockBackDtl where BillNo='TBA1'"), QStringLiteral("delete from StockBack where BillNo='TBA1'")});
        ModuleWindowTest::TearDown();
    }
    // Opens the window, sets the period ends to the month holding all fixture documents and
    // queries once, so callers start from a filled dataset. A failed open is recorded and the null
    // pointer returned.
    template <class T>
    T *openFor(const QString &cls)
    {
        T *w = open<T>(cls);
        EXPECT_NE(w, nullptr);
        if (w) {
            w->Period.date1->setDate(QDate(2031, 3, 1));
            w->Period.date2->setDate(QDate(2031, 3, 31));
            w->ActQueryData->trigger();
        }
        return w;
    }
};

// The supplier statement itself, one filter field at a time: only audited documents, the
// return negative, and each field narrowing as its kind says.
TEST_F(DocumentStatsTest, SupplierStatementNarrowsByEachFilterField)
{
    // One filter case: a label for failure messages, a setter applied to a fresh filter, and the
    // BillNo|Qty rows expected.
    struct Case
    {
        const char *what;
        // A plain function pointer suffices because every lambda in the table captures nothing and
        // so converts to one.
        void (*set)(dravik::DocumentFilter &);
        QStringList want;
    };
    // RKA1's 10 delivered and RTA1's 3 taken back, shown as -3. RKA2 is absent from every case
    // because it is unaudited.
    const QStringList both{QStringLiteral("RKA1|10"), QStringLiteral("RTA1|-3")};
    // T10 matches as a prefix of T01's kind T10001. T_0 finds nothing, so its underscore is taken
    // literally rather than as a LIKE wildcard that would match T10. A goods list still finds T01
    // beside the unknown T02. A start later than RKA1 but not RTA1 keeps only the return.
    const Case cases[] = {
        {"period only", [](dravik::DocumentFilter &) {}, both},
        {"supplier", [](dravik::DocumentFilter &f) { f.supplier = QStringLiteral("PX1"); }, both},
        {"other supplier", [](dravik::DocumentFilter &f) { f.supplier = QStringLiteral("PX2"); }, {}},
        {"category prefix", [](dravik::DocumentFilter &f) { f.category = QStringLiteral("T10"); }, both},
        {"other category", [](dravik::DocumentFilter &f) { f.category = QStringLiteral("T11"); }, {}},
        {"category with LIKE characters", [](dravik::DocumentFilter &f) { f.category = QStringLiteral("T_0"); }, {}},
        {"goods list", [](dravik::DocumentFilter &f) { f.goods = {QStringLiteral("T02"), QStringLiteral("T01")}; }, both},
        {"other goods", [](dravik::DocumentFilter &f) { f.goods = {QStringLiteral("T02")}; }, {}},
        {"later period", [](dravik::DocumentFilter &f) { f.from = QDate(2031, 3, 6); }, {QStringLiteral("RTA1|-3")}},
    };
    // Each case starts from a new filter with the period on and the fixture month, then applies
    // its own change.
    for (const Case &c : cases) {
        dravik::DocumentFilter f;
        f.usePeriod = true;
        f.from = QDate(2031, 3, 1);
        f.to = QDate(2031, 3, 31);
        c.set(f);
        plat::ClientDataSet ds;
        // Runs the SQL that supplierDetailSql builds for this filter; ASSERT stops the test at the
        // first case whose SQL fails.
        ASSERT_TRUE(calls->getData(dravik::supplierDetailSql(f), ds)) << c.what;
        EXPECT_EQ(rowsOf(&ds, {QStringLiteral("BillNo"), QStringLiteral("Qty")}), c.want) << c.what;
    }
}

TEST_F(DocumentStatsTest, SupplierDeliveriesLessReturns)
{
    auto *w = openFor<TFmStatProvAnalyse>(QStringLiteral("TFmStatProvAnalyse"));
    QStringList labels;
    // Collects the texts of all labels in PanelBDS so the period caption can be looked up among
    // them.
    for (const QLabel *l : w->PanelBDS->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("供货日期："))) << labels.join(u' ').toStdString();
    const QStringList qtyAmount{QStringLiteral("Qty"), QStringLiteral("Amount")};
    // One summary row for PX1: 10 delivered less 3 returned gives 7, and 50 - 15 gives 35.
    EXPECT_EQ(rowsOf(w->AdsQueryData, QStringList{QStringLiteral("ProvNo"), QStringLiteral("ProvName")} + qtyAmount),
              QStringList{QStringLiteral("PX1|测试供应商|7|35")});
    // The detail keeps each document as its own row: kind 4 for the receipt, and kind 32 for the
    // return with both figures negative.
    EXPECT_EQ(rowsOf(w->AdsDetail, QStringList{QStringLiteral("inoutid"), QStringLiteral("BillNo")} + qtyAmount),
              (QStringList{QStringLiteral("4|RKA1|10|50"), QStringLiteral("32|RTA1|-3|-15")}));
    // The category page also keeps one row per document, both under 测试大类 through T01's kind
    // prefix.
    EXPECT_EQ(rowsOf(w->ads3, QStringList{QStringLiteral("kindName")} + qtyAmount),
              (QStringList{QStringLiteral("测试大类|10|50"), QStringLiteral("测试大类|-3|-15")}));

    // summary and detail: "合计：" and red sums; the category page keeps the standard footer
    const struct
    {
        plat::DataGrid *grid;
        // Field under which the footer caption is expected.
        const char *under;
        const char *label;
        // Expected colour of the sums; the category page expects an invalid QColor, i.e. no colour
        // set.
        QColor sums;
    } footers[] = {{w->DbgBill, "ProvNo", "合计：", Qt::red},
                   {w->DbgDetail, "Goodsid", "合计：", Qt::red},
                   {w->Dbg3, "provNo", "合计:", QColor()}};
    // All three pages must total 7 and 35 whatever their captions and colours.
    for (const auto &f : footers) {
        const int qty = f.grid->columnOfField(QStringLiteral("Qty"));
        const int amount = f.grid->columnOfField(QStringLiteral("Amount"));
        EXPECT_EQ(f.grid->footerText(f.grid->columnOfField(QString::fromLatin1(f.under))), QString::fromUtf8(f.label)) << f.under;
        EXPECT_EQ(f.grid->footerValue(qty), 7) << f.under;
        EXPECT_EQ(f.grid->footerValue(amount), 35) << f.under;
        EXPECT_EQ(f.grid->footerTextColor(qty), f.sums) << f.under;
        EXPECT_EQ(f.grid->footerTextColor(amount), f.sums) << f.under;
    }

    // unticked period: all dates; a supplier code with a quote finds nothing and breaks nothing
    w->Period.tick1->setChecked(false);
    // A single quote inside the code must reach the query without any error being reported, and it
    // matches no supplier.
    w->Supplier->edCode->setText(QStringLiteral("P'X1"));
    w->ActQueryData->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->AdsQueryData->recordCount(), 0);
}

// Department 902 received CKA1's 5 at 6 = 30 and sent back TBA1's 2 at 6 = 12. Its summary
// therefore shows 5-2=3 and 30-12=18 under A001, the person named on both documents.
TEST_F(DocumentStatsTest, DepartmentDrawsLessReturns)
{
    auto *w = openFor<TFmDeptDrawAly>(QStringLiteral("TFmDeptDrawAly"));
    w->Depart->edCode->setText(QStringLiteral("902"));
    w->ActQueryData->trigger();
    EXPECT_EQ(rowsOf(w->Ads1, {QStringLiteral("deptid"), QStringLiteral("deptname"), QStringLiteral("empno"),
                               QStringLiteral("qty"), QStringLiteral("amount")}),
              QStringList{QStringLiteral("902|测试部门|A001|3|18")});
    // The detail lists the issue and the stock back by day, the stock back negative.
    EXPECT_EQ(rowsOf(w->AdsQueryData, {QStringLiteral("FDate"), QStringLiteral("Goodsid"), QStringLiteral("Qty"),
                                       QStringLiteral("Amount")}),
              (QStringList{QStringLiteral("2031-03-10|T01|5|30"), QStringLiteral("2031-03-12|T01|-2|-12")}));
    // The category page sums quantity only: 3.
    EXPECT_EQ(rowsOf(w->Ads2, {QStringLiteral("kindName"), QStringLiteral("qty")}), QStringList{QStringLiteral("测试大类|3")});
}

// The person box's picker opens on the work number typed there (keys on the real picker
// module); the one chosen fills the box and its name.
TEST_F(DocumentStatsTest, PersonPickerOpensOnTheTypedWorkNumber)
{
    // Three pickable employees are added under prefix DKB; by the checks below, the third, 物丙, has
    // number DKB903.
    addPickableEmployees(QStringLiteral("DKB"), {QStringLiteral("物甲"), QStringLiteral("物乙"), QStringLiteral("物丙")});
    auto *w = openFor<TFmDeptDrawAly>(QStringLiteral("TFmDeptDrawAly"));
    typeText(w->Person->edCode, QStringLiteral("DKB902"));
    // The picker is expected to open on the typed DKB902. The box then holds the next one, DKB903,
    // with its name.
    EXPECT_EQ(pickNextEmployee(w->Person->btnPick), QStringLiteral("DKB902"));
    EXPECT_EQ(w->Person->edCode->text(), QStringLiteral("DKB903"));
    EXPECT_EQ(w->Person->edName->text(), QStringLiteral("物丙"));
}

// The cost box starts ticked, so the first query prices CKA1 at its kind-29 journal cost 25, not
// 25 plus the kind-32 row's 99. Unticked, the document's own 5 at 6 = 30 is used.
TEST_F(DocumentStatsTest, GroupedStockOutAtDocumentPriceOrAtCost)
{
    auto *w = openFor<TFmStockoutGroupAly>(QStringLiteral("TFmStockoutGroupAly"));
    w->Depart->edCode->setText(QStringLiteral("901"));
    // Including sub-departments lets warehouse 901 cover CKA1, which was issued from 901001.
    w->Depart->ckInclude->setChecked(true);
    ASSERT_TRUE(w->ckCost->isChecked());
    w->ActQueryData->trigger();
    const QStringList cols{QStringLiteral("Deptid"), QStringLiteral("AccDeptName"), QStringLiteral("Qty"),
                           QStringLiteral("Amount"), QStringLiteral("iCount")};
    // the cost of the issue's own journal row, not of the return that shares its number
    EXPECT_EQ(rowsOf(w->AdsQueryData, cols), QStringList{QStringLiteral("901001|测试部门|5|25|1")});
    w->ckCost->setChecked(false);
    w->ActQueryData->trigger();
    EXPECT_EQ(rowsOf(w->AdsQueryData, cols), QStringList{QStringLiteral("901001|测试部门|5|30|1")});
    // Without sub-departments only 901 itself counts, and no document was issued from it.
    w->Depart->ckInclude->setChecked(false);
    w->ActQueryData->trigger();
    EXPECT_EQ(w->AdsQueryData->recordCount(), 0);
}

TEST_F(DocumentStatsTest, GroupedStockInAndSupplyAmounts)
{
    auto *in = openFor<TFmStockinGroupAly>(QStringLiteral("TFmStockinGroupAly"));
    // The kind box offers an empty first entry and then one entry per kind; only kind 4 exists
    // here.
    QStringList kinds;
    for (int i = 0; i < in->cmbKind->count(); ++i)
        kinds << in->cmbKind->itemText(i);
    EXPECT_EQ(kinds, (QStringList{QString(), QStringLiteral("4-采购入库")}));
    // Only RKA1 appears, since RKA2 is not audited; iCount is 1 for that one document.
    EXPECT_EQ(rowsOf(in->AdsQueryData, {QStringLiteral("ProvNo"), QStringLiteral("inoutkind"), QStringLiteral("Deptid"),
                                        QStringLiteral("Qty"), QStringLiteral("Amount"), QStringLiteral("iCount")}),
              QStringList{QStringLiteral("PX1|采购入库|901001|10|50|1")});

    auto *sum = openFor<TfmGoodsoutbyProv>(QStringLiteral("TfmGoodsoutbyProv"));
    const QStringList figures{QStringLiteral("aQty"), QStringLiteral("aAmt"), QStringLiteral("bQty"), QStringLiteral("cQty"),
                              QStringLiteral("dQty"), QStringLiteral("eQty"), QStringLiteral("eAmt")};
    // Expected figures: eQty 7 equals cQty 10 less dQty 3, and eAmt 35 equals aAmt 50 less the
    // return's 15; bQty is empty.
    sum->Supplier->edCode->setText(QStringLiteral("PX1"));
    sum->ActQueryData->trigger();
    EXPECT_EQ(rowsOf(sum->AdsQueryData, QStringList{QStringLiteral("provNo"), QStringLiteral("provName")} + figures),
              QStringList{QStringLiteral("PX1|测试供应商|10|50||10|3|7|35")});
    sum->Pages->setCurrentIndex(1); // the warehouse page is read when shown
    // The warehouse page gives the same figures under 901001, the sub-warehouse the documents
    // name.
    EXPECT_EQ(rowsOf(sum->ads2, QStringList{QStringLiteral("deptid"), QStringLiteral("deptname")} + figures),
              QStringList{QStringLiteral("901001|测试子仓|10|50||10|3|7|35")});
}

// The 部门 condition of the document statistics: a department picked shows its name beside the
// code; the code erased with the keys takes the name along.
TEST_F(DocumentStatsTest, AnErasedDepartmentTakesItsNameAlong)
{
    // Each entry pairs a window class with a function that casts the opened form to that class and
    // returns its Depart box, so one loop covers all four windows.
    const std::pair<const char *, std::function<CodeNameBox *(QWidget *)>> boxes[] = {
        {"TFmDeptDrawAly", [](QWidget *w) { return qobject_cast<TFmDeptDrawAly *>(w)->Depart; }},
        {"TFmStockinGroupAly", [](QWidget *w) { return qobject_cast<TFmStockinGroupAly *>(w)->Depart; }},
        {"TFmStockoutGroupAly", [](QWidget *w) { return qobject_cast<TFmStockoutGroupAly *>(w)->Depart; }},
        {"TfmGoodsoutbyProv", [](QWidget *w) { return qobject_cast<TfmGoodsoutbyProv *>(w)->Depart; }},
    };
    for (const auto &[window, departOf] : boxes) {
        // Labels every failure in this pass with the window's class name.
        SCOPED_TRACE(window);
        auto *w = open<plat::Form>(QString::fromLatin1(window));
        ASSERT_NE(w, nullptr);
        CodeNameBox *dept = departOf(w);
        ASSERT_NE(dept, nullptr);
        // Makes the form the active window so that the setFocus below takes effect and the key
        // presses edit the code box.
        QApplication::setActiveWindow(w);
        dept->edCode->setText(QStringLiteral("003001")); // as the department picker leaves them
        dept->edName->setText(QStringLiteral("一车队"));
        dept->edCode->setFocus();
        // End, then six backspaces, erases all six characters of 003001 by key rather than through
        // setText.
        QTest::keyClick(dept->edCode, Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(dept->edCode, Qt::Key_Backspace);
        // Tab leaves the box, after which the name is expected to be gone as well.
        QTest::keyClick(dept->edCode, Qt::Key_Tab);
        paintChecked(w);
        // Both boxes empty, joined by the separator, give just |.
        EXPECT_EQ(QString(dept->edCode->text() + QLatin1Char('|') + dept->edName->text()).toStdString(), "|");
    }
}

} // namespace
