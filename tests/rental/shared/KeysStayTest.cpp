// A refused value keeps the keys in the rental editors, driven by keys as a clerk drives them:
// a box whose text is refused keeps the focus, its text selected, so what is typed next lands
// in it; and 取消 and every close get past refused values with one word about them and the
// window's own question, never a chain of messages, storing nothing.
#include "ModuleWindowTest.h"

#include "billing/AbillEdEx.h"
#include "billing/AbillEx.h"
#include "billing/Tbgjinfo.h"
#include "fleet/Pjaz.h"
#include "fleet/PjazEd.h"
#include "staff/Employee.h"
#include "staff/EmployeeEd.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QLineEdit>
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

QString selectedText(QWidget *w)
{
    auto *line = qobject_cast<QLineEdit *>(w);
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

// A save refused by a record check hands the keys to the box the refusal names, wherever the
// clerk pressed Alt+S: "方量不能为负数!" puts the caret in 方量 with its text selected, and once that
// is mended, "退场时间不能早于进场时间!" puts it in 退场时间. What is typed next mends the box named.
TEST_F(KeysStay, ARefusedSaveGivesTheKeysToTheBoxItNames)
{
    execAll({QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag)});
    auto *list = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
    ASSERT_NE(list, nullptr);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        typeText(ed->EdPBillno, QStringLiteral("HT") + tag);
        dialogs.expectMessage(QStringLiteral("没有泵式[37米]的价格")); // the contract has no prices: a word, no refusal
        typeText(ed->EdCarno, tag);
        typeText(ed->EdBsfl, QStringLiteral("-5"));
        typeText(ed->EdInTime, QStringLiteral("2024-03-05 10:00"));
        typeText(ed->EdOutime, QStringLiteral("2024-03-05 08:00"));
        struct Refusal
        {
            QString message;
            QLineEdit *box;
            QString mended;
            std::function<bool()> stored; // the field holds what was typed next
        };
        plat::ClientDataSet *bill = ed->dataSet();
        const Refusal refusals[] = {
            {QStringLiteral("方量不能为负数!"), ed->EdBsfl, QStringLiteral("8"),
             [bill] { return bill->fieldByName(QStringLiteral("bsfl")).asFloat() == 8.0; }},
            {QStringLiteral("退场时间不能早于进场时间!"), ed->EdOutime, QStringLiteral("2024-03-05 12:00"),
             [bill] { return bill->fieldByName(QStringLiteral("outime")).asDateTime().time().hour() == 12; }},
        };
        for (const Refusal &r : refusals) {
            SCOPED_TRACE(r.message.toStdString());
            typeText(ed->EdRemark, QStringLiteral("备注"));
            {
                const MessagesTakeFocus boxesTakeFocus;
                dialogs.expectMessage(r.message);
                press(ed, Qt::Key_S, Qt::AltModifier);
                flushEvents();
            }
            EXPECT_TRUE(dialogs.done()) << "the refusal was said";
            EXPECT_EQ(QApplication::focusWidget(), r.box) << "the keys go to the box the refusal names";
            EXPECT_FALSE(r.box->text().isEmpty());
            EXPECT_EQ(selectedText(r.box), r.box->text()) << "its text selected";
            QTest::keyClicks(QApplication::focusWidget(), r.mended);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            flushEvents();
            EXPECT_TRUE(r.stored()) << "what is typed next mends it: " << r.box->text().toStdString();
        }
        dialogs.expectMessage(QStringLiteral("正在新增记录"), plat::IdYes);
        ed->ActExit->execute();
        return ed->modalResult();
    });
    list->ActNew->execute();
    EXPECT_TRUE(dialogs.done());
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
