// The pay-month windows against the stand-in server: a new month with the carried items of
// the month before it, a month that exists already, opening a month in the pay sheet, and
// closing, reopening and deleting months.
#include "platform/ui/Form.h"
#include "PayrollFixture.h"

#include "months/BaseCloseWage.h"
#include "months/BaseWage.h"
#include "months/NewWage.h"
#include "sheet/Wage.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>

namespace {

class PayMonthsTest : public PayrollFixture
{
protected:
    void expectNewMonth(int year, int month)
    {
        dialogs.expectDialog(QStringLiteral("TFmNewWage"), [=](QWidget *dlg) {
            auto *d = qobject_cast<TFmNewWage *>(dlg);
            if (!d)
                return int(plat::mrCancel);
            // sized to its two boxes and buttons, not the base window's empty 698 x 466, and
            // wide enough for its whole caption
            EXPECT_LE(d->height(), d->sizeHint().height() + 20);
            EXPECT_LE(d->width(), std::max(d->sizeHint().width() + 40, plat::titleBarWidth(d)));
            EXPECT_GE(d->width(), plat::titleBarWidth(d));
            d->edyear->setValue(year);
            d->edmonth->setValue(month);
            d->BtnOk->click();
            return d->modalResult();
        });
    }
};

TEST_F(PayMonthsTest, ANewMonthTakesTheActiveEmployeesAndCarriesTheMarkedItems)
{
    exec(QStringLiteral("update employees set RYLB='离职' where EmpId='T02'"));
    exec(QStringLiteral("insert into wage(Empid,WageYm,A01,A02) values ('T01','202312',1,1)")); // an older month
    auto *w = open<TFmBaseWage>(QStringLiteral("TFmBaseWage"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("WageYm")), (QStringList{QStringLiteral("202403"), QStringLiteral("202312")}));

    expectNewMonth(2024, 4);
    dialogs.expectMessage(QStringLiteral("恭喜,已建立[202404]月工资表"));
    dialogs.expectMessage(QStringLiteral("是否打开[202404]的工资表?"), plat::IdNo);
    w->BtnNew->click();
    // the latest month before it: basic pay carried, bonus not; the employee who left is not taken
    EXPECT_EQ(rows(QStringLiteral("select Empid,A01,A02 from wage where WageYm='202404' and Empid like 'T%' order by Empid")),
              (QStringList{QStringLiteral("T01|5000|"), QStringLiteral("T03|8000|")}));
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("WageYm")).first(), QStringLiteral("202404"));

    // the thirteenth period sorts after December and before the next January
    expectNewMonth(2023, 13);
    dialogs.expectMessage(QStringLiteral("恭喜,已建立[202313]月工资表"));
    dialogs.expectMessage(QStringLiteral("是否打开[202313]的工资表?"), plat::IdNo);
    w->BtnNew->click();
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("WageYm")),
              (QStringList{QStringLiteral("202404"), QStringLiteral("202403"), QStringLiteral("202313"), QStringLiteral("202312")}));
    EXPECT_EQ(rows(QStringLiteral("select A01 from wage where WageYm='202313' and Empid='T01'")), QStringList{QStringLiteral("1")});
}

TEST_F(PayMonthsTest, CarryingOverFromAMonthWithDuplicateRowsIsRefusedNamingTheEmployees)
{
    exec(QStringLiteral("insert into wage(Empid,WageYm,A01) values ('T03','202403',1)")); // a second row for T03
    auto *w = open<TFmBaseWage>(QStringLiteral("TFmBaseWage"));
    expectNewMonth(2024, 4);
    dialogs.expectMessage(QStringLiteral("上月工资有重复记录,不能结转到[202404]月,请先删除重复的工资记录.重复的员工编号为:\r\nT03"));
    w->BtnNew->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202404'")), QStringLiteral("0"));
}

TEST_F(PayMonthsTest, AMonthThatExistsIsNotMadeAgain)
{
    auto *w = open<TFmBaseWage>(QStringLiteral("TFmBaseWage"));
    expectNewMonth(2024, 3);
    dialogs.expectMessage(QStringLiteral("202403月工资已存在!"));
    w->BtnNew->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403'")), QStringLiteral("3"));
}

TEST_F(PayMonthsTest, OpeningAMonthShowsItsPaySheetAndClosesTheEntryWindow)
{
    exec(QStringLiteral("update wage set bDone=1"));
    auto *w = open<TFmBaseWage>(QStringLiteral("TFmBaseWage"));
    QString shownMonth;
    bool shownClosed = false;
    dialogs.expectDialog(QStringLiteral("TFmWage"), [&](QWidget *dlg) {
        auto *sheet = qobject_cast<TFmWage *>(dlg);
        if (sheet) {
            shownMonth = sheet->month();
            shownClosed = sheet->closedMonth() && !sheet->ActCalcAll->isEnabled();
        }
        return int(plat::mrCancel);
    });
    w->BtnOpen->click();
    EXPECT_EQ(shownMonth, QStringLiteral("202403"));
    EXPECT_TRUE(shownClosed);
    EXPECT_FALSE(w->isVisible());
}

// The pay sheet runs modally over the entry window, which runs modally over the main window:
// both wait for the sheet. Minimised by the window manager, the sheet takes the program down
// with it, so no window is left on the screen taking no clicks; the program brought back (its
// main window restored from the task bar) shows the sheet in front again, its rows as they were,
// and so does the sheet brought back itself. The sheet then closes, and the entry window with it.
TEST_F(PayMonthsTest, MinimisingThePaySheetTakesTheProgramDownAndBringsTheSheetBackInFront)
{
    QWidget mainWindow; // the program's main window, behind the windows run modally
    mainWindow.setWindowTitle(QStringLiteral("主窗口"));
    mainWindow.resize(800, 600);
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);
    bool sheetShown = false;
    dialogs.expectDialog(QStringLiteral("TFmBaseWage"), [&](QWidget *dlg) {
        auto *chooser = qobject_cast<TFmBaseWage *>(dlg);
        if (!chooser)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(chooser);
        dialogs.expectDialog(QStringLiteral("TFmWage"), [&](QWidget *dlg2) {
            auto *sheet = qobject_cast<TFmWage *>(dlg2);
            if (!sheet)
                return int(plat::mrCancel);
            sheetShown = true;
            QApplication::setActiveWindow(sheet);
            flushEvents();
            const QStringList shown = column(sheet->AdsMain, QStringLiteral("Empid"));
            EXPECT_EQ(QApplication::activeModalWidget(), sheet);
            const auto minimised = [](QWidget *w) { return w->isMinimized(); };
            const auto bringBack = [](QWidget *w) { w->setWindowState(w->windowState() & ~Qt::WindowMinimized); };
            for (QWidget *back : {static_cast<QWidget *>(&mainWindow), static_cast<QWidget *>(sheet)}) {
                SCOPED_TRACE(back == sheet ? "the sheet brought back" : "the main window brought back");
                sheet->setWindowState(sheet->windowState() | Qt::WindowMinimized); // the window manager's minimise
                flushEvents();
                EXPECT_TRUE(minimised(&mainWindow)) << "the main window is left on the screen taking no clicks";
                EXPECT_TRUE(minimised(chooser)) << "the entry window is left on the screen taking no clicks";
                bringBack(back);
                flushEvents();
                EXPECT_FALSE(minimised(sheet)) << "the sheet stays down, the program waiting for it";
                EXPECT_FALSE(minimised(&mainWindow));
                EXPECT_FALSE(minimised(chooser));
                EXPECT_TRUE(sheet->isVisible());
                EXPECT_EQ(QApplication::activeWindow(), sheet) << "the sheet is in front";
                EXPECT_EQ(column(sheet->AdsMain, QStringLiteral("Empid")), shown);
            }
            sheet->ActExit->execute();
            return sheet->modalResult();
        });
        chooser->BtnOpen->click();
        return chooser->modalResult();
    });
    QPointer<plat::Form> chooser(qobject_cast<plat::Form *>(ClassRegistry::Find(QStringLiteral("TFmBaseWage"))->createInstance(nullptr)));
    windows << chooser;
    chooser->showModal();
    flushEvents();
    EXPECT_TRUE(sheetShown);
    EXPECT_TRUE(!chooser || !chooser->isVisible()) << "the entry window closed after the sheet";
    EXPECT_FALSE(mainWindow.isMinimized());
}

TEST_F(PayMonthsTest, ClosingAMonthCalculatesItFirstAndRefusesOneThatCannotBe)
{
    // A fetched bonus and a person added since the last calculation: no pay computed yet.
    execAll({QStringLiteral("update wage set A02=2222 where Empid='T01'"), employee("T04", "P04", "赵四", 0),
             QStringLiteral("insert into wage(Empid,deptid,empno,empcname,WageYm,A01) values ('T04','901','P04','赵四','202403',3000)")});
    auto *w = open<TFmBaseCloseWage>(QStringLiteral("TFmBaseCloseWage"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->currentMonth(), QStringLiteral("202403"));
    dialogs.expectMessage(QStringLiteral("成功!"));
    w->BtnClose->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403' and bDone=1")), QStringLiteral("4"));
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A03,A07")), QStringLiteral("7522.00|7044.80"));
    EXPECT_EQ(stored(QStringLiteral("T04"), QStringLiteral("A03,A07")), QStringLiteral("3000.00|3000.00"));

    // A formula that cannot run: the month stays open, and the message names it.
    exec(QStringLiteral("update wage set bDone=0 where WageYm='202403'"));
    exec(QStringLiteral("update sysFields set Express='roud(工资.基本工资,2)' where ColumnEName='A08'"));
    w->FillList();
    ASSERT_TRUE(w->AdsWage->locate(QStringLiteral("WageYm"), plat::Variant(QStringLiteral("202403"))));
    dialogs.expectMessage(QStringLiteral("公式计算错误:\r\n公式=a08=roud(工资.基本工资,2)"));
    dialogs.expectMessage(QStringLiteral("[202403]月工资未能全部计算(1个公式出错),不能封帐;请在工资管理中改正后计算工资."));
    w->BtnClose->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403' and bDone=1")), QStringLiteral("0"));
}

TEST_F(PayMonthsTest, MonthEndClosesReopensAndDeletesAMonth)
{
    exec(QStringLiteral("insert into wage(Empid,WageYm) values ('T01','202402')"));
    auto *w = open<TFmBaseCloseWage>(QStringLiteral("TFmBaseCloseWage"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->currentMonth(), QStringLiteral("202403"));

    dialogs.expectMessage(QStringLiteral("成功!"));
    w->BtnClose->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403' and bDone=1")), QStringLiteral("3"));
    w->BtnClose->click(); // closed already: nothing happens

    ASSERT_TRUE(w->AdsWage->locate(QStringLiteral("WageYm"), plat::Variant(QStringLiteral("202403"))));
    dialogs.expectMessage(QStringLiteral("成功!"));
    w->BtnRestore->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403' and bDone=1")), QStringLiteral("0"));

    dialogs.expectMessage(QStringLiteral("确定要删除202403月的工资吗?"), plat::IdNo);
    w->btnDel->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403'")), QStringLiteral("3"));
    exec(QStringLiteral("update wage set bDone=1 where WageYm='202403'"));
    w->FillList();
    dialogs.expectMessage(QStringLiteral("已封帐,是否要除工资?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("确定要删除202403月的工资吗?"), plat::IdYes);
    w->btnDel->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403'")), QStringLiteral("0"));
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("WageYm")), QStringList{QStringLiteral("202402")});
}

} // namespace
