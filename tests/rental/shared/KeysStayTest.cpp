// A refused value keeps the keys in the rental editors, driven by keys as a clerk drives them:
// a box whose text is refused keeps the focus, its text selected, so what is typed next lands
// in it; and 取消 and every close get past refused values with one word about them and the
// window's own question, never a chain of messages, storing nothing.
#include "ModuleWindowTest.h"

#include "billing/AbillEdEx.h"
#include "billing/AbillEx.h"
#include "billing/IncmEd.h"
#include "billing/Tbgjinfo.h"
#include "contracts/ContractEd.h"
#include "customers/CustomerEd.h"
#include "fleet/BxAdd.h"
#include "fleet/Car.h"
#include "fleet/CarEd.h"
#include "fleet/Pjaz.h"
#include "fleet/PjazEd.h"
#include "fleet/Upkeep.h"
#include "goods/GoodsEd.h"
#include "ledger/IandeTypeEd.h"
#include "ledger/IncmExpEd.h"
#include "staff/Employee.h"
#include "staff/EmployeeEd.h"
#include "staff/Leavelst.h"
#include "staff/LeavelstEd.h"
#include "trucktypes/CarTypeEd.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "MessagesTakeFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

class KeysStay : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        tag = rowTag(QStringLiteral("KS"));
        execAll({
            QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values ('%1','客户%1',0,0,0)").arg(tag),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values ('HT%1','2024-03-01','%1','客户%1','工程')").arg(tag),
        });
    }

    // A key as the keyboard sends it: to the control that has the focus.
    static void press(QWidget *window, int key, Qt::KeyboardModifiers mods = {})
    {
        QApplication::setActiveWindow(window);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key(key), mods);
    }
    // Text typed over what a box shows, the focus left where it was.
    static void typeAside(QWidget *box, const QString &text)
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(box, Qt::Key_Control);
        QTest::keyClicks(box, text);
    }
    static QToolButton *toolButton(TFmBillBaseEd *ed, QAction *action)
    {
        return qobject_cast<QToolButton *>(ed->RzToolbar1->widgetForAction(action));
    }
    // Every message shown so far: the dialog seam's and the refusals the error handler took.
    int told() const { return int(dialogs.messages().size() + errors.size()); }

    QString tag;
};

QLineEdit *lineOf(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

QString selectedText(QWidget *w)
{
    QLineEdit *line = lineOf(w);
    return line ? line->selectedText() : QString();
}

QString textOf(QWidget *w)
{
    QLineEdit *line = lineOf(w);
    return line ? line->text() : QString();
}

} // namespace

// In the pumping-bill editor a box whose text is refused keeps the keys, whichever way the
// clerk tries to leave it: "abc" in 油费 and Tab, then 7 puts 7 into 油费, and neither 送管费
// nor the total takes it; a time and a contract number refused stay where they were typed.
TEST_F(KeysStay, ARefusedBoxOfTheBillEditorKeepsTheKeys)
{
    auto *list = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
    ASSERT_NE(list, nullptr);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        plat::ClientDataSet *bill = ed->dataSet();
        struct Box
        {
            QLineEdit *box;
            QString refused, message, mended;
            const char *field;
        };
        const Box boxes[] = {
            {ed->EdYfamt, QStringLiteral("abc"), QStringLiteral("油费：“abc”不是有效的数值"), QStringLiteral("7"), "yfamt"},
            {ed->EdFtime, QStringLiteral("25:99"), QStringLiteral("“25:99”"), QStringLiteral("08:30"), "fdate"},
            {ed->EdPBillno, QStringLiteral("HT-NONE"), QStringLiteral("合同号[HT-NONE]不存在"), QStringLiteral("HT") + tag, "pBillno"},
        };
        struct Road
        {
            const char *name;
            std::function<void(QLineEdit *)> run;
        };
        const Road roads[] = {
            {"Tab", [&](QLineEdit *box) { QTest::keyClick(box, Qt::Key_Tab); }},
            {"a click into 送管费", [&](QLineEdit *) { QTest::mouseClick(ed->EdSgamt, Qt::LeftButton); }},
            {"Alt+S", [&](QLineEdit *) { press(ed, Qt::Key_S, Qt::AltModifier); }},
        };
        for (const Box &b : boxes)
            for (const Road &road : roads) {
                SCOPED_TRACE(std::string(b.field) + " left by " + road.name);
                const QString fee = ed->EdSgamt->text();
                const double total = bill->fieldByName(QStringLiteral("amount")).asFloat()
                                     - bill->fieldByName(QStringLiteral("yfamt")).asFloat();
                const int before = told();
                {
                    const MessagesTakeFocus boxesTakeFocus;
                    typeText(b.box, b.refused);
                    if (b.message.startsWith(QStringLiteral("合同号")))
                        dialogs.expectMessage(b.message);
                    road.run(b.box);
                    flushEvents();
                }
                EXPECT_EQ(told(), before + 1) << "said once: " << errors.join(u'\n').toStdString();
                if (!errors.isEmpty() && !b.message.startsWith(QStringLiteral("合同号"))) {
                    EXPECT_TRUE(errors.last().contains(b.message)) << errors.last().toStdString();
                }
                EXPECT_EQ(QApplication::focusWidget(), b.box) << "the focus stays in the refused box";
                EXPECT_EQ(selectedText(b.box), b.refused) << "its text selected";
                QTest::keyClicks(QApplication::focusWidget(), b.mended);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                flushEvents();
                EXPECT_EQ(told(), before + 1);
                EXPECT_EQ(b.box->text(), b.mended) << "the keys typed next went into the refused box";
                EXPECT_EQ(ed->EdSgamt->text(), fee) << "送管费 took none of them";
                if (b.box == ed->EdYfamt) {
                    EXPECT_EQ(bill->fieldByName(QStringLiteral("yfamt")).asFloat(), 7.0);
                    EXPECT_EQ(ed->EdAmount->text().remove(u',').toDouble(), total + 7) << "the total painted holds 油费's 7";
                }
            }
        dialogs.expectMessage(QStringLiteral("正在新增记录"), plat::IdYes);
        ed->ActExit->execute();
        return ed->modalResult();
    });
    list->ActNew->execute();
}

// A save refused by a window's own check (a code taken, a figure the record may not hold, a
// question answered 否) says why once and hands the keys to the box it names, its whole text
// selected: what the clerk types next replaces the text ("PK02" over a taken "PK01", never
// "PK01PK02"), and nothing was stored. Every rental editor that checks its record before the
// save walks the same road.
TEST_F(KeysStay, ASaveRefusedByTheWindowsOwnCheckGivesTheKeysToTheBoxItNames)
{
    const QString other = tag + QStringLiteral("B"); // a second truck, a second employee
    const QString category = QStringLiteral("K") + tag.right(2);
    const QString dept = scalar(QStringLiteral("select min(DepartId) from Depart"));
    const QString negative = tag + QStringLiteral("-N"), confirmed = tag + QStringLiteral("-C");
    execAll({
        QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag),
        QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(other),
        QStringLiteral("insert into carType(ctname) values ('%1型')").arg(tag),
        QStringLiteral("insert into car(carno,pumps) values ('%1C','%1型')").arg(tag),
        QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('%1','押金%1',0)").arg(category),
        QStringLiteral("insert into ABincm(recno,Fdate,Amt,iFlag,itemno) values ('%1','2024-03-01',5,1,'%2')").arg(tag, category),
        QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,TypeDesc,bDis) "
                       "values ('%1','员工%1','2024-05-10','2024-05-08',0,'事假',0)").arg(tag),
        QStringLiteral("insert into Goods(Goodsid,CName) values ('%1G','物品%1')").arg(tag),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,SFZH,PYRQ,Deptid,rylb) "
                       "values ('%1','%1','甲%1','110%1','2020-01-01','%2','在职')").arg(tag, dept),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,SFZH,PYRQ,Deptid,rylb) "
                       "values ('%1','%1','乙%1','220%1','2020-01-01','%2','在职')").arg(other, dept),
        // a bill stored before its volume was refused as typed
        QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                       " values ('%1','HT%2','%2','客户%2','2024-05-10','%2','37米',-5,0.5,100,0,100,2,0)").arg(negative, tag),
        QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                       " values ('%1','HT%2','%2','客户%2','2024-05-10','%2','37米',10,0.5,300,0,300,2,0)").arg(confirmed, tag),
        QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(confirmed),
    });
    // The clerk's ways to save and to leave: Alt+S and 取消 then X退出 in the record editors, the
    // save and cancel buttons in the collection and insurance windows.
    const auto altS = [](QWidget *ed) { press(ed, Qt::Key_S, Qt::AltModifier); };
    const auto dropAndExit = [](QWidget *w) {
        auto *ed = qobject_cast<TFmBillBaseEd *>(w);
        ed->ActCancel->execute();
        ed->ActExit->execute();
    };
    // Opens the list window of that class on the row whose field holds value (none: the list
    // as it opens) and runs one of its commands there.
    using Command = std::function<QAction *(TBaseFm *)>;
    const Command newRecord = [](TBaseFm *w) { return w->ActNew; };
    const Command change = [](TBaseFm *w) { return w->ActEdit; };
    const auto fromList = [this](const char *list, const char *field, const QString &value, const Command &command) {
        return [=, this] {
            auto *w = open<TFmBillBaseFmEx>(QString::fromLatin1(list));
            ASSERT_NE(w, nullptr);
            if (field) {
                ASSERT_TRUE(w->AdsMain->locate(QString::fromLatin1(field), plat::Variant(value))) << list << " lists " << value.toStdString();
            }
            if (auto *bills = qobject_cast<TFmAbillEx *>(w))
                bills->refreshMoneyActions();
            command(w)->trigger();
        };
    };
    // Types text into a box as the clerk does and leaves it with Tab.
    const auto typeAndLeave = [](QWidget *box, const QString &text) {
        typeText(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    // 增加 in the contract editor, and 120 typed into the new line's 方量: a line without its
    // pump type. The refusal names the line's 泵式 cell.
    const auto typePriceLine = [](QWidget *ed) -> QWidget * {
        auto *c = qobject_cast<TFmContractEd *>(ed);
        QTest::mouseClick(c->BtnAddLine, Qt::LeftButton);
        const QModelIndex price = c->DbgPrice->model()->index(c->AdsPrice->currentRow(), c->DbgPrice->columnOfField(QStringLiteral("priceFL")));
        QTest::mouseClick(c->DbgPrice->viewport(), Qt::LeftButton, {}, c->DbgPrice->visualRect(price).center());
        QTest::keyClicks(c->DbgPrice, QStringLiteral("1"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
        return c->DbgPrice;
    };
    // 取消 drops the unfinished line without reading it, and without a word; X退出 then leaves
    // without a question, the price typed never stored.
    const auto dropLineAndExit = [this](QWidget *ed) {
        auto *c = qobject_cast<TFmContractEd *>(ed);
        const int before = told();
        const qsizetype errorsBefore = errors.size(), messagesBefore = dialogs.messages().size();
        const auto said = [&] { return (errors.mid(errorsBefore) + dialogs.messages().mid(messagesBefore)).join(u'\n').toStdString(); };
        QTest::mouseClick(toolButton(c, c->ActCancel), Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(told(), before) << "取消 said: " << said();
        EXPECT_EQ(c->AdsPrice->state(), plat::DataSetState::Browse) << "the unfinished line is gone";
        QTest::mouseClick(toolButton(c, c->ActExit), Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(told(), before) << "X退出 said: " << said();
        EXPECT_FALSE(c->isVisible()) << "X退出 left";
    };
    struct Window
    {
        const char *name;
        std::function<void()> open; // opens the editor, which runs in the dialog script
        const char *editor;
        std::function<QWidget *(QWidget *)> type; // types what the check refuses; the box the refusal names
        std::function<void(QWidget *)> save, leave;
        QString refusal;
        int answer; // to the refusal's message or question
        QString stored; // what the server holds of the record
        const char *cell = nullptr; // the box is a grid: the field whose cell on the line takes the keys
    };
    const Window editors[] = {
        {"客户", fromList("TFmCustomer", nullptr, {}, newRecord), "TFmCustomerEd",
         [=, this](QWidget *ed) {
             auto *c = qobject_cast<TFmCustomerEd *>(ed);
             typeAndLeave(c->EdCustName, QStringLiteral("重号客户"));
             typeAndLeave(c->EdCustNo, tag);
             return c->EdCustNo;
         },
         altS, dropAndExit, QStringLiteral("客户编号重复，请重新编号!"), plat::IdOk,
         QStringLiteral("select custno,custName from customer where custno like '%1%' or custName='重号客户'").arg(tag)},
        {"收支管理", fromList("TFmIncmExp", nullptr, {}, newRecord), "TFmIncmExpEd",
         [=, this](QWidget *ed) {
             auto *e = qobject_cast<TFmIncmExpEd *>(ed);
             typeAndLeave(e->EdItemNo, QStringLiteral("102"));
             typeAndLeave(e->EdAmt, QStringLiteral("0"));
             return e->EdAmt;
         },
         altS, dropAndExit, QStringLiteral("金额不能为零"), plat::IdOk, QStringLiteral("select count(*) from ABincm")},
        {"收支类别", fromList("TFmiandeType", "ItemNo", category, change), "TFmIandeTypeEd",
         [=, this](QWidget *ed) {
             auto *e = qobject_cast<TFmIandeTypeEd *>(ed);
             typeAndLeave(e->EdItemNo, QStringLiteral("Q") + category.mid(1)); // a code is three characters
             return e->EdItemNo;
         },
         altS, dropAndExit, QStringLiteral("收支类型已引用,不能修改!"), plat::IdOk,
         QStringLiteral("select ItemNo,TypeName from iandeType where ItemNo in ('%1','Q%2')").arg(category, category.mid(1))},
        {"请假 (stored ending before it starts)", fromList("TFmLeavelst", "empno", tag, change), "TFmLeaveLstEd",
         [=, this](QWidget *ed) {
             auto *e = qobject_cast<TFmLeaveLstEd *>(ed);
             typeAndLeave(e->EdCause, QStringLiteral("看病"));
             return e->EdFDate2;
         },
         altS, dropAndExit, QStringLiteral("结束日期不能早于开始日期!"), plat::IdOk,
         QStringLiteral("select FDate1,Fdate2,Cause from Leavelst where empno='%1'").arg(tag)},
        {"泵送单 (customer)", fromList("TFmAbillEx", nullptr, {}, newRecord), "TFmAbillEdEx",
         [=, this](QWidget *ed) {
             auto *b = qobject_cast<TFmAbillEdEx *>(ed);
             typeAndLeave(b->EdCarno, tag);
             typeAndLeave(b->CbCustname, QStringLiteral("  "));
             return b->CbCustname;
         },
         altS, dropAndExit, QStringLiteral("客户名称不能为空!"), plat::IdOk,
         QStringLiteral("select count(*) from abill where carno='%1'").arg(tag)},
        {"泵送单 (truck)", fromList("TFmAbillEx", nullptr, {}, newRecord), "TFmAbillEdEx",
         [=, this](QWidget *ed) {
             auto *b = qobject_cast<TFmAbillEdEx *>(ed);
             typeAndLeave(b->EdPBillno, QStringLiteral("HT") + tag);
             typeAndLeave(b->EdCarno, QStringLiteral("  "));
             return b->EdCarno;
         },
         altS, dropAndExit, QStringLiteral("车号不能为空!"), plat::IdOk,
         QStringLiteral("select count(*) from abill where custno='%1'").arg(tag)},
        {"泵送单 (stored negative volume)", fromList("TFmAbillEx", "abno", negative, change), "TFmAbillEdEx",
         [=, this](QWidget *ed) {
             auto *b = qobject_cast<TFmAbillEdEx *>(ed);
             typeAndLeave(b->EdRemark, QStringLiteral("改"));
             return b->EdBsfl;
         },
         altS, dropAndExit, QStringLiteral("方量不能为负数!"), plat::IdOk,
         QStringLiteral("select bsfl,remark,amount from abill where abno='%1'").arg(negative)},
        {"收款", fromList("TFmAbillEx", "abno", confirmed, [](TBaseFm *w) -> QAction * { return qobject_cast<TFmAbillEx *>(w)->ActCollect; }), "TFmIncmEd",
         [=, this](QWidget *ed) {
             auto *c = qobject_cast<TFmIncmEd *>(ed);
             c->AdsEntry->setValue(QStringLiteral("itemno"), plat::Variant(QStringLiteral("101")));
             typeAndLeave(c->EdAmt, QStringLiteral("0"));
             return c->EdAmt;
         },
         [](QWidget *ed) { QTest::mouseClick(qobject_cast<TFmIncmEd *>(ed)->BtnSave, Qt::LeftButton); },
         [](QWidget *ed) {
             auto *c = qobject_cast<TFmIncmEd *>(ed);
             c->CancelEntry();
             c->BtnExit->click();
         },
         QStringLiteral("收款金额不能为零"), plat::IdOk, QStringLiteral("select count(*) from ABincm where pabno='%1'").arg(confirmed)},
        {"车辆保养", fromList("TFmCarmt", nullptr, {}, newRecord), "TFmcarmtEd",
         [=, this](QWidget *ed) {
             QWidget *carno = qobject_cast<TFmCarUpkeepEd *>(ed)->editors.value(QStringLiteral("carno"));
             typeAndLeave(carno, QStringLiteral("  "));
             return carno;
         },
         altS, dropAndExit, QStringLiteral("车号不能为空!"), plat::IdOk, QStringLiteral("select count(*) from carmt")},
        {"配件安装", fromList("TFmPjaz", nullptr, {}, newRecord), "TFmPjazEd",
         [=, this](QWidget *ed) {
             QWidget *goods = qobject_cast<TFmPjazEd *>(ed)->editors.value(QStringLiteral("goodsid"));
             typeAndLeave(goods, QStringLiteral("  "));
             return goods;
         },
         altS, dropAndExit, QStringLiteral("配件编号不能为空!"), plat::IdOk, QStringLiteral("select count(*) from tbPjaz")},
        {"保险", fromList("TFmCar", "carno", tag, [](TBaseFm *w) -> QAction * { return qobject_cast<TFmCar *>(w)->Actbx; }), "TFmbxAdd",
         [=, this](QWidget *ed) {
             auto *e = qobject_cast<TFmbxAdd *>(ed);
             typeAndLeave(e->EdInsAgent, QStringLiteral("人保"));
             typeAndLeave(e->EdAmt, QStringLiteral("-5"));
             return e->EdAmt;
         },
         [](QWidget *ed) { QTest::mouseClick(qobject_cast<TFmbxAdd *>(ed)->BtnSave, Qt::LeftButton); },
         [this](QWidget *ed) {
             auto *e = qobject_cast<TFmbxAdd *>(ed);
             dialogs.expectMessage(QStringLiteral("是否放弃?"), plat::IdYes);
             e->BtnCancel->click();
             e->BtnReturn->click();
         },
         QStringLiteral("保险费不能小于等于零"), plat::IdOk, QStringLiteral("select count(*) from bxlst where carno='%1'").arg(tag)},
        {"车辆", fromList("TFmCar", "carno", other, change), "TFmCarEd",
         [=, this](QWidget *ed) {
             auto *e = qobject_cast<TFmCarEd *>(ed);
             typeAndLeave(e->EdCarNo, tag);
             return e->EdCarNo;
         },
         altS, dropAndExit, QStringLiteral("车号重复."), plat::IdOk,
         QStringLiteral("select carno from car where carno like '%1%' order by carno").arg(tag)},
        {"车型", fromList("TFmCarType", "ctname", tag + QStringLiteral("型"), change), "TFmCarTypeEd",
         [=, this](QWidget *ed) {
             auto *e = qobject_cast<TFmCarTypeEd *>(ed);
             typeAndLeave(e->EdCtName, tag + QStringLiteral("新型"));
             return e->EdCtName;
         },
         altS, dropAndExit, QStringLiteral("泵车类型已引用,不能修改!"), plat::IdOk,
         QStringLiteral("select ctname from carType where ctname like '%1%'").arg(tag)},
        {"物品", fromList("TFmGoods", nullptr, {}, newRecord), "TFmGoodsEd",
         [=, this](QWidget *ed) {
             auto *g = qobject_cast<TFmGoodsEd *>(ed);
             g->ckAuto->setChecked(false);
             typeAndLeave(g->EdCName, QStringLiteral("新物品%1").arg(tag));
             typeAndLeave(g->EdGoodsid, tag + QStringLiteral("G"));
             return g->EdGoodsid;
         },
         altS, dropAndExit, QStringLiteral("存在以下重编号物品"), plat::IdOk,
         QStringLiteral("select Goodsid,CName from Goods where Goodsid like '%1%' or CName like '新物品%1'").arg(tag)},
        {"合同 (a price line without its pump type, by its &S保存)", fromList("TFmContract", "billno", QStringLiteral("HT") + tag, change),
         "TFmContractEd", typePriceLine, [](QWidget *ed) { QTest::mouseClick(qobject_cast<TFmContractEd *>(ed)->BtnSaveLine, Qt::LeftButton); },
         dropLineAndExit, QStringLiteral("泵式不能为空."), plat::IdOk,
         QStringLiteral("select count(*) from ContractDtl where billno='HT%1'").arg(tag), "ctname"},
        {"合同 (a price line without its pump type, by 确定)", fromList("TFmContract", "billno", QStringLiteral("HT") + tag, change),
         "TFmContractEd", typePriceLine, [](QWidget *ed) { press(ed, Qt::Key_O, Qt::AltModifier); }, dropLineAndExit,
         QStringLiteral("泵式不能为空."), plat::IdOk, QStringLiteral("select count(*) from ContractDtl where billno='HT%1'").arg(tag), "ctname"},
        {"人事资料 (a taken ID number, 否)", fromList("TFmEmployee", "EmpId", other, change), "TFmEmpEd",
         [=, this](QWidget *ed) {
             QWidget *id = qobject_cast<TFmEmpEd *>(ed)->editors.value(QStringLiteral("SFZH"));
             typeAndLeave(id, QStringLiteral("110") + tag);
             return id;
         },
         altS, dropAndExit, QStringLiteral("存在相同身份证号"), plat::IdNo,
         QStringLiteral("select EmpId,SFZH from employees where EmpId like '%1%' order by EmpId").arg(tag)},
    };
    for (const Window &win : editors) {
        SCOPED_TRACE(win.name);
        const QStringList storedBefore = rows(win.stored);
        bool ran = false;
        dialogs.expectDialog(QString::fromLatin1(win.editor), [&](QWidget *ed) {
            ran = true;
            QApplication::setActiveWindow(ed);
            QWidget *box = win.type(ed);
            flushEvents();
            auto *grid = qobject_cast<plat::DataGrid *>(box);
            const int line = grid ? grid->dataSet()->currentRow() : -1;
            // A cell's text as the line holds it (a pump type not chosen yet is empty).
            const QString text = win.cell ? grid->dataSet()->fieldByName(QLatin1String(win.cell)).asString() : textOf(box);
            EXPECT_TRUE(win.cell || !text.isEmpty()) << "the box holds a text to be replaced";
            const int before = told();
            {
                const MessagesTakeFocus boxesTakeFocus;
                dialogs.expectMessage(win.refusal, win.answer);
                win.save(ed);
                flushEvents();
            }
            EXPECT_TRUE(dialogs.done()) << "the refusal was said";
            EXPECT_EQ(told(), before + 1) << "said once: " << dialogs.messages().join(u'\n').toStdString()
                                          << errors.join(u'\n').toStdString();
            EXPECT_TRUE(ed->isVisible()) << "the editor stays";
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && (focus == box || box->isAncestorOf(focus)))
                << "the keys go to the box named, not to " << (focus ? focus->objectName().toStdString() : "nowhere");
            if (win.cell) {
                // the cell of that field on the refused line, open for typing
                EXPECT_EQ(grid->currentIndex().column(), grid->columnOfField(QLatin1String(win.cell)));
                EXPECT_EQ(grid->currentIndex().row(), line);
                EXPECT_TRUE(focus && focus != grid && grid->isAncestorOf(focus)) << "the cell is not open for typing";
                if (focus && grid->isAncestorOf(focus))
                    box = focus;
            }
            EXPECT_EQ(selectedText(box), text) << "its whole text selected";
            QTest::keyClicks(focus ? focus : box, QStringLiteral("7"));
            EXPECT_EQ(textOf(box), QStringLiteral("7")) << "the next key replaces the refused text";
            win.leave(ed);
            flushEvents();
            return int(plat::mrCancel);
        });
        win.open();
        EXPECT_TRUE(ran) << win.editor << " did not open";
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(rows(win.stored), storedBefore) << "nothing was stored";
        for (const QPointer<plat::Form> &w : std::as_const(windows))
            delete w.data();
        windows.clear();
        flushEvents();
    }
}

// A value the save refuses (a volume, hours or shifts below zero, a departure before the
// arrival, a leave ending before it begins) is refused as its box is left, as a number that
// does not read is: said once, the box keeping the keys with its text selected and the field
// its value, so no figure the window paints is worked out of it. Mended, the figures follow.
TEST_F(KeysStay, AValueTheSaveRefusesIsRefusedAsItsBoxIsLeft)
{
    const QString abno = tag + QStringLiteral("-P");
    execAll({
        QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag),
        QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,prfl,prtb,prtb2,prtb3,bsfl,bstbtim,bstb,"
                       "inTime,outime,amount,inAmt,ovAmt,istat,cType) values ('%1','HT%2','%2','客户%2','2024-05-10','%2','37米',"
                       "20,3200,1000,1600,39,4,1,'2024-05-10 08:00','2024-05-10 12:00',0,0,0,2,0)").arg(abno, tag),
        QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,TypeDesc,bDis) "
                       "values ('%1','员工%1','2024-05-10','2024-05-12',3,'事假',0)").arg(tag),
    });
    struct Value
    {
        QLineEdit *box;
        QString refused, message;
    };
    // Types each value into its box and leaves it with Tab; the painted figures are read
    // before and after, and the box is mended by typing its text back.
    const auto walk = [this](const QList<Value> &values, const QList<QLineEdit *> &figures, plat::ClientDataSet *ds,
                             const char *field0) {
        for (const Value &v : values) {
            SCOPED_TRACE(v.message.toStdString() + " from " + v.refused.toStdString());
            const QString shown = v.box->text();
            v.box->setFocus(); // the figures are painted as they are while the clerk types
            flushEvents();
            QList<QLineEdit *> painted = figures;
            painted.removeAll(v.box);
            QStringList figuresBefore;
            QList<QImage> paintedBefore;
            for (QLineEdit *f : std::as_const(painted)) {
                figuresBefore << f->text();
                paintedBefore << f->grab().toImage();
            }
            const plat::Variant held = ds->fieldByName(QString::fromLatin1(field0)).value();
            const int before = told();
            {
                const MessagesTakeFocus boxesTakeFocus;
                typeText(v.box, v.refused);
                QTest::keyClick(v.box, Qt::Key_Tab);
                flushEvents();
            }
            EXPECT_EQ(told(), before + 1) << "said once: " << errors.join(u'\n').toStdString();
            EXPECT_TRUE(!errors.isEmpty() && errors.last().contains(v.message)) << errors.join(u'\n').toStdString();
            EXPECT_EQ(QApplication::focusWidget(), v.box) << "the box keeps the keys";
            EXPECT_EQ(v.box->selectedText(), v.refused) << "its text selected";
            for (int i = 0; i < painted.size(); ++i) {
                EXPECT_EQ(painted[i]->text(), figuresBefore[i]) << painted[i]->objectName().toStdString() << " painted from the refused value";
                EXPECT_EQ(painted[i]->grab().toImage(), paintedBefore[i]) << painted[i]->objectName().toStdString();
            }
            EXPECT_EQ(ds->fieldByName(QString::fromLatin1(field0)).value().toString(), held.toString()) << "the fields keep their values";
            QTest::keyClicks(v.box, shown);
            QTest::keyClick(v.box, Qt::Key_Tab);
            flushEvents();
            EXPECT_EQ(told(), before + 1) << "the mended value is taken without a word";
            EXPECT_NE(QApplication::focusWidget(), v.box);
        }
    };

    auto *bills = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
    ASSERT_NE(bills, nullptr);
    ASSERT_TRUE(bills->AdsMain->locate(QStringLiteral("abno"), plat::Variant(abno)));
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        typeText(ed->EdBsfl, QStringLiteral("39"));
        QTest::keyClick(ed->EdBsfl, Qt::Key_Tab); // the bill priced as the editor prices it
        flushEvents();
        EXPECT_EQ(ed->EdAmount->text().remove(u','), QStringLiteral("2380")) << "4 hours of 37米 with 39 m³";
        walk({{ed->EdBsfl, QStringLiteral("-5"), QStringLiteral("方量不能为负数!")},
              {ed->EdBstbtim, QStringLiteral("-1"), QStringLiteral("台班不能为负数!")},
              {ed->EdBstb, QStringLiteral("-1"), QStringLiteral("台班数不能为负数!")},
              {ed->EdOutime, QStringLiteral("2024-05-10 07:00"), QStringLiteral("退场时间不能早于进场时间!")},
              {ed->EdInTime, QStringLiteral("2024-05-10 13:00"), QStringLiteral("退场时间不能早于进场时间!")}},
             {ed->EdBstbtim, ed->EdBstb, ed->EdAmount, ed->EdOvAmt}, ed->dataSet(), "bsfl");
        EXPECT_EQ(ed->EdAmount->text().remove(u','), QStringLiteral("2380"));
        dialogs.expectMessage(QStringLiteral("正在修改记录"), plat::IdYes);
        ed->ActExit->execute();
        return ed->modalResult();
    });
    bills->ActEdit->execute();
    EXPECT_TRUE(dialogs.done());

    auto *leave = open<TFmLeavelst>(QStringLiteral("TFmLeavelst"));
    ASSERT_NE(leave, nullptr);
    ASSERT_TRUE(leave->AdsMain->locate(QStringLiteral("empno"), plat::Variant(tag)));
    dialogs.expectDialog(QStringLiteral("TFmLeaveLstEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmLeaveLstEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        walk({{ed->EdFDate2, QStringLiteral("2024-05-01"), QStringLiteral("结束日期不能早于开始日期!")}}, {ed->EdDays},
             ed->dataSet(), "Fdate2");
        dialogs.expectMessage(QStringLiteral("正在修改记录"), plat::IdYes);
        ed->ActExit->execute();
        return ed->modalResult();
    });
    leave->ActEdit->execute();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(rows(QStringLiteral("select bsfl,bstbtim,outime from abill where abno='%1'").arg(abno)),
              QStringList{QStringLiteral("39|4|2024-05-10 12:00:00")});
}

// 取消 and every close of an editor get past refused values: 取消 drops them without a word
// (the record editors ask nothing before dropping), and a close (the title bar, Esc, X退出)
// says why once and asks the editor's question: 否 keeps the editor with the refused box
// holding the keys, 是 leaves. One refused box or several, the words are the same; nothing is
// stored.
TEST_F(KeysStay, CancelAndCloseGetPastRefusedValuesWithOneWordAndStoreNothing)
{
    struct Window
    {
        const char *name;
        std::function<void()> open; // opens the editor for a new record; the editor runs in the dialog script
        std::function<QLineEdit *(TFmBillBaseEd *)> first; // a number box, the one with the focus
        std::function<QList<QPair<QLineEdit *, QString>>(TFmBillBaseEd *)> others; // more boxes and their refused texts
        const char *key;                                    // the record's key field
        const char *stored;                                 // counts the rows stored under a key
    };
    const auto box = [](TFmBillBaseEd *ed, const char *name) { return ed->findChild<QLineEdit *>(QString::fromLatin1(name)); };
    const Window editors[] = {
        {"TFmAbillEdEx", [this] { open<TFmAbillEx>(QStringLiteral("TFmAbillEx"))->ActNew->execute(); },
         [](TFmBillBaseEd *ed) { return static_cast<QLineEdit *>(qobject_cast<TFmAbillEdEx *>(ed)->EdYfamt); },
         [](TFmBillBaseEd *ed) {
             auto *bill = qobject_cast<TFmAbillEdEx *>(ed);
             return QList<QPair<QLineEdit *, QString>>{{bill->EdFdate, QStringLiteral("2024-02-30")},
                                                       {bill->EdFtime, QStringLiteral("25:99")},
                                                       {bill->EdPBillno, QStringLiteral("HT-NONE")}};
         },
         "abno", "select count(*) from abill where abno='%1'"},
        {"TFmPjazEd", [this] { open<TFmPjaz>(QStringLiteral("TFmPjaz"))->ActNew->execute(); },
         [box](TFmBillBaseEd *ed) { return box(ed, "EdQty"); },
         [box](TFmBillBaseEd *ed) {
             return QList<QPair<QLineEdit *, QString>>{{box(ed, "EdFdate"), QStringLiteral("2024-02-30 08:00")},
                                                       {box(ed, "Edcarno"), QStringLiteral("NO-TRUCK")},
                                                       {box(ed, "EdPrice"), QStringLiteral("1e20")}};
         },
         "tbno", "select count(*) from tbPjaz where tbno='%1'"},
        {"TFmEmpEd", [this] { open<TFmEmployee>(QStringLiteral("TFmEmployee"))->ActNew->execute(); },
         [](TFmBillBaseEd *ed) { return qobject_cast<QLineEdit *>(qobject_cast<TFmEmpEd *>(ed)->editors.value(QStringLiteral("GWGZ"))); },
         [](TFmBillBaseEd *ed) {
             const auto at = [ed](const char *field) {
                 return qobject_cast<QLineEdit *>(qobject_cast<TFmEmpEd *>(ed)->editors.value(QLatin1String(field)));
             };
             return QList<QPair<QLineEdit *, QString>>{{at("CSRQ"), QStringLiteral("1990-02-30")},
                                                       {at("DEPTID"), QStringLiteral("ZZ")},
                                                       {at("LZRQ"), QStringLiteral("2024-13-01")}};
         },
         "EmpId", "select count(*) from employees where EmpId='%1'"},
    };
    enum Road { Cancel, TitleBar, Esc, Exit };
    const std::pair<Road, const char *> roads[] = {{Cancel, "取消"}, {TitleBar, "the title bar"}, {Esc, "Esc"}, {Exit, "X退出"}};
    for (const Window &win : editors)
        for (const auto &[road, roadName] : roads)
            for (const bool several : {false, true}) {
                SCOPED_TRACE(std::string(win.name) + " by " + roadName + (several ? ", several refused boxes" : ", one refused box"));
                QString key;
                dialogs.expectDialog(QString::fromLatin1(win.name), [&](QWidget *dlg) {
                    auto *ed = qobject_cast<TFmBillBaseEd *>(dlg);
                    if (!ed)
                        return int(plat::mrCancel);
                    QApplication::setActiveWindow(ed);
                    key = ed->dataSet()->fieldByName(QString::fromLatin1(win.key)).asString();
                    QLineEdit *first = win.first(ed);
                    EXPECT_NE(first, nullptr);
                    if (!first)
                        return int(plat::mrCancel);
                    typeText(first, QStringLiteral("abc"));
                    if (several)
                        for (const auto &[other, text] : win.others(ed)) {
                            EXPECT_NE(other, nullptr);
                            if (other)
                                typeAside(other, text);
                        }
                    flushEvents(); // the typing's own events are done before the clerk goes on
                    const MessagesTakeFocus boxesTakeFocus;
                    const int before = told();
                    const auto leave = [&] {
                        switch (road) {
                        case Cancel: QTest::mouseClick(toolButton(ed, ed->ActCancel), Qt::LeftButton); break;
                        case TitleBar: ed->close(); break;
                        case Esc: press(ed, Qt::Key_Escape); break;
                        case Exit: QTest::mouseClick(toolButton(ed, ed->ActExit), Qt::LeftButton); break;
                        }
                        flushEvents();
                    };
                    if (road == Cancel) {
                        leave();
                        EXPECT_EQ(told(), before) << "取消 drops what was typed without a word";
                        EXPECT_TRUE(ed->isVisible());
                        EXPECT_NE(first->text(), QStringLiteral("abc")) << "the refused text is gone";
                        ed->ActExit->execute(); // nothing left to ask about
                        EXPECT_EQ(told(), before);
                        return ed->modalResult();
                    }
                    // 否 keeps the editor, the refused box holding the keys.
                    dialogs.expectMessage(QStringLiteral("正在新增记录，你要退出吗？"), plat::IdNo);
                    leave();
                    EXPECT_EQ(told(), before + 2) << "why, once, and the question: " << errors.join(u'\n').toStdString();
                    EXPECT_TRUE(!errors.isEmpty() && errors.last().contains(QStringLiteral("“abc”不是有效的数值")));
                    EXPECT_TRUE(ed->isVisible());
                    EXPECT_EQ(QApplication::focusWidget(), first);
                    EXPECT_EQ(selectedText(first), QStringLiteral("abc"));
                    // 是 leaves without it.
                    dialogs.expectMessage(QStringLiteral("正在新增记录，你要退出吗？"), plat::IdYes);
                    leave();
                    EXPECT_EQ(told(), before + 4) << errors.join(u'\n').toStdString();
                    EXPECT_FALSE(ed->isVisible());
                    return ed->modalResult();
                });
                win.open();
                EXPECT_TRUE(dialogs.done());
                ASSERT_FALSE(key.isEmpty());
                EXPECT_EQ(scalar(QString::fromLatin1(win.stored).arg(key)), QStringLiteral("0"));
                for (const QPointer<plat::Form> &w : std::as_const(windows))
                    delete w.data();
                windows.clear();
                flushEvents();
            }
}

// 放弃 in 砼泵管件 never takes the cell being typed: a price the cell refuses is dropped with the
// line's other changes, without a word, and nothing is stored.
TEST_F(KeysStay, GivingUpALineDropsARefusedCellWithoutAWord)
{
    auto *w = open<TFmTbgjinfo>(QStringLiteral("TFmTbgjinfo"));
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->AdsMain->isEmpty());
    const QString before = rows(QStringLiteral("select tbno,price from Tbgjinfo order by tbno")).join(u',');
    const int price = w->DbgTbgj->columnOfField(QStringLiteral("price"));
    const QString shown = w->DbgTbgj->model()->index(0, price).data().toString();
    QApplication::setActiveWindow(w);
    const QModelIndex cell = w->DbgTbgj->model()->index(0, price);
    QTest::mouseClick(w->DbgTbgj->viewport(), Qt::LeftButton, {}, w->DbgTbgj->visualRect(cell).center());
    QTest::keyClicks(w->DbgTbgj, QStringLiteral("a"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
    ASSERT_NE(QApplication::focusWidget(), w->DbgTbgj) << "the cell is being typed into";
    const int told0 = told();
    press(w, Qt::Key_R, Qt::AltModifier);
    flushEvents();
    EXPECT_EQ(told(), told0) << errors.join(u'\n').toStdString();
    EXPECT_EQ(w->DbgTbgj->model()->index(0, price).data().toString(), shown);
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
    EXPECT_EQ(rows(QStringLiteral("select tbno,price from Tbgjinfo order by tbno")).join(u','), before);
}

// A "…" button a window builds beside its boxes (人事资料's 部门 and pick lists, the 车辆保养
// conditions, 购买保险's truck) stands out of the Tab chain: Tab goes from the box before it to
// the next box, never onto the button; the mouse presses it, and so does its key, Ctrl+Enter in
// the box before it (in 购买保险, whose truck has no box, in any box of the window).
TEST_F(KeysStay, AnEllipsisButtonIsReachedByTheMouseAndItsKeyNotByTab)
{
    struct Button
    {
        QString name;
        QWidget *box;         // the box before it, or a box of the window where none is
        QAbstractButton *button;
        bool pressedFromBox;  // Ctrl+Enter in the box presses it
    };
    // Checks every button of a window while it is on screen.
    const auto check = [this](QWidget *window, const QList<Button> &buttons) {
        for (const Button &b : buttons) {
            SCOPED_TRACE(b.name.toStdString());
            QApplication::setActiveWindow(window); // back in front after the last button's picker
            ASSERT_TRUE(b.box && b.button);
            EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus) << "out of the Tab chain";
            int presses = 0;
            const QMetaObject::Connection counted =
                QObject::connect(b.button, &QAbstractButton::clicked, [&presses] { ++presses; });
            // Each press opens its picker or editor: cancelled.
            const auto cancelWhatOpens = [this] { dialogs.expectDialog(QString(), [](QWidget *) { return int(plat::mrCancel); }); };
            b.box->setFocus();
            QTest::keyClick(b.box, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), b.button) << "Tab went onto the button";
            EXPECT_EQ(presses, 0);
            b.box->setFocus();
            QApplication::setActiveWindow(window);
            if (b.pressedFromBox) {
                cancelWhatOpens();
                QTest::keyClick(b.box, Qt::Key_Return, Qt::ControlModifier);
                flushEvents();
                EXPECT_EQ(presses, 1) << "Ctrl+Enter in the box presses it";
            }
            cancelWhatOpens();
            QTest::mouseClick(b.button, Qt::LeftButton);
            flushEvents();
            EXPECT_EQ(presses, b.pressedFromBox ? 2 : 1) << "the mouse presses it";
            EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(u'\n').toStdString();
            QObject::disconnect(counted);
        }
    };
    loadPickers(); // the pickers the buttons open, as the shell loads them
    execAll({QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag)});

    // 人事资料: the department's code and its "…", and the pick lists' "…" (which edit a list's
    // choices: no code before them).
    bool ran = false;
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *w) {
        ran = true;
        auto *ed = qobject_cast<TFmEmpEd *>(w);
        QList<Button> buttons{{QStringLiteral("部门"), ed->editors.value(QStringLiteral("DEPTID")), ed->BtnDept, true}};
        for (auto it = ed->pickButtons.cbegin(); it != ed->pickButtons.cend(); ++it)
            buttons << Button{it.key(), ed->pickLists.value(it.key()), it.value(), false};
        check(ed, buttons);
        dialogs.expectMessage(QStringLiteral("正在新增记录，你要退出吗？"), plat::IdYes);
        return int(plat::mrCancel);
    });
    auto *employees = open<TFmBillBaseFmEx>(QStringLiteral("TFmEmployee"));
    ASSERT_NE(employees, nullptr);
    employees->ActNew->trigger();
    flushEvents();
    EXPECT_TRUE(ran) << "人事资料 did not open";

    // 车辆保养's conditions: the truck, the people and the goods, each a box with its "…".
    {
        auto *q = new TFmCarmtQ;
        windows << QPointer<plat::Form>(q);
        q->show();
        flushEvents();
        QList<Button> buttons;
        for (auto it = q->texts.cbegin(); it != q->texts.cend(); ++it)
            if (auto *b = q->findChild<QToolButton *>(QStringLiteral("Btn") + it.key()))
                buttons << Button{it.key(), it.value(), b, true};
        EXPECT_GE(buttons.size(), 3);
        check(q, buttons);
    }

    // 购买保险: the truck's "…" after its number, shown as a label.
    ran = false;
    dialogs.expectDialog(QStringLiteral("TFmbxAdd"), [&](QWidget *w) {
        ran = true;
        auto *e = qobject_cast<TFmbxAdd *>(w);
        QTest::mouseClick(e->BtnNew, Qt::LeftButton);
        check(e, {{QStringLiteral("车号"), e->EdInsAgent, e->BtnCar, true}});
        return int(plat::mrCancel); // nothing typed: closes without a question
    });
    auto *trucks = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(trucks, nullptr);
    ASSERT_TRUE(trucks->AdsMain->locate(QStringLiteral("carno"), plat::Variant(tag)));
    trucks->Actbx->trigger();
    flushEvents();
    EXPECT_TRUE(ran) << "购买保险 did not open";
}
