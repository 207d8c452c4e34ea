// The goods movement ledger: receipts and issues of the journal under the conditions,
// the issue's document found by number and kind, the period balances, and where a row
// drills to.
#include "LedgerFixture.h"

#include "common/StockConditions.h"
#include "stock/StatGoodsinoutDtl.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QApplication>

namespace {

class LedgerTest : public LedgerFixture
{
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        w = open<TFmStatGoodsinoutDtl>(QStringLiteral("TFmStatGoodsinoutDtl"));
        ASSERT_NE(w, nullptr);
        w->Period.date1->setDate(QDate(2024, 3, 1));
        w->Period.date2->setDate(QDate(2024, 3, 31));
        for (int page = 0; page < 3; ++page)
            w->readPage(page);
    }
    QStringList receipts() { return column(w->AdsQueryData, QStringLiteral("pBillNo")); }
    TFmStatGoodsinoutDtl *w = nullptr;
};

TEST_F(LedgerTest, PagesSplitTheJournalAndTheIssueFindsItsOwnDocument)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("物品进销存帐(明细)"));
    // the whole first day counts, midnight included
    EXPECT_EQ(rowsOf(w->AdsQueryData, {QStringLiteral("pBillNo"), QStringLiteral("GoodsName"), QStringLiteral("DeptName"),
                                       QStringLiteral("Remark"), QStringLiteral("inQty"), QStringLiteral("inAmt"),
                                       QStringLiteral("ProvName")}),
              (QStringList{QStringLiteral("RK1|测试甲|测试仓|采购入库|10|50|测试供应商"),
                           QStringLiteral("RK2|测试乙|测试子仓|采购入库|4|40|测试供应商")}));
    // the return to the supplier shares the stock-out's number but not its kind
    EXPECT_EQ(rowsOf(w->AdsStockOut, {QStringLiteral("InoutId"), QStringLiteral("AccDeptid"), QStringLiteral("AccDeptName"),
                                      QStringLiteral("outAmt"), QStringLiteral("outCostAmt")}),
              (QStringList{QStringLiteral("29|902|测试部门|18|15"), QStringLiteral("32|||10|10")}));
    EXPECT_EQ(rowsOf(w->AdsStock, {QStringLiteral("Deptid"), QStringLiteral("Goodsid"), QStringLiteral("Qty"),
                                   QStringLiteral("Amount")}),
              (QStringList{QStringLiteral("901|T01|7|35"), QStringLiteral("901001|T02|3|30")}));
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("inQty")).displayLabel(), QStringLiteral("入库数量"));
    EXPECT_DOUBLE_EQ(w->DbgOut->footerValue(w->DbgOut->columnOfField(QStringLiteral("outCostAmt"))), 25);

    w->ckAmt->setChecked(true); // re-reads the issues alone
    EXPECT_EQ(column(w->AdsStockOut, QStringLiteral("InoutId")), QStringList{QStringLiteral("29")});
}

TEST_F(LedgerTest, ConditionsNarrowTheJournalAndTheBalances)
{
    w->Warehouse->edCode->setText(QStringLiteral("901"));
    w->readPage(0);
    EXPECT_EQ(receipts(), QStringList{QStringLiteral("RK1")});
    w->Warehouse->ckInclude->setChecked(true);
    w->readPage(0);
    EXPECT_EQ(receipts(), (QStringList{QStringLiteral("RK1"), QStringLiteral("RK2")}));
    w->Pages->setCurrentIndex(2); // the balances ignore "包含", and kinds and suppliers
    EXPECT_FALSE(w->cmbKind->isEnabled());
    EXPECT_EQ(column(w->AdsStock, QStringLiteral("Goodsid")), QStringList{QStringLiteral("T01")});
    w->Pages->setCurrentIndex(0);
    w->Warehouse->edCode->clear();

    // kinds listed as "number-name"; a category code matches anywhere in the goods' code
    ASSERT_GT(w->cmbKind->findText(QStringLiteral("29-领用出库")), 0);
    EXPECT_EQ(w->cmbKind->itemText(0), QString());
    w->cmbKind->setCurrentIndex(w->cmbKind->findText(QStringLiteral("32-退货出库")));
    w->readPage(1);
    EXPECT_EQ(column(w->AdsStockOut, QStringLiteral("pBillNo")), QStringList{QStringLiteral("CK1")});
    w->cmbKind->setCurrentIndex(0);
    w->Category->edCode->setText(QStringLiteral("0001"));
    w->readPage(0);
    EXPECT_EQ(receipts(), QStringList{QStringLiteral("RK1")});
    w->Category->edCode->clear();

    // goods picked one after another leave a leading comma
    w->Goods->edGoods->setText(QStringLiteral(",T02"));
    w->readPage(0);
    EXPECT_EQ(receipts(), QStringList{QStringLiteral("RK2")});
    w->Goods->edGoods->setText(QStringLiteral(",T02,T01,"));
    w->readPage(2);
    EXPECT_EQ(w->AdsStock->recordCount(), 2);

    // typed quotes stay values
    w->Goods->edGoods->clear();
    w->Warehouse->edCode->setText(QStringLiteral("9'01"));
    for (int page = 0; page < 3; ++page)
        w->readPage(page);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->AdsQueryData->recordCount() + w->AdsStock->recordCount(), 0);
}

// Price changes move value without quantity: their rows show the value they moved, so the
// pages add up to what the stock gained and lost, and a double-click on one opens no document
// (none stands behind it) but says so.
TEST_F(LedgerTest, ValueChangesShowTheirValueAndOpenNoDocument)
{
    execAll({QStringLiteral("insert into GoodsStock(stkno,FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values(9901,'2024-03-05','901','T01','个',7,5,35)"),
             QStringLiteral("insert into GoodsStock(stkno,FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values(9902,'2024-03-05','901001','T02','个',3,10,30)"),
             QStringLiteral("exec Proc_ChangeStockPrice 9901,'6'"), QStringLiteral("exec Proc_ChangeStockPrice 9902,'9'")});
    w->readPage(0);
    w->readPage(1);
    // As painted: quantity 0, the value moved as the amount, and in the footers.
    const auto shown = [](plat::DataGrid *g, const QStringList &fields) {
        QStringList rows;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList cells;
            for (const QString &f : fields)
                cells << g->dataModel()->cellText(r, g->columnOfField(f));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    EXPECT_EQ(shown(w->DbgIn, {QStringLiteral("pBillNo"), QStringLiteral("inQty"), QStringLiteral("inAmt")}).last(),
              QStringLiteral("调价9901|0.00|7.00"));
    EXPECT_DOUBLE_EQ(w->DbgIn->footerValue(w->DbgIn->columnOfField(QStringLiteral("inAmt"))), 97);
    const QStringList issues = shown(w->DbgOut, {QStringLiteral("pBillNo"), QStringLiteral("outQty"), QStringLiteral("outAmt"),
                                                 QStringLiteral("outCostAmt")});
    ASSERT_EQ(issues.size(), 3);
    EXPECT_EQ(issues.first(), QStringLiteral("调价9902|0.00|3.00|3.00"));
    EXPECT_DOUBLE_EQ(w->DbgOut->footerValue(w->DbgOut->columnOfField(QStringLiteral("outAmt"))), 31);

    // A double-click on the value row, as a user does it on the issues page.
    w->Pages->setCurrentIndex(1);
    QApplication::setActiveWindow(w);
    const QRect cell = w->DbgOut->visualRect(w->DbgOut->model()->index(0, w->DbgOut->columnOfField(QStringLiteral("pBillNo"))));
    QTest::mouseClick(w->DbgOut->viewport(), Qt::LeftButton, {}, cell.center());
    dialogs.expectMessage(QStringLiteral("[调价9902]是库存金额的调整,没有单据可以查看。"));
    QTest::mouseDClick(w->DbgOut->viewport(), Qt::LeftButton, {}, cell.center());
    flushEvents();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(shell->openedModules, QStringList{});
}

TEST(LedgerDrillDown, EachKindOpensItsDocumentWindow)
{
    using dravik::LedgerPage;
    const struct
    {
        LedgerPage page;
        int kind;
        const char *window;
    } cases[] = {
        {LedgerPage::Receipts, 4, "Pellure.bpl;TFmStockIn"},   {LedgerPage::Receipts, 2, "Pellure.bpl;TFmStockCheck"},
        {LedgerPage::Receipts, 6, "Quennel.bpl;TFmStockBack"}, {LedgerPage::Receipts, 8, ""},
        {LedgerPage::Issues, 21, "Pellure.bpl;TFmStockCheck"}, {LedgerPage::Issues, 23, ""},
        {LedgerPage::Issues, 32, "Pellure.bpl;TFmStockRtn"},   {LedgerPage::Issues, 29, "Pellure.bpl;TFmStockOut"},
        {LedgerPage::Receipts, 9, ""},                         {LedgerPage::Issues, 24, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dravik::documentWindow(c.page, c.kind), QString::fromLatin1(c.window)) << c.kind;
}

TEST(StockConditionText, GoodsNumbersAndKindEntries)
{
    EXPECT_EQ(dravik::goodsCodes(QStringLiteral(",000013,000011,")),
              (QStringList{QStringLiteral("000013"), QStringLiteral("000011")}));
    EXPECT_EQ(dravik::goodsCodes(QStringLiteral(" , ")), QStringList{});
    EXPECT_EQ(dravik::kindNumber(QStringLiteral("29-领用出库")), QStringLiteral("29"));
    EXPECT_EQ(dravik::kindNumber(QString()), QString());
}

} // namespace
