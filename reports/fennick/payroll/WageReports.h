// The payroll reports: a detail list of one pay period, totals by department and by
// employee type, and the annual table of one pay item by department and month. The base
// window supplies the filters, printing and export; each report reads its rows.
#pragma once

#include "BaseWageRep.h"

class QComboBox;
class QSpinBox;

namespace fennick {
// The conditions of the base window's filters on pay rows w, employees e (in this order:
// departments, employee types, employee ids, pay period, status, pay method, rank); each
// value is a quoted literal. `withPeriod` false leaves the period out.
QString wageConditions(TBaseWageRep *w, bool withPeriod = true, bool withIdsAndTypes = true);
}

// Shared reading step: rows into AdsWage, captions of "Wage", the saved column layout and
// the footer of the pay items.
class TWageReport : public TBaseWageRep
{
    Q_OBJECT
public:
    using TBaseWageRep::TBaseWageRep;

protected:
    void loadRows(const QString &sql, const QStringList &footerFields, const QList<TFooterValueType> &kinds, bool themed);
    // ",isnull(sum(w.A01),0) as A01,...": the totals of every pay item of a group, 0 for a
    // group whose rows hold none (never an empty cell beside the others' 0.00).
    QString itemSums();
};

class TFmWageRepDtl : public TWageReport
{
    Q_OBJECT
public:
    explicit TFmWageRepDtl(QWidget *parent = nullptr);
    void OpenDataSet() override;
};

class TFmWageRepbyDept : public TWageReport
{
    Q_OBJECT
public:
    explicit TFmWageRepbyDept(QWidget *parent = nullptr);
    void OpenDataSet() override;
};

class TFmWageRepbyEmp : public TWageReport
{
    Q_OBJECT
public:
    explicit TFmWageRepbyEmp(QWidget *parent = nullptr);
    void OpenDataSet() override;
};

class TFmWageRepbyD : public TWageReport
{
    Q_OBJECT
public:
    explicit TFmWageRepbyD(QWidget *parent = nullptr);

    QComboBox *cmbItem = nullptr; // "工资项目:" entries "A05|实发工资"
    QSpinBox *edYear = nullptr;   // "年度:"

    void OpenDataSet() override;
    void DoDict() override;
    // No item chosen from the list: "工资项目不能为空", the keys in the list.
    bool conditionsRefused() override;

protected:
    void onShow() override;
};
