// What the contract windows decide without a widget: the statements they read with, the
// rules of a price line and the condition fragment of the contract finder.
#pragma once

#include "SaveChecks.h"

#include <QDate>
#include <QString>

namespace arnolt {

// The contract list of every customer, and of one customer.
QString contractListSql();
QString customerContractsSql(const QString &custNo);
// The price lines of one contract, in the order they were added.
QString contractLinesSql(const QString &billNo);
// How many pump types bear `name` (the types' list, 泵车类型).
QString pumpTypeCountSql(const QString &name);
// A price line's rules: its 泵式 names a pump type `exists` knows, or a bill for a truck of
// that type would find no price in the contract.
keskar::RecordRules priceLineRules(keskar::RecordRules::CodeExists exists);
// Removes a contract and its price lines (one transaction on the server).
QString deleteContractSql(const QString &billNo);

struct ContractConditions
{
    QString billNo;   // contains
    QString custName; // contains
    QString prjName;  // contains
    QString prjAddr;  // contains
    bool useDates = false;
    QDate from, to;
};

// The " and ..." fragment of the finder; blank fields add nothing.
QString contractFragment(const ContractConditions &c);

} // namespace arnolt
