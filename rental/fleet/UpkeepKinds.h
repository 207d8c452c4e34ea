// The four upkeep registers of a truck (repairs, violations and accidents, safety checks,
// maintenance) described as data: table, key fields, list statements, editor fields,
// defaults, save checks and query conditions. One list, editor and query class serve all
// four through these descriptions.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace arnolt {

enum class UpkeepFieldKind {
    TruckId,  // pcarid, shown only
    TruckNo,  // carno, with the truck picker
    Date,     // a date without time
    Text,
    Memo,
    Money,
    Check,
    Operator, // an active employee's work number
    Goods,    // a goods name, with the goods picker
};

struct UpkeepField
{
    QString caption;
    QString field;
    UpkeepFieldKind kind;
};

enum class UpkeepConditionKind {
    TruckLike,     // " and carno like '%v%'"
    DateRange,     // two ticked dates: from the first day up to the midnight after the second
    Day,           // one ticked date: that day
    Like,          // " and field like '%v%'"
    AnyOperator,   // the work number in any of op1..op5
    Flag,          // check box ticked: " and field=1"
};

struct UpkeepCondition
{
    QString caption;
    QString field;
    UpkeepConditionKind kind;
    UpkeepFieldKind picker = UpkeepFieldKind::Text; // Operator or Goods: a picker button fills it
};

struct UpkeepKind
{
    QString listClass, editClass, queryClass;
    QString caption;   // list window caption
    QString table;
    QString keyFields; // sent with the changes
    QString orderBy;
    QString gridTitle;
    QStringList dateFields;  // kept without time
    QStringList todayFields; // today on a new record
    bool userIsOp1 = false;  // a new record's op1 is the user
    bool truckSetsOperators = false;
    bool needsTruckAndDate = false;
    QString dateRequired;    // the message when the date is missing
    std::vector<UpkeepField> fields;
    std::vector<UpkeepCondition> conditions;

    QString listSql(const QString &carNo = QString()) const;
    QString searchSql(const QString &where) const;
};

const UpkeepKind &repairKind();
const UpkeepKind &violationKind();
const UpkeepKind &safetyCheckKind();
const UpkeepKind &maintenanceKind();

} // namespace arnolt
