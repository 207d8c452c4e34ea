// The commission sheet and Proc_GenWageTc against the stand-in server: a month generated from
// its confirmed bills, one bill made again, a refused month, edits saved, and the chooser.
#include "PayrollFixture.h"

#include "commission/WageTc.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QPushButton>

namespace {

// Test fixture for the commission sheet. Each test starts from an empty wagetc table, a car type
// 'T37米' and five bills, each set up to hit one case. The car type has tcfl 20 and tcprc 5.
class WageTcTest : public PayrollFixture
{
protected:
    // The base SetUp runs first so that the server connection exists before these statements run.
    // The deletes come before the inserts, so running the tests again never leaves duplicate TB
    // bills or a second car type.
    void SetUp() override
    {
        PayrollFixture::SetUp();
        // With price 5 and minimum volume 20, the bills are built to hit these cases: TB1 (30, two
        // operators) splits its volume between them; TB2 (10) is raised to the minimum; TB3, TB4
        // and TB5 must each be left out.
        execAll({
            QStringLiteral("delete from wagetc"),
            QStringLiteral("delete from abill where abno like 'TB%'"),
            QStringLiteral("delete from carType where ctname='T37米'"),
            QStringLiteral("insert into carType(ctname,tcfl,tcxs,tcprc) values ('T37米',20,0,5)"),
            bill("TB1", "2031-03-05", 1, 30, "P01", "P02"),
            bill("TB2", "2031-03-20", 1, 10, "P01", ""),   // below the type's minimum volume
            bill("TB3", "2031-03-21", 2, 50, "P01", ""),   // not confirmed
            bill("TB4", "2031-03-22", 1, 50, "", ""),      // no operator
            bill("TB5", "2031-04-01", 1, 50, "P01", ""),   // next month
        });
    }
    // The chained arg calls each replace the lowest markers still unfilled: %1,%2, then %3, then
    // %4,%5, then %6. Moving a marker in the SQL text without reordering the calls would put
    // values into the wrong columns. The stat value is written to istat, and 1 is what the tests
    // treat as confirmed.
    static QString bill(const char *no, const char *date, int stat, int volume, const char *op1, const char *op2)
    {
        return QStringLiteral("insert into abill(abno,custno,custname,Fdate,carno,pumps,prjName,bsfl,bstbtim,op1,op2,istat) values "
                              "('%1','C01','测试客户','%2','T1','T37米','测试工程',%3,2,'%4','%5',%6)")
            .arg(QLatin1String(no), QLatin1String(date))
            .arg(volume)
            .arg(QLatin1String(op1), QLatin1String(op2))
            .arg(stat);
    }
    // The rows are ordered by bill and employee so they can be compared as a list. Each row comes
    // back as its columns joined by '|'.
    QStringList sheetRows() { return rows(QStringLiteral("select pabno,empno,empname,tcfl,tcprc,tcAmt from wagetc order by pabno,empno")); }
};

TEST_F(WageTcTest, AMonthIsGeneratedFromItsConfirmedBillsAndABillMadeAgain)
{
    auto *w = open<TFmWageTc>(QStringLiteral("TFmWageTc"));
    ASSERT_NE(w, nullptr);
    // The sheet is empty on opening because SetUp deleted every wagetc row.
    EXPECT_EQ(w->AdsMain->recordCount(), 0);
    // The expected message is queued before the call, because it appears while generate is still
    // running.
    dialogs.expectMessage(QStringLiteral("生成完毕!"));
    w->generate(QStringLiteral("203103"), QString(), 0);
    // Worked numbers: TB1's 30 split over two operators gives 15 each, and 15 × 5 = 75. TB2's 10
    // is raised to the type's 20, and 20 × 5 = 100. No row comes from TB3 (unconfirmed), TB4 (no
    // operator) or TB5 (April).
    const QStringList expected{QStringLiteral("TB1|T01|张一|15|5|75"), QStringLiteral("TB1|T02|李二|15|5|75"),
                               QStringLiteral("TB2|T01|张一|20|5|100")};
    EXPECT_EQ(sheetRows(), expected);
    EXPECT_EQ(w->month(), QStringLiteral("203103"));
    EXPECT_EQ(w->AdsMain->recordCount(), 3);

    // generating again adds nothing; one bill made again after its operators changed
    dialogs.expectMessage(QStringLiteral("生成完毕!"));
    // A second run over the same month must leave exactly the same three rows, with none added
    // twice.
    w->generate(QStringLiteral("203103"), QString(), 0);
    EXPECT_EQ(sheetRows(), expected);
    exec(QStringLiteral("update abill set op2='' where abno='TB1'"));
    dialogs.expectMessage(QStringLiteral("生成完毕!"));
    // TB1 is regenerated alone after its second operator was removed. T01 now takes the whole 30
    // (30 × 5 = 150) and T02's row disappears. TB2's row is left as it was.
    w->generate(QStringLiteral("203103"), QStringLiteral("TB1"), 0);
    EXPECT_EQ(sheetRows(), (QStringList{QStringLiteral("TB1|T01|张一|30|5|150"), QStringLiteral("TB2|T01|张一|20|5|100")}));
}

TEST_F(WageTcTest, ARefusedMonthIsReportedAndChangesNothing)
{
    auto *w = open<TFmWageTc>(QStringLiteral("TFmWageTc"));
    dialogs.expectMessage(QStringLiteral("提成年月[abcdef]不对"));
    // A month text that is not a number is refused, and the refusal message quotes the text as
    // typed.
    w->generate(QStringLiteral("abcdef"), QString(), 1);
    dialogs.expectMessage(QStringLiteral("单号[TB3]不是203103月已确认的泵送单"));
    // Naming an unconfirmed bill (istat 2) is refused, and the message names both the bill and the
    // month.
    w->generate(QStringLiteral("203103"), QStringLiteral("TB3"), 0);
    EXPECT_TRUE(sheetRows().isEmpty());
}

// The month prompt's own check keeps the prompt with the keys in its box, the text selected, so
// the month typed next replaces it: a text that is no month ("2024x3" has the length of one),
// and a month the server refuses (a closed pay month), which generates nothing.
TEST_F(WageTcTest, TheMonthPromptKeepsAMonthItCannotTakeWithTheKeys)
{
    ASSERT_TRUE(moduleLoaded(LOGON_MODULE_FILE)); // the prompt, as the shell loads it
    // Closing pay month 202403 makes the server refuse it later, which produces the 已封帐 message
    // queued below.
    exec(QStringLiteral("update wage set bDone=1 where WageYm='202403'"));
    auto *w = open<TFmWageTc>(QStringLiteral("TFmWageTc"));
    ASSERT_NE(w, nullptr);
    QStringList kept;
    dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [&](QWidget *dlg) {
        auto *prompt = static_cast<plat::Form *>(dlg);
        // The prompt is made the active window so that focusWidget resolves to a widget inside it,
        // and the key clicks reach it.
        QApplication::setActiveWindow(prompt);
        auto *box = prompt->findChild<QLineEdit *>(QStringLiteral("EdText"));
        // Each text typed where the keys are, then 确定 by its letter.
        const auto tryMonth = [&](const QString &typed) {
            QTest::keyClicks(QApplication::focusWidget(), typed);
            // Alt+O presses 确定 through its accelerator letter, just as a user would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
            // Pending events are processed so that the validation, the message boxes and the focus
            // change have all finished before the state is read.
            flushEvents();
            // Records whether the prompt is still open, whether the keys are still in the text
            // box, and which text is selected.
            kept << QStringLiteral("%1:%2:%3").arg(prompt->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"),
                                                   QApplication::focusWidget() == box ? QStringLiteral("keys") : QStringLiteral("elsewhere"),
                                                   box->selectedText());
        };
        // This text has six characters but is not a month, so the format message queued below is
        // shown.
        tryMonth(QStringLiteral("2024x3"));
        // This month passes the format check and the Yes answer to the question. The server then
        // reports it closed, and the prompt must stay open.
        tryMonth(QStringLiteral("202403"));
        // Cancelling ends the action once both attempts have been recorded.
        return int(plat::mrCancel);
    });
    dialogs.expectMessage(QStringLiteral("输入的年月不对，必须是4位年加2位月份,例如：201301"));
    dialogs.expectMessage(QStringLiteral("是否生成202403月员工提成?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("工资月份[202403]已封帐"));
    w->ActGen->execute();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("open:keys:2024x3"), QStringLiteral("open:keys:202403")}));
    // Checks that every queued message and dialog was actually shown, in the queued order.
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(sheetRows().isEmpty());
}

TEST_F(WageTcTest, EditedVolumeAndPriceRecomputeTheAmountAndAreSaved)
{
    auto *w = open<TFmWageTc>(QStringLiteral("TFmWageTc"));
    dialogs.expectMessage(QStringLiteral("生成完毕!"));
    w->generate(QStringLiteral("203103"), QString(), 0);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("pabno"), plat::Variant(QStringLiteral("TB2"))));
    w->AdsMain->edit();
    // The price changes from 5 to 6.5, so TB2's amount must become 20 × 6.5 = 130 once saved.
    w->AdsMain->setValue(QStringLiteral("tcprc"), plat::Variant(6.5));
    w->AdsMain->setValue(QStringLiteral("remark"), plat::Variant(QStringLiteral("夜班")));
    // An edit in progress must enable the save action.
    EXPECT_TRUE(w->ActSave->isEnabled());
    dialogs.expectMessage(QStringLiteral("成功!"));
    w->save();
    // The saved row shows the kept volume, the new price, the recalculated amount and the remark.
    EXPECT_EQ(rows(QStringLiteral("select tcfl,tcprc,tcAmt,remark from wagetc where pabno='TB2'")), QStringList{QStringLiteral("20|6.5|130|夜班")});
}

TEST_F(WageTcTest, TheChooserListsTheMonthsWithRowsAndOpensTheChosenOne)
{
    exec(QStringLiteral("insert into wagetc(wageYm,pabno,empno,tcAmt) values ('202401','X1','T01',1)"));
    exec(QStringLiteral("insert into wagetc(wageYm,pabno,empno,tcAmt) values ('202402','X2','T01',2)"));
    auto *w = open<TFmWageTc>(QStringLiteral("TFmWageTc"));
    // On opening, the form picks the latest month that has rows.
    EXPECT_EQ(w->month(), QStringLiteral("202402")); // the latest at start
    QStringList listed;
    dialogs.expectDialog(QStringLiteral("TFmWageOpenTc"), [&](QWidget *dlg) {
        auto *d = qobject_cast<TFmWageOpenTc *>(dlg);
        // The null check on d keeps the callback from crashing if a different dialog class is
        // shown. In that case nothing is listed and the dialog is cancelled.
        for (int i = 0; d && i < d->lstym->count(); ++i)
            listed << d->lstym->item(i)->text();
        if (d) {
            // Row 1 is 202401, because the list puts the newest month first.
            d->lstym->setCurrentRow(1);
            d->BtnOpen->click();
        }
        // The result is whatever the open button set, and that result is what lets ActOpen load
        // the chosen month.
        return d ? d->modalResult() : int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActOpen->execute());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("202402"), QStringLiteral("202401")}));
    EXPECT_EQ(w->month(), QStringLiteral("202401"));
    // Only the chosen month's row is loaded.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("pabno")), QStringList{QStringLiteral("X1")});
}

} // namespace
