// The pay sheet against the stand-in server: the month's rows and columns, typing an entered
// item and calculating, the save before a filter change, the calculation on close, and a
// closed month that edits nothing.
#include "PayrollFixture.h"

#include "sheet/Wage.h"

#include "DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

namespace {

class WageTest : public PayrollFixture
{
protected:
    TFmWage *openSheet(bool closed = false)
    {
        auto *w = qobject_cast<TFmWage *>(ClassRegistry::Find(QStringLiteral("TFmWage"))->createInstance(nullptr));
        windows << QPointer<plat::Form>(w);
        w->prepare(QString::fromLatin1(kMonth), 0, closed);
        w->show();
        flushEvents();
        return w;
    }
    void typeItem(TFmWage *w, const QString &empid, const char *field, double value)
    {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(empid)));
        w->AdsMain->edit();
        w->AdsMain->setValue(QLatin1String(field), plat::Variant(value));
        w->AdsMain->post();
    }
};

TEST_F(WageTest, TheSheetShowsTheMonthWithItemColumnsCaptionsAndTotals)
{
    exec(QStringLiteral("update employees set RYLB='离职' where EmpId='T03'"));
    TFmWage *w = openSheet();
    EXPECT_EQ(w->AdsMain->recordCount(), 2) << "active employees at start";
    EXPECT_EQ(w->lbMonth->text(), QStringLiteral("工资年月:202403"));
    plat::DataGrid *g = w->DbgMain;
    const int basic = g->columnOfField(QStringLiteral("A01"));
    const int net = g->columnOfField(QStringLiteral("A07"));
    ASSERT_GE(basic, 0);
    ASSERT_GE(net, 0);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("A01")).displayLabel(), QStringLiteral("基本工资"));
    EXPECT_FALSE(g->column(basic).readOnly) << "entered item";
    EXPECT_TRUE(g->column(net).readOnly) << "formula item";
    EXPECT_DOUBLE_EQ(g->footerValue(basic), 8000.0);
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("Empid"))), QStringLiteral("合计:"));

    w->cmbRylb->setCurrentIndex(0); // every person type
    ASSERT_TRUE(w->DoOpenDb(false));
    EXPECT_EQ(w->AdsMain->recordCount(), 3);
}

TEST_F(WageTest, TypedItemsAreCalculatedAndSavedByTheFullRun)
{
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T02"), "A02", 1500);
    EXPECT_TRUE(w->modifiedFlag());
    ASSERT_TRUE(w->ActCalcAll->execute());
    EXPECT_FALSE(w->modifiedFlag());
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02,A03,A06,A07")), QStringLiteral("1500.00|4500.00|30.00|4470.00"));
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A07")), QStringLiteral("5945.00"));
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    EXPECT_EQ(parser.CurrentPeriod(), QStringLiteral("202403")); // the sheet's month
}

TEST_F(WageTest, AFilterChangeSavesTheEditsFirstAndARefusedSaveKeepsThem)
{
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T01"), "A02", 10);
    ASSERT_TRUE(w->DoOpenDb(false));
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02")), QStringLiteral("10.00"));

    typeItem(w, QStringLiteral("T01"), "A02", 20);
    exec(QStringLiteral("update wage set A02=99 where Empid='T01'")); // changed behind the sheet's back
    dialogs.expectMessage(QString()); // the server's refusal
    EXPECT_FALSE(w->DoOpenDb(false));
    EXPECT_EQ(w->AdsMain->changeCount(), 1);
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("A02")).asFloat(), 20.0);
}

TEST_F(WageTest, ClosingWithEditsCalculatesAndARefusedSaveKeepsTheWindowOpen)
{
    TFmWage *w = openSheet();
    typeItem(w, QStringLiteral("T01"), "A02", 0);
    exec(QStringLiteral("update wage set A02=99 where Empid='T01'"));
    dialogs.expectMessage(QString());
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->modifiedFlag());

    exec(QStringLiteral("update wage set A02=1000 where Empid='T01'")); // as the sheet read it
    EXPECT_TRUE(w->close());
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A02,A03")), QStringLiteral("0.00|5300.00"));
}

TEST_F(WageTest, AClosedMonthEditsAndCalculatesNothing)
{
    TFmWage *w = openSheet(true);
    EXPECT_TRUE(w->lbClosed->isVisibleTo(w));
    EXPECT_FALSE(w->ActCalcAll->isEnabled());
    EXPECT_FALSE(w->ActDelete->isEnabled());
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
    EXPECT_THROW(w->AdsMain->edit(), plat::Abort);
    w->ActCalcAllExecute();
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A03")), QStringLiteral("null"));
}

} // namespace
