// A refused value keeps the keys in the rental editors, driven by keys as a clerk drives them:
// a box whose text is refused keeps the focus, its text selected, so what is typed next lands
// in it; and 取消 and every close get past refused values with one word about them and the
// window's own question, never a chain of messages, storing nothing.
#include "ModuleWindowTest.h"

#include "billing/AbillEdEx.h"
#include "billing/AbillEx.h"
#include "billing/IncmEd.h"
#include "billing/Tbgjinfo.h"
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
                if (!errors.isEmpty() && !b.message.startsWith(QStringLiteral("合同号")))
                    EXPECT_TRUE(errors.last().contains(b.message)) << errors.last().toStdString();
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
