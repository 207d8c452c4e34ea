// The reminder window on a pinned day: the tree counts each list and marks the ones with
// rows, the start-up box writes the run setting the shell reads, the menu follows the list
// shown and the leave window's rights, and confirming a probation takes the employee off
// the list.
#include "ModuleWindowTest.h"

#include "staff/Reminder.h"

#include "DataGrid.h"
#include "Report.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTreeWidget>

namespace {

class ReminderTest : public ModuleWindowTest
{
protected:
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

TEST_F(ReminderTest, MenuFollowsTheListShown)
{
    w->PopupMenuPopup();
    EXPECT_TRUE(w->ActConfirm->isEnabled());
    EXPECT_FALSE(w->ActCloseLeave->isEnabled());
    w->showList(3);
    w->PopupMenuPopup();
    EXPECT_TRUE(w->ActCloseLeave->isEnabled()) << "checked on the leave window's module";
    EXPECT_FALSE(w->ActConfirm->isEnabled());
    w->showList(1); // no rows
    w->PopupMenuPopup();
    EXPECT_FALSE(w->ActConfirm->isEnabled());
    EXPECT_FALSE(w->ActCollect->isEnabled());
}

TEST_F(ReminderTest, ConfirmingAProbationTakesItOffTheList)
{
    ASSERT_TRUE(w->list(0)->locate(QStringLiteral("empid"), plat::Variant(QStringLiteral("2"))));
    w->ConfirmExecute(QDate(2010, 5, 25));
    EXPECT_EQ(rows(QStringLiteral("select zzf,zzrq,modier from employees where empid='2'")),
              QStringList{QStringLiteral("True|2010-05-25|") + zentor::TestServer::demoUser()});
    EXPECT_EQ(column(w->list(0), QStringLiteral("empid")), QStringList{QStringLiteral("1")});
}

TEST_F(ReminderTest, ConfirmingMarkedProbationsConfirmsEachOfThem)
{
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
    dialogs.expectDialog(QString(), [&](QWidget *preview) {
        shown = preview->objectName();
        return int(plat::mrCancel);
    });
    w->ActPrint->trigger();
    EXPECT_EQ(shown, QStringLiteral("ReportPreview"));
}

} // namespace
