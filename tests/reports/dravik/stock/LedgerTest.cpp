// The goods movement ledger: receipts and issues of the journal under the conditions,
// the issue's document found by number and kind, the period balances, and where a row
// drills to.
#include "LedgerFixture.h"

#include "common/StockConditions.h"
#include "stock/LedgerQueries.h"
#include "stock/StatGoodsinoutDtl.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QApplication>
#include <QLibrary>
#include <QMap>
#include <QSet>
#include <QTest>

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

// A double-click on a journal row opens the window of the document that booked it, a window of
// the shipped menu's module list, showing that document; a row with no document behind it
// says so: a change of value, and a kind no document of the system books. Walked over every
// movement kind: the documents of every kind saved and audited on the server, a price change,
// and a row of each kind left over.
TEST_F(LedgerTest, EveryMovementKindDrillsToItsDocument)
{
    ASSERT_TRUE(moduleLoaded(STOCK_MODULE_FILE)); // the document windows
    shell->openWindows = true;
    execAll({
        QStringLiteral("delete from GoodsInout"),
        QStringLiteral("insert into StockIn(BillNo,FDate,Deptid,InoutId,ProvNo,bTrans) values('RKD1','2024-03-03 09:00','901',4,'PX1',0)"),
        QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('RKD1',1,'T01','个',10,5,50)"),
        QStringLiteral("Exec Proc_AuditInStockBill 'RKD1','admin'"),
        QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,inoutkind,AccDeptid,bTrans) values('CKD1','2024-03-04 09:00','901',29,'902',0)"),
        QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('CKD1',1,'T01','个',2,5,10)"),
        QStringLiteral("Exec Proc_AuditStockOutBill 'CKD1','admin'"),
        QStringLiteral("insert into StockReturn(BillNo,Fdate,Deptid,inoutkind,ProvNo,bTrans) values('THD1','2024-03-05 09:00','901',32,'PX1',0)"),
        QStringLiteral("insert into StockReturnDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('THD1',1,'T01','个',1,5,5)"),
        QStringLiteral("Exec Proc_AuditStockReturn 'THD1','admin'"),
        QStringLiteral("insert into StockBack(BillNo,Fdate,Deptid,inoutid,backdeptid,bTrans) values('TBD1','2024-03-06 09:00','901',8,'902',0)"),
        QStringLiteral("insert into StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TBD1',1,'T01','个',1,5,5)"),
        QStringLiteral("Exec Proc_AuditStockBack 'TBD1','admin'"),
    });
    // The count: one less on the stock-in's layer, and goods the warehouse did not hold.
    const QString layer = scalar(QStringLiteral("select min(stkno) from GoodsStock where Goodsid='T01' and Deptid='901'"));
    ASSERT_FALSE(layer.isEmpty());
    execAll({
        QStringLiteral("insert into StockCheck(BillNo,FDate,DeptId,bTrans) values('PDD1','2024-03-07 09:00','901',0)"),
        QStringLiteral("insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,stkno)"
                       " values('PDD1',1,'T01','个',7,5,35,6,5,-1,-5,%1)").arg(layer),
        QStringLiteral("insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,stkno)"
                       " values('PDD1',2,'T02','个',0,10,0,2,10,2,20,null)"),
        QStringLiteral("Exec Proc_AuditStockCheck 'PDD1','admin'"),
        QStringLiteral("exec Proc_ChangeStockPrice %1,'6'").arg(layer),
    });
    const QStringList documents{QStringLiteral("RKD1"), QStringLiteral("CKD1"), QStringLiteral("THD1"), QStringLiteral("TBD1"),
                                QStringLiteral("PDD1")};
    QStringList menuWindows; // the shipped menu's module list: "module;window"
    for (const QString &m : rows(QStringLiteral("select ModuleBpl, ModuleName from ModuleList")))
        menuWindows << m.toLower().replace(QLatin1Char('|'), QLatin1Char(';'));
    QMap<QString, QString> kindNames; // every movement kind
    for (const QString &k : rows(QStringLiteral("select Inoutid, Remark from Inoutkinds")))
        kindNames.insert(k.section(QLatin1Char('|'), 0, 0), k.section(QLatin1Char('|'), 1));

    // A row of each kind no document booked above, written as an older book holds it.
    QSet<QString> booked;
    for (const QString &k : rows(QStringLiteral("select distinct InoutId from GoodsInout")))
        booked.insert(k);
    QStringList leftOver;
    for (auto k = kindNames.cbegin(); k != kindNames.cend(); ++k)
        if (!booked.contains(k.key()))
            leftOver << LedgerFixture::journal(QStringLiteral("2024-03-20 09:00:00"), k.key().toInt(), QStringLiteral("T01"),
                                               QStringLiteral("901"), 1, 5, 5, 5, QStringLiteral("K") + k.key(), QString());
    execAll(leftOver);
    w->readPage(0);
    w->readPage(1);
    QApplication::setActiveWindow(w);

    QSet<QString> walked;
    for (int page = 0; page < 2; ++page) {
        plat::DataGrid *grid = page == 0 ? w->DbgIn : w->DbgOut;
        plat::ClientDataSet *ds = page == 0 ? w->AdsQueryData : w->AdsStockOut;
        w->Pages->setCurrentIndex(page);
        const int billColumn = grid->columnOfField(QStringLiteral("pBillNo"));
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString bill = grid->dataModel()->cellText(r, billColumn);
            ds->setRecNo(r + 1);
            const QString kind = ds->fieldByName(QStringLiteral("InoutId")).asString();
            SCOPED_TRACE(QString(bill + QLatin1Char(' ') + kind).toStdString());
            walked.insert(kind);
            const bool document = documents.contains(bill);
            if (!document)
                dialogs.expectMessage(dravik::isValueChange(kind.toInt())
                                          ? QStringLiteral("[%1]是库存金额的调整,没有单据可以查看。").arg(bill)
                                          : QStringLiteral("[%1]是%2,系统中没有这种单据可以查看。").arg(bill, kindNames.value(kind)));
            const int opened = int(shell->openedModules.size());
            const QModelIndex cell = grid->model()->index(r, billColumn);
            static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            flushEvents();
            EXPECT_TRUE(dialogs.done());
            if (!document) {
                EXPECT_EQ(shell->openedModules.size(), opened);
                continue;
            }
            ASSERT_EQ(shell->openedModules.size(), opened + 1);
            EXPECT_TRUE(menuWindows.contains(shell->openedModules.last().toLower())) << shell->openedModules.last().toStdString();
            ASSERT_FALSE(shell->opened.isEmpty());
            plat::Form *window = shell->opened.last();
            ASSERT_TRUE(window && window->isVisible());
            auto *master = window->findChild<plat::ClientDataSet *>(QStringLiteral("AdsMaster"));
            ASSERT_NE(master, nullptr);
            EXPECT_EQ(master->fieldByName(QStringLiteral("BillNo")).asString(), bill) << "the document it shows";
            window->close();
            flushEvents();
        }
    }
    EXPECT_EQ(walked, QSet<QString>(kindNames.keyBegin(), kindNames.keyEnd())) << "every movement kind";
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
