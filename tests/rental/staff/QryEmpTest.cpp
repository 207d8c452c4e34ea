// The personnel query window: conditions from its boxes reach the server, an empty result
// says so, and the Delete key in the grid deletes the employee with the pay rows together.
#include "ModuleWindowTest.h"

#include "staff/EmployeeEd.h"
#include "staff/QryEmp.h"

#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

namespace {

class QryEmpTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Pay rows are deleted before the employees. Both employees have leaving dates in May, but
        // only employee 1 left, and only employee 1 has a pay row.
        execAll({
            QStringLiteral("delete from wage"),
            QStringLiteral("delete from employees"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,lzrq,bsys) values('1','A01','张三','001','离职','2010-05-31',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,lzrq,bsys) values('2','A02','李四','001','在职','2010-05-15',0)"),
            QStringLiteral("insert into wage(Empid,WageYm) values('1','201004')"),
        });
        w = open<TQryEmp>(QStringLiteral("TQryEmp"));
        ASSERT_NE(w, nullptr);
    }
    TQryEmp *w = nullptr;
};

TEST_F(QryEmpTest, LeavingDatePairFindsPeopleWhoLeftAndSaysWhenNothingIsFound)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查询修改"));
    // dates maps a key to a pair of ticks and date edits. Both ticks are set so that the range is
    // bounded at both ends.
    const TQryEmp::Pair &left = w->dates[QStringLiteral("left")];
    EXPECT_FALSE(left.tick1->isChecked());
    left.tick1->setChecked(true);
    left.tick2->setChecked(true);
    left.date1->setDate(QDate(2010, 5, 1));
    left.date2->setDate(QDate(2010, 5, 31));
    w->ActQueryDataExecute();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("EmpId")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("EmpcName")).displayLabel(), QStringLiteral("姓名"));

    // The work number is added to the leaving range. A02 is at work, so nothing matches and the
    // not-found message is expected.
    w->edEmpNo->setText(QStringLiteral("A02"));
    dialogs.expectMessage(QStringLiteral("没有找到符合条件的记录."));
    w->ActQueryDataExecute();
}

// Employee 1 has a pay row, so the Delete key asks twice. With Yes to both, the pay row and the
// employee are removed and the result is read again, leaving employee 2.
TEST_F(QryEmpTest, DeleteKeyInTheGridTakesThePayRowsAlong)
{
    w->ActQueryDataExecute();
    ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("1"))));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("系统发现当前员工存在工资数据"), plat::IdYes);
    w->DbgResult->setFocus();
    QTest::keyClick(w->DbgResult, Qt::Key_Delete);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where Empid='1'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees where Empid='1'")), QStringLiteral("0"));
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("EmpId")), QStringList{QStringLiteral("2")});

    // without pay rows: one question only
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    // Employee 2 has no pay rows, so only the confirmation is queued. An extra question would go
    // unanswered.
    QTest::keyClick(w->DbgResult, Qt::Key_Delete);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees")), QStringLiteral("0"));
}

// The editor behind the detail action lets the operator change the employee only with the edit
// right on the personnel list, and the Delete key deletes only with its delete right; the
// demo operator's rights on that list are set for each case and restored afterwards.
TEST_F(QryEmpTest, PersonnelRightsGateTheEditorAndTheDeleteKey)
{
    // The demo user's Popedom on the personnel list is read before any change. The assert makes
    // sure there is a row to put back.
    const int module = moduleIdOf(QStringLiteral("TFmEmployee"));
    ASSERT_GT(module, 0);
    const QString rightsOf = QStringLiteral("update UserPriv set Popedom=%1 where Moduleid=%2 and Userid='%3'");
    const QString before = scalar(QStringLiteral("select Popedom from UserPriv where Moduleid=%1 and Userid='%2'")
                                      .arg(module)
                                      .arg(zentor::TestServer::demoUser()));
    ASSERT_NE(before, QStringLiteral("<none>"));
    // The scope guard writes the original rights back when the test ends, including when an ASSERT
    // inside the loop returns early.
    const auto restore = qScopeGuard([&] { server().adminSql(rightsOf.arg(before).arg(module).arg(zentor::TestServer::demoUser())); });
    struct Case
    {
        int popedom;
        bool editable, deletes;
    };
    // Going by these cases, 1 alone opens neither the editor nor deletion, adding 4 makes the
    // editor editable and adding 8 makes the Delete key ask to delete.
    const Case cases[] = {{1, false, false}, {1 | 4, true, false}, {1 | 8, false, true}, {1 | 2 | 4 | 8, true, true}};
    w->ActQueryDataExecute();
    for (const Case &c : cases) {
        server().adminSql(rightsOf.arg(c.popedom).arg(module).arg(zentor::TestServer::demoUser()));
        ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("EmpId"), plat::Variant(QStringLiteral("2"))));
        // editable starts as the opposite of what is expected, so the check fails if the editor
        // never opens.
        bool editable = !c.editable;
        dialogs.expectDialog(QStringLiteral("TFmEmpEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmEmpEd *>(dlg);
            // The editor counts as editable only when both of its first two pages are enabled.
            editable = ed->Pages->widget(0)->isEnabled() && ed->Pages->widget(1)->isEnabled();
            return int(plat::mrCancel);
        });
        w->ActViewDetail->execute();
        EXPECT_EQ(editable, c.editable) << "rights " << c.popedom;
        // When deletion is allowed, the confirmation is answered No. When it is not, nothing is
        // queued, and done() shows whether the queue was used up as planned.
        if (c.deletes)
            dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdNo);
        w->DbgResult->setFocus();
        QTest::keyClick(w->DbgResult, Qt::Key_Delete);
        EXPECT_TRUE(dialogs.done()) << "rights " << c.popedom;
    }
    // Every confirmation was answered No, so both employees remain.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from employees")), QStringLiteral("2"));
}

} // namespace
