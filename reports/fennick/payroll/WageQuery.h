// TFmWageQuery: pay rows found by employee attributes, bank data, ranges of up to six pay
// items and one of three kinds of period (one period, a year with all or one month, a
// range of periods), shown with every pay item and totals.
#pragma once

#include "BaseQuery.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
namespace plat {
class DataGrid;
}

class TFmWageQuery : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmWageQuery(QWidget *parent = nullptr);

    QLineEdit *edEmpNo = nullptr, *edEmpid = nullptr, *edDeptid = nullptr, *edDeptName = nullptr, *edEmpName = nullptr,
              *edidentid = nullptr, *edyhzh = nullptr;
    QComboBox *edZj = nullptr, *edZw = nullptr, *edEmpType = nullptr, *edSex = nullptr, *cmbgzfs = nullptr, *cmbdfyh = nullptr;
    QList<QRadioButton *> rd; // "所有", "在职", "离职", "试用"
    struct DatePair
    {
        QCheckBox *tick1, *tick2;
        QDateEdit *date1, *date2;
    };
    QHash<QString, DatePair> dates; // "hired", "passed", "probation", "left", "contract"
    // Pay items a..f: the item list and its one or two number boxes.
    QList<QComboBox *> edGz;
    QList<QDoubleSpinBox *> gzFrom, gzTo; // gzTo only for a..c
    QCheckBox *ckzh = nullptr;  // "空帐号"
    QCheckBox *ckzh2 = nullptr; // "非空帐"
    QComboBox *cmbZq = nullptr; // "1.工资帐期:"
    QCheckBox *ckyear = nullptr; // "2.可选年度:"
    QSpinBox *edYm = nullptr;
    QCheckBox *bCkYear = nullptr; // "所有月份"
    QComboBox *cmbMonth = nullptr;
    QCheckBox *ckzq = nullptr; // "3.可选工资帐期:"
    QComboBox *cmbzq1 = nullptr, *cmbzq2 = nullptr;
    QCheckBox *CkSpecial = nullptr; // "特殊人员": no condition
    plat::DataGrid *DbgResult = nullptr;

    // The " and ..." conditions of the controls, in table order.
    QString conditions() const;
    void ActQueryDataExecute() override;
    void fillMonths();

protected:
    void onCreate() override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    void wirePeriodChoices();
    QStringList payItems() const;
    bool m_syncing = false;
};
