// The personnel list and the employee editor against the stand-in server: the department
// tree with its special nodes, status and department filters, the quick finder, new
// employees numbered by the bill-number service with the birth date and probation filled
// in, the required fields and duplicate warnings, status changes, and deletes that take
// the pay rows along in the same transaction; marked rows, the pick-list buttons, and the
// column layout and panel width kept between sessions.
#include "ModuleWindowTest.h"
#include "PaintCheck.h"

#include "staff/EditParam.h"
#include "staff/Employee.h"
#include "staff/EmployeeEd.h"
#include "staff/QryEmp.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "IniFile.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Every test starts from the same staff and with the list window open. The employee counter stands
// at 0010, and there are departments 001, 001001 and 002. Of the four employees, 0001 and 0004
// share the name 张三 and 0002 and 0003 share the work number A02, and only 0003 has left (离职).
// These pairs feed the tree's two special nodes and the duplicate questions.
class EmployeeTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // The pay rows go along with the employees and departments, so no row from an earlier test
        // is seen. The counter row is deleted and inserted rather than updated, so it exists
        // whatever came before.
        execAll({
            QStringLiteral("delete from wage"),
            QStringLiteral("delete from wageemp"),
            QStringLiteral("delete from employees"),
            QStringLiteral("delete from Depart"),
            QStringLiteral("delete from MaxBillNo where BillType='Employee'"),
            QStringLiteral("insert into MaxBillNo(BillType,MaxVal) values('Employee','0010')"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('001','办公室',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('001001','财务组',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('002','车队',0,0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,SFZH,PYRQ,LXDH,bsys) "
                           "values('0001','A01','张三','001','在职','440300198001010011','2020-01-01','13800000001',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,PYRQ,bsys) "
                           "values('0002','A02','李四','001001','在职','2021-01-01',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,PYRQ,bsys) "
                           "values('0003','A02','王五','002','离职','2019-01-01',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,PYRQ,bsys) "
                           "values('0004','B01','张三','002','在职','2022-01-01',0)"),
        });
        // An ASSERT in SetUp stops the test there if the window does not open.
        w = open<TFmEmployee>(QStringLiteral("TFmEmployee"));
        ASSERT_NE(w, nullptr);
    }

    // Sorted, so checks of who is listed do not depend on the grid's order.
    QStringList listed()
    {
        QStringList ids = column(w->AdsMain, QStringLiteral("EmpId"));
        ids.sort();
        return ids;
    }
    // The first item anywhere in the tree with exactly this text, or nullptr when there is none.
    QTreeWidgetItem *node(const QString &text) const
    {
        const auto found = w->tvDepart->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Marks the grid rows of these employees, as Ctrl+clicks do.
    void mark(const QStringList &empIds)
    {
        // Ids are read in data-set order and their positions are used as grid rows, so the grid
        // must show the rows in that order.
        const QStringList ids = column(w->AdsMain, QStringLiteral("EmpId")); // moves the current row
        QItemSelectionModel *sel = w->DbgEmployee->selectionModel();
        sel->clearSelection();
        // Each id's whole row is added to the selection, which was cleared just before, so only
        // these rows end up marked.
        for (const QString &id : empIds)
            sel->select(w->DbgEmployee->model()->index(int(ids.indexOf(id)), 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TFmEmployee *w = nullptr;
};

// With the status filter on 在职, three of the four employees are listed and the footer under the
// name counts them. The tree holds the department root and, after it, the nodes for shared names
// and shared work numbers.
TEST_F(EmployeeTest, OpensOnStaffAtWorkWithTreeFooterAndCaptions)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("人事资料管理"));
    EXPECT_EQ(w->CbStatus->currentText(), QStringLiteral("在职"));
    EXPECT_EQ(listed(), (QStringList{"0001", "0002", "0004"}));
    EXPECT_DOUBLE_EQ(w->DbgEmployee->footerValue(w->DbgEmployee->columnOfField(QStringLiteral("EmpcName"))), 3.0);
    ASSERT_EQ(w->tvDepart->topLevelItemCount(), 3);
    EXPECT_EQ(w->tvDepart->topLevelItem(1)->text(0), QStringLiteral("同名人员"));
    EXPECT_EQ(w->tvDepart->topLevelItem(2)->text(0), QStringLiteral("同工号人员"));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("SFZH")).displayLabel(), QStringLiteral("身份证号"));
    // The department name is filled for the current row, though employees stores only the code.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("deptname")).asString().isEmpty(), false);
}

TEST_F(EmployeeTest, BlueLineShowsTheCurrentEmployee)
{
    exec(QStringLiteral("update employees set ZZZZ='滨海路1号',SJ='13900000002' where EmpId='0002'"));
    // Read again so the list carries the new address and mobile.
    w->ActRefreshExecute();
    // The filled parts of work number, name, address and mobile; an empty part leaves no comma.
    auto lineOf = [this](const QString &empId) -> QString {
        QStringList parts =
            rows(QStringLiteral("select EmpNo,EmpcName,ZZZZ,SJ from employees where EmpId='%1'").arg(empId)).value(0).split(QLatin1Char('|'));
        parts.removeAll(QString());
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    EXPECT_EQ(w->LabInfo->text(), lineOf(w->AdsMain->fieldByName(QStringLiteral("EmpId")).asString())) << "on opening";
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0002"))));
    EXPECT_EQ(w->LabInfo->text(), QStringLiteral("[A02,李四,滨海路1号,13900000002]"));
    // a new employee: nothing of the record yet, so the line is empty; one typed part shows
    // alone; given up, the line is the current employee's again
    QStringList whileNew;
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        // The list is painted before each read, so the label is what the list shows while the new
        // employee is being entered.
        paintChecked(w);
        whileNew << w->LabInfo->text();
        ed->dataSet()->fieldByName(QStringLiteral("EmpcName")).setValue(plat::Variant(QStringLiteral("新员工")));
        paintChecked(w);
        whileNew << w->LabInfo->text();
        ed->ActCancel->execute();
        return ed->modalResult();
    });
    w->ActNew->execute();
    EXPECT_EQ(whileNew, (QStringList{QString(), QStringLiteral("[新员工]")}));
    EXPECT_EQ(w->LabInfo->text(), lineOf(w->AdsMain->fieldByName(QStringLiteral("EmpId")).asString()));
}

TEST_F(EmployeeTest, NodesAndStatusFilterTheList)
{
    // The first top-level item is the department root, and its first child is 办公室 (001). Opened
    // with false it also lists 李四 of 001001; with true it lists only 001's own 张三.
    QTreeWidgetItem *office = w->tvDepart->topLevelItem(0)->child(0);
    ASSERT_NE(office, nullptr);
    w->doOpenDb(office, false);
    EXPECT_EQ(listed(), (QStringList{"0001", "0002"}));
    w->doOpenDb(office, true);
    EXPECT_EQ(listed(), QStringList{"0001"});
    // Index 0 of the status box is every status. The status change reloads for the tree's current
    // item, so the node is made current as well as opened.
    w->CbStatus->setCurrentIndex(0); // every status, tree node kept by the current item
    w->tvDepart->setCurrentItem(node(QStringLiteral("同工号人员")));
    w->doOpenDb(node(QStringLiteral("同工号人员")), false);
    // With every status, the shared-number node shows both A02 holders, including 0003 who left.
    EXPECT_EQ(listed(), (QStringList{"0002", "0003"}));
    // rows in the colour of their status
    const QStringList ids = column(w->AdsMain, QStringLiteral("EmpId"));
    // The foreground colour of column 1 in the row of this id: at work paints blue, left paints
    // gray.
    auto colourOf = [&](const char *id) {
        return w->DbgEmployee->model()->index(int(ids.indexOf(QLatin1String(id))), 1).data(Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(colourOf("0002"), QColor(Qt::blue));
    EXPECT_EQ(colourOf("0003"), QColor(Qt::gray));
    w->doOpenDb(node(QStringLiteral("同名人员")), false);
    // Compared unsorted: the same-name node lists 0001 before 0004.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("EmpId")), (QStringList{"0001", "0004"}));
}

TEST_F(EmployeeTest, QuickFinderMovesAndFiltersAndDeleteKeyStaysInTheBox)
{
    w->EdFind->setFocus();
    // Typing alone, without the button, moves to 0001, whose phone 13800000001 begins with the
    // typed digits.
    QTest::keyClicks(w->EdFind, QStringLiteral("13800"));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("EmpId")).asString(), QStringLiteral("0001"));
    w->EdFind->setText(QStringLiteral("A0"));
    // Fuzzy A0 filters to A01 and A02 among those at work; 0003 also carries A02 but has left.
    w->BtnFindClick();
    EXPECT_EQ(listed(), (QStringList{"0001", "0002"}));
    w->CkFuzzy->setChecked(false);
    w->BtnFindClick();
    EXPECT_TRUE(listed().isEmpty()) << "no work number equals A0";
    // Delete while typing in the finder edits the text, it deletes no employee
    w->EdFind->clear();
    // With the finder cleared and applied again, everyone at work is listed, so a Delete that
    // reached the grid would have a current employee to delete.
    w->BtnFindClick();
    w->EdFind->setFocus();
    QTest::keyClick(w->EdFind, Qt::Key_Delete);
    // All four employees remain.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees")), QStringLiteral("4"));
}

TEST_F(EmployeeTest, NewEmployeeGetsNumberBirthDateAndProbationAndIsSaved)
{
    QStringList seen;
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        // The department's "..." stands right beside the department box, on its line.
        const QWidget *dept = ed->editors.value(QStringLiteral("DEPTID"));
        // Both rectangles are mapped into the editor's coordinates. The button's left edge is
        // expected within 8 px of the box's right edge, and their centres within 4 px in height.
        const QRect box(dept->mapTo(ed, QPoint(0, 0)), dept->size());
        const QRect button(ed->BtnDept->mapTo(ed, QPoint(0, 0)), ed->BtnDept->size());
        EXPECT_LE(std::abs(button.left() - box.right()), 8);
        EXPECT_LE(std::abs(button.center().y() - box.center().y()), 4);
        // The new record already carries the next number, 0011 after the counter's 0010, and the
        // status 在职.
        seen << ds->fieldByName(QStringLiteral("EmpId")).asString() << ds->fieldByName(QStringLiteral("RYLB")).asString();
        // the creation stamp's day, no clock time
        seen << qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("CREATEDATE")))->text();
        // This first refusal is answered by the message queued after the callback; messages are
        // taken in the order they are asked.
        ed->ActOk->execute(); // refused: no work number
        // Enter after the text puts it into the field before the field is read.
        auto type = [&](const char *field, const QString &text) {
            auto *e = qobject_cast<QLineEdit *>(ed->editors.value(QLatin1String(field)));
            typeText(e, text);
            QTest::keyClick(e, Qt::Key_Return);
        };
        type("EMPNO", QStringLiteral("C01"));
        type("EMPCNAME", QStringLiteral("周六"));
        type("DEPTID", QStringLiteral("002"));
        // The date part of this 18-digit number is 19800230, which is no day, so the birth date
        // stays empty.
        type("SFZH", QStringLiteral("44030019800230001X")); // 30 February: no birth date
        seen << ds->fieldByName(QStringLiteral("CSRQ")).asString();
        // The 15-digit form carries the year as 80, read as 1980, and 29 February exists in that
        // leap year.
        type("SFZH", QStringLiteral("440300800229001"));
        seen << ds->fieldByName(QStringLiteral("CSRQ")).asDateTime().date().toString(Qt::ISODate);
        ed->ActOk->execute(); // refused: no hire date
        // The hire day 2010-05-10 fills SYRQ with 2010-06-09, thirty days on.
        qobject_cast<plat::DbDateEdit *>(ed->editors.value(QStringLiteral("PYRQ")))->setDate(QDate(2010, 5, 10));
        seen << ds->fieldByName(QStringLiteral("SYRQ")).asDateTime().date().toString(Qt::ISODate);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    // The two refusals are queued in the order the OKs meet them: no work number first, then no
    // hire date.
    dialogs.expectMessage(QStringLiteral("工号不能为空."));
    dialogs.expectMessage(QStringLiteral("聘用日期不能为空."));
    ASSERT_TRUE(w->ActNew->execute());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(seen, (QStringList{"0011", "在职", today, "", "1980-02-29", "2010-06-09"}));
    // The stored row has ZZF as False, the demo user as creator, and today as both the creation
    // and the change day.
    EXPECT_EQ(rows(QStringLiteral("select EmpNo,EmpcName,Deptid,RYLB,CSRQ,SYRQ,ZZF,Creater,CreateDate,ModiDate from employees "
                                  "where EmpId='0011'")),
              QStringList{QStringLiteral("C01|周六|002|在职|1980-02-29|2010-06-09|False|%1|%2|%2")
                              .arg(zentor::TestServer::demoUser(), today)});
}

// 修改 opens the employee for editing; left by Esc with nothing typed it closes without a
// question, the record as it was, its change stamp too. A change saved carries the stamp: who
// changed it and the day.
TEST_F(EmployeeTest, AnEmployeeLeftUnchangedClosesWithoutAQuestionAndAChangeSavedIsStamped)
{
    // 0002 is stamped by another user on a past day, so an unwanted restamp on Esc would show.
    exec(QStringLiteral("update employees set Modier='other',ModiDate='2020-01-01' where EmpId='0002'"));
    w->ActRefreshExecute();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0002"))));
    bool closed = false;
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        QApplication::setActiveWindow(ed);
        flushEvents();
        EXPECT_TRUE(ed->RzStatusPanel->text().startsWith(QStringLiteral("状态:修改"))) << ed->RzStatusPanel->text().toStdString();
        // Esc goes to the focused control, as a real key would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_Escape);
        flushEvents();
        closed = !ed->isVisible();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    EXPECT_TRUE(closed) << "Esc closed the unchanged record without a question";
    // Esc left the stamp as it was.
    EXPECT_EQ(rows(QStringLiteral("select Modier,ModiDate from employees where EmpId='0002'")), QStringList{QStringLiteral("other|2020-01-01")});

    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        auto *e = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("LXDH")));
        typeText(e, QStringLiteral("0571-2"));
        QTest::keyClick(e, Qt::Key_Return);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    // The saved change carries the demo user and today's day in ISO form.
    EXPECT_EQ(rows(QStringLiteral("select LXDH,Modier,ModiDate from employees where EmpId='0002'")),
              QStringList{QStringLiteral("0571-2|%1|%2").arg(zentor::TestServer::demoUser(), QDate::currentDate().toString(Qt::ISODate))});
}

// Editing 0002 without touching A02 saves with no question, though 0003 carries A02 too. No
// message is queued, so any question would fail the test.
TEST_F(EmployeeTest, DuplicateWorkNumberAsksOnlyWhenItChanged)
{
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0002"))));
    // A02 is shared with 王五 already: an unchanged number asks nothing
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        auto *e = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("LXDH")));
        typeText(e, QStringLiteral("0571-1"));
        QTest::keyClick(e, Qt::Key_Return);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(scalar(QStringLiteral("select LXDH from employees where EmpId='0002'")), QStringLiteral("0571-1"));

    // a number another employee carries: No keeps the editor open and saves nothing
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
    int afterNo = -1;
    // On 0001, the number B01, carried by 0004, is asked about at each OK. The first is answered
    // No and leaves the result at mrNone; the second is answered Yes and the save goes through.
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        auto *e = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("EMPNO")));
        typeText(e, QStringLiteral("B01"));
        QTest::keyClick(e, Qt::Key_Return);
        ed->ActOk->execute();
        afterNo = ed->modalResult();
        ed->ActOk->execute();
        return ed->modalResult();
    });
    // Both answers are queued before the editor opens and taken in the order of the two OKs.
    dialogs.expectMessage(QStringLiteral("系统找到1个员工存在相同工号,分别是\r\n张三 / B01"), plat::IdNo);
    dialogs.expectMessage(QStringLiteral("存在相同工号"), plat::IdYes);
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(afterNo, int(plat::mrNone));
    EXPECT_EQ(scalar(QStringLiteral("select EmpNo from employees where EmpId='0001'")), QStringLiteral("B01"));
}

// With the filter on 离职 (index 2), 0003 is brought back to work. 李四 carries the same A02 and is at
// work, so No keeps 离职, and Yes changes the status with a success message. 0001, already at work
// under index 1, is told no change is needed.
TEST_F(EmployeeTest, StatusChangeAsksAboutSameNumberInTheNewStatus)
{
    w->CbStatus->setCurrentIndex(2); // 离职
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0003"))));
    // 李四 carries A02 and is at work already
    dialogs.expectMessage(QStringLiteral("系统找到1个同工号员工,分别是\r\n李四/A02//  在职"), plat::IdNo);
    w->ToWorkExecute();
    EXPECT_EQ(scalar(QStringLiteral("select RYLB from employees where EmpId='0003'")), QStringLiteral("离职"));
    dialogs.expectMessage(QStringLiteral("系统找到1个同工号员工"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("更新员工状态成功!"));
    w->ToWorkExecute();
    EXPECT_EQ(scalar(QStringLiteral("select RYLB from employees where EmpId='0003'")), QStringLiteral("在职"));
    dialogs.expectMessage(QStringLiteral("当前员工状态为在职状态,无需修改!"));
    w->CbStatus->setCurrentIndex(1);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
    w->ToWorkExecute();
}

// No one leaves before being hired: "员工改为离职" on a day before the 聘用日期 of the employee (or of
// any marked one, named) is said once and the day is asked again on the day refused; nothing is
// stored until a day every one of them takes is chosen, or the date is given up.
TEST_F(EmployeeTest, ALeavingDayBeforeTheHireDateIsRefusedAndAskedAgain)
{
    // pick queues one answer of the date picker. It records the day the calendar offered, when
    // asked to, then selects the given day and answers OK.
    loadPickers();
    const auto pick = [this](const QDate &day, QDate *shown = nullptr) {
        dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [day, shown](QWidget *d) {
            auto *calendar = d->findChild<QCalendarWidget *>();
            if (shown)
                *shown = calendar->selectedDate();
            calendar->setSelectedDate(day);
            return int(plat::mrOk);
        });
    };
    const auto status = [this] {
        // The status, and the first ten characters of the leaving day or an empty string, of the
        // three employees at work.
        return rows(QStringLiteral("select EmpId,RYLB,isnull(substr(LZRQ,1,10),'') from employees where EmpId in ('0001','0002','0004') order by EmpId"));
    };
    const QStringList before = status();

    // 0001 was hired 2020-01-01, so 2000-01-01 and 2019-12-31 are both refused. The second pick
    // records that the calendar came back on 2000-01-01, and the cancel gives the leaving up.
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
    QDate offeredAgain;
    pick(QDate(2000, 1, 1));
    dialogs.expectMessage(QStringLiteral("离职日期不能早于聘用日期!"));
    pick(QDate(2019, 12, 31), &offeredAgain);
    dialogs.expectMessage(QStringLiteral("离职日期不能早于聘用日期!"));
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *) { return int(plat::mrCancel); });
    w->ToLeftExecute();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(offeredAgain, QDate(2000, 1, 1)) << "asked again on the refused day";
    EXPECT_EQ(status(), before) << "nothing stored";

    // marked: the one hired last decides, and is named
    mark({QStringLiteral("0001"), QStringLiteral("0004")});
    ASSERT_EQ(w->markedEmpIds().size(), 2);
    pick(QDate(2021, 6, 1));
    dialogs.expectMessage(QStringLiteral("[张三]离职日期不能早于聘用日期!"));
    pick(QDate(2022, 1, 1));
    dialogs.expectMessage(QStringLiteral("更新员工状态成功!"));
    dialogs.expectMessage(QStringLiteral("更新员工状态成功!"));
    w->ToLeftExecute();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(status(), (QStringList{"0001|离职|2022-01-01", "0002|在职|", "0004|离职|2022-01-01"}));
}

// The editor keeps an employee's days in order: a 离职日期 or 转正日期 typed before the 聘用日期 in
// the editor's own boxes is refused as its box is left (said once, the box keeping the keys with
// its text selected, the record its day), and a 聘用日期 moved past a day already there is
// refused by the save, which names the later box and stores nothing.
TEST_F(EmployeeTest, TheEditorKeepsTheDaysAfterTheHireDate)
{
    // 0002 has a hire day of 2021-01-01 and no leaving or regular day on the server.
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0002"))));
    const QStringList before = rows(QStringLiteral("select PYRQ,LZRQ,ZZRQ from employees where EmpId='0002'"));
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        plat::ClientDataSet *ds = ed->dataSet();
        const auto box = [ed](const char *field) { return qobject_cast<QLineEdit *>(ed->editors.value(QLatin1String(field))); };
        // Brings up the page holding the box, types into it and leaves it with Tab, so the check
        // that runs as a box is left fires.
        const auto typeAndLeave = [ed](QLineEdit *b, const QString &text) {
            ed->Pages->setCurrentWidget(b->parentWidget());
            b->setFocus();
            typeText(b, text);
            QTest::keyClick(b, Qt::Key_Tab);
        };
        // The hire day is first moved to 2021-03-01, in the editor only, so the days tried next
        // are measured against it.
        typeAndLeave(box("PYRQ"), QStringLiteral("2021-03-01"));
        const struct
        {
            const char *field;
            const char *refusal;
        } days[] = {
            {"LZRQ", "离职日期不能早于聘用日期!"},
            {"ZZRQ", "转正日期不能早于聘用日期!"},
        };
        for (const auto &d : days) {
            // errors collects the refusals said as a box is left; clearing it before each try lets
            // the check count exactly one.
            errors.clear();
            typeAndLeave(box(d.field), QStringLiteral("2021-02-01"));
            EXPECT_EQ(errors, QStringList{QString::fromUtf8(d.refusal)}) << d.field;
            EXPECT_EQ(QApplication::focusWidget(), box(d.field)) << d.field << " keeps the keys";
            EXPECT_EQ(box(d.field)->selectedText(), QStringLiteral("2021-02-01")) << d.field << " its text selected";
            EXPECT_TRUE(ds->fieldByName(QLatin1String(d.field)).isNull()) << d.field << " takes no refused day";
            // 2021-03-01 equals the hire day and is taken.
            typeAndLeave(box(d.field), QStringLiteral("2021-03-01")); // the hire day itself is taken
            EXPECT_EQ(ds->fieldByName(QLatin1String(d.field)).asDateTime().date(), QDate(2021, 3, 1)) << d.field;
        }
        errors.clear();
        // Moving the hire day past the days already typed is not refused on leaving the box. The
        // save refuses instead, with the message queued outside the callback, and the box of the
        // day that message names gets the focus.
        typeAndLeave(box("PYRQ"), QStringLiteral("2021-04-01"));
        EXPECT_TRUE(errors.isEmpty()) << "the hire date may be moved; the save checks the days";
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), int(plat::mrNone)) << "the save refused";
        EXPECT_EQ(QApplication::focusWidget(), box("LZRQ")) << "the box the refusal names has the keys";
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    // The save's refusal is the one message expected from the dialogs in this test.
    dialogs.expectMessage(QStringLiteral("离职日期不能早于聘用日期!"));
    w->ActEdit->execute();
    EXPECT_TRUE(dialogs.done());
    // Cancel after the refused save left the server's three days as they were.
    EXPECT_EQ(rows(QStringLiteral("select PYRQ,LZRQ,ZZRQ from employees where EmpId='0002'")), before) << "nothing stored";
}

TEST_F(EmployeeTest, DeleteTakesThePayRowsInTheSameTransaction)
{
    // 0004 gets one pay row in each of wageemp and wage for 202405.
    execAll({
        QStringLiteral("insert into wageemp(EmpId,WageYm) values('0004','202405')"),
        QStringLiteral("insert into wage(EmpId,WageYm) values('0004','202405')"),
    });
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0004"))));
    // No at the pay-row question keeps everything
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("系统发现当前员工存在工资数据"), plat::IdNo);
    // The Delete key on the focused grid asks the same two questions as the delete command: Yes to
    // the delete, No to the pay-row question, and nothing goes.
    w->DbgEmployee->setFocus();
    QTest::keyClick(w->DbgEmployee, Qt::Key_Delete);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where EmpId='0004'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees where EmpId='0004'")), QStringLiteral("1"));

    // No at the delete question asks nothing more
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdNo);
    // No at the first question. No pay-row question is queued, so one being asked would fail the
    // test.
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees where EmpId='0004'")), QStringLiteral("1"));

    // the delete question is asked once, then the pay rows' (a second question would fail here)
    const qsizetype seen = dialogs.messages().size();
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("系统发现当前员工存在工资数据"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(dialogs.messages().size(), seen + 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where EmpId='0004'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wageemp where EmpId='0004'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees where EmpId='0004'")), QStringLiteral("0"));
    EXPECT_EQ(listed(), (QStringList{"0001", "0002"}));
    // No change is left pending in the list's data set after the delete.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
}

// The grid menu's rename and work-number change: the prompt's text is saved as typed (quotes
// included), a number other employees carry is asked about first, and each says how it went.
TEST_F(EmployeeTest, RenameAndWorkNumberChangeSaveWhatWasTyped)
{
    // The test stops here if the logon module is not loaded.
    ASSERT_TRUE(moduleLoaded(LOGON_MODULE_FILE));
    struct Case
    {
        QAction *action;
        const char *prompt, *typed;
        const char *question; // asked before the change, answered as `yes`
        bool yes;
        const char *done;     // the message after the change, none when nothing changes
        const char *column, *expected;
    };
    // The cases run in order on 0001, each from where the last left it. A name with an apostrophe
    // is stored as typed. B01, which 0004 carries, is refused with No, so A01 stays and nothing is
    // said. B01 is then taken with Yes, and C'01, carried by no one, is changed without a
    // question.
    const Case cases[] = {
        {w->ActRename, "请输入新的员工名称", "O'Neil 张", nullptr, true, "更名成功!", "EmpcName", "O'Neil 张"},
        {w->ActChangeNo, "请输入新的工号", "B01", "系统找到1个同工号员工,分别是\r\n张三/B01//  在职", false, nullptr, "EmpNo", "A01"},
        {w->ActChangeNo, "请输入新的工号", "B01", "系统找到1个同工号员工", true, "更新工号成功!", "EmpNo", "B01"},
        {w->ActChangeNo, "请输入新的工号", "C'01", nullptr, true, "更新工号成功!", "EmpNo", "C'01"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
        QString prompt;
        // The prompt is gathered from every label, so it is found whichever label shows it; EdText
        // gets the typed text and the prompt is answered OK.
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [&](QWidget *d) {
            for (const QLabel *l : d->findChildren<QLabel *>())
                prompt += l->text();
            d->findChild<QLineEdit *>(QStringLiteral("EdText"))->setText(QString::fromUtf8(c.typed));
            return int(plat::mrOk);
        });
        // Only this case's messages are queued, so any other message would fail it.
        if (c.question)
            dialogs.expectMessage(QString::fromUtf8(c.question), c.yes ? plat::IdYes : plat::IdNo);
        if (c.done)
            dialogs.expectMessage(QString::fromUtf8(c.done));
        c.action->trigger();
        EXPECT_TRUE(prompt.contains(QString::fromUtf8(c.prompt))) << prompt.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select %1 from employees where EmpId='0001'").arg(QLatin1String(c.column))),
                  QString::fromUtf8(c.expected))
            << c.typed;
        EXPECT_TRUE(dialogs.done()) << c.typed;
    }
    // The current row shows C'01, the last case's number, so the list was read from the server
    // after the change.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("EmpNo")).asString(), QStringLiteral("C'01")) << "the list was read again";
}

TEST_F(EmployeeTest, MarkedRowsChangeStatusAndAreDeletedTogether)
{
    // 0005 and 0006 have left, and 0005 has a pay row.
    execAll({
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,PYRQ,bsys) values('0005','D01','赵七','002','离职','2020-01-01',0)"),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,PYRQ,bsys) values('0006','D02','钱八','002','离职','2020-01-01',0)"),
        QStringLiteral("insert into wage(EmpId,WageYm) values('0005','202405')"),
    });
    // Index 2 of the status box is 离职, which lists 0003, 0005 and 0006.
    w->CbStatus->setCurrentIndex(2); // 离职
    ASSERT_EQ(listed(), (QStringList{"0003", "0005", "0006"}));
    mark({QStringLiteral("0005"), QStringLiteral("0006")});
    ASSERT_EQ(w->markedEmpIds(), (QStringList{"0005", "0006"}));
    // One success message for each marked employee.
    dialogs.expectMessage(QStringLiteral("更新员工状态成功!"));
    dialogs.expectMessage(QStringLiteral("更新员工状态成功!"));
    w->ToWorkExecute();
    EXPECT_EQ(rows(QStringLiteral("select EmpId,RYLB from employees where EmpId in ('0003','0005','0006') order by EmpId")),
              (QStringList{"0003|离职", "0005|在职", "0006|在职"}));
    EXPECT_EQ(listed(), QStringList{"0003"}) << "the list was read again";

    // One marked row is the current row: the single-row question applies
    w->CbStatus->setCurrentIndex(1);
    // The status box is now on 在职 (index 1), where 0005 and 0006 are listed after their return.
    mark({QStringLiteral("0005")});
    // markedEmpIds is empty for a single marked row.
    EXPECT_TRUE(w->markedEmpIds().isEmpty());

    mark({QStringLiteral("0005"), QStringLiteral("0006")});
    // The several-row question is asked once for both rows. No keeps both; Yes deletes both, and
    // 0005's pay row with them.
    dialogs.expectMessage(QStringLiteral("您选择删除多条人事记录"), plat::IdNo);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees where EmpId in ('0005','0006')")), QStringLiteral("2"));
    dialogs.expectMessage(QStringLiteral("您选择删除多条人事记录"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees where EmpId in ('0005','0006')")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where EmpId='0005'")), QStringLiteral("0"));
    EXPECT_EQ(listed(), (QStringList{"0001", "0002", "0004"}));
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
}

// With no run info for the panel, its width is the default 195. The layout command writes a column
// width set on the grid to Employees.ini, under the section TFmEmployee and the key
// EmpcName.Width.
TEST_F(EmployeeTest, ColumnLayoutAndPanelWidthOutliveTheWindow)
{
    ICommonFunction *cf = shell->GetCommonFunction();
    const QString iniPath = folder + QStringLiteral("Employees.ini");
    EXPECT_EQ(w->SplitDept->sizes().value(0), 195) << "no stored width";
    const int name = w->DbgEmployee->columnOfField(QStringLiteral("EmpcName"));
    const int phone = w->DbgEmployee->columnOfField(QStringLiteral("LXDH"));
    w->DbgEmployee->setColumnWidth(name, 213);
    w->DbgEmployee->setColumnVisible(phone, false);
    w->ActLayoutExecute();
    EXPECT_EQ(plat::IniFile(iniPath).readInteger(QStringLiteral("TFmEmployee"), QStringLiteral("EmpcName.Width"), 0), 213);
    // The panel width is stored as the window closes. flushEvents lets the close run before the
    // stored value is read back as "240".
    w->setDeptPanelWidth(240);
    w->close();
    flushEvents();
    QString stored;
    cf->ReadRunInfo(QStringLiteral("TFmEmployee"), QStringLiteral("width"), stored);
    EXPECT_EQ(stored, QStringLiteral("240"));

    // A new window reads back the panel width, the column width and the hidden phone column.
    auto *again = open<TFmEmployee>(QStringLiteral("TFmEmployee"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SplitDept->sizes().value(0), 240);
    EXPECT_EQ(again->DbgEmployee->columnWidth(again->DbgEmployee->columnOfField(QStringLiteral("EmpcName"))), 213);
    EXPECT_FALSE(again->DbgEmployee->isColumnVisible(again->DbgEmployee->columnOfField(QStringLiteral("LXDH"))));
    again->close();
    flushEvents();

    // A stored width that is not a number falls back to the default
    cf->SaveRunInfo(QStringLiteral("TFmEmployee"), QStringLiteral("width"), QStringLiteral("wide"));
    auto *third = open<TFmEmployee>(QStringLiteral("TFmEmployee"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->SplitDept->sizes().value(0), 195);
}

TEST_F(EmployeeTest, PickListButtonEditsTheChoicesAndRefillsThatList)
{
    // WHCD starts with two choices, so the refilled list can be told apart from the one before.
    exec(QStringLiteral("update sysFields set ColumnVals='初中,高中' where TableEName='Employees' and ColumnEName='WHCD'"));
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
    auto items = [](QComboBox *cb) {
        QStringList out;
        for (int i = 0; i < cb->count(); ++i)
            out << cb->itemText(i);
        return out;
    };
    QStringList before, after, otherAfter;
    QString hint;
    // Both dialogs are queued before 修改; the pick-list dialog is answered while btn->click() runs
    // inside the editor's callback.
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // The editor has eleven pick-list buttons, found by column name.
        EXPECT_EQ(ed->pickButtons.size(), 11);
        QToolButton *btn = ed->pickButtons.value(QStringLiteral("WHCD"));
        hint = btn->toolTip();
        before = items(ed->pickLists.value(QStringLiteral("WHCD")));
        btn->click();
        after = items(ed->pickLists.value(QStringLiteral("WHCD")));
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    dialogs.expectDialog(QStringLiteral("TFmEditParam"), [&](QWidget *dlg) {
        auto *p = qobject_cast<TFmEditParam *>(dlg);
        if (!p)
            return int(plat::mrCancel);
        // "大专,,硕士" refills the combo without the empty piece.
        p->MemoVals->setPlainText(QStringLiteral("大专,,硕士"));
        p->BtnOk->click();
        return p->modalResult();
    });
    w->ActEdit->execute();
    EXPECT_EQ(hint, QStringLiteral("编辑可选项资料"));
    EXPECT_EQ(before, (QStringList{"初中", "高中"}));
    EXPECT_EQ(after, (QStringList{"大专", "硕士"}));
}

// The record's rules live on the list's data set, not in an editor: they hold with no
// editor open, also after an editor has come and gone.
TEST_F(EmployeeTest, FieldRulesHoldOnTheListWithoutAnEditor)
{
    // An editor is opened and cancelled first, so the rules are checked after one has come and
    // gone.
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        if (ed)
            ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
    flushEvents();
    plat::ClientDataSet *ds = w->AdsMain;
    ASSERT_TRUE(ds->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0002"))));
    ds->edit();
    // A 15:30 time given to HTJSR is cut to midnight of the same day.
    ds->fieldByName(QStringLiteral("HTJSR")).setValue(plat::Variant::fromDateTime(QDateTime(QDate(2011, 3, 4), QTime(15, 30))));
    // The identity number fills CSRQ with its date part, 1975-12-24.
    ds->fieldByName(QStringLiteral("SFZH")).setValue(plat::Variant(QStringLiteral("440300197512240013")));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("HTJSR")).asDateTime(), QDateTime(QDate(2011, 3, 4), QTime(0, 0)));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("CSRQ")).asDateTime().date(), QDate(1975, 12, 24));
    // 0002 is not a new employee, so the hire day 2010-05-10 leaves SYRQ off the 2010-06-09 a new
    // employee would get.
    ds->fieldByName(QStringLiteral("PYRQ")).setValue(plat::Variant::fromDate(QDate(2010, 5, 10)));
    EXPECT_NE(ds->fieldByName(QStringLiteral("SYRQ")).asDateTime().date(), QDate(2010, 6, 9)) << "probation follows only a new hire";
    // Cancel leaves the list's data set as it was read.
    ds->cancel();
}

// 部门 shows the department's name beside its code on every road: a code typed shows it as the
// box is left, one no department has is refused there with the text kept and nothing taken, a
// picked one shows it; in the list's editor, in the editor the personnel query opens and in the
// query's condition.
TEST_F(EmployeeTest, DepartmentBoxShowsTheNameBesideItsCode)
{
    loadPickers();
    // bCkAcc is set so every department may be chosen.
    shell->logon.bCkAcc = true; // a user who may choose every department
    enum class Road { TypedKnown, TypedUnknown, Picked };
    auto *query = open<TQryEmp>(QStringLiteral("TQryEmp"));
    ASSERT_NE(query, nullptr);
    // Each of the three roads runs in both editors. 0004 is put back in 001 first, so each editor
    // opens on 办公室.
    for (const bool fromQuery : {false, true}) {
        for (const Road road : {Road::TypedKnown, Road::TypedUnknown, Road::Picked}) {
            // to_string gives 0, 1 or 2 for the three roads in the trace.
            SCOPED_TRACE(std::string(fromQuery ? "query's editor, " : "list's editor, ") + std::to_string(int(road)));
            exec(QStringLiteral("update employees set Deptid='001' where EmpId='0004'"));
            QStringList shown;
            dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
                auto *ed = qobject_cast<TFmEmpEd *>(dlg);
                QApplication::setActiveWindow(ed);
                auto *code = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("DEPTID")));
                auto *name = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("DEPTNAME")));
                // shown collects the name at opening, then the code and the name after the road.
                shown << name->text();
                if (road == Road::Picked) {
                    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [](QWidget *picker) {
                        auto *tree = picker->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
                        // The picker's tree item containing 车队 is made current and selected before
                        // OK.
                        const auto found = tree ? tree->findItems(QStringLiteral("车队"), Qt::MatchContains | Qt::MatchRecursive)
                                                : QList<QTreeWidgetItem *>();
                        EXPECT_FALSE(found.isEmpty()) << "the picker lists 车队";
                        if (!found.isEmpty()) {
                            tree->setCurrentItem(found.first());
                            found.first()->setSelected(true);
                        }
                        return int(plat::mrOk);
                    });
                    QTest::mouseClick(ed->BtnDept, Qt::LeftButton);
                } else {
                    // An unknown code is refused on Tab with the code kept and the name left on
                    // 办公室. The code is cleared and the editor cancelled, so the server keeps 001.
                    if (road == Road::TypedUnknown)
                        dialogs.expectMessage(QStringLiteral("部门[009]不存在,请重新输入或选择!"));
                    typeText(code, road == Road::TypedKnown ? QStringLiteral("002") : QStringLiteral("009"));
                    QTest::keyClick(code, Qt::Key_Tab);
                }
                EXPECT_TRUE(dialogs.done());
                paintChecked(ed);
                shown << code->text() << name->text();
                if (road == Road::TypedUnknown) {
                    code->clear();
                    ed->ActCancel->execute();
                    return int(plat::mrCancel);
                }
                ed->ActOk->execute();
                return ed->modalResult();
            });
            if (fromQuery) {
                query->ActQueryDataExecute();
                ASSERT_TRUE(query->AdsQueryData->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0004"))));
                query->ActViewDetail->execute();
            } else {
                w->ActRefreshExecute();
                ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0004"))));
                w->ActEdit->execute();
            }
            flushEvents(); // the closed editor goes, as between two clicks
            // Known and picked codes both end as 002 with 车队 beside them; the unknown code saves
            // nothing.
            const bool taken = road != Road::TypedUnknown;
            EXPECT_EQ(shown, (QStringList{QStringLiteral("办公室"), taken ? QStringLiteral("002") : QStringLiteral("009"),
                                          taken ? QStringLiteral("车队") : QStringLiteral("办公室")}));
            EXPECT_EQ(scalar(QStringLiteral("select Deptid from employees where EmpId='0004'")), taken ? "002" : "001");
        }
    }

    // the query's condition: a code typed shows its department as the box is left
    QApplication::setActiveWindow(query);
    // In the condition box, 001001 shows 财务组, and 009, which no department has, shows an empty
    // name.
    const std::pair<const char *, const char *> conditions[] = {{"001001", "财务组"}, {"009", ""}};
    for (const auto &[typed, named] : conditions) {
        typeText(query->edDeptid, QLatin1String(typed));
        QTest::keyClick(query->edDeptid, Qt::Key_Tab);
        EXPECT_EQ(query->edDeptName->text(), QString::fromUtf8(named)) << typed;
    }
}

// A department code erased with the keys takes the department's name along at once, wherever a
// code box shows the name beside it: the list's editor, the editor the personnel query opens
// (where the save then refuses the missing department and the server keeps the one before),
// and the query's condition.
TEST_F(EmployeeTest, AnErasedDepartmentCodeEmptiesTheNameBesideIt)
{
    auto *query = open<TQryEmp>(QStringLiteral("TQryEmp"));
    ASSERT_NE(query, nullptr);
    // End, then one Backspace per character, erases the code key by key, and Tab leaves the box.
    auto erase = [](QLineEdit *code) {
        code->setFocus();
        QTest::keyClick(code, Qt::Key_End);
        for (int i = int(code->text().size()); i > 0; --i)
            QTest::keyClick(code, Qt::Key_Backspace);
        QTest::keyClick(code, Qt::Key_Tab);
    };
    for (const bool fromQuery : {false, true}) {
        SCOPED_TRACE(fromQuery ? "the query's editor" : "the list's editor");
        QStringList shown;
        dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmEmpEd *>(dlg);
            QApplication::setActiveWindow(ed);
            auto *code = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("DEPTID")));
            auto *name = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("DEPTNAME")));
            // shown records code|name at opening, after the erase, and after the refused save.
            shown << code->text() + QLatin1Char('|') + name->text();
            erase(code);
            paintChecked(ed);
            shown << code->text() + QLatin1Char('|') + name->text();
            dialogs.expectMessage(QStringLiteral("部门不能为空."));
            // OK is clicked through its tool bar button; the save refuses the empty department and
            // the name stays empty.
            QTest::mouseClick(ed->RzToolbar1->widgetForAction(ed->ActOk), Qt::LeftButton);
            paintChecked(ed);
            shown << code->text() + QLatin1Char('|') + name->text();
            ed->ActCancel->execute();
            return int(plat::mrCancel);
        });
        if (fromQuery) {
            query->ActQueryDataExecute();
            ASSERT_TRUE(query->AdsQueryData->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
            query->ActViewDetail->execute();
        } else {
            ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
            w->ActEdit->execute();
        }
        flushEvents();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("001|办公室"), QStringLiteral("|"), QStringLiteral("|")}));
        // The refused save left 0001 in 001.
        EXPECT_EQ(scalar(QStringLiteral("select Deptid from employees where EmpId='0001'")), QStringLiteral("001"));
    }

    // the query's condition
    QApplication::setActiveWindow(query);
    // The condition box is first given 001001, so the erase has a name to take along.
    typeText(query->edDeptid, QStringLiteral("001001"));
    QTest::keyClick(query->edDeptid, Qt::Key_Tab);
    ASSERT_EQ(query->edDeptName->text(), QStringLiteral("财务组"));
    erase(query->edDeptid);
    paintChecked(query);
    EXPECT_EQ(query->edDeptName->text(), QString());
}

// The employee editor shows an identity card number, a bank card number and a department code
// whole: each painted box has room for its whole text.
TEST_F(EmployeeTest, TheEditorShowsLongNumbersWhole)
{
    // 0001 gets an 18-digit identity number, a 19-digit bank number and a six-digit department
    // code.
    execAll({QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('003001','一车队',0,0)"),
             QStringLiteral("update employees set SFZH='440300198001010011',YHZH='6222021001112223334',Deptid='003001' "
                            "where EmpId='0001'")});
    w->ActRefreshExecute();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("0001"))));
    const std::pair<const char *, const char *> boxes[] = {
        {"SFZH", "440300198001010011"}, // 18 digits
        {"YHZH", "6222021001112223334"}, // 19 digits
        {"DEPTID", "003001"},
    };
    dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEmpEd *>(dlg);
        // as it opens, and narrowed as far as it goes
        for (const bool narrowed : {false, true}) {
            // minimumSizeHint is as narrow as the layout lets the editor go.
            if (narrowed)
                ed->resize(ed->minimumSizeHint());
            paintChecked(ed);
            for (const auto &[field, number] : boxes) {
                SCOPED_TRACE(std::string(field) + (narrowed ? " narrowed" : ""));
                auto *box = qobject_cast<QLineEdit *>(ed->editors.value(QLatin1String(field)));
                if (!box) {
                    ADD_FAILURE() << "no box";
                    continue;
                }
                EXPECT_EQ(box->displayText(), QLatin1String(number));
                // the room inside the frame the style draws, less the box's own text margins
                const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
                const QMargins margins = box->textMargins();
                // The room for the text is the contents width less the frame on both sides, the
                // text margins and two pixels per side. A 200 px contents rect with a 2 px frame
                // and no margins leaves 200 - 4 - 0 - 4 = 192 px for the text's advance.
                const int room = box->contentsRect().width() - 2 * frame - margins.left() - margins.right() - 2 * 2;
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->displayText()), room)
                    << "a box " << box->width() << " px wide cuts the number";
            }
        }
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
    EXPECT_TRUE(dialogs.done());
}

} // namespace
