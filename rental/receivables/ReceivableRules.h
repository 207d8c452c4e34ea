// What the receivables window decides without a widget: the conditions on confirmed bills,
// the detail and summary statements, and the account statement per customer that splits
// project amounts and payments into those before the period and those inside it.
#pragma once

#include <QDate>
#include <QString>

namespace arnolt {

struct ReceivableConditions
{
    bool useDates = false; // both dates ticked
    QDate from, to;        // the statement uses them ticked or not
    QString contract;      // pBillno equals
    QString custName;      // contains
    QString visaNo;        // equals
    QString salesman;      // empid equals
    QString pumps;         // equals
    QString concrete;      // oCompay contains
    bool openOnly = true;  // 应收大于零
    int custKind = 2;      // 0 合同, 1 临时, 2 全部
    QString carNo;         // equals
};

// The " and ..." fragment on the bills.
QString receivableFragment(const ReceivableConditions &c);
QString receivableDetailSql(const ReceivableConditions &c);
QString receivableSummarySql(const ReceivableConditions &c);
// One row per customer: custno, custname, gcAmt, fkAmt (before the period), curgcAmt,
// curfkAmt (from the first day to the end of the last).
QString accountStatementSql(const ReceivableConditions &c);
// The caption table of the statement's columns (field captions, as for a real table).
inline QString accountStatementCaptions() { return QStringLiteral("AbillStatement"); }

} // namespace arnolt
