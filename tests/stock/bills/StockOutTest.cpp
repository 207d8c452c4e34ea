// The issue and return windows against the stand-in server: the sufficiency warning at the
// line's price, the truck check at save, the price correction before the audit, and the
// returns' refusals of lines without a warehouse and of negative quantities.
#include "GridReading.h"
#include "StockFixture.h"

#include "bills/Purchase.h"
#include "bills/StockIn.h"
#include "bills/StockOut.h"
#include "bills/StockReturns.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "PaintCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

class StockOutTest : public StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // Warehouse T9 holds 5 of TG01 at 10.00 and 5 at 12.00.
        execAll({u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-02','T9','TG01','个',5,10,50)"_s,
                 u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-03','T9','TG01','个',5,12,60)"_s});
    }
    TFmStockOut *newIssue()
    {
        auto *w = open<TFmStockOut>(u"TFmStockOut"_s);
        EXPECT_TRUE(w && w->ActNew->execute());
        return w;
    }
};

// Priced from the oldest layer; warned only when the warehouse's layers together, at any price
// and under any cost method, hold less than the line asks (T9: 5 at 10.00 and 5 at 12.00).
TEST_F(StockOutTest, LinesArePricedFromTheOldestLayerAndWarnWhenTheWarehouseRunsShort)
{
    TFmStockOut *w = newIssue();
    dialogs.expectMessage(u"请选择出货仓库!"_s);
    w->ActInsertSub->execute();
    EXPECT_TRUE(w->AdsDetail->isEmpty());

    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Price"_s).asFloat(), 10);
    EXPECT_TRUE(w->LblHint->text().startsWith(u"库存数量:5.00,单价:"_s)) << w->LblHint->text().toStdString();
    set(w->AdsDetail, u"Qty"_s, 6.0);
    set(w->AdsDetail, u"Qty"_s, 10.0);
    ASSERT_TRUE(dialogs.done()) << "10 in stock at two prices covers 10";
    dialogs.expectMessage(u"物品[TG01]库存不足够,请检查或分单!"_s);
    set(w->AdsDetail, u"Qty"_s, 11.0);
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Amount"_s).asFloat(), 110) << "the warning does not refuse";
    set(w->AdsDetail, u"Qty"_s, 5.0);
    set(w->AdsDetail, u"Price"_s, 12.0);
    // A negative price is refused as it is typed, not taken for a shortage.
    dialogs.expectMessage(u"单价不能小于零"_s);
    plat::guarded([&] { set(w->AdsDetail, u"Price"_s, -1.0); });
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Price"_s).asFloat(), 12);
    // With any priced layer taken first the audit still takes from them all.
    shell->logon.PriceMode = 2;
    dialogs.expectMessage(u"物品[TG01]库存不足够,请检查或分单!"_s);
    set(w->AdsDetail, u"Qty"_s, 500.0);
    EXPECT_TRUE(dialogs.done());
}

// A quantity typed on a line whose code names no goods (the "not found" question answered 是
// and the picker cancelled) is not checked against the stock: there are no goods to check.
// Nothing of goods named before stays on the line, and the save refuses the line with its own
// message. (Answered 否, the code is not taken at all: GoodsFillTest.)
TEST_F(StockOutTest, AQuantityOnALineWithoutKnownGoodsIsNotCheckedAgainstTheStock)
{
    loadPickers();
    struct Road
    {
        const char *name;
        bool filledFirst; // the line held TG01 before XQ77 was typed over it
        plat::DialogAnswer answer;
        QString painted; // 物品编号|名称|单位|规格
        QString refusal;
    };
    const Road roads[] = {
        {"是, picker cancelled", false, plat::IdYes, u"XQ77|||"_s, u"第1项物品[XQ77]没有单位,不能保存!"_s},
        {"是, picker cancelled, over TG01", true, plat::IdYes, u"XQ77|||"_s, u"第1项物品[XQ77]没有单位,不能保存!"_s},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        TFmStockOut *w = newIssue();
        set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
        ASSERT_TRUE(w->ActInsertSub->execute());
        plat::DataGrid *grid = w->DbgDetail;
        if (road.filledFirst)
            enterCell(grid, 0, grid->columnOfField(u"Goodsid"_s), u"TG01"_s);
        dialogs.expectMessage(u"没有找到[XQ77]资料,是否调出选择资料框?"_s, road.answer);
        if (road.answer == plat::IdYes)
            dialogs.expectDialog(u"TFmSelectGoodsinfo"_s, [](QWidget *) { return int(plat::mrCancel); });
        enterCell(grid, 0, grid->columnOfField(u"Goodsid"_s), u"XQ77"_s);
        EXPECT_TRUE(dialogs.done());
        const qsizetype shown = dialogs.messages().size();
        enterCell(grid, 0, grid->columnOfField(u"Qty"_s), u"30"_s);
        EXPECT_EQ(dialogs.messages().mid(shown), QStringList{}) << "no stock warning";
        QStringList painted;
        for (const char *f : {"Goodsid", "GoodsName", "Unit", "Specs"})
            painted << grid->dataModel()->cellText(0, grid->columnOfField(QLatin1String(f)));
        EXPECT_EQ(painted.join(u'|'), road.painted);
        EXPECT_EQ(grid->dataModel()->cellText(0, grid->columnOfField(u"Qty"_s)), u"30.00"_s) << "the quantity stands";
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        dialogs.expectMessage(road.refusal);
        w->ActSave->execute();
        EXPECT_TRUE(dialogs.done());
        EXPECT_NE(w->FBillState, EmBrowse);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from StockOut where BillNo='%1'").arg(billNo)), QStringList{u"0"_s});
        dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
        w->ActCancel->execute();
        delete w;
        flushEvents();
    }
}

// An over-issue typed into the quantity cell and saved at once: one click on S保存 takes the
// cell, warns once and saves, whether the window stands alone or in the main window's frame
// (whose frame takes the focus when a tool button is pressed).
TEST_F(StockOutTest, OneSaveClickTakesTheTypedOverIssueWarnsOnceAndSaves)
{
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "in a frame" : "alone");
        TFmStockOut *w = newIssue();
        QMdiArea area;
        QMdiSubWindow *frame = nullptr;
        if (framed) {
            frame = area.addSubWindow(w);
            area.resize(1100, 700);
            area.show();
            frame->showMaximized();
        }
        set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
        ASSERT_TRUE(w->ActInsertSub->execute());
        set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        clickCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Qty"_s));
        QTest::keyClicks(w->DbgDetail, u"1"_s);
        QTest::keyClicks(QApplication::focusWidget(), u"1"_s);
        dialogs.expectMessage(u"物品[TG01]库存不足够,请检查或分单!"_s);
        QWidget *save = w->MdToolBar->widgetForAction(w->ActSave);
        ASSERT_NE(save, nullptr);
        // On a real display a message opened while the button is held swallows the click.
        const qsizetype shown = dialogs.messages().size();
        QTest::mousePress(save, Qt::LeftButton);
        EXPECT_EQ(dialogs.messages().size(), shown) << "no message while the button is down";
        QTest::mouseRelease(save, Qt::LeftButton);
        flushEvents();
        EXPECT_TRUE(dialogs.done()) << "the warning shows once";
        EXPECT_EQ(w->FBillState, EmBrowse) << "saved by the one click";
        EXPECT_EQ(rows(QStringLiteral("select GoodsQty,GoodsAmt from StockOut where BillNo='%1'").arg(billNo)), QStringList{u"11|110"_s});
        EXPECT_EQ(w->DbgDetail->dataModel()->cellText(0, w->DbgDetail->columnOfField(u"Qty"_s)), u"11.00"_s);
        EXPECT_EQ(errors, QStringList{});
        if (frame) {
            frame->setWidget(nullptr);
            w->setParent(nullptr);
        }
    }
}

// The stock check weighs what the audit will take: every layer of the goods in the warehouse,
// whatever its price, against what the document's lines of the goods ask together. T9 holds
// 1,011 of TG01 (1,001 and 5 at 10.00, 5 at 12.00): 20 typed at the small layer's price 12.00
// draws no warning, and one click on S保存 saves it; a line that asks more than the warehouse
// holds (with the lines before it) warns once as it is typed, and each save says nothing more
// and saves, as the clerk may split the document before the audit.
TEST_F(StockOutTest, TheStockCheckWeighsWhatTheAuditTakesAndEverySaveSaves)
{
    exec(u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-01','T9','TG01','个',1001,10,10010)"_s);
    TFmStockOut *w = newIssue();
    QMdiArea area;
    QMdiSubWindow *frame = area.addSubWindow(w);
    area.resize(1100, 700);
    area.show();
    frame->showMaximized();
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    plat::DataGrid *g = w->DbgDetail;
    QWidget *save = w->MdToolBar->widgetForAction(w->ActSave);
    ASSERT_NE(save, nullptr);
    const auto clickSave = [&] {
        QTest::mouseClick(save, Qt::LeftButton);
        flushEvents();
    };
    enterCell(g, 0, g->columnOfField(u"Qty"_s), u"20"_s);
    clickCell(g, 0, g->columnOfField(u"Price"_s));
    for (const QChar c : u"12"_s)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    clickSave();
    EXPECT_EQ(dialogs.messages(), QStringList{}) << "1,011 in stock covers 20";
    ASSERT_EQ(w->FBillState, EmBrowse) << "saved by the one click";
    EXPECT_EQ(rows(QStringLiteral("select GoodsQty,GoodsAmt from StockOut where BillNo='%1'").arg(billNo)), QStringList{u"20|240"_s});

    // 1,000 more on a second line: 1,020 together, more than the warehouse holds.
    ASSERT_TRUE(w->ActEdit->execute());
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    dialogs.expectMessage(u"物品[TG01]库存不足够,请检查或分单!"_s);
    enterCell(g, 1, g->columnOfField(u"Qty"_s), u"1000"_s);
    ASSERT_TRUE(dialogs.done());
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        clickSave();
        EXPECT_TRUE(dialogs.done());
        ASSERT_EQ(w->FBillState, EmBrowse);
        EXPECT_EQ(rows(QStringLiteral("select GoodsQty from StockOut where BillNo='%1'").arg(billNo)), QStringList{u"1020"_s});
        ASSERT_TRUE(w->ActEdit->execute());
    }
    dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
    w->ActCancel->execute();
    frame->setWidget(nullptr);
    w->setParent(nullptr);
    EXPECT_EQ(errors, QStringList{});
}

// Text the quantity cell cannot read stops the save: the clerk is told once, the cell keeps
// the text being typed and the bill is not stored without it.
TEST_F(StockOutTest, ASaveStopsAtAQuantityTheCellCannotRead)
{
    TFmStockOut *w = newIssue();
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 2.0);
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    clickCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Qty"_s));
    QTest::keyClicks(w->DbgDetail, u"x"_s);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && w->DbgDetail->viewport()->isAncestorOf(editor));
    w->ActSave->execute();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"“x”不是有效的数值"_s)) << errors[0].toStdString();
    EXPECT_NE(w->FBillState, EmBrowse) << "saved without the quantity being typed";
    EXPECT_EQ(rows(QStringLiteral("select count(*) from StockOut where BillNo='%1'").arg(billNo)), QStringList{u"0"_s});
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->inputMethodQuery(Qt::ImSurroundingText).toString(), u"x"_s);
    errors.clear();
}

TEST_F(StockOutTest, PricedLayerHintFollowsTheOrderTheAuditTakes)
{
    // After a date adjustment the layer at 12 is the older one, though numbered later.
    exec(u"update GoodsStock set FDate='2026-01-04' where Deptid='T9' and Goodsid='TG01' and Price=10"_s);
    shell->logon.PriceMode = 2;
    TFmStockOut *w = newIssue();
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    EXPECT_DOUBLE_EQ(w->AdsDetail->fieldByName(u"Price"_s).asFloat(), 12);
    EXPECT_TRUE(w->LblHint->text().endsWith(u"12.00"_s)) << w->LblHint->text().toStdString();
}

TEST_F(StockOutTest, AuditSaysWhenTheLayersCostOtherThanTheDocument)
{
    // 8 at the oldest price 10 on the document; the layers give 5 @ 10 + 3 @ 12 = 86. An issue
    // and a return to the supplier are costed alike.
    execAll({QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,bTrans,GoodsQty,GoodsAmt,Creater) "
                            "values('TCK1','%1 09:00','T9','002',29,0,8,80,'admin')").arg(today()),
             u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCK1',1,'TG01','个',8,10,80)"_s,
             QStringLiteral("insert into StockReturn(BillNo,Fdate,Deptid,ProvNo,inoutkind,bTrans,GoodsQty,GoodsAmt,Creater) "
                            "values('TCK2','%1 09:00','T9','P001',32,0,8,80,'admin')").arg(today()),
             u"insert into StockReturnDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCK2',1,'TG01','个',8,10,80)"_s});
    const struct
    {
        const char *className, *billNo, *note;
    } cases[] = {{"TFmStockOut", "TCK1", "出库单[TCK1]按库存批次计算的出库成本为86.00,单据金额为80.00,相差6.00"},
                 {"TFmStockRtn", "TCK2", "退货单[TCK2]按库存批次计算的退货成本为86.00,单据金额为80.00,相差6.00"}};
    for (const auto &c : cases) {
        exec(u"delete from GoodsStock where Goodsid='TG01'"_s);
        execAll({u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-02','T9','TG01','个',5,10,50)"_s,
                 u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-03','T9','TG01','个',5,12,60)"_s});
        auto *w = open<TFmStockBill>(QString::fromLatin1(c.className));
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(QString::fromLatin1(c.billNo))));
        dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
        dialogs.expectMessage(QString::fromUtf8(c.note));
        dialogs.expectMessage(u"审核成功!"_s);
        w->ActAudit->execute();
        EXPECT_EQ(scalar(QStringLiteral("select sum(CostAmt) from GoodsInout where pBillNo='%1'").arg(QLatin1String(c.billNo))), u"86"_s);
    }
}

TEST_F(StockOutTest, ArrowKeysReachThePriceWithoutAnErrorBox)
{
    // The shell's module cache as the logon writes it: the module list and the user, no rights.
    plat::ClientDataSet cache;
    ASSERT_TRUE(calls->getData(QStringLiteral("select m.*,u.Userid from modulelist m  join UserPriv u on m.Moduleid=u.Moduleid "
                                              " where u.Userid='%1' order by m.moduleid ")
                                   .arg(shell->logon.UserId),
                               cache));
    cache.saveToFile(folder + u"xml/modulelist"_s, true);
    TFmStockOut *w = newIssue();
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    QApplication::setActiveWindow(w->window());
    const int qty = w->DbgDetail->columnOfField(u"Qty"_s), price = w->DbgDetail->columnOfField(u"Price"_s);
    w->DbgDetail->setFocus();
    w->DbgDetail->setCurrentIndex(w->DbgDetail->model()->index(0, qty));
    QTest::keyClick(w->DbgDetail, Qt::Key_Right);
    ASSERT_EQ(w->DbgDetail->currentIndex().column(), price);
    EXPECT_EQ(errors, QStringList{}) << "no error box on reaching the price";
    EXPECT_FALSE(w->DbgDetail->column(price).readOnly) << "the privileged operator may change the price";
    QTest::keyClick(w->DbgDetail, Qt::Key_Left);
    QTest::keyClick(w->DbgDetail, Qt::Key_Right);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(StockOutTest, AnUnknownTypedTruckStopsTheSaveAndAnErasedTruckClearsItsId)
{
    TFmStockOut *w = newIssue();
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 1.0);
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    auto *car = qobject_cast<QLineEdit *>(w->masterEditor(u"carno"_s));
    ASSERT_NE(car, nullptr);
    QApplication::setActiveWindow(w->window());
    // A truck taken away after it was chosen: the save says so and gives the keys to the truck
    // box, its whole number selected for the next keys to replace.
    execAll({u"delete from car where carno='T99'"_s, u"insert into car(carno,pumps) values('T99','37米')"_s});
    set(w->AdsMaster, u"carno"_s, u"T99"_s);
    exec(u"delete from car where carno='T99'"_s);
    clickCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Remark"_s));
    dialogs.expectMessage(u"车号输入不对!"_s);
    w->ActSave->execute();
    flushEvents();
    ASSERT_TRUE(dialogs.done());
    EXPECT_NE(w->FBillState, EmBrowse);
    EXPECT_EQ(QApplication::focusWidget(), car);
    EXPECT_EQ(car->selectedText(), u"T99"_s);

    // Typed over the selected number: refused as the box is left, and again by the save while
    // the text stands.
    dialogs.expectMessage(u"车号[X9]不存在,请重新输入或选择!"_s);
    QTest::keyClicks(car, u"X9"_s);
    QTest::keyClick(car, Qt::Key_Tab);
    flushEvents();
    EXPECT_EQ(car->text(), u"X9"_s);
    dialogs.expectMessage(u"车号[X9]不存在,请重新输入或选择!"_s);
    w->ActSave->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockOut where BillNo='%1'").arg(billNo)), u"0"_s);

    set(w->AdsMaster, u"carno"_s, u"02"_s);
    EXPECT_GT(w->AdsMaster->fieldByName(u"pcarid"_s).asInteger(), 0) << "a typed truck number brings its truck's id";
    car->setFocus();
    QTest::keyClick(car, Qt::Key_End);
    QTest::keyClick(car, Qt::Key_Backspace);
    QTest::keyClick(car, Qt::Key_Backspace);
    plat::commitEditors(w);
    EXPECT_TRUE(w->AdsMaster->fieldByName(u"carno"_s).asString().isEmpty());
    EXPECT_EQ(w->AdsMaster->fieldByName(u"pcarid"_s).asInteger(), 0);
    ASSERT_TRUE(w->ActSave->execute());
    EXPECT_EQ(rows(QStringLiteral("select GoodsQty,GoodsAmt,inoutkind from StockOut where BillNo='%1'").arg(billNo)),
              QStringList{u"1|10|29"_s});
}

// A code typed into a master box with real keys is looked up as Tab leaves the box: the name
// box beside it shows the name at once, and an unknown code is refused there, the box keeping
// the text. A person picked with the box's button shows the picked name, never the one before;
// a code erased takes its name along.
TEST_F(StockOutTest, TypedMasterCodesAreLookedUpAsTheBoxIsLeft)
{
    addPickableEmployees(u"SKB"_s, {u"退甲"_s, u"退乙"_s, u"退丙"_s});
    enum How { Typed, Picked, Erased };
    struct Case
    {
        const char *window;
        How how; // Picked and Erased: after the code typed
        const char *field;
        const char *typed;
        const char *shownCode; // the code box afterwards
        const char *nameField; // empty: no name box
        const char *name;      // the name shown, or the refusal when it begins with "!"
    };
    const Case cases[] = {
        {"TFmStockBack", Typed, "Deptid", "T9", "T9", "DeptName", "测试仓"},
        {"TFmStockBack", Typed, "Deptid", "QQ", "QQ", "DeptName", "!部门[QQ]不存在,请重新输入或选择!"},
        {"TFmStockBack", Typed, "Accepter", "B002", "B002", "EmpcName", "陈师傅"},
        {"TFmStockBack", Typed, "Accepter", "B0", "B0", "EmpcName", "!员工[B0]不存在,请重新输入或选择!"},
        {"TFmStockBack", Picked, "Accepter", "SKB901", "SKB902", "EmpcName", "退乙"},
        {"TFmStockOut", Typed, "carno", "02", "02", "", ""},
        {"TFmStockOut", Typed, "carno", "99", "99", "", "!车号[99]不存在,请重新输入或选择!"},
        {"TFmStockOut", Picked, "EmpNo", "SKB902", "SKB903", "EmpName", "退丙"},
        {"TFmStockOut", Erased, "Deptid", "T9", "", "DeptName", ""},
        {"TFmStockOut", Erased, "EmpNo", "SKB901", "", "EmpName", ""},
        {"TFmStockIn", Typed, "ProvNo", "P00", "P001", "ProvCName", "示范机械配件公司"},
        {"TFmStockIn", Typed, "ProvNo", "ZZ", "ZZ", "ProvCName", "!供应商[ZZ]不存在,请重新输入或选择!"},
        {"TFmStockIn", Erased, "ProvNo", "P00", "", "ProvCName", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.field + " " + c.typed + (c.how == Picked ? " picked" : c.how == Erased ? " erased" : ""));
        auto *w = open<TFmStockBill>(QString::fromUtf8(c.window));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->ActNew->execute());
        auto *box = qobject_cast<QLineEdit *>(w->masterEditor(QString::fromUtf8(c.field)));
        ASSERT_NE(box, nullptr);
        const QString name = QString::fromUtf8(c.name);
        const bool refused = name.startsWith(u'!');
        if (refused)
            dialogs.expectMessage(name.mid(1));
        QApplication::setActiveWindow(w->window());
        box->setFocus();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        flushEvents();
        auto *nameBox = *c.nameField ? qobject_cast<QLineEdit *>(w->masterEditor(QString::fromUtf8(c.nameField))) : nullptr;
        if (c.how == Picked) {
            ASSERT_NE(nameBox, nullptr);
            ASSERT_FALSE(nameBox->text().isEmpty()) << "the typed person's name shows first";
            auto *button = w->pickerEdit(QString::fromUtf8(c.field))->findChild<QAbstractButton *>();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(pickNextEmployee(button), QString::fromUtf8(c.typed));
        } else if (c.how == Erased) {
            ASSERT_NE(nameBox, nullptr);
            ASSERT_FALSE(nameBox->text().isEmpty()) << "the typed code's name shows first";
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyRelease(box, Qt::Key_Control);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Tab);
            flushEvents();
        }
        paintChecked(w);
        EXPECT_TRUE(dialogs.done()) << "the refusal comes as the box is left";
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shownCode));
        EXPECT_EQ(w->AdsMaster->fieldByName(QString::fromUtf8(c.field)).asString(), refused ? QString() : QString::fromUtf8(c.shownCode));
        if (*c.nameField) {
            ASSERT_NE(nameBox, nullptr);
            EXPECT_EQ(nameBox->text(), refused ? QString() : name);
        }
        delete w;
        flushEvents();
    }
}

// A department code erased with the keys in a document's header takes the department's name
// along at once; the document is stored without a department and shows none once saved.
TEST_F(StockOutTest, AnErasedDepartmentEmptiesTheNameBesideIt)
{
    const struct
    {
        const char *window, *table, *field, *nameField;
    } boxes[] = {
        {"TFmStockOut", "StockOut", "AccDeptid", "AccDeptName"},   // 领用部门
        {"TFmPurchase", "Purchase", "reqDeptid", "reqdeptname"},   // 申请部门
        {"TFmStockBack", "StockBack", "backdeptid", "backdeptname"}, // 退回部门
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.window);
        auto *w = open<TFmStockBill>(QString::fromLatin1(b.window));
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w->window());
        QTest::mouseClick(w->MdToolBar->widgetForAction(w->ActNew), Qt::LeftButton);
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        auto type = [](QLineEdit *box, const QString &text) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_End);
            for (int i = int(box->text().size()); i > 0; --i)
                QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
            flushEvents();
        };
        type(qobject_cast<QLineEdit *>(w->masterEditor(u"Deptid"_s)), u"T9"_s);
        auto *code = qobject_cast<QLineEdit *>(w->masterEditor(QLatin1String(b.field)));
        auto *name = qobject_cast<QLineEdit *>(w->masterEditor(QLatin1String(b.nameField)));
        ASSERT_TRUE(code && name);
        type(code, u"003001"_s);
        paintChecked(w);
        EXPECT_EQ(name->text(), u"一车队"_s);
        type(code, QString()); // erased
        paintChecked(w);
        EXPECT_EQ(code->text() + u'|' + name->text(), u"|"_s) << "the name goes with its code";

        QTest::mouseClick(w->MdToolBar->widgetForAction(w->ActInsertSub), Qt::LeftButton);
        enterCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Goodsid"_s), u"TG01"_s);
        enterCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Qty"_s), u"1"_s);
        QTest::mouseClick(w->MdToolBar->widgetForAction(w->ActSave), Qt::LeftButton);
        flushEvents();
        EXPECT_TRUE(w->browsing()) << "saved";
        EXPECT_EQ(rows(QStringLiteral("select coalesce(%1,''),Deptid from %2 where BillNo='%3'")
                           .arg(QLatin1String(b.field), QLatin1String(b.table), billNo)),
                  QStringList{u"|T9"_s});
        paintChecked(w);
        EXPECT_EQ(code->text() + u'|' + name->text(), u"|"_s) << "the saved document shows no department";
        delete w;
        flushEvents();
    }
}

// A new document shows its maker (制单人) as soon as it is made, before any save or audit.
TEST_F(StockOutTest, ANewDocumentShowsItsMakerAtOnce)
{
    shell->logon.UserName = u"制单测试员"_s;
    for (const char *window : {"TFmStockIn", "TFmStockOut", "TFmStockRtn", "TFmStockBack"}) {
        SCOPED_TRACE(window);
        auto *w = open<TFmStockBill>(QString::fromLatin1(window));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->ActNew->execute());
        paintChecked(w);
        auto *maker = qobject_cast<QLineEdit *>(w->masterEditor(u"CreaterName"_s));
        ASSERT_NE(maker, nullptr);
        EXPECT_EQ(maker->text(), u"制单测试员"_s);
        delete w;
        flushEvents();
    }
}

// The price check before the audit: the line answered 是 takes the layer's price, with all its
// decimals, and the amount the line rule gives it at the company's decimals (what the line
// shows, and what the header and the journal then carry); every other line keeps the amount
// it shows, typed or not, asked or not; the totals are those of the lines.
TEST_F(StockOutTest, AuditOffersTheLayerPriceWithAllItsDecimals)
{
    const struct
    {
        int pointLen;          // the company's decimals
        const char *answered;  // the quantity of the line answered 是
        const char *proposed;  // the layer's price as proposed at the company's decimals
        QStringList stored;    // Price|Amount of each line after the check
        const char *header;    // GoodsQty|GoodsAmt
        QStringList shown;     // the amounts as the grid paints them
    } cases[] = {
        {4, "2", "10.1234", {u"10.1234|20.2468"_s, u"10.1234|29.5"_s, u"9|8.88"_s}, "6|58.6268", {u"20.25"_s, u"29.50"_s, u"8.88"_s}},
        // 2.05 at 10.12 is 20.746: the line shows, stores and books 20.75
        {2, "2.05", "10.12", {u"10.12|20.75"_s, u"10.12|29.5"_s, u"9|8.88"_s}, "6.05|59.13", {u"20.75"_s, u"29.50"_s, u"8.88"_s}},
    };
    exec(u"update GoodsStock set Price=10.1234,Amount=50.617 where Goodsid='TG01' and Price=10"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pointLen);
        shell->logon.pointlen = c.pointLen;
        // 1: answered 是 at price 10; 2: 3 at the layer's price with 29.50 typed (not asked);
        // 3: 1 @ 9 with 8.88 typed (answered 否).
        execAll({u"delete from StockOutDtl where BillNo='TCK1'"_s, u"delete from StockOut where BillNo='TCK1'"_s,
                 QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,bTrans,GoodsQty,GoodsAmt,pcarid) "
                                "values('TCK1','%1 09:00','T9','003',29,0,6,58.38,0)").arg(today()),
                 QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCK1',1,'TG01','个',%1,10,20)")
                     .arg(QLatin1String(c.answered)),
                 QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCK1',2,'TG01','个',3,%1,29.5)")
                     .arg(QLatin1String(c.proposed)),
                 u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCK1',3,'TG01','个',1,9,8.88)"_s});
        auto *w = open<TFmStockOut>(u"TFmStockOut"_s);
        ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TCK1"_s)));
        dialogs.expectMessage(u"项次[1] 在[T9]号仓库里,物品[TG01]的库存单价为"_s, plat::IdYes);
        dialogs.expectMessage(u"项次[3] 在[T9]号仓库里,物品[TG01]的库存单价为"_s, plat::IdNo);
        dialogs.expectMessage(u"有1条记录没有更新单价,1条记录已更新单价,是否继续审核?"_s, plat::IdNo);
        w->ActAudit->execute();
        ASSERT_TRUE(dialogs.done());
        EXPECT_EQ(rows(u"select Price,Amount from StockOutDtl where BillNo='TCK1' order by ItemNo"_s), c.stored);
        EXPECT_EQ(rows(u"select bTrans,GoodsQty,GoodsAmt from StockOut where BillNo='TCK1'"_s),
                  QStringList{u"False|"_s + QLatin1String(c.header)});
        paintChecked(w);
        EXPECT_EQ(testsupport::shownColumn(w->DbgDetail, u"Amount"_s), c.shown);
        // Audited now (no line differs from the layer's price but the one answered 否), the
        // journal carries what the lines show.
        dialogs.expectMessage(u"项次[3] 在[T9]号仓库里,物品[TG01]的库存单价为"_s, plat::IdNo);
        dialogs.expectMessage(u"有1条记录没有更新单价,是否继续审核?"_s, plat::IdYes);
        dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
        dialogs.expectMessage(u"出库单[TCK1]按库存批次计算的出库成本为"_s);
        dialogs.expectMessage(u"审核成功!"_s);
        w->ActAudit->execute();
        ASSERT_TRUE(dialogs.done());
        QStringList journal;
        for (const QString &line : c.stored)
            journal << line.section(u'|', 1);
        EXPECT_EQ(rows(u"select Amount from GoodsInout where pBillNo='TCK1' order by recno"_s), journal);
        dialogs.expectMessage(u"反审核成功!"_s);
        w->ActUnAudit->execute();
        ASSERT_TRUE(dialogs.done());
    }
}

TEST_F(StockOutTest, ReturnsNeedAWarehouseAndRefuseNegativeQuantities)
{
    auto *rtn = open<TFmStockRtn>(u"TFmStockRtn"_s);
    ASSERT_TRUE(rtn->ActNew->execute());
    EXPECT_EQ(rtn->AdsMaster->fieldByName(u"inoutkind"_s).asInteger(), 32);
    dialogs.expectMessage(u"请选择退货仓库!"_s);
    rtn->ActInsertSub->execute();
    set(rtn->AdsMaster, u"Deptid"_s, u"T9"_s);
    set(rtn->AdsMaster, u"ProvNo"_s, u"P00"_s);
    EXPECT_EQ(rtn->AdsMaster->fieldByName(u"ProvName"_s).asString(), u"示范机械配件公司"_s);
    ASSERT_TRUE(rtn->ActInsertSub->execute());
    set(rtn->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    dialogs.expectMessage(u"数量不能小于零!!!"_s);
    plat::guarded([&] { set(rtn->AdsDetail, u"Qty"_s, -1.0); });
    EXPECT_DOUBLE_EQ(rtn->AdsDetail->fieldByName(u"Qty"_s).asFloat(), 0);
    set(rtn->AdsDetail, u"Qty"_s, 2.0);
    const QString billNo = rtn->AdsMaster->fieldByName(u"BillNo"_s).asString();
    ASSERT_TRUE(rtn->ActSave->execute());
    EXPECT_EQ(rows(QStringLiteral("select Deptid,ProvNo,GoodsQty,GoodsAmt from StockReturn where BillNo='%1'").arg(billNo)),
              QStringList{u"T9|P001|2|20"_s});

    auto *back = open<TFmStockBack>(u"TFmStockBack"_s);
    ASSERT_TRUE(back->ActNew->execute());
    EXPECT_EQ(back->AdsMaster->fieldByName(u"inoutid"_s).asInteger(), 8);
    // No prefix look-up here, but the name follows the typed code.
    set(back->AdsMaster, u"backdeptid"_s, u"T9"_s);
    EXPECT_EQ(back->AdsMaster->fieldByName(u"backdeptname"_s).asString(), u"测试仓"_s);
    // An unknown code is refused: the code and the name before stay.
    dialogs.expectMessage(u"部门[00]不存在,请重新输入或选择!"_s);
    plat::guarded([&] { set(back->AdsMaster, u"backdeptid"_s, u"00"_s); });
    EXPECT_EQ(back->AdsMaster->fieldByName(u"backdeptid"_s).asString(), u"T9"_s);
    EXPECT_EQ(back->AdsMaster->fieldByName(u"backdeptname"_s).asString(), u"测试仓"_s);
    set(back->AdsMaster, u"Deptid"_s, u"T9"_s);
    // A department removed after it was typed is still refused by the save.
    execAll({u"delete from Depart where DepartId='T8'"_s, u"insert into Depart(DepartId,CName,bStock,bSys) values('T8','临时部',0,0)"_s});
    set(back->AdsMaster, u"backdeptid"_s, u"T8"_s);
    exec(u"delete from Depart where DepartId='T8'"_s);
    dialogs.expectMessage(u"没有找到[T8]部门资料!"_s);
    back->ActSave->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockBack where BillNo='%1'").arg(back->AdsMaster->fieldByName(u"BillNo"_s).asString())),
              u"0"_s);
}

// A return from a department typed by keys at a price of more than 4 decimals: the line's
// amount is that of the price it keeps, and the audit books exactly what the document shows,
// with no note about a cost taken from the layers (nothing is).
TEST_F(StockOutTest, AReturnFromADepartmentBooksTheAmountItShows)
{
    auto *back = open<TFmStockBack>(u"TFmStockBack"_s);
    ASSERT_TRUE(back->ActNew->execute());
    const QString billNo = back->AdsMaster->fieldByName(u"BillNo"_s).asString();
    set(back->AdsMaster, u"Deptid"_s, u"T9"_s);
    set(back->AdsMaster, u"backdeptid"_s, u"T9"_s);
    ASSERT_TRUE(back->ActInsertSub->execute());
    plat::DataGrid *g = back->DbgDetail;
    const int qty = g->columnOfField(u"Qty"_s), price = g->columnOfField(u"Price"_s), amount = g->columnOfField(u"Amount"_s);
    enterCell(g, 0, g->columnOfField(u"Goodsid"_s), u"TG01"_s);
    enterCell(g, 0, qty, u"1000"_s);
    enterCell(g, 0, price, u"1.23456"_s);
    paintChecked(back);
    EXPECT_EQ(g->dataModel()->cellText(0, price) + u'|' + g->dataModel()->cellText(0, amount), u"1.2346|1,234.60"_s);
    ASSERT_TRUE(back->ActSave->execute());
    EXPECT_EQ(rows(QStringLiteral("select GoodsAmt from StockBack where BillNo='%1'").arg(billNo)), QStringList{u"1234.6"_s});
    dialogs.expectMessage(u"审核后当前单据不能删除修改"_s, plat::IdYes);
    dialogs.expectMessage(u"审核成功!"_s);
    back->ActAudit->execute();
    EXPECT_EQ(rows(QStringLiteral("select Qty,Amount,CostAmt from GoodsInout where pBillNo='%1'").arg(billNo)),
              QStringList{u"1000|1234.6|1234.6"_s});
    EXPECT_EQ(rows(u"select Qty,Price,Amount from GoodsStock where Goodsid='TG01' and Qty=1000"_s), QStringList{u"1000|1.2346|1234.6"_s});
}

} // namespace
