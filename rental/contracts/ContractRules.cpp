/*
 * Builds the SQL text that the contract windows run, and the rules for a price line. Every value
 * is passed through QuotedStr before it is placed into a statement. contractFragment chains the
 * four containment conditions and adds a date range on Fdate only on request.
 */
#include "ContractRules.h"

#include "SqlText.h"
#include "WhereFragment.h"

namespace arnolt {

QString contractListSql()
{
    return QStringLiteral("select * from contract order by billno ");
}

QString customerContractsSql(const QString &custNo)
{
    return QStringLiteral("select * from Contract where custno=%1 order by billno").arg(QuotedStr(custNo));
}

QString contractLinesSql(const QString &billNo)
{
    return QStringLiteral("select * from ContractDtl where billno=%1 order by itemno").arg(QuotedStr(billNo));
}

QString pumpTypeCountSql(const QString &name)
{
    return QStringLiteral("select count(*) from carType where ctname=%1").arg(QuotedStr(name));
}

keskar::RecordRules priceLineRules(keskar::RecordRules::CodeExists exists)
{
    return keskar::RecordRules().codeNames("ctname", QStringLiteral("泵式"), std::move(exists));
}

QString deleteContractSql(const QString &billNo)
{
    const QString no = QuotedStr(billNo);
    // Both %1 markers take the same quoted number, and the price lines are deleted before the
    // contract row that owns them.
    return QStringLiteral("delete from ContractDtl where billno=%1;\ndelete from Contract where billno=%1").arg(no);
}

QString contractFragment(const ContractConditions &c)
{
    keskar::WhereFragment w;
    w.contains(QStringLiteral("Billno"), c.billNo)
        .contains(QStringLiteral("CustName"), c.custName)
        .contains(QStringLiteral("prjName"), c.prjName)
        .contains(QStringLiteral("prjAddr"), c.prjAddr);
    // When useDates is false, from and to are ignored, even if they hold dates.
    if (c.useDates)
        w.dateRange(QStringLiteral("Fdate"), c.from, c.to);
    return w.text();
}

} // namespace arnolt
