// The batch editor against the stand-in server: typed operations, the fetched figures
// (operators sharing a bill, leave across two months, loans, commissions), the checks before
// anything changes, and the window's run over the chosen employees.
#include "PayrollFixture.h"

#include "sheet/BatchEdit.h"
#include "sheet/BatchSql.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

namespace {

using wage::Figure;

// Gives each test a known business picture on top of the fixture's sheet. The March bills, the
// leave spanning two months, the March loan records and the February commissions each feed one
// expected figure in the tests below.
class BatchEditTest : public PayrollFixture
{
protected:
    void SetUp() override
    {
        PayrollFixture::SetUp();
        // The deletes clear earlier runs' rows, so the inserts below never meet a duplicate key.
        // The all-row delete of wagetc leaves only the two commission rows for T01.
        execAll({
            QStringLiteral("delete from abill where abno like 'TB%'"),
            QStringLiteral("delete from leavelst where empno like 'P0%'"),
            QStringLiteral("delete from ABincm where recno like 'TR%'"),
            QStringLiteral("delete from wagetc"),
            // 20 m³ over op1 and op3; 9 m³ over three operators; an unconfirmed bill; another month
            QStringLiteral("insert into abill(abno,Fdate,pumps,bsfl,bstb,op1,op3,istat) values ('TB1','2024-03-05','37米',20,1,'P01','P03',1)"),
            QStringLiteral("insert into abill(abno,Fdate,pumps,bsfl,bstb,op1,op2,op3,istat) values ('TB2','2024-03-31 18:00','48米',9,1.5,'P01','P02','P03',1)"),
            QStringLiteral("insert into abill(abno,Fdate,pumps,bsfl,bstb,op1,istat) values ('TB3','2024-03-06','37米',50,1,'P01',2)"),
            QStringLiteral("insert into abill(abno,Fdate,pumps,bsfl,bstb,op1,istat) values ('TB4','2024-04-01','37米',50,1,'P01',1)"),
            QStringLiteral("insert into leavelst(empno,empcName,FDate1,Fdate2,Days) values ('P02','李二','2024-01-25','2024-02-10',17)"),
            QStringLiteral("insert into leavelst(empno,empcName,FDate1,Fdate2,Days) values ('P02','李二','2024-02-20','2024-02-21',2)"),
            // ends on the 1st: its last day counts in February
            QStringLiteral("insert into leavelst(empno,empcName,FDate1,Fdate2,Days) values ('P01','张一','2024-01-29','2024-02-01',4)"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,drawer,itemno) values ('TR1','2024-03-02',300,'P03','201')"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,drawer,itemno) values ('TR2','2024-03-09',200,'P03','201')"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,drawer,itemno) values ('TR3','2024-03-09',999,'P03','101')"),
            QStringLiteral("insert into wagetc(wageYm,pabno,empno,tcAmt) values ('202402','X1','T01',40)"),
            QStringLiteral("insert into wagetc(wageYm,pabno,empno,tcAmt) values ('202402','X2','T01',2.5)"),
        });
    }
    // Runs the figure's statement for every fixture employee into item A02 and reads it back.
    QString fetched(Figure f, int year, int month, const QString &type = QString())
    {
        // Employees T01 to T03 are matched to operators P01 to P03 by work number. A refused
        // statement fails the test with its reason in err, and that employee's item is then left
        // unchanged.
        for (const char *id : {"T01", "T02", "T03"}) {
            QString err;
            const std::optional<QString> sql = wage::fetchStatement(f, QStringLiteral("A02"), wage::MonthRange::of(year, month), type,
                                                                    QString::fromLatin1(kMonth), QLatin1String(id), &err);
            EXPECT_TRUE(sql) << err.toStdString();
            if (sql)
                exec(*sql);
        }
        // Joins the three stored values, each with two decimals, as "T01/T02/T03" for one-line
        // comparison.
        return stored(QStringLiteral("T01"), QStringLiteral("A02")) + u'/' + stored(QStringLiteral("T02"), QStringLiteral("A02")) + u'/'
            + stored(QStringLiteral("T03"), QStringLiteral("A02"));
    }
};

TEST_F(BatchEditTest, FetchedFiguresFollowTheBusinessData)
{
    // P01 and P03 get half of TB1's 20 (10 each) and a third of TB2's 9 (3 each), so 13. P02 gets
    // only the 3 from TB2. TB2 at 18:00 on the 31st still counts in March. TB3 (istat 2) and
    // April's TB4 add nothing.
    EXPECT_EQ(fetched(Figure::PumpedVolume, 2024, 3), QStringLiteral("13.00/3.00/13.00")) << "operators share each bill";
    // Limiting to pump type 37米 keeps only TB1, so 10, 0 and 10.
    EXPECT_EQ(fetched(Figure::PumpedVolume, 2024, 3, QStringLiteral("37米")), QStringLiteral("10.00/0.00/10.00"));
    // Shifts split the same way: TB1's 1 gives 0.5 each. TB2's 1.5 gives 0.5 each to its three
    // operators.
    EXPECT_EQ(fetched(Figure::Shifts, 2024, 3), QStringLiteral("1.00/0.50/1.00"));
    // Only item 201 counts as a loan: 300 + 200 for P03. TR3's 999 under item 101 is left out.
    EXPECT_EQ(fetched(Figure::Loans, 2024, 3), QStringLiteral("0.00/0.00/500.00"));
    EXPECT_EQ(fetched(Figure::LeaveDays, 2024, 1), QStringLiteral("3.00/7.00/0.00")) << "29th to 31st; 25th to 31st";
    EXPECT_EQ(fetched(Figure::LeaveDays, 2024, 2), QStringLiteral("1.00/12.00/0.00")) << "the 1st; 1st to 10th and two more";
    EXPECT_EQ(fetched(Figure::LeaveDays, 2024, 3), QStringLiteral("0.00/0.00/0.00"));
    // Presets every A02 to 5, so a 0 below proves the item was overwritten rather than kept.
    exec(QStringLiteral("update wage set A02=5"));
    // commissions go by employee id; without any this month the item is 0, not last month's
    EXPECT_EQ(fetched(Figure::Commissions, 2024, 2), QStringLiteral("42.50/0.00/0.00"));
}

// Each case starts T01's A02 again from 1000. A refused statement is compared by its message
// instead of the stored value.
TEST_F(BatchEditTest, TypedOperationsAndTheirChecks)
{
    struct Case
    {
        wage::BatchOp op;
        const char *value;
        const char *result; // T01's bonus of 1000 afterwards, or the refusal
    };
    const Case cases[] = {
        {wage::BatchOp::Set, "250", "250.00"},
        {wage::BatchOp::Add, "250", "1250.00"},
        {wage::BatchOp::Subtract, "0.5", "999.50"},
        {wage::BatchOp::Multiply, "1.1", "1100.00"},
        {wage::BatchOp::Divide, "4", "250.00"},
        {wage::BatchOp::Divide, "0", "除数不能被零!"},
        {wage::BatchOp::Set, "1;delete from wage", "请输入值"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        exec(QStringLiteral("update wage set A02=1000 where Empid='T01'"));
        QString err;
        const std::optional<QString> sql =
            wage::customStatement(QStringLiteral("A02"), c.op, QLatin1String(c.value), QString::fromLatin1(kMonth), QStringLiteral("T01"), &err);
        if (sql)
            exec(*sql);
        EXPECT_EQ(sql ? stored(QStringLiteral("T01"), QStringLiteral("A02")) : err, QString::fromUtf8(c.result));
    }
    // An empty item counts as 0.
    for (const auto &[op, result] : {std::pair{wage::BatchOp::Add, "250.00"}, std::pair{wage::BatchOp::Subtract, "-250.00"}}) {
        exec(QStringLiteral("update wage set A02=null where Empid='T01'"));
        const std::optional<QString> sql =
            wage::customStatement(QStringLiteral("A02"), op, QStringLiteral("250"), QString::fromLatin1(kMonth), QStringLiteral("T01"), nullptr);
        ASSERT_TRUE(sql);
        exec(*sql);
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QLatin1String(result));
    }
    QString err;
    // An item name carrying SQL is refused, and so is a fetch into the bDone flag column.
    EXPECT_FALSE(wage::customStatement(QStringLiteral("A02=0,A01"), wage::BatchOp::Set, QStringLiteral("1"), QString::fromLatin1(kMonth),
                                       QStringLiteral("T01"), &err));
    EXPECT_FALSE(wage::fetchStatement(Figure::Loans, QStringLiteral("bDone"), wage::MonthRange::of(2024, 3), QString(),
                                      QString::fromLatin1(kMonth), QStringLiteral("T01"), &err));
}

TEST_F(BatchEditTest, TheWindowRunsOverTheChosenEmployeesAndReportsTheEnd)
{
    // Walks the window's checks in the order OK meets them: item first, then method, then
    // employees. Each refusal's message is queued just before the click that triggers it.
    dialogs.expectDialog(QStringLiteral("TFmBatchEdit"), [&](QWidget *dlg) {
        auto *b = qobject_cast<TFmBatchEdit *>(dlg);
        if (!b)
            return int(plat::mrCancel);
        // "&a." marks the key of the item list (Alt+A), it is no text of the label
        const QList<QLabel *> labels = b->findChildren<QLabel *>();
        const auto itemLabel = std::find_if(labels.cbegin(), labels.cend(),
                                            [](QLabel *l) { return l->text().endsWith(QStringLiteral("工资项目:")); });
        EXPECT_NE(itemLabel, labels.cend());
        if (itemLabel != labels.cend())
            EXPECT_EQ((*itemLabel)->buddy(), b->cmbFieldName);
        b->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(b));
        b->BtnOk->setFocus();
        QTest::keyClick(b->BtnOk, Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), b->cmbFieldName);
        dialogs.expectMessage(QStringLiteral("请选择工资项目"));
        b->BtnOk->click();
        // Selects A02 by its place in itemColumns, so the combo box index follows that list's
        // order.
        b->cmbFieldName->setCurrentIndex(b->itemColumns.indexOf(QStringLiteral("A02")));
        dialogs.expectMessage(QStringLiteral("请选择方式"));
        b->BtnOk->click();
        // Picks the second method with March 2024. The final values of 13 match the pumped volume
        // worked out in the first test.
        b->methods[1]->setChecked(true);
        b->years[0]->setValue(2024);
        b->months[0]->setValue(3);
        dialogs.expectMessage(QStringLiteral("没有指定要批量修改人员"));
        b->BtnOk->click();
        // Both added names start on the left list. Each moveRight call carries one name over, so
        // both T01 and T03 end up chosen.
        b->lst1->addItems({QStringLiteral("T01-张一"), QStringLiteral("T03-王三")});
        b->moveRight(true);
        b->moveRight(true);
        dialogs.expectMessage(QStringLiteral("批量修改完毕."));
        b->BtnOk->click();
        b->BtnCancel->click();
        return b->modalResult();
    });
    // T02 was never chosen and keeps its 200, while T01 and T03 each get 13.
    EXPECT_TRUE(DoBatch(0, QString(), QString::fromLatin1(kMonth)));
    EXPECT_EQ(rows(QStringLiteral("select Empid,A02 from wage where WageYm='202403' order by Empid")),
              (QStringList{QStringLiteral("T01|13"), QStringLiteral("T02|200"), QStringLiteral("T03|13")}));
}

} // namespace
