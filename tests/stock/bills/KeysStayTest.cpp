// A refused value keeps the keys in a stock document, driven by keys as a clerk drives them: a
// header code that names nothing keeps the focus in its box (never the read-only name beside
// it), and 取消 and every close get past refused values with one word about them and the
// document's own question, never a chain of messages, storing nothing.
#include "StockFixture.h"

#include "bills/StockOut.h"
#include "bills/NewStockCheck.h"
#include "bills/StockBill.h"
#include "bills/StockCheck.h"
#include "goods/InputGoods.h"
#include "bills/Purchase.h"
#include "maint/GoodsStock.h"

#include "DbEditors.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class StockKeysStay : public StockFixture
{
protected:
    TFmStockOut *newIssue()
    {
        auto *w = open<TFmStockOut>(u"TFmStockOut"_s);
        EXPECT_TRUE(w && w->ActNew->execute());
        if (w)
            QApplication::setActiveWindow(w->window());
        return w;
    }
    QLineEdit *box(TFmStockOut *w, const QString &field) { return qobject_cast<QLineEdit *>(w->masterEditor(field)); }
    int told() const { return int(dialogs.messages().size() + errors.size()); }
};

} // namespace

// "ZZ" in the warehouse box and Tab: the refusal is said once and the caret stays in the code
// box with "ZZ" selected, so the code typed next replaces it there and brings its name.
TEST_F(StockKeysStay, ARefusedHeaderCodeKeepsTheKeysInItsBox)
{
    TFmStockOut *w = newIssue();
    ASSERT_NE(w, nullptr);
    QLineEdit *code = box(w, u"Deptid"_s);
    QLineEdit *name = box(w, u"DeptName"_s);
    ASSERT_TRUE(code && name);
    const int before = told();
    {
        const MessagesTakeFocus boxes;
        dialogs.expectMessage(u"部门[ZZ]不存在,请重新输入或选择!"_s);
        code->setFocus();
        QTest::keyClicks(code, u"ZZ"_s);
        QTest::keyClick(code, Qt::Key_Tab);
        flushEvents();
    }
    EXPECT_EQ(told(), before + 1);
    EXPECT_EQ(QApplication::focusWidget(), code) << "not the read-only name box";
    EXPECT_EQ(code->selectedText(), u"ZZ"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"T9"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    flushEvents();
    EXPECT_EQ(told(), before + 1);
    EXPECT_EQ(code->text(), u"T9"_s);
    EXPECT_EQ(name->text(), u"测试仓"_s);
    EXPECT_EQ(w->AdsMaster->fieldByName(u"Deptid"_s).asString(), u"T9"_s);
}

// 物品出库 with a refused date (and a refused warehouse and truck besides): 取消 asks its one
// question and 是 drops it all; closing by the title bar or X退出 says why once and asks, 否
// keeping the document with the date box holding the keys, 是 leaving. Nothing is stored.
TEST_F(StockKeysStay, CancelAndCloseGetPastRefusedValuesWithOneWordAndStoreNothing)
{
    enum Road { Cancel, TitleBar, Exit };
    const std::pair<Road, const char *> roads[] = {{Cancel, "取消"}, {TitleBar, "the title bar"}, {Exit, "X退出"}};
    for (const auto &[road, roadName] : roads)
        for (const bool several : {false, true}) {
            SCOPED_TRACE(std::string(roadName) + (several ? ", several refused boxes" : ", one refused box"));
            TFmStockOut *w = newIssue();
            ASSERT_NE(w, nullptr);
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            QLineEdit *date = w->EdDate;
            date->setFocus();
            QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date, u"2024-02-30"_s);
            if (several)
                for (const char *field : {"Deptid", "carno"}) {
                    QLineEdit *other = box(w, QString::fromLatin1(field));
                    ASSERT_NE(other, nullptr);
                    QTest::keyClicks(other, u"ZZ"_s);
                }
            const MessagesTakeFocus boxes;
            const int before = told();
            const auto leave = [&] {
                const auto button = [&](QAction *a) { return qobject_cast<QToolButton *>(w->MdToolBar->widgetForAction(a)); };
                switch (road) {
                case Cancel: QTest::mouseClick(button(w->ActCancel), Qt::LeftButton); break;
                case TitleBar: w->close(); break;
                case Exit: QTest::mouseClick(button(w->ActExit), Qt::LeftButton); break;
                }
                flushEvents();
            };
            if (road == Cancel) {
                dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
                leave();
                EXPECT_EQ(told(), before + 1) << "the question alone: " << errors.join(u'\n').toStdString();
                EXPECT_NE(date->text(), u"2024-02-30"_s) << "the refused date is gone";
                EXPECT_TRUE(w->ActNew->isEnabled()) << "the document is browsed again";
            } else {
                dialogs.expectMessage(u"正在编辑资料中,是否要退出?"_s, plat::IdNo);
                leave();
                EXPECT_EQ(told(), before + 2) << "why, once, and the question: " << errors.join(u'\n').toStdString();
                EXPECT_TRUE(!errors.isEmpty() && errors.last().contains(u"“2024-02-30”不存在"_s));
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), date);
                EXPECT_EQ(date->selectedText(), u"2024-02-30"_s);
                dialogs.expectMessage(u"正在编辑资料中,是否要退出?"_s, plat::IdYes);
                leave();
                EXPECT_EQ(told(), before + 4) << errors.join(u'\n').toStdString();
            }
            EXPECT_TRUE(dialogs.done());
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockOut where BillNo='%1'").arg(billNo)), u"0"_s);
            for (const QPointer<plat::Form> &f : std::as_const(windows))
                delete f.data();
            windows.clear();
            flushEvents();
        }
}

// In the main window's frame, whose frame takes the focus while a tool button is held down: a
// refused header code says nothing while X退出 is down (a message then would swallow the
// click), and once it comes up the close says why once and asks.
TEST_F(StockKeysStay, XExitPressedInTheFrameTellsOnceItComesUp)
{
    TFmStockOut *w = newIssue();
    ASSERT_NE(w, nullptr);
    QMdiArea area;
    QMdiSubWindow *frame = area.addSubWindow(w);
    area.resize(1100, 700);
    area.show();
    frame->showMaximized();
    QApplication::setActiveWindow(&area);
    QLineEdit *code = box(w, u"Deptid"_s);
    ASSERT_NE(code, nullptr);
    code->setFocus();
    QTest::keyClicks(code, u"ZZ"_s);
    QWidget *exit = w->MdToolBar->widgetForAction(w->ActExit);
    ASSERT_NE(exit, nullptr);
    const int before = told();
    QTest::mousePress(exit, Qt::LeftButton);
    EXPECT_EQ(told(), before) << "no message while the button is down";
    dialogs.expectMessage(u"部门[ZZ]不存在,请重新输入或选择!"_s);
    dialogs.expectMessage(u"正在编辑资料中,是否要退出?"_s, plat::IdNo);
    QTest::mouseRelease(exit, Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(told(), before + 2);
    EXPECT_EQ(QApplication::focusWidget(), code);
    EXPECT_EQ(code->selectedText(), u"ZZ"_s);
    frame->setWidget(nullptr);
    w->setParent(nullptr);
}

// Every check a stock document's save makes of its own (the warehouse: unknown, no warehouse, one
// the operator may not use; a department that is gone; a line without goods or with a negative
// quantity) says why once and gives the keys to what the clerk must mend: the header box, or
// the line's cell, open for typing on the refused line, its whole text selected so the next key
// replaces it. Nothing is stored. Documents written by another road (a department deleted since,
// a negative line) meet the same step, and so does 增行 on a document without its warehouse.
TEST_F(StockKeysStay, EverySaveCheckGivesTheKeysToWhatItNames)
{
    struct Case
    {
        const char *cls;
        QStringList stored;                        // a document of another road, edited (none: a new one)
        std::function<void(TFmStockBill *)> fill; // what the clerk typed into a new one
        const char *message;
        const char *field; // the box or column that takes the keys
        bool cell;
        bool newLine = false; // refused by 增行, not by 保存
        QStringList required = {}; // "table.field" the field properties mark as required (不能为空)
    };
    const auto typeLine = [this](TFmStockBill *w, const char *goods, double qty) {
        ASSERT_TRUE(w->ActInsertSub->execute());
        if (*goods)
            set(w->AdsDetail, u"Goodsid"_s, QString::fromLatin1(goods));
        set(w->AdsDetail, u"Qty"_s, qty);
        w->AdsDetail->post();
    };
    const Case cases[] = {
        {"TFmStockIn", {}, [&](TFmStockBill *w) {
             set(w->AdsMaster, u"Deptid"_s, u"003"_s); // a department, typed where a warehouse goes
             typeLine(w, "TG01", 1);
         }, "不是仓库,请选择仓库!", "Deptid", false},
        {"TFmStockOut", {}, [this](TFmStockBill *w) {
             set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
             shell->logon.bCkAcc = false;
             shell->logon.ckAcclst = u"002;002001"_s;
         }, "请确定您对[T9-仓库]有访问权限!", "Deptid", false},
        {"TFmPurchase",
         {u"insert into Purchase(BillNo,ProvNo,Fdate,Deptid,bTrans,iState,Creater,CreateTime) "
          "values('TCGX1','P001','2031-01-02','TX9',0,0,'admin','2031-01-02')"_s},
         {}, "没有找到[TX9]仓库资料!", "Deptid", false},
        {"TFmStockBack",
         {u"insert into StockBack(BillNo,Fdate,Deptid,backdeptid,inoutid,bTrans,Creater,CreateTime) "
          "values('TTBX1','2031-01-02','T9','TX8',8,0,'admin','2031-01-02')"_s},
         {}, "没有找到[TX8]部门资料!", "backdeptid", false},
        {"TFmStockRtn", {}, [&](TFmStockBill *w) {
             set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
             typeLine(w, "", 2);
         }, "第1项没有物品,不能保存!", "Goodsid", true},
        {"TFmStockOut",
         {u"insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,bTrans,Creater,CreateTime,pcarid) "
          "values('TCKX1','2031-01-02','T9','003001',29,0,'admin','2031-01-02',0)"_s,
          u"insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TCKX1',1,'TG01','个',-1,5,-5)"_s},
         {}, "第1项数量小于零!!!", "Qty", true},
        {"TFmStockOut", {}, [](TFmStockBill *w) { set(w->AdsMaster, u"Deptid"_s, QString()); }, "请选择出货仓库!", "Deptid", false, true},
        // The common functions' required-field check, for the header and for a line: a new
        // document saved with the field left empty, the keys elsewhere.
        {"TFmStockOut", {}, [](TFmStockBill *w) { set(w->AdsMaster, u"Deptid"_s, u"T9"_s); }, "备注不能为空", "Remark", false,
         false, {u"StockOut.Remark"_s}},
        {"TFmStockIn", {}, [](TFmStockBill *w) {
             set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
             ASSERT_TRUE(w->ActInsertSub->execute());
             set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
             set(w->AdsDetail, u"Qty"_s, 1.0);
             w->masterEditor(u"Deptid"_s)->setFocus(); // the clerk went back to the header
         }, "备注不能为空", "Remark", true, false, {u"StockInDtl.Remark"_s}},
    };
    // The field properties mark a field as required; the cache of the table's properties goes,
    // so the window reads them again as it opens.
    const auto markAllRequired = [this](const QStringList &fields, bool on) {
        for (const QString &f : fields)
            markRequired(f, on);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + ": " + c.message);
        shell->logon.bCkAcc = true;
        execAll(c.stored);
        markAllRequired(c.required, true);
        auto *w = open<TFmStockBill>(QString::fromLatin1(c.cls));
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w->window());
        ASSERT_TRUE(c.stored.isEmpty() ? w->ActNew->execute() : w->ActEdit->execute());
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        if (c.fill)
            c.fill(w);
        const QString stored = scalar(QStringLiteral("select count(*) from %1 where BillNo='%2'").arg(w->Kind.masterTable, billNo));
        const MessagesTakeFocus boxes;
        const int before = told();
        dialogs.expectMessage(QString::fromUtf8(c.message));
        QTest::mouseClick(w->MdToolBar->widgetForAction(c.newLine ? w->ActInsertSub : w->ActSave), Qt::LeftButton);
        flushEvents();
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(told(), before + 1) << errors.join(u'\n').toStdString();
        auto *typing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        EXPECT_NE(typing, nullptr) << "the keys went nowhere to type";
        if (!typing) {
        } else if (c.cell) {
            EXPECT_TRUE(w->DbgDetail->isAncestorOf(typing)) << "the keys are not in a cell of the lines";
            EXPECT_EQ(w->DbgDetail->currentIndex().column(), w->DbgDetail->columnOfField(QString::fromLatin1(c.field)));
            EXPECT_EQ(w->DbgDetail->currentIndex().row(), 0);
        } else {
            EXPECT_EQ(typing, w->masterEditor(QString::fromLatin1(c.field)));
        }
        if (typing) {
            EXPECT_EQ(typing->selectedText(), typing->text()) << "the whole text selected, to be replaced";
            QTest::keyClicks(typing, u"7"_s);
            EXPECT_EQ(typing->text(), u"7"_s);
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where BillNo='%2'").arg(w->Kind.masterTable, billNo)), stored);
        plat::dropEditors(w);
        dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
        w->ActCancel->execute();
        flushEvents();
        markAllRequired(c.required, false);
    }
    shell->logon.bCkAcc = true;
}

// Quick goods entry refuses a name, a unit or a kind left empty (blanks typed are empty): said
// once, and the keys go to the box the refusal names, its whole text selected, so the next
// keys replace it there; the dialog stays open and no goods item is stored. By a click on
// 确定 and by its Alt+O.
TEST_F(StockKeysStay, QuickGoodsEntryGivesTheKeysToTheBoxItsRefusalNames)
{
    exec(u"delete from Goods where cName in ('测试快录件','快录件')"_s);
    struct Case
    {
        const char *box;
        const char *message;
    };
    const Case cases[] = {
        {"EdName", "物品名称不能为空!"},
        {"CbUnit", "单位不能为空!"},
        {"EdKind", "物品分类不能为空"},
    };
    const std::pair<const char *, std::function<void(TFmInputGoods *)>> roads[] = {
        {"a click on 确定", [](TFmInputGoods *d) { QTest::mouseClick(d->BtnOk, Qt::LeftButton); }},
        {"Alt+O", [](TFmInputGoods *d) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_O, Qt::AltModifier);
         }},
    };
    const QString goodsBefore = scalar(u"select count(*) from Goods"_s);
    for (const Case &c : cases)
        for (const auto &[roadName, road] : roads) {
            SCOPED_TRACE(std::string(c.message) + " by " + roadName);
            bool ran = false;
            dialogs.expectDialog(u"TFmInputGoods"_s, [&](QWidget *dlg) {
                auto *d = qobject_cast<TFmInputGoods *>(dlg);
                if (!d)
                    return int(plat::mrCancel);
                ran = true;
                QApplication::setActiveWindow(d);
                // Every box filled as the clerk would, then blanks typed over the one refused;
                // the keys are left in the next box, as by Tab.
                const auto fill = [](QWidget *box, const QString &text) {
                    auto *combo = qobject_cast<QComboBox *>(box);
                    typeText(combo ? combo->lineEdit() : box, text);
                };
                fill(d->EdName, u"快录件"_s);
                fill(d->CbUnit, u"个"_s);
                fill(d->EdKind, u"001001"_s);
                QWidget *refused = d->findChild<QWidget *>(QLatin1String(c.box));
                EXPECT_NE(refused, nullptr);
                if (!refused)
                    return int(plat::mrCancel);
                fill(refused, u"  "_s);
                d->EdSpecs->setFocus();
                flushEvents();
                const int before = told();
                {
                    const MessagesTakeFocus boxes;
                    dialogs.expectMessage(QString::fromUtf8(c.message));
                    road(d);
                    flushEvents();
                }
                EXPECT_TRUE(dialogs.done());
                EXPECT_EQ(told(), before + 1) << errors.join(u'\n').toStdString();
                EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
                EXPECT_EQ(d->modalResult(), 0);
                QLineEdit *line = qobject_cast<QLineEdit *>(refused);
                if (auto *combo = qobject_cast<QComboBox *>(refused))
                    line = combo->lineEdit();
                QWidget *focus = QApplication::focusWidget();
                EXPECT_TRUE(focus == refused || focus == line)
                    << "the keys went to " << (focus ? focus->objectName().toStdString() : "nowhere");
                EXPECT_EQ(line->selectedText(), u"  "_s) << "its whole text selected";
                QTest::keyClicks(focus ? focus : line, u"7"_s);
                EXPECT_EQ(line->text(), u"7"_s) << "the next key replaces the refused text";
                return int(plat::mrCancel);
            });
            QString code;
            EXPECT_FALSE(InputGoodsInfo(u"快录件"_s, code));
            EXPECT_TRUE(ran);
            EXPECT_EQ(scalar(u"select count(*) from Goods"_s), goodsBefore) << "no goods item stored";
            flushEvents(); // the dialog closed is freed, as the program's event loop frees it
        }
}

// 确定 in the new count's dialog without a warehouse is refused there: the dialog stays, the keys
// in 盘点仓库, so the warehouse typed next is the count's; no count is made meanwhile.
TEST_F(StockKeysStay, ACountWithoutAWarehouseIsRefusedInItsDialog)
{
    auto *w = open<TFmStockCheck>(u"TFmStockCheck"_s);
    ASSERT_NE(w, nullptr);
    exec(u"delete from StockCheck where bTrans=0"_s);
    const QString counts = scalar(u"select count(*) from StockCheck"_s);
    bool ran = false;
    dialogs.expectDialog(u"TFmNewStockCheck"_s, [&](QWidget *dlg) {
        auto *d = qobject_cast<TFmNewStockCheck *>(dlg);
        if (!d)
            return int(plat::mrCancel);
        ran = true;
        QApplication::setActiveWindow(d);
        d->EdDeptId->clear();
        d->RbAllGoods->setFocus();
        const int before = told();
        {
            const MessagesTakeFocus boxes;
            dialogs.expectMessage(u"仓库为空,不能创建盘点数据!~"_s);
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
            flushEvents();
        }
        EXPECT_EQ(told(), before + 1);
        EXPECT_TRUE(d->isVisible()) << "the dialog stays";
        EXPECT_EQ(d->modalResult(), 0);
        EXPECT_EQ(QApplication::focusWidget(), d->EdDeptId) << "the keys go to 盘点仓库";
        EXPECT_EQ(scalar(u"select count(*) from StockCheck"_s), counts);
        QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
        return d->modalResult();
    });
    w->ActNew->execute();
    EXPECT_TRUE(ran);
    EXPECT_EQ(scalar(u"select count(*) from StockCheck"_s), counts);
}

// A prompt that refuses what was typed (采购订单's state by hand, 商品库存表's layer price) says why
// once and stays, the refused text selected in its box, so the keys typed next replace it; the
// text it takes is written. By a click on 确定, by Alt+O and by Enter.
TEST_F(StockKeysStay, APromptKeepsTheTextItRefuses)
{
    ASSERT_TRUE(moduleLoaded(LOGON_MODULE_FILE)); // the prompt, as the shell loads it
    execAll({u"insert into Purchase(BillNo,ProvNo,Fdate,Deptid,bTrans,iState,Creater,CreateTime) "
             "values('TCGP1','P001','2031-01-02','T9',0,0,'admin','2031-01-02')"_s,
             u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-01-05','T9','TG01','个',5,10,50)"_s});
    const QString layer = scalar(u"select max(stkno) from GoodsStock where Deptid='T9' and Goodsid='TG01'"_s);
    struct Row
    {
        const char *window;
        QString typed, message, taken;
        QString stored, before, after; // what the server holds, before and once the text is taken
        QStringList saidOnTaking = {};
    };
    const QString state = u"select iState from Purchase where BillNo='TCGP1'"_s;
    const QString price = QStringLiteral("select Price from GoodsStock where stkno=%1").arg(layer);
    const Row table[] = {
        {"采购订单", u"x"_s, u"输入不正确"_s, u"3"_s, state, u"0"_s, u"3"_s},
        {"采购订单", u"4"_s, u"输入不正确"_s, u"3"_s, state, u"0"_s, u"3"_s},
        {"商品库存表", u"8x0"_s, u"库存单价：“8x0”不是有效的数值"_s, u"11"_s, price, u"10"_s, u"11"_s, {u"更新单价成功!"_s}},
        {"商品库存表", u"10"_s, u"单价相同,系统不接受修改操作!"_s, u"11"_s, price, u"10"_s, u"11"_s, {u"更新单价成功!"_s}},
    };
    const std::pair<const char *, std::function<void(QWidget *, QLineEdit *)>> roads[] = {
        {"a click on 确定", [](QWidget *d, QLineEdit *) { QTest::mouseClick(d->findChild<QPushButton *>(u"BtnOk"_s), Qt::LeftButton); }},
        {"Alt+O", [](QWidget *, QLineEdit *text) { QTest::keyClick(text, Qt::Key_O, Qt::AltModifier); }},
        {"Enter", [](QWidget *, QLineEdit *text) { QTest::keyClick(text, Qt::Key_Return); }},
    };
    for (const Row &r : table)
        for (const auto &[roadName, road] : roads) {
            SCOPED_TRACE(std::string(r.window) + " “" + r.typed.toStdString() + "” by " + roadName);
            execAll({u"update Purchase set iState=0 where BillNo='TCGP1'"_s,
                     QStringLiteral("update GoodsStock set Price=10,Amount=50 where stkno=%1").arg(layer)});
            std::function<void()> ask;
            if (QString::fromUtf8(r.window) == u"采购订单") {
                auto *w = open<TFmPurchase>(u"TFmPurchase"_s);
                ASSERT_NE(w, nullptr);
                ASSERT_TRUE(w->AdsMaster->locate(u"BillNo"_s, plat::Variant(u"TCGP1"_s)));
                ask = [w] { QTest::mouseClick(w->BtnState, Qt::LeftButton); };
            } else {
                auto *w = open<TFmGoodsStock>(u"TFmGoodsStock"_s);
                ASSERT_NE(w, nullptr);
                ASSERT_TRUE(w->AdsQueryData->locate(u"stkno"_s, plat::Variant(layer.toInt())));
                ask = [w] {
                    QApplication::setActiveWindow(w->window());
                    w->DbgGoodStock->setFocus();
                    QTest::keyClick(w->DbgGoodStock, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
                };
            }
            bool ran = false;
            dialogs.expectDialog(u"TFmInputQueryEx"_s, [&](QWidget *d) {
                ran = true;
                QApplication::setActiveWindow(d);
                auto *text = d->findChild<QLineEdit *>(u"EdText"_s);
                if (!text) {
                    ADD_FAILURE() << "no EdText";
                    return int(plat::mrCancel);
                }
                QTest::keyClicks(text, r.typed); // over the value offered, selected
                EXPECT_EQ(text->text(), r.typed);
                const int before = told();
                {
                    const MessagesTakeFocus boxes;
                    road(d, text);
                    flushEvents();
                }
                EXPECT_EQ(told(), before + 1) << "said once: " << dialogs.messages().join(u'\n').toStdString();
                EXPECT_TRUE(d->isVisible()) << "the prompt stays";
                EXPECT_EQ(QApplication::focusWidget(), text) << "the keys stay in its box";
                EXPECT_EQ(text->selectedText(), r.typed) << "the refused text selected";
                QTest::keyClicks(text, r.taken);
                EXPECT_EQ(text->text(), r.taken) << "the keys typed next replace it";
                EXPECT_EQ(scalar(r.stored), r.before) << "nothing written meanwhile";
                road(d, text);
                flushEvents();
                return static_cast<plat::Form *>(d)->modalResult();
            });
            dialogs.expectMessage(r.message);
            for (const QString &m : r.saidOnTaking)
                dialogs.expectMessage(m);
            ask();
            flushEvents();
            EXPECT_TRUE(ran) << "no prompt";
            EXPECT_TRUE(dialogs.done());
            EXPECT_EQ(scalar(r.stored), r.after) << "the text taken is written";
            for (const QPointer<plat::Form> &w : std::as_const(windows))
                delete w.data();
            windows.clear();
            flushEvents();
        }
}
