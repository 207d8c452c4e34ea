// The leave list and its editor against the stand-in server: the three options, the day
// count kept consistent with the dates while typing, the new record's defaults, the
// required work number and name, and the rules behind them.
#include "ModuleWindowTest.h"
#include "PaintCheck.h"

#include <QApplication>

#include "staff/LeaveRules.h"
#include "staff/Leavelst.h"
#include "staff/LeavelstEd.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// leaveDays counts both ends of the leave: 10 to 12 May gives 12 − 10 + 1 = 3, a single day gives
// 1, and 27 Feb to 2 Mar 2010 gives 2 + 2 = 4 because that February has 28 days. leaveLastDay goes
// the other way, as the start plus the days minus one. Only whole days count and anything under
// one counts as one: 5 days from the 10th end on the 14th, 2.5 days end on the 11th, and 0 or −3
// days end on the start day itself.
TEST(LeaveRules, DaysAndLastDayFollowEachOther)
{
    const QDate may10(2010, 5, 10);
    EXPECT_EQ(arnolt::leaveDays(may10, QDate(2010, 5, 12)), 3);
    EXPECT_EQ(arnolt::leaveDays(may10, may10), 1);
    EXPECT_EQ(arnolt::leaveDays(QDate(2010, 2, 27), QDate(2010, 3, 2)), 4) << "across a month end";
    struct Case
    {
        double days;
        QDate last;
    };
    const Case cases[] = {
        {5, QDate(2010, 5, 14)},
        {1, may10},
        {2.5, QDate(2010, 5, 11)}, // whole days only
        {0, may10},                // at least the first day
        {-3, may10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(arnolt::leaveLastDay(may10, c.days), c.last) << c.days;
}

class LeaveTest : public ModuleWindowTest
{
protected:
    // Each test first empties the table and refills it with one open leave (B003, bDis 0) and two
    // closed ones that carry a closing date. The window opens only after that, because the first
    // checks read its list with no refresh.
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from Leavelst"),
            QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,TypeDesc,bDis) "
                           "values('B003','刘师傅','2010-05-10','2010-05-12',3,'事假',0)"),
            QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,TypeDesc,bDis,DisDate) "
                           "values('B002','陈师傅','2010-04-01','2010-04-02',2,'病假',1,'2010-04-03')"),
            QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,TypeDesc,bDis,DisDate) "
                           "values('A002','李仓管','2010-06-01','2010-06-05',5,'事假',1,'2010-06-06')"),
        });
        w = open<TFmLeavelst>(QStringLiteral("TFmLeavelst"));
        ASSERT_NE(w, nullptr);
    }

    // Gives the empno column of the window's main data set in its current row order, which is what
    // the option checks compare against.
    QStringList listed() { return column(w->AdsMain, QStringLiteral("empno")); }

    TFmLeavelst *w = nullptr;
};

// The open option is checked when the window opens and lists B003 alone. Closed lists A002 (June)
// before B002 (April) and All lists A002, B003, B002, so start dates run newest first. The footer
// sums Days as 5 + 2 = 7, shows 2 under FDate1 (one per listed row) and puts the total label under
// leno.
TEST_F(LeaveTest, OptionsListOpenClosedOrAllLeaveNewestFirst)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("请假管理"));
    EXPECT_TRUE(w->RbOpen->isChecked());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("B003")});

    QTest::mouseClick(w->RbClosed, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("A002"), QStringLiteral("B002")}));
    // The column is asserted to exist first, so a missing Days field stops the test before
    // footerValue is asked for a negative column.
    const int days = w->DbgLeave->columnOfField(QStringLiteral("Days"));
    ASSERT_GE(days, 0);
    EXPECT_DOUBLE_EQ(w->DbgLeave->footerValue(days), 7.0);
    EXPECT_DOUBLE_EQ(w->DbgLeave->footerValue(w->DbgLeave->columnOfField(QStringLiteral("FDate1"))), 2.0);
    EXPECT_EQ(w->DbgLeave->footerText(w->DbgLeave->columnOfField(QStringLiteral("leno"))), QStringLiteral("合计:"));

    QTest::mouseClick(w->RbAll, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("A002"), QStringLiteral("B003"), QStringLiteral("B002")}));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("TypeDesc")).displayLabel(), QStringLiteral("请假类别"));
}

// The editor is driven inside the expectDialog callback, which runs when the edit action shows it,
// and seen collects the values in order. The leave starts at 3 days. Typing 5 and pressing Return
// moves the end to 10 + 5 − 1 = 14 May. Moving the start to the 12th keeps the end and recounts 14
// − 12 + 1 = 3. Moving the end to the 20th gives 20 − 12 + 1 = 9, and that is the row saved.
TEST_F(LeaveTest, EditingKeepsDaysAndDatesTogetherAndSaves)
{
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("empno"), plat::Variant(QStringLiteral("B003"))));
    QStringList seen;
    dialogs.expectDialog(QStringLiteral("TFmLeaveLstEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmLeaveLstEd *>(dlg);
        // If some other dialog comes up, the callback cancels it and the expectations fail, so
        // nothing is called through a null pointer.
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        EXPECT_TRUE(ed->EdEmpName->isReadOnly()) << "the name comes with the picked work number, on every row";
        seen << ds->fieldByName(QStringLiteral("Days")).asString();
        ed->EdDays->setFocus();
        typeText(ed->EdDays, QStringLiteral("5"));
        // Return commits the typed count. The end date is read only after that, so it shows the
        // value worked out from the count.
        QTest::keyClick(ed->EdDays, Qt::Key_Return);
        seen << ds->fieldByName(QStringLiteral("Fdate2")).asDateTime().date().toString(Qt::ISODate);
        ed->EdFDate1->setDate(QDate(2010, 5, 12));
        seen << ds->fieldByName(QStringLiteral("Days")).asString();
        ed->EdFDate2->setDate(QDate(2010, 5, 20));
        seen << ds->fieldByName(QStringLiteral("Days")).asString();
        ed->ActOk->execute();
        return ed->modalResult();
    });
    // ActEdit reports success only when the editor closed with OK, so this also checks that the
    // save was accepted.
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("3"), QStringLiteral("2010-05-14"), QStringLiteral("3"),
                                 QStringLiteral("9")}));
    EXPECT_EQ(rows(QStringLiteral("select FDate1,Fdate2,Days from Leavelst where empno='B003'")),
              QStringList{QStringLiteral("2010-05-12|2010-05-20|9")});
}

// A leave never ends before it starts, and no day count is shown for one that would: an end
// typed before the start is refused as its box is left (the box keeping the keys, the leave its
// end and its days), and a start typed past the end takes the end along, the leave keeping its
// length, so a leave that starts next week is typed start first over a new leave's today.
TEST_F(LeaveTest, ALeaveNeverEndsBeforeItStarts)
{
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("empno"), plat::Variant(QStringLiteral("B003"))));
    dialogs.expectDialog(QStringLiteral("TFmLeaveLstEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmLeaveLstEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // The dialog is made the active window so that focus moves and Tab presses land in it. The
        // focus checks below depend on that.
        QApplication::setActiveWindow(ed);
        plat::ClientDataSet *ds = ed->dataSet();
        // Pressing Tab after typing is what leaves the box, and leaving the box is when the dates
        // are checked.
        const auto typeAndLeave = [](QLineEdit *box, const QString &text) {
            typeText(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        };
        // Formats FDate1|Fdate2|Days from the data set rather than from the boxes, so each check
        // sees what would be saved.
        const auto leave = [ds]() -> QString {
            return ds->fieldByName(QStringLiteral("FDate1")).asDateTime().date().toString(Qt::ISODate) + QLatin1Char('|')
                   + ds->fieldByName(QStringLiteral("Fdate2")).asDateTime().date().toString(Qt::ISODate) + QLatin1Char('|')
                   + ds->fieldByName(QStringLiteral("Days")).asString();
        };
        typeAndLeave(ed->EdFDate2, QStringLiteral("2010-05-03"));
        EXPECT_EQ(errors, QStringList{QStringLiteral("结束日期不能早于开始日期!")});
        EXPECT_EQ(QApplication::focusWidget(), ed->EdFDate2) << "the end keeps the keys";
        EXPECT_EQ(leave(), QStringLiteral("2010-05-10|2010-05-12|3"));
        EXPECT_EQ(ed->EdDays->text(), QStringLiteral("3")) << "no count is shown for the refused end";
        // The valid end is typed back without leaving the box, so focus can move to the
        // closing-day box without a second refusal.
        typeText(ed->EdFDate2, QStringLiteral("2010-05-12"));
        // nor is a leave closed before it began
        typeAndLeave(ed->EdDisDate, QStringLiteral("2010-05-09"));
        // mid(1) skips the error already checked, so this comparison sees only the new one.
        EXPECT_EQ(errors.mid(1), QStringList{QStringLiteral("销假日期不能早于开始日期!")});
        EXPECT_EQ(QApplication::focusWidget(), ed->EdDisDate) << "the closing day keeps the keys";
        EXPECT_TRUE(ds->fieldByName(QStringLiteral("DisDate")).isNull());
        typeAndLeave(ed->EdDisDate, QStringLiteral("2010-05-30"));

        // An end of the 13th gives 13 − 10 + 1 = 4 days.
        typeAndLeave(ed->EdFDate2, QStringLiteral("2010-05-13"));
        EXPECT_EQ(leave(), QStringLiteral("2010-05-10|2010-05-13|4"));
        // A start of the 20th lies past the end of the 13th, so the end moves to 20 + 4 − 1 = 23
        // and the leave keeps its 4 days.
        typeAndLeave(ed->EdFDate1, QStringLiteral("2010-05-20"));
        EXPECT_EQ(leave(), QStringLiteral("2010-05-20|2010-05-23|4")) << "the end follows the start";
        EXPECT_EQ(ed->EdFDate2->text(), QStringLiteral("2010-05-23"));
        // Only the refused end and the refused closing day raised errors. Moving the start past
        // the end raises none.
        EXPECT_EQ(errors.size(), 2);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    // The result of the edit action is not checked here. done() confirms that the queued dialog
    // was actually shown and answered.
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(rows(QStringLiteral("select FDate1,Fdate2,Days,DisDate from Leavelst where empno='B003'")),
              QStringList{QStringLiteral("2010-05-20|2010-05-23|4|2010-05-30")});
}

// The three messages are queued in the order they are expected. The first save with no work number
// uses one, leaving the box on XX9 uses the second, and saving while XX9 stands uses the third. A
// new leave starts on today, ends on today and lasts 1 day.
TEST_F(LeaveTest, NewLeaveIsOneDayTodayAndNeedsWorkNumberAndName)
{
    const QDate today = QDate::currentDate();
    QStringList defaults;
    dialogs.expectDialog(QStringLiteral("TFmLeaveLstEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmLeaveLstEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        for (const char *f : {"FDate1", "Fdate2", "AccepDate"})
            defaults << ds->fieldByName(QLatin1String(f)).asDateTime().toString(Qt::ISODate);
        defaults << ds->fieldByName(QStringLiteral("Days")).asString();
        // The save is refused, so the modal result stays mrNone and the dialog stays open for the
        // rest of the callback.
        ed->ActOk->execute(); // refused: no work number
        EXPECT_EQ(ed->modalResult(), plat::mrNone);
        QApplication::setActiveWindow(ed);
        // A work number that no one has is refused as the box is left, and by the save while it stands.
        typeText(ed->EdEmpNo, QStringLiteral("XX9"));
        QTest::keyClick(ed->EdEmpNo, Qt::Key_Tab);
        // One of the three queued messages is left, so the refusal on leaving the box has been
        // shown. The typed number stays in the box.
        EXPECT_EQ(dialogs.pending(), 1) << "refused as the box is left";
        EXPECT_EQ(ed->EdEmpNo->text(), QStringLiteral("XX9"));
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), plat::mrNone);
        // A known one shows its name at once.
        typeText(ed->EdEmpNo, QStringLiteral("C001"));
        QTest::keyClick(ed->EdEmpNo, Qt::Key_Tab);
        paintChecked(ed);
        EXPECT_EQ(ed->EdEmpName->text(), QStringLiteral("赵会计"));
        typeText(ed->EdCause, QStringLiteral("体检"));
        QTest::keyClick(ed->EdCause, Qt::Key_Return);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    dialogs.expectMessage(QStringLiteral("工号不能为空"));
    dialogs.expectMessage(QStringLiteral("员工[XX9]不存在,请重新输入或选择!"));
    dialogs.expectMessage(QStringLiteral("员工[XX9]不存在,请重新输入或选择!"));
    ASSERT_TRUE(w->ActNew->execute());
    // The new record's dates carry no time of day, so they are compared with today at midnight in
    // ISO form.
    const QString midnight = QDateTime(today, QTime(0, 0)).toString(Qt::ISODate);
    EXPECT_EQ(defaults, (QStringList{midnight, midnight, midnight, QStringLiteral("1")}));
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The saved row stores bDis as False and takes the demo user as its creator. The name came
    // from the work number and was never typed.
    EXPECT_EQ(rows(QStringLiteral("select empno,empcName,FDate1,Fdate2,Days,Cause,bDis,creater from Leavelst where empno='C001'")),
              QStringList{QStringLiteral("C001|赵会计|%1|%1|1|体检|False|%2").arg(day, zentor::TestServer::demoUser())});
}

// Under the All option B002, a closed leave, can be picked. Answering Yes to the confirmation
// removes it on the server, leaving A002 and B003.
TEST_F(LeaveTest, DeleteRemovesTheRowOnTheServer)
{
    QTest::mouseClick(w->RbAll, Qt::LeftButton);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("empno"), plat::Variant(QStringLiteral("B002"))));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(rows(QStringLiteral("select empno from Leavelst order by empno")),
              (QStringList{QStringLiteral("A002"), QStringLiteral("B003")}));
}

} // namespace
