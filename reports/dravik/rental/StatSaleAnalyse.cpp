/*
 * Lists each truck's daily income and costs in one table. ActQueryDataExecute opens an empty
 * CarAnalyse row set and calls appendRows for three grouped queries: income from confirmed bills,
 * then fuel and repair expenses. Each call returns the sum of its rows, which is added to
 * IncomeTotal or ExpenseTotal. Footer formulas, set once, read those totals whenever the footer is
 * drawn.
 */
#include "StatSaleAnalyse.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Rounding.h"

TFmStatSaleAnalyse::TFmStatSaleAnalyse(QWidget *parent)
    : TFmTruckStatBase(parent)
{
    setObjectName(QStringLiteral("FmStatSaleAnalyse"));
    setWindowTitle(QStringLiteral("经营统计表"));
}

namespace {
// The day of a date column, its time of day dropped, still a date.
QString dayOf(const QString &column)
{
    // Style 120 writes yyyy-mm-dd hh:mi:ss. Cutting it to ten characters and converting back gives
    // midnight of the same day, so a bill at 14:30 groups with that day's others.
    return QStringLiteral("convert(datetime,convert(varchar(10),%1,120))").arg(column);
}
} // namespace

// Amounts are stored as fetched, without sign; flag 1 or -1 marks income or expense. A failed
// fetch adds no rows and returns 0.
double TFmStatSaleAnalyse::appendRows(const QString &sql, const QString &desc, int flag)
{
    plat::ClientDataSet rows;
    if (!FetchData(&rows, sql))
        return 0;
    double total = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        const double amount = rows.fieldByName(QStringLiteral("Amount")).asFloat();
        AdsQueryData->append();
        AdsQueryData->setValue(QStringLiteral("itemno"), AdsQueryData->recordCount());
        AdsQueryData->setValue(QStringLiteral("Fdate"), rows.fieldByName(QStringLiteral("Fdate")).value());
        AdsQueryData->setValue(QStringLiteral("carno"), rows.fieldByName(QStringLiteral("carno")).value());
        AdsQueryData->setValue(QStringLiteral("Amount"), amount);
        AdsQueryData->setValue(QStringLiteral("FlagDesc"), desc);
        AdsQueryData->setValue(QStringLiteral("iFlag"), flag);
        AdsQueryData->post();
        total += amount;
    }
    return total;
}

void TFmStatSaleAnalyse::ActQueryDataExecute()
{
    // The totals are reset before the read, so a failed read leaves the footers at zero.
    IncomeTotal = 0;
    ExpenseTotal = 0;
    {
        ControlsDisabled frozen(AdsQueryData);
        if (!readPage(AdsQueryData, QStringLiteral("select * from CarAnalyse where 1=0 order by itemno")))
            return;
        loadCaptions({QStringLiteral("CarAnalyse")}, {AdsQueryData}); // 标志 in words: 收入, 支出
        dravik::applyLabels(AdsQueryData, {{QStringLiteral("itemno"), QStringLiteral("项次")},
                                           {QStringLiteral("Fdate"), QStringLiteral("日期")},
                                           {QStringLiteral("carno"), QStringLiteral("车号")},
                                           {QStringLiteral("Amount"), QStringLiteral("金额")},
                                           {QStringLiteral("FlagDesc"), QStringLiteral("说明")},
                                           {QStringLiteral("iFlag"), QStringLiteral("标志")}});
        AdsQueryData->fieldByName(QStringLiteral("Amount")).setDisplayFormat(QStringLiteral("0.00"));
        const QString period = truckConditions(QStringLiteral("Fdate"));
        // The report is per day: a bill's time of day does not split its truck's day.
        const QString billDay = dayOf(QStringLiteral("Fdate"));
        const QString repairDay = dayOf(QStringLiteral("Rdate"));
        IncomeTotal += appendRows(QStringLiteral("select %1 Fdate,carno,sum(amount) Amount from Abill where istat=1 %2 "
                                                 "group by %1,carno ")
                                      .arg(billDay, period),
                                  QStringLiteral("工程款额"), 1);
        ExpenseTotal += appendRows(QStringLiteral("select %1 Fdate,carno,sum(Amount) Amount from tbpjaz where bYH=1 %2 "
                                                  "group by %1,carno ")
                                       .arg(billDay, period),
                                   QStringLiteral("油耗费用"), -1);
        // Fuel rows group on the bill day and its Fdate period. Repairs group on their own Rdate
        // and take the period on Rdate.
        ExpenseTotal += appendRows(QStringLiteral("select %1 Fdate,carno,sum(charge) Amount from carRepair where 1=1 %2 "
                                                  "group by %1,carno")
                                       .arg(repairDay, truckConditions(QStringLiteral("Rdate"))),
                                   QStringLiteral("维修费用"), -1);
        AdsQueryData->first();
    }
    applyLookOnce();
    if (!m_footersSet) {
        m_footersSet = true;
        // Amounts are rounded half away from zero to two places: 0.125 shows as 0.13.
        const auto money = [](double v) { return QString::number(plat::roundHalfAway(v, 2), 'f', 2); };
        const int item = DbgMain->columnOfField(QStringLiteral("itemno"));
        const int amount = DbgMain->columnOfField(QStringLiteral("Amount"));
        // The lambdas capture this and read the totals each time the footer is computed, so later
        // queries show new totals without new formulas. Footer rows 0 to 2 under Amount show
        // income, expense and their difference. Example: income 1000 against costs of 300 and 200
        // shows 收入-支出=500.00.
        DbgMain->setFooterFormula(amount, [this, money](const plat::ClientDataSet &) {
            return QStringLiteral("收入=%1").arg(money(IncomeTotal));
        }, 0);
        DbgMain->setFooterFormula(amount, [this, money](const plat::ClientDataSet &) {
            return QStringLiteral("支出=%1").arg(money(ExpenseTotal));
        }, 1);
        DbgMain->setFooterFormula(amount, [this, money](const plat::ClientDataSet &) {
            return QStringLiteral("收入-支出=%1").arg(money(IncomeTotal - ExpenseTotal));
        }, 2);
        // The record count shares footer row 2 with the difference, under itemno.
        DbgMain->setFooterFormula(item, [](const plat::ClientDataSet &d) {
            return QStringLiteral("合计:%1笔").arg(d.recordCount());
        }, 2);
    }
}
