// The reminder window on a pinned day: the tree counts each list and marks the ones with
// rows, each list shows its own columns under Chinese titles, the start-up box writes the
// run setting the shell reads, each menu item acts on the row of its own list and the lists
// and counts follow what was done.
#include "ModuleWindowTest.h"

#include "billing/IncmEd.h"
#include "fleet/BxAdd.h"
#include "fleet/NsAdd.h"
#include "staff/Reminder.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "Report.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

class ReminderTest : public ModuleWindowTest
{
protected:
    // The clock is pinned after the window opens. The range is set with both date edits' signals
    // blocked so they start no reload, and readAll then reads every list once on the pinned day
    // and range.
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from employees"),
            QStringLiteral("delete from Leavelst"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,pyrq,bsys) values('1','E1','甲','在职',0,'2010-05-01','2010-04-01',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,pyrq,bsys) values('2','E2','乙','在职',0,'2010-05-31','2010-05-03',0)"),
            QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,bDis) values('E1','甲','2010-05-10','2010-05-12',3,0)"),
        });
        w = open<TFmReminder>(QStringLiteral("TFmReminder"));
        ASSERT_NE(w, nullptr);
        w->clock = [] { return QDateTime(QDate(2010, 5, 20), QTime(9, 0)); };
        const QSignalBlocker a(w->Fdate1), b(w->Fdate2);
        w->Fdate1->setDate(QDate(2010, 5, 1));
        w->Fdate2->setDate(QDate(2010, 5, 31));
        w->readAll();
    }

    TFmReminder *w = nullptr;
};

// Eleven lists appear. List 0 counts employees 1 and 2 (probation ends on 1 and 31 May), list 2
// counts employee 2 (hired 3 May) and list 3 counts the open leave. Lists with rows are red, and
// list 1 has none. The footer under empcName counts the 2 rows.
TEST_F(ReminderTest, TreeCountsEveryListAndShowsTheFirst)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("工作提醒"));
    ASSERT_EQ(w->tvLists->topLevelItemCount(), 11);
    EXPECT_EQ(w->tvLists->topLevelItem(0)->text(0), QStringLiteral("本月试用到期(2人)"));
    EXPECT_EQ(w->tvLists->topLevelItem(2)->text(0), QStringLiteral("本月入职(1人)"));
    EXPECT_EQ(w->tvLists->topLevelItem(3)->text(0), QStringLiteral("本月待销假(1人)"));
    EXPECT_EQ(w->tvLists->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
    EXPECT_NE(w->tvLists->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(w->currentList(), 0);
    EXPECT_EQ(w->DbgList->dataSet(), w->list(0));
    EXPECT_DOUBLE_EQ(w->DbgList->footerValue(w->DbgList->columnOfField(QStringLiteral("empcName"))), 2.0);
}

// Each click toggles the box, and the setting read back is compared with the box's state, so the
// check holds whichever state the box starts in.
TEST_F(ReminderTest, StartUpBoxWritesTheRunSetting)
{
    ICommonFunction *cf = shell->GetCommonFunction();
    w->CkStart->click();
    QString start;
    cf->ReadRunInfo(QStringLiteral("TFmReminder"), QStringLiteral("Start"), start);
    EXPECT_EQ(start, w->CkStart->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    w->CkStart->click();
    cf->ReadRunInfo(QStringLiteral("TFmReminder"), QStringLiteral("Start"), start);
    EXPECT_EQ(start, w->CkStart->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// For each of the 11 lists, showing it binds the grid to that list's own data set with one column
// per field. No header may contain a Latin letter.
TEST_F(ReminderTest, EveryListShowsItsOwnRowsUnderChineseTitles)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (int i = 0; i < 11; ++i) {
        w->showList(i);
        plat::ClientDataSet *ds = w->list(i);
        ASSERT_EQ(w->DbgList->dataSet(), ds) << i;
        EXPECT_EQ(w->DbgList->model()->rowCount(), ds->recordCount()) << "list " << i;
        ASSERT_EQ(w->DbgList->columnCount(), ds->fieldCount()) << "list " << i << " has columns of its own";
        for (int c = 0; c < w->DbgList->columnCount(); ++c) {
            const QString title = w->DbgList->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_FALSE(title.contains(latin)) << "list " << i << ": " << title.toStdString();
        }
    }
    w->showList(3);
    EXPECT_EQ(w->DbgList->model()->headerData(w->DbgList->columnOfField(QStringLiteral("Fdate2")), Qt::Horizontal).toString(),
              QStringLiteral("结束日期"));
}

// The added rows fill lists 4 to 7: part TRM1, truck R1 insured and inspected in March 2009, and
// customer RC1 whose pay day is the pinned day, the 20th. readAll runs again because these rows
// came after SetUp.
TEST_F(ReminderTest, MenuItemsActOnTheRowOfTheirList)
{
    const QDateTime now = w->clock();
    execAll({
        QStringLiteral("delete from car where carno like 'R%'"),
        QStringLiteral("delete from bxlst where carno like 'R%'"),
        QStringLiteral("delete from customer where custno='RC1'"),
        QStringLiteral("delete from tbPjaz where tbno='TRM1'"),
        QStringLiteral("insert into tbPjaz(tbno,carno,Fdate,period2,iStat) values('TRM1','R1','2010-01-04',30,0)"),
        // insured and inspected more than a year before the pinned day
        QStringLiteral("insert into car(carno,pumps,bjx,jxFdate,nCkDate) values('R1','37米',1,'2009-03-01','2009-03-01')"),
        QStringLiteral("insert into customer(custno,custname,payway,payday,conAmt,payAmt) values('RC1','远大建设',1,%1,500,0)")
            .arg(now.date().day()),
    });
    w->readAll();
    struct Case
    {
        int list;
        QAction *enabled;
    };
    // PopupMenuPopup sets the items for the list shown. Each of these lists must enable its own
    // item and none of the others.
    const Case cases[] = {{0, w->ActConfirm},   {3, w->ActCloseLeave}, {4, w->ActUpkeep},
                          {5, w->ActInsurance}, {6, w->ActInspection}, {7, w->ActCollect}};
    const QList<QAction *> items{w->ActCloseLeave, w->ActConfirm, w->ActUpkeep, w->ActCollect, w->ActInsurance, w->ActInspection};
    for (const Case &c : cases) {
        w->showList(c.list);
        w->PopupMenuPopup();
        for (QAction *a : items)
            EXPECT_EQ(a->isEnabled(), a == c.enabled) << "list " << c.list << ": " << a->text().toStdString();
    }
    w->showList(1); // no rows
    w->PopupMenuPopup();
    for (QAction *a : items)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    // a due part opens in the fitted-parts window
    w->showList(4);
    ASSERT_TRUE(w->list(4)->locate(QStringLiteral("tbno"), plat::Variant(QStringLiteral("TRM1"))));
    w->PopupMenuPopup();
    // The opened-module record is cleared so that only the module this action opens is compared.
    shell->openedModules.clear();
    w->ActUpkeep->trigger();
    EXPECT_EQ(shell->openedModules, QStringList{QStringLiteral("Arnolt.bpl;TFmPjaz")});

    // buying the insurance takes the truck off the list
    w->showList(5);
    ASSERT_TRUE(w->list(5)->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("R1"))));
    // Inside the dialog, the save question and the success message are queued before Save is
    // clicked, since both appear during that click. Return then closes the dialog.
    dialogs.expectDialog(QStringLiteral("TFmbxAdd"), [this](QWidget *dlg) {
        auto *e = qobject_cast<TFmbxAdd *>(dlg);
        EXPECT_EQ(e->LabCarNo->text(), QStringLiteral("R1"));
        typeText(e->EdInsAgent, QStringLiteral("平安"));
        typeText(e->EdAmt, QStringLiteral("900"));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("成功!"));
        e->BtnSave->click();
        e->BtnReturn->click();
        return e->modalResult();
    });
    w->PopupMenuPopup();
    w->ActInsurance->trigger();
    // After the dialog closes, list 5 no longer holds R1.
    EXPECT_FALSE(column(w->list(5), QStringLiteral("carno")).contains(QStringLiteral("R1")));

    // the inspection likewise
    w->showList(6);
    ASSERT_TRUE(w->list(6)->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("R1"))));
    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [this](QWidget *dlg) {
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        typeText(e->EdNfAmt, QStringLiteral("1200"));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("保存成功."));
        e->BtnSave->click();
        e->BtnReturn->click();
        return e->modalResult();
    });
    w->PopupMenuPopup();
    w->ActInspection->trigger();
    EXPECT_FALSE(column(w->list(6), QStringLiteral("carno")).contains(QStringLiteral("R1")));

    // collecting opens the collection window on the customer
    w->showList(7);
    ASSERT_TRUE(w->list(7)->locate(QStringLiteral("custno"), plat::Variant(QStringLiteral("RC1"))));
    QString customer;
    // The collection dialog is cancelled. Only the customer number it was opened with is checked.
    dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [&](QWidget *dlg) {
        customer = qobject_cast<TFmIncmEd *>(dlg)->EdCustno->text();
        return int(plat::mrCancel);
    });
    w->PopupMenuPopup();
    w->ActCollect->trigger();
    EXPECT_EQ(customer, QStringLiteral("RC1"));
}

TEST_F(ReminderTest, ClosingALeaveUpdatesItsCount)
{
    // loadPickers is called before the close-leave action, which asks for a date through
    // TFmSelectDate. The dialog is accepted unchanged. Closing the leave sets bDis, brings the
    // count to 0 and turns the node from red.
    loadPickers();
    w->showList(3);
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *) { return int(plat::mrOk); });
    dialogs.expectMessage(QStringLiteral("销假成功!"));
    w->PopupMenuPopup();
    w->ActCloseLeave->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select bDis from Leavelst where empno='E1'")), QStringLiteral("True"));
    EXPECT_EQ(w->tvLists->topLevelItem(3)->text(0), QStringLiteral("本月待销假(0人)"));
    EXPECT_NE(w->tvLists->topLevelItem(3)->foreground(0).color(), QColor(Qt::red));
}

// A leave cannot be closed before it began: the day is refused by the leave's own rule, said
// once, and the date is asked again on the refused day; nothing is stored until a day the rule
// takes is chosen.
TEST_F(ReminderTest, ALeaveClosedBeforeItBeganIsRefusedAndTheDayAskedAgain)
{
    loadPickers();
    w->showList(3);
    QDate offeredAgain;
    // EXPECT is used rather than ASSERT because this lambda returns a value. A missing calendar
    // then fails the test without a crash.
    const auto choose = [](QWidget *dlg, QDate day) {
        auto *calendar = dlg->findChild<QCalendarWidget *>();
        EXPECT_NE(calendar, nullptr);
        if (calendar)
            calendar->setSelectedDate(day);
        return int(plat::mrOk);
    };
    // 8 May lies before the leave's start on the 10th. This brings one refusal and a second date
    // dialog, which takes 13 May.
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [&](QWidget *dlg) { return choose(dlg, QDate(2010, 5, 8)); });
    dialogs.expectMessage(QStringLiteral("销假日期不能早于开始日期!"));
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [&](QWidget *dlg) {
        EXPECT_EQ(scalar(QStringLiteral("select bDis from Leavelst where empno='E1'")), QStringLiteral("False")) << "nothing stored yet";
        if (auto *calendar = dlg->findChild<QCalendarWidget *>())
            offeredAgain = calendar->selectedDate();
        return choose(dlg, QDate(2010, 5, 13));
    });
    dialogs.expectMessage(QStringLiteral("销假成功!"));
    w->PopupMenuPopup();
    w->ActCloseLeave->trigger();
    EXPECT_EQ(offeredAgain, QDate(2010, 5, 8)) << "asked again on the refused day";
    EXPECT_EQ(scalar(QStringLiteral("select DisDate from Leavelst where empno='E1'")), QStringLiteral("2010-05-13"));
}

// No probation is confirmed before the hire date: "&2.员工转正" on such a day is said once and
// the day asked again on it; nothing is stored until a day the employee's rule takes is chosen.
TEST_F(ReminderTest, AConfirmationBeforeTheHireDateIsRefusedAndTheDayAskedAgain)
{
    loadPickers();
    ASSERT_TRUE(w->list(0)->locate(QStringLiteral("empid"), plat::Variant(QStringLiteral("2"))));
    QDate offeredAgain;
    // 1 Jan 2000 lies before employee 2's hire date of 3 May 2010, so the first pick is refused.
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *dlg) {
        dlg->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2000, 1, 1));
        return int(plat::mrOk);
    });
    dialogs.expectMessage(QStringLiteral("转正日期不能早于聘用日期!"));
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [&](QWidget *dlg) {
        EXPECT_EQ(scalar(QStringLiteral("select zzf from employees where empid='2'")), QStringLiteral("False")) << "nothing stored yet";
        auto *calendar = dlg->findChild<QCalendarWidget *>();
        offeredAgain = calendar->selectedDate();
        calendar->setSelectedDate(QDate(2010, 5, 25));
        return int(plat::mrOk);
    });
    w->PopupMenuPopup();
    w->ActConfirm->trigger();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(offeredAgain, QDate(2000, 1, 1)) << "asked again on the refused day";
    EXPECT_EQ(rows(QStringLiteral("select zzf,zzrq from employees where empid='2'")), QStringList{QStringLiteral("True|2010-05-25")});
}

TEST_F(ReminderTest, ConfirmingAProbationTakesItOffTheList)
{
    ASSERT_TRUE(w->list(0)->locate(QStringLiteral("empid"), plat::Variant(QStringLiteral("2"))));
    // ConfirmExecute is given the date directly, with no picker. The row stores the date and the
    // demo user as modifier, and list 0 is read again without employee 2.
    w->ConfirmExecute(QDate(2010, 5, 25));
    EXPECT_EQ(rows(QStringLiteral("select zzf,zzrq,modier from employees where empid='2'")),
              QStringList{QStringLiteral("True|2010-05-25|") + zentor::TestServer::demoUser()});
    EXPECT_EQ(column(w->list(0), QStringLiteral("empid")), QStringList{QStringLiteral("1")});
}

TEST_F(ReminderTest, ConfirmingMarkedProbationsConfirmsEachOfThem)
{
    // Both grid rows are selected before confirming, and one call confirms each of them and
    // empties list 0.
    QItemSelectionModel *sel = w->DbgList->selectionModel();
    for (int r : {0, 1})
        sel->select(w->DbgList->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->ConfirmExecute(QDate(2010, 5, 26));
    EXPECT_EQ(rows(QStringLiteral("select empid,zzf,zzrq from employees order by empid")),
              (QStringList{"1|True|2010-05-26", "2|True|2010-05-26"}));
    EXPECT_TRUE(w->list(0)->isEmpty());
}

TEST_F(ReminderTest, PrintPutsTheListUnderItsThreeTitleLines)
{
    QTreeWidgetItem *leave = w->tvLists->topLevelItem(3);
    w->tvLists->setCurrentItem(leave);
    // The click signal is emitted by hand so that the window switches to the leave list just as a
    // mouse click would. printDocument then lays out that list.
    Q_EMIT w->tvLists->itemClicked(leave, 0);
    const plat::ReportDocument doc = w->printDocument();
    ASSERT_FALSE(doc.pages.isEmpty());
    QStringList texts;
    for (const plat::PlacedText &t : doc.pages.first().items)
        texts << t.text;
    const qsizetype title = texts.indexOf(QStringLiteral("工作提醒(本月待销假(1人))"));
    const qsizetype range = texts.indexOf(QStringLiteral("日期:2010-05-01到2010-05-31"));
    ASSERT_GE(title, 0) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(range, title);
    EXPECT_TRUE(texts.contains(QStringLiteral("甲"))) << "the leave row is printed";

    QString shown;
    // An empty name takes whichever dialog comes next. The print action's preview is cancelled
    // once its object name is recorded.
    dialogs.expectDialog(QString(), [&](QWidget *preview) {
        shown = preview->objectName();
        return int(plat::mrCancel);
    });
    w->ActPrint->trigger();
    EXPECT_EQ(shown, QStringLiteral("ReportPreview"));
}

} // namespace
