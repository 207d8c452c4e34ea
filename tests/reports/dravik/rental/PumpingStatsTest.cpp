// The pumping statistics on a fixture of confirmed and unconfirmed bills: volume and
// shifts split among a bill's operators, a shift counted as 200 m³, salesman and truck
// totals, and the conditions that narrow all pages.
#include "ModuleWindowTest.h"

#include "common/ClearableCombo.h"
#include "rental/StatAbillAly.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// Each arg call fills the lowest-numbered markers still left. (no, day) fills %1 and %2, stat
// fills %3, the three strings fill %4 to %6, m3 fills %7, shifts fills %8, the operators fill %9
// and %10, fuel fills %11 and amount fills %12. An empty operator is stored as ''.
QString bill(const QString &no, const QString &day, int stat, const QString &salesman, const QString &car,
             const QString &pumps, double m3, double shifts, const QString &op1, const QString &op3,
             double fuel = 0, double amount = 0)
{
    return QStringLiteral("insert into abill(abno,Fdate,istat,Empid,carno,pumps,bsfl,bstb,op1,op3,yfamt,amount,custname) "
                          "values('%1','%2',%3,'%4','%5','%6',%7,%8,'%9','%10',%11,%12,'客户')")
        .arg(no, day)
        .arg(stat)
        .arg(salesman, car, pumps)
        .arg(m3)
        .arg(shifts)
        .arg(op1, op3)
        .arg(fuel)
        .arg(amount);
}

class PumpingStatsTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Only the T-numbered staff are replaced, and other employees stay in place.
        execAll({
            QStringLiteral("delete from ABincmAlloc"), // a bill goes with the money taken against it
            QStringLiteral("delete from ABincm"),
            QStringLiteral("delete from abill"),
            QStringLiteral("delete from employees where EmpId like 'T%'"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,bsys) values('T1','P01','甲操作手','在职',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,bsys) values('T2','P02','乙操作手','在职',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,bsys) values('T3','S01','丙业务员','在职',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,bsys) values('T4','S02','丁业务员','离职',0)"),
            // 20 m³ and one shift shared by two operators
            bill(QStringLiteral("B1"), QStringLiteral("2024-03-05 09:00"), 1, QStringLiteral("S01"), QStringLiteral("01"),
                 QStringLiteral("37米"), 20, 1, QStringLiteral("P01"), QStringLiteral("P02"), 100, 3000),
            bill(QStringLiteral("B2"), QStringLiteral("2024-03-10"), 1, QStringLiteral("S02"), QStringLiteral("02"),
                 QStringLiteral("46米"), 30, 0.5, QStringLiteral("P01"), QString(), 0, 2000),
            // unconfirmed: counts nowhere
            bill(QStringLiteral("B3"), QStringLiteral("2024-03-11"), 2, QStringLiteral("S01"), QStringLiteral("01"),
                 QStringLiteral("37米"), 100, 1, QStringLiteral("P01"), QString()),
            // no operator: salesman and truck pages only
            bill(QStringLiteral("B4"), QStringLiteral("2024-03-31 18:00"), 1, QStringLiteral("S01"), QStringLiteral("01"),
                 QStringLiteral("37米"), 10, 0, QString(), QString(), 50, 500),
            // outside March
            bill(QStringLiteral("B5"), QStringLiteral("2024-04-01"), 1, QStringLiteral("S01"), QStringLiteral("02"),
                 QStringLiteral("46米"), 40, 0, QStringLiteral("P02"), QString()),
        });
        w = open<TFmStatAbillAly>(QStringLiteral("TFmStatAbillAly"));
        ASSERT_NE(w, nullptr);
        // The period covers all of March. B4 at 18:00 on 31 March counts only if the last day is
        // taken whole, and B5 on 1 April must stay out.
        w->Period.date1->setDate(QDate(2024, 3, 1));
        w->Period.date2->setDate(QDate(2024, 3, 31));
    }

    // The rows of a page as "key|...|bsfl|bstb|bstbl|zl" with plain numbers.
    static QStringList figures(plat::ClientDataSet *ds, const QStringList &keys)
    {
        QStringList out;
        // The loop leaves the cursor at the end of the data set. A test that then reads a single
        // row must call first() again.
        for (ds->first(); !ds->eof(); ds->next()) {
            QStringList r;
            for (const QString &k : keys)
                r << ds->fieldByName(k).asString();
            for (const char *f : {"bsfl", "bstb", "bstbl", "zl"})
                r << QString::number(ds->fieldByName(QString::fromLatin1(f)).asFloat());
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }

    TFmStatAbillAly *w = nullptr;
};

TEST_F(PumpingStatsTest, ConfirmedBillsAreCreditedToOperatorsSalesmenAndTrucks)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("出车统计表"));
    EXPECT_TRUE(w->Period.tick1->isChecked());
    w->ActQueryData->trigger();

    // Each shift counts as 200 m³, and zl is volume plus that. B1 has 20 m³ and one shift shared
    // by P01 and P02, so each gets 10, 0.5, 100 and 110. B2 alone gives P01 30, 0.5, 100 and 130.
    // B3 is unconfirmed, B4 has no operator and B5 falls in April, so none of them count here.
    EXPECT_EQ(figures(w->AdsQueryData, {QStringLiteral("op"), QStringLiteral("empcname"), QStringLiteral("pumps")}),
              (QStringList{QStringLiteral("P01|甲操作手|37米|10|0.5|100|110"), QStringLiteral("P01|甲操作手|46米|30|0.5|100|130"),
                           QStringLiteral("P02|乙操作手|37米|10|0.5|100|110")}));
    EXPECT_EQ(figures(w->Ads2, {QStringLiteral("op")}),
              (QStringList{QStringLiteral("P01|40|1|200|240"), QStringLiteral("P02|10|0.5|100|110")}));
    // a salesman who left keeps his bills; his name still comes from the staff list
    EXPECT_EQ(figures(w->Ads3, {QStringLiteral("empid"), QStringLiteral("empcname")}),
              (QStringList{QStringLiteral("S01|丙业务员|30|1|200|230"), QStringLiteral("S02|丁业务员|30|0.5|100|130")}));
    EXPECT_EQ(figures(w->Ads4, {QStringLiteral("carno")}),
              (QStringList{QStringLiteral("01|30|1|200|230"), QStringLiteral("02|30|0.5|100|130")}));
    // Truck 01 sorts first. Its fees are 100 + 50 = 150 and its amounts are 3000 + 500 = 3500.
    w->Ads4->first();
    EXPECT_DOUBLE_EQ(w->Ads4->fieldByName(QStringLiteral("yfamt")).asFloat(), 150);
    EXPECT_DOUBLE_EQ(w->Ads4->fieldByName(QStringLiteral("amount")).asFloat(), 3500);

    // labels, totals and the hidden other-fees column
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("bstbl")).displayLabel(), QStringLiteral("台班折算方量"));
    EXPECT_EQ(w->Ads4->fieldByName(QStringLiteral("zl")).displayLabel(), QStringLiteral("总量"));
    EXPECT_EQ(w->DbgMain->footerText(w->DbgMain->columnOfField(QStringLiteral("op")), 0), QStringLiteral("合计:"));
    // The operator page total is 110 + 130 + 110 = 350. The truck page amount total is 3000 + 2000
    // + 500 = 5500.
    EXPECT_DOUBLE_EQ(w->DbgMain->footerValue(w->DbgMain->columnOfField(QStringLiteral("zl")), 0), 350);
    EXPECT_DOUBLE_EQ(w->Dbg4->footerValue(w->Dbg4->columnOfField(QStringLiteral("amount")), 0), 5500);
    EXPECT_FALSE(w->Dbg4->isColumnVisible(w->Dbg4->columnOfField(QStringLiteral("otAmt"))));
    EXPECT_EQ(w->Pages->count(), 4);

    // every figure is a number, shown right-aligned as the grid shows numbers
    for (plat::DataGrid *grid : {w->DbgMain, w->Dbg2, w->Dbg3, w->Dbg4})
        for (const char *f : {"bsfl", "bstb", "bstbl", "zl"}) {
            const int col = grid->columnOfField(QString::fromLatin1(f));
            ASSERT_GE(col, 0) << f;
            const QModelIndex cell = grid->model()->index(0, col);
            // Only the horizontal part of the alignment is compared. The failure message shows the
            // displayed text and the field's type.
            EXPECT_EQ(cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight))
                << grid->objectName().toStdString() << "/" << f << " shows \"" << cell.data().toString().toStdString()
                << "\" as type " << int(grid->dataSet()->fieldByName(QString::fromLatin1(f)).type());
        }
}

TEST_F(PumpingStatsTest, ConditionsNarrowThePages)
{
    // the salesman list offers people in service only; a salesman narrows every page
    EXPECT_EQ(w->cmbEmp->findData(QStringLiteral("S02")), -1);
    w->cmbEmp->setCurrentIndex(w->cmbEmp->findData(QStringLiteral("S01")));
    w->ActQueryData->trigger();
    // With S01 chosen, only B1 and B4 remain. The operators keep only B1's halves, and truck 02
    // drops out because its March bill is S02's.
    EXPECT_EQ(figures(w->Ads2, {QStringLiteral("op")}),
              (QStringList{QStringLiteral("P01|10|0.5|100|110"), QStringLiteral("P02|10|0.5|100|110")}));
    EXPECT_EQ(figures(w->Ads4, {QStringLiteral("carno")}), QStringList{QStringLiteral("01|30|1|200|230")});

    // Delete clears the choice; an operator narrows the operator pages only
    w->cmbEmp->setFocus();
    QTest::keyClick(w->cmbEmp, Qt::Key_Delete);
    EXPECT_EQ(w->cmbEmp->chosenValue(), QString());
    w->cmbop->setCurrentIndex(w->cmbop->findData(QStringLiteral("P02")));
    w->ActQueryData->trigger();
    EXPECT_EQ(figures(w->AdsQueryData, {QStringLiteral("op"), QStringLiteral("pumps")}),
              QStringList{QStringLiteral("P02|37米|10|0.5|100|110")});
    // Choosing operator P02 leaves the salesman page with both salesmen.
    EXPECT_EQ(w->Ads3->recordCount(), 2);

    // unticked period: all dates; pump type, truck and a customer text with a quote
    w->cmbop->setCurrentIndex(-1);
    // With the period off, April's B5 counts. Under pump type 46米, P01 keeps B2, and P02 gets B5's
    // 40 m³ with no shift, giving 40|0|0|40.
    w->Period.tick2->setChecked(false);
    w->cmbpumps->setCurrentIndex(w->cmbpumps->findText(QStringLiteral("46米")));
    // The index must be above 0, so the type was actually found and is not the first entry.
    ASSERT_GE(w->cmbpumps->currentIndex(), 1);
    w->ActQueryData->trigger();
    EXPECT_EQ(figures(w->Ads2, {QStringLiteral("op")}),
              (QStringList{QStringLiteral("P01|30|0.5|100|130"), QStringLiteral("P02|40|0|0|40")}));
    typeText(w->edCustName, QStringLiteral("O'Neil"));
    w->ActQueryData->trigger();
    // No bill's customer matches O'Neil, so the truck page is empty. An empty error list shows the
    // quote did not break the statement.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->Ads4->recordCount(), 0);
}

} // namespace
