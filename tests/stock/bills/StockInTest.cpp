// The stock-in window against the stand-in server: a receipt typed by hand and saved with
// its totals in one step, the goods resolution with its proposed price and the paused and
// unknown goods, the negative-quantity refusals, the audit's effect on the purchase order
// and the import of chosen order lines.
#include "StockFixture.h"

#include "bills/Purchase.h"
#include "bills/StockIn.h"
#include "bills/StockReturns.h"
#include "goods/InputGoods.h"

#include "GridReading.h"
#include "PaintCheck.h"

#include "Abort.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

class StockInTest : public StockFixture
{
protected:
    TFmStockIn *openWindow()
    {
        auto *w = open<TFmStockIn>(u"TFmStockIn"_s);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // A receipt of the given quantity of TG01 at 12.5 into warehouse 002, from order TCG1.
    void receipt(const QString &billNo, double qty, const QString &order = u"TCG1"_s)
    {
        execAll({QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans,GoodsQty,GoodsAmt,pBillNo,Creater) "
                                "values('%1','%2 08:00',4,'002','P001',0,%3,%4,'%5','admin')")
                     .arg(billNo, today())
                     .arg(qty)
                     .arg(qty * 12.5)
                     .arg(order),
                 QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('%1',1,'TG01','个',%2,12.5,%3)")
                     .arg(billNo)
                     .arg(qty)
                     .arg(qty * 12.5)});
    }
    void order(const QString &no = u"TCG1"_s)
    {
        execAll({QStringLiteral("insert into Purchase(BillNo,ProvNo,Fdate,Deptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,CreateTime) "
                                "values('%1','P001','2026-01-01','002',1,0,10,125,0,0,'2026-01-01')").arg(no),
                 QStringLiteral("insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('%1',1,'TG01','个',4,12.5,50)").arg(no),
                 QStringLiteral("insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('%1',2,'TG01','个',3,12.5,37.5)").arg(no),
                 QStringLiteral("insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('%1',3,'TG01','个',3,12,36)").arg(no)});
    }
    void audit(TFmStockIn *w, const QString &billNo)
    {
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(billNo)));
        dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
        w->ActAudit->execute();
    }
};

// Each set call on a master or detail field is followed by a check of what the window resolved. A
// typed value can therefore be checked as it lands, and each refusal is checked for what it leaves
// behind.
TEST_F(StockInTest, NewReceiptResolvesTypedCodesAndSavesHeaderWithLineTotals)
{
    TFmStockIn *w = openWindow();
    // The new document gets a bill number prefixed RK and InoutId 4. The assertions below read
    // both before anything is typed.
    ASSERT_TRUE(w->ActNew->execute());
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    EXPECT_TRUE(billNo.startsWith(u"RK"_s)) << billNo.toStdString();
    EXPECT_EQ(w->AdsMaster->fieldByName(u"InoutId"_s).asInteger(), 4);
    // A typed prefix gives the first matching warehouse; an unknown supplier is refused.
    set(w->AdsMaster, u"Deptid"_s, u"T"_s);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"Deptid"_s).asString(), u"T9"_s);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"DeptName"_s).asString(), u"测试仓"_s);
    // A dialog expectation must be queued before the action that raises the message. The fixture
    // answers the messages in the order they were queued.
    dialogs.expectMessage(u"供应商[ZZ'9]不存在,请重新输入或选择!"_s);
    // The refusal aborts the edit, so guarded catches the abort. The quote inside the code must
    // reach the lookup and the message unchanged, and the field is left empty afterwards.
    plat::guarded([&] { set(w->AdsMaster, u"ProvNo"_s, u"ZZ'9"_s); });
    EXPECT_TRUE(w->AdsMaster->fieldByName(u"ProvNo"_s).asString().isEmpty());
    set(w->AdsMaster, u"ProvNo"_s, u"P00"_s);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"ProvNo"_s).asString(), u"P001"_s);

    // The detail rows only exist after ActInsertSub, so each line is opened before its goods are
    // typed.
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"测试滤"_s); // a part of the name finds the one item
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), u"TG01"_s);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"GoodsName"_s).asString(), u"测试滤芯"_s);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Unit"_s).asString(), u"个"_s);
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Price"_s).asFloat(), 12.5); // the highest purchase price
    set(w->AdsDetail, u"Qty"_s, 2.999);
    set(w->AdsDetail, u"Price"_s, 1.23456);
    // The 3.69 holds only if the price enters the amount at two places, as 1.23. Then 2.999 × 1.23
    // = 3.689, which rounds to 3.69. The full 1.23456 would give 3.70. The quantity itself keeps
    // its three decimals, as the next check shows.
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Amount"_s).asFloat(), 3.69);
    dialogs.expectMessage(u"数量不能小于零!!!!!"_s);
    plat::guarded([&] { set(w->AdsDetail, u"Qty"_s, -1.0); }); // refused as the grid's edit is
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Qty"_s).asFloat(), 2.999) << "the refused value is not stored";

    ASSERT_TRUE(w->ActInsertSub->execute());
    // ItemNo follows the line count: the second inserted line is numbered 2.
    EXPECT_EQ(w->AdsDetail->fieldByName(u"ItemNo"_s).asInteger(), 2);
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 4.0);
    // The header totals come from the lines at save. GoodsQty is 2.999 + 4 = 6.999, read back as
    // 7. GoodsAmt is 3.69 + 4 × 12.5 = 53.69. Deptid and ProvNo hold the resolved codes, not the
    // typed prefixes.
    ASSERT_TRUE(w->ActSave->execute());
    EXPECT_EQ(rows(QStringLiteral("select Deptid,ProvNo,GoodsQty,GoodsAmt,InoutId from StockIn where BillNo='%1'").arg(billNo)),
              QStringList{u"T9|P001|7|53.69|4"_s});
    EXPECT_EQ(rows(QStringLiteral("select ItemNo,Goodsid,Amount from StockInDtl where BillNo='%1' order by ItemNo").arg(billNo)),
              (QStringList{u"1|TG01|3.69"_s, u"2|TG01|50"_s}));
}

// N新增 then C取消 (是): the document shown again is painted whole, its lines and their
// footer, as after any move to it.
TEST_F(StockInTest, CancellingANewDocumentShowsTheDocumentBeforeItWhole)
{
    // The test seeds an unaudited receipt and a transfer out, both in T9. Each has two lines of 3
    // and 1, so both footers read 4.00.
    execAll({QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt,Creater) "
                            "values('TCN1','%1 08:00',4,'T9',0,4,50,'admin')").arg(today()),
             u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCN1',1,'TG01','个',3,12.5,37.5)"_s,
             u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCN1',2,'TG02','条',1,12.5,12.5)"_s,
             QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,bTrans,GoodsQty,GoodsAmt,pcarid,Creater) "
                            "values('TCN2','%1 08:00','T9','002',29,0,4,40,0,'admin')").arg(today()),
             u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCN2',1,'TG01','个',3,10,30)"_s,
             u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCN2',2,'TG02','条',1,10,10)"_s});
    // Both windows are driven through the common TFmStockBill interface, so the same steps and
    // expectations apply to each.
    for (const auto &[window, billNo] : {std::pair{"TFmStockIn", "TCN1"}, std::pair{"TFmStockOut", "TCN2"}}) {
        SCOPED_TRACE(window);
        auto *w = open<TFmStockBill>(QString::fromLatin1(window));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(QString::fromLatin1(billNo))));
        plat::DataGrid *g = w->DbgDetail;
        // The lambda paints the window before reading, so the grid text and footer reflect what is
        // on screen rather than only the dataset.
        const auto painted = [&] {
            paintChecked(w);
            // The lines' goods, and the quantity footer.
            return QString(testsupport::shownColumn(g, u"Goodsid"_s).join(u',') + u" / "_s + g->footerText(g->columnOfField(u"Qty"_s)))
                .toStdString();
        };
        const std::string before = painted();
        EXPECT_EQ(before, "TG01,TG02 / 4.00");
        ASSERT_TRUE(w->ActNew->execute());
        EXPECT_EQ(painted(), " / 0.00") << "a new document starts without lines";
        // Answering Yes discards the new document; the window must then return to the one shown
        // before ActNew.
        dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
        w->ActCancel->execute();
        EXPECT_EQ(w->AdsMaster->fieldByName(u"BillNo"_s).asString(), QString::fromLatin1(billNo));
        EXPECT_EQ(painted(), before);
        // The audit action must be re-enabled for the restored document, not left in the state of
        // the discarded new one.
        EXPECT_TRUE(w->ActAudit->isEnabled()) << "the unaudited document shown may be audited";
    }
}

// A new document whose save was refused stays on screen as typed; C取消 (是) then shows the
// document before it whole: its header and its lines as painted before 新增.
TEST_F(StockInTest, CancellingARefusedNewDocumentShowsTheDocumentBeforeItWhole)
{
    // One document per window kind is seeded, all in T9 with lines of 3 and 1. The header of each
    // must repaint after the cancel as it looked before.
    execAll({QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt,Creater) "
                            "values('TRF1','%1 08:00',4,'T9',0,4,50,'admin')").arg(today()),
             u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRF1',1,'TG01','个',3,12.5,37.5)"_s,
             u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRF1',2,'TG02','条',1,12.5,12.5)"_s,
             QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,bTrans,GoodsQty,GoodsAmt,pcarid,Creater) "
                            "values('TRF2','%1 08:00','T9','001',29,0,4,40,0,'admin')").arg(today()),
             u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRF2',1,'TG01','个',3,10,30)"_s,
             u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRF2',2,'TG02','条',1,10,10)"_s,
             QStringLiteral("insert into StockBack(BillNo,Fdate,Deptid,backdeptid,bTrans,GoodsQty,GoodsAmt,Creater) "
                            "values('TRF3','%1 08:00','T9','001',0,4,40,'admin')").arg(today()),
             u"insert into StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRF3',1,'TG01','个',3,10,30)"_s,
             u"insert into StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRF3',2,'TG02','条',1,10,10)"_s,
             QStringLiteral("insert into Purchase(BillNo,ProvNo,Fdate,Deptid,reqDeptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,CreateTime) "
                            "values('TRF4','P001','%1','T9','001',0,0,4,40,0,0,'%1')").arg(today()),
             u"insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('TRF4',1,'TG01','个',3,10,30)"_s,
             u"insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('TRF4',2,'TG02','条',1,10,10)"_s});
    // The purchase window paints quantities without decimals. The stock windows paint them with
    // two, hence the separate strings per window.
    const struct
    {
        const char *window, *billNo;
        const char *lines, *refusedLines; // quantities and their footer as the document paints them
    } documents[] = {{"TFmStockIn", "TRF1", "3.00,1.00 / 4.00", "2.00 / 2.00"},
                     {"TFmStockOut", "TRF2", "3.00,1.00 / 4.00", "2.00 / 2.00"},
                     {"TFmStockBack", "TRF3", "3.00,1.00 / 4.00", "2.00 / 2.00"},
                     {"TFmPurchase", "TRF4", "3,1 / 4", "2 / 2"}};
    for (const auto &[window, billNo, lines, refusedLines] : documents) {
        SCOPED_TRACE(window);
        auto *w = open<TFmStockBill>(QString::fromLatin1(window));
        ASSERT_NE(w, nullptr);
        // Activating the window makes the keyboard focus and the key clicks below land in it.
        QApplication::setActiveWindow(w->window());
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(QString::fromLatin1(billNo))));
        plat::DataGrid *g = w->DbgDetail;
        // The lambda reads the text in a master editor box, not the dataset field, so the check
        // covers what the user sees.
        const auto box = [w](const char *field) { return qobject_cast<QLineEdit *>(w->masterEditor(QLatin1String(field)))->text(); };
        const auto painted = [&] {
            paintChecked(w);
            return QString(box("BillNo") + u' ' + box("Deptid") + u' ' + box("DeptName") + u" / "_s
                           + testsupport::shownColumn(g, u"Goodsid"_s).join(u',') + u" / "_s
                           + testsupport::shownColumn(g, u"Qty"_s).join(u',') + u" / "_s + g->footerText(g->columnOfField(u"Qty"_s)))
                .toStdString();
        };
        const std::string before = painted();
        EXPECT_EQ(before, billNo + std::string(" T9 测试仓 / TG01,TG02 / ") + lines);
        // Clicking the toolbar button goes through the widget path a user takes, rather than
        // calling the action directly.
        const auto click = [w](QAction *a) { QTest::mouseClick(w->MdToolBar->widgetForAction(a), Qt::LeftButton); };
        click(w->ActNew);
        auto *warehouse = qobject_cast<QLineEdit *>(w->masterEditor(u"Deptid"_s));
        warehouse->setFocus();
        // The typed code is committed by Tab, which is what triggers the warehouse lookup that
        // fills DeptName.
        QTest::keyClicks(warehouse, u"T9"_s);
        QTest::keyClick(warehouse, Qt::Key_Tab);
        click(w->ActInsertSub);
        enterCell(g, 0, g->columnOfField(u"Qty"_s), u"2"_s); // a line without goods
        // The new bill number is read before the save so the refused document and its absence from
        // the table can be checked afterwards.
        const QString newBill = box("BillNo");
        dialogs.expectMessage(u"第1项没有物品,不能保存!"_s);
        click(w->ActSave);
        flushEvents();
        // done() confirms that the refusal message was raised and consumed, and that no other
        // dialog was pending.
        EXPECT_TRUE(dialogs.done());
        // The goods column is empty, hence the double space. Only the typed quantity 2 remains, in
        // its own footer.
        EXPECT_EQ(painted(), QString(newBill + u" T9 测试仓 /  / "_s).toStdString() + refusedLines) << "the refused document stays as typed";
        dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
        click(w->ActCancel);
        flushEvents();
        EXPECT_EQ(painted(), before);
        // The table name comes from the window name minus its first three characters. For example,
        // TFmStockBack gives StockBack and TFmPurchase gives Purchase.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where BillNo='%2'").arg(QString::fromLatin1(window).mid(3), newBill)),
                  u"0"_s);
    }
}

TEST_F(StockInTest, PausedAndUnknownGoodsLeaveTheLineUnfilled)
{
    TFmStockIn *w = openWindow();
    ASSERT_TRUE(w->ActNew->execute());
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    // The goods TG02 is refused with a pause message, and the line's goods fields stay unfilled.
    dialogs.expectMessage(u"物品暂停采购!"_s);
    set(w->AdsDetail, u"Goodsid"_s, u"TG02"_s);
    EXPECT_TRUE(w->AdsDetail->fieldByName(u"GoodsName"_s).asString().isEmpty());
    // Unknown: No refuses the code (the line keeps what it held); Yes and a cancelled entry keep
    // the typed text.
    dialogs.expectMessage(u"没有找到[XQ77]资料,是否输入该物品资料"_s, plat::IdNo);
    // Answering No throws plat::Abort from the edit. The goods code keeps the previous TG02.
    EXPECT_THROW(set(w->AdsDetail, u"Goodsid"_s, u"XQ77"_s), plat::Abort);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), u"TG02"_s);
    dialogs.expectMessage(u"没有找到[XQ77]资料"_s, plat::IdYes);
    // Answering Yes opens the goods entry dialog. Cancelling it leaves the typed XQ77 in place
    // without filling the name.
    dialogs.expectDialog(u"TFmInputGoods"_s, [](QWidget *) { return int(plat::mrCancel); });
    set(w->AdsDetail, u"Goodsid"_s, u"XQ77"_s);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), u"XQ77"_s);
}

TEST_F(StockInTest, QuickEntryFillsTheLineWithTheNewItemAsIfPicked)
{
    // Earlier leftovers are removed so that the lookup by name afterwards finds only the goods
    // created in this run.
    exec(u"delete from Goods where cName='测试快录件'"_s);
    TFmStockIn *w = openWindow();
    ASSERT_TRUE(w->ActNew->execute());
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    dialogs.expectMessage(u"没有找到[测试快录件]资料,是否输入该物品资料"_s, plat::IdYes);
    // The handler fills the entry dialog and presses OK, returning its modal result. A dialog of
    // another class is cancelled instead.
    dialogs.expectDialog(u"TFmInputGoods"_s, [](QWidget *dlg) {
        auto *d = qobject_cast<TFmInputGoods *>(dlg);
        if (!d)
            return int(plat::mrCancel);
        d->EdName->setText(u"测试快录件"_s);
        d->CbUnit->setCurrentText(u"片"_s);
        d->EdKind->setText(u"001001"_s);
        d->BtnOk->click();
        return d->modalResult();
    });
    set(w->AdsDetail, u"Goodsid"_s, u"测试快录件"_s);
    // The server assigns the new goods code. The line must carry that code, not the name typed
    // into it.
    const QString code = scalar(u"select Goodsid from Goods where cName='测试快录件'"_s);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), code);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"GoodsName"_s).asString(), u"测试快录件"_s);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Unit"_s).asString(), u"片"_s);
    exec(u"delete from Goods where cName='测试快录件'"_s);
}

TEST_F(StockInTest, SaveRefusesNegativeLinesAndWarehousesTheUserMayNotUse)
{
    TFmStockIn *w = openWindow();
    ASSERT_TRUE(w->ActNew->execute());
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    // The field is written directly rather than through set, so 003 stays as typed and the save's
    // own warehouse check is what meets it.
    w->AdsMaster->fieldByName(u"Deptid"_s).setAsString(u"003"_s); // typed: a department, not a warehouse
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 1.0);
    dialogs.expectMessage(u"[003]不是仓库"_s);
    w->ActSave->execute();
    // The refused save writes nothing, so the header count for the proposed bill number stays 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo='%1'").arg(billNo)), u"0"_s);

    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    // With bCkAcc false, the save checks the warehouse against ckAcclst, a semicolon-separated
    // list. T9 is missing from this first list.
    shell->logon.bCkAcc = false;
    shell->logon.ckAcclst = u"002;002001"_s;
    dialogs.expectMessage(u"请确定您对[T9-仓库]有访问权限!"_s);
    w->ActSave->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo='%1'").arg(billNo)), u"0"_s);

    // Adding T9 to the list lets the same document save. Its GoodsQty is the single line of 1.
    shell->logon.ckAcclst = u"002;T9"_s;
    ASSERT_TRUE(w->ActSave->execute());
    EXPECT_EQ(scalar(QStringLiteral("select GoodsQty from StockIn where BillNo='%1'").arg(billNo)), u"1"_s);
}

TEST_F(StockInTest, AuditMovesTheImportedOrder)
{
    // Each case is one receipt of its own order, audited once. The case records which question is
    // asked and the order state that results.
    struct Case
    {
        double qty;
        int answer;        // to the completion question; 0: none asked
        const char *order; // iState|PurQty after the audit (before: 0|5)
        bool audited;
    };
    const Case cases[] = {
        {10, plat::IdYes, "1|10", true},
        {10, plat::IdNo, "0|10", true}, // arrived all the same, only not marked complete
        {4, 0, "2|4", true},
        {0, 0, "0|0", true},
        {-2, 0, "0|5", false}, // the audit procedure refuses: the order stays as it was
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qty);
        // An order of its own per case: the receipts of an order add up.
        const QString ord = u"TCGA%1"_s.arg(++n);
        order(ord);
        // The seeded PurQty of 5 is overwritten by each successful audit. The expected values 10,
        // 10, 4 and 0 equal the receipt quantity, not 5 plus it. Only the refused audit leaves 5
        // behind.
        exec(QStringLiteral("update Purchase set PurQty=5 where BillNo='%1'").arg(ord));
        const QString bill = u"TRK%1"_s.arg(n);
        receipt(bill, c.qty, ord);
        TFmStockIn *w = openWindow();
        // FPurQty is the ordered total the window compares against. A receipt of 10 reaches 10 and
        // raises the completion question, while a receipt of 4 stays below and gets iState 2
        // without asking.
        w->FPurQty = 10; // the order was imported in this window
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(bill)));
        dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
        // The completion question is queued only for cases that expect it. An unexpected extra
        // message would break the order of the queued answers.
        if (c.answer)
            dialogs.expectMessage(QStringLiteral("入库数量大于等于采购数量,是否标志采购单[%1]为完成状态?").arg(ord), c.answer);
        dialogs.expectMessage(c.audited ? u"审核成功!"_s : u"审核出错!"_s);
        w->ActAudit->execute();
        EXPECT_EQ(rows(QStringLiteral("select iState,PurQty from Purchase where BillNo='%1'").arg(ord)), QStringList{QString::fromLatin1(c.order)});
        // bTrans is read back as the text True or False. The refused audit of −2 leaves the
        // receipt unaudited.
        EXPECT_EQ(scalar(QStringLiteral("select bTrans from StockIn where BillNo='%1'").arg(bill)), c.audited ? u"True"_s : u"False"_s);
        EXPECT_EQ(w->AdsMaster->fieldByName(u"bTrans"_s).asBoolean(), c.audited) << "the window shows the server's state";
    }
}

// An open purchase-order window shows what a receipt audited in another window did to the
// order as soon as it is brought to the front, on the order it showed and on F首条.
TEST_F(StockInTest, AnOpenOrderWindowShowsArrivalsWhenBroughtToTheFront)
{
    // The order has 10 ordered and nothing arrived. Receipt TRK1 of 4 is saved but unaudited.
    order();
    receipt(u"TRK1"_s, 4);
    auto *orders = open<TFmPurchase>(u"TFmPurchase"_s);
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(orders->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TCG1"_s)));
    auto *arrived = qobject_cast<QLineEdit *>(orders->masterEditor(u"PurQty"_s));
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->text(), u"0"_s);
    EXPECT_TRUE(orders->LblState->text().contains(u"(采购)"_s)) << orders->LblState->text().toStdString();

    TFmStockIn *receipts = openWindow();
    ASSERT_TRUE(receipts->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TRK1"_s)));
    dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
    dialogs.expectMessage(u"审核成功!"_s);
    receipts->ActAudit->execute();
    ASSERT_TRUE(dialogs.done());

    // Activating the order window refreshes it from the server. The 4 arrived through the other
    // window appears without any navigation.
    QApplication::setActiveWindow(orders);
    flushEvents();
    EXPECT_EQ(orders->AdsMaster->fieldByName(u"BillNo"_s).asString(), u"TCG1"_s) << "the same order stays current";
    EXPECT_EQ(arrived->text(), u"4"_s);
    // With 4 of 10 arrived, the state label changes from the ordered state to the incomplete one.
    EXPECT_TRUE(orders->LblState->text().contains(u"(未完成)"_s)) << orders->LblState->text().toStdString();
    // Moving to the first document and back reloads the order. The refreshed PurQty must survive
    // that reload too.
    orders->OnMoveButton(0); // F首条, then back to the order
    ASSERT_TRUE(orders->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TCG1"_s)));
    EXPECT_EQ(arrived->text(), u"4"_s);
    // The fixture collects errors raised during the test. None may occur along the refresh path.
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(StockInTest, ReceiptsOfAnOrderAddUpAndOnlyEveryLineArrivedCompletesIt)
{
    // TCG2 orders 20 of TG01 and 4 of TG03, 24 in all. The amounts are 250 + 120 = 370.
    execAll({u"insert into Goods(Goodsid,GoodsKind,CName,Unit,bUse,bPasuePur) values('TG03','001001','测试油封','条',1,0)"_s,
             u"insert into Purchase(BillNo,ProvNo,Fdate,Deptid,bTrans,iState,GoodsQty,GoodsAmt,PurQty,purAmt,CreateTime) "
             "values('TCG2','P001','2026-01-01','002',1,0,24,370,0,0,'2026-01-01')"_s,
             u"insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('TCG2',1,'TG01','个',20,12.5,250)"_s,
             u"insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('TCG2',2,'TG03','条',4,30,120)"_s});
    // The lambda seeds and audits one single-line receipt of TCG2, priced at 1, then checks
    // iState|PurQty on the order.
    const auto receive = [&](const QString &bill, const QString &goods, const QString &unit, double qty, int answer, const char *order) {
        SCOPED_TRACE(bill.toStdString());
        execAll({QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans,GoodsQty,GoodsAmt,pBillNo,Creater) "
                                "values('%1','%2 08:00',4,'002','P001',0,%3,%3,'TCG2','admin')")
                     .arg(bill, today())
                     .arg(qty),
                 QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('%1',1,'%2','%3',%4,1,%4)")
                     .arg(bill, goods, unit)
                     .arg(qty)});
        TFmStockIn *w = openWindow();
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(bill)));
        dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
        // Only a receipt that leaves every order line arrived raises the completion question.
        if (answer)
            dialogs.expectMessage(u"是否标志采购单[TCG2]为完成状态?"_s, answer);
        dialogs.expectMessage(u"审核成功!"_s);
        w->ActAudit->execute();
        EXPECT_EQ(rows(u"select iState,PurQty from Purchase where BillNo='TCG2'"_s), QStringList{QString::fromLatin1(order)});
    };
    // A receipt of the order saved but not audited has not arrived.
    execAll({QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans,GoodsQty,GoodsAmt,pBillNo,Creater) "
                            "values('TRKX','%1 07:00',4,'002','P001',0,5,5,'TCG2','admin')").arg(today()),
             u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TRKX',1,'TG01','个',5,1,5)"_s});
    // 8 of 20 arrived: iState 2 and PurQty 8, with no question.
    receive(u"TRKA"_s, u"TG01"_s, u"个"_s, 8, 0, "2|8");
    // An import proposes what is still missing of each line.
    const auto proposed = [&](const char *goods, const char *qty) {
        TFmStockIn *w = openWindow();
        ASSERT_TRUE(w->ActNew->execute());
        plat::ClientDataSet lines;
        ASSERT_TRUE(calls->getData(u"select d.BillNO,d.ItemNo,d.Goodsid,g.cName GoodsName,g.Specs,g.pdcaddr,d.unit,d.Qty,d.Price,d.Amount,"
                                   "d.Remark from PurchaseDtl d left join Goods g on d.Goodsid=g.Goodsid where d.BillNO='TCG2' "
                                   "order by d.ItemNo"_s,
                                   lines));
        w->ImportPurchase(u"TCG2"_s, u"002"_s, u"仓库"_s, u"P001"_s, u"示范机械配件公司"_s, true, lines, {}, 24);
        EXPECT_EQ(column(w->AdsDetail, u"Goodsid"_s).join(u','), QLatin1String(goods));
        EXPECT_EQ(column(w->AdsDetail, u"Qty"_s).join(u','), QLatin1String(qty));
        dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
        w->ActCancel->execute();
    };
    // TG01 is proposed with 20 − 8 = 12 and TG03 with the full 4. TRKX's 5 is ignored.
    proposed("TG01,TG03", "12,4");
    // 8 then 12 of 20: the goods line has arrived, the belts not yet: no question.
    receive(u"TRKB"_s, u"TG01"_s, u"个"_s, 12, 0, "2|20");
    // With 20 + 4 = 24 every line has arrived, so the question is asked. Yes marks the order
    // complete with iState 1.
    receive(u"TRKC"_s, u"TG03"_s, u"条"_s, 4, plat::IdYes, "1|24");
    // Unaudited again, a receipt has not arrived: the order's header and its import agree.
    TFmStockIn *w = openWindow();
    ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TRKB"_s)));
    dialogs.expectMessage(u"反审核成功!"_s);
    // Unauditing TRKB removes its 12. PurQty becomes 8 + 4 = 12 and iState returns to 2.
    w->ActUnAudit->execute();
    EXPECT_EQ(rows(u"select iState,PurQty from Purchase where BillNo='TCG2'"_s), QStringList{u"2|12"_s});
    // TG03 has fully arrived and is no longer proposed. Only TG01's missing 12 is offered.
    proposed("TG01", "12");
    // A cancelled order stays cancelled when a receipt of it is unaudited or audited again.
    exec(u"update Purchase set iState=3 where BillNo='TCG2'"_s);
    w = openWindow();
    ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TRKA"_s)));
    dialogs.expectMessage(u"反审核成功!"_s);
    w->ActUnAudit->execute();
    // Unauditing TRKA leaves only TRKC's 4 arrived, and iState stays 3.
    EXPECT_EQ(rows(u"select iState,PurQty from Purchase where BillNo='TCG2'"_s), QStringList{u"3|4"_s});
    dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
    dialogs.expectMessage(u"审核成功!"_s);
    // Re-auditing brings PurQty back to 8 + 4 = 12. No completion question is raised while the
    // order stays at 3.
    w->ActAudit->execute();
    EXPECT_EQ(rows(u"select iState,PurQty from Purchase where BillNo='TCG2'"_s), QStringList{u"3|12"_s});
}

// The amount a buyer types on an order line is the order's figure: 3 at 3.33 typed 10.00 keeps
// 10.00 when the line is posted by 增行 and when the order is saved (its price follows the
// amount), and the receipts imported from the order show 10.00 between them and book it, into
// the journal and the layers. Received in parts (the clerk types the part, the next import
// proposes the rest), the part that completes a line takes what is left of that line's amount,
// also where the same goods stands on several lines of the order.
TEST_F(StockInTest, AnAmountTypedOnAnOrderLineIsTheAmountItsReceiptsBook)
{
    const struct
    {
        const char *name;
        QStringList order;          // the order's lines as typed: Qty|Price|Amount, all of TG01
        QList<QStringList> parts;   // per receipt, the quantity typed on each line ("" or none: as proposed)
        QStringList received;       // every receipt's lines as stored, in turn: Qty|Price|Amount
        QStringList layers;         // Qty|Price after the last receipt
    } cases[] = {
        {"3 at 3.33 typed 10.00, received whole", {u"3|3.33|10"_s}, {{}}, {u"3|3.33|10"_s}, {u"2|3.3333"_s, u"1|3.3334"_s}},
        {"3 at 3.33 typed 10.00, received 2 then 1", {u"3|3.33|10"_s}, {{u"2"_s}, {}}, {u"2|3.33|6.66"_s, u"1|3.33|3.34"_s},
         {u"2|3.33"_s, u"1|3.34"_s}},
        {"7 at 1.23 typed 8.64, received 3 then 4", {u"7|1.23|8.64"_s}, {{u"3"_s}, {}}, {u"3|1.23|3.69"_s, u"4|1.23|4.95"_s},
         {u"3|1.23"_s, u"4|1.2375"_s}},
        // Each receipt line receives its own order line: the second receipt completes the first
        // two lines with what is left of their amounts (30.00 - 10.00, 8.64 - 3.69).
        {"the same goods on three lines, the first two received in part",
         {u"3|10|30"_s, u"7|1.23|8.64"_s, u"2|2.5|5"_s},
         {{u"1"_s, u"3"_s}, {}},
         {u"1|10|10"_s, u"3|1.23|3.69"_s, u"2|2.5|5"_s, u"2|10|20"_s, u"4|1.23|4.95"_s},
         {u"1|10"_s, u"3|1.23"_s, u"2|2.5"_s, u"2|10"_s, u"4|1.2375"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The T9 stock layers of TG01 are cleared per case, so the layer check sees only this
        // case's receipts.
        exec(u"delete from GoodsStock where Deptid='T9' and Goodsid='TG01'"_s);
        auto *orders = open<TFmPurchase>(u"TFmPurchase"_s);
        ASSERT_TRUE(orders && orders->ActNew->execute());
        QApplication::setActiveWindow(orders->window());
        const QString orderNo = orders->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(orders->AdsMaster, u"Deptid"_s, u"T9"_s);
        set(orders->AdsMaster, u"ProvNo"_s, u"P001"_s);
        ASSERT_TRUE(orders->ActInsertSub->execute());
        plat::DataGrid *g = orders->DbgDetail;
        // The lambda reads Qty|Price|Amount as the grid paints it, for comparison with the typed
        // strings.
        const auto shown = [&](int row) -> QString {
            return QStringList{g->dataModel()->cellText(row, g->columnOfField(u"Qty"_s)),
                               g->dataModel()->cellText(row, g->columnOfField(u"Price"_s)),
                               g->dataModel()->cellText(row, g->columnOfField(u"Amount"_s))}
                .join(u'|');
        };
        // The ordered totals feed the import's total quantity and the expected journal amount. For
        // the three-line case they are 12 and 30 + 8.64 + 5 = 43.64.
        double orderedQty = 0, orderedAmount = 0;
        for (int row = 0; row < c.order.size(); ++row) {
            const QStringList typed = c.order[row].split(u'|');
            orderedQty += typed[0].toDouble();
            orderedAmount += typed[2].toDouble();
            enterCell(g, row, g->columnOfField(u"Goodsid"_s), u"TG01"_s);
            enterCell(g, row, g->columnOfField(u"Qty"_s), typed[0]);
            enterCell(g, row, g->columnOfField(u"Price"_s), typed[1]);
            enterCell(g, row, g->columnOfField(u"Amount"_s), typed[2]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier); // 增行 posts the line
            flushEvents();
            ASSERT_EQ(g->dataModel()->rowCount(), row + 2);
            EXPECT_EQ(shown(row), c.order[row]);
        }
        // Alt+M deletes the trailing blank line before Alt+S saves. Left in place, it would be
        // saved as an empty line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier); // the blank line goes
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        flushEvents();
        // The window returns to browse state only if the save succeeded.
        ASSERT_EQ(orders->FBillState, EmBrowse);
        for (int row = 0; row < c.order.size(); ++row)
            EXPECT_EQ(shown(row), c.order[row]);
        EXPECT_EQ(rows(QStringLiteral("select Qty,Price,Amount from PurchaseDtl where BillNO='%1' order by ItemNo").arg(orderNo)), c.order);

        QStringList received;
        // Each part is a separate receipt that imports the order again. The second part therefore
        // sees only what the first left missing.
        for (int part = 0; part < c.parts.size(); ++part) {
            TFmStockIn *w = openWindow();
            ASSERT_TRUE(w->ActNew->execute());
            plat::ClientDataSet lines;
            ASSERT_TRUE(calls->getData(QStringLiteral("select d.BillNO,d.ItemNo,d.Goodsid,g.cName GoodsName,g.Specs,g.pdcaddr,d.unit,d.Qty,"
                                                      "d.Price,d.Amount,d.Remark from PurchaseDtl d left join Goods g on d.Goodsid=g.Goodsid "
                                                      "where d.BillNO='%1' order by d.ItemNo").arg(orderNo),
                                       lines));
            w->ImportPurchase(orderNo, u"T9"_s, u"测试仓"_s, u"P001"_s, u"示范机械配件公司"_s, true, lines, {}, orderedQty);
            // An empty entry keeps the proposed quantity. A typed one replaces it; for example, 2
            // of 3 leaves 1 for the next import.
            for (int row = 0; row < c.parts[part].size(); ++row)
                if (!c.parts[part][row].isEmpty())
                    enterCell(w->DbgDetail, row, w->DbgDetail->columnOfField(u"Qty"_s), c.parts[part][row]);
            ASSERT_TRUE(w->ActSave->execute());
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            received += rows(QStringLiteral("select Qty,Price,Amount from StockInDtl where BillNo='%1' order by ItemNo").arg(billNo));
            dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
            // Only the last part completes every line, so only its audit asks about marking the
            // order complete.
            if (part == c.parts.size() - 1)
                dialogs.expectMessage(QStringLiteral("是否标志采购单[%1]为完成状态?").arg(orderNo), plat::IdYes);
            dialogs.expectMessage(u"审核成功!"_s);
            w->ActAudit->execute();
            ASSERT_TRUE(dialogs.done());
        }
        // The completing part takes the rest of the line's amount. With 10.00 for 3, a part of 2 ×
        // 3.33 = 6.66 leaves 3.34 for the last unit. With 8.64 for 7, a part of 3 × 1.23 = 3.69
        // leaves 4.95 for the remaining 4.
        EXPECT_EQ(received, c.received) << received.join(u", "_s).toStdString();
        // The expected total is formatted to two places and its trailing zeros and dot are
        // stripped. For example, 10.00 becomes 10 and 43.64 is unchanged, matching the text the
        // server returns.
        const QString amount = QString::number(orderedAmount, 'f', 2).remove(QRegularExpression(u"\\.?0+$"_s));
        // The journal rows are reached through the receipts whose pBillNo is the order. Their
        // amounts must add up to the typed order amount exactly.
        EXPECT_EQ(scalar(QStringLiteral("select sum(g.Amount) from GoodsInout g join StockIn s on s.BillNo=g.pBillNo "
                                        "where s.pBillNo='%1'").arg(orderNo)),
                  amount);
        // Layers are listed by stkno. A received-whole 10.00 for 3 is stored as 2 at 3.3333 and 1
        // at 3.3334, since 6.6666 + 3.3334 = 10.
        EXPECT_EQ(rows(u"select Qty,Price from GoodsStock where Deptid='T9' and Goodsid='TG01' order by stkno"_s), c.layers);
        // The completed order records the full quantity and the typed amount as purAmt.
        EXPECT_EQ(rows(QStringLiteral("select iState,PurQty,purAmt from Purchase where BillNo='%1'").arg(orderNo)),
                  QStringList{QStringLiteral("1|%1|%2").arg(orderedQty).arg(amount)});
    }
}

TEST_F(StockInTest, ImportCopiesTheChosenOrderLinesInPlaceOfTheReceiptsLines)
{
    order();
    TFmStockIn *w = openWindow();
    ASSERT_TRUE(w->ActNew->execute());
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 9.0);
    plat::ClientDataSet lines;
    ASSERT_TRUE(calls->getData(u"select d.BillNO,d.ItemNo,d.Goodsid,g.cName GoodsName,g.Specs,g.pdcaddr,d.unit,d.Qty,d.Price,d.Amount,"
                               "d.Remark from PurchaseDtl d left join Goods g on d.Goodsid=g.Goodsid where d.BillNO='TCG1' "
                               "order by d.ItemNo"_s,
                               lines));
    // With false and the item numbers 1 and 3, only those order lines are copied. The typed line
    // of 9 is replaced, and the header takes the order's warehouse 002 and the total 10.
    w->ImportPurchase(u"TCG1"_s, u"002"_s, u"仓库"_s, u"P001"_s, u"示范机械配件公司"_s, false, lines, {u"1"_s, u"3"_s}, 10);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"pBillNo"_s).asString(), u"TCG1"_s);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"Deptid"_s).asString(), u"002"_s);
    EXPECT_DOUBLE_EQ(w->FPurQty, 10);
    QStringList got;
    for (w->AdsDetail->first(); !w->AdsDetail->eof(); w->AdsDetail->next())
        got << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(w->AdsDetail->fieldByName(u"ItemNo"_s).asString(), w->AdsDetail->fieldByName(u"Goodsid"_s).asString(),
                        w->AdsDetail->fieldByName(u"Qty"_s).asString(), w->AdsDetail->fieldByName(u"Price"_s).asString(),
                        w->AdsDetail->fieldByName(u"Amount"_s).asString());
    EXPECT_EQ(got, (QStringList{u"1|TG01|4|12.5|50"_s, u"2|TG01|3|12|36"_s}));
}

} // namespace
