// The truck file's rules that need no window: which tables keep a truck from being deleted
// or renumbered, and the statements of an insurance or inspection entry, which save the
// entry and copy it into the truck row together.
#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace arnolt {

struct TruckReference
{
    QString table;
    QString refusal; // the message that names the table
};

// The tables whose rows name a truck by carno, in the order they are checked before a delete.
const std::vector<TruckReference> &truckDeleteReferences();
// Before a number change: the same tables, bxlst (found by id) aside, and the fitted parts.
const std::vector<TruckReference> &truckRenameReferences();
QString truckReferenceCountSql(const QString &table, const QString &carNo);

struct InsuranceEntry
{
    int kind = 0; // 0 compulsory, 1 commercial
    int carId = 0;
    QString carNo;
    double premium = 0;
    QString insurer;
    QDate bought;
    QString remark;
    QString creater;
};

struct InspectionEntry
{
    int carId = 0;
    QString carNo;
    double annualFee = 0;
    double vesselTax = 0;
    QDate inspected;
    QString remark;
    QString creater;
};

// One batch: the bxlst row, then the truck's columns of that kind.
QString insuranceSql(const InsuranceEntry &e);
QString inspectionSql(const InspectionEntry &e);

} // namespace arnolt
