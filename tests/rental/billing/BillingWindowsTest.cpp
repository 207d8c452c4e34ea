// The pumping-bill, collection, reservation and fittings windows against the stand-in server,
// driven through their actions: each test sets up its own customer, truck and bills under
// fresh numbers and reads the server's rows back.
#include "ModuleWindowTest.h"
#include "PaintCheck.h"

#include "billing/Abill.h"
#include "billing/AbillEd.h"
#include "billing/AbillDtl.h"
#include "billing/AbillEdEx.h"
#include "billing/AbillEx.h"
#include "billing/AbillQ.h"
#include "billing/Incm.h"
#include "billing/IncmEd.h"
#include "billing/Tbgjinfo.h"
#include "customers/CustomerEd.h"
#include "customers/Customers.h"
#include "staff/Reminder.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "ErrorHandlerScope.h"
#include "ServerCalls.h"
#include "WireTap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLibrary>
#include <QRadioButton>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

namespace {

// Each test gets its own customer, truck and contract, all named after a fresh tag. The bills it
// adds point at them, and server rows are read back through that tag.
class BillingWindows : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        tag = rowTag(QStringLiteral("W"));
        // The customer starts with zero paid and zero contract amounts and cType 0. The truck is
        // of pump type 37米, and contract HT plus the tag belongs to that customer but has no price
        // lines, which several tests add themselves.
        execAll({
            QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values ('%1','窗口客户%1',0,0,0)").arg(tag),
            QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values ('HT%1','2024-03-01','%1','窗口客户%1','工程')").arg(tag),
        });
    }

    // An unconfirmed bill (state 2) of the test's customer.
    QString addBill(double amount, int state = 2)
    {
        // The counter is raised before use, so a test's bills are numbered tag-1, tag-2 and so on,
        // with no number used twice within one test.
        const QString abno = QStringLiteral("%1-%2").arg(tag).arg(++bills);
        // amount and ovAmt both get the amount with inAmt 0, so the whole bill is open; 500 is
        // written as 500.00. The bill is on the fixture's contract, customer and truck, with cType
        // 0.
        exec(QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                            " values ('%1','HT%2','%2','窗口客户%2','2024-05-10','%2','37米',10,0.5,%3,0,%3,%4,0)")
                 .arg(abno, tag)
                 .arg(amount, 0, 'f', 2)
                 .arg(state));
        return abno;
    }

    TFmAbillEx *openBills()
    {
        auto *w = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
        return w;
    }
    // refreshMoneyActions runs after the cursor moves, because tests read the confirm, reverse and
    // collect actions' enabled state right after select.
    void select(TFmAbillEx *w, const QString &abno)
    {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("abno"), plat::Variant(abno))) << abno.toStdString();
        w->refreshMoneyActions();
    }

    // Opens the pumping-bill editor on bill abno (a new bill when empty) from the list and runs
    // body in it, the editor active as under the user's hands; body returns the modal result.
    void inBillEditor(const QString &abno, const std::function<int(TFmAbillEdEx *)> &body)
    {
        // The expectation for the modal editor is registered before the action that opens it runs,
        // so the handler can drive the editor while it is shown.
        auto *w = openBills();
        if (!abno.isEmpty())
            select(w, abno);
        dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            // Making the editor the active window lets the keyboard shortcuts sent by altKey reach
            // it.
            QApplication::setActiveWindow(ed);
            return body(ed);
        });
        // An empty number means a new bill, so ActNew runs on the list; otherwise ActEdit opens
        // the bill just selected.
        abno.isEmpty() ? w->ActNew->execute() : w->ActEdit->execute();
    }
    // Types into an editor box by keyboard (its old text replaced) and leaves it with Tab.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        // Select-all then Delete clears the old text by keys, and the closing Tab leaves the box,
        // which is when the editors run their checks on what was typed.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Types a collection of `amount` under the pumping income category into the open
    // collection window and saves it.
    void saveCollection(TFmIncmEd *ed, double amount)
    {
        // A new entry is started only when none is being edited. After a save, a second call
        // therefore begins a fresh entry instead of overwriting the saved one.
        if (!ed->editing())
            ed->NewEntry();
        // The fields are set directly rather than typed, and the success message is expected
        // before SaveEntry so the dialog it raises is answered.
        ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(amount));
        ed->AdsEntry->fieldByName(QStringLiteral("itemno")).setValue(plat::Variant(QStringLiteral("101")));
        dialogs.expectMessage(QStringLiteral("成功"));
        EXPECT_TRUE(ed->SaveEntry());
    }
    // The two bill editors, opened from their lists on bill abno and driven by body, which
    // returns the modal result; the boxes the typed-code rules read and fill.
    enum class Editor { PumpingBill, Reservation };
    // Lets one test body drive either editor through the same boxes. The customer is read through
    // a function because the pumping-bill editor shows it in a drop-down and the reservation
    // editor in a line box.
    struct BillBoxes
    {
        TFmBillBaseEd *ed;
        plat::DbEdit *contract, *prjName, *prjAddr;
        std::function<QString()> customer; // the customer's name as its box shows it
        plat::DbEdit *carno, *pumps, *prfl, *prtb;
        QComboBox *op1;
    };
    void inEditor(Editor which, const QString &abno, const std::function<int(const BillBoxes &)> &body)
    {
        if (which == Editor::PumpingBill) {
            inBillEditor(abno, [&](TFmAbillEdEx *ed) {
                return body({ed, ed->EdPBillno, ed->EdPrjName, ed->EdPrjAddr, [ed] { return ed->CbCustname->currentText(); },
                             ed->EdCarno, ed->EdPumps, ed->EdPrfl, ed->EdPrtb, ed->CbOp[0]});
            });
            // Without this return the reservation list would also be opened for a pumping bill.
            return;
        }
        // The reservation editor is reached from its own list, TFmAbill, and only for an existing
        // bill.
        auto *w = open<TFmAbill>(QStringLiteral("TFmAbill"));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("abno"), plat::Variant(abno))) << abno.toStdString();
        dialogs.expectDialog(QStringLiteral("TFmAbillEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmAbillEd *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            return body({ed, ed->EdPBillno, ed->EdPrjName, ed->EdPrjAddr, [ed] { return ed->EdCustname->text(); },
                         ed->EdCarno, ed->EdPumps, ed->EdPrfl, ed->EdPrtb, ed->CbOp[0]});
        });
        w->ActEdit->execute();
    }
    static const char *nameOf(Editor which) { return which == Editor::PumpingBill ? "泵送单" : "出车预约"; }
    // Chooses by Down keys, as a clerk does, the item of a closed drop-down that shows text.
    static void chooseByKeys(QComboBox *list, const QString &text)
    {
        // Home goes to the first item, then at most count Down keys walk the list, stopping at the
        // match; with three items at most three Downs are sent. The check afterwards fails the
        // test when no item shows the text.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && list->currentText() != text; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentText(), text);
    }
    static QStringList itemsOf(const QComboBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // An employee who may work on the trucks.
    QString addEmployee(const QString &no, const QString &name)
    {
        // EmpId and EmpNo are both the given number, which is what bills store in their operator
        // columns, so the returned number can be written there.
        exec(QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,bsys,rylb) values ('%1','%1','%2',0,'在职')").arg(no, name));
        return no;
    }

    // Confirms bill abno and opens its collection window from the list, as "&I.收款" does; body
    // drives the window, which is then left with "退出(ESC)".
    void collectOn(const QString &abno, const std::function<void(TFmIncmEd *)> &body)
    {
        // The bill is confirmed on the server before the list is opened, so the list loads it as
        // confirmed and its collect action applies.
        exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(abno));
        auto *w = openBills();
        select(w, abno);
        dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmIncmEd *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            body(ed);
            // Whatever body did, the window is left by its exit button and its modal result is
            // handed back to the dialog expectation.
            ed->BtnExit->click();
            return ed->modalResult();
        });
        w->ActCollect->execute();
    }

    // The bill's money columns on the server.
    QString money(const QString &abno)
    {
        // One row as "custno|inAmt|ovAmt"; an empty string when the bill does not exist.
        return rows(QStringLiteral("select custno,inAmt,ovAmt from abill where abno='%1'").arg(abno)).value(0);
    }

    QString tag;
    int bills = 0;
};

// Opens the list on one open bill and one reservation, then checks captions, which actions each
// state enables, and the state filter.
TEST_F(BillingWindows, ListOpensWithCaptionsFiltersAndStateDrivenActions)
{
    const QString open = addBill(500), reservation = addBill(300, 0);
    auto *w = openBills();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("泵送确认"));
    EXPECT_TRUE(shell->statuses.contains(QStringLiteral("正在进入泵送确认管理系统...")));
    // A visible column counts as uncaptioned when its title is empty or is only its field name in
    // another case.
    QStringList uncaptioned;
    for (int c = 0; c < w->DbgAbill->columnCount(); ++c) {
        const QString field = w->DbgAbill->column(c).fieldName;
        const QString title = w->DbgAbill->model()->headerData(c, Qt::Horizontal).toString();
        if (w->DbgAbill->isColumnVisible(c) && (title.isEmpty() || title.compare(field, Qt::CaseInsensitive) == 0))
            uncaptioned << field;
    }
    EXPECT_TRUE(uncaptioned.isEmpty()) << uncaptioned.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w->DbgAbill->column(0).fieldName, QStringLiteral("abno"));

    select(w, open);
    EXPECT_TRUE(w->ActConfirm->isEnabled());
    EXPECT_FALSE(w->ActReverse->isEnabled());
    select(w, reservation);
    // A reservation (state 0) can be confirmed just as an open bill (state 2) can.
    EXPECT_TRUE(w->ActConfirm->isEnabled()) << "a reservation can be confirmed";

    // The state filter works on the loaded rows.
    w->RgState->button(0)->click();
    EXPECT_TRUE(column(w->AdsMain, QStringLiteral("abno")).contains(reservation));
    EXPECT_FALSE(column(w->AdsMain, QStringLiteral("abno")).contains(open));
    w->RgState->button(3)->click();
    EXPECT_TRUE(column(w->AdsMain, QStringLiteral("abno")).contains(open));
}

TEST_F(BillingWindows, ConfirmAndReverseGoThroughTheServerAndTheListShowsItsFigures)
{
    // A prepayment of 200 waits on the customer's account.
    exec(QStringLiteral("exec Proc_ABincmSave '%1-SK','','','%1','窗口客户%1','2024-05-01',200,'admin','101','预付','admin'").arg(tag));
    const QString a = addBill(500);
    auto *w = openBills();
    select(w, a);
    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    // Confirming applies the waiting prepayment: 200 of the 500 is received and 300 stays open.
    w->ActConfirm->execute();
    EXPECT_EQ(scalar(QStringLiteral("select istat from abill where abno='%1'").arg(a)), QStringLiteral("1"));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("abno")).asString(), a);
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("inAmt")).asFloat(), 200) << "the list was read again";
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("ovAmt")).asFloat(), 300);
    EXPECT_FALSE(w->ActConfirm->isEnabled());
    EXPECT_TRUE(w->ActReverse->isEnabled());

    // Meanwhile another user reverses it: this window's confirm state is stale.
    exec(QStringLiteral("exec Proc_ABillUnConfirm '%1'").arg(a));
    dialogs.expectMessage(QStringLiteral("当前泵送单已反确认!"));
    w->ActReverse->execute();
    // The refused reverse still reads the row again, which now shows state 2.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("istat")).asInteger(), 2) << "refreshed after the refusal";

    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    w->ActConfirm->execute();
    dialogs.expectMessage(QStringLiteral("泵单成功反确认!"));
    w->ActReverse->execute();
    // Reversing removes the bill's AbillInfo rows and gives the prepayment back, so inAmt returns
    // to 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AbillInfo where pabno='%1'").arg(a)), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("inAmt")).asFloat(), 0);

    // A confirmed bill cannot be deleted.
    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    w->ActConfirm->execute();
    dialogs.expectMessage(QStringLiteral("已确认的泵送单不能删除!"));
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where abno='%1'").arg(a)), QStringLiteral("1"));
}

TEST_F(BillingWindows, EditorPricesTheJobFromTimesAndSavesAWalkInBill)
{
    const QString a = addBill(0);
    // Clearing pBillno leaves the bill without a contract, which the save turns into a walk-in
    // job: customer 9999, cType 1. The four prices and a volume of 10 are the figures the editor
    // prices with.
    exec(QStringLiteral("update abill set pBillno='',prfl=20,prtb=800,prtb2=300,prtb3=500,bsfl=10,amount=0,ovAmt=0 where abno='%1'").arg(a));
    auto *w = openBills();
    select(w, a);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // Only the arrival: no hours yet.
        ed->EdInTime->setFocus();
        ed->EdInTime->setDateTime(QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
        plat::commitEditors(ed);
        // With only the arrival set, no departure yet, there are no hours to price.
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstbtim")).asFloat(), 0);
        ed->EdOutime->setFocus();
        ed->EdOutime->setDateTime(QDateTime(QDate(2024, 5, 10), QTime(11, 30)));
        plat::commitEditors(ed);
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstbtim")).asFloat(), 3.5);
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstb")).asFloat(), 0.44);
        // Traced: 3.5 hours takes prtb3 at 500, and the volume adds 20 x 10 = 200, giving 700.
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("amount")).asFloat(), 700); // 4-hour price + 20 x 10
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    // The saved row shows the walk-in customer and type, the price, the open amount equal to it,
    // and both times to the second.
    EXPECT_EQ(rows(QStringLiteral("select custno,cType,amount,ovAmt,bstbtim,inTime,outime from abill where abno='%1'").arg(a)).value(0),
              QStringLiteral("9999|1|700|700|3.5|2024-05-10 08:00:00|2024-05-10 11:30:00"));
}

// N新增 from the list, a save refused for the missing customer (the new bill stays on screen as
// typed), then C取消: the editor shows the bill the list stood on whole, every box as the
// editor paints that bill.
TEST_F(BillingWindows, CancellingARefusedNewBillShowsTheBillBeforeItWhole)
{
    const QString a = addBill(350);
    // State 0 makes the bill a reservation, and the remark gives a box whose text must come back
    // after the cancel.
    exec(QStringLiteral("update abill set istat=0,remark='之前' where abno='%1'").arg(a)); // a reservation
    // The editor's visible state as one string: it is painted first, then the title, the boxes,
    // and the label of whichever state radio is checked are joined with "|".
    const auto painted = [](TFmAbillEdEx *ed) {
        paintChecked(ed);
        QString state;
        for (int i = 0; i < 3; ++i)
            if (ed->RbState[i]->isChecked())
                state = ed->RbState[i]->text();
        return QStringList{ed->windowTitle(), ed->EdAbno->text(), ed->EdPBillno->text(), ed->CbCustname->currentText(),
                           ed->EdCarno->text(), ed->EdPumps->text(), ed->EdBsfl->text(), ed->EdAmount->text(),
                           ed->EdRemark->text(), state}
            .join(QLatin1Char('|'))
            .toStdString();
    };
    std::string shown;
    // The first opening records how the editor shows bill a, for comparison after the cancel
    // below.
    inBillEditor(a, [&](TFmAbillEdEx *ed) {
        shown = painted(ed);
        ed->ActExit->execute();
        return ed->modalResult();
    });
    EXPECT_EQ(shown, QStringLiteral("泵送单-合同客户|%1|HT%2|窗口客户%2|%2|37米|10|350|之前|预约").arg(a, tag).toStdString());

    auto *w = openBills();
    select(w, a);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        // The new bill already has its own number, different from the bill the list stands on.
        const QString newBill = ed->EdAbno->text();
        EXPECT_NE(newBill, a);
        typeText(ed->EdRemark, QStringLiteral("新的"));
        // Registered before Alt+S, since the refusal for the empty customer comes from that save.
        dialogs.expectMessage(QStringLiteral("客户名称不能为空!"));
        altKey(ed, Qt::Key_S);
        flushEvents();
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(ed->EdAbno->text() + ed->EdRemark->text(), newBill + QStringLiteral("新的")) << "the refused bill stays";
        // The cancel is clicked on the toolbar's own button, the way a user reaches it.
        QTest::mouseClick(ed->RzToolbar1->widgetForAction(ed->ActCancel), Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(painted(ed), shown);
        ed->ActExit->execute();
        return ed->modalResult();
    });
    // The new bill is started by clicking the list's toolbar, after the editor's expectation is in
    // place.
    QTest::mouseClick(w->ToolBar1->widgetForAction(w->ActNew), Qt::LeftButton);
    EXPECT_TRUE(dialogs.done());
    // No bill with the typed remark reached the server.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where remark='新的'")), QStringLiteral("0"));
}

// A clerk types the times by keyboard alone; a departure before the arrival and a negative
// volume are refused as their boxes are left, with one message each. While the refused text
// stands, S保存 and O保存退出 refuse it again and the editor stays, "S保存" there for the next try.
TEST_F(BillingWindows, EditorTakesTypedTimesAndRefusesImpossibleFigures)
{
    const QString a = addBill(0);
    inBillEditor(a, [this, a](TFmAbillEdEx *ed) {
        const auto type = [](QLineEdit *box, const char *text) { typeInto(box, QString::fromLatin1(text)); };
        const auto alt = [ed](Qt::Key key) { altKey(ed, key); };
        // The count of everything the user was told: message boxes plus errors reported.
        const auto told = [this] { return dialogs.messages().size() + errors.size(); };
        type(ed->EdInTime, "2026-12-15 08:00");
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("inTime")).asDateTime(),
                  QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        // The baseline is taken after the arrival is typed, so each following step adds one
        // refusal: 1 for the early departure, 2 for the save, 3 for the negative volume, then 4
        // and 5 for the two OKs.
        const qsizetype seen = told();
        type(ed->EdOutime, "2026-12-15 07:30");
        EXPECT_EQ(told(), seen + 1);
        EXPECT_TRUE(errors.value(errors.size() - 1).contains(QStringLiteral("退场时间不能早于进场时间!"))) << errors.join(u'\n').toStdString();
        // The refused departure never reaches the field, which stays null.
        EXPECT_TRUE(ed->dataSet()->fieldByName(QStringLiteral("outime")).isNull()) << "the departure was not taken";
        alt(Qt::Key_S);
        EXPECT_EQ(told(), seen + 2) << "S保存 refuses it again, once";
        EXPECT_TRUE(ed->ActSaveAndInsert->isVisible());
        EXPECT_EQ(ed->ActSaveAndInsert->text(), QStringLiteral("&S保存"));

        type(ed->EdOutime, "2026-12-15 11:30");
        type(ed->EdBsfl, "-5");
        EXPECT_EQ(told(), seen + 3);
        EXPECT_TRUE(errors.value(errors.size() - 1).contains(QStringLiteral("方量不能为负数!"))) << errors.join(u'\n').toStdString();
        // OK with the refused text standing keeps the editor open, the second time as the first
        for (int i = 0; i < 2; ++i) {
            alt(Qt::Key_O);
            // Each OK must leave the editor shown modally with no result, not closed as though the
            // bill were saved.
            EXPECT_EQ(ed->modalResult(), plat::mrNone) << "OK number " << i + 1 << " closed the editor as if saved";
            EXPECT_TRUE(ed->isShownModally());
        }
        EXPECT_EQ(told(), seen + 5);
        // The server still holds the volume of 10 that addBill gave the bill.
        EXPECT_EQ(rows(QStringLiteral("select bsfl from abill where abno='%1'").arg(a)).value(0), QStringLiteral("10"));
        // and once the bill is right, Alt+S saves it and the editor stays
        type(ed->EdBsfl, "5");
        alt(Qt::Key_S);
        EXPECT_EQ(rows(QStringLiteral("select bsfl,inTime from abill where abno='%1'").arg(a)).value(0),
                  QStringLiteral("5|2026-12-15 08:00:00"));
        // After Alt+S the data set is back in browse state while the editor stays open for the
        // next bill.
        EXPECT_EQ(ed->dataSet()->state(), plat::DataSetState::Browse);
        EXPECT_TRUE(ed->isShownModally());
        ed->ActOk->execute();
        return ed->modalResult();
    });
    EXPECT_EQ(rows(QStringLiteral("select bsfl,inTime from abill where abno='%1'").arg(a)).value(0),
              QStringLiteral("5|2026-12-15 08:00:00"));
}

// A time typed to the minute is stored to the minute: the departure typed as 11:00 is
// 11:00:00 on the server, in the editor, in the list read back and on the printed list.
TEST_F(BillingWindows, TimesTypedToTheMinuteAreStoredShownAndPrintedAsTyped)
{
    const QString a = addBill(0);
    inBillEditor(a, [](TFmAbillEdEx *ed) {
        typeInto(ed->EdInTime, QStringLiteral("2026-12-15 08:00"));
        typeInto(ed->EdOutime, QStringLiteral("2026-12-15 11:00"));
        EXPECT_EQ(ed->EdOutime->text(), QStringLiteral("2026-12-15 11:00"));
        // Traced: arrival 08:00, departure 11:00, so 3 hours.
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstbtim")).asFloat(), 3);
        altKey(ed, Qt::Key_O);
        return ed->modalResult();
    });
    EXPECT_EQ(rows(QStringLiteral("select inTime,outime,bstbtim from abill where abno='%1'").arg(a)).value(0),
              QStringLiteral("2026-12-15 08:00:00|2026-12-15 11:00:00|3"));

    // Read back by a list that shows the times with their seconds.
    auto *w = openBills();
    select(w, a);
    plat::Field &out = w->AdsMain->fieldByName(QStringLiteral("outime"));
    // With its display format cleared the field shows the stored seconds, which must be :00.
    out.setDisplayFormat(QString());
    EXPECT_EQ(out.displayText(), QStringLiteral("2026-12-15 11:00:00"));

    // The printed list carries the same value.
    w->AdsMain->setFilter(QStringLiteral("abno='%1'").arg(a));
    w->AdsMain->setFiltered(true);
    const QString pdf = printedToPdf(QStringLiteral("泵送确认.pdf"), [w] { w->ActPrintFromFile->execute(); });
    const QString printed = testsupport::pdfText(pdf, {QStringLiteral("-raw")});
    EXPECT_TRUE(printed.contains(QStringLiteral("11:00"))) << printed.toStdString();
    // ":01" must not appear, which shows the typed minute is not shifted by a second anywhere on
    // the way to the print.
    EXPECT_FALSE(printed.contains(QStringLiteral("11:00:01"))) << printed.toStdString();
}

// A bill's 日期 is a day in its list and on the printed list, even when the bill was given a
// clock time (the pumping bill's time box): the time stays with the bill, the lists show the day.
TEST_F(BillingWindows, ABillsDateGivenAClockTimeShowsAsADayInTheListAndItsPrint)
{
    const QString a = addBill(0);
    inBillEditor(a, [](TFmAbillEdEx *ed) {
        ed->EdFtime->setFocus();
        ed->EdFtime->selectAll();
        // Only the clock time is typed; the day stays the bill's own.
        QTest::keyClicks(ed->EdFtime, QStringLiteral("07:17")); // typed over the time shown
        QTest::keyClick(ed->EdFtime, Qt::Key_Tab);
        altKey(ed, Qt::Key_O);
        return ed->modalResult();
    });
    // The server holds the date with the typed time and zero seconds.
    ASSERT_EQ(scalar(QStringLiteral("select Fdate from abill where abno='%1'").arg(a)), QStringLiteral("2024-05-10 07:17:00"));

    auto *w = openBills();
    select(w, a);
    const int col = w->DbgAbill->columnOfField(QStringLiteral("Fdate"));
    ASSERT_GE(col, 0);
    // The grid's row is the data set's 1-based recNo less one.
    EXPECT_EQ(w->DbgAbill->model()->index(w->AdsMain->recNo() - 1, col).data().toString(), QStringLiteral("2024-05-10"));

    w->AdsMain->setFilter(QStringLiteral("abno='%1'").arg(a));
    w->AdsMain->setFiltered(true);
    const QString pdf = printedToPdf(QStringLiteral("泵送确认.pdf"), [w] { w->ActPrintFromFile->execute(); });
    const QString printed = testsupport::pdfText(pdf, {QStringLiteral("-raw")});
    EXPECT_TRUE(printed.contains(QStringLiteral("2024-05-10"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("07:17"))) << printed.toStdString();
}

// A typed contract number is looked up as a picked one: one that does not exist is refused, an
// existing one brings its customer. A pumping bill without a truck is refused too.
TEST_F(BillingWindows, TypedContractIsLookedUpAndABillNeedsATruck)
{
    QString abno;
    inBillEditor(QString(), [&](TFmAbillEdEx *ed) {
        // The new bill's number is read before anything is saved, so the later checks can show
        // that no row with it exists.
        abno = ed->dataSet()->fieldByName(QStringLiteral("abno")).asString();
        const auto type = typeInto;
        const auto altS = [ed] { altKey(ed, Qt::Key_S); };
        // Refused as the box is left, and by the save while the text stands.
        dialogs.expectMessage(QStringLiteral("合同号[HT2612%1]不存在,请重新输入或选择合同!").arg(tag));
        type(ed->EdPBillno, QStringLiteral("HT2612") + tag);
        // The refusal comes as the box is left, before any save.
        EXPECT_TRUE(dialogs.done());
        dialogs.expectMessage(QStringLiteral("合同号[HT2612%1]不存在,请重新输入或选择合同!").arg(tag));
        altS();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where abno='%1'").arg(abno)), QStringLiteral("0"));

        type(ed->EdPBillno, QStringLiteral("HT") + tag);
        // With a known contract the next thing the save refuses is the empty truck.
        dialogs.expectMessage(QStringLiteral("车号不能为空!"));
        altS();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where abno='%1'").arg(abno)), QStringLiteral("0"));

        // Taken as a picked truck: the contract has no price for its pump type, and says so.
        dialogs.expectMessage(QStringLiteral("合同[HT%1]没有泵式[37米]的价格,单价都为0").arg(tag));
        type(ed->EdCarno, tag);
        altS();
        // Alt+S has already stored the bill, so this cancel leaves the saved row.
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    ASSERT_FALSE(abno.isEmpty());
    // The contract's customer and cType 0 were stored with it.
    EXPECT_EQ(rows(QStringLiteral("select pBillno,custno,custname,carno,cType from abill where abno='%1'").arg(abno)).value(0),
              QStringLiteral("HT%1|%1|窗口客户%1|%1|0").arg(tag));
}

// Volume and hours below zero by any fraction are refused as their boxes are left, the field
// keeping what it held; zero, a fraction above it and an empty box are taken and saved.
TEST_F(BillingWindows, NegativeVolumeOrHoursAreRefusedToTheCent)
{
    const QString a = addBill(0);
    inBillEditor(a, [this, a](TFmAbillEdEx *ed) {
        struct Box
        {
            QLineEdit *box;
            const char *field;
            QString caption;
        };
        // The same checks run for the volume box and the hours box, each with its caption for the
        // refusal.
        for (const Box &b : {Box{ed->EdBsfl, "bsfl", QStringLiteral("方量")}, Box{ed->EdBstbtim, "bstbtim", QStringLiteral("台班")}}) {
            for (const char *typed : {"-0.5", "-0.01", "0", "0.5", ""}) {
                SCOPED_TRACE(std::string(b.field) + " = '" + typed + "'");
                // The field's and the server's values are taken before typing, to show that a
                // refused entry changes neither.
                const QString held = ed->dataSet()->fieldByName(QLatin1String(b.field)).asString();
                const QString before = rows(QStringLiteral("select %1 from abill where abno='%2'").arg(QLatin1String(b.field), a)).value(0);
                const qsizetype seen = errors.size();
                typeInto(b.box, QString::fromLatin1(typed));
                // An empty string's first character is its terminator, so "" counts as not
                // negative and is saved like 0.
                const bool negative = typed[0] == '-';
                EXPECT_EQ(errors.size(), seen + (negative ? 1 : 0));
                if (negative) {
                    EXPECT_TRUE(errors.value(errors.size() - 1).contains(b.caption + QStringLiteral("不能为负数!"))) << errors.join(u'\n').toStdString();
                    EXPECT_EQ(ed->dataSet()->fieldByName(QLatin1String(b.field)).asString(), held) << "the field keeps its value";
                    EXPECT_EQ(QApplication::focusWidget(), b.box) << "the box keeps the keys";
                    EXPECT_EQ(rows(QStringLiteral("select %1 from abill where abno='%2'").arg(QLatin1String(b.field), a)).value(0), before);
                } else {
                    // Each accepted value is saved by Alt+S, which leaves the data set in browse
                    // state before the next value is typed.
                    altKey(ed, Qt::Key_S);
                    EXPECT_EQ(ed->dataSet()->state(), plat::DataSetState::Browse) << "not saved";
                }
            }
        }
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
}

TEST_F(BillingWindows, CollectionRefusesAZeroAmountAndSavesWithCategory)
{
    const QString a = addBill(500), b = addBill(300);
    // Both bills are confirmed, so together the customer owes 500 + 300 = 800, the balance the
    // window shows.
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(b));
    auto *w = openBills();
    select(w, b);
    dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [this](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIncmEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // The amount proposed is bill b's open 300, since b is the bill the list stood on.
        EXPECT_DOUBLE_EQ(ed->defaultAmount(), 300);
        EXPECT_EQ(ed->LabBalance->text(), QStringLiteral("余额:800"));
        auto titles = [](plat::DataGrid *g) {
            QStringList t;
            for (int c : g->visibleColumns())
                t << g->model()->headerData(c, Qt::Horizontal).toString();
            return t;
        };
        EXPECT_EQ(ed->Pages->tabText(0), QStringLiteral("&1.收款明细"));
        EXPECT_EQ(titles(ed->DbgIncome), (QStringList{"日期", "金额", "类别码", "收款类别", "收款人", "备注", "录单"}));
        EXPECT_EQ(titles(ed->DbgLedger),
                  (QStringList{"日期", "编号", "泵送单号", "客户编号", "合同号", "客户名称", "工程款额", "备注", "录单", "录单日期"}));
        ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(0.0));
        ed->AdsEntry->fieldByName(QStringLiteral("itemno")).setValue(plat::Variant(QStringLiteral("101")));
        // Both messages are queued in order: the zero refusal answers this SaveEntry and the
        // success answers the later one.
        dialogs.expectMessage(QStringLiteral("收款金额不能为零"));
        dialogs.expectMessage(QStringLiteral("成功"));
        EXPECT_FALSE(ed->SaveEntry());
        EXPECT_TRUE(ed->editing()) << "the entry stays in edit";
        ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(450.0));
        EXPECT_TRUE(ed->SaveEntry());
        // Traced: 800 owed less 450 paid leaves 350.
        EXPECT_EQ(ed->LabBalance->text(), QStringLiteral("余额:350"));
        ed->BtnExit->click();
        return ed->modalResult();
    });
    w->ActCollect->execute();
    // The 450 pays bill b's 300 in full and the other 150 goes to bill a, leaving 500 - 150 = 350
    // open on a.
    EXPECT_EQ(rows(QStringLiteral("select abno,inAmt,ovAmt from abill where custno='%1' order by abno").arg(tag)),
              (QStringList{a + QStringLiteral("|150|350"), b + QStringLiteral("|300|0")}));
    EXPECT_EQ(scalar(QStringLiteral("select payAmt from customer where custno='%1'").arg(tag)), QStringLiteral("450"));
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("ovAmt")).asFloat(), 0) << "the list shows the new open amount";
}

// A walk-in job's money pays that job only. The collection window proposes all the bill lacks
// even while other walk-in money waits for a mended bill, and a collection typed above it is
// refused with the server's words naming both amounts, the entry staying as typed.
TEST_F(BillingWindows, AWalkInCollectionAboveItsBillIsRefusedAsTyped)
{
    // A bill of the walk-in customer 9999, with no contract and cType 1.
    auto walkInBill = [this](double amount) {
        const QString abno = QStringLiteral("%1-%2").arg(tag).arg(++bills);
        exec(QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                            " values ('%1','','9999','临时客户','2024-05-10','%2','37米',10,0.5,%3,0,%3,2,1)")
                 .arg(abno, tag)
                 .arg(amount, 0, 'f', 2));
        return abno;
    };
    // Another walk-in job, paid on site and reversed to be mended: its money waits for it, more
    // than all the walk-in jobs lack together.
    const QString mended = walkInBill(100000);
    // Confirm, collect 100000 on that bill, then reverse: the money stays with the reversed bill
    // as walk-in credit.
    execAll({QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(mended),
             QStringLiteral("exec Proc_ABincmSave '%1-SK','%1','','9999',N'临时客户','2024-05-10',100000,'admin','101',N'李四','admin'").arg(mended),
             QStringLiteral("exec Proc_ABillUnConfirm '%1'").arg(mended)});
    const QString w = walkInBill(200);
    collectOn(w, [&](TFmIncmEd *ed) {
        if (!ed->editing())
            ed->NewEntry();
        // A balance below -200 means the walk-in customer holds more than this bill lacks.
        ASSERT_LT(ed->balance(), -200) << "the walk-in customer holds money";
        EXPECT_EQ(ed->EdAmt->text().toDouble(), 200) << "the walk-in money of another job is no credit for this one";
        const QString balance = ed->LabBalance->text();
        const int collections = ed->DbgIncome->model()->rowCount();
        chooseByKeys(ed->CbItemno, QStringLiteral("泵送收入"));
        typeInto(ed->EdAmt, QStringLiteral("300"));
        typeText(ed->EdRemark, QStringLiteral("张三"));
        // The expected refusal names the bill, the typed 300.00 and the open 200.00.
        dialogs.expectMessage(QStringLiteral("临时客户的收款只付本单:收款金额300.00大于泵送单[%1]的未收金额200.00,不能收款.").arg(w));
        // Return in the last box triggers the save.
        QTest::keyClick(ed->EdRemark, Qt::Key_Return);
        EXPECT_TRUE(dialogs.done());
        paintChecked(ed);
        EXPECT_TRUE(ed->editing()) << "the entry stays as typed";
        EXPECT_EQ(ed->EdAmt->text().toDouble(), 300);
        // After the refusal the amount box has the focus with all its text selected, ready to be
        // typed over.
        EXPECT_EQ(QApplication::focusWidget(), ed->EdAmt) << "the amount the refusal names takes the keys";
        EXPECT_EQ(ed->EdAmt->selectedText(), ed->EdAmt->text());
        EXPECT_EQ(ed->EdRemark->text(), QStringLiteral("张三"));
        // The refused save changed neither the balance nor the list of collections.
        EXPECT_EQ(ed->LabBalance->text(), balance);
        EXPECT_EQ(ed->DbgIncome->model()->rowCount(), collections);

        typeInto(ed->EdAmt, QStringLiteral("200"));
        // Focus moves to the remark box first, so that Return saves from there as before.
        ed->EdRemark->setFocus();
        dialogs.expectMessage(QStringLiteral("成功"));
        QTest::keyClick(ed->EdRemark, Qt::Key_Return);
        paintChecked(ed);
        EXPECT_EQ(ed->DbgIncome->model()->rowCount(), collections + 1);
    });
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(money(w), QStringLiteral("9999|200|0"));
    EXPECT_EQ(rows(QStringLiteral("select Amt,remark from ABincm where pabno='%1'").arg(w)), QStringList{QStringLiteral("200|张三")});
}

// A bill shows the money it holds, in its editor as painted: a walk-in bill's collections taken
// before it is confirmed, paid on it once confirmed, kept for it through a reversal, and less
// a collection deleted.
TEST_F(BillingWindows, AWalkInBillShowsTheMoneyItHolds)
{
    const QString abno = QStringLiteral("%1-W").arg(tag);
    exec(QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                        " values ('%1','','9999','临时客户','2024-05-10','%2','37米',10,0.5,350,0,350,2,1)")
             .arg(abno, tag));
    // %1 is the bill and %2 the suffix of the collection number, so the collections are abno-1 and
    // abno-2 and each is on the bill.
    const QString collect = QStringLiteral("exec Proc_ABincmSave '%1-%2','%1','','9999',N'临时客户','2024-05-10',100,'admin','101',N'李四','admin'");
    const struct
    {
        const char *step;
        QStringList statements; // %1: the bill
        const char *received, *open; // 已收金额, 应收金额 as painted
    } steps[] = {
        {"collected before it is confirmed", {collect.arg(abno, QStringLiteral("1"))}, "100", "250"},
        {"confirmed, and collected again", {QStringLiteral("exec Proc_ABillConfirm '%1','admin'"), collect.arg(abno, QStringLiteral("2"))}, "200", "150"},
        {"reversed to be mended", {QStringLiteral("exec Proc_ABillUnConfirm '%1'")}, "200", "150"},
        {"a collection deleted", {QStringLiteral("exec Proc_ABincmDelete '%1-1'")}, "100", "250"},
    };
    // The steps run in order on one bill, each on top of the one before.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        QStringList statements;
        for (const QString &sql : step.statements)
            statements << QString(sql).replace(QStringLiteral("%1"), abno);
        execAll(statements);
        // Each step opens a fresh editor, which must show what the server now holds. Traced from a
        // bill of 350: 100 received leaves 250, a second 100 gives 200 and 150, the reversal keeps
        // them, and deleting collection -1 goes back to 100 and 250.
        inBillEditor(abno, [&](TFmAbillEdEx *ed) {
            paintChecked(ed);
            EXPECT_EQ(ed->EdInAmt->text(), QString::fromUtf8(step.received));
            EXPECT_EQ(ed->EdOvAmt->text(), QString::fromUtf8(step.open));
            return int(plat::mrCancel);
        });
        EXPECT_TRUE(dialogs.done());
    }
}

// The pipes of a job are recorded after it, on a confirmed bill too: its fittings lines carry no
// money, while the bill itself stays closed.
TEST_F(BillingWindows, FittingsCopyThePriceListAndThePriceListKeepsAmounts)
{
    const QString a = addBill(100);
    // The bill is confirmed first, so the fittings are added to a bill that is already closed.
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
    auto *w = openBills();
    select(w, a);
    // The lines the automatic fill must copy: each price-list item's name and price, in item
    // order.
    const QStringList priceList = rows(QStringLiteral("select tbname,price from Tbgjinfo order by tbno"));
    ASSERT_FALSE(priceList.isEmpty());
    dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [](QWidget *dlg) {
        auto *f = qobject_cast<TFmAbillDtl *>(dlg);
        if (!f)
            return int(plat::mrCancel);
        // Only the first copied line gets a quantity of 3, so exactly one stored line has it.
        f->BtnAuto->click(); // no lines yet: no question
        EXPECT_TRUE(f->BtnSave->isEnabled());
        f->AdsQueryData->first();
        f->AdsQueryData->edit();
        f->AdsQueryData->fieldByName(QStringLiteral("qty")).setValue(plat::Variant(3.0));
        f->BtnSave->click();
        return int(plat::mrOk);
    });
    w->ActFittings->trigger();
    EXPECT_EQ(rows(QStringLiteral("select valnam,price from ABillDtl where abno='%1' order by itemno").arg(a)), priceList);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABillDtl where abno='%1' and qty=3").arg(a)), QStringLiteral("1"));
    // The bill keeps state 1 and its amount of 100, so fittings bring it no money.
    EXPECT_EQ(rows(QStringLiteral("select istat,amount from abill where abno='%1'").arg(a)).value(0), QStringLiteral("1|100"));
    QString refusal;
    // A direct money update on the confirmed bill must be refused, with a message naming the
    // confirmed state.
    EXPECT_FALSE(shell->ExecMySQL(QStringLiteral("update abill set sgamt=50 where abno='%1'").arg(a), refusal, true));
    EXPECT_TRUE(refusal.contains(QStringLiteral("已确认"))) << "the bill's money stays closed: " << refusal.toStdString();

    auto *p = open<TFmTbgjinfo>(QStringLiteral("TFmTbgjinfo"));
    ASSERT_NE(p, nullptr);
    p->ActNew->execute();
    p->AdsMain->fieldByName(QStringLiteral("tbname")).setValue(plat::Variant(tag + QStringLiteral("管")));
    p->AdsMain->fieldByName(QStringLiteral("price")).setValue(plat::Variant(12.5));
    p->AdsMain->fieldByName(QStringLiteral("Qty")).setValue(plat::Variant(4.0));
    // Quantity times price: 4 x 12.5 = 50, computed before the save and stored as it is.
    EXPECT_DOUBLE_EQ(p->AdsMain->fieldByName(QStringLiteral("Amount")).asFloat(), 50);
    p->ActSave->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select Amount from Tbgjinfo where tbname='%1管'").arg(tag)), QStringLiteral("50"));
}

TEST_F(BillingWindows, ReservationListShowsReservationsOnlyAndPricesThem)
{
    // A reservation (state 0) and an open pumping bill: the reservation list must show the first
    // and not the second.
    const QString r = addBill(0, 0), pumping = addBill(100);
    auto *w = open<TFmAbill>(QStringLiteral("TFmAbill"));
    ASSERT_NE(w, nullptr);
    const QStringList listed = column(w->AdsMain, QStringLiteral("abno"));
    EXPECT_TRUE(listed.contains(r));
    EXPECT_FALSE(listed.contains(pumping));
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("abno"), plat::Variant(r)));
    dialogs.expectDialog(QStringLiteral("TFmAbillEd"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        ds->fieldByName(QStringLiteral("prfl")).setValue(plat::Variant(20.0));
        ds->fieldByName(QStringLiteral("bsfl")).setValue(plat::Variant(30.0));
        ds->fieldByName(QStringLiteral("yfamt")).setValue(plat::Variant(100.0));
        // Traced: 20 x 30 + 100 = 700, the volume at its price plus yfamt.
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("amount")).asFloat(), 700);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    EXPECT_EQ(scalar(QStringLiteral("select amount from abill where abno='%1'").arg(r)), QStringLiteral("700"));
    // Its customer stays the fixture's own; the reservation editor does not turn it into a walk-in
    // job.
    EXPECT_EQ(scalar(QStringLiteral("select custno from abill where abno='%1'").arg(r)), tag) << "no walk-in rule here";
}

TEST_F(BillingWindows, ContractCollectionListsOpenConfirmedBills)
{
    // Only bill a is confirmed, so b must never appear on this list.
    const QString a = addBill(500), b = addBill(200);
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
    // The shipped theme's title colour (the system's button face), as the program reads it.
    shell->theme.GridTitleColor = -16777201;
    auto *w = open<TFmIncm>(QStringLiteral("TFmIncm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("合同收款"));
    EXPECT_TRUE(w->BtnCollect->isEnabled());
    w->EdCustomer->setText(QStringLiteral("窗口客户") + tag);
    w->ActQueryData->execute();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")), QStringList{a}) << "unconfirmed bills are not listed";
    const int open = w->DbgBills->columnOfField(QStringLiteral("ovAmt"));
    ASSERT_GE(open, 0);
    // The marked title as painted: yellow under the theme's title colour, the others not.
    QHeaderView *header = w->DbgBills->horizontalHeader();
    // The header is scrolled so the section is in view, then grabbed. The sample is taken 3 pixels
    // into the section and 3 down, left of the centred title text, with x clamped into the image.
    auto titlePixel = [&](int column) {
        header->setOffsetToSectionPosition(header->visualIndex(column)); // in view
        const QImage painted = header->grab().toImage();
        const int x = header->sectionViewportPosition(column) + 3; // left of the centred text
        return painted.pixelColor(std::clamp(x, 0, painted.width() - 1), 3);
    };
    const QColor marked = titlePixel(open), plain = titlePixel(0);
    // The open-amount title must be yellowish: high red and green, low blue. The first column's
    // title must not be.
    EXPECT_TRUE(marked.red() > 200 && marked.green() > 200 && marked.blue() < 140) << marked.name().toStdString();
    EXPECT_GT(plain.blue(), 180) << plain.name().toStdString();
    // Collecting the full 500 on bill a leaves nothing open on it.
    exec(QStringLiteral("exec Proc_ABincmSave '%1-SK','%2','','%1','窗口客户%1','2024-05-20',500,'admin','101','','admin'").arg(tag, a));
    w->ActQueryData->execute();
    EXPECT_TRUE(column(w->AdsQueryData, QStringLiteral("abno")).isEmpty()) << "a paid bill leaves the open list";
    // The click turns the open-only filter off, so the paid bill is listed again.
    w->CkOpenOnly->click();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")), QStringList{a});
    Q_UNUSED(b);
}


TEST_F(BillingWindows, CollectionFromAFilteredListIsForTheChosenBillAndItsCustomer)
{
    // The chosen bill, and right after it another customer's unconfirmed bill.
    const QString other = tag + QStringLiteral("B");
    exec(QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values ('%1','别的客户%1',0,0,0)").arg(other));
    const QString chosen = addBill(500);
    const QString next = addBill(800);
    exec(QStringLiteral("update abill set custno='%1',custname='别的客户%1',pBillno='' where abno='%2'").arg(other, next));
    auto *w = openBills();
    // Button 2 filters the list to unconfirmed bills, so the chosen bill must be confirmed through
    // the question before it can be collected.
    w->RgState->button(2)->click(); // "&2.未确认"
    select(w, chosen);
    // The confirm question is answered yes and the confirmation message follows before the
    // collection window opens.
    dialogs.expectMessage(QStringLiteral("是否马上确认"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [this](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIncmEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        EXPECT_EQ(ed->AdsEntry->fieldByName(QStringLiteral("CustNo")).asString(), tag);
        EXPECT_EQ(ed->AdsEntry->fieldByName(QStringLiteral("pabno")).asString().isEmpty(), false);
        EXPECT_DOUBLE_EQ(ed->defaultAmount(), 500) << "the chosen bill's open amount";
        EXPECT_TRUE(ed->LabCustomer->text().endsWith(QStringLiteral("窗口客户") + tag));
        saveCollection(ed, 100.0);
        ed->BtnExit->click();
        return ed->modalResult();
    });
    w->ActCollect->execute();
    // Exactly one collection row, for the chosen bill and its customer; the other customer gets
    // none.
    EXPECT_EQ(rows(QStringLiteral("select pabno,custno,Amt from ABincm where custno in ('%1','%2')").arg(tag, other)),
              QStringList{chosen + QLatin1Char('|') + tag + QStringLiteral("|100")});
    EXPECT_EQ(money(chosen), tag + QStringLiteral("|100|400"));
    EXPECT_EQ(money(next), other + QStringLiteral("|0|800"));
}

TEST_F(BillingWindows, CollectionAmountsKeepTheirCent)
{
    const QString a = addBill(10);
    collectOn(a, [this](TFmIncmEd *ed) {
        // Two amounts stored as fractions must come back to the cent.
        for (double amount : {0.29, 4.35}) // neither is exact in binary
            saveCollection(ed, amount);
    });
    EXPECT_EQ(rows(QStringLiteral("select Amt from ABincm where pabno='%1' order by Amt").arg(a)),
              (QStringList{QStringLiteral("0.29"), QStringLiteral("4.35")}));
    // Traced: 0.29 + 4.35 = 4.64 received and 10 - 4.64 = 5.36 open.
    EXPECT_EQ(money(a), tag + QStringLiteral("|4.64|5.36"));
}

// A collection is taken on a day: the new entry shows and stores the date without a clock time.
TEST_F(BillingWindows, ACollectionIsOfADay)
{
    const QString a = addBill(10);
    QString shown;
    collectOn(a, [&](TFmIncmEd *ed) {
        if (!ed->editing())
            ed->NewEntry();
        shown = ed->EdFdate->text();
        saveCollection(ed, 10);
    });
    // Today's date is formatted the way both the date box and the server row must show it, with no
    // time.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(shown, today);
    EXPECT_EQ(rows(QStringLiteral("select Fdate from ABincm where pabno='%1'").arg(a)), QStringList{today});
}

// An amount typed into the collection that is no number is named, and the collection is not
// stored with the amount the field held before: the clerk mends the text first.
TEST_F(BillingWindows, ACollectionWithARefusedTypedAmountIsNotSaved)
{
    const QString a = addBill(500);
    collectOn(a, [this](TFmIncmEd *ed) {
        if (!ed->editing())
            ed->NewEntry();
        // The field holds 100 before the bad text is typed, so a save that fell back on it would
        // store 100.
        ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(100.0));
        ed->AdsEntry->fieldByName(QStringLiteral("itemno")).setValue(plat::Variant(QStringLiteral("101")));
        ed->EdAmt->setFocus();
        ed->EdAmt->selectAll();
        // The text uses the letter O twice, so it is no number, and it is typed without leaving
        // the box.
        QTest::keyClicks(ed->EdAmt, QStringLiteral("3OO"));
        QStringList errors;
        {
            // Errors raised in this block go to the local list rather than the fixture's.
            ErrorHandlerScope shown([&errors](std::exception_ptr e) { errors << plat::exceptionText(e); });
            EXPECT_FALSE(ed->SaveEntry());
        }
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors[0].contains(QStringLiteral("“3OO”不是有效的数值"))) << errors[0].toStdString();
        EXPECT_TRUE(ed->editing());
        EXPECT_EQ(ed->EdAmt->text(), QStringLiteral("3OO"));
        ed->CancelEntry();
    });
    EXPECT_TRUE(dialogs.done());
    // No collection row was stored, and the bill still shows 0 received and 500 open.
    EXPECT_EQ(rows(QStringLiteral("select Amt from ABincm where pabno='%1'").arg(a)), QStringList());
    EXPECT_EQ(money(a), tag + QStringLiteral("|0|500"));
}

TEST_F(BillingWindows, PrepaymentFromTheCustomerWindowAndNoneForWalkIns)
{
    auto *w = open<TFmCustomer>(QStringLiteral("TFmCustomer"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->ActCollect->isEnabled());
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("custno"), plat::Variant(tag)));
    dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [this](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIncmEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // Opened from a customer there is no bill, and the proposed amount is 0.
        EXPECT_TRUE(ed->AdsEntry->fieldByName(QStringLiteral("pabno")).asString().isEmpty());
        EXPECT_EQ(ed->AdsEntry->fieldByName(QStringLiteral("CustNo")).asString(), tag);
        EXPECT_DOUBLE_EQ(ed->defaultAmount(), 0);
        saveCollection(ed, 1000.0);
        ed->BtnExit->click();
        return ed->modalResult();
    });
    w->ActCollect->trigger();
    // A prepayment makes the customer's balance negative: 1000 paid shows as -1000.
    EXPECT_EQ(scalar(QStringLiteral("select tolAmt from customer where custno='%1'").arg(tag)), QStringLiteral("-1000"));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("custno")).asString(), tag);
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("tolAmt")).asFloat(), -1000) << "the list was read again";

    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("custno"), plat::Variant(QStringLiteral("9999"))));
    // For the walk-in customer only the refusal appears; no collection window is expected.
    dialogs.expectMessage(QStringLiteral("临时客户因不具备预付款功能,所以请临时客户收款请在财务管理->合同收款界面处理."));
    w->ActCollect->trigger(); // no collection window follows
}

// 客户管理 shows money kept by other windows: brought to the front it reads the figures again,
// and a saved edit shows the way of settling as the server words it.
TEST_F(BillingWindows, CustomerListShowsWhatWasJustSaved)
{
    const QString a = addBill(500);
    auto *w = open<TFmCustomer>(QStringLiteral("TFmCustomer"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("custno"), plat::Variant(tag)));
    const int balance = w->DbgCustomer->columnOfField(QStringLiteral("tolAmt"));
    const int way = w->DbgCustomer->columnOfField(QStringLiteral("PayWayDesc"));
    ASSERT_GE(balance, 0);
    ASSERT_GE(way, 0);
    auto shown = [&](int column) {
        return w->DbgCustomer->model()->data(w->DbgCustomer->model()->index(w->AdsMain->recNo() - 1, column)).toString();
    };
    EXPECT_EQ(shown(balance).toDouble(), 0.0);

    // confirmed in another window, then a collection there
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
    // The confirm and the collection of 120 reach the server without the customer window knowing.
    exec(QStringLiteral("exec Proc_ABincmSave '%1-SK','%2','','%1','窗口客户%1','2024-05-20',120,'admin','101','','admin'").arg(tag, a));
    QEvent front(QEvent::WindowActivate);
    // A window-activate event stands for the window being brought to the front, which must read
    // the figures again. Traced: 500 confirmed less 120 collected leaves 380.
    QApplication::sendEvent(w, &front);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("custno")).asString(), tag) << "the same customer stays current";
    EXPECT_EQ(shown(balance).toDouble(), 380.0);

    dialogs.expectDialog(QStringLiteral("TFmCustomerEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCustomerEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        ed->dataSet()->fieldByName(QStringLiteral("payway")).setValue(plat::Variant(1));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(shown(way), QStringLiteral("月结"));
    // After the save the list's data set holds no pending changes.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
}

TEST_F(BillingWindows, AnOperatorWhoMayOnlyBrowseTakesNoMoney)
{
    // The static makes the browse-only user once for the whole test program: every module with
    // Popedom 1.
    static const bool made = [] {
        server().adminSql(QStringLiteral("delete from UserPriv where Userid='rbrowse'"));
        server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) select ModuleID,'rbrowse',1 from ModuleList"));
        return true;
    }();
    ASSERT_TRUE(made);
    const QString a = addBill(500), b = addBill(300);
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(b));
    // From here on the windows open as that user.
    shell->logon.UserId = QStringLiteral("rbrowse");
    auto *bills = openBills();
    select(bills, a);
    EXPECT_FALSE(bills->ActConfirm->isEnabled());
    EXPECT_FALSE(bills->ActCollect->isEnabled());
    select(bills, b);
    EXPECT_FALSE(bills->ActReverse->isEnabled());
    EXPECT_FALSE(bills->ActCollect->isEnabled());

    auto *incm = open<TFmIncm>(QStringLiteral("TFmIncm"));
    ASSERT_NE(incm, nullptr);
    EXPECT_FALSE(incm->BtnCollect->isEnabled());
    ASSERT_TRUE(incm->AdsQueryData->locate(QStringLiteral("abno"), plat::Variant(b)));
    // The collect handler is called directly, the way a double click reaches it, and must open no
    // window.
    incm->CollectClick(); // a double click: no collection window

    auto *customers = open<TFmCustomer>(QStringLiteral("TFmCustomer"));
    ASSERT_NE(customers, nullptr);
    EXPECT_FALSE(customers->ActCollect->isEnabled());

    // nor the work reminder's collect item on a customer owing today
    exec(QStringLiteral("update customer set payway=1,payday=%1,conAmt=500,payAmt=0 where custno='%2'")
             .arg(QDate::currentDate().day())
             .arg(tag));
    auto *reminder = open<TFmReminder>(QStringLiteral("TFmReminder"));
    ASSERT_NE(reminder, nullptr);
    reminder->readAll();
    reminder->showList(7);
    ASSERT_TRUE(reminder->list(7)->locate(QStringLiteral("custno"), plat::Variant(tag)));
    reminder->PopupMenuPopup();
    EXPECT_FALSE(reminder->ActCollect->isEnabled());
    reminder->ActCollect->trigger(); // no collection window
    // Nothing was collected on the confirmed bill b.
    EXPECT_EQ(money(b), tag + QStringLiteral("|0|300"));
}

TEST_F(BillingWindows, CustomerTreeOfThePumpingBillsShowsOneCustomersBillsAndTheRootAll)
{
    const QString a = addBill(100);
    auto *w = openBills();
    QTreeWidgetItem *root = w->tvCustomer->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("所有客户"));
    QTreeWidgetItem *node = nullptr;
    // The customer's node is found by its text, "(number)name".
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("(%1)窗口客户%1").arg(tag))
            node = root->child(i);
    ASSERT_NE(node, nullptr);
    w->tvCustomer->setCurrentItem(node);
    w->tvCustomerClick();
    EXPECT_EQ(w->LabCustomer->text(), node->text(0));
    EXPECT_EQ(w->selectedCustNo(), tag);
    EXPECT_EQ(w->selectedCustName(), QStringLiteral("窗口客户") + tag);
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("abno")), QStringList{a});

    w->tvCustomer->setCurrentItem(root);
    w->tvCustomerClick();
    EXPECT_EQ(w->LabCustomer->text(), QStringLiteral("所有客户"));
    EXPECT_TRUE(w->selectedCustNo().isEmpty());
    // At the root the list holds every bill on the server, as many as the count reads.
    EXPECT_EQ(QString::number(w->AdsMain->recordCount()), scalar(QStringLiteral("select count(*) from abill")));
}

TEST_F(BillingWindows, PickersPullTheContractAndItsPricesIntoTheBill)
{
    loadPickers();
    // The contract is rebuilt with a project and a price line for 37米; the bare truck has a pump
    // type, 52米, that the contract has no price for.
    const QString contract = QStringLiteral("HT") + tag, bare = tag + QStringLiteral("N");
    execAll({
        QStringLiteral("delete from Contract where billno='%1'").arg(contract),
        QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr) values ('%1','2024-05-01','%2','窗口客户%2','东区工程%2','东区大道')")
            .arg(contract, tag),
        QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values ('%1','37米',25,1000,350,600)").arg(contract),
        QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','52米',0,0)").arg(bare),
    });
    const QString a = addBill(0);
    // The bill starts with no contract, customer, truck or prices, marked as a walk-in job.
    exec(QStringLiteral("update abill set pBillno='',custno='',custname='',carno='',pumps='',prfl=0,prtb=0,prtb2=0,prtb3=0,cType=1 where abno='%1'").arg(a));
    auto *w = openBills();
    select(w, a);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        auto values = [ds](const QStringList &fields) {
            QStringList out;
            for (const QString &f : fields)
                out << ds->fieldByName(f).asString();
            return out.join(QLatin1Char('|'));
        };
        // Each pick is registered before its button is clicked.
        expectPick("TFmSelectContract", "billno", contract);
        ed->BtnContract->click();
        EXPECT_EQ(values({"pBillno", "custno", "custname", "prjName", "prjAddr", "cType"}),
                  QStringLiteral("%1|%2|窗口客户%2|东区工程%2|东区大道|0").arg(contract, tag))
            << "a bill with a contract is no walk-in job";
        expectPick("TFmSelectCar", "carno", tag);
        ed->BtnCar->click();
        EXPECT_EQ(values({"carno", "pumps", "prfl", "prtb", "prtb2", "prtb3"}), tag + QStringLiteral("|37米|25|1000|350|600"))
            << "every price of the line, the 4-hour price too";
        expectPick("TFmSelectCar", "carno", bare);
        dialogs.expectMessage(QStringLiteral("合同[%1]没有泵式[52米]的价格,单价都为0").arg(contract));
        ed->BtnCar->click();
        // Taking a truck without a price line sets every price to 0 rather than keeping the
        // previous truck's.
        EXPECT_EQ(values({"carno", "pumps", "prfl", "prtb", "prtb2", "prtb3"}), bare + QStringLiteral("|52米|0|0|0|0")) << "no price line: 0";
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
}

// A reservation keeps every price of the contract line, so the pumping bill it becomes prices a
// short job with the 2.5-hour price; picking the truck keeps the crew chosen for the job and
// fills only the empty operators' places.
TEST_F(BillingWindows, ReservationPickersKeepTheLinesPricesAndTheChosenCrew)
{
    loadPickers();
    const QString contract = QStringLiteral("HT") + tag;
    // The fixture's contract is replaced with one carrying a project and a 37米 price line, and the
    // truck is given two operators.
    execAll({
        QStringLiteral("delete from Contract where billno='%1'").arg(contract),
        QStringLiteral("update car set op1='T1',op2='T2' where carno='%1'").arg(tag),
        QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr) values ('%1','2024-05-01','%2','窗口客户%2','西区工程','西区')").arg(contract, tag),
        QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values ('%1','37米',22,900,300,500)").arg(contract),
    });
    const QString r = addBill(0, 0);
    // Saved once as a walk-in job by the pumping-bill editor: the contract pick makes it a
    // contract customer's again, as the pumping-bill editor's own pick does.
    exec(QStringLiteral("update abill set Fdate='2024-05-10 14:30',payee='admin',creater='admin',createtime='2024-05-01 09:00',cType=1 where abno='%1'").arg(r));
    auto *w = open<TFmAbill>(QStringLiteral("TFmAbill"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("abno"), plat::Variant(r)));
    dialogs.expectDialog(QStringLiteral("TFmAbillEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        EXPECT_GT(ed->CbEmpid->count(), 1) << "the salesman list is filled at the first opening";
        EXPECT_EQ(ed->EdFdate->dateTime(), QDateTime(QDate(2024, 5, 10), QTime(14, 30))) << "a reservation has its hour";
        EXPECT_EQ(ed->EdPayee->text(), QStringLiteral("admin"));
        EXPECT_EQ(ed->EdCreater->text(), QStringLiteral("admin"));
        EXPECT_EQ(ed->EdCreatetime->date(), QDate(2024, 5, 1));
        EXPECT_TRUE(ed->EdCreatetime->isReadOnly());
        expectPick("TFmSelectContract", "billno", contract);
        ed->BtnContract->click();
        plat::ClientDataSet *ds = ed->dataSet();
        // op1 is set by hand before the truck pick, so the pick finds place 1 taken and fills only
        // the empty place 2.
        ds->fieldByName(QStringLiteral("op1")).setValue(plat::Variant(QStringLiteral("R1"))); // chosen for the job
        expectPick("TFmSelectCar", "carno", tag);
        ed->BtnCar->click();
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("prfl")).asFloat(), 22);
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("prtb")).asFloat(), 900);
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("prtb2")).asFloat(), 300) << "kept for the bill it becomes";
        EXPECT_EQ(ds->fieldByName(QStringLiteral("op1")).asString() + u'|' + ds->fieldByName(QStringLiteral("op2")).asString(),
                  QStringLiteral("R1|T2"));
        ed->EdFdate->setFocus();
        ed->EdFdate->setDateTime(QDateTime(QDate(2024, 5, 11), QTime(7, 15)));
        plat::commitEditors(ed);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    // Saved: the new time, the contract, the three prices, the chosen op1 and the truck's op2, and
    // cType 0.
    EXPECT_EQ(rows(QStringLiteral("select Fdate,pBillno,prfl,prtb,prtb2,op1,op2,cType from abill where abno='%1'").arg(r)).value(0),
              QStringLiteral("2024-05-11 07:15:00|%1|22|900|300|R1|T2|0").arg(contract));
    w->tvCustomer->topLevelItem(0)->setSelected(true);
    QTreeWidgetItem *node = nullptr;
    // The node is found by its "(tag)" prefix, which starts the text shown under the tree after
    // the click.
    for (int i = 0; i < w->tvCustomer->topLevelItem(0)->childCount(); ++i)
        if (w->tvCustomer->topLevelItem(0)->child(i)->text(0).startsWith(QLatin1Char('(') + tag + QLatin1Char(')')))
            node = w->tvCustomer->topLevelItem(0)->child(i);
    ASSERT_NE(node, nullptr);
    w->tvCustomer->setCurrentItem(node);
    w->tvCustomerClick();
    EXPECT_EQ(w->LabCustomer->text(), QStringLiteral("(%1)窗口客户%1").arg(tag)) << "the text under the tree";
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("abno")), QStringList{r});
}

TEST_F(BillingWindows, EditorRefusesANamelessOrConfirmedBillAndPricesANewOneWithEmptyFees)
{
    const QString confirmed = addBill(300);
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(confirmed));
    auto *w = openBills();

    // A new bill: its fee fields are still empty when the job is priced.
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        // A new bill's fee field starts null, and the pricing below must still work out.
        EXPECT_TRUE(ds->fieldByName(QStringLiteral("yfamt")).isNull());
        ds->fieldByName(QStringLiteral("prfl")).setValue(plat::Variant(20.0));
        ds->fieldByName(QStringLiteral("prtb")).setValue(plat::Variant(800.0));
        ds->fieldByName(QStringLiteral("bsfl")).setValue(plat::Variant(10.0));
        ds->fieldByName(QStringLiteral("bstbtim")).setValue(plat::Variant(2.0));
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("amount")).asFloat(), 400); // 20 x 10 + 100 x 2
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("ovAmt")).asFloat(), 400);
        dialogs.expectMessage(QStringLiteral("客户名称不能为空!"));
        // The first OK is refused for the empty customer name and the editor stays open.
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), int(plat::mrNone)) << "the refused editor stays open";
        ds->fieldByName(QStringLiteral("custname")).setValue(plat::Variant(QStringLiteral("散客") + tag));
        ds->fieldByName(QStringLiteral("carno")).setValue(plat::Variant(tag));
        // With a name and a truck but no contract, the bill is saved as a walk-in job: customer
        // 9999 with amount and open amount 400.
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActNew->execute();
    EXPECT_EQ(rows(QStringLiteral("select custno,amount,ovAmt from abill where custname='散客%1'").arg(tag)),
              QStringList{QStringLiteral("9999|400|400")});

    // A confirmed bill is shown, never saved.
    select(w, confirmed);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        ed->dataSet()->fieldByName(QStringLiteral("remark")).setValue(plat::Variant(QStringLiteral("改")));
        // The refusal comes on OK; the cancel afterwards discards the edited remark.
        dialogs.expectMessage(QStringLiteral("已确认的泵送单,不能修改!"));
        ed->ActOk->execute();
        ed->ActCancel->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    // The remark is still empty or null on the server.
    EXPECT_EQ(rows(QStringLiteral("select isnull(remark,'') from abill where abno='%1'").arg(confirmed)), QStringList{QString()});

    // Shown read-only from elsewhere (the collection window's ledger).
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        EXPECT_EQ(ed->EdAbno->text(), confirmed);
        EXPECT_FALSE(ed->PanelInput->isEnabled());
        EXPECT_NE(ed->dataSet(), w->AdsMain) << "its own data set, not the list's";
        // From the read-only view, save-and-insert must start no new record: the data set stays in
        // browse state with its one bill.
        ed->ActSaveAndInsert->execute();
        EXPECT_EQ(ed->dataSet()->state(), plat::DataSetState::Browse) << "no new bill from the read-only view";
        EXPECT_EQ(ed->dataSet()->recordCount(), 1);
        return int(plat::mrCancel);
    });
    doAbillEdit2(confirmed);
}

TEST_F(BillingWindows, BillFinderConditions)
{
    const QString a = addBill(100), b = addBill(200);
    // Bill b gets operator 3, a later date and a name with a quote; the doubled quote in the SQL
    // literal stores a single one.
    exec(QStringLiteral("update abill set op3='OP%1',Fdate='2024-05-12 09:00',custname='窗口''客户%1' where abno='%2'").arg(tag, b));
    auto *w = openBills();
    struct Case
    {
        const char *what;
        std::function<void(TFmABillQ *)> fill;
        QStringList found;
    };
    // Expected lists are in list order, a before b.
    const Case cases[] = {
        {"operator in any of the five", [&](TFmABillQ *q) { q->EdOperator->setText(QStringLiteral("OP") + tag); }, {b}},
        {"both dates", [&](TFmABillQ *q) {
             q->CkFrom->setChecked(true);
             q->CkTo->setChecked(true);
             q->EdFrom->setDate(QDate(2024, 5, 11));
             q->EdTo->setDate(QDate(2024, 5, 12));
         }, {b}},
        {"one date only is no condition", [&](TFmABillQ *q) {
             q->CkFrom->setChecked(true);
             q->EdFrom->setDate(QDate(2024, 5, 11));
         }, {a, b}},
        {"a quote in the name", [&](TFmABillQ *q) { q->EdCustomer->setText(QStringLiteral("窗口'客户")); }, {b}},
        {"pump type from the list", [&](TFmABillQ *q) {
             const int at = q->CbPumps->findText(QStringLiteral("37米"));
             EXPECT_GE(at, 0) << "the list offers the company's truck types";
             q->CbPumps->setCurrentIndex(at);
         }, {a, b}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.expectDialog(QStringLiteral("TFmABillQ"), [&](QWidget *dlg) {
            auto *q = qobject_cast<TFmABillQ *>(dlg);
            if (!q)
                return int(plat::mrCancel);
            // The finder keeps what was typed before, so every box is cleared, both date checks
            // are turned off, and the first pump type is chosen before each case fills its own
            // condition.
            for (QLineEdit *e : q->findChildren<QLineEdit *>())
                e->clear();
            q->CkFrom->setChecked(false);
            q->CkTo->setChecked(false);
            q->CbPumps->setCurrentIndex(0);
            // Both bills are on the fixture's contract, so this condition limits each search to
            // them.
            q->EdContract->setText(QStringLiteral("HT") + tag); // this test's bills only
            c.fill(q);
            q->ActQueryEx->execute();
            return q->modalResult();
        });
        w->ActSearch->execute();
        EXPECT_EQ(column(w->AdsMain, QStringLiteral("abno")), c.found);
    }
}

// A collection the server refuses is no save: leaving the window then tells the window that
// opened it that nothing was saved (it need not read its list again), unless a collection was
// saved in it before.
TEST_F(BillingWindows, ACollectionTheServerRefusesIsNoSaveWhenTheWindowIsLeft)
{
    // Each pass adds and confirms a fresh bill of 500, since the counter runs on within the test.
    for (const bool savedBefore : {false, true}) {
        SCOPED_TRACE(savedBefore ? "one saved before" : "none saved");
        const QString a = addBill(500);
        exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
        auto *w = openBills();
        select(w, a);
        int left = -1;
        dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmIncmEd *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            if (savedBefore)
                saveCollection(ed, 100);
            if (!ed->editing())
                ed->NewEntry();
            ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(50.0));
            // Category 201 is not income, so the server refuses the save.
            ed->AdsEntry->fieldByName(QStringLiteral("itemno")).setValue(plat::Variant(QStringLiteral("201"))); // no income
            dialogs.expectMessage(QStringLiteral("收款类别[201]不是收入类,不能收款."));
            EXPECT_FALSE(ed->SaveEntry());
            ed->CancelEntry();
            ed->BtnExit->click();
            left = ed->modalResult();
            return left;
        });
        w->ActCollect->execute();
        EXPECT_TRUE(dialogs.done());
        // Leaving after a refused save reports cancel; an earlier saved collection makes it report
        // OK.
        EXPECT_EQ(left, savedBefore ? int(plat::mrOk) : int(plat::mrCancel));
        // Only inAmt and ovAmt are compared: 100 and 400 after the earlier save of 100, else 0 and
        // 500.
        EXPECT_EQ(money(a).section(u'|', 1), savedBefore ? QStringLiteral("100|400") : QStringLiteral("0|500"));
    }
}

// The crew of the truck on the bill is read only once another truck is picked: a picker the
// clerk cancels sends nothing more to the server, and the bill keeps its truck and crew.
TEST_F(BillingWindows, ACancelledTruckPickReadsNoCrewAndChangesNothing)
{
    loadPickers();
    const QString liu = QStringLiteral("刘师傅") + tag;
    const QString e1 = addEmployee(tag + QStringLiteral("E1"), liu);
    execAll({QStringLiteral("update car set op1='%1' where carno='%2'").arg(e1, tag),
             QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values ('HT%1','37米',20,3200,1000,1600)").arg(tag)});
    const QString a = addBill(0);
    exec(QStringLiteral("update abill set op1='%1' where abno='%2'").arg(e1, a));
    // The shell's calls through a tap that notes every statement the windows send.
    WireTap tap(server().port());
    plat::ServerConnection tapped;
    tapped.setHost(QStringLiteral("127.0.0.1"));
    tapped.setPort(tap.port());
    tapped.setCredentials(zentor::TestServer::demoUser(), server().demoPasswordEnciphered());
    tapped.setCallTimeout(zentor::TestServer::callTimeoutMs);
    plat::ServerCalls tappedCalls(tapped, &sink);
    // The shell makes its calls through the tapped connection until the fixture's own calls are
    // put back below.
    shell->calls = &tappedCalls;
    // Counts the recorded calls whose first argument holds the truck-crew query.
    const auto crewReads = [&] {
        int n = 0;
        for (const WireTap::Call &c : tap.calls())
            n += c.firstArgument.contains(QStringLiteral("select op1,op2,op3,op4,op5 from car"));
        return n;
    };
    inBillEditor(a, [&](TFmAbillEdEx *ed) {
        EXPECT_EQ(ed->CbOp[0]->currentText(), liu);
        dialogs.expectDialog(QStringLiteral("TFmSelectCar"), [](QWidget *) { return int(plat::mrCancel); });
        QTest::mouseClick(ed->BtnCar, Qt::LeftButton);
        EXPECT_EQ(crewReads(), 0) << "the crew was read for a pick that never came";
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("carno")).asString(), tag);
        EXPECT_EQ(ed->CbOp[0]->currentText(), liu);
        // Picked, the truck's crew is read once and its man stays in his place.
        expectPick("TFmSelectCar", "carno", tag);
        QTest::mouseClick(ed->BtnCar, Qt::LeftButton);
        EXPECT_EQ(crewReads(), 1);
        EXPECT_EQ(ed->CbOp[0]->currentText(), liu);
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    // The fixture's calls are put back before the tap and the tapped connection go out of scope.
    shell->calls = calls.get();
    EXPECT_TRUE(dialogs.done());
}

// Picking another truck replaces the operators the previous truck brought, place by place,
// and keeps the one the clerk chose; a place the new truck leaves empty is emptied.
TEST_F(BillingWindows, RepickingATruckReplacesTheCrewItBroughtAndKeepsTheChosen)
{
    loadPickers();
    const QString liu = QStringLiteral("刘师傅") + tag, wang = QStringLiteral("王师傅") + tag, chen = QStringLiteral("陈师傅") + tag;
    const QString e1 = addEmployee(tag + QStringLiteral("E1"), liu), e2 = addEmployee(tag + QStringLiteral("E2"), wang),
                  e3 = addEmployee(tag + QStringLiteral("E3"), chen);
    const QString other = tag + QStringLiteral("B");
    // The first truck brings two operators and the other truck one. The price line keeps the picks
    // free of the no-price message.
    execAll({QStringLiteral("update car set op1='%1',op2='%2' where carno='%3'").arg(e1, e2, tag),
             QStringLiteral("insert into car(carno,pumps,op1,BSFL,BSTB) values ('%1','37米','%2',0,0)").arg(other, e3),
             QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values ('HT%1','37米',20,3200,1000,1600)").arg(tag)});
    const QString a = addBill(0);
    exec(QStringLiteral("update abill set carno='' where abno='%1'").arg(a));
    inBillEditor(a, [&](TFmAbillEdEx *ed) {
        auto crew = [ed] {
            QStringList shown;
            for (QComboBox *op : ed->CbOp)
                shown << op->currentText();
            return shown.join(QLatin1Char('|'));
        };
        expectPick("TFmSelectCar", "carno", tag);
        QTest::mouseClick(ed->BtnCar, Qt::LeftButton);
        EXPECT_EQ(crew(), QStringLiteral("%1|%2|||").arg(liu, wang));
        // Place 3 is chosen by hand, so it must survive the repick.
        chooseByKeys(ed->CbOp[2], wang); // the clerk adds a third man
        expectPick("TFmSelectCar", "carno", other);
        QTest::mouseClick(ed->BtnCar, Qt::LeftButton);
        // Traced: place 1 takes the new truck's only operator, place 2 is emptied because the new
        // truck has none there, and the chosen place 3 stays.
        EXPECT_EQ(crew(), QStringLiteral("%1||%2||").arg(chen, wang)) << "the first truck's crew stayed";
        altKey(ed, Qt::Key_O);
        return ed->modalResult();
    });
    EXPECT_EQ(rows(QStringLiteral("select carno,isnull(op1,''),isnull(op2,''),isnull(op3,'') from abill where abno='%1'").arg(a)).value(0),
              QStringLiteral("%1|%2||%3").arg(other, e3, e2));
}

// The contract's 4-hour price prices a 3-hour job like every other price of its line (not the
// hours pro rata); the clerk may still agree another one.
TEST_F(BillingWindows, TheContractsFourHourPriceBillsAThreeHourJob)
{
    loadPickers();
    exec(QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values ('HT%1','37米',20,3200,1000,1600)").arg(tag));
    const QString a = addBill(0);
    exec(QStringLiteral("update abill set carno='',prfl=0,prtb=0,prtb2=0,prtb3=0,bsfl=0 where abno='%1'").arg(a));
    const auto number = [](const QLineEdit *box) { return box->text().remove(QLatin1Char(',')).toDouble(); };
    inBillEditor(a, [&](TFmAbillEdEx *ed) {
        expectPick("TFmSelectCar", "carno", tag);
        QTest::mouseClick(ed->BtnCar, Qt::LeftButton);
        EXPECT_EQ(number(ed->EdPrtb3), 1600);
        typeInto(ed->EdInTime, QStringLiteral("2026-12-15 08:00"));
        typeInto(ed->EdOutime, QStringLiteral("2026-12-15 11:00"));
        typeInto(ed->EdBsfl, QStringLiteral("39"));
        // Traced: 3 hours take prtb3 at 1600 and the volume adds 20 x 39 = 780, so 2380.
        EXPECT_EQ(number(ed->EdAmount), 2380) << "1600 + 20 x 39, not 400 x 3 + 780";
        typeInto(ed->EdPrtb3, QStringLiteral("1500"));
        // Typing 1500 over that price gives 1500 + 780 = 2280.
        EXPECT_EQ(number(ed->EdAmount), 2280);
        altKey(ed, Qt::Key_O);
        return ed->modalResult();
    });
    EXPECT_EQ(rows(QStringLiteral("select prtb3,amount from abill where abno='%1'").arg(a)).value(0), QStringLiteral("1500|2280"));
}

// A walk-in job paid on site that turns out to be a contract customer's: whichever editor saves
// it on the contract carries its money to that customer at once, before any confirmation.
TEST_F(BillingWindows, EitherEditorSavingAWalkInJobOnAContractTakesItsMoneyAlong)
{
    int moved = 0;
    for (const Editor which : {Editor::PumpingBill, Editor::Reservation}) {
        SCOPED_TRACE(nameOf(which));
        // Each pass gets its own bill and collection number; moved counts the passes finished.
        const QString w = addBill(400), recno = QStringLiteral("%1-SK%2").arg(tag).arg(moved + 1);
        // The bill becomes a walk-in job, is confirmed, collects 250 on site, and is reversed, so
        // the money waits on customer 9999.
        execAll({QStringLiteral("update abill set pBillno='',custno='9999',custname='散客%1',cType=1 where abno='%2'").arg(tag, w),
                 QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(w),
                 QStringLiteral("exec Proc_ABincmSave '%1','%2','','9999','散客%3','2024-05-20',250,'admin','101','现场付','admin'")
                     .arg(recno, w, tag),
                 QStringLiteral("exec Proc_ABillUnConfirm '%1'").arg(w)});
        // For the reservation editor the reversed bill is turned into a reservation (state 0).
        if (which == Editor::Reservation)
            exec(QStringLiteral("update abill set istat=0 where abno='%1'").arg(w));
        ASSERT_EQ(scalar(QStringLiteral("select custno from ABincm where recno='%1'").arg(recno)), QStringLiteral("9999"));
        inEditor(which, w, [&](const BillBoxes &b) {
            typeInto(b.contract, QStringLiteral("HT") + tag);
            altKey(b.ed, Qt::Key_O);
            return b.ed->modalResult();
        });
        ++moved;
        EXPECT_EQ(rows(QStringLiteral("select custno,istat from abill where abno='%1'").arg(w)).value(0),
                  QStringLiteral("%1|%2").arg(tag).arg(which == Editor::Reservation ? 0 : 2))
            << "saved on the contract, not confirmed";
        EXPECT_EQ(rows(QStringLiteral("select custno,pbillno from ABincm where recno='%1'").arg(recno)).value(0),
                  QStringLiteral("%1|HT%1").arg(tag));
        // Credit builds up over the passes: -250 after the first and -500 after the second.
        EXPECT_EQ(scalar(QStringLiteral("select tolAmt from customer where custno='%1'").arg(tag)).toDouble(), -250.0 * moved)
            << "the money is the contract customer's credit";
    }
}

// A typed contract number is looked up in both editors: one no contract has is refused and
// nothing is saved; a known one brings its customer and leaves the project the clerk typed. The
// bill was saved as a walk-in job: with the contract it is a contract customer's again.
TEST_F(BillingWindows, EitherEditorLooksUpATypedContractAndKeepsTheProjectTyped)
{
    for (const Editor which : {Editor::PumpingBill, Editor::Reservation}) {
        SCOPED_TRACE(nameOf(which));
        const QString b = addBill(0, which == Editor::Reservation ? 0 : 2);
        // The bill starts with no contract, customer or project, marked as a walk-in job.
        exec(QStringLiteral("update abill set pBillno='',custno='',custname='',prjName=null,prjAddr=null,cType=1 where abno='%1'").arg(b));
        const QString unknown = QStringLiteral("HT2612") + tag;
        inEditor(which, b, [&](const BillBoxes &x) {
            typeText(x.prjName, QStringLiteral("自填工程"));
            typeText(x.prjAddr, QStringLiteral("自填地址"));
            // Refused as the box is left, with the text kept; again by the save while it stands.
            dialogs.expectMessage(QStringLiteral("合同号[%1]不存在,请重新输入或选择合同!").arg(unknown));
            typeInto(x.contract, unknown);
            EXPECT_TRUE(dialogs.done()) << "refused as the box is left";
            EXPECT_TRUE(x.customer().isEmpty());
            dialogs.expectMessage(QStringLiteral("合同号[%1]不存在,请重新输入或选择合同!").arg(unknown));
            altKey(x.ed, Qt::Key_O);
            EXPECT_EQ(x.ed->modalResult(), plat::mrNone) << "the refused editor stays open";
            EXPECT_EQ(x.contract->text(), unknown);
            // isnull makes an empty result "|", so neither the contract nor the project reached
            // the server.
            EXPECT_EQ(rows(QStringLiteral("select isnull(pBillno,''),isnull(prjName,'') from abill where abno='%1'").arg(b)).value(0),
                      QStringLiteral("|")) << "nothing saved";
            // A known number shows its customer as the box is left, before any save.
            typeInto(x.contract, QStringLiteral("HT") + tag);
            paintChecked(x.ed);
            EXPECT_EQ(x.customer(), QStringLiteral("窗口客户%1").arg(tag));
            EXPECT_EQ(x.prjName->text(), QStringLiteral("自填工程"));
            altKey(x.ed, Qt::Key_O);
            EXPECT_EQ(x.prjName->text(), QStringLiteral("自填工程"));
            return x.ed->modalResult();
        });
        EXPECT_EQ(rows(QStringLiteral("select pBillno,custno,custname,prjName,prjAddr,cType from abill where abno='%1'").arg(b)).value(0),
                  QStringLiteral("HT%1|%1|窗口客户%1|自填工程|自填地址|0").arg(tag));
    }
}

// A truck number typed into 车号 is taken as the box is left, in both editors, as a picked
// truck is: a known one shows its pump type, its crew and the contract's prices at once and is
// saved with them; an unknown one is refused there with the text kept, and again by the save.
TEST_F(BillingWindows, EitherEditorTakesATypedTruckAsAPickedOne)
{
    const QString liu = QStringLiteral("刘师傅") + tag, op = addEmployee(tag + QStringLiteral("E1"), liu);
    execAll({QStringLiteral("update car set op1='%1' where carno='%2'").arg(op, tag),
             QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values ('HT%1','37米',25,1000,350,600)").arg(tag)});
    const auto number = [](const QLineEdit *box) { return box->text().remove(QLatin1Char(',')).toDouble(); };
    const QString unknown = tag + QStringLiteral("X");
    for (const Editor which : {Editor::PumpingBill, Editor::Reservation}) {
        for (const bool known : {true, false}) {
            SCOPED_TRACE(std::string(nameOf(which)) + (known ? " known truck" : " unknown truck"));
            const QString b = addBill(0, which == Editor::Reservation ? 0 : 2);
            // The truck, its pump type, its prices and operator 1 are all cleared, so everything
            // the check reads comes from the typed truck.
            exec(QStringLiteral("update abill set carno='',pumps='',prfl=0,prtb=0,prtb2=0,prtb3=0,op1=null where abno='%1'").arg(b));
            inEditor(which, b, [&](const BillBoxes &x) {
                if (known) {
                    typeInto(x.carno, tag);
                    EXPECT_TRUE(dialogs.done());
                    paintChecked(x.ed);
                    EXPECT_EQ(x.pumps->text(), QStringLiteral("37米"));
                    EXPECT_EQ(number(x.prfl), 25);
                    EXPECT_EQ(number(x.prtb), 1000);
                    EXPECT_EQ(x.op1->currentText(), liu);
                    altKey(x.ed, Qt::Key_O);
                    return x.ed->modalResult();
                }
                const QString refusal = QStringLiteral("车号[%1]不存在,请重新输入或选择!").arg(unknown);
                dialogs.expectMessage(refusal);
                typeInto(x.carno, unknown);
                EXPECT_TRUE(dialogs.done()) << "refused as the box is left";
                paintChecked(x.ed);
                EXPECT_EQ(x.carno->text(), unknown);
                EXPECT_TRUE(x.pumps->text().isEmpty());
                EXPECT_EQ(number(x.prtb), 0);
                dialogs.expectMessage(refusal);
                altKey(x.ed, Qt::Key_O);
                EXPECT_EQ(x.ed->modalResult(), plat::mrNone) << "the refused editor stays open";
                // The unknown text would be refused again, so the box is emptied before the
                // cancel.
                typeInto(x.carno, QString()); // every command hands the box over first
                EXPECT_TRUE(x.ed->ActCancel->execute());
                return int(plat::mrCancel);
            });
            // A known truck is saved with its type, prices and operator; an unknown one leaves
            // every cleared column empty or 0.
            EXPECT_EQ(rows(QStringLiteral("select carno,pumps,prfl,prtb,isnull(op1,'') from abill where abno='%1'").arg(b)).value(0),
                      known ? QStringLiteral("%1|37米|25|1000|%2").arg(tag, op) : QStringLiteral("||0|0|"));
        }
    }
}

// Two people of one name are told apart by their work numbers in the drop-downs; a name of one
// person shows alone.
TEST_F(BillingWindows, PeopleWhoShareANameShowTheirWorkNumbers)
{
    const QString chen = QStringLiteral("陈师傅") + tag, liu = QStringLiteral("刘师傅") + tag;
    // Two employees share one name and a third has a name of their own.
    const QString c1 = addEmployee(tag + QStringLiteral("C1"), chen), c2 = addEmployee(tag + QStringLiteral("C2"), chen);
    addEmployee(tag + QStringLiteral("L1"), liu);
    const QString a = addBill(0);
    inBillEditor(a, [&](TFmAbillEdEx *ed) {
        for (QComboBox *list : {static_cast<QComboBox *>(ed->CbEmpid), static_cast<QComboBox *>(ed->CbOp[0])}) {
            const QStringList items = itemsOf(list);
            // Both holders of the shared name show with their numbers in brackets, and the bare
            // shared name appears nowhere.
            EXPECT_TRUE(items.contains(QStringLiteral("%1 (%2)").arg(chen, c1)) && items.contains(QStringLiteral("%1 (%2)").arg(chen, c2)))
                << items.join(u',').toStdString();
            EXPECT_FALSE(items.contains(chen));
            EXPECT_TRUE(items.contains(liu)) << "a name of one person shows alone";
        }
        chooseByKeys(ed->CbOp[0], QStringLiteral("%1 (%2)").arg(chen, c2));
        altKey(ed, Qt::Key_O);
        return ed->modalResult();
    });
    // The one chosen by number is the one stored in op1.
    EXPECT_EQ(scalar(QStringLiteral("select op1 from abill where abno='%1'").arg(a)), c2);
}

// A clerk taking several collections in one window picks the category once.
TEST_F(BillingWindows, ANewCollectionKeepsTheCategoryOfTheLastOne)
{
    const QString a = addBill(500);
    collectOn(a, [this](TFmIncmEd *ed) {
        EXPECT_TRUE(ed->CbItemno->currentText().isEmpty()) << "the first collection has none";
        chooseByKeys(ed->CbItemno, QStringLiteral("其它收入"));
        for (const char *amount : {"100", "50"}) {
            typeInto(ed->EdAmt, QString::fromLatin1(amount));
            dialogs.expectMessage(QStringLiteral("成功"));
            // The entry is saved and a new one is started by clicking the buttons, after which the
            // category must still be the one chosen.
            QTest::mouseClick(ed->BtnSave, Qt::LeftButton);
            QTest::mouseClick(ed->BtnNew, Qt::LeftButton);
            EXPECT_EQ(ed->CbItemno->currentText(), QStringLiteral("其它收入"));
        }
    });
    // Both collections are stored under category 102.
    EXPECT_EQ(rows(QStringLiteral("select Amt,itemno from ABincm where pabno='%1' order by recno").arg(a)),
              (QStringList{QStringLiteral("100|102"), QStringLiteral("50|102")}));
}

// A coded column shows its word in the grids (the code stays what the window works with).
TEST_F(BillingWindows, CodedColumnsShowTheirWords)
{
    const QString a = addBill(500);
    execAll({QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a),
             QStringLiteral("update customer set payway=1 where custno='%1'").arg(tag)});
    const auto shown = [](plat::DataGrid *grid, const char *field) {
        const int c = grid->columnOfField(QString::fromLatin1(field));
        EXPECT_TRUE(c >= 0 && grid->isColumnVisible(c)) << field;
        // The row shown is the grid's data set's current one, its 1-based recNo less one.
        return grid->model()->data(grid->model()->index(grid->dataSet()->recNo() - 1, c)).toString();
    };
    auto *incm = open<TFmIncm>(QStringLiteral("TFmIncm"));
    ASSERT_NE(incm, nullptr);
    incm->EdCustomer->setText(QStringLiteral("窗口客户") + tag);
    incm->ActQueryData->execute();
    ASSERT_TRUE(incm->AdsQueryData->locate(QStringLiteral("abno"), plat::Variant(a)));
    EXPECT_EQ(shown(incm->DbgBills, "istat"), QStringLiteral("已确认"));
    EXPECT_EQ(shown(incm->DbgBills, "cType"), QStringLiteral("合同客户"));
    // The grid shows the word while the field keeps the code 1.
    EXPECT_EQ(incm->AdsQueryData->fieldByName(QStringLiteral("istat")).asString(), QStringLiteral("1"));

    auto *customers = open<TFmCustomer>(QStringLiteral("TFmCustomer"));
    ASSERT_NE(customers, nullptr);
    ASSERT_TRUE(customers->AdsMain->locate(QStringLiteral("custno"), plat::Variant(tag)));
    EXPECT_EQ(shown(customers->DbgCustomer, "payway"), QStringLiteral("月结"));
    EXPECT_EQ(shown(customers->DbgCustomer, "cType"), QStringLiteral("合同客户"));
    ASSERT_TRUE(customers->AdsMain->locate(QStringLiteral("custno"), plat::Variant(QStringLiteral("9999"))));
    EXPECT_EQ(shown(customers->DbgCustomer, "cType"), QStringLiteral("临时客户"));
}

} // namespace

// A customer name typed into 客户名称 over a bill on a contract is what the save stores, by
// O保存退出's letter and by a click on it: the contract looked up as its box was left does not
// take the name back at the save.
TEST_F(BillingWindows, ACustomerNameTypedOverAContractsIsStored)
{
    // The same checks run with the save reached by Alt+O and by a mouse click on the OK button.
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "by mouse" : "by Alt+O");
        const QString b = addBill(0);
        const QString typed = QStringLiteral("扫查") + (byMouse ? QStringLiteral("甲") : QStringLiteral("乙"));
        inBillEditor(b, [&](TFmAbillEdEx *ed) {
            QLineEdit *line = ed->CbCustname->lineEdit();
            typeText(line, typed);
            EXPECT_EQ(ed->CbCustname->currentText(), typed);
            if (byMouse) {
                QToolButton *ok = nullptr;
                // The OK button is found as the tool button whose default action is ActOk.
                for (QToolButton *t : ed->findChildren<QToolButton *>())
                    if (t->defaultAction() == ed->ActOk)
                        ok = t;
                EXPECT_NE(ok, nullptr) << "O保存退出 is a button on the editor";
                if (ok)
                    QTest::mouseClick(ok, Qt::LeftButton);
            } else {
                altKey(ed, Qt::Key_O);
            }
            return ed->modalResult();
        });
        // The bill keeps the fixture's contract and stores the typed name, not the contract
        // customer's.
        EXPECT_EQ(rows(QStringLiteral("select pBillno,custname from abill where abno='%1'").arg(b)).value(0),
                  QStringLiteral("HT%1|%2").arg(tag, typed));
    }
}
