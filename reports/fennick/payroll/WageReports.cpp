/*
 * Builds the SQL of four payroll reports and loads each result into the shared grid. Every report
 * turns the base window's filters into " and ..." conditions with wageConditions, joins pay rows
 * to employees and departments, and passes the statement and its footer fields to loadRows.
 * loadRows then fetches the rows, applies the captions, restores the saved column layout and
 * computes the footer totals, in that order. The annual department table works differently. It
 * checks its pay item first, turns that one item into month columns per department, and leaves the
 * period, employee ids and types out of its conditions.
 */
#include "ProgramFiles.h"
#include "WageReports.h"

#include "WageFilters.h"
#include "SqlText.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "IniFile.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Pay rows drive the join, so a row whose employee or department is missing still appears, with
// empty names. "where 1=1" lets every condition that follows begin with " and".
const QString kJoin = QStringLiteral(" from wage w left join employees e on w.Empid=e.Empid left join Depart d on e.Deptid=d.DepartId "
                                     "where 1=1 ");
} // namespace

namespace fennick {

// A filter adds a condition only when its getter returns text, so with no filters set the result
// is empty and every pay row of the join qualifies. The department, type and id lists go into "in
// (...)" exactly as returned; only the period is passed through QuotedStr here.
QString wageConditions(TBaseWageRep *w, bool withPeriod, bool withIdsAndTypes)
{
    QString c;
    const QString depts = w->GetDept();
    if (!depts.isEmpty())
        c += QStringLiteral(" and e.Deptid in (%1)").arg(depts);
    if (withIdsAndTypes) {
        const QString types = w->GetEmpType(false);
        if (!types.isEmpty())
            c += QStringLiteral(" and e.ygxz in (%1)").arg(types);
        const QString ids = w->GetEmpid();
        if (!ids.isEmpty())
            c += QStringLiteral(" and e.empid in (%1)").arg(ids);
    }
    if (withPeriod)
        c += QStringLiteral(" and w.wageYm=%1").arg(QuotedStr(w->GetYm()));
    if (!w->GetRylb().isEmpty())
        c += QStringLiteral(" and e.rylb=%1").arg(w->GetRylb());
    if (!w->GetGzFs().isEmpty())
        c += QStringLiteral(" and e.gzfs=%1").arg(w->GetGzFs());
    if (!w->GetZj().isEmpty())
        c += QStringLiteral(" and e.zj=%1").arg(w->GetZj());
    return c;
}

} // namespace fennick

// The grid theme is applied only when themed is true, using the window title. The column layout is
// then restored from the window title's section of BillPrinter.ini, and the footer fields and
// kinds are handed on as parallel lists.
void TWageReport::loadRows(const QString &sql, const QStringList &footerFields, const QList<TFooterValueType> &kinds, bool themed)
{
    FetchData(AdsWage, sql);
    if (themed)
        setDbgrid({demogrid}, {windowTitle()});
    loadCaptions({QStringLiteral("Wage")}, {AdsWage});
    // Without common functions the grid keeps its default column layout, but the footer totals are
    // still computed.
    if (ICommonFunction *cf = CommonFunction()) {
        const plat::IniFile layout(keskar::programFile(cf, QStringLiteral("BillPrinter.ini")));
        demogrid->restoreColumnLayout(layout, windowTitle());
    }
    CalcTotalAmt(demogrid, footerFields, kinds);
}

QString TWageReport::itemSums()
{
    return GetWageStr1(QStringLiteral("isnull(sum(w."), QStringLiteral("),0)"));
}

// ---- detail ------------------------------------------------------------------------------

TFmWageRepDtl::TFmWageRepDtl(QWidget *parent)
    : TWageReport(parent)
{
    setObjectName(QStringLiteral("FmWageRepDtl"));
    setWindowTitle(QStringLiteral("工资明细表"));
    BaseWageLbdsp->setText(windowTitle());
}

void TFmWageRepDtl::OpenDataSet()
{
    QStringList fields;
    QList<TFooterValueType> kinds;
    GetBuildCalcField(fields, kinds);
    // Gives one row per pay row, with the pay item columns after the department, employee and bank
    // account fields. Rows are sorted by employee number, then by pay number, and the grid stays
    // unthemed.
    loadRows(QStringLiteral("select d.CName DeptName,w.wageNo,w.Empid,e.EmpNo,e.EmpcName,e.zwzw,e.yhzh") + GetWageStr(QStringLiteral("w."))
                 + kJoin + fennick::wageConditions(this) + QStringLiteral(" order by e.EmpNo,w.wageNo"),
             fields, kinds, false);
}

// ---- totals by department ---------------------------------------------------------------------

TFmWageRepbyDept::TFmWageRepbyDept(QWidget *parent)
    : TWageReport(parent)
{
    setObjectName(QStringLiteral("FmWageRepbyDept"));
    setWindowTitle(QStringLiteral("工资汇总(按部门)"));
    BaseWageLbdsp->setText(windowTitle());
}

void TFmWageRepbyDept::OpenDataSet()
{
    QStringList fields;
    QList<TFooterValueType> kinds;
    GetBuildCalcField(fields, kinds);
    // The number of pay rows is totalled with the items.
    fields << QStringLiteral("iCount");
    kinds << FooterSum;
    // The query groups by both id and name so the name can be selected. count(*) counts the pay
    // rows of each department, so the footer sum of iCount is the number of pay rows in the whole
    // report.
    loadRows(QStringLiteral("select e.Deptid departid,d.CName DeptName") + itemSums() + QStringLiteral(",count(*) iCount") + kJoin + fennick::wageConditions(this)
                 + QStringLiteral(" group by e.Deptid,d.CName order by e.Deptid"),
             fields, kinds, true);
}

// ---- totals by employee type ---------------------------------------------------------------------

TFmWageRepbyEmp::TFmWageRepbyEmp(QWidget *parent)
    : TWageReport(parent)
{
    setObjectName(QStringLiteral("FmWageRepbyEmp"));
    setWindowTitle(QStringLiteral("工资汇总(按职员类别)"));
    BaseWageLbdsp->setText(windowTitle());
}

void TFmWageRepbyEmp::OpenDataSet()
{
    QStringList fields;
    QList<TFooterValueType> kinds;
    GetBuildCalcField(fields, kinds);
    // Gives one row per employee type value. Pay rows whose employee has no type, or no employee
    // row at all, fall together into one group with an empty type.
    loadRows(QStringLiteral("select e.ygxz") + itemSums() + kJoin
                 + fennick::wageConditions(this) + QStringLiteral(" group by e.ygxz order by e.ygxz"),
             fields, kinds, true);
}

// ---- annual table by department ----------------------------------------------------------------------

TFmWageRepbyD::TFmWageRepbyD(QWidget *parent)
    : TWageReport(parent)
{
    setObjectName(QStringLiteral("FmWageRepbyD"));
    setWindowTitle(QStringLiteral("部门工资年报A"));
    BaseWageLbdsp->setText(windowTitle());
    FNeedPeriod = false;
    // No period, employee ids or types here: the year and one pay item instead.
    if (auto *form = qobject_cast<QFormLayout *>(cmbZq->parentWidget()->layout())) {
        // Row 1 is hidden by its index before the new rows are inserted at 0 and 1, so it still
        // means the row under the period. After the insertion, the item and year rows come first.
        form->setRowVisible(cmbZq, false);
        form->setRowVisible(1, false);
        cmbItem = new QComboBox(cmbZq->parentWidget());
        cmbItem->setObjectName(QStringLiteral("cmbItem"));
        edYear = new QSpinBox(cmbZq->parentWidget());
        edYear->setObjectName(QStringLiteral("edYear"));
        // The year is compared with the first four characters of wageYm, and the box opens on the
        // current year.
        edYear->setRange(1990, 2999);
        edYear->setValue(QDate::currentDate().year());
        form->insertRow(0, QStringLiteral("工资项目:"), cmbItem);
        form->insertRow(1, QStringLiteral("年度:"), edYear);
    }
    // The employee type panel is hidden because this report calls wageConditions with
    // withIdsAndTypes false.
    ckEmpType->parentWidget()->hide();
}

void TFmWageRepbyD::onShow()
{
    TWageReport::onShow();
    plat::ClientDataSet items;
    // Only numeric ('N') columns of Wage are offered, since they are summed. Each entry reads
    // "column|caption", ordered by display number.
    FetchData(&items, QStringLiteral("select ColumnEName,ColumnCName from sysFields where TableEName='Wage' and ColumnType='N' "
                                     "order by DispEQNo"));
    cmbItem->clear();
    // If the result is inactive, the list stays empty and conditionsRefused then refuses every
    // query.
    if (items.isActive())
        for (items.first(); !items.eof(); items.next())
            cmbItem->addItem(items.field(0).asString() + QLatin1Char('|') + items.field(1).asString());
    // No entry is preselected, so the user must choose an item before conditionsRefused lets the
    // query run.
    cmbItem->setCurrentIndex(-1);
}

void TFmWageRepbyD::DoDict()
{
    TWageReport::DoDict();
    // Adds the current item text, caption included, as the variable 工资项目 after the base window's
    // variables.
    AddVarList(QStringLiteral("工资项目"), cmbItem->currentText());
}

bool TFmWageRepbyD::conditionsRefused()
{
    // The key is the text before '|', or the whole text when there is no '|'; for example,
    // "A05|实发工资" gives "A05".
    const int bar = cmbItem->currentText().indexOf(QLatin1Char('|'));
    const QString item = bar < 0 ? cmbItem->currentText().trimmed() : cmbItem->currentText().left(bar).trimmed();
    // Only an item of the list is read (it goes into the statement as a column name).
    if (!item.isEmpty() && wageColumns().contains(item, Qt::CaseInsensitive))
        return false;
    // Otherwise the message is raised against cmbItem, and true makes OpenDataSet return without
    // querying.
    refuseSave(cmbItem, QStringLiteral("工资项目不能为空"));
    return true;
}

void TFmWageRepbyD::OpenDataSet()
{
    if (conditionsRefused())
        return;
    // When there is no '|', bar is -1 and left(-1) returns the whole text, which matches how
    // conditionsRefused read the item.
    const int bar = cmbItem->currentText().indexOf(QLatin1Char('|'));
    const QString item = cmbItem->currentText().left(bar).trimmed();
    // The status text is held for as long as this object lives, which is the rest of the method.
    const StatusShown status(FMainForm, QStringLiteral("正在分析数据,请稍候..."));
    // One row per department, months 01..13 of the year from the pay rows of the status,
    // pay method and rank asked for; a month without pay rows stays empty.
    QString months;
    // For m=3 this appends ",sum(case when substring(p.wageYm,5,2)='03' then p.amt end) m3".
    // Characters 5-6 of wageYm hold the month. Because there is no else, a month without rows sums
    // to null rather than 0.
    for (int m = 1; m <= 13; ++m)
        months += QStringLiteral(",sum(case when substring(p.wageYm,5,2)='%1' then p.amt end) m%2")
                      .arg(m, 2, 10, QLatin1Char('0'))
                      .arg(m);
    QString depts;
    // The department filter is applied to Depart itself, so departments that were not chosen drop
    // out entirely instead of showing as empty rows.
    if (!GetDept().isEmpty())
        depts = QStringLiteral(" and d.DepartId in (%1)").arg(GetDept());
    // Departments drive the left join, so every department with bSys=0 gets a row even without pay
    // rows that year. The subquery picks the year by wageYm's first four characters and the item
    // column by its name, and applies the status, pay method, rank and department conditions. Only
    // mAmt is wrapped in isnull, so it reads 0 where the month columns stay empty.
    const QString sql =
        QStringLiteral("select d.CName DeptName,d.DepartId Deptid%1,isnull(sum(p.amt),0) mAmt from Depart d left join "
                       "(select e.Deptid,w.wageYm,w.%2 amt from wage w join employees e on w.Empid=e.Empid "
                       "where substring(w.wageYm,1,4)=%3%4) p on p.Deptid=d.DepartId "
                       "where d.bSys=0%5 group by d.DepartId,d.CName order by d.DepartId")
            .arg(months, item, QuotedStr(QString::number(edYear->value())), fennick::wageConditions(this, false, false), depts);
    // The footer shows the department caption as static text, then a sum for each of m1..m13 and
    // for mAmt, in the column order of the statement.
    QStringList fields{QStringLiteral("deptname")};
    QList<TFooterValueType> kinds{FooterStaticText};
    for (int m = 1; m <= 13; ++m) {
        fields << QStringLiteral("m%1").arg(m);
        kinds << FooterSum;
    }
    fields << QStringLiteral("mAmt");
    kinds << FooterSum;
    loadRows(sql, fields, kinds, true);
}
