// Nothing a clerk typed is lost, in the rental windows against the stand-in server, driven by
// keys as a clerk drives them: a question's 否 keeps the window and the entry, a close with a
// changed grid line stores or asks, a refused save leaves 保存 for the next try, and a saved row
// shows the number the server gave it.
#include "ModuleWindowTest.h"

#include "billing/AbillDtl.h"
#include "billing/AbillEdEx.h"
#include "billing/AbillEx.h"
#include "billing/IncmEd.h"
#include "billing/Tbgjinfo.h"
#include "fleet/BxAdd.h"
#include "fleet/NsAdd.h"
#include "fleet/Upkeep.h"
#include "staff/Leavelst.h"
#include "staff/LeavelstEd.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// The editor's 保存 as the clerk sees it: on its tool bar, shown and enabled.
bool saveShown(TFmAbillEdEx *ed)
{
    auto *button = qobject_cast<QToolButton *>(ed->RzToolbar1->widgetForAction(ed->ActSaveAndInsert));
    return button && button->isVisible() && button->isEnabled() && button->text().contains(QStringLiteral("保存"));
}

class NothingLost : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        tag = rowTag(QStringLiteral("NL"));
        abno = tag + QStringLiteral("-1");
        execAll({
            QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values ('%1','保留客户%1',0,0,0)").arg(tag),
            QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values ('HT%1','2024-03-01','%1','保留客户%1','工程')").arg(tag),
            QStringLiteral("insert into abill(abno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                           " values ('%1','%2','保留客户%2','2024-05-10','%2','37米',10,0.5,100,0,100,2,0)")
                .arg(abno, tag),
            QStringLiteral("insert into ABillDtl(abno,valnam,price,qty) values ('%1','卡箍',5,20)").arg(abno),
        });
    }

    int carId() { return scalar(QStringLiteral("select carid from car where carno='%1'").arg(tag)).toInt(); }

    // A key as the keyboard sends it: to the control that has the focus.
    static void press(QWidget *window, int key, Qt::KeyboardModifiers mods = {})
    {
        QApplication::setActiveWindow(window);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key(key), mods);
    }

    // Starts typing into a cell of a shown grid as a clerk does: a click on it and the text,
    // the cell's editor left open. Returns the widget that has the typing.
    static QWidget *typeInCell(plat::DataGrid *grid, int row, const QString &field, const QString &text)
    {
        QApplication::setActiveWindow(grid->window());
        const QModelIndex at = grid->model()->index(row, grid->columnOfField(field));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        // the first key opens the cell's editor, the rest go to it
        QTest::keyClicks(grid, text.left(1));
        auto typing = [grid] {
            QWidget *f = QApplication::focusWidget();
            return f && grid->isAncestorOf(f) ? f : static_cast<QWidget *>(grid);
        };
        QTest::keyClicks(typing(), text.mid(1));
        EXPECT_NE(typing(), grid) << "the cell's editor is open";
        return typing();
    }

    // Types into a cell of a shown grid as a clerk does: a click on it, the text, Enter.
    static void enterCell(plat::DataGrid *grid, int row, const QString &field, const QString &text)
    {
        QTest::keyClick(typeInCell(grid, row, field, text), Qt::Key_Return);
        flushEvents();
    }

    // The text the grid paints in a cell of the current row.
    static QString shownInCurrentRow(plat::DataGrid *grid, const QString &field)
    {
        return grid->model()->index(grid->dataSet()->currentRow(), grid->columnOfField(field)).data().toString();
    }

    QString tag, abno;
};

// Esc in an editor holding what the clerk typed asks; 否 keeps the window and the entry, 是
// leaves without saving anything.
TEST_F(NothingLost, EscAnsweredNoKeepsTheWindowAndTheEntry)
{
    struct Editor
    {
        const char *window;
        QString question;
        std::function<QLineEdit *(QWidget *)> box; // the box the clerk types into
        std::function<void()> open;
        QString savedRows; // statement counting what a save would have stored
    };
    const Editor editors[] = {
        {"TFmbxAdd", QStringLiteral("是否放弃?"), [](QWidget *w) { return static_cast<QLineEdit *>(qobject_cast<TFmbxAdd *>(w)->EdInsAgent); },
         [this] { doBxAdd(carId(), tag); }, QStringLiteral("select count(*) from bxlst where carno='%1'").arg(tag)},
        {"TFmNsAdd", QStringLiteral("是否放弃?"), [](QWidget *w) { return static_cast<QLineEdit *>(qobject_cast<TFmNsAdd *>(w)->EdRemark); },
         [this] { doNsAdd(carId(), tag); }, QStringLiteral("select count(*) from bxlst where carno='%1'").arg(tag)},
        {"TFmIncmEd", QStringLiteral("是否退出?"), [](QWidget *w) { return static_cast<QLineEdit *>(qobject_cast<TFmIncmEd *>(w)->EdRemark); },
         [this] { DoIncmEdit(abno, QString(), tag, QStringLiteral("保留客户") + tag); },
         QStringLiteral("select count(*) from Abincm where pabno='%1'").arg(abno)},
        {"TFmLeaveLstEd", QStringLiteral("正在新增记录，你要退出吗？"),
         [](QWidget *w) { return static_cast<QLineEdit *>(qobject_cast<TFmLeaveLstEd *>(w)->EdCause); },
         [this] {
             auto *list = open<TFmLeavelst>(QStringLiteral("TFmLeavelst"));
             ASSERT_NE(list, nullptr);
             list->ActNew->execute();
         },
         QStringLiteral("select count(*) from Leavelst where Cause='%1'").arg(tag)},
    };
    for (const Editor &e : editors) {
        SCOPED_TRACE(e.window);
        dialogs.expectDialog(QString::fromLatin1(e.window), [&](QWidget *dlg) {
            QApplication::setActiveWindow(dlg);
            QLineEdit *box = e.box(dlg);
            if (!box)
                return int(plat::mrCancel);
            typeText(box, tag);
            dialogs.expectMessage(e.question, plat::IdNo);
            press(dlg, Qt::Key_Escape);
            flushEvents();
            EXPECT_TRUE(dlg->isVisible()) << "否 keeps the window";
            EXPECT_EQ(box->text(), tag) << "and what was typed";
            dialogs.expectMessage(e.question, plat::IdYes);
            press(dlg, Qt::Key_Escape);
            EXPECT_FALSE(dlg->isVisible()) << "是 leaves";
            return qobject_cast<plat::Form *>(dlg)->modalResult();
        });
        e.open();
        EXPECT_TRUE(dialogs.done()) << "each question asked once";
        EXPECT_EQ(scalar(e.savedRows), QStringLiteral("0"));
    }
}

// Alt+X with a changed grid line under the cursor: a window that stores each posted line
// stores it (and says so); a window whose lines wait for 存盘 asks, 否 keeps the window and the
// line, 是 closes with the server unchanged.
TEST_F(NothingLost, ClosingWithAChangedGridLineStoresOrAsks)
{
    dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [&](QWidget *dlg) {
        auto *f = qobject_cast<TFmAbillDtl *>(dlg);
        if (!f)
            return int(plat::mrCancel);
        EXPECT_TRUE(f->AdsQueryData->locate(QStringLiteral("valnam"), plat::Variant(QStringLiteral("卡箍"))));
        enterCell(f->DbgDtl, f->AdsQueryData->currentRow(), QStringLiteral("qty"), QStringLiteral("25"));
        EXPECT_EQ(f->AdsQueryData->state(), plat::DataSetState::Edit) << "Enter leaves the line open";
        press(f, Qt::Key_X, Qt::AltModifier);
        EXPECT_FALSE(f->isVisible());
        return f->modalResult();
    });
    EXPECT_FALSE(doABillDtl(abno));
    EXPECT_EQ(scalar(QStringLiteral("select qty from ABillDtl where abno='%1'").arg(abno)), QStringLiteral("25"));
    EXPECT_TRUE(shell->statuses.contains(QStringLiteral("砼泵管件已保存"))) << "the store says so";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed window goes

    // a store the server refuses keeps the window open with its message
    dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [&](QWidget *dlg) {
        auto *f = qobject_cast<TFmAbillDtl *>(dlg);
        if (!f)
            return int(plat::mrCancel);
        enterCell(f->DbgDtl, 0, QStringLiteral("qty"), QStringLiteral("30"));
        exec(QStringLiteral("delete from ABillDtl where abno='%1'").arg(abno)); // another user, meanwhile
        dialogs.expectMessage(QStringLiteral("记录不存在或已被其他用户修改"));
        QPointer<TFmAbillDtl> alive = f;
        press(f, Qt::Key_X, Qt::AltModifier);
        flushEvents();
        if (!alive) {
            ADD_FAILURE() << "a refused store keeps the window";
            return int(plat::mrCancel);
        }
        EXPECT_TRUE(f->isVisible()) << "a refused store keeps the window";
        EXPECT_EQ(shownInCurrentRow(f->DbgDtl, QStringLiteral("qty")), QStringLiteral("30"));
        dialogs.expectMessage(QStringLiteral("正在编辑资料中,是否要退出?"), plat::IdYes);
        press(f, Qt::Key_X, Qt::AltModifier);
        return f->modalResult();
    });
    doABillDtl(abno);

    auto *p = open<TFmTbgjinfo>(QStringLiteral("TFmTbgjinfo"));
    ASSERT_NE(p, nullptr);
    const QString before = rows(QStringLiteral("select tbno,price from Tbgjinfo order by tbno")).join(u',');
    enterCell(p->DbgTbgj, 0, QStringLiteral("price"), QStringLiteral("77"));
    dialogs.expectMessage(QStringLiteral("正在编辑资料中,是否要退出?"), plat::IdNo);
    press(p, Qt::Key_X, Qt::AltModifier);
    flushEvents();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(shownInCurrentRow(p->DbgTbgj, QStringLiteral("price")), QStringLiteral("77"));
    QPointer<TFmTbgjinfo> kept = p;
    dialogs.expectMessage(QStringLiteral("正在编辑资料中,是否要退出?"), plat::IdYes);
    press(p, Qt::Key_X, Qt::AltModifier);
    flushEvents();
    EXPECT_TRUE(kept.isNull() || !kept->isVisible());
    EXPECT_EQ(rows(QStringLiteral("select tbno,price from Tbgjinfo order by tbno")).join(u','), before);
}

// 增加 clicked while a line's cell is being typed into takes the cell, stores the line and adds
// the new line; clicked again on that new, untouched line, it adds no second one and stores no
// empty line.
TEST_F(NothingLost, AddingAFittingsLineTakesTheCellBeingTypedFirst)
{
    dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [&](QWidget *dlg) {
        auto *f = qobject_cast<TFmAbillDtl *>(dlg);
        if (!f)
            return int(plat::mrCancel);
        plat::DataGrid *grid = f->DbgDtl;
        typeInCell(grid, 0, QStringLiteral("qty"), QStringLiteral("40"));
        QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(scalar(QStringLiteral("select qty from ABillDtl where abno='%1'").arg(abno)), QStringLiteral("40"))
            << "the typed value is stored";
        EXPECT_EQ(f->AdsQueryData->state(), plat::DataSetState::Insert) << "a line is added";
        EXPECT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(grid->currentIndex().row(), 1) << "on the new line";
        QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(grid->model()->rowCount(), 2) << "one new line at a time";
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABillDtl where abno='%1'").arg(abno)), QStringLiteral("1"));
        f->AdsQueryData->cancel();
        press(f, Qt::Key_X, Qt::AltModifier);
        return f->modalResult();
    });
    doABillDtl(abno);
    EXPECT_TRUE(dialogs.done());
}

// 删除 clicked while a line's cell is being typed into takes the cell and stores the line first,
// then asks about that same line: 否 keeps it with the typed value stored, 是 deletes it and
// only it. A new line nothing was typed into simply goes, with nothing stored.
TEST_F(NothingLost, DeletingAFittingsLineTakesTheCellBeingTypedFirst)
{
    exec(QStringLiteral("insert into ABillDtl(abno,valnam,price,qty) values ('%1','弯管',8,6)").arg(abno));
    const QString lines = QStringLiteral("select valnam,qty from ABillDtl where abno='%1' order by itemno").arg(abno);
    struct Case
    {
        plat::DialogAnswer answer;
        QStringList stored;
    };
    const Case cases[] = {
        {plat::IdNo, {QStringLiteral("卡箍|20"), QStringLiteral("弯管|47")}},
        {plat::IdYes, {QStringLiteral("卡箍|20")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer == plat::IdYes ? "是" : "否");
        dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [&](QWidget *dlg) {
            auto *f = qobject_cast<TFmAbillDtl *>(dlg);
            if (!f)
                return int(plat::mrCancel);
            plat::DataGrid *grid = f->DbgDtl;
            EXPECT_TRUE(f->AdsQueryData->locate(QStringLiteral("valnam"), plat::Variant(QStringLiteral("弯管"))));
            typeInCell(grid, f->AdsQueryData->currentRow(), QStringLiteral("qty"), QStringLiteral("47"));
            dialogs.expectMessage(QStringLiteral("是否删除?"), c.answer);
            QTest::mouseClick(f->BtnDelete, Qt::LeftButton);
            flushEvents();
            EXPECT_TRUE(dialogs.done()) << "the question is asked";
            EXPECT_EQ(rows(lines), c.stored);
            EXPECT_EQ(grid->model()->rowCount(), c.stored.size()) << "the grid shows what is stored";
            EXPECT_EQ(f->AdsQueryData->state(), plat::DataSetState::Browse);
            if (c.answer == plat::IdNo) {
                EXPECT_EQ(shownInCurrentRow(grid, QStringLiteral("qty")), QStringLiteral("47")) << "still on the typed line";
            }
            press(f, Qt::Key_X, Qt::AltModifier);
            return f->modalResult();
        });
        doABillDtl(abno);
        EXPECT_TRUE(dialogs.done());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed window goes
    }

    dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [&](QWidget *dlg) {
        auto *f = qobject_cast<TFmAbillDtl *>(dlg);
        if (!f)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(f);
        QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(f->DbgDtl->model()->rowCount(), 2);
        QTest::mouseClick(f->BtnDelete, Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(f->DbgDtl->model()->rowCount(), 1) << "the untouched new line goes";
        EXPECT_EQ(f->AdsQueryData->state(), plat::DataSetState::Browse);
        EXPECT_EQ(rows(lines), QStringList{QStringLiteral("卡箍|20")});
        press(f, Qt::Key_X, Qt::AltModifier);
        return f->modalResult();
    });
    doABillDtl(abno);
    EXPECT_TRUE(dialogs.done()) << "nothing asked for a line with nothing in it";
}

// A save refused by a check leaves the editor as it was: 保存 stays on the tool bar, Alt+S is
// the save again (never an "s" typed into the box with the focus), and the next try saves.
TEST_F(NothingLost, ARefusedSaveLeavesSaveForTheNextTry)
{
    auto *list = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
    ASSERT_NE(list, nullptr);
    QString newBill;
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        newBill = ed->dataSet()->fieldByName(QStringLiteral("abno")).asString();
        EXPECT_TRUE(saveShown(ed));
        typeText(ed->EdCarno, tag);
        typeText(ed->EdPBillno, QStringLiteral("HT-NONE-") + tag);
        dialogs.expectMessage(QStringLiteral("合同号[HT-NONE-%1]不存在").arg(tag));
        press(ed, Qt::Key_S, Qt::AltModifier);
        flushEvents();
        EXPECT_TRUE(saveShown(ed)) << "保存 stays after the refusal";
        // leaving while the refused number stands says why again and asks; 否 keeps the editor
        // with every action it had and the text as typed
        dialogs.expectMessage(QStringLiteral("合同号[HT-NONE-%1]不存在").arg(tag));
        dialogs.expectMessage(QStringLiteral("正在新增记录，你要退出吗？"), plat::IdNo);
        press(ed, Qt::Key_Escape);
        flushEvents();
        EXPECT_TRUE(ed->isVisible());
        EXPECT_TRUE(saveShown(ed)) << "保存 stays after a refused leave";
        dialogs.expectMessage(QStringLiteral("合同号[HT-NONE-%1]不存在").arg(tag));
        press(ed, Qt::Key_S, Qt::AltModifier);
        flushEvents();
        EXPECT_TRUE(saveShown(ed)) << "保存 stays after a refused leave and a second refusal";
        EXPECT_EQ(ed->EdPBillno->text(), QStringLiteral("HT-NONE-") + tag) << "Alt+S typed nothing";
        // with 保存 hidden, Alt+S still types nothing into the box
        ed->ActSaveAndInsert->setVisible(false);
        press(ed, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(ed->EdPBillno->text(), QStringLiteral("HT-NONE-") + tag) << "Alt+S with no command typed nothing";
        ed->DisplayState();
        typeText(ed->EdPBillno, QStringLiteral("HT") + tag); // the contract that exists
        press(ed, Qt::Key_S, Qt::AltModifier);
        flushEvents();
        EXPECT_EQ(ed->RzStatusPanel->text().left(5), QStringLiteral("状态:浏览"));
        ed->ActExit->execute();
        return ed->modalResult();
    });
    list->ActNew->execute();
    EXPECT_EQ(rows(QStringLiteral("select pBillno,carno from abill where abno='%1'").arg(newBill)),
              QStringList{QStringLiteral("HT%1|%1").arg(tag)});
}

// Leaving a changed bill with Esc and 是 leaves nothing behind: the next editor opened from the
// same list, for 修改 and for a new bill, shows 保存 and Alt+S saves.
TEST_F(NothingLost, AnEditorLeftWithEscAndYesLeavesSaveToTheNext)
{
    auto *list = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
    ASSERT_NE(list, nullptr);
    auto inEditor = [&](plat::Action *command, const std::function<void(TFmAbillEdEx *)> &body) {
        ASSERT_TRUE(list->AdsMain->locate(QStringLiteral("abno"), plat::Variant(abno)));
        dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            body(ed);
            if (ed->isVisible())
                ed->ActExit->execute();
            return ed->modalResult();
        });
        command->execute();
        flushEvents();
        EXPECT_TRUE(dialogs.done());
    };
    inEditor(list->ActEdit, [&](TFmAbillEdEx *ed) {
        typeText(ed->EdPrjName, QStringLiteral("不要的工程"));
        dialogs.expectMessage(QStringLiteral("正在修改记录，你要退出吗？"), plat::IdYes);
        press(ed, Qt::Key_Escape);
        flushEvents();
    });
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where prjName='不要的工程'")), QStringLiteral("0"));
    inEditor(list->ActEdit, [&](TFmAbillEdEx *ed) {
        EXPECT_TRUE(saveShown(ed)) << "修改 after Esc and 是";
        typeText(ed->EdPrjName, QStringLiteral("改过的工程") + tag);
        press(ed, Qt::Key_S, Qt::AltModifier);
        flushEvents();
    });
    EXPECT_EQ(scalar(QStringLiteral("select prjName from abill where abno='%1'").arg(abno)), QStringLiteral("改过的工程") + tag);
    inEditor(list->ActEdit, [&](TFmAbillEdEx *ed) {
        typeText(ed->EdPrjName, QStringLiteral("不要的工程"));
        dialogs.expectMessage(QStringLiteral("正在修改记录，你要退出吗？"), plat::IdYes);
        press(ed, Qt::Key_Escape);
        flushEvents();
    });
    QString newBill;
    inEditor(list->ActNew, [&](TFmAbillEdEx *ed) {
        EXPECT_TRUE(saveShown(ed)) << "a new bill after Esc and 是";
        newBill = ed->dataSet()->fieldByName(QStringLiteral("abno")).asString();
        typeText(ed->EdCarno, tag);
        typeText(ed->EdPBillno, QStringLiteral("HT") + tag);
        press(ed, Qt::Key_S, Qt::AltModifier);
        flushEvents();
    });
    EXPECT_EQ(rows(QStringLiteral("select pBillno,carno from abill where abno='%1'").arg(newBill)),
              QStringList{QStringLiteral("HT%1|%1").arg(tag)});
}

// A new row shows the number the server gave it at once, in the list and in the editor, and
// an edit right after the save finds its row.
TEST_F(NothingLost, ASavedRowShowsTheNumberTheServerGaveIt)
{
    auto *leave = open<TFmLeavelst>(QStringLiteral("TFmLeavelst"));
    ASSERT_NE(leave, nullptr);
    dialogs.expectDialog(QStringLiteral("TFmLeaveLstEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmLeaveLstEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        ed->dataSet()->fieldByName(QStringLiteral("empno")).setValue(plat::Variant(QStringLiteral("C001")));
        ed->dataSet()->fieldByName(QStringLiteral("empcName")).setValue(plat::Variant(QStringLiteral("赵会计")));
        typeText(ed->EdCause, tag);
        press(ed, Qt::Key_S, Qt::AltModifier); // S保存: the editor stays
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("leno")).asString(),
                  scalar(QStringLiteral("select leno from Leavelst where Cause='%1'").arg(tag)));
        typeText(ed->EdCause, tag + QStringLiteral("改"));
        press(ed, Qt::Key_O, Qt::AltModifier); // the edit right after the save
        return ed->modalResult();
    });
    leave->RbAll->click();
    leave->ActNew->execute();
    const QString leno = scalar(QStringLiteral("select leno from Leavelst where Cause='%1改'").arg(tag));
    EXPECT_FALSE(leno.isEmpty()) << "the edit found the saved row";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Leavelst where Cause like '%1%'").arg(tag)), QStringLiteral("1"));
    EXPECT_EQ(shownInCurrentRow(leave->DbgLeave, QStringLiteral("leno")), leno);

    auto *upkeep = open<TFmCarmt>(QStringLiteral("TFmCarmt"));
    ASSERT_NE(upkeep, nullptr);
    dialogs.expectDialog(QStringLiteral("TFmcarmtEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        ed->applyTruck(QString::number(carId()), tag, {});
        press(ed, Qt::Key_O, Qt::AltModifier);
        return ed->modalResult();
    });
    upkeep->ActNew->execute();
    const QString recno = scalar(QStringLiteral("select recno from carmt where carno='%1'").arg(tag));
    ASSERT_FALSE(recno.isEmpty());
    plat::DataGrid *grid = upkeep->findChild<plat::DataGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(shownInCurrentRow(grid, QStringLiteral("recno")), recno);
}

} // namespace
